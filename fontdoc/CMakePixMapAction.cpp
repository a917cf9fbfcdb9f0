/*
 * Draws glyphs into one picture laid out as a grid and remembers where each of them landed.
 * Prepare chooses a column count, has LayOut work out the cell and picture sizes, and allocates
 * mPicture. ChangeGlyph then copies the current glyph into the next cell and files its placement
 * in mPlacements, which stays sorted by glyph number so that GetPlacement can use a binary search.
 * Prepare also resets the counter and the placements, so it has to come before the glyphs of every
 * run.
 */
#include "fontdoc/CMakePixMapAction.h"

#include <algorithm>
#include <cmath>

#include "bmpfont/CBmpFont.h"
#include "bmpfont/CFontDimensions.h"
#include "bmpfont/CGlyphsList.h"
#include "core/AppServices.h"
#include "pixmap/CPixMap.h"
#include "pixmap/RGBAColor.h"

namespace
{
constexpr const char* kPictureTooBig = "Picture is too big. Try to reduce the number of glyphs or their size.";
constexpr const char* kNoPictureMemory = "Cannot allocate memory to build font picture.";
} // namespace

CMakePixMapAction::CMakePixMapAction(bool detached, CBmpFont* font, int32_t titleId)
    : CFontTransformAction(detached, font, titleId)
{
}

CMakePixMapAction::~CMakePixMapAction() = default;

bool CMakePixMapAction::LayOut(int32_t columns)
{
    const SFontBounds box = mFont->GetGlyphs().GetBounds();
    columns = std::max(columns, 1);
    // Rounds up, so a partly filled last row counts: 21 glyphs in 5 columns need (21 + 4) / 5 = 5
    // rows.
    const int64_t rows = (int64_t(mGlyphTotal) + columns - 1) / columns;
    mColumns = columns;
    // Moves the left edge of the font box to the cell's edge: an xOffset of -2 gives an origin of
    // 2.
    mOriginX = -box.xOffset;
    mOriginY = box.height + box.yOffset;
    mCellWidth = box.width;
    mCellHeight = box.height;
    // Computed in 64 bits, so that the limits below are tested before the values are narrowed to
    // 32 bits.
    const int64_t width = int64_t(mPadding + box.width) * columns;
    const int64_t height = int64_t(mPadding + box.height) * rows;
    if (width > MaxPixmapWidthForDepth(32) || height > 0x7FFF)
        return false;
    mWidth = int32_t(width);
    mHeight = int32_t(height);
    return true;
}

bool CMakePixMapAction::Prepare()
{
    if (!mFont)
        return false;
    mFont->SetupPixMap(mWork);
    mPlacements.clear();
    mPlacements.reserve(size_t(std::max(mGlyphTotal, 0)));
    mCellCounter = 0;
    mPadding = mFont->GetDimensions().GetPixelSize(false) / 2 + 1;
    const int32_t n = mGlyphTotal + 1;
    // Rounds the square root to get a nearly square grid: 95 glyphs give n = 96, a root of about
    // 9.8, and 10 columns.
    const int32_t columns = std::min(int32_t(std::ceil(std::sqrt(double(n)) - 0.5)), std::max(mMaxColumns, 1));
    bool fits = LayOut(columns);
    if (!fits) {
        // The second try drops the square shape and the column limit: more columns mean fewer rows
        // and a lower picture. A width of at least 1 avoids a division by zero.
        const int32_t width = std::max<int32_t>(mFont->GetGlyphs().GetBounds().width, 1);
        fits = LayOut(MaxPixmapWidthForDepth(32) / width - 1);
    }
    if (!fits) {
        if (ReportsErrors())
            ShowMessageBox(0, kPictureTooBig, kStrCaption, kMbIconStop);
        return false;
    }
    const int depth = mWork.Depth();
    mPicture = std::make_unique<CPixMap>();
    try {
        mPicture->Init(PixRect{0, 0, mWidth, mHeight}, depth, 0,
                       (depth >= 2 && depth <= 8) ? mWork.ColorTable() : nullptr, nullptr, false);
    } catch (...) {
        mPicture.reset();
    }
    if (!mPicture || (mWidth > 0 && mHeight > 0 && mPicture->IsEmpty())) {
        mPicture.reset();
        if (ReportsErrors())
            ShowMessageBox(0, kNoPictureMemory, kStrCaption, kMbIconStop);
        return false;
    }
    return true;
}

int32_t CMakePixMapAction::ChangeGlyph(bool)
{
    if (!mPicture)
        return 0;
    // Counted before the bitmap is tested, so a blank glyph leaves its cell empty and the later
    // ones keep their places.
    const int32_t k = mCellCounter++;
    if (!mCurrentGlyph->HasBitmap())
        return 0;
    const SGlyphRect bitmap = mCurrentGlyph->GetBoundsRect();
    if (bitmap.right <= bitmap.left || bitmap.bottom <= bitmap.top)
        return 0;
    SRelGlyphInfo info;
    info.glyph = mCurrentGlyphNumber;
    // With 10 columns, a cell width of 8, padding 5 and origin 0, cell 12 is in column 2: 2 * 13 +
    // 0 + 2 = 28.
    info.dx = (k % mColumns) * (mCellWidth + mPadding) + mOriginX + mPadding / 2;
    info.dy = mOriginY + (k / mColumns) * (mCellHeight + mPadding) + mPadding / 2;
    info.rect = SGlyphRect{bitmap.left + info.dx, bitmap.top + info.dy, bitmap.right + info.dx,
                           bitmap.bottom + info.dy};
    mCurrentGlyph->GetPixMap(mWork, false);
    mPicture->BlitRect(mWork, PixPoint{bitmap.left, bitmap.top},
                       PixRect{info.rect.left, info.rect.top, info.rect.right, info.rect.bottom}, nullptr,
                       kTransferCopy);
    mWork.Clear();
    // A glyph visited twice gets two entries; the later one goes in front, and GetPlacement
    // returns it.
    const auto at = std::lower_bound(mPlacements.begin(), mPlacements.end(), info.glyph,
                                     [](const SRelGlyphInfo& a, int32_t glyph) { return a.glyph < glyph; });
    mPlacements.insert(at, info);
    return 0;
}

bool CMakePixMapAction::GetPlacement(int32_t glyph, SRelGlyphInfo& info) const
{
    const auto at = std::lower_bound(mPlacements.begin(), mPlacements.end(), glyph,
                                     [](const SRelGlyphInfo& a, int32_t g) { return a.glyph < g; });
    if (at == mPlacements.end() || at->glyph != glyph)
        return false;
    info = *at;
    return true;
}
