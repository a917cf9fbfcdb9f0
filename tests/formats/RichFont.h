/*
 * Builds a font with a value in a great many fields and tells where two fonts differ. MakeRichFont
 * draws its pixels with SetPixelAt and keeps the white value out of the ink; PixelsOf reads them
 * with PixelAt and drops white, so CompareFonts can match glyphs whose white margins differ.
 * Drawing and reading therefore both depend on WhiteOf. The same depth, colour choice and seed
 * give the same font again.
 */
#pragma once
// A font that uses everything the model holds, and field-by-field comparison.
#include <cstdint>
#include <map>
#include <memory>
#include <random>
#include <string>

#include "bmpfont/CBmpFont.h"
#include "bmpfont/CFontDimensions.h"
#include "bmpfont/ColorTableArray.h"
#include "outline/bridge/COutlineContour.h"
#include "outline/font/ENCODING.h"
#include "pixmap/RGBAColor.h"

// White is 0 up to depth 8, the low 15 bits set at depth 16, and full colour with a zero top byte
// at 32. That top byte keeps it apart from the ink of MakeRichFont, which has 0xFF there.
inline uint32_t WhiteOf(uint32_t depth) { return depth == 16 ? 0x7FFF : depth == 32 ? 0x00FFFFFF : 0; }

inline uint32_t PixelAt(const CGlyph& g, uint32_t x, uint32_t y, uint32_t depth)
{
    const uint8_t* row = g.GetBitmap() + static_cast<size_t>(y) * g.GetRowBytes();
    switch (depth)
    {
    case 16: return row[2 * x] | (row[2 * x + 1] << 8);
    // The top byte is cast before the shift, since a byte of 0x80 or more would reach the sign bit
    // of an int.
    case 32: return row[4 * x] | (row[4 * x + 1] << 8) | (row[4 * x + 2] << 16) | (static_cast<uint32_t>(row[4 * x + 3]) << 24);
    default:
    {
        const uint32_t bit = x * depth;
        // The leftmost pixel sits in the highest bits. At depth 2, x = 5 starts at bit 10: byte 1,
        // shifted right by 8 - 2 - 2 = 4, masked with 3. A pixel must not cross a byte, so the
        // depth here has to be 1, 2, 4 or 8.
        return (row[bit / 8] >> (8 - depth - bit % 8)) & ((1u << depth) - 1);
    }
    }
}

inline void SetPixelAt(CGlyph& g, uint32_t x, uint32_t y, uint32_t depth, uint32_t v)
{
    uint8_t* row = g.GetBitmap() + static_cast<size_t>(y) * g.GetRowBytes();
    switch (depth)
    {
    case 16:
        row[2 * x] = static_cast<uint8_t>(v);
        row[2 * x + 1] = static_cast<uint8_t>(v >> 8);
        break;
    case 32:
        for (int i = 0; i < 4; ++i)
            row[4 * x + i] = static_cast<uint8_t>(v >> (8 * i));
        break;
    default:
    {
        // At depth 4, x = 1 gives bit 4, shift 0 and mask 0x0F, so the left pixel in the high half
        // of the byte survives.
        const uint32_t bit = x * depth, shift = 8 - depth - bit % 8, mask = ((1u << depth) - 1) << shift;
        row[bit / 8] = static_cast<uint8_t>((row[bit / 8] & ~mask) | ((v << shift) & mask));
    }
    }
}

// The non-white pixels of a glyph in font coordinates.
inline std::map<std::pair<int, int>, uint32_t> PixelsOf(const CGlyph& g, uint32_t depth)
{
    std::map<std::pair<int, int>, uint32_t> out;
    if (!g.HasBitmap())
        return out;
    // Bitmap rows run down while font y runs up. With Y offset -2 and height 12, top is 10, row 0
    // lands on y = 9 and row 11 on y = -2.
    const int top = g.GetYOffset() + g.GetHeight();
    for (uint32_t y = 0; y < g.GetHeight(); ++y)
        for (uint32_t x = 0; x < g.GetWidth(); ++x)
        {
            const uint32_t v = PixelAt(g, x, y, depth);
            if (v != WhiteOf(depth))
                out[{g.GetXOffset() + static_cast<int>(x), top - 1 - static_cast<int>(y)}] = v;
        }
    return out;
}

// A font of the depth with names, several Unicode values, bitmaps of every
// shape (empty, 1x1, wide, checkerboard, big), outlines, kerning, comments,
// properties, an own encoding, a colour table and every record field set.
inline std::unique_ptr<CBmpFont> MakeRichFont(uint32_t depth, bool customColors, uint32_t seed = 7)
{
    // One generator serves all glyphs in turn, so adding or reordering shapes changes the random
    // pixels of the later ones too.
    std::mt19937 rng(seed);
    auto font = std::make_unique<CBmpFont>();
    font->SetDepth(static_cast<uint16_t>(depth));
    if (depth >= 2 && depth <= 8)
    {
        if (customColors)
        {
            // At depth 2 the call gets 3, the highest index, and the loop fills entries 0 to 3;
            // entry 1 becomes 0x250BFE.
            font->CreateCustomColorTable((1 << depth) - 1);
            for (int i = 0; i < (1 << depth); ++i)
                font->SetCustomColorEntry(i, (static_cast<uint32_t>(i * 37) & 0xFF) << 16 | (i * 11 & 0xFF) << 8 | (255 - i));
        }
        else
            font->SetStandardColorTable(1);
    }
    SFontNamingInfo& n = font->GetNaming();
    n.FAMILY_NAME = "Rich Family";
    n.COPYRIGHT = "Copyright \"quoted\" text";
    n.FOUNDRY = "Foundry";
    n.NOTICE = "Notice";
    n.TRADEMARK = "TM";
    n.DESIGNER = "Designer";
    n.DESIGNER_URL = "http://designer";
    n.VENDOR = "Vendor";
    n.VENDOR_URL = "http://vendor";
    n.CREATION_YEAR = 2024;
    n.NO_UNICODES = 3;
    n.PCL_TYPEFACE_FAMILY = 4099;
    n.PCL_CHARSET = "8U";
    n.DEFAULT_CHAR = 0x41;
    n.MS_CHARSET = 0;
    CStyleInfo& s = font->GetStyle();
    s.MAC_FONT_STYLE = 3;
    s.ADD_STYLE_NAME = "Sans";
    s.WEIGHT_NAME = "Bold";
    s.SETWIDTH_NAME = "Normal";
    s.FACE_NAME = "Face";
    s.FONT_NAME = "FontName";
    s.MENU_NAME = "Menu";
    s.UNIQUE_FONT_ID = "UID-1";
    s.HI_VERSION = 2;
    s.LO_VERSION = 5;
    s.VERSION = "2.5";
    s.WEIGHT = 700;
    s.DESTINATION = 1;
    s.SLANT = 1;
    s.SPACING = 8;
    s.RELATIVE_SETWIDTH = 50;
    s.RELATIVE_WEIGHT = 70;
    s.codePageRanges.CP_RANGE_1 = 0x80000001u;
    s.codePageRanges.CP_RANGE_2 = 0x40000000u;
    ENCODING own;
    own.SetName(65, "A");
    own.SetName(66, "B");
    own.SetName(300, "uni0100");
    s.SetEncoding(&own);
    CFormatSpecificInfo& f = font->GetFormat();
    f.PITCH_AND_FAMILY = 34;
    f.BREAK_CHAR = 32;
    f.xlfdName = "-Foundry-Rich Family-Bold-I-Normal-Sans-12-120-75-75-P-60-ISO10646-1";
    f.CHARSET_REGISTRY = "ISO10646";
    f.CHARSET_ENCODING = "1";
    f.FONTNAME_REGISTRY = "X11";
    f.FCS_NAME = "FCS";
    CFontDimensions& d = font->GetDimensions();
    d.RESOLUTION_X = 75;
    d.RESOLUTION_Y = 100;
    d.pointSize = 12;
    d.POINT_SIZE = 120;
    d.PIXEL_SIZE = 17;
    d.FONT_ASCENT = 13;
    d.FONT_DESCENT = 4;
    d.X_HEIGHT = 7;
    d.CAP_HEIGHT = 10;
    d.UNDERLINE_POSITION = -2;
    d.UNDERLINE_THICKNESS = 1;
    d.ITALIC_ANGLE = -12;
    d.SUBSCRIPT_Y = -3;
    font->GetComments().AddLine("first comment");
    font->GetComments().AddLine("");
    font->GetProperties().AppendLine("MY_PROPERTY \"value\"");
    font->GetProperties().AppendLine("MY_NUMBER -42");
    font->GetThreshold().level = 63;
    font->GetThreshold().mode = 3;
    font->SetThresholdColor(0x112233);

    struct Shape
    {
        int w, h, x, y;
        int pattern; // 0 random, 1 checkerboard, 2 full
    };
    // The first shape has no size and so gets no bitmap. At depth 1, widths 9 and 17 run one pixel
    // into a new byte, and the negative offsets exercise signed storage.
    const Shape shapes[] = {{0, 0, 0, 0, 0}, {1, 1, 0, 0, 2}, {9, 12, 1, -2, 0}, {17, 5, -3, 4, 1}, {40, 30, 0, -8, 0},
                            {8, 8, 0, 0, 1},  {3, 20, 2, -5, 2}, {64, 2, 0, 0, 0}};
    int index = 0;
    for (const Shape& sh : shapes)
    {
        auto* g = new CGlyph();
        // Glyph 2 has no name, glyph 3 no Unicode value and glyph 4 three of them: 0x45, 0x391 and
        // 0x2126.
        const std::string name = index == 2 ? std::string() : "glyph" + std::to_string(index);
        if (!name.empty())
            g->SetName(name.c_str());
        if (index != 3)
            g->AddUnicode(static_cast<uint32_t>(0x41 + index));
        if (index == 4)
        {
            g->AddUnicode(0x391);
            g->AddUnicode(0x2126);
        }
        if (sh.w > 0)
        {
            // The third argument is the top edge, not the bottom: for the 9 by 12 shape with y =
            // -2 it is 10.
            g->SetBBox(static_cast<uint16_t>(sh.w), static_cast<uint16_t>(sh.h), static_cast<int16_t>(sh.y + sh.h),
                       static_cast<int16_t>(sh.x));
            g->SetDepth(static_cast<uint16_t>(depth));
            // Zero for depths 16 and 32, where it is not used; shifting 1u by 32 would be
            // undefined.
            const uint32_t maxValue = depth >= 16 ? 0 : (1u << depth) - 1;
            for (int y = 0; y < sh.h; ++y)
                for (int x = 0; x < sh.w; ++x)
                {
                    bool ink = sh.pattern == 2 || (sh.pattern == 1 && (x + y) % 2 == 0) || (sh.pattern == 0 && rng() % 3 == 0);
                    uint32_t v = WhiteOf(depth);
                    if (ink)
                    {
                        // Each range leaves out white: below 0x7FFF at depth 16, a top byte of
                        // 0xFF at 32, and 1 to maxValue otherwise, which at depth 1 is always 1.
                        if (depth == 16)
                            v = rng() % 0x7FFF;
                        else if (depth == 32)
                            v = 0xFF000000u | (rng() & 0xFFFFFF);
                        else
                            v = 1 + rng() % maxValue;
                    }
                    SetPixelAt(*g, static_cast<uint32_t>(x), static_cast<uint32_t>(y), depth, v);
                }
        }
        g->SetWidths(static_cast<int16_t>(400 + index * 10), static_cast<int16_t>(sh.w + 1));
        if (index == 2 || index == 4)
        {
            auto* outline = new COutlineContour(1000.0);
            // Move and line put their point in entry 0 and leave the other two zero; the curve
            // fills all three.
            SIntPoint p[3] = {{10, 20}, {0, 0}, {0, 0}};
            outline->AddSegment(kOutlineMove, p);
            p[0] = {500, -30};
            outline->AddSegment(kOutlineLine, p);
            SIntPoint c[3] = {{700, 700}, {600, 100}, {650, 650}};
            outline->AddSegment(kOutlineCurve, c);
            g->SetOutline(outline);
        }
        font->AppendGlyph(g);
        ++index;
    }
    // Kerning is set for one order of each pair, so a swap of the two glyphs is noticed; -1500
    // does not fit in one byte.
    font->GetGlyphs().SetKerning(0, 1, -2);
    font->GetGlyphs().SetKerning(2, 4, 3);
    font->GetGlyphs().SetKerning(4, 0, -1500);
    return font;
}

// The first difference of two fonts in the fields the native file keeps.
inline std::string CompareFonts(const CBmpFont& a, const CBmpFont& b, bool bitmapsByBytes)
{
// Returns the text of the expression at the first mismatch, such as GetNaming().FAMILY_NAME, so
// the order of the lines decides which difference is named. It relies on the parameter names a and
// b.
#define PM_SAME(x)                                                                                                     \
    if (!((a.x) == (b.x)))                                                                                             \
        return #x;
    PM_SAME(GetDepth());
    // An equal count has to be settled first: the glyph loop below uses the count of a to index b
    // as well.
    PM_SAME(GetGlyphCount());
    PM_SAME(GetNaming().FAMILY_NAME);
    PM_SAME(GetNaming().COPYRIGHT);
    PM_SAME(GetNaming().FOUNDRY);
    PM_SAME(GetNaming().NOTICE);
    PM_SAME(GetNaming().TRADEMARK);
    PM_SAME(GetNaming().DESIGNER);
    PM_SAME(GetNaming().DESIGNER_URL);
    PM_SAME(GetNaming().VENDOR);
    PM_SAME(GetNaming().VENDOR_URL);
    PM_SAME(GetNaming().CREATION_YEAR);
    PM_SAME(GetNaming().PCL_TYPEFACE_FAMILY);
    PM_SAME(GetNaming().PCL_CHARSET);
    PM_SAME(GetNaming().DEFAULT_CHAR);
    PM_SAME(GetNaming().ENC_MODE);
    PM_SAME(GetNaming().codePage);
    PM_SAME(GetStyle().MAC_FONT_STYLE);
    PM_SAME(GetStyle().ADD_STYLE_NAME);
    PM_SAME(GetStyle().WEIGHT_NAME);
    PM_SAME(GetStyle().SETWIDTH_NAME);
    PM_SAME(GetStyle().FACE_NAME);
    PM_SAME(GetStyle().FONT_NAME);
    PM_SAME(GetStyle().MENU_NAME);
    PM_SAME(GetStyle().UNIQUE_FONT_ID);
    PM_SAME(GetStyle().HI_VERSION);
    PM_SAME(GetStyle().LO_VERSION);
    PM_SAME(GetStyle().VERSION);
    PM_SAME(GetStyle().WEIGHT);
    PM_SAME(GetStyle().DESTINATION);
    PM_SAME(GetStyle().SLANT);
    PM_SAME(GetStyle().SPACING);
    PM_SAME(GetStyle().RELATIVE_SETWIDTH);
    PM_SAME(GetStyle().RELATIVE_WEIGHT);
    PM_SAME(GetStyle().codePageRanges.CP_RANGE_1);
    PM_SAME(GetStyle().codePageRanges.CP_RANGE_2);
    PM_SAME(GetFormat().PITCH_AND_FAMILY);
    PM_SAME(GetFormat().BREAK_CHAR);
    PM_SAME(GetFormat().xlfdName);
    PM_SAME(GetFormat().CHARSET_REGISTRY);
    PM_SAME(GetFormat().CHARSET_ENCODING);
    PM_SAME(GetFormat().FONTNAME_REGISTRY);
    PM_SAME(GetFormat().FCS_NAME);
    PM_SAME(GetDimensions().RESOLUTION_X);
    PM_SAME(GetDimensions().RESOLUTION_Y);
    PM_SAME(GetDimensions().pointSize);
    PM_SAME(GetDimensions().POINT_SIZE);
    PM_SAME(GetDimensions().PIXEL_SIZE);
    PM_SAME(GetDimensions().FONT_ASCENT);
    PM_SAME(GetDimensions().FONT_DESCENT);
    PM_SAME(GetDimensions().X_HEIGHT);
    PM_SAME(GetDimensions().CAP_HEIGHT);
    // UNDERLINE_THICKNESS, NO_UNICODES, MS_CHARSET and the property lines are filled by
    // MakeRichFont but take no part in the comparison.
    PM_SAME(GetDimensions().UNDERLINE_POSITION);
    PM_SAME(GetDimensions().ITALIC_ANGLE);
    PM_SAME(GetDimensions().SUBSCRIPT_Y);
    PM_SAME(GetThreshold().level);
    PM_SAME(GetThreshold().mode);
    PM_SAME(GetThresholdColor());
    PM_SAME(GetComments().GetCount());
    for (int32_t i = 1; i <= a.GetComments().GetCount(); ++i)
        if (std::string(a.GetComments().GetLine(i)) != b.GetComments().GetLine(i))
            return "comment " + std::to_string(i);
    PM_SAME(GetColorTableIndex());
    PM_SAME(HasCustomColorTable());
    // Entries are compared when both fonts have a table; a table present in one font alone is left
    // to the two checks above.
    if (a.GetPixColorTable() && b.GetPixColorTable())
    {
        PM_SAME(GetPixColorTable()->count);
        for (int i = 0; i < a.GetPixColorTable()->count; ++i)
            if (a.GetPixColorTable()->EntryColor(i) != b.GetPixColorTable()->EntryColor(i))
                return "colour " + std::to_string(i);
    }
    const ENCODING* ea = a.GetStyle().GetEncoding();
    const ENCODING* eb = b.GetStyle().GetEncoding();
    if ((ea == nullptr) != (eb == nullptr))
        return "own encoding presence";
    // Here eb is set too, by the check above. The loop runs to the end of the longer encoding and
    // reads missing or null names as empty, so trailing empty slots are no difference.
    if (ea)
        for (int32_t i = 0; i < std::max(ea->GetCount(), eb->GetCount()); ++i)
        {
            const char* x = i < ea->GetCount() ? ea->GetName(i) : nullptr;
            const char* y = i < eb->GetCount() ? eb->GetName(i) : nullptr;
            if (std::string(x ? x : "") != std::string(y ? y : ""))
                return "own encoding slot " + std::to_string(i);
        }
    for (int32_t i = 0; i < a.GetGlyphCount(); ++i)
    {
        const CGlyph& x = *a.GetGlyph(i);
        const CGlyph& y = *b.GetGlyph(i);
        const std::string at = "glyph " + std::to_string(i) + " ";
        // No name and an empty name count as equal.
        if (std::string(x.GetRawName() ? x.GetRawName() : "") != std::string(y.GetRawName() ? y.GetRawName() : ""))
            return at + "name";
        if (!x.GetUnicodes().Equals(y.GetUnicodes()))
            return at + "unicodes";
        if (x.GetAdvance() != y.GetAdvance() || x.GetScalableWidth() != y.GetScalableWidth())
            return at + "widths";
        // Ink is compared by position, so a bitmap trimmed of white rows or columns still matches.
        if (PixelsOf(x, a.GetDepth()) != PixelsOf(y, b.GetDepth()))
            return at + "pixels";
        // With the flag set the boxes have to match too, which catches a trimmed bitmap.
        if (bitmapsByBytes &&
            (x.GetWidth() != y.GetWidth() || x.GetHeight() != y.GetHeight() || x.GetXOffset() != y.GetXOffset() ||
             x.GetYOffset() != y.GetYOffset()))
            return at + "box";
        if (x.HasOutline() != y.HasOutline())
            return at + "outline presence";
        if (x.HasOutline())
        {
            const auto& px = x.GetOutline()->Points();
            const auto& py = y.GetOutline()->Points();
            if (px.size() != py.size() || x.GetOutline()->GetUnitsPerEm() != y.GetOutline()->GetUnitsPerEm())
                return at + "outline size";
            for (size_t k = 0; k < px.size(); ++k)
                if (px[k].type != py[k].type || px[k].x != py[k].x || px[k].y != py[k].y)
                    return at + "outline point";
        }
        // All ordered pairs are looked up, 64 for the eight glyphs of MakeRichFont, so a pair that
        // b has in addition is found as well.
        for (int32_t j = 0; j < a.GetGlyphCount(); ++j)
            if (a.GetKerning(i, j) != b.GetKerning(i, j))
                return at + "kerning with " + std::to_string(j);
    }
#undef PM_SAME
    // An empty string stands for no difference.
    return std::string();
}
