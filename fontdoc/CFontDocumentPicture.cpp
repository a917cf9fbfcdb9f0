// The placement of a picture into a cell of the font window (a dropped
// picture file, the selection picture of an image view).
#include <algorithm>
#include <cmath>
#include <memory>

#include "bmpfont/CBmpFont.h"
#include "bmpfont/CFontDimensions.h"
#include "bmpfont/CGlyph.h"
#include "bmpfont/CGlyphsList.h"
#include "core/Errors.h"
#include "fontdoc/CFontDocument.h"
#include "fontdoc/CFontUndo.h"
#include "pixmap/CPixMap.h"

namespace
{
// The bounds of the picture's non-white pixels. Direct colours count as
// white when their colour is white or they are transparent.
bool PictureContent(const CPixMap& picture, PixRect& content)
{
    if (picture.Depth() != 32)
        return picture.GetContentBounds(content, 1) && !content.IsEmpty();
    const PixRect& b = picture.Bounds();
    // The box starts inside out, so the first pixel that counts sets all four sides. If none does,
    // left stays at or beyond right and the function returns false. Right and bottom lie one past
    // the last pixel.
    content = PixRect{b.right, b.bottom, b.left, b.top};
    for (int32_t y = b.top; y < b.bottom; ++y)
        for (int32_t x = b.left; x < b.right; ++x) {
            const uint32_t v = picture.GetPixel(x, y);
            if ((v >> 24) == 0 || (v & 0xFFFFFF) == 0xFFFFFF)
                continue;
            content.left = std::min(content.left, x);
            content.right = std::max(content.right, x + 1);
            content.top = std::min(content.top, y);
            content.bottom = std::max(content.bottom, y + 1);
        }
    return content.left < content.right && content.top < content.bottom;
}

// Where the picture's content goes in the glyph: size, offsets and advance in pixels. reduce tells
// FillGlyph to scale the content instead of copying it.
struct SPlacedBox
{
    int32_t width = 0, height = 0, left = 0, bottom = 0, advance = 0;
    bool reduce = false;
};

// Works out size and place from the numbers alone, without touching font or picture. Size 1 fits
// the content to the height of the font's box, or to the pixel size if that height is 0; size 2
// fits it to the ascent. Other values keep the size.
SPlacedBox PlaceContent(const CBmpFont& font, const SFontBounds& box, const PixRect& content,
                        const CFontDocument::SPicturePlacement& placement)
{
    SPlacedBox placed;
    placed.width = content.right - content.left;
    placed.height = content.bottom - content.top;
    const int32_t ascent = font.GetDimensions().FONT_ASCENT;
    int32_t target = 0;
    if (placement.size == 1)
        target = box.height != 0 ? box.height : font.GetDimensions().GetPixelSize(false);
    else if (placement.size == 2)
        target = ascent;
    if (target > 0) {
        const double f = double(placed.height) / target;
        // Content is only ever made smaller; a picture lower than the target keeps its size.
        if (f > 1.0) {
            // The width follows the height's factor, rounded to the nearest pixel with halves
            // going down: content 45 by 40 for a target of 20 has f = 2 and becomes 22 by 20. A
            // very thin picture would round to 0, so the width is at least 1.
            placed.width = std::max(1, int32_t(std::ceil(placed.width / f - 0.5)));
            placed.height = target;
            placed.reduce = true;
        }
    }
    switch (placement.position) {
    case 1:
        // The top edge is aligned with the ascent: with an ascent of 16 and a height of 10 the
        // bottom is at 6.
        placed.bottom = ascent - placed.height;
        placed.advance = placed.width;
        break;
    case 2:
    case 3:
        // Centres the content in the font's box. With x offset -1, box width 12 and content width
        // 8, left is -1 + 2 = 1 and the advance 9. Content larger than the box sticks out on both
        // sides.
        placed.left = box.xOffset + (box.width - placed.width) / 2;
        placed.bottom = box.yOffset + (box.height - placed.height) / 2;
        placed.advance = placed.left + placed.width;
        break;
    default: // on the baseline (also for values without a placement of their own)
        placed.advance = placed.width;
        break;
    }
    return placed;
}

// The glyph's bitmap becomes the placed content of the picture.
void FillGlyph(CBmpFont& font, CGlyph& glyph, CPixMap& work, const CPixMap& picture, const PixRect& content,
               const SPlacedBox& placed)
{
    glyph.SetAdvance(font, placed.advance);
    // The vertical argument is the top edge, bottom plus height, not the bottom. The box must be
    // set before the pixels are fetched, since it determines the bitmap they are drawn into.
    glyph.SetBBox(uint16_t(placed.width), uint16_t(placed.height), int16_t(placed.bottom + placed.height),
                  int16_t(placed.left));
    if (!glyph.HasBitmap())
        return;
    // The drawing goes into the glyph through work: nothing is written back afterwards, unlike the
    // SetBitmap path in CFontFilterAction::ChangeGlyph.
    glyph.GetPixMap(work, false);
    if (placed.reduce) {
        const CPixMap part(picture, &content, true);
        part.ScaleInto(work, 2, 0);
    } else {
        work.BlitRect(picture, PixPoint{content.left, content.top}, work.Bounds(), nullptr, kTransferCopy);
    }
    work.Clear();
}
} // namespace

// Puts the picture into the given glyph, or appends a new glyph if the number is negative or has
// no glyph. A picture without content leaves everything as it was. In both cases the glyph's cell
// is selected at the end.
void CFontDocument::PlacePictureIntoCell(CPixMap& work, const CPixMap& picture, int32_t glyph, int32_t code,
                                         int32_t slot, const SPicturePlacement& placement)
{
    CBmpFont* font = GetFont();
    if (!font)
        return;
    const SFontBounds box = font->GetGlyphs().GetBounds();
    PixRect content;
    if (picture.IsEmpty() || !PictureContent(picture, content))
        return;
    const SPlacedBox placed = PlaceContent(*font, box, content, placement);
    // Width and height go into 16-bit fields. The check uses the placed size, so a larger picture
    // can still pass once it has been reduced.
    if (placed.width > 0x7FFF || placed.height > 0x7FFF)
        return;
    int32_t number = glyph;
    CGlyph* existing = glyph >= 0 ? font->GetGlyph(glyph) : nullptr;
    if (!existing) {
        const SGlyphBox glyphBox{box.width, box.height, box.xOffset, box.yOffset};
        std::unique_ptr<CGlyph> made(new (std::nothrow) CGlyph(glyphBox, font->GetDepth(), 0, nullptr, 0, 0));
        if (!made)
            throw int32_t(kErrNilPointer);
        FillGlyph(*font, *made, work, picture, content, placed);
        // The new glyph is filled and named while it still belongs to the unique_ptr; release()
        // then gives it to the font.
        mIndex.NameNewGlyph(*made, slot, false);
        // The operation is created before the glyph is appended and finished after it, so that it
        // spans the addition.
        auto operation = std::make_unique<CAddNewGlyphsOperation>(font);
        number = font->AppendGlyph(made.release());
        operation->Finish();
        AddUndoOperation(operation.release());
        SetModified(true);
        // The index is refreshed before SelectGlyphCell is asked for the new glyph's number.
        RefreshGlyphIndex(false, true);
    } else {
        auto operation = std::make_unique<COneGlyphChangeOperation>(font);
        operation->SetGlyphNumber(glyph);
        // The glyph is recorded before FillGlyph, which overwrites its metrics and pixels in
        // place.
        operation->RecordGlyph(glyph);
        operation->Finish();
        AddUndoOperation(operation.release());
        FillGlyph(*font, *existing, work, picture, content, placed);
        NotifyGlyphChanged(glyph, int16_t(code));
        SetModified(true);
    }
    SelectGlyphCell(number);
}
