#pragma once
// The codes of an X font's character set and the Unicode values they stand
// for: a code page (single-byte sets), a two-byte set, the font's named
// encoding, or the code itself (Unicode fonts, fonts that declare no set,
// sets the program does not know). Shared by the BDF and PCF readers, the
// BDF writer and the bitmap TrueType writer, so that a code read is the
// code written.
#include <cstdint>
#include <string>

class CBmpFont;
class CCodePage;
class CGlyph;
class CXTwoByteCharset;

class CXFontCodes
{
public:
    static constexpr uint32_t kNone = 0xFFFFFFFF;

    // The set the font declares: CHARSET_REGISTRY and CHARSET_ENCODING, else
    // the last two fields of its XLFD name.
    explicit CXFontCodes(const CBmpFont& font);
    // A set already looked up by a reader (page or two-byte set, at most
    // one); the font's named encoding is consulted while its ENC_MODE is 1.
    // `unicode`: the codes are Unicode values (ISO10646, or no set declared).
    CXFontCodes(const CBmpFont* font, const CCodePage* page, const CXTwoByteCharset* twoByte, bool unicode);

    // The Unicode value of a code, beyond U+FFFF for some; kNone for none.
    uint32_t CodeToUnicode(int64_t code) const;
    // The value a glyph of the font model gets: 0xFFFF for none and for
    // values beyond 16 bits.
    uint16_t CodeToModelValue(int64_t code) const;
    // The code of a 16-bit value; -1 when the set has none.
    int64_t ValueToCode(uint16_t value) const;
    // The code a glyph is written under: its own code while that still gives
    // one of its values (or, for a glyph without values, none the model
    // holds), else the code of its first value; -1 for none.
    int64_t CodeOf(const CGlyph& glyph) const;
    // The value beyond U+FFFF that a glyph without 16-bit values stands for
    // through its own code; kNone for none.
    uint32_t WideValueOf(const CGlyph& glyph) const;

    const CCodePage* Page() const { return mPage; }
    const CXTwoByteCharset* TwoByte() const { return mTwoByte; }

private:
    const CBmpFont* mFont = nullptr;
    const CCodePage* mPage = nullptr;
    const CXTwoByteCharset* mTwoByte = nullptr;
    bool mUnicode = false;
};

// True for the X character set of Unicode fonts (ISO10646-*) and for none
// declared.
bool IsUnicodeXCharset(const std::string& registry, const std::string& encoding);
