/*
 * Turns the bytes of an InputStream into code points, holding one block in memory at a time.
 * DecodeCharacter settles the encoding on first use through Detect, then takes bytes from
 * NextByte, which refills the block through Fill when it runs out, so a character may straddle two
 * blocks. Detect judges by the raw first bytes; SetEncoding may later replace an 8-bit guess with
 * the declared encoding, which affects only characters not yet decoded.
 */
#include "lumiglyph/xml/XmlInputBuffer.h"

#include <algorithm>

#include "lumiglyph/xml/XmlError.h"
#include "lumiglyph/xml/XmlStreams.h"

XmlInputBuffer::XmlInputBuffer(InputStream& source) : mSource(source), mData(kBlockSize) {}

bool XmlInputBuffer::Fill()
{
    // A new block is loaded only once the old one is used up, since Read overwrites it from the
    // start.
    if (mPosition < mSize)
        return true;
    if (mSource.AtEnd())
        return false;
    const int32_t n = static_cast<int32_t>(std::min<int64_t>(mSource.Remaining(), kBlockSize));
    if (n <= 0)
        return false;
    mSource.Read(mData.data(), n);
    mSize = n;
    mPosition = 0;
    return true;
}

bool XmlInputBuffer::AtEnd()
{
    if (mEncoding == kXmlEncUndetected)
        Detect();
    // The source can be at its end while undecoded bytes still wait in the block, so both are
    // checked.
    return mPosition >= mSize && mSource.AtEnd();
}

uint8_t XmlInputBuffer::NextByte()
{
    if (!Fill())
        throw lg::error(kXmlErrInputEndedInCharacter);
    return mData[static_cast<size_t>(mPosition++)];
}

void XmlInputBuffer::Detect()
{
    // The first block holds the first five bytes unless the file is shorter.
    Fill();
    // Checking the length first lets the tests below index the bytes freely. An empty source ends
    // here too, as a failed Fill leaves both counters at 0.
    if (mSize - mPosition < 5)
        throw static_cast<int>(kXmlThrowTooShort);
    const uint8_t* b = mData.data() + mPosition;
    // A byte order mark is stepped over so that it does not reach the parser as a character.
    if (b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF) {
        mEncoding = kXmlEncUtf8;
        mPosition += 3;
    } else if (b[0] == 0xFE && b[1] == 0xFF) {
        mEncoding = kXmlEncUtf16BE;
        mPosition += 2;
    } else if (b[0] == 0xFF && b[1] == 0xFE) {
        mEncoding = kXmlEncUtf16LE;
        mPosition += 2;
    } else if (b[0] == 0 && b[2] == 0) {
        // Without a mark the zero bytes show the order: "<?" is 00 3C 00 3F in big-endian and 3C
        // 00 3F 00 in little-endian UTF-16.
        mEncoding = kXmlEncUtf16BE;
    } else if (b[1] == 0 && b[3] == 0) {
        mEncoding = kXmlEncUtf16LE;
    } else {
        mEncoding = kXmlEncUndeclared8Bit;
    }
}

char32_t XmlInputBuffer::DecodeCharacter()
{
    if (mEncoding == kXmlEncUndetected)
        Detect();
    switch (mEncoding) {
    case kXmlEncAscii: {
        const uint8_t c = NextByte();
        if (c >= 0x80)
            throw lg::error(kXmlErrBadByte);
        return c;
    }
    case kXmlEncLatin1:
        return NextByte();
    case kXmlEncUtf16BE:
    case kXmlEncUtf16LE: {
        const bool be = mEncoding == kXmlEncUtf16BE;
        auto unit = [&]() -> char32_t {
            // Two statements fix the order of the reads; within one expression it would be
            // unspecified.
            const uint8_t a = NextByte();
            const uint8_t b = NextByte();
            return be ? (char32_t(a) << 8 | b) : (char32_t(b) << 8 | a);
        };
        const char32_t u = unit();
        if (u < 0xD800 || u > 0xDFFF)
            return u;
        // A lone low surrogate or a high one without its partner is refused.
        if (u >= 0xDC00)
            throw lg::error(kXmlErrBadByte);
        const char32_t low = unit();
        if (low < 0xDC00 || low > 0xDFFF)
            throw lg::error(kXmlErrBadByte);
        // The pair D83D DE00 gives 0x10000 + 0x3D * 0x400 + 0x200 = 0x1F600.
        return 0x10000 + (u - 0xD800) * 0x400 + (low - 0xDC00);
    }
    default: {
        // UTF-8, checked strictly: continuation bytes, overlong forms,
        // surrogates and values past U+10FFFF are refused.
        const uint8_t c = NextByte();
        if (c < 0x80)
            return c;
        int more;
        char32_t cp;
        char32_t least;
        // The lead byte sets the number of continuation bytes, the first payload bits and the
        // smallest value that needs this length. E2 82 AC starts with 2, becomes 0x82 and then
        // 0x20AC, which is above its least value of 0x800.
        if ((c & 0xE0) == 0xC0) {
            more = 1, cp = c & 0x1F, least = 0x80;
        } else if ((c & 0xF0) == 0xE0) {
            more = 2, cp = c & 0x0F, least = 0x800;
        } else if ((c & 0xF8) == 0xF0) {
            more = 3, cp = c & 0x07, least = 0x10000;
        } else {
            throw lg::error(kXmlErrBadByte);
        }
        while (more-- > 0) {
            const uint8_t n = NextByte();
            if ((n & 0xC0) != 0x80)
                throw lg::error(kXmlErrBadByte);
            cp = cp << 6 | (n & 0x3F);
        }
        // C0 80 would yield 0, below its least value of 0x80, and is refused as overlong.
        if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            throw lg::error(kXmlErrBadByte);
        return cp;
    }
    }
}

namespace {
// Folds only A to Z, so the result does not depend on the locale.
bool EqualsIgnoringCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z')
            x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = static_cast<char>(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}
} // namespace

bool XmlInputBuffer::SetEncoding(std::string_view name)
{
    // This name carries no byte order, so it can only confirm what Detect found and leaves
    // mEncoding alone. An 8-bit document that claims it is refused.
    if (EqualsIgnoringCase(name, "utf-16"))
        return mEncoding == kXmlEncUtf16BE || mEncoding == kXmlEncUtf16LE;
    XmlEncoding next;
    if (EqualsIgnoringCase(name, "utf-8"))
        next = kXmlEncUtf8;
    else if (EqualsIgnoringCase(name, "ascii") || EqualsIgnoringCase(name, "us-ascii"))
        next = kXmlEncAscii;
    else if (EqualsIgnoringCase(name, "iso-8859-1") || EqualsIgnoringCase(name, "latin1"))
        next = kXmlEncLatin1;
    else
        return false;
    // A document detected as UTF-16 stays UTF-16: its bytes cannot be
    // anything else.
    if (mEncoding == kXmlEncUtf16BE || mEncoding == kXmlEncUtf16LE)
        return false;
    mEncoding = next;
    return true;
}
