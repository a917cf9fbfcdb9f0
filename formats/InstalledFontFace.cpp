#include "formats/InstalledFontFace.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <utility>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_FONT_FORMATS_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H
#include FT_TRUETYPE_TAGS_H

#include "formats/TrueTypeEmOutlines.h"

CFreeTypeFace::CFreeTypeFace(const std::filesystem::path& file, int32_t faceIndex)
{
    if (FT_Init_FreeType(&mLibrary) != 0)
    {
        mLibrary = nullptr;
        return;
    }
    if (FT_New_Face(mLibrary, file.string().c_str(), faceIndex, &mFace) != 0)
        mFace = nullptr;
}

CFreeTypeFace::~CFreeTypeFace()
{
    if (mFace)
        FT_Done_Face(mFace);
    if (mLibrary)
        FT_Done_FreeType(mLibrary);
}

std::optional<COutlineAccount> PlanFaceOutlines(FT_Face face, int32_t glyphCount)
{
    SfntGlyphTables tables(face);
    return PlanFaceOutlines(face, glyphCount, tables);
}

std::optional<COutlineAccount> PlanFaceOutlines(FT_Face face, int32_t glyphCount, SfntGlyphTables& tables)
{
    const char* format = FT_Get_Font_Format(face);
    const auto* head = static_cast<const TT_Header*>(FT_Get_Sfnt_Table(face, FT_SFNT_HEAD));
    std::span<const uint8_t> glyf, loca;
    if (!format || std::strcmp(format, "TrueType") != 0 || !head || !tables.Glyf(glyf) || !tables.Loca(loca))
        return std::nullopt;
    const CGlyfBytes glyphs(glyf, loca, head->Index_To_Loc_Format != 0, static_cast<uint32_t>(std::max(0, glyphCount)));
    return COutlineAccount(MeasureGlyphFlattening(glyphs), FontOutlineBudget(FaceFileBytes(face)));
}

uint64_t FaceFileBytes(FT_Face face)
{
    return face && face->stream ? static_cast<uint64_t>(face->stream->size) : 0;
}

namespace
{
// A glyph's points, at least one.
uint64_t PointsOf(const FT_Outline& outline)
{
    return static_cast<uint64_t>(std::max<short>(1, outline.n_points));
}

// FreeType's grey rasteriser draws a picture in bands of rows, as many as
// fit its small pool of cells (about 600; a band is halved until it fits),
// and in each band walks every segment that reaches into it over all the
// rows the segment spans. Bands are taken to hold half the pool.
constexpr uint64_t kGreyBandCells = 300;

// The largest size, in pixels, at which a face given to the toolkit is judged.
constexpr int64_t kLargestToolkitPixels = 256;

// Floor of a / b, b > 0.
int64_t FloorDiv(int64_t a, int64_t b)
{
    return a / b - (a % b < 0 ? 1 : 0);
}

// What walking the segments of an outline costs FreeType's grey rasteriser
// in a picture of `height` rows and `width` columns whose top row is just
// below pixel row `top`, the outline's points taking `perPixel` of their
// units to a pixel: the rows each segment of the outline's polygon spans (a
// curve lies within its control points'), once for each band. The bands
// come from the cells the segments pass: one a row, or one a column a row
// for a segment moving across more columns than rows, each row holding a
// cell per column and one either side at most. One pass over the points
// and one over the rows.
uint64_t GreyBandWalk(const FT_Outline& outline, int64_t perPixel, int64_t top, int64_t height, int64_t width,
                      std::vector<int64_t>& rows)
{
    if (height <= 0 || perPixel <= 0 || outline.n_points <= 0 || outline.n_contours <= 0 || !outline.points ||
        !outline.contours)
        return 0;
    rows.assign(static_cast<size_t>(height) + 1, 0);
    const auto rowOf = [&](FT_Pos y) { return std::clamp<int64_t>(top - 1 - FloorDiv(y, perPixel), 0, height - 1); };
    uint64_t spans = 0, squares = 0;
    int32_t first = 0;
    for (int32_t c = 0; c < outline.n_contours; ++c)
    {
        const int32_t last = outline.contours[c];
        if (last < first || last >= outline.n_points)
            break;
        FT_Vector from = outline.points[last];
        for (int32_t i = first; i <= last; ++i)
        {
            const FT_Vector to = outline.points[i];
            int64_t low = rowOf(from.y), high = rowOf(to.y);
            if (low > high)
                std::swap(low, high);
            const int64_t span = high - low + 1, across = std::abs(to.x - from.x) / perPixel + 1;
            const int64_t each = across > span ? (across + span - 1) / span : 1;
            rows[static_cast<size_t>(low)] += each;
            rows[static_cast<size_t>(high) + 1] -= each;
            spans += static_cast<uint64_t>(span);
            squares += static_cast<uint64_t>(span * span);
            from = to;
        }
        first = last + 1;
    }
    uint64_t cells = 0;
    int64_t inRow = 0;
    for (int64_t r = 0; r < height; ++r)
    {
        inRow += rows[static_cast<size_t>(r)];
        cells += static_cast<uint64_t>(std::min(inRow, width + 2));
    }
    const uint64_t bands = std::clamp<uint64_t>((cells + kGreyBandCells - 1) / kGreyBandCells, 1, static_cast<uint64_t>(height));
    // A segment spanning s rows reaches into about 1 + s / (rows per band) bands.
    return spans + squares * bands / static_cast<uint64_t>(height);
}

// FreeType's black-and-white rasteriser keeps the edges crossing each row's
// centre in order, sorting them again row by row: a row crossed c times
// costs up to about c * c steps when its edges cross one another. Half of
// that is charged (real glyphs' rows come to a few hundredths of their
// points' passes).
constexpr uint64_t kCrossingsShare = 2;

// How crowded the rows of a black-and-white picture of `height` rows whose
// top row is just below pixel row `top` are: the sum over its rows of the
// segments of the outline's polygon (in 26.6) crossing each row's centre,
// squared. One pass over the points and one over the rows.
uint64_t RowCrossings(const FT_Outline& outline, int64_t top, int64_t height, std::vector<int64_t>& rows)
{
    if (height <= 0 || outline.n_points <= 0 || outline.n_contours <= 0 || !outline.points || !outline.contours)
        return 0;
    rows.assign(static_cast<size_t>(height) + 1, 0);
    int32_t first = 0;
    for (int32_t c = 0; c < outline.n_contours; ++c)
    {
        const int32_t last = outline.contours[c];
        if (last < first || last >= outline.n_points)
            break;
        FT_Pos from = outline.points[last].y;
        for (int32_t i = first; i <= last; ++i)
        {
            const FT_Pos to = outline.points[i].y;
            // The pixel rows (y up) whose centre lies in the segment's span.
            const int64_t low = FloorDiv(std::min(from, to) + 31, 64), high = FloorDiv(std::max(from, to) - 33, 64);
            if (low <= high)
            {
                rows[static_cast<size_t>(std::clamp<int64_t>(top - 1 - high, 0, height - 1))] += 1;
                rows[static_cast<size_t>(std::clamp<int64_t>(top - 1 - low, 0, height - 1)) + 1] -= 1;
            }
            from = to;
        }
        first = last + 1;
    }
    uint64_t sum = 0;
    int64_t crossing = 0;
    for (int64_t r = 0; r < height; ++r)
    {
        crossing += rows[static_cast<size_t>(r)];
        sum += static_cast<uint64_t>(crossing * crossing);
    }
    return sum;
}
} // namespace

CRenderWork::CRenderWork(FT_Face face, int32_t pixels, bool grey)
    : mBudget(FontOutlineBudget(FaceFileBytes(face)) * static_cast<uint64_t>(std::max(1, pixels) + 2)), mGrey(grey)
{
}

bool CRenderWork::Charge(const FT_GlyphSlotRec_* slot)
{
    // FreeType sets the picture's box as it loads an outline to be drawn
    // (and draws none reaching past 32,767 pixels).
    if (!slot || slot->format != FT_GLYPH_FORMAT_OUTLINE)
        return true;
    uint64_t cost = PointsOf(slot->outline) * std::max<uint64_t>(1, slot->bitmap.rows);
    if (cost <= mBudget - mSpent)
        cost += mGrey ? GreyBandWalk(slot->outline, 64, slot->bitmap_top, slot->bitmap.rows, slot->bitmap.width, mRows)
                      : RowCrossings(slot->outline, slot->bitmap_top, slot->bitmap.rows, mRows) / kCrossingsShare;
    if (cost > mBudget - mSpent)
        return false;
    mSpent += cost;
    return true;
}

bool SetFacePixelSize(FT_Face face, int32_t pixels)
{
    if (FT_IS_SCALABLE(face) || face->num_fixed_sizes <= 0 || !face->available_sizes)
        return FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(std::max(1, pixels))) == 0;
    FT_Int best = 0;
    FT_Pos distance = -1;
    for (FT_Int i = 0; i < face->num_fixed_sizes; ++i)
    {
        const FT_Pos d = std::abs((face->available_sizes[i].y_ppem >> 6) - pixels);
        if (distance < 0 || d < distance)
            best = i, distance = d;
    }
    return FT_Select_Size(face, best) == 0;
}

std::string FaceGlyphName(FT_Face face, uint32_t glyph)
{
    char name[64] = {};
    if (!FT_HAS_GLYPH_NAMES(face) || FT_Get_Glyph_Name(face, glyph, name, sizeof name) != 0)
        return {};
    return name;
}

bool FaceWithinImportLimits(const std::filesystem::path& file, int32_t faceIndex)
{
    const CFreeTypeFace face(file, faceIndex);
    if (!face.Get())
        return true;
    const auto count = static_cast<int32_t>(std::max<FT_Long>(0, face.Get()->num_glyphs));
    const std::optional<COutlineAccount> plan = PlanFaceOutlines(face.Get(), count);
    if (plan && (plan->Count(EOutlineLeftOut::kCut) > 0 || plan->Count(EOutlineLeftOut::kTooManyPoints) > 0 ||
                 plan->Count(EOutlineLeftOut::kPastFontBudget) > 0))
        return false;
    if (!FT_IS_SCALABLE(face.Get()))
        return true;
    // The outlines of other faces (CFF, Type 1) are only known by loading
    // them, as the import counts them: the face passes while they all stay
    // within the budget of its file's size. A planned face's glyphs load
    // within it. Drawn at any size, each glyph's picture then costs its
    // points once for each em-height it covers.
    const uint64_t budget = FontOutlineBudget(FaceFileBytes(face.Get()));
    const auto em = static_cast<FT_Pos>(std::max<FT_UShort>(1, face.Get()->units_per_EM));
    COutlineAccount account(budget);
    COutlineWork drawing(budget);
    // The toolkit draws in greys; the walk of its grey rasteriser grows
    // with the square of the size, so the face is judged at the largest
    // size it is drawn at here, within that size's rendering work.
    const int64_t perPixel = std::max<int64_t>(1, em / kLargestToolkitPixels);
    const uint64_t walkBudget = budget * static_cast<uint64_t>(em / perPixel + 2);
    uint64_t walk = 0;
    std::vector<int64_t> rows;
    const FT_GlyphSlot slot = face.Get()->glyph;
    for (int32_t g = 0; g < count; ++g)
    {
        if (FT_Load_Glyph(face.Get(), static_cast<FT_UInt>(g), FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) !=
                0 ||
            slot->format != FT_GLYPH_FORMAT_OUTLINE)
            continue;
        if (!plan && !account.Take(static_cast<uint32_t>(g), static_cast<uint64_t>(std::max<short>(0, slot->outline.n_points))))
            return false;
        FT_BBox box;
        FT_Outline_Get_CBox(&slot->outline, &box);
        const auto heights = static_cast<uint64_t>(std::max<FT_Pos>(1, (box.yMax - box.yMin + em - 1) / em));
        if (!drawing.Charge(PointsOf(slot->outline) * heights))
            return false;
        const int64_t top = FloorDiv(box.yMax + perPixel - 1, perPixel);
        const int64_t right = FloorDiv(box.xMax + perPixel - 1, perPixel);
        walk += GreyBandWalk(slot->outline, perPixel, top, top - FloorDiv(box.yMin, perPixel),
                             right - FloorDiv(box.xMin, perPixel), rows);
        if (walk > walkBudget)
            return false;
    }
    return true;
}
