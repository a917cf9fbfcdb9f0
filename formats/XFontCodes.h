#pragma once
// The codes of an X font's character set and the Unicode values they stand
// for: a code page (single-byte sets), a two-byte set, the font's named
// encoding, or the code itself (Unicode fonts, fonts that declare no set).
// In a set the program does not know, no code says which character its glyph
// is: only a standard glyph name gives a value. Shared by the BDF and PCF readers, the BDF writer and
// the bitmap TrueType writer, so that a code read is the code written.
#include <cstdint>
#include <string>
#include <string_view>

class CBmpFont;
class CCodePage;
class CFormatSpecificInfo;
class CGlyph;
class CXTwoByteCharset;

class CXFontCodes
{
public:
    static constexpr uint32_t kNone = 0xFFFFFFFF;

    // The set the font is read and written in (XCharsetInUse).
    explicit CXFontCodes(const CBmpFont& font);
    // The set `registry`-`encoding` looked up for a font being read; the
    // font's named encoding is consulted while its ENC_MODE is 1.
    CXFontCodes(const CBmpFont* font, const std::string& registry, const std::string& encoding);

    // The Unicode value of a code, beyond U+FFFF for some; kNone for none.
    uint32_t CodeToUnicode(int64_t code) const;
    // The value a glyph of the font model gets: 0xFFFF for none and for
    // values beyond 16 bits.
    uint16_t CodeToModelValue(int64_t code) const;
    // The model value of a glyph read at a code under a name: the code's
    // value; in a set the program does not know, the value of a standard
    // glyph name alone.
    uint16_t GlyphModelValue(int64_t code, std::string_view name) const;
    // The code of a 16-bit value; -1 when the set has none.
    int64_t ValueToCode(uint16_t value) const;
    // The code a glyph is written under: its own code while that still gives
    // one of its values (or, for a glyph without values, none the model
    // holds; in a set the program does not know, always), else the code of
    // its first value; -1 for none.
    int64_t CodeOf(const CGlyph& glyph) const;
    // The value beyond U+FFFF that a glyph without 16-bit values stands for
    // through its own code; kNone for none.
    uint32_t WideValueOf(const CGlyph& glyph) const;

    const CCodePage* Page() const { return mPage; }
    const CXTwoByteCharset* TwoByte() const { return mTwoByte; }
    // True when the set maps codes to values: a code page, a two-byte set,
    // Unicode, or the font's named encoding.
    bool IsKnown() const;
    // The set's X name as looked up.
    const std::string& Registry() const { return mRegistry; }
    const std::string& Encoding() const { return mEncoding; }

private:
    void LookUp(const std::string& registry, const std::string& encoding);
    bool UsesNamedEncoding() const;

    const CBmpFont* mFont = nullptr;
    std::string mRegistry, mEncoding;
    const CCodePage* mPage = nullptr;
    const CXTwoByteCharset* mTwoByte = nullptr;
    bool mUnicode = false;
};

// True for the X character sets of Unicode fonts (the registry ISO10646 and
// its subsets ISO10646.*, any encoding) and for none declared.
bool IsUnicodeXCharset(const std::string& registry, const std::string& encoding);
// True for a set the program knows by name: one of a code page, a two-byte
// set, or Unicode (none declared is not a set).
bool IsKnownXCharset(const std::string& registry, const std::string& encoding);
// The set a font's codes are read and written in, as X clients know it: the
// set of its XLFD name when that is well formed and names a set the program
// knows; else its CHARSET_REGISTRY and CHARSET_ENCODING properties; else the
// XLFD's set (not known) or none. The font's properties stay as declared.
void XCharsetInUse(const CFormatSpecificInfo& format, std::string& registry, std::string& encoding);

// The value a standard glyph name stands for: a name of the glyph-name
// table, "uniXXXX" or "uXXXX" to "uXXXXXX" (upper-case hexadecimal, no
// surrogates); 0xFFFF for none and for values beyond 16 bits.
uint16_t StandardGlyphNameValue(std::string_view name);

// The name of a set as messages show it: REGISTRY-ENCODING, its first 64
// bytes and an ellipsis when longer.
std::string XCharsetShownName(const std::string& registry, const std::string& encoding);
// The message that tells the user a font's set is not known, naming the
// set; empty for a known set.
std::string UnknownXCharsetMessage(const CXFontCodes& codes);
