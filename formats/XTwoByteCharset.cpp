/*
 * Converts between the codes of two-byte X character sets and Unicode with two 64K-entry tables
 * per set, filled from a text file. Find matches the joined name against kSets and, under a lock,
 * creates and loads that row's object on the first request; later calls get the same pointer.
 * Parse fills the forward and the reverse table together. The tables hold codes without the row's
 * offset, so CodeToUnicode subtracts it and UnicodeToCode adds it back.
 */
#include "formats/XTwoByteCharset.h"

#include <charconv>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>

#include "bmpfont/CFormatSpecificInfo.h"
#include "core/TextUtilities.h"
#include "formats/XFontCodes.h"
#include "outline/font/FindDataFile.h"

namespace
{

struct SXTwoByteSet
{
    const char* name;   // REGISTRY-ENCODING
    const char* file;   // in the "charset" data folder, without ".cset"
    uint16_t offset;    // 0x8080 for fonts numbered with the eight-bit (GR) form
};

// Rows may share a file and differ only in offset; each row still gets its own loaded object,
// because the cache is keyed by the row's address.
constexpr SXTwoByteSet kSets[] = {
    {"GB2312.1980-0", "gb2312", 0},
    {"GB2312.1980-1", "gb2312", 0x8080},
    // GB 8565.88 adds characters to GB 2312; only the GB 2312 ones are known.
    {"GB2312.80&GB8565.88-0", "gb2312", 0},
    {"JISX0208.1983-0", "jisx0208", 0},
    {"JISX0208.1983-1", "jisx0208", 0x8080},
    {"JISX0208.1990-0", "jisx0208", 0},
    {"JISX0208.1990-1", "jisx0208", 0x8080},
    {"JISX0212.1990-0", "jisx0212", 0},
    {"JISX0212.1990-1", "jisx0212", 0x8080},
    {"JISX0213.2000-1", "jisx0213-1", 0},
    {"JISX0213.2004-1", "jisx0213-1", 0},
    {"JISX0213.2000-2", "jisx0213-2", 0},
    {"JISX0213.2004-2", "jisx0213-2", 0},
    {"KSC5601.1987-0", "ksc5601", 0},
    {"KSC5601.1987-1", "ksc5601", 0x8080},
    {"KSX1001.1997-0", "ksc5601", 0},
    {"BIG5-0", "big5", 0},
    {"BIG5.ETEN-0", "big5", 0},
    {"CNS11643.1986-1", "cns11643-1", 0},
    {"CNS11643.1986-2", "cns11643-2", 0},
    {"CNS11643.1992-1", "cns11643-1", 0},
    {"CNS11643.1992-2", "cns11643-2", 0},
    {"CNS11643.1992-3", "cns11643-3", 0},
    {"CNS11643.1992-4", "cns11643-4", 0},
    {"CNS11643.1992-5", "cns11643-5", 0},
    {"CNS11643.1992-6", "cns11643-6", 0},
    {"CNS11643.1992-7", "cns11643-7", 0},
};

constexpr const char* kHeader = "%%KEROVIA CHARSET:";

bool ParseHex(std::string_view token, uint32_t& value)
{
    // Six digits are enough for 10FFFF and keep the result well inside 32 bits.
    if (token.empty() || token.size() > 6)
        return false;
    auto r = std::from_chars(token.data(), token.data() + token.size(), value, 16);
    return r.ec == std::errc() && r.ptr == token.data() + token.size();
}

} // namespace

bool CXTwoByteCharset::Parse(const std::string& text)
{
    // A refused text leaves the tables as they were; in a new object they stay empty, which both
    // conversions check before indexing.
    if (text.compare(0, std::strlen(kHeader), kHeader) != 0)
        return false;
    mValues.assign(0x10000, kNone);
    mReverse.assign(0x10000, 0);
    mDefined = 0;
    size_t at = 0;
    while (at < text.size())
    {
        size_t end = text.find('\n', at);
        if (end == std::string::npos)
            end = text.size();
        std::string_view line(text.data() + at, end - at);
        at = end + 1;
        if (line.empty() || line[0] == '%' || line[0] == '#')
            continue;
        // A line is a starting code followed by values for consecutive codes. "2121 3000 !3001 -
        // 3003" gives 0x2121 U+3000, 0x2122 U+3001 (forward only), leaves 0x2123 undefined and
        // gives 0x2124 U+3003.
        uint32_t code = 0;
        bool first = true;
        size_t p = 0;
        while (p < line.size())
        {
            while (p < line.size() && (line[p] == ' ' || line[p] == '\t' || line[p] == '\r'))
                ++p;
            size_t q = p;
            while (q < line.size() && line[q] != ' ' && line[q] != '\t' && line[q] != '\r')
                ++q;
            if (q == p)
                break;
            const std::string_view token = line.substr(p, q - p);
            p = q;
            if (first)
            {
                if (!ParseHex(token, code) || code > 0xFFFF)
                    break;
                first = false;
                continue;
            }
            if (code > 0xFFFF)
                break;
            // "!": the code reads as the value, which converts back to another code.
            const bool oneWay = token.size() > 1 && token[0] == '!';
            uint32_t value = 0;
            // Code 0 is never stored, because 0 in mReverse means "no code".
            if (token != "-" && ParseHex(oneWay ? token.substr(1) : token, value) && value <= 0x10FFFF && code != 0)
            {
                if (mValues[code] == kNone)
                    ++mDefined;
                mValues[code] = value;
                // When several codes give one value, the first in the file is the one written
                // back. Values beyond 16 bits have no reverse entry.
                if (!oneWay && value < 0xFFFF && mReverse[value] == 0)
                    mReverse[value] = static_cast<uint16_t>(code);
            }
            // The code advances even for "-" or an unreadable value, so the tokens after it keep
            // their places.
            ++code;
        }
    }
    return true;
}

uint32_t CXTwoByteCharset::CodeToUnicode(int64_t code) const
{
    // With offset 0x8080, font code 0xB0A1 becomes table code 0x3021; a font code below the offset
    // turns negative and gives kNone.
    code -= mOffset;
    if (mValues.empty() || code <= 0 || code > 0xFFFF)
        return kNone;
    return mValues[static_cast<size_t>(code)];
}

int32_t CXTwoByteCharset::UnicodeToCode(uint16_t value) const
{
    if (mReverse.empty() || value == 0xFFFF || mReverse[value] == 0)
        return -1;
    return mReverse[value] + mOffset;
}

const CXTwoByteCharset* CXTwoByteCharset::Find(const std::string& registry, const std::string& encoding)
{
    const std::string name = registry + "-" + encoding;
    const SXTwoByteSet* set = nullptr;
    for (const SXTwoByteSet& s : kSets)
        if (EqualsAsciiNoCase(name, s.name))
            set = &s;
    if (!set)
        return nullptr;
    // Loaded once per set and kept for the life of the process.
    static std::mutex lock;
    static std::map<const SXTwoByteSet*, std::unique_ptr<CXTwoByteCharset>> loaded;
    // Held through the load, so a second thread cannot get a half-filled table. The mutex is not
    // recursive: nothing called below may come back to Find.
    std::lock_guard<std::mutex> guard(lock);
    std::unique_ptr<CXTwoByteCharset>& entry = loaded[set];
    if (!entry)
    {
        entry = std::make_unique<CXTwoByteCharset>(set->file, set->offset);
        std::filesystem::path path;
        // If the file is not found, the entry stays with empty tables and is not tried again in
        // this process.
        if (FindDataFile(path, "charset", std::string(set->file) + ".cset"))
        {
            std::ifstream in(path, std::ios::binary);
            std::ostringstream text;
            text << in.rdbuf();
            entry->Parse(text.str());
        }
    }
    return entry.get();
}

const CXTwoByteCharset* CXTwoByteCharset::Find(const CFormatSpecificInfo& format)
{
    std::string registry, encoding;
    // XCharsetInUse may itself call the other Find, and so load a set file, to learn whether the
    // XLFD's set is known.
    XCharsetInUse(format, registry, encoding);
    return Find(registry, encoding);
}
