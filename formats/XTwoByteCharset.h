#pragma once
// The two-byte character sets of X fonts (GB 2312, JIS X 0208, 0212 and
// 0213, KS C 5601, Big5, CNS 11643): each font code's Unicode value, read
// on first use from the "charset" data folder.
#include <cstdint>
#include <string>
#include <vector>

class CFormatSpecificInfo;

class CXTwoByteCharset
{
public:
    static constexpr uint32_t kNone = 0xFFFFFFFF;

    // The set of an X character set name (registry and encoding, case
    // ignored); null for any other set. A set whose data file is missing
    // gives no value for any code.
    static const CXTwoByteCharset* Find(const std::string& registry, const std::string& encoding);
    // The two-byte set a font is read in (XCharsetInUse).
    static const CXTwoByteCharset* Find(const CFormatSpecificInfo& format);

    // The Unicode value of a font code (it may lie beyond U+FFFF); kNone
    // for a code the set leaves undefined.
    uint32_t CodeToUnicode(int64_t code) const;
    // The font code of a value below 0x10000; -1 when the set has none.
    int32_t UnicodeToCode(uint16_t value) const;
    // The value a glyph of the font model gets for a code: 0xFFFF when it
    // has none or when it lies beyond 16 bits.
    uint16_t CodeToModelValue(int64_t code) const
    {
        const uint32_t u = CodeToUnicode(code);
        return u < 0xFFFF ? static_cast<uint16_t>(u) : 0xFFFF;
    }
    const std::string& FileName() const { return mFile; }
    int32_t DefinedCount() const { return mDefined; }

    // Parses the text of a set file into the table; false when its first
    // line is not the header. Public for the tests.
    bool Parse(const std::string& text);
    CXTwoByteCharset(std::string file, uint16_t codeOffset) : mFile(std::move(file)), mOffset(codeOffset) {}

private:
    std::string mFile;
    uint16_t mOffset; // subtracted from a font code to give the table's code (GR fonts)
    int32_t mDefined = 0;
    std::vector<uint32_t> mValues;  // by table code; empty when nothing loaded
    std::vector<uint16_t> mReverse; // by Unicode value: the table code, 0 for none
};
