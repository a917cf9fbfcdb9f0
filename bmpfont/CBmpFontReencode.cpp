// Re-encoding a bitmap font to a code page.
#include <vector>

#include "bmpfont/CBmpFont.h"
#include "bmpfont/CCodePage.h"
#include "bmpfont/CGlyph.h"
#include "bmpfont/CodePageArray.h"
#include "bmpfont/GlyphIndexesArray.h"
#include "bmpfont/GlyphNames.h"
#include "core/BitSet.h"

namespace
{
constexpr int32_t kCodes = 256;
constexpr uint16_t kNoValue = 0xFFFF;

void GiveValue(CGlyph& glyph, uint16_t value, bool renameWhenOnly)
{
    glyph.AddUnicode(value);
    if (!renameWhenOnly || glyph.GetUnicodes().GetCount() == 1)
        glyph.SetName(StandardGlyphName(value).c_str());
}
} // namespace

void CBmpFont::ReencodeToCodePage(CFontNotifications*, int32_t codePageIndex, bool byOrder, bool fillGaps)
{
    const CodePageArray* pages = CodePageArray::Global();
    if (!pages || codePageIndex < 1 || codePageIndex > pages->GetCount())
        return;
    const CCodePage* target = pages->GetCodePage(codePageIndex);
    if (!target)
        return;
    const int32_t count = GetGlyphCount();

    if (byOrder)
    {
        for (int32_t i = 0; i < count && i < kCodes; ++i)
        {
            CGlyph* glyph = GetGlyph(i);
            if (!glyph)
                continue;
            glyph->ClearUnicodes();
            const uint16_t value = target->CodeToUnicode(i);
            if (value != kNoValue)
                GiveValue(*glyph, value, false);
        }
        return;
    }

    // The code-page cells of the font's own code page: codes 0 to 255, then
    // the glyphs no code cell holds, in glyph order.
    GlyphIndexesArrayEx cells;
    BitSet used(count > 0 ? count : 1);
    MapCodePageToGlyphs(nullptr, cells, used, false);
    std::vector<int32_t> cellGlyph(kCodes, -1);
    for (int32_t c = 0; c < kCodes && c < cells.GetCount(); ++c)
    {
        const int32_t g = cells[c].glyph;
        cellGlyph[static_cast<size_t>(c)] = (g >= 0 && g < count) ? g : -1;
    }
    std::vector<int32_t> after;
    for (int32_t g = 0; g < count; ++g)
        if (!used.TestBit(g))
            after.push_back(g);

    for (int32_t g : cellGlyph)
        if (g >= 0)
            if (CGlyph* glyph = GetGlyph(g))
                glyph->ClearUnicodes();
    size_t next = 0;
    for (int32_t c = 0; c < kCodes; ++c)
    {
        int32_t g = cellGlyph[static_cast<size_t>(c)];
        if (g < 0 && fillGaps && next < after.size())
            g = after[next++];
        if (g < 0)
            continue;
        CGlyph* glyph = GetGlyph(g);
        const uint16_t value = target->CodeToUnicode(c);
        if (glyph && value != kNoValue)
            GiveValue(*glyph, value, true);
    }
}
