/*
 * Keeps a font's property lines and converts their values to and from text. AddPropertyLine splits
 * a line into key and value, offers them to the parser and stores only what the parser refuses;
 * the Write functions go the other way through AppendLine, which bypasses the parser. Line numbers
 * are 1-based, with 0 for no match. A parser given to the constructor is deleted with the list,
 * while one taken from another list is borrowed.
 */
#include "bmpfont/CPropertiesList.h"

#include <climits>
#include <cstring>
#include <utility>

int32_t CPropertyParser::ParseProperty(const char*, const char*)
{
    return 0;
}

CPropertiesList::CPropertiesList(CPropertyParser* parser) : mParser(parser), mOwnsParser(parser != nullptr) {}

CPropertiesList::CPropertiesList(const CPropertiesList& other)
    : mLines(other.mLines), mParser(other.mParser), mOwnsParser(false)
{
}

CPropertiesList::~CPropertiesList()
{
    if (mOwnsParser)
        delete mParser;
}

void CPropertiesList::Assign(const CPropertiesList& other)
{
    // Without this test the list would delete its own parser and then keep the pointer. After a
    // real assignment, a list that owns the parser must outlive its use here.
    if (&other == this)
        return;
    mLines = other.mLines;
    if (mOwnsParser)
        delete mParser;
    mParser = other.mParser;
    mOwnsParser = false;
}

void CPropertiesList::CopyLines(const CPropertiesList& other)
{
    if (&other != this)
        mLines = other.mLines;
}

const char* CPropertiesList::GetItem(int32_t i) const
{
    if (i < 1 || i > GetCount())
        return nullptr;
    return mLines.At(static_cast<size_t>(i - 1)).c_str();
}

int32_t CPropertiesList::FindLine(const char* key) const
{
    if (!key || !*key)
        return 0;
    return static_cast<int32_t>(mLines.Find(key) + 1);
}

const char* CPropertiesList::GetLine(const char* key) const
{
    return GetItem(FindLine(key));
}

void CPropertiesList::RemoveLine(int32_t i)
{
    if (i >= 1 && i <= GetCount())
        mLines.RemoveAt(static_cast<size_t>(i - 1));
}

namespace
{
bool IsKeyEnd(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}
} // namespace

std::string PropertyKeyOf(const char* line)
{
    if (!line)
        return {};
    const char* p = line;
    while (*p && IsKeyEnd(*p))
        ++p;
    const char* start = p;
    while (*p && !IsKeyEnd(*p))
        ++p;
    return std::string(start, p);
}

void CPropertiesList::AddPropertyLine(const char* line)
{
    if (!line || !*line)
        return;
    const char* p = line;
    while (*p && IsKeyEnd(*p))
        ++p;
    const char* keyStart = p;
    while (*p && !IsKeyEnd(*p))
        ++p;
    if (p == keyStart)
        return;
    std::string key(keyStart, p);
    // The earlier line of the key goes now, also when the parser takes this one.
    const int64_t earlier = key != "COMMENT" ? mLines.Find(key) : -1;
    // The new line is appended, not put in the old place, so a repeated key moves to the end of
    // the list.
    if (earlier >= 0)
        mLines.RemoveAt(static_cast<size_t>(earlier));
    std::string value;
    if (*p)
    {
        // Only one separator is skipped, so further blanks stay in the value. The line end is cut
        // off: "WEIGHT 10" followed by CR LF passes "10" to the parser.
        const char* v = p + 1;
        const char* e = v;
        while (*e && *e != '\r' && *e != '\n')
            ++e;
        value.assign(v, e);
    }
    if (mParser && mParser->ParseProperty(key.c_str(), value.c_str()))
        return;
    mLines.Append(line, std::move(key));
}

void CPropertiesList::AppendLine(const char* text)
{
    if (text && *text)
        mLines.Append(text, PropertyKeyOf(text));
}

std::string SetQuotedString(const char* value)
{
    if (!value)
        return {};
    size_t n = std::strlen(value);
    if (n < 3)
        return {};
    std::string out;
    out.reserve(n - 2);
    // The first and last characters are dropped whatever they are, so the value must be quoted
    // with nothing outside the quotes.
    for (size_t i = 1; i + 1 < n; ++i)
    {
        out.push_back(value[i]);
        // The i + 2 < n test keeps the closing quote from counting as the second of a pair. The
        // value "a""b" gives a"b.
        if (value[i] == '"' && i + 2 < n && value[i + 1] == '"')
            ++i;
    }
    return out;
}

bool ParseDecimal(const char* text, int32_t& value)
{
    if (!text)
        return false;
    const char* p = text;
    while (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n' || *p == '\v' || *p == '\f')
        ++p;
    bool negative = false;
    if (*p == '+' || *p == '-')
    {
        negative = *p == '-';
        ++p;
    }
    // The caller's value stays untouched when no digit is found.
    if (*p < '0' || *p > '9')
        return false;
    int64_t v = 0;
    while (*p >= '0' && *p <= '9')
    {
        // The number stops growing once it passes INT32_MAX, so a long run of digits cannot
        // overflow 64 bits. The clamps below then settle it: -3000000000 gives INT32_MIN.
        if (v <= INT32_MAX)
            v = v * 10 + (*p - '0');
        ++p;
    }
    if (negative)
        v = -v;
    if (v > INT32_MAX)
        v = INT32_MAX;
    if (v < INT32_MIN)
        v = INT32_MIN;
    value = static_cast<int32_t>(v);
    return true;
}

int32_t ParseIntValue(const char* value)
{
    int32_t v = 0;
    return ParseDecimal(value, v) ? v : 0;
}

void WriteIntProperty(CPropertiesList& list, const char* key, int32_t value, bool skipZero)
{
    if (value == 0 && skipZero)
        return;
    list.AppendLine((std::string(key) + " " + std::to_string(value)).c_str());
}

void WriteStringProperty(CPropertiesList& list, const char* key, const char* text)
{
    if (!text || !*text)
        return;
    std::string line(key);
    line += " \"";
    // Doubling the quotes is what SetQuotedString undoes: 5"x is written as "5""x".
    for (const char* p = text; *p; ++p)
    {
        line.push_back(*p);
        if (*p == '"')
            line.push_back('"');
    }
    line.push_back('"');
    list.AppendLine(line.c_str());
}

void WriteRegistryProperty(CPropertiesList& list, const char* key, const char* registry)
{
    std::string line(key);
    if (registry && *registry)
        line += std::string(" \"+") + registry + "-\"";
    else
        line += " \"\""; // the empty registry of an XLFD name stays empty
    list.AppendLine(line.c_str());
}

void WriteSlantProperty(CPropertiesList& list, const char* key, int32_t slant)
{
    static const char* const kLetters[] = {"R", "I", "O", "RI", "RO", "OT", "P"};
    // A code outside 0 to 6 writes no line.
    if (slant >= 0 && slant <= 6)
        WriteStringProperty(list, key, kLetters[slant]);
}
