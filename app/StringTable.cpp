/*
 * Turns lines of the form number, tab, text into a map from id to string, and looks strings up by
 * id. The built-in table is parsed at the first lookup, into the same map that direct calls of
 * ParseStringTable fill.
 */
#include "app/StringTable.h"

#include <charconv>
#include <map>

extern const char* const kStringTableText;

namespace {
std::map<int32_t, std::string>& Storage()
{
    static std::map<int32_t, std::string> storage;
    return storage;
}

void EnsureLoaded()
{
    static bool loaded = false;
    if (!loaded) {
        loaded = true;
        ParseStringTable(kStringTableText);
    }
}

// An unknown escape yields the character after the backslash, so a doubled backslash gives one; a
// lone backslash at the end is kept.
std::string Unescape(const std::string& s)
{
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '\\' || i + 1 == s.size()) {
            out += s[i];
            continue;
        }
        char e = s[++i];
        switch (e) {
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        default: out += e; break;
        }
    }
    return out;
}
} // namespace

int ParseStringTable(const std::string& text)
{
    int count = 0;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(pos, end - pos);
        pos = end + 1;
        if (line.empty() || line[0] == '#')
            continue;
        size_t tab = line.find('\t');
        if (tab == std::string::npos)
            continue;
        int32_t id = 0;
        auto [p, err] = std::from_chars(line.data(), line.data() + tab, id);
        // The whole field before the tab must be a number that fits int32_t: "12a" stops at the
        // letter and the line is skipped.
        if (err != std::errc() || p != line.data() + tab)
            continue;
        // A repeated id replaces the earlier text, yet still adds to the count.
        Storage()[id] = Unescape(line.substr(tab + 1));
        ++count;
    }
    return count;
}

// Gives null for an unknown id. The pointer refers to text held in the map, so parsing the same id
// again can invalidate it.
const char* LoadAppString(int32_t id)
{
    EnsureLoaded();
    auto it = Storage().find(id);
    return it == Storage().end() ? nullptr : it->second.c_str();
}

std::string LoadAppStringOrEmpty(int32_t id)
{
    const char* s = LoadAppString(id);
    return s ? s : "";
}
