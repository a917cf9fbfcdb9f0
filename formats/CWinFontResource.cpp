/*
 * Converts between Windows FNT font resources and CBmpFont. The parsing constructor loads header,
 * glyph entries, names and bit image into a CWinFontResource, which ReadFntResource turns into
 * glyphs; BuildFntResource goes the other way and Write lays the result out as bytes. A glyph's
 * bits are stored as byte columns, one column of height bytes after another, so both directions
 * transpose between columns and rows. Entry offsets have two meanings: parsed ones count from the
 * start of the resource, built ones from the start of the bits until Write adds the position of
 * the bit image.
 */
#include "formats/CWinFontResource.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "bmpfont/CBmpFont.h"
#include "bmpfont/CEncodedGlyphsTable.h"
#include "bmpfont/CFontDimensions.h"
#include "bmpfont/CGlyph.h"
#include "bmpfont/CGlyphBatch.h"
#include "bmpfont/CGlyphsList.h"
#include "bmpfont/CNameTable.h"
#include "bmpfont/CodePageArray.h"
#include "bmpfont/GlyphNames.h"
#include "core/AppServices.h"
#include "core/CDocumentStorage.h"
#include "core/Errors.h"
#include "core/Rounding.h"
#include "pixmap/CPixMap.h"

namespace
{

// The largest glyph width and height, in pixels, that ReadFntResource accepts; the cell height is
// held to it as well.
constexpr int32_t kMaxSide = 2048;
// Bytes before the glyph entries. Version 3 adds the flags (4), three 16-bit spaces (6), the
// colour table offset (4) and 16 reserved bytes: 118 + 30 = 148.
constexpr uint32_t kHeader2 = 118;
constexpr uint32_t kHeader3 = 148;

bool AcceptedVersion(uint16_t v) { return v == 0x0200 || v == 0x0300 || v == 0x030A; }

// Pixels are packed from the high bit down. At depth 4, pixel 3 starts at bit 12, which is byte 1
// with a shift of 8 - 4 - 4 = 0, the low half of that byte.
uint32_t GetPixel(const uint8_t* row, uint32_t x, uint32_t depth)
{
    const uint32_t bit = x * depth;
    if (depth >= 8)
        return row[bit / 8];
    const uint32_t shift = 8 - depth - bit % 8;
    return (row[bit / 8] >> shift) & ((1u << depth) - 1);
}

// The counterpart of GetPixel. Below depth 8 the neighbours sharing the byte are kept, and value
// bits beyond the depth are masked off.
void SetPixel(uint8_t* row, uint32_t x, uint32_t depth, uint32_t value)
{
    const uint32_t bit = x * depth;
    if (depth >= 8)
    {
        row[bit / 8] = static_cast<uint8_t>(value);
        return;
    }
    const uint32_t shift = 8 - depth - bit % 8;
    const uint32_t mask = ((1u << depth) - 1) << shift;
    row[bit / 8] = static_cast<uint8_t>((row[bit / 8] & ~mask) | ((value << shift) & mask));
}

std::string Format2(const char* pattern, int32_t a, int32_t b)
{
    char buffer[200];
    std::snprintf(buffer, sizeof buffer, pattern, a, b);
    return buffer;
}

// Saturates instead of wrapping: -3 gives 0 and 70000 gives 65535.
uint16_t Clamp16(int64_t v) { return static_cast<uint16_t>(std::clamp<int64_t>(v, 0, 0xFFFF)); }

// The code page of a Windows character set; null when the catalogue has none.
const CCodePage* CharsetPage(int32_t charset)
{
    const char* name = FontCodePageNameForCharset(charset);
    const CodePageArray* pages = CodePageArray::Global();
    const int32_t index = name && pages ? pages->FindIndexByName(name, false) : -1;
    // Index 0 is treated like a page that was not found.
    return index > 0 ? pages->GetCodePage(index) : nullptr;
}

// Lends the font another code page while a table of it is built.
class CCodePageLoan
{
public:
    // A null page changes nothing. The destructor puts the saved page back even when an exception
    // leaves the scope; the font must outlive the loan, which keeps a reference to its naming.
    CCodePageLoan(CBmpFont& font, const CCodePage* page) : mNaming(font.GetNaming()), mSaved(mNaming.codePage)
    {
        if (page)
            mNaming.codePage = page;
    }
    ~CCodePageLoan() { mNaming.codePage = mSaved; }
    CCodePageLoan(const CCodePageLoan&) = delete;
    CCodePageLoan& operator=(const CCodePageLoan&) = delete;

private:
    SFontNamingInfo& mNaming;
    const CCodePage* mSaved;
};

// A 1-bit glyph of at most 64 pixels a row, stored a column of eight
// pixels after another (each column `height` bytes): each row is gathered
// into one word, the bits beyond the width dropped. Answers the rows laid
// over each other.
template <uint32_t Columns>
uint64_t GatherRows(const uint8_t* src, uint32_t height, uint64_t keep, uint64_t* words)
{
    uint64_t any = 0;
    for (uint32_t r = 0; r < height; ++r)
    {
        uint64_t w = 0;
        // The byte of column k for row r lies at k * height + r, and column 0 goes to the top
        // byte, so bit 63 is the leftmost pixel. With height 10, row 2 of column 1 is src[12],
        // shifted left by 48.
        for (uint32_t k = 0; k < Columns; ++k)
            w |= uint64_t{src[k * height + r]} << (56 - 8 * k);
        w &= keep;
        words[r] = w;
        any |= w;
    }
    return any;
}

// Rows [top, bottom) of the words, moved left by `left` bits, as rows of
// Used bytes and then `pad` cleared bytes.
template <uint32_t Used>
void EmitRows(const uint64_t* words, uint32_t top, uint32_t bottom, uint32_t left, uint32_t pad, uint8_t* out)
{
    for (uint32_t y = top; y < bottom; ++y)
    {
        // The shift brings the first inked column to bit 63, so the bytes can be taken from the
        // top down.
        const uint64_t w = words[y] << left;
        for (uint32_t i = 0; i < Used; ++i)
            *out++ = static_cast<uint8_t>(w >> (56 - 8 * i));
        for (uint32_t i = 0; i < pad; ++i)
            *out++ = 0;
    }
}

// A glyph of the batch with such a bitmap trimmed to its ink, as
// SetOneBitRowsTrimmed leaves the same rows; words holds at least `height`
// entries.
CGlyph* NewColumnsGlyph(CGlyphBatch& batch, const SGlyphBox& box, const uint8_t* src, uint32_t columns,
                        uint64_t* words)
{
    const uint32_t width = static_cast<uint16_t>(box.width), height = static_cast<uint16_t>(box.height);
    // The width must be 1 to 64, because at 0 this would shift by 64, which is undefined.
    // ReadFntResource ensures it by calling only for a positive width of at most 8 columns. A
    // width of 10 keeps the top 10 bits.
    const uint64_t keep = ~uint64_t{0} << (64 - width);
    uint64_t any = 0;
    switch (columns)
    {
    case 1: any = GatherRows<1>(src, height, keep, words); break;
    case 2: any = GatherRows<2>(src, height, keep, words); break;
    case 3: any = GatherRows<3>(src, height, keep, words); break;
    case 4: any = GatherRows<4>(src, height, keep, words); break;
    case 5: any = GatherRows<5>(src, height, keep, words); break;
    case 6: any = GatherRows<6>(src, height, keep, words); break;
    case 7: any = GatherRows<7>(src, height, keep, words); break;
    default: any = GatherRows<8>(src, height, keep, words); break;
    }
    // Blank glyphs must leave here: the two loops below stop only at a row with ink.
    if (!any)
    {
        std::unique_ptr<CGlyph> glyph(batch.NewGlyph(1));
        glyph->SetOneBitRowsTrimmed(box, columns, nullptr, &batch.GetArena());
        return glyph.release();
    }
    uint32_t top = 0, bottom = height;
    while (!words[top])
        ++top;
    while (!words[bottom - 1])
        --bottom;
    // The rows laid over each other give the sides of the ink: leading zeros are blank columns on
    // the left, and 64 less the trailing zeros is one past the last inked column. Ink in columns 2
    // to 5 gives left 2, right 6 and a width of 4.
    const uint32_t left = static_cast<uint32_t>(std::countl_zero(any));
    const uint32_t right = 64 - static_cast<uint32_t>(std::countr_zero(any));
    SGlyphBox ink;
    ink.width = static_cast<int16_t>(right - left);
    ink.height = static_cast<int16_t>(bottom - top);
    ink.xOffset = static_cast<int16_t>(box.xOffset + static_cast<int32_t>(left));
    // The y offset belongs to the bottom edge and counts upwards, so blank rows dropped at the
    // bottom raise it. A box at -3 with height 16 whose ink ends at row 14 moves to -1.
    ink.yOffset = static_cast<int16_t>(box.yOffset + static_cast<int32_t>(height - bottom));
    uint8_t* out = nullptr;
    std::unique_ptr<CGlyph> glyph(batch.NewOneBitGlyph(ink, out));
    const uint32_t rowBytes = glyph->GetRowBytes();
    // A word supplies at most 8 bytes of a row; whatever the glyph's row has beyond them is
    // cleared by EmitRows.
    const uint32_t used = std::min<uint32_t>(rowBytes, 8), pad = rowBytes - used;
    switch (used)
    {
    case 1: EmitRows<1>(words, top, bottom, left, pad, out); break;
    case 2: EmitRows<2>(words, top, bottom, left, pad, out); break;
    case 3: EmitRows<3>(words, top, bottom, left, pad, out); break;
    case 4: EmitRows<4>(words, top, bottom, left, pad, out); break;
    case 5: EmitRows<5>(words, top, bottom, left, pad, out); break;
    case 6: EmitRows<6>(words, top, bottom, left, pad, out); break;
    case 7: EmitRows<7>(words, top, bottom, left, pad, out); break;
    default: EmitRows<8>(words, top, bottom, left, pad, out); break;
    }
    return glyph.release();
}

} // namespace

// A text of n bytes or more, exactly n included, is cut at the last blank or period among its
// first n bytes, so that no word ends in the middle: with n = 8, "Big Fonts" becomes "Big".
// Without either, the first n bytes fill the field and no zero ends it. Shorter texts are padded
// with zeros.
void CopyTrimmedText(uint8_t* destination, const std::string& text, size_t n)
{
    std::string work = text.substr(0, std::min(text.size(), n));
    if (text.size() >= n)
    {
        const size_t blank = work.rfind(' ');
        const size_t period = work.rfind('.');
        size_t cut = std::string::npos;
        if (blank != std::string::npos)
            cut = blank;
        if (period != std::string::npos && (cut == std::string::npos || period > cut))
            cut = period;
        if (cut != std::string::npos)
            work.resize(cut);
    }
    std::memset(destination, 0, n);
    std::memcpy(destination, work.data(), std::min(work.size(), n));
}

// Takes the text up to the first zero, or all n bytes when the field holds none, as a field filled
// by CopyTrimmedText may.
std::string CopyFixedText(const uint8_t* field, size_t n)
{
    const void* nul = std::memchr(field, 0, n);
    return std::string(reinterpret_cast<const char*>(field),
                       nul ? static_cast<size_t>(static_cast<const uint8_t*>(nul) - field) : n);
}

CWinFontResource::CWinFontResource(SWinResReader& in, uint32_t offset, uint32_t extent)
{
    // Each early return below leaves the object not valid; only a parse that gets to the end sets
    // this.
    mValid = false;
    mOffset = offset;
    mSize = extent;
    // Added in 64 bits, so a large offset and extent cannot wrap around to a small sum.
    if (static_cast<uint64_t>(offset) + extent > in.size)
        return;
    // Everything is read inside the resource's own bytes.
    SWinResReader r(in.data + offset, extent);
    try
    {
        ResReadFontHeader(r, *this);
        if (!AcceptedVersion(version) || (type & 0xFF))
            return;
        bitsPointer = ResReadU32(r);
        bitsOffset = ResReadU32(r);
        reserved = ResReadU8(r);
        if (version >= 0x0300)
        {
            flags = ResReadU32(r);
            aSpace = ResReadU16(r);
            bSpace = ResReadU16(r);
            cSpace = ResReadU16(r);
            colorTableOffset = ResReadU32(r);
            ResReadBytes(r, reserved1, 16);
        }
        // A last character just below the first still passes as an empty range: 64 after a first
        // character of 65 gives a count of 1, the extra entry alone.
        if (lastChar + 1 < firstChar)
            return;
        // One entry per character and one more for the absent character: 32 to 126 gives 96.
        const uint32_t count = static_cast<uint32_t>(lastChar) - firstChar + 2;
        glyphs.reserve(count);
        for (uint32_t i = 0; i < count; ++i)
        {
            SWinGlyphEntry e;
            e.width = ResReadU16(r);
            e.height = pixHeight;
            if (version == 0x0200)
                e.offset = ResReadU16(r);
            else
            {
                e.offset = ResReadU32(r);
                // The order of these tests matters, as the first match decides the entry's form.
                // BuildFntResource sets a depth bit such as 0x10 or 0x20 beside 0x01 or 0x02, and
                // its entries still have the short form. Flags matching none of the groups leave
                // the resource not valid.
                if (flags & 0x03)
                {
                }
                else if (flags & 0x0C)
                {
                    e.a = ResReadU32(r);
                    e.b = ResReadU32(r);
                    e.c = ResReadU32(r);
                }
                else if (flags & 0xF0)
                {
                    e.height = ResReadU16(r);
                    e.a = ResReadU32(r);
                    e.b = ResReadU32(r);
                    e.c = ResReadU32(r);
                }
                else
                    return;
            }
            glyphs.push_back(e);
        }
        deviceName = ResReadStringAt(r, device, 0, 256);
        faceName = ResReadStringAt(r, face, 0, 256);
        // The bit image runs from its offset to the end of the resource; an
        // offset beyond it leaves the resource not valid.
        if (bitsOffset > extent)
            return;
        bits.assign(r.data + bitsOffset, r.data + extent);
        mValid = true;
    }
    catch (int16_t)
    {
        mValid = false;
    }
}

// The bytes of one entry as the constructor reads it and Write puts it out, so the three must
// change together. Version 2 has a 2-byte width and a 2-byte offset; later ones have a 4-byte
// offset (6), three 4-byte values more (18), and a 2-byte height of their own (20).
uint32_t CWinFontResource::EntrySize() const
{
    if (version == 0x0200)
        return 4;
    if (flags & 0x03)
        return 6;
    if (flags & 0x0C)
        return 18;
    if (flags & 0xF0)
        return 20;
    return 0;
}

// The order is header, entries, bits, face name, device name. The 2 added to the total are the
// zeros ending the names; an empty name gets offset 0 but its zero still counts. Version 2 with
// characters 32 to 126 has its bits at 118 + 96 * 4 = 502. The sums are made in 64 bits, so that a
// total too large is caught before it is narrowed.
uint32_t CWinFontResource::ComputeLayout(uint32_t& bitsAt, uint32_t& faceAt, uint32_t& deviceAt) const
{
    const uint64_t entries = lastChar >= firstChar ? static_cast<uint64_t>(lastChar) - firstChar + 2 : 1;
    const uint64_t b = (version < 0x0300 ? kHeader2 : kHeader3) + entries * EntrySize();
    const uint64_t total = b + bits.size() + deviceName.size() + faceName.size() + 2;
    if (total > 0xFFFFFFFFull)
        ThrowAssert();
    bitsAt = static_cast<uint32_t>(b);
    faceAt = faceName.empty() ? 0 : static_cast<uint32_t>(b + bits.size());
    deviceAt = deviceName.empty() ? 0 : static_cast<uint32_t>(b + bits.size() + faceName.size() + 1);
    return static_cast<uint32_t>(total);
}

uint32_t CWinFontResource::GetSize() const
{
    uint32_t b = 0, f = 0, d = 0;
    return ComputeLayout(b, f, d);
}

void CWinFontResource::Write(std::vector<uint8_t>& out) const
{
    // The resource is appended to what out already holds, so the size checks below count from p,
    // while the offsets written count from the resource's own start.
    const size_t p = out.size();
    uint32_t b = 0, f = 0, d = 0;
    const uint32_t total = ComputeLayout(b, f, d);
    out.reserve(p + total);
    // The device name's offset is passed before the face name's, the reverse of the order in which
    // the names are stored.
    ResWriteFontHeader(out, *this, total, d, f);
    ResWriteU32(out, 0);
    ResWriteU32(out, b);
    ResWriteU8(out, 0);
    if (version >= 0x0300)
    {
        ResWriteU32(out, flags);
        ResWriteU16(out, 0);
        ResWriteU16(out, 0);
        ResWriteU16(out, 0);
        ResWriteU32(out, 0);
        for (int i = 0; i < 16; ++i)
            ResWriteU8(out, 0);
    }
    for (const SWinGlyphEntry& e : glyphs)
    {
        ResWriteU16(out, e.width);
        const uint64_t at = static_cast<uint64_t>(e.offset) + b;
        if (version == 0x0200)
        {
            // Version 2 keeps only 16 bits of the offset. With the bits at 502, the largest entry
            // offset that fits is 65033.
            if (at > 0xFFFF)
                ThrowAssert();
            ResWriteU16(out, static_cast<uint32_t>(at));
        }
        else
        {
            ResWriteU32(out, static_cast<uint32_t>(at));
            if (flags & 0x03)
            {
            }
            else if (flags & 0x0C)
            {
                ResWriteU32(out, e.a);
                ResWriteU32(out, e.b);
                ResWriteU32(out, e.c);
            }
            else if (flags & 0xF0)
            {
                ResWriteU16(out, e.height);
                ResWriteU32(out, e.a);
                ResWriteU32(out, e.b);
                ResWriteU32(out, e.c);
            }
        }
    }
    // Fails unless glyphs holds exactly as many entries as ComputeLayout derived from the
    // character range; otherwise the offsets already written would point to the wrong bytes.
    if (out.size() != p + b)
        ThrowAssert();
    ResWriteBytes(out, bits.data(), bits.size());
    ResWriteString(out, faceName);
    ResWriteString(out, deviceName);
    if (out.size() != p + total)
        ThrowAssert();
}

// The font's own encoding goes before the charset, and a negative charset stands for several fonts
// with sets of their own. A set without a known name is given by its number alone.
std::string WindowsSetName(int32_t charset, bool ownEncoding)
{
    if (ownEncoding)
        return "the font's encoding";
    if (charset < 0)
        return "the fonts' Windows character sets";
    const char* name = FontCodePageNameForCharset(charset);
    return "the Windows character set " + std::to_string(charset) + (name ? std::string(" (") + name + ")" : "");
}

// Naming and style passed in take the place of the font's own. The cells are measured first, then
// their bits are laid down, and the version is chosen last because it depends on the size of the
// finished bit image. Losses are handed over only when the build succeeds.
std::unique_ptr<CWinFontResource> BuildFntResource(const CBmpFont& source, const SFontNamingInfo* namingIn,
                                                   const CStyleInfo* styleIn, SSaveLosses* losses)
{
    CBmpFont& font = const_cast<CBmpFont&>(source); // the table reads the font only
    // Each glyph goes to its position in the character set the header declares.
    SFontNamingInfo naming = namingIn ? *namingIn : font.GetNaming();
    // Only encoding mode 2 takes the page of the character set. In other modes, or when the set
    // has no page, the naming keeps its own.
    const CCodePage* declared = naming.ENC_MODE == 2 ? CharsetPage(naming.MS_CHARSET) : nullptr;
    if (declared)
        naming.codePage = declared;
    // The table is built from the font, not from the local naming, so the font needs the same page
    // for as long as its codes are used.
    CCodePageLoan loan(font, declared);
    const CStyleInfo& style = styleIn ? *styleIn : font.GetStyle();
    const CFontDimensions& dims = font.GetDimensions();
    const uint32_t depth = font.GetDepth() ? font.GetDepth() : 1;
    // The format has colour flags for 1, 4 and 8 bits only.
    if (depth != 1 && depth != 4 && depth != 8)
        ThrowAssert();

    CEncodedGlyphsTable table;
    table.Build(font, true, true, false, false);
    const int32_t first = table.GetFirstCode();
    // The header stores both ends of the range as bytes, so codes above 255 are cut from it.
    const int32_t last = std::min<int32_t>(table.GetLastCode(), 255);
    if (first < 0 || last < first)
        ThrowAssert();
    SSaveLosses lost;
    for (int32_t i = 0; i < font.GetGlyphCount(); ++i)
        if (font.GetGlyph(i) && table.FindGlyph(i) < 0)
            ++lost.notInSet;

    auto res = std::make_unique<CWinFontResource>();
    CopyTrimmedText(res->copyright, naming.COPYRIGHT, 60);
    res->type = 0;
    res->points = Clamp16(dims.pointSize);
    res->vertRes = Clamp16(dims.RESOLUTION_Y);
    res->horizRes = Clamp16(dims.RESOLUTION_X);
    res->italic = (style.MAC_FONT_STYLE & 2) ? 1 : 0;
    res->underline = (style.MAC_FONT_STYLE & 4) ? 1 : 0;
    res->weight = Clamp16(static_cast<int64_t>(style.GetRelativeWeight()) * 10);
    res->charSet = static_cast<uint8_t>(naming.MS_CHARSET);
    res->pitchAndFamily = static_cast<uint8_t>(font.GetFormat().PITCH_AND_FAMILY);
    res->firstChar = static_cast<uint8_t>(first);
    res->lastChar = static_cast<uint8_t>(last);
    // Relative to the first character, and inside the range: a character
    // the font lacks gives the first one.
    auto inRange = [&](uint32_t unicode) {
        // Keeping below 0xFFFF makes the cast to 16 bits lossless. With a first code of 32, a
        // character at code 63 is stored as 31.
        const int32_t code = naming.codePage && unicode < 0xFFFF ? naming.UnicodeToCode(static_cast<uint16_t>(unicode)) : -1;
        return static_cast<uint8_t>(code >= first && code <= last ? code - first : 0);
    };
    res->defaultChar = inRange(naming.DEFAULT_CHAR);
    res->breakChar = inRange(static_cast<uint32_t>(font.GetFormat().BREAK_CHAR));
    res->maxWidth = Clamp16(table.GetMaxAdvance());

    SFontBounds box;
    table.GetBounds(box);
    // The cell grows past the font's own ascent and descent where glyphs need it. A box at -4 of
    // height 16 reaches 12 above the baseline and 4 below; with a font ascent of 11 and descent of
    // 3 the cell is 16 high, and the extra pixel of ascent becomes the internal leading.
    const int32_t ascent = std::max<int32_t>(box.yOffset + box.height, dims.FONT_ASCENT);
    const int32_t descent = std::max<int32_t>(-box.yOffset, dims.FONT_DESCENT);
    const int32_t height = ascent + descent;
    if (height < 0 || height > 0xFFFF)
        ThrowAssert();
    res->ascent = Clamp16(ascent);
    res->pixHeight = static_cast<uint16_t>(height);
    res->internalLeading = Clamp16(ascent - dims.FONT_ASCENT);
    res->externalLeading = Clamp16(dims.LEADING);

    // A proportional font reports the advance of 'X' (0x58). A fixed pitch, a missing 'X' or a
    // negative advance falls back to the font's average, which is held in tenths of a pixel.
    int32_t average = -1;
    const bool fixed = style.IsFixedPitch();
    if (!fixed)
    {
        const int32_t code = naming.codePage ? naming.UnicodeToCode(0x58) : 0x58;
        const int32_t g = code >= first && code <= last ? table.GetGlyphIndex(code) : -1;
        if (g >= 0 && font.GetGlyph(g))
            average = font.GetGlyph(g)->GetAdvance();
    }
    if (average < 0)
        average = font.GetAverageWidth() / 10;
    res->avgWidth = Clamp16(average);
    // A nonzero value here is what marks a fixed pitch; ReadFntResource tests just that.
    res->pixWidth = fixed ? res->avgWidth : 0;
    res->faceName = naming.FAMILY_NAME.substr(0, std::min<size_t>(naming.FAMILY_NAME.size(), 29));

    // The cells' widths come first, so that a font too wide for the format is
    // refused before its bitmap is built.
    auto cellRowBytes = [&](int32_t width) -> uint64_t {
        // Rows are padded to 16 bits: at depth 1 a width of 9 takes 2 bytes and a width of 17
        // takes 4; at depth 4 a width of 5 is 20 bits and takes 4 bytes.
        return width > 0 ? 2 * ((static_cast<uint64_t>(width) * depth + 15) / 16) : 0;
    };
    struct SCell
    {
        const CGlyph* glyph;
        int32_t width;
    };
    std::vector<SCell> cells;
    cells.reserve(static_cast<size_t>(last - first + 2));
    for (int32_t c = first; c <= last; ++c)
    {
        const int32_t g = table.GetGlyphIndex(c);
        const CGlyph* glyph = g >= 0 ? font.GetGlyph(g) : nullptr;
        // A code without a glyph still needs its entry, since entries are found by position; it
        // gets a blank cell of the average width.
        cells.push_back({glyph, glyph ? glyph->GetAdvance() : average});
    }
    cells.push_back({nullptr, average}); // the absent character
    // A cell is as wide as its glyph's advance and as high as the font: a
    // glyph without an advance has no cell, the ink of others outside it
    // is cut off.
    for (const SCell& cell : cells)
    {
        if (!cell.glyph)
            continue;
        if (cell.width <= 0)
            ++lost.zeroWidth;
        else if (HasInkOutside(*cell.glyph, 0, cell.width, -descent, ascent))
            ++lost.clipped;
    }
    uint64_t widthBytes = 0;
    for (const SCell& cell : cells)
        widthBytes += cellRowBytes(cell.width);
    // The header has 16 bits for the row bytes of all cells together, the absent character's
    // included.
    if (widthBytes > 0xFFFF)
        ThrowAssert();
    res->widthBytes = static_cast<uint16_t>(widthBytes);
    res->bits.reserve(static_cast<size_t>(widthBytes * static_cast<uint64_t>(height)));

    auto appendEntry = [&](const CGlyph* glyph, int32_t width) {
        SWinGlyphEntry e;
        // Taken before the bits grow, so it is where this cell starts. A cell without width adds
        // no bits and shares its offset with the next one.
        e.offset = static_cast<uint32_t>(res->bits.size());
        e.height = static_cast<uint32_t>(height);
        e.width = Clamp16(width);
        if (width > 0)
        {
            const uint64_t rowBytes = cellRowBytes(width);
            const size_t start = res->bits.size();
            res->bits.resize(start + static_cast<size_t>(rowBytes * static_cast<uint64_t>(height)), 0);
            if (glyph && glyph->HasBitmap())
            {
                // The glyph's pixels in the cell, stored as byte columns.
                const uint32_t gdepth = glyph->GetDepth() ? glyph->GetDepth() : 1;
                // Row 0 of the cell lies ascent pixels above the baseline, and a glyph's y offset
                // is its bottom edge. With an ascent of 12, a glyph of height 9 at offset 0 starts
                // at row 3.
                const int32_t top = ascent - (glyph->GetYOffset() + glyph->GetHeight());
                std::vector<uint8_t> row(static_cast<size_t>(rowBytes));
                for (int32_t r = 0; r < glyph->GetHeight(); ++r)
                {
                    const int32_t y = top + r;
                    if (y < 0 || y >= height)
                        continue;
                    std::fill(row.begin(), row.end(), 0);
                    const uint8_t* src = glyph->GetBitmap() + static_cast<size_t>(r) * glyph->GetRowBytes();
                    for (int32_t col = 0; col < glyph->GetWidth(); ++col)
                    {
                        const int32_t x = glyph->GetXOffset() + col;
                        if (x < 0 || x >= width)
                            continue;
                        uint32_t v = GetPixel(src, static_cast<uint32_t>(col), gdepth);
                        // When the depths differ, ink stays ink at full strength: a set pixel of a
                        // 1-bit glyph becomes 15 in a 4-bit font.
                        if (gdepth != depth && v)
                            v = (1u << depth) - 1;
                        SetPixel(row.data(), static_cast<uint32_t>(x), depth, v);
                    }
                    // Byte k of the row goes into column k. In a cell 16 high, byte 1 of row 3
                    // lands 19 bytes after the start.
                    for (uint64_t k = 0; k < rowBytes; ++k)
                        res->bits[start + static_cast<size_t>(k) * static_cast<size_t>(height) +
                                  static_cast<size_t>(y)] = row[static_cast<size_t>(k)];
                }
            }
        }
        res->glyphs.push_back(e);
    };
    for (const SCell& cell : cells)
        appendEntry(cell.glyph, cell.width);

    // The limit keeps the 16-bit offsets of version 2 in range: header and entries take at most
    // 118 + 257 * 4 = 1146 bytes, so 60000 bytes of bits end by 61146.
    if (depth > 1 || res->bits.size() > 60000)
    {
        res->version = 0x0300;
        // The low bits tell fixed from proportional and the high ones give the depth;
        // ReadFntResource takes 0x20 as 4 bits and 0x40 as 8.
        res->flags = fixed ? 0x01 : 0x02;
        res->flags |= depth == 4 ? 0x20 : (depth == 8 ? 0x40 : 0x10);
    }
    else
        res->version = 0x0200;
    // Must follow the choice of version and flags, which decide the size of the header and of each
    // entry.
    res->size = res->GetSize();
    if (losses)
        *losses = lost;
    return res;
}

// Answers null for a resource that is not valid. Entries that cannot be used are skipped, and
// reported when a converter is given, so one bad glyph does not cost the font.
std::unique_ptr<CBmpFont> ReadFntResource(const CWinFontResource& res, CDocumentStorage* converter)
{
    if (!res.IsValid())
        return nullptr;
    auto font = std::make_unique<CBmpFont>();
    try
    {
        SFontNamingInfo& naming = font->GetNaming();
        CStyleInfo& style = font->GetStyle();
        CFontDimensions& dims = font->GetDimensions();
        naming.COPYRIGHT = CopyFixedText(res.copyright, 60);
        style.SetSpacing(res.pixWidth != 0, false);
        dims.SetResolution(static_cast<int16_t>(res.horizRes), static_cast<int16_t>(res.vertRes));
        dims.SetPointSize(static_cast<int16_t>(res.points), 0);
        // Whole points lose the pixel size (13 pixels at 75 dpi are 12 points,
        // which give back 12 pixels): the cell height without the internal
        // leading is the size whenever it agrees with the points.
        const int32_t em = static_cast<int32_t>(res.pixHeight) - static_cast<int32_t>(res.internalLeading);
        // For 13 pixels at 75 dpi, 13 * 72 / 75 = 12.48 rounds to the stored 12 points, so the
        // size is taken as 13 pixels.
        if (em > 0 && em <= 0x7FFF && res.vertRes > 0 &&
            RoundHalfDownToInt(em * 72.0 / static_cast<double>(res.vertRes)) == static_cast<int32_t>(res.points))
            dims.PIXEL_SIZE = em;
        style.SetWeightClass(res.weight);
        style.SetMacFontStyle((res.italic != 0) * 2 + (res.weight > 500));
        // A broken header's metrics are held by the cell (an ascent beyond
        // it, a leading beyond the ascent), and the cell by the largest glyph.
        const int32_t cell = std::min<int32_t>(res.pixHeight, kMaxSide);
        const int32_t ascent = std::min<int32_t>(res.ascent, cell);
        const int32_t leading = std::min<int32_t>(res.internalLeading, ascent);
        // The internal leading is taken off the ascent, undoing what BuildFntResource does: a cell
        // of 16 with ascent 12 and leading 1 gives an ascent of 11 and a descent of 4. The average
        // goes back to tenths.
        dims.SetAscentDescent(static_cast<int16_t>(ascent - leading),
                              static_cast<int16_t>(cell - ascent),
                              static_cast<int16_t>(std::min<int32_t>(res.avgWidth * 10, 0x7FFF)));
        dims.LEADING = res.externalLeading;
        font->GetFormat().PITCH_AND_FAMILY = res.pitchAndFamily;
        naming.SetMsCharset(res.charSet, true, res.DefaultCode());
        if (res.BreakCode() >= 0)
            font->GetFormat().BREAK_CHAR = naming.CodeToUnicode(res.BreakCode());
        naming.FAMILY_NAME = res.faceName;

        uint16_t depth = 1;
        if (res.version != 0x0200)
            depth = (res.flags & 0x20) ? 4 : ((res.flags & 0x40) ? 8 : 1);
        font->SetDepth(depth);
        CPixMap work;
        font->SetupPixMap(work);
        // Leaves out the last entry, which belongs to the absent character and makes no glyph.
        const int32_t count = static_cast<int32_t>(res.lastChar) - res.firstChar + 1;
        // The glyphs and their bitmaps come from one arena.
        CGlyphBatch batch(CGlyphBatch::EstimateBytes(static_cast<size_t>(std::max(count, 0)), 0) + res.bits.size());
        std::vector<uint8_t> rows;
        std::vector<uint64_t> words;
        int32_t lastAdvance = -1;
        int16_t lastScalable = 0;
        for (int32_t i = 0; i < count && i < static_cast<int32_t>(res.glyphs.size()); ++i)
        {
            const SWinGlyphEntry& e = res.glyphs[static_cast<size_t>(i)];
            const int32_t c = res.firstChar + i;
            const int32_t advance = e.b != 0 ? static_cast<int32_t>(std::min<uint32_t>(e.b >> 15, 0x7FFF)) : e.width;
            if (advance <= 0)
                continue;
            // Width and height are both tested before the entry is skipped, so a glyph bad in both
            // gets both messages.
            bool bad = false;
            if (e.width > kMaxSide)
            {
                if (converter)
                    converter->ReportError(Format2("Glyph %d skipped: invalid bitmap width (%d).", c, e.width));
                bad = true;
            }
            if (e.height > static_cast<uint32_t>(kMaxSide))
            {
                if (converter)
                    converter->ReportError(
                        Format2("Glyph %d skipped: invalid bitmap height (%d).", c, static_cast<int32_t>(e.height)));
                bad = true;
            }
            if (bad)
                continue;
            // Only the columns that hold pixels are read; they must lie in the bit image.
            const uint64_t columns = (static_cast<uint64_t>(e.width) * depth + 7) / 8;
            const uint64_t need = columns * e.height;
            // The first test keeps the subtraction from wrapping below zero; the sum is made in 64
            // bits because need is.
            if (e.offset < res.bitsOffset || e.offset - res.bitsOffset + need > res.bits.size())
            {
                if (converter)
                    converter->ReportError(
                        Format2("Glyph %d skipped: its bitmap lies outside the bit image (offset %d).", c,
                                static_cast<int32_t>(e.offset)));
                continue;
            }
            std::unique_ptr<CGlyph> glyph;
            // Up to 8 byte columns fit one 64-bit word per row, so these glyphs are transposed and
            // trimmed in one pass.
            if (depth == 1 && e.width > 0 && e.height > 0 && columns <= 8)
            {
                SGlyphBox box;
                box.width = static_cast<int16_t>(e.width);
                box.height = static_cast<int16_t>(e.height);
                // The bottom edge of the cell relative to the baseline: an ascent of 12 in a cell
                // of 16 gives -4.
                box.yOffset = static_cast<int16_t>(ascent - cell);
                // The buffer serves all glyphs and only grows; GatherRows fills each row that is
                // used, so old contents do no harm.
                if (words.size() < e.height)
                    words.resize(e.height);
                glyph.reset(NewColumnsGlyph(batch, box, res.bits.data() + (e.offset - res.bitsOffset),
                                            static_cast<uint32_t>(columns), words.data()));
            }
            else if (e.width > 0 && e.height > 0)
            {
                const uint8_t* src = res.bits.data() + (e.offset - res.bitsOffset);
                rows.resize(static_cast<size_t>(need));
                // Turns columns back into rows. With 9 columns and a height of 20, byte 1 of row 2
                // is read from src[22] and stored at rows[19].
                for (uint32_t r = 0; r < e.height; ++r)
                    for (uint64_t k = 0; k < columns; ++k)
                        rows[static_cast<size_t>(r * columns + k)] = src[static_cast<size_t>(k * e.height + r)];
                // Bits beyond the width are padding.
                const uint32_t usedBits = static_cast<uint32_t>(e.width) * depth % 8;
                // Stray bits there would otherwise count as ink when trimming. A 1-bit width of 70
                // uses 6 bits of its last byte, and the mask 0xFC clears the other 2.
                if (usedBits)
                    for (uint32_t r = 0; r < e.height; ++r)
                        rows[static_cast<size_t>(r * columns + columns - 1)] &= static_cast<uint8_t>(0xFF << (8 - usedBits));
                SGlyphBox box;
                box.width = static_cast<int16_t>(e.width);
                box.height = static_cast<int16_t>(e.height);
                box.xOffset = 0;
                box.yOffset = static_cast<int16_t>(ascent - cell);
                if (depth == 1)
                {
                    // Trimmed to the ink at once, as TrimBitmap would.
                    glyph.reset(batch.NewGlyph(depth));
                    glyph->SetOneBitRowsTrimmed(box, static_cast<uint32_t>(columns), rows.data(), &batch.GetArena());
                }
                else
                    glyph.reset(batch.NewGlyph(box, depth, 0, rows.data(), static_cast<uint32_t>(rows.size()), 0));
            }
            else
                glyph.reset(batch.NewGlyph(depth));
            // Glyphs mostly share a few advances: each scalable width is worked out once.
            if (advance != lastAdvance)
            {
                lastAdvance = advance;
                lastScalable = static_cast<int16_t>(
                    static_cast<uint16_t>(font->GetDimensions().PixelsToScalable(advance, true)));
            }
            // Set for blank glyphs too: an entry without pixels but with an advance still keeps
            // its place in the font.
            glyph->SetWidths(lastScalable, static_cast<int16_t>(advance));
            if (font->GetCodePage())
            {
                const uint16_t u = naming.CodeToUnicode(c);
                glyph->AddUnicode(u);
                const CNameTable* names = CNameTable::Global();
                const std::string name = names ? names->GetGlyphName(u) : std::string();
                // A code the page leaves undefined keeps its Unicode value but gets no name.
                if (!name.empty() && !IsUndefinedCodeValue(font->GetCodePage(), u))
                    batch.SetName(*glyph, name.data(), name.size());
            }
            else
                glyph->AddUnicode(static_cast<uint32_t>(c));
            // Both 1-bit paths have trimmed already, so only deeper glyphs are trimmed here.
            if (depth != 1)
                glyph->TrimBitmap(work);
            font->AppendGlyph(glyph.release());
        }
    }
    catch (...)
    {
        // Glyphs appended before the exception stay, and the font is still finished below and
        // returned.
        ShowMessageBox(0, "An error occured while loading font", 51566, 0);
    }
    font->GetFormat().BuildXlfdName(font->GetNaming(), font->GetStyle(), font->GetDimensions());
    // Both heights are measured from the glyphs, so this has to come after the loop.
    font->GetDimensions().X_HEIGHT = font->MeasureXHeight();
    font->GetDimensions().CAP_HEIGHT = font->MeasureCapHeight();
    return font;
}
