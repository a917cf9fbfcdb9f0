/*
 * Reads and writes PalmOS font databases, where a record holds one font as a big-endian strike
 * with a header and two tables. ReadFamily calls ReadFonts, which unpacks the file, splits it with
 * SplitPalmDatabase and decodes the records with ReadNfntRecord. WriteFamily calls WriteFonts,
 * which builds the records with BuildNfntRecord, joins them with BuildPalmDatabase and then
 * replaces the file. The builder and the reader must agree on the table order, the word counts and
 * the split of the table offset over two header fields.
 */
#include "formats/CompressedFontFile.h"
#include "formats/CNFNTPalmMultiConverter.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "bmpfont/CBmpFont.h"
#include "bmpfont/CEncodedGlyphsTable.h"
#include "bmpfont/CFontDimensions.h"
#include "bmpfont/CCodePage.h"
#include "bmpfont/CodePageArray.h"
#include "core/CDocumentStorage.h"
#include "core/CSafeFileWriter.h"
#include "core/Errors.h"
#include "core/Rounding.h"
#include "core/StReportTally.h"
#include "formats/CFontFileConverter.h"
#include "formats/FormatClock.h"

namespace
{

constexpr size_t kNfntHeaderSize = 26;
// The reader's limit for the height of a strike and the width of a glyph, which bounds the memory
// one glyph can ask for.
constexpr int32_t kMaxSide = 2048;
constexpr uint64_t kMaxDatabase = 0x7FFFFFFF;

// Stores the low 16 bits, high byte first. A negative number cast to unsigned therefore lands as
// two's complement: -3 becomes FF FD. The caller makes sure that both bytes exist.
void Put16(std::vector<uint8_t>& out, size_t at, uint32_t v)
{
    out[at] = static_cast<uint8_t>(v >> 8);
    out[at + 1] = static_cast<uint8_t>(v);
}

void Put32(std::vector<uint8_t>& out, size_t at, uint32_t v)
{
    Put16(out, at, v >> 16);
    Put16(out, at + 2, v & 0xFFFF);
}

uint16_t Get16(const uint8_t* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }

uint32_t Get32(const uint8_t* p) { return (static_cast<uint32_t>(Get16(p)) << 16) | Get16(p + 2); }

// Pixels packed most significant bits first at a depth of 1, 2, 4 or 8.
uint32_t GetPixel(const uint8_t* row, uint32_t x, uint32_t depth)
{
    // At depth 2, pixel 5 starts at bit 10, which is byte 1. The shift is 8 - 2 - 2 = 4, so its
    // value sits in bits 5 and 4 of that byte.
    const uint32_t bit = x * depth;
    const uint32_t shift = 8 - depth - bit % 8;
    return (row[bit / 8] >> shift) & ((1u << depth) - 1);
}

void SetPixel(uint8_t* row, uint32_t x, uint32_t depth, uint32_t value)
{
    const uint32_t bit = x * depth;
    const uint32_t shift = 8 - depth - bit % 8;
    // Only the pixel's own bits are cleared and set, and a value too large for the depth is cut,
    // so neighbouring pixels in the byte are untouched.
    const uint32_t mask = ((1u << depth) - 1) << shift;
    row[bit / 8] = static_cast<uint8_t>((row[bit / 8] & ~mask) | ((value << shift) & mask));
}

// Answers the exponent of the depth, so that 1 << code gives it back: depth 4 has code 2. A depth
// outside 2, 4 and 8 gets code 0 and is stored with one bit per pixel.
uint32_t DepthCode(uint16_t depth)
{
    switch (depth)
    {
    case 2: return 1;
    case 4: return 2;
    case 8: return 3;
    default: return 0;
    }
}

std::string Format1(const char* pattern, int32_t a)
{
    char buffer[200];
    std::snprintf(buffer, sizeof buffer, pattern, a);
    return buffer;
}

std::string Format2(const char* pattern, int32_t a, int32_t b)
{
    char buffer[200];
    std::snprintf(buffer, sizeof buffer, pattern, a, b);
    return buffer;
}

// The destination shared by all glyphs of one record. The image and the table are borrowed from
// vectors in BuildNfntRecord, which must not be resized while glyphs are placed.
struct Strike
{
    uint32_t depth = 1;
    uint32_t rowBytes = 0; // of the bit image
    int32_t ascent = 0;
    int32_t height = 0;
    uint8_t* image = nullptr;
    std::vector<uint16_t>* owTable = nullptr;
};

// Draws the part of a glyph between its origin and its advance into the bit
// image at x and fills its offset/width entry; answers the columns taken.
int32_t PlaceGlyphInStrike(const CGlyph* glyph, Strike& strike, int32_t x, int32_t index)
{
    std::vector<uint16_t>& ow = *strike.owTable;
    if (!glyph)
    {
        // 0xFFFF marks a code without a glyph. It takes no columns, so its location equals that of
        // the next entry.
        ow[static_cast<size_t>(index)] = 0xFFFF;
        return 0;
    }
    const int32_t c = std::clamp<int32_t>(glyph->GetAdvance(), 0, 255);
    // The low byte is the advance, hence the clamp to 255. The high byte, the offset, stays 0
    // because the columns start at the glyph's origin and not at its ink: an advance of 8 stores
    // 0x0008.
    ow[static_cast<size_t>(index)] = static_cast<uint16_t>(c);
    // A glyph without a bitmap, such as a space, still takes the columns of its advance and leaves
    // them blank.
    if (!glyph->HasBitmap() || c == 0)
        return c;
    const uint32_t depth = glyph->GetDepth() ? glyph->GetDepth() : 1;
    const uint8_t* bits = glyph->GetBitmap();
    // Converts from the baseline to rows counted from the top of the strike. With an ascent of 10,
    // a glyph 9 rows high at yOffset -2 reaches 7 above the baseline and starts at row 10 - 7 = 3.
    const int32_t top = strike.ascent - (glyph->GetYOffset() + glyph->GetHeight());
    for (int32_t r = 0; r < glyph->GetHeight(); ++r)
    {
        const int32_t y = top + r;
        if (y < 0 || y >= strike.height)
            continue;
        const uint8_t* src = bits + static_cast<size_t>(r) * glyph->GetRowBytes();
        uint8_t* dst = strike.image + static_cast<size_t>(y) * strike.rowBytes;
        for (int32_t col = 0; col < glyph->GetWidth(); ++col)
        {
            // Pixels left of the origin or at and beyond the advance are dropped, because those
            // columns belong to the neighbouring glyphs.
            const int32_t gx = glyph->GetXOffset() + col; // from the origin
            if (gx < 0 || gx >= c)
                continue;
            // When the depths differ, a pixel counts only as ink or paper, and ink takes the
            // strike's highest value: 1 at one bit, 15 at four bits.
            uint32_t v = depth == strike.depth ? GetPixel(src, static_cast<uint32_t>(col), depth)
                                               : (GetPixel(src, static_cast<uint32_t>(col), depth) ? 1u : 0u);
            if (depth != strike.depth && v)
                v = (1u << strike.depth) - 1;
            SetPixel(dst, static_cast<uint32_t>(x + gx), strike.depth, v);
        }
    }
    return c;
}

} // namespace

namespace
{
// Palm fonts use Palm Latin: the printable codes are the Windows 1252
// positions (not Mac Roman), so that is the code page of their codes.
const CCodePage* PalmLatinPage()
{
    // Without a page array, or when the name is not found, the answer is null, and callers then
    // keep the page they have. Index 0 is treated as not found too.
    const CodePageArray* pages = CodePageArray::Global();
    const int32_t index = pages ? pages->FindIndexByName("MS Windows 1252 Latin 1", false) : -1;
    return index > 0 ? pages->GetCodePage(index) : nullptr;
}

// Lends the font the Palm Latin page while its record is built.
class CPalmLatinLoan
{
public:
    // The old page is saved before the body can replace it. Fonts whose ENC_MODE is not 2 keep
    // their own page.
    explicit CPalmLatinLoan(CBmpFont& font) : mNaming(font.GetNaming()), mSaved(mNaming.codePage)
    {
        if (const CCodePage* page = PalmLatinPage(); page && mNaming.ENC_MODE == 2)
            mNaming.codePage = page;
    }
    // Runs on exceptions as well, so a failed build does not leave the font with the lent page.
    ~CPalmLatinLoan() { mNaming.codePage = mSaved; }
    CPalmLatinLoan(const CPalmLatinLoan&) = delete;
    CPalmLatinLoan& operator=(const CPalmLatinLoan&) = delete;

private:
    // Must be declared before mSaved, whose initializer reads through it; members are initialized
    // in the order of their declaration.
    SFontNamingInfo& mNaming;
    const CCodePage* mSaved;
};
} // namespace

// Builds one complete record in memory. It throws when the font has no codes or a measure exceeds
// its header field, and WriteFonts turns that into a failed save. The losses may be null.
std::vector<uint8_t> BuildNfntRecord(CBmpFont& font, SSaveLosses* losses)
{
    CPalmLatinLoan palmLatin(font);
    CEncodedGlyphsTable table;
    table.Build(font, true, true, true, false);
    const int32_t first = table.GetFirstCode();
    const int32_t last = table.GetLastCode();
    if (first < 0 || last < first)
        ThrowAssert();
    const int32_t defaultGlyph = table.GetDefaultGlyph();
    const CFontDimensions& dims = font.GetDimensions();

    SFontBounds box;
    table.GetBounds(box);
    // The strike must hold both the declared metrics and the ink. FONT_ASCENT 10 and FONT_DESCENT
    // 2 with a box 15 high at yOffset -3 give an ascent of 12, a descent of 3 and a height of 15.
    const int32_t ascent = std::max<int32_t>(dims.FONT_ASCENT, std::max<int32_t>(box.yOffset + box.height, 0));
    const int32_t descent = std::max<int32_t>(dims.FONT_DESCENT, box.yOffset < 0 ? -box.yOffset : 0);
    const int32_t height = ascent + descent;
    if (height <= 0 || height > 0x7FFF)
        ThrowAssert();

    const uint32_t depthCode = DepthCode(font.GetDepth());
    // Taken from the code and not from the font, so an unsupported font depth consistently becomes
    // 1 from here on.
    const uint32_t depth = 1u << depthCode;
    // One less than the number of codes: codes 32 to 126 give n = 94. The glyph list then has 96
    // places, 95 for the codes and the last for the missing character.
    const int32_t n = last - first;

    // The glyph of each entry: codes first..last, the default glyph only as
    // the missing character.
    std::vector<const CGlyph*> glyphs(static_cast<size_t>(n) + 2, nullptr);
    for (int32_t i = 0; i <= n; ++i)
    {
        const int32_t g = table.GetGlyphIndex(first + i);
        if (g >= 0 && g != defaultGlyph)
            glyphs[static_cast<size_t>(i)] = font.GetGlyph(g);
    }
    if (defaultGlyph >= 0)
        glyphs[static_cast<size_t>(n) + 1] = font.GetGlyph(defaultGlyph);
    if (losses)
    {
        *losses = SSaveLosses();
        // Counts the glyphs that the encoding gives no place and that the record therefore does
        // not contain.
        for (int32_t i = 0; i < font.GetGlyphCount(); ++i)
            if (font.GetGlyph(i) && table.FindGlyph(i) < 0)
                ++losses->notInSet;
        // Tests against the same limits that PlaceGlyphInStrike cuts to, so the count matches what
        // is really lost from the strike.
        for (const CGlyph* g : glyphs)
            if (g && HasInkOutside(*g, 0, std::clamp<int32_t>(g->GetAdvance(), 0, 255), -descent, ascent))
                ++losses->clipped;
    }
    // The strike is as wide as the table's advances, and never narrower than
    // what is placed in it.
    int64_t placed = 0;
    // Repeats the clamp of PlaceGlyphInStrike, so the sum equals the columns that will be taken.
    for (const CGlyph* g : glyphs)
        if (g)
            placed += std::clamp<int32_t>(g->GetAdvance(), 0, 255);
    const int64_t strikeWidth = std::max<int64_t>(table.GetTotalAdvance(), placed);
    // The location table stores columns as 16-bit numbers, so a wider strike cannot be described.
    if (strikeWidth > 0xFFFF)
        ThrowAssert();
    // rowWords counts 16-pixel units and is what the header stores. The real row length follows
    // from the depth: 100 pixels give 7 words, which at depth 4 become 7 << 2 = 28 words, or 56
    // bytes.
    const uint32_t rowWords = static_cast<uint32_t>((strikeWidth + 15) / 16);
    const uint64_t rowLength = static_cast<uint64_t>(rowWords) << depthCode; // words
    const uint64_t imageBytes = 2 * static_cast<uint64_t>(height) * rowLength;
    // Counts the words from the header field at byte 16 to the offset/width table: 5 for the rest
    // of the header, the image, and n + 3 for the location table, hence the 8.
    const uint64_t owtLoc = static_cast<uint64_t>(n) + static_cast<uint64_t>(height) * rowLength + 8;
    if (rowWords > 0xFFFF || owtLoc > 0x7FFFFFFF)
        ThrowAssert();
    // The 26 header bytes, the image, and two tables of n + 3 entries with 2 bytes each: 26 + 4n +
    // 12 = 4n + 38.
    const uint64_t size = 4 * static_cast<uint64_t>(n) + imageBytes + 38;

    std::vector<uint8_t> record(static_cast<size_t>(size), 0);
    const CStyleInfo& style = font.GetStyle();
    uint32_t fontType = 0x9000;
    if (style.SPACING != 8)
        fontType |= 0x2000;
    // Bits 2 and 3 carry the depth code, from which ReadNfntRecord gets the depth back.
    fontType |= depthCode << 2;
    if (depthCode)
        fontType |= 0x0200;
    if (font.HasCustomColorTable() || (font.GetColorTableIndex() == 1 && font.GetDepth() > 1))
        fontType |= 0x0080;
    if (dims.GetPixelSize(false) > 50)
        fontType |= 0x4000;
    Put16(record, 0, fontType);
    Put16(record, 2, static_cast<uint32_t>(first));
    Put16(record, 4, static_cast<uint32_t>(last));
    Put16(record, 6, static_cast<uint32_t>(std::clamp<int32_t>(table.GetMaxAdvance(), 0, 0xFFFF)));
    // The reader adds this field to each glyph's offset. It is 0 because the strike's columns
    // already start at the origins.
    Put16(record, 8, 0);
    // An offset that needs more than 16 bits puts its upper half here, and otherwise the field
    // holds the negative descent. The reader tells them apart by the sign, which is why owtLoc was
    // limited to 31 bits. An offset of 0x12345 is stored as 1 here and 0x2345 at byte 16.
    Put16(record, 10, owtLoc > 0xFFFF ? static_cast<uint32_t>(owtLoc >> 16) : static_cast<uint32_t>(-descent));
    Put16(record, 12, static_cast<uint32_t>(box.width));
    Put16(record, 14, static_cast<uint32_t>(height));
    Put16(record, 16, static_cast<uint32_t>(owtLoc & 0xFFFF));
    Put16(record, 18, static_cast<uint32_t>(ascent));
    Put16(record, 20, static_cast<uint32_t>(descent));
    Put16(record, 22, static_cast<uint32_t>(dims.LEADING));
    Put16(record, 24, rowWords);

    // Both tables have an entry for each code, one for the missing character and a closing one, n
    // + 3 in all.
    std::vector<uint16_t> location(static_cast<size_t>(n) + 3, 0);
    std::vector<uint16_t> ow(static_cast<size_t>(n) + 3, 0);
    Strike strike;
    strike.depth = depth;
    strike.rowBytes = static_cast<uint32_t>(rowLength * 2);
    strike.ascent = ascent;
    strike.height = height;
    strike.image = record.data() + kNfntHeaderSize;
    strike.owTable = &ow;
    int32_t x = 0;
    for (int32_t i = 0; i <= n; ++i)
    {
        // A glyph ends where the next entry begins, so even a code without a glyph needs a
        // location. Advances of 5, none and 7 give the locations 0, 5, 5 and then 12.
        location[static_cast<size_t>(i)] = static_cast<uint16_t>(x);
        x += PlaceGlyphInStrike(glyphs[static_cast<size_t>(i)], strike, x, i);
    }
    location[static_cast<size_t>(n) + 1] = static_cast<uint16_t>(x);
    if (glyphs[static_cast<size_t>(n) + 1])
        x += PlaceGlyphInStrike(glyphs[static_cast<size_t>(n) + 1], strike, x, n + 1);
    else
        ow[static_cast<size_t>(n) + 1] = 0;
    ow[static_cast<size_t>(n) + 2] = 0xFFFF;
    location[static_cast<size_t>(n) + 2] = static_cast<uint16_t>(x);

    // The location table directly follows the image and the offset/width table comes second;
    // owtLoc was computed for exactly this order.
    size_t at = kNfntHeaderSize + static_cast<size_t>(imageBytes);
    for (uint16_t v : location)
    {
        Put16(record, at, v);
        at += 2;
    }
    for (uint16_t v : ow)
    {
        Put16(record, at, v);
        at += 2;
    }
    return record;
}

// Fills a font the caller has prepared. The code page must already be set, because codes become
// Unicode values and names through it. Faults in the record are reported to the converter, if
// there is one, and the font keeps the glyphs read up to then.
void ReadNfntRecord(CBmpFont& font, const uint8_t* record, size_t size, int16_t pointSize,
                    CDocumentStorage* converter)
{
    auto warn = [&](const std::string& text) {
        if (converter)
            converter->ReportError(text);
    };
    // Has to come before the header is read, as the fields below are taken without further tests.
    if (size < kNfntHeaderSize)
    {
        warn("Font record skipped: it is shorter than its header.");
        return;
    }
    const uint16_t fontType = Get16(record);
    const int32_t first = Get16(record + 2);
    const int32_t last = Get16(record + 4);
    const int32_t kernMax = static_cast<int16_t>(Get16(record + 8));
    const int32_t nDescent = static_cast<int16_t>(Get16(record + 10));
    const int32_t height = Get16(record + 14);
    const uint32_t owtLoc = Get16(record + 16);
    const int32_t ascent = static_cast<int16_t>(Get16(record + 18));
    const int32_t descent = static_cast<int16_t>(Get16(record + 20));
    const int32_t leading = static_cast<int16_t>(Get16(record + 22));
    const uint32_t rowWords = Get16(record + 24);

    CFontDimensions& dims = font.GetDimensions();
    dims.SetPointSize(pointSize, 0);
    dims.LEADING = leading;
    dims.FONT_ASCENT = ascent;
    dims.FONT_DESCENT = descent;
    const uint32_t depthCode = (fontType >> 2) & 3;
    const uint32_t depth = 1u << depthCode;
    font.SetDepth(static_cast<uint16_t>(depth));
    dims.SetResolution(72, 72);
    font.GetStyle().SetSpacing((fontType & 0x2000) != 0, false);
    if (fontType & 0x0200)
        font.SetStandardColorTable(2);

    // Only the glyphs are given up; the metrics at the end of the method are still set. The height
    // is read as unsigned and cannot be negative.
    if (height > kMaxSide)
        warn(Format1("All glyphs skipped: invalid bitmap height (%d).", height));
    else
    {
        // Undoes the builder's shift: 7 header words at depth code 2 are 28 words, or 56 bytes a
        // row.
        const uint64_t rowBytes = (static_cast<uint64_t>(rowWords) << depthCode) * 2;
        const uint64_t imageBytes = rowBytes * static_cast<uint64_t>(height);
        // The codes, the missing character and the closing entry. With first 32 and last 31 this
        // is 2, a record holding the missing character alone, which is still accepted.
        const int64_t entries = static_cast<int64_t>(last) - first + 3;
        // A positive value is the upper half of the table offset, and a negative one is a plain
        // descent that adds nothing.
        const uint64_t high = nDescent > 0 ? static_cast<uint64_t>(nDescent) << 16 : 0;
        // The offset is in words counted from the header field at byte 16. All these sums are 64
        // bits wide, so a damaged header cannot wrap them past the test below.
        const uint64_t owAt = 16 + 2 * (owtLoc + high);
        const uint64_t locAt = kNfntHeaderSize + imageBytes;
        // Every table and the bit image must lie inside the record.
        // Other tools leave out the final offset/width entry (the one after
        // the missing glyph's), which is never read.
        if (entries < 2 || locAt + 2 * static_cast<uint64_t>(entries) > size ||
            owAt + 2 * static_cast<uint64_t>(entries - 1) > size)
            warn("All glyphs skipped: the font's tables reach beyond its record.");
        else
        {
            const uint8_t* image = record + kNfntHeaderSize;
            const uint8_t* loc = record + locAt;
            const uint8_t* ow = record + owAt;
            // The pixels that one row really holds, 56 bytes at depth 4 being 112. Glyph columns
            // are checked against this.
            const uint64_t strikePixels = rowBytes * 8 / depth;
            // Runs one place beyond the last code, to the missing character's entry.
            for (int32_t c = first; c <= last + 1; ++c)
            {
                const size_t i = static_cast<size_t>(c - first);
                const uint16_t entry = Get16(ow + 2 * i);
                if (entry == 0xFFFF)
                    continue;
                const int32_t left = Get16(loc + 2 * i);
                const int32_t right = Get16(loc + 2 * i + 2);
                if (right < left)
                {
                    warn(Format1("Glyph %d has invalid bitmap. Import canceled.", c));
                    // Locations must not decrease. Unlike a bad width, which costs one glyph, a
                    // step backwards ends the loop, and the glyphs already appended stay.
                    break;
                }
                const int32_t width = right - left;
                // The second test keeps the copy below from reading past the end of a row.
                if (width > kMaxSide || static_cast<uint64_t>(right) > strikePixels)
                {
                    warn(Format2("Glyph %d skipped: invalid bitmap width (%d).", c, width));
                    continue;
                }
                std::unique_ptr<CGlyph> glyph;
                if (width > 0 && height > 0)
                {
                    const uint32_t glyphRowBytes = (static_cast<uint32_t>(width) * depth + 7) / 8;
                    std::vector<uint8_t> bits(static_cast<size_t>(glyphRowBytes) * static_cast<size_t>(height), 0);
                    // Goes pixel by pixel because a glyph can start at any bit within a byte of
                    // the strike, while its own rows start at a byte.
                    for (int32_t y = 0; y < height; ++y)
                        for (int32_t x = 0; x < width; ++x)
                            SetPixel(bits.data() + static_cast<size_t>(y) * glyphRowBytes, static_cast<uint32_t>(x),
                                     depth,
                                     GetPixel(image + static_cast<size_t>(y) * rowBytes,
                                              static_cast<uint32_t>(left + x), depth));
                    SGlyphBox box;
                    box.width = static_cast<int16_t>(width);
                    box.height = static_cast<int16_t>(height);
                    // The high byte of the entry is a signed offset relative to kernMax. Entry
                    // 0x0207 with a kernMax of -3 gives xOffset 2 - 3 = -1 and, from its low byte,
                    // an advance of 7.
                    box.xOffset = static_cast<int16_t>(static_cast<int8_t>(entry >> 8) + kernMax);
                    // Each bitmap keeps the full height of the strike, so all share one bottom
                    // edge: ascent 10 and height 13 put it at -3.
                    box.yOffset = static_cast<int16_t>(ascent - height);
                    glyph = std::make_unique<CGlyph>(box, static_cast<uint16_t>(depth), 0, bits.data(),
                                                     static_cast<uint32_t>(bits.size()), 0);
                }
                else
                    glyph = std::make_unique<CGlyph>(static_cast<uint16_t>(depth));
                glyph->SetAdvance(font, entry & 0xFF);
                // The entry after the last code is the missing character, which has no code of its
                // own and so gets neither a Unicode value nor a name.
                if (c <= last)
                {
                    glyph->AddUnicode(font.CodeToUnicode(c));
                    std::string name = font.CodeToGlyphName(c);
                    if (!name.empty())
                        glyph->SetName(name.c_str());
                }
                font.AppendGlyph(glyph.release());
            }
        }
    }

    font.GetNaming().DEFAULT_CHAR = 0xFFFF;
    // From here on the metrics come from the glyphs, so this must follow the loop. The order
    // matters as well: the other spaces derive from NORM_SPACE, 4 giving 3 and 6, and the script
    // offsets from CAP_HEIGHT.
    dims.AVERAGE_WIDTH = font.ComputeAverageWidth();
    dims.X_HEIGHT = font.MeasureXHeight();
    dims.CAP_HEIGHT = font.MeasureCapHeight();
    dims.NORM_SPACE = font.MeasureSpaceWidth();
    dims.MIN_SPACE = RoundHalfDownToInt(0.75 * dims.NORM_SPACE);
    dims.MAX_SPACE = RoundHalfDownToInt(1.5 * dims.NORM_SPACE);
    dims.END_SPACE = dims.NORM_SPACE;
    dims.AVG_CAPITAL_WIDTH = font.MeasureCapitalWidth();
    dims.AVG_LOWERCASE_WIDTH = font.MeasureLowercaseWidth();
    dims.FIGURE_WIDTH = font.MeasureFigureWidth();
    const int32_t script = RoundHalfDownToInt(0.4 * dims.CAP_HEIGHT);
    dims.SUPERSCRIPT_X = dims.SUPERSCRIPT_Y = dims.SUBSCRIPT_X = dims.SUBSCRIPT_Y = script;
    dims.UNDERLINE_POSITION = dims.FONT_DESCENT / 2;
    font.RefreshFontInfo();
    dims.SUPERSCRIPT_SIZE = dims.SUBSCRIPT_SIZE = RoundHalfDownToInt(0.6 * dims.PIXEL_SIZE);
    // The share below divides by the cap height, which is 0 when none could be measured;
    // SMALL_CAP_SIZE is then left as it is.
    if (dims.CAP_HEIGHT != 0)
    {
        // The x-height plus a third of the rest of the cap height, as a share of it.
        const double k = (dims.X_HEIGHT + (dims.CAP_HEIGHT - dims.X_HEIGHT) / 3.0) / dims.CAP_HEIGHT;
        // With an x-height of 6 and a cap height of 9 the share is (6 + 1) / 9, about 0.78, and a
        // pixel size of 12 gives 9.
        dims.SMALL_CAP_SIZE = RoundHalfDownToInt(k * dims.PIXEL_SIZE);
    }
}

std::vector<uint8_t> BuildPalmDatabase(const std::string& name, const std::vector<std::vector<uint8_t>>& records,
                                       int64_t date)
{
    // The header counts records in 16 bits, so any beyond 65535 are left out.
    const size_t n = std::min<size_t>(records.size(), 0xFFFF);
    size_t p = kPalmHeaderSize + 8 * n;
    // Rounds the end of the directory up to a multiple of four, 94 to 96 for example. The bytes in
    // between stay zero.
    p = (p + 3) & ~static_cast<size_t>(3);
    std::vector<uint8_t> out(p, 0);
    // At most 31 bytes, so the name field of 32 always ends in the zero it was filled with.
    std::memcpy(out.data(), name.data(), std::min<size_t>(name.size(), 31));
    out[32] = 0x08; // attributes, stored as these two bytes
    out[33] = 0x00;
    Put32(out, 36, static_cast<uint32_t>(date));
    Put32(out, 40, static_cast<uint32_t>(date));
    Put32(out, 48, 1);
    Put32(out, 60, kPalmFontType);
    Put32(out, 64, kPalmFontType);
    Put16(out, 76, static_cast<uint32_t>(n));
    for (size_t k = 0; k < n; ++k)
    {
        const size_t e = kPalmHeaderSize + 8 * k;
        // The current end of the file is where this record will start, so the offset must be noted
        // before the record is appended. No lengths are stored; a reader takes them from the next
        // offset.
        Put32(out, e, static_cast<uint32_t>(out.size()));
        out[e + 4] = 0x40;
        // The record's number, high byte first: record 300 is stored as 1 and 44.
        out[e + 5] = static_cast<uint8_t>(k >> 8);
        out[e + 6] = static_cast<uint8_t>(k & 0xFF);
        out[e + 7] = 0;
        out.insert(out.end(), records[k].begin(), records[k].end());
    }
    return out;
}

bool SplitPalmDatabase(const uint8_t* data, size_t size, std::string& name,
                       std::vector<std::pair<const uint8_t*, size_t>>& records)
{
    // The records filled in below point into the caller's data and copy nothing, so that data must
    // outlive them.
    records.clear();
    if (size < kPalmHeaderSize || Get32(data + 60) != kPalmFontType)
        return false;
    // A name that fills all 32 bytes has no null and is taken whole.
    const void* nul = std::memchr(data, 0, 32);
    name.assign(reinterpret_cast<const char*>(data), nul ? static_cast<size_t>(static_cast<const uint8_t*>(nul) - data) : 32);
    const size_t n = Get16(data + 76);
    // Record entries that the file does not hold are not read.
    const size_t available = std::min(n, (size - kPalmHeaderSize) / 8);
    for (size_t k = 0; k < available; ++k)
    {
        const uint64_t start = Get32(data + kPalmHeaderSize + 8 * k);
        // A record reaches to the offset of the next one, and the last to the end of the file.
        uint64_t end = k + 1 < available ? Get32(data + kPalmHeaderSize + 8 * (k + 1)) : size;
        // An offset past the file, or a next offset before this one, gives an empty record.
        if (start > size)
        {
            // An empty record is kept in place of the bad one, so the numbers of the later records
            // do not shift.
            records.emplace_back(data, 0);
            continue;
        }
        end = std::min<uint64_t>(end, size);
        if (end < start)
            end = start;
        records.emplace_back(data + start, static_cast<size_t>(end - start));
    }
    return true;
}

CNFNTPalmMultiConverter::CNFNTPalmMultiConverter()
    : CFamilyFileConverter(kStrPalmName, kTypePalmDB, kStrPalmExtension, kCanRead | kCanWrite | kHoldsSeveralFonts,
                           "PalmOS Font", ".pdb")
{
}

bool CNFNTPalmMultiConverter::IdentifyFile(const std::filesystem::path& path)
{
    // The type lies inside the compressed data, so the file has to be unpacked to see it. An
    // ordinary file needs only its header read.
    if (IsGzipFile(path))
    {
        std::string error;
        const std::shared_ptr<const std::vector<uint8_t>> data =
            ReadFontFileBytes(path, error, static_cast<size_t>(kMaxDatabase));
        return data && data->size() >= kPalmHeaderSize && Get32(data->data() + 60) == kPalmFontType;
    }
    uint8_t head[kPalmHeaderSize];
    if (ReadFileHead(path, head, kPalmHeaderSize) != kPalmHeaderSize)
        return false;
    return Get32(head + 60) == kPalmFontType;
}

int16_t CNFNTPalmMultiConverter::ReadFamily(const std::filesystem::path& path, CProjectStorage& storage)
{
    std::string databaseName;
    std::vector<SPalmFont> fonts;
    const int16_t status = ReadFonts(path, databaseName, fonts);
    if (status != 0)
        return status;
    SFamilyContents contents;
    // The database keeps its name when the project is written back.
    contents.setProjectName = true;
    contents.projectName = databaseName;
    for (SPalmFont& f : fonts)
    {
        // The location carries the record's number in the database, not the position in this list,
        // because ReadFonts can leave records out.
        SFamilyMember m(SFontLocation(path, 0, f.index, 0), kTypePalmDB, f.ascent, 1, true, f.font->GetNaming(),
                        f.font->GetStyle(), true);
        // Moved only after the member was constructed, as its arguments are still read from the
        // font.
        m.font = std::move(f.font);
        contents.members.push_back(std::move(m));
    }
    return AddMembers(storage, contents);
}

int16_t CNFNTPalmMultiConverter::WriteFamily(const std::filesystem::path& path, CProjectStorage& storage)
{
    SFamilyWriteSet set;
    if (const int16_t status = CollectItems(storage, set))
        return status;
    std::vector<CBmpFont*> fonts;
    for (SFamilyItem& item : set.items)
    {
        // An item without a loadable bitmap font is passed over, and the others are still written.
        if (!LoadBitmapItem(item))
            continue;
        // The project is the master of its fonts' naming and style.
        item.font->SetNamingInfo(*item.naming);
        item.font->GetStyle() = *item.style;
        fonts.push_back(item.font);
    }
    const int16_t status = WriteFonts(path, set.projectName, fonts);
    if (status != 0 && !mLastError.empty())
        ReportError(mLastError);
    return status;
}

int16_t CNFNTPalmMultiConverter::ReadFonts(const std::filesystem::path& path, std::string& databaseName,
                                           std::vector<SPalmFont>& fonts)
{
    fonts.clear();
    mLastError.clear();
    SetFileNameFromPath(path);
    // The whole database, unpacked when it is gzip-compressed.
    std::string error;
    const std::shared_ptr<const std::vector<uint8_t>> bytes =
        ReadFontFileBytes(path, error, static_cast<size_t>(kMaxDatabase));
    if (!bytes)
    {
        mLastError = "cannot read the file";
        return kStatusNotThisFormat;
    }
    // These point into the buffer held by bytes, which stays alive until the method returns.
    std::vector<std::pair<const uint8_t*, size_t>> records;
    const std::vector<uint8_t>& data = *bytes;
    if (!SplitPalmDatabase(data.data(), data.size(), databaseName, records))
    {
        mLastError = "not a font database";
        return kStatusNotThisFormat;
    }
    StWaitCursor wait(*this, GetReadTitleId());
    // A message of several records is given once, naming them.
    StReportTally tally(*this, "record", "records");
    for (size_t k = 0; k < records.size(); ++k)
    {
        tally.SetSubject(static_cast<int32_t>(k));
        // Within the loop this name hides the file's buffer and means a single record.
        const auto& [bytes, size] = records[k];
        auto font = std::make_unique<CBmpFont>();
        font->GetNaming().FAMILY_NAME = databaseName;
        font->GetNaming().SetUniqueFondId(0, nullptr);
        font->GetNaming().UpdateCodePageFromFondId(false);
        // Set before the record is read, because ReadNfntRecord translates the codes through the
        // font's page.
        if (const CCodePage* page = PalmLatinPage())
            font->GetNaming().SetCodePageByName(page->Name(), false);
        font->GetStyle().MAC_FONT_STYLE = 0;
        // The ascent at byte 18 serves as the point size. A record too short to have one gets 0,
        // and ReadNfntRecord then reports it and leaves the font without glyphs.
        const int16_t pointSize = size >= kNfntHeaderSize ? static_cast<int16_t>(Get16(bytes + 18)) : 0;
        try
        {
            ReadNfntRecord(*font, bytes, size, pointSize, this);
        }
        catch (...)
        {
            ReportError("Font record could not be read.");
            // Only a record that throws is dropped. One with reported faults still yields a font,
            // with whatever glyphs could be read.
            continue;
        }
        fonts.push_back(SPalmFont{static_cast<int32_t>(k), pointSize, std::move(font)});
    }
    return 0;
}

int16_t CNFNTPalmMultiConverter::WriteFonts(const std::filesystem::path& path, const std::string& databaseName,
                                            const std::vector<CBmpFont*>& fonts)
{
    mLastError.clear();
    SetFileNameFromPath(path);
    StWaitCursor wait(*this, GetWriteTitleId());
    // Every record is built before the file is touched.
    std::vector<std::vector<uint8_t>> records;
    SSaveLosses losses;
    bool ownEncoding = false;
    for (CBmpFont* font : fonts)
    {
        if (!font)
            continue;
        try
        {
            SSaveLosses lost;
            records.push_back(BuildNfntRecord(*font, &lost));
            losses += lost;
            // Decides the wording of the final message: a font whose ENC_MODE is not 2 was built
            // with its own encoding, so glyphs missing there are not the fault of the Palm Latin
            // set.
            ownEncoding = ownEncoding || (lost.notInSet > 0 && font->GetNaming().ENC_MODE != 2);
        }
        catch (...)
        {
            mLastError = "a font cannot be stored as a record";
            // One font that cannot be stored stops the whole save, so no database with a record
            // missing is written.
            return kStatusWriteFailed;
        }
    }
    std::vector<uint8_t> bytes = BuildPalmDatabase(databaseName, records, FormatClock::Now());
    CSafeFileWriter writer(path);
    if (!writer.IsOpen())
    {
        mLastError = writer.GetError();
        return kStatusWriteFailed;
    }
    if (writer.Stream().WriteBlock(bytes.data(), static_cast<int32_t>(bytes.size())) != 0 || !writer.Commit())
    {
        // The writer's error text is taken before Abandon is called, with a general text when it
        // has none.
        mLastError = writer.GetError().empty() ? std::string("write failed") : writer.GetError();
        writer.Abandon();
        return kStatusWriteFailed;
    }
    // Losses are reported only once the file is in place; a failed save gives its error instead.
    if (losses.Any())
        ReportError(DescribeSaveLosses(losses, ownEncoding ? "the font's encoding" : "the Palm Latin character set"));
    return 0;
}
