#pragma once
// glibc iconv's reading of a code of an X font's character set, for the
// tests: the bytes that the code stands for in a charset iconv knows, and
// the one Unicode value iconv gives them.
#include <iconv.h>

#include <cstdint>
#include <map>
#include <string>

namespace xcs
{

constexpr uint32_t kUndefined = 0xFFFFFFFF; // iconv gives no single value
constexpr uint32_t kUnknownSet = 0xFFFFFFFE; // iconv does not know the set

// How the codes of one X character set are written for iconv.
struct SIconvSet
{
    const char* charset = nullptr; // iconv's name; null for a set iconv lacks
    std::string prefix;             // bytes before a two-byte code
    uint16_t add = 0;               // added to a two-byte code (0x8080: the EUC form)
    bool twoByte = false;
    bool jisRoman = false;          // JIS X 0201: two halves
};

inline std::string Upper(std::string s)
{
    for (char& c : s)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 32);
    return s;
}

inline SIconvSet IconvSetOf(const std::string& registry, const std::string& encoding)
{
    const std::string name = Upper(registry + "-" + encoding);
    const std::string reg = Upper(registry);
    SIconvSet s;
    if (reg == "ISO8859" && !encoding.empty())
    {
        static std::map<std::string, std::string> names;
        auto& n = names[encoding];
        n = "ISO-8859-" + encoding;
        s.charset = n.c_str();
        return s;
    }
    static const std::map<std::string, const char*> single = {
        {"KOI8-R", "KOI8-R"},
        {"KOI8-U", "KOI8-U"},
        {"ISO646.1991-IRV", "ISO_646.IRV:1991"},
        {"US-ASCII", "US-ASCII"},
        {"ASCII-0", "ASCII"},
        {"TIS620-0", "TIS-620"},
        {"TIS620.2529-0", "TIS-620"},
        {"TIS620.2529-1", "TIS-620"},
        {"TIS620.2533-0", "TIS-620"},
        {"TIS620.2533-1", "TIS-620"},
        {"VISCII1.1-1", "VISCII"},
        {"VISCII1-1", "VISCII"},
        {"ARMSCII-8", "ARMSCII-8"},
        {"GEORGIAN-PS", "GEORGIAN-PS"},
        {"GEORGIAN-ACADEMY", "GEORGIAN-ACADEMY"},
        {"GOST19768.74-1", "GOST_19768-74"},
        {"MICROSOFT-CP1250", "CP1250"},
        {"MICROSOFT-CP1251", "CP1251"},
        {"MICROSOFT-CP1252", "CP1252"},
        {"MICROSOFT-CP1253", "CP1253"},
        {"MICROSOFT-CP1254", "CP1254"},
        {"MICROSOFT-CP1255", "CP1255"},
        {"MICROSOFT-CP1256", "CP1256"},
        {"MICROSOFT-CP1257", "CP1257"},
        {"MICROSOFT-CP1258", "CP1258"},
        {"PARATYPE-PT154", "PT154"},
        {"IBM-CP437", "CP437"},
        {"IBM-CP850", "CP850"},
        {"IBM-CP852", "CP852"},
        {"IBM-CP855", "CP855"},
        {"IBM-CP860", "CP860"},
        {"IBM-CP863", "CP863"},
        {"IBM-CP865", "CP865"},
        {"IBM-CP866", "CP866"},
        {"IBM-CP869", "CP869"},
        {"BULGARIAN-MIK", "MIK"},
        {"UKRAINIAN-RUSCII", "RUSCII"},
    };
    if (auto it = single.find(name); it != single.end())
    {
        s.charset = it->second;
        return s;
    }
    if (name == "JISX0201.1976-0" || name == "JISX0201.1976-1")
    {
        s.charset = "JIS_C6220-1969-RO";
        s.jisRoman = true;
        return s;
    }
    struct STwo
    {
        const char* x;
        const char* charset;
        const char* prefix;
        uint16_t add;
    };
    static const STwo two[] = {
        {"GB2312.1980-0", "EUC-CN", "", 0x8080},
        // GB 8565.88 adds characters to GB 2312 that iconv does not know.
        {"GB2312.80&GB8565.88-0", "EUC-CN", "", 0x8080},
        {"JISX0208.1983-0", "EUC-JP", "", 0x8080},
        {"JISX0208.1990-0", "EUC-JP", "", 0x8080},
        {"JISX0212.1990-0", "EUC-JP", "\x8F", 0x8080},
        {"JISX0213.2000-1", "EUC-JISX0213", "", 0x8080},
        {"JISX0213.2004-1", "EUC-JISX0213", "", 0x8080},
        {"JISX0213.2000-2", "EUC-JISX0213", "\x8F", 0x8080},
        {"JISX0213.2004-2", "EUC-JISX0213", "\x8F", 0x8080},
        {"KSC5601.1987-0", "EUC-KR", "", 0x8080},
        {"BIG5-0", "BIG5", "", 0},
        {"BIG5.ETEN-0", "BIG5", "", 0},
        {"CNS11643.1992-1", "EUC-TW", "", 0x8080},
        {"CNS11643.1992-2", "EUC-TW", "\x8E\xA2", 0x8080},
        {"CNS11643.1992-3", "EUC-TW", "\x8E\xA3", 0x8080},
        {"CNS11643.1992-4", "EUC-TW", "\x8E\xA4", 0x8080},
        {"CNS11643.1992-5", "EUC-TW", "\x8E\xA5", 0x8080},
        {"CNS11643.1992-6", "EUC-TW", "\x8E\xA6", 0x8080},
        {"CNS11643.1992-7", "EUC-TW", "\x8E\xA7", 0x8080},
    };
    for (const STwo& t : two)
        if (name == t.x)
        {
            s.charset = t.charset;
            s.prefix = t.prefix;
            s.add = t.add;
            s.twoByte = true;
        }
    return s;
}

// iconv's one value of some bytes; kUndefined when it gives none or more than one.
inline uint32_t IconvValue(const char* charset, const std::string& bytes)
{
    // The converters stay open for the program and are closed at its end.
    struct SOpen
    {
        std::map<std::string, iconv_t> converters;
        ~SOpen()
        {
            for (auto& [name, cd] : converters)
                if (cd != reinterpret_cast<iconv_t>(-1))
                    iconv_close(cd);
        }
    };
    static SOpen open;
    auto it = open.converters.find(charset);
    if (it == open.converters.end())
        it = open.converters.emplace(charset, iconv_open("UTF-32LE", charset)).first;
    iconv_t cd = it->second;
    if (cd == reinterpret_cast<iconv_t>(-1))
        return kUnknownSet;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    // A space after the code flushes the converters that wait for combining marks.
    std::string in = bytes + " ";
    unsigned char out[32] = {};
    char* ip = in.data();
    char* op = reinterpret_cast<char*>(out);
    size_t il = in.size(), ol = sizeof out;
    const size_t r = iconv(cd, &ip, &il, &op, &ol);
    if (r == static_cast<size_t>(-1) || sizeof out - ol != 8)
        return kUndefined;
    return static_cast<uint32_t>(out[0] | (out[1] << 8) | (out[2] << 16) | (out[3] << 24));
}

// The value of a font code in the set; kUnknownSet for a set iconv lacks.
inline uint32_t IconvCode(const SIconvSet& s, uint32_t code)
{
    if (!s.charset)
        return kUnknownSet;
    if (s.jisRoman)
    {
        if (code < 0x80)
            return IconvValue(s.charset, std::string(1, static_cast<char>(code)));
        // iconv has no converter of the whole set; glibc's charmap JIS_X0201
        // gives the C1 controls their own values.
        if (code <= 0x9F)
            return code;
        return code >= 0xA1 && code <= 0xDF ? IconvValue("SJIS", std::string(1, static_cast<char>(code)))
                                            : kUndefined;
    }
    if (!s.twoByte)
        return code <= 0xFF ? IconvValue(s.charset, std::string(1, static_cast<char>(code))) : kUndefined;
    if (code < 0x100 || code > 0xFFFF)
        return kUndefined;
    const uint32_t c = code + s.add;
    if (c > 0xFFFF)
        return kUndefined;
    return IconvValue(s.charset, s.prefix + static_cast<char>(c >> 8) + static_cast<char>(c & 0xFF));
}

// The bytes iconv gives a value in a charset: 1 with the bytes, 0 when it
// gives none, -1 when iconv does not know the charset.
inline int IconvBytesOfValue(const char* charset, uint32_t value, std::string& bytes)
{
    struct SOpen
    {
        std::map<std::string, iconv_t> converters;
        ~SOpen()
        {
            for (auto& [name, cd] : converters)
                if (cd != reinterpret_cast<iconv_t>(-1))
                    iconv_close(cd);
        }
    };
    static SOpen open;
    auto it = open.converters.find(charset);
    if (it == open.converters.end())
        it = open.converters.emplace(charset, iconv_open(charset, "UTF-32LE")).first;
    iconv_t cd = it->second;
    if (cd == reinterpret_cast<iconv_t>(-1))
        return -1;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    unsigned char in[4] = {static_cast<unsigned char>(value), static_cast<unsigned char>(value >> 8),
                           static_cast<unsigned char>(value >> 16), static_cast<unsigned char>(value >> 24)};
    char out[16] = {};
    char* ip = reinterpret_cast<char*>(in);
    char* op = out;
    size_t il = sizeof in, ol = sizeof out;
    if (iconv(cd, &ip, &il, &op, &ol) == static_cast<size_t>(-1))
        return 0;
    // A stateful converter may hold the character back until flushed.
    iconv(cd, nullptr, nullptr, &op, &ol);
    bytes.assign(out, sizeof out - ol);
    return 1;
}

// iconv's way back: the font code of a value in a two-byte set; -1 when
// iconv gives the value no code of this set.
inline int64_t IconvCodeOfValue(const SIconvSet& s, uint32_t value)
{
    if (!s.charset || !s.twoByte)
        return -1;
    std::string bytes;
    if (IconvBytesOfValue(s.charset, value, bytes) != 1)
        return -1;
    if (bytes.size() != s.prefix.size() + 2 || bytes.compare(0, s.prefix.size(), s.prefix) != 0)
        return -1;
    const uint32_t c = (static_cast<uint32_t>(static_cast<unsigned char>(bytes[bytes.size() - 2])) << 8) |
                       static_cast<unsigned char>(bytes.back());
    return c >= s.add ? static_cast<int64_t>(c - s.add) : -1;
}

// What the font model may hold for a code: iconv's value below 0xFFFF, else
// none (0xFFFF).
inline uint32_t ModelValue(uint32_t iconvValue) { return iconvValue < 0xFFFF ? iconvValue : 0xFFFF; }

} // namespace xcs
