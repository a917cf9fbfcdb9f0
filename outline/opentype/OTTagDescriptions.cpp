/*
 * Turns a comma-separated text of quoted fields into one in-memory table that lives as long as the
 * process, and answers lookups by tag and kind from it. Loading appends to what is already there,
 * so a caller that wants a fresh table clears it first. Lookups scan from the front, so the
 * earliest of duplicate entries wins.
 */
#include "outline/opentype/OTTagDescriptions.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <istream>
#include <string>
#include <vector>

namespace {

struct TagDescription
{
    OTTAG tag;
    int32_t kind;
    std::string description;
};

std::vector<TagDescription>& Table()
{
    static std::vector<TagDescription> table;
    return table;
}

// The next field: the text up to the next comma (255 characters kept, the
// comma consumed), its value the text between its first two double quotes.
// False at the end of the stream with nothing read.
bool ReadQuotedField(std::istream& in, std::string& value)
{
    std::string token;
    bool any = false;
    for (int c; (c = in.get()) != std::char_traits<char>::eof();) {
        any = true;
        if (c == ',')
            break;
        // Characters beyond the limit are still consumed, so an overlong field ends at its own
        // comma and the next one starts in the right place.
        if (token.size() < 255)
            token += char(c);
    }
    value.clear();
    // Without an opening quote the value stays empty; without a closing one it runs to the end of
    // the field.
    const size_t open = token.find('"');
    if (open != std::string::npos) {
        const size_t close = token.find('"', open + 1);
        value = token.substr(open + 1, close == std::string::npos ? std::string::npos : close - open - 1);
    }
    return any;
}

bool EqualsIgnoringCase(const std::string& a, const char* b)
{
    if (a.size() != std::strlen(b))
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(a[i])) != static_cast<unsigned char>(b[i]))
            return false;
    return true;
}

} // namespace

int32_t LoadTagDescriptions(std::istream& in)
{
    static const char* const kinds[] = {"SCRIPT", "LANGUAGE", "FEATURE"};
    std::string keyword, description, tag;
    while (ReadQuotedField(in, keyword)) {
        keyword.resize(std::min<size_t>(keyword.size(), 127));
        if (keyword.empty() || keyword == "END")
            return 1;
        int32_t kind = 0;
        for (int32_t k = 0; k < 3; ++k)
            if (EqualsIgnoringCase(keyword, kinds[k]))
                kind = k + kTagScript;
        // The loop then takes the record's other two fields as keywords in turn, so an empty one
        // among them ends the load.
        if (!kind)
            continue;
        ReadQuotedField(in, description);
        ReadQuotedField(in, tag);
        if (in.bad())
            return 0;
        char bytes[4] = {0, 0, 0, 0};
        std::memcpy(bytes, tag.data(), std::min<size_t>(tag.size(), 4));
        Table().push_back({MakeTag(bytes), kind, description.substr(0, 63)});
    }
    return in.bad() ? 0 : 1;
}

int32_t FindTagDescription(OTTAG tag, int32_t kind, char* buffer, size_t length)
{
    for (const TagDescription& d : Table())
        if (d.tag == tag && d.kind == kind) {
            if (buffer && length) {
                const size_t n = std::min(d.description.size(), length);
                std::memcpy(buffer, d.description.data(), n);
                // A description that fills the buffer gets no terminator, so the caller has to
                // reserve room for one.
                if (n < length)
                    buffer[n] = 0;
            }
            return 1;
        }
    return 0;
}

void ClearTagDescriptions() { Table().clear(); }
