/*
 * Reads names, style and glyph outlines out of a held font's bytes, choosing a Type 1 or an sfnt
 * reader by the font's kind, and turns outlines into bitmaps. Loading runs in sequence: the reader
 * adds glyphs to the target, the added ones are drawn if asked, and the glyphs left out at either
 * step are named in a single message. Drawing is bounded by a budget worked out from the points of
 * the outlines to be drawn. The describing functions only build text; the message box is shown by
 * the loading itself.
 */
#include "formats/OutlineFontServices.h"

#include <algorithm>
#include <memory>

#include "bmpfont/CBmpFont.h"
#include "bmpfont/CFONTReader.h"
#include "bmpfont/CFontDimensions.h"
#include "bmpfont/CGlyph.h"
#include "core/AppServices.h"
#include "formats/CSFNTResource.h"
#include "formats/CTTReader.h"
#include "formats/CompositeLimits.h"
#include "outline/bridge/COutlineContour.h"
#include "outline/bridge/CRasterizer.h"
#include "outline/bridge/RasterWork.h"
#include "outline/engine/GLYPH.h"
#include "outline/font/FONT.h"
#include "pixmap/CPixMap.h"
#include "sfnt/TTF_FILE.h"

bool COutlineFontReaders::ReadNaming(const COutlineFont& font, SFontNamingInfo& naming, CStyleInfo& style)
{
    if (!font.HasData())
        return false;
    if (font.GetKind() == COutlineFont::kKindType1) {
        const std::vector<uint8_t>& bytes = font.GetBytes();
        TTF_FILE_RAM stream(static_cast<const void*>(bytes.data()), static_cast<int64_t>(bytes.size()));
        CT1Reader reader(&stream);
        return reader.ReadFontInfo(naming, style);
    }
    if (font.GetKind() != COutlineFont::kKindSfnt)
        return false;
    // An exception thrown while the sfnt is read, a failed allocation included, ends as the same
    // false as a font that ReadFont rejects with a nonzero result.
    try {
        CSFNTResource resource;
        const std::vector<uint8_t>& bytes = font.GetBytes();
        if (resource.ReadFont(bytes.data(), bytes.size()) != 0)
            return false;
        return resource.ReadFontInfo(naming, style);
    } catch (...) {
        return false;
    }
}

bool COutlineFontReaders::LoadGlyphOutlines(const COutlineFont& font, CBmpFont* target, bool render,
                                            StatusViewer* progress)
{
    const int16_t kind = font.GetKind();
    if ((kind != COutlineFont::kKindSfnt && kind != COutlineFont::kKindType1) || !font.HasData())
        return false;
    const std::vector<uint8_t>& bytes = font.GetBytes();
    TTF_FILE_RAM stream(static_cast<const void*>(bytes.data()), static_cast<int64_t>(bytes.size()));
    bool result = false;
    // Glyphs the font had before keep their bitmaps: the user may have edited them.
    const int32_t first = target ? target->GetGlyphCount() : 0;
    // The glyphs that come without their outlines or pictures, told in one
    // message where they are made.
    std::string told;
    if (kind == COutlineFont::kKindType1) {
        CT1Reader reader(&stream);
        result = reader.ImportGlyphs(target, progress);
        // Asked after the import and while the reader still lives, since the font it describes is
        // reached through the reader; the text is a copy that outlasts both.
        told = DescribeOutlinesPastBudget(reader.GetFont());
    } else {
        CTTReader reader(&stream);
        if (!reader.HasFont())
            return false;
        result = reader.ImportGlyphs(target, progress);
        told = reader.DescribeOutlinesLeftOut();
    }
    // The import's result is not consulted, so glyphs added before an import failed are still
    // drawn. Only indexes from first on are passed, and the default wording, left empty, fits
    // because these glyphs are new.
    if (target && render)
        if (const std::string past = DescribeOutlinesPastDrawing(*target, RenderGlyphOutlines(*target, first));
            !past.empty())
            told += (told.empty() ? "" : "\n") + past;
    if (target && !told.empty())
        ShowMessageBox(0, told, kStrCaption, kMbIconExclamation);
    return result;
}

namespace {
// The 1-bit rendering of the glyph's outline copied in as CopyBitmapFrom
// copies a pixmap of it; false when the rendering is too large for that and
// the pixmap has to be made.
bool CopyOneBitRendering(CGlyph& glyph, const COneBitRendering& rendering)
{
    // The box below holds its sides in 16 signed bits: 32767 still fits, while 32768 would turn
    // negative. False sends the caller on to the pixmap path.
    if (rendering.width > 0x7FFF || rendering.height > 0x7FFF)
        return false;
    const SGlyphRect ink =
        rendering.width > 0 && rendering.height > 0
            ? OneBitInkBounds(rendering.Bits(), static_cast<uint32_t>(rendering.width),
                              static_cast<uint32_t>(rendering.height), static_cast<uint32_t>(rendering.rowBytes))
            : SGlyphRect{};
    // Without ink there are no rows to store, so the old bitmap is dropped. This still counts as
    // done; returning false would have the caller draw the glyph a second time.
    if (ink.top == ink.bottom) {
        glyph.FreeBitmap();
        return true;
    }
    SGlyphBox box;
    box.width = static_cast<int16_t>(rendering.width);
    box.height = static_cast<int16_t>(rendering.height);
    box.xOffset = static_cast<int16_t>(rendering.left);
    // The rendering counts rows downward from its top, the box gives its lower edge upward: top
    // -10 with height 12 gives 10 - 12 = -2, two rows below the baseline. The 64-bit step keeps
    // negating the lowest 32-bit value from overflowing.
    box.yOffset = static_cast<int16_t>(-int64_t{rendering.top} - rendering.height);
    glyph.SetOneBitRowsTrimmed(box, static_cast<uint32_t>(rendering.rowBytes), rendering.Bits());
    return true;
}
} // namespace

std::vector<int32_t> RenderGlyphOutlines(CBmpFont& font, int32_t first)
{
    std::vector<int32_t> refused;
    std::unique_ptr<CRasterizer> rasterizer;
    if (font.GetDepth() < 2)
        rasterizer = std::make_unique<CBlackWhiteRasterizer>();
    else
        rasterizer = std::make_unique<CGraysRasterizer>(100);
    CPixMap work;
    font.SetupPixMap(work);
    // The two directions may differ in size; the outlines are scaled by both, but the budget takes
    // the larger.
    const double xPixels = font.GetDimensions().GetPixelSize(true);
    const double yPixels = font.GetDimensions().GetPixelSize(false);
    // One bit a pixel goes from the scan converter's bits into the glyph.
    const bool oneBit = font.GetDepth() < 2 && work.Depth() == 1;
    COneBitRendering bits;
    // The drawing is bounded by what outlines of as many points may cost at the size.
    CRasterWork drawing(FontDrawingBudget(OutlinePointCount(font, first), std::max(xPixels, yPixels)),
                        std::max(xPixels, yPixels));
    for (int32_t i = std::max(0, first); i < font.GetGlyphCount(); ++i) {
        CGlyph* glyph = font.GetGlyph(i);
        if (!glyph || !glyph->HasOutline())
            continue;
        if (oneBit) {
            bool drawn = false;
            if (RefusedWithin(drawing, [&] { drawn = glyph->GetOutline()->RenderOneBit(xPixels, yPixels, bits); }))
                refused.push_back(i);
            // Covers a refused drawing as well as one that reported nothing drawn: the glyph keeps
            // the bitmap it had, and bits, which is shared by the whole loop, is not read.
            if (!drawn)
                continue;
            if (CopyOneBitRendering(*glyph, bits))
                continue;
        }
        std::unique_ptr<CPixMap> rendered;
        // Reached by grey fonts, and by 1-bit ones whose work pixmap is not one bit deep or whose
        // rendering was too large to copy. A refusal leaves rendered null, so the glyph is not
        // touched.
        if (RefusedWithin(drawing, [&] {
                rendered.reset(glyph->GetOutline()->Render(xPixels, yPixels, 0, rasterizer.get(), true, 0));
            }))
            refused.push_back(i);
        // The grey rendering's opacity is the coverage already: a 32-bit
        // font keeps it as it is (making it again from the ink would turn
        // every covered pixel opaque).
        if (rendered)
            glyph->CopyBitmapFrom(work, *rendered, 0, 0, nullptr, nullptr, false);
    }
    return refused;
}

std::string DescribeOutlinesPastDrawing(const CBmpFont& font, const std::vector<int32_t>& glyphs, bool kept)
{
    if (glyphs.empty())
        return {};
    const std::vector<uint32_t> listed(glyphs.begin(), glyphs.end());
    return PastDrawingText(GlyphNameList(listed,
                                         [&font](uint32_t g) {
                                             const CGlyph* glyph = font.GetGlyph(static_cast<int32_t>(g));
                                             return glyph ? glyph->GetName() : std::string();
                                         }),
                           kept);
}

uint64_t OutlinePointCount(const CBmpFont& font, int32_t first)
{
    uint64_t points = 0;
    // Starts and skips just as the drawing loop does, so the budget counts the same glyphs. A
    // negative point count is taken as 0, as -1 made unsigned would swamp the sum.
    for (int32_t i = std::max(0, first); i < font.GetGlyphCount(); ++i)
        if (const CGlyph* glyph = font.GetGlyph(i); glyph && glyph->HasOutline())
            points += static_cast<uint64_t>(std::max(0, glyph->GetOutline()->GetPointCount()));
    return points;
}

std::string PastDrawingText(const std::string& names, bool kept)
{
    return "These glyphs would cost more to draw than outlines of the font's size may at one size (they reach far "
           "past their em, or crowd their rows with edges), and were " +
           std::string(kept ? "left as they were: " : "left empty: ") + names + ".";
}

std::string DescribeOutlinesPastBudget(const FONT* font)
{
    if (!font || font->outlinesPastBudget.empty())
        return {};
    // A fresh account under the font's own budget, filled only with the glyphs already recorded as
    // left out, so that Describe words the warning.
    COutlineAccount account(font->outlineBudget);
    for (int32_t g : font->outlinesPastBudget)
        account.LeaveOutPastBudget(static_cast<uint32_t>(g));
    return account.Describe([font](uint32_t g) {
        // A negative index became a huge unsigned one, -1 turning into 4294967295, and fails the
        // size test like any other index outside the font; it then gets an empty name.
        const GLYPH* glyph = g < font->glyphs.size() ? font->glyphs[g] : nullptr;
        return glyph && glyph->name ? std::string(glyph->name) : std::string();
    });
}

void InstallOutlineFontServices()
{
    // Static because its address is handed over and used after this function returns; calling
    // again passes the same object.
    static COutlineFontReaders readers;
    SetOutlineFontServices(&readers);
}
