#pragma once
// What FreeType's rasterisers spend drawing an outline, known before they
// draw it, and the bounds of that work: each picture's own, and the budget
// of an operation that draws many.
//
// Both rasterisers pass over a glyph's whole outline once for each band of
// rows they draw, so a picture costs its points for every row it covers. A
// row crowded with edges costs more: in black and white the edges crossing
// each row's centre are sorted again row by row (about c * c steps for c
// edges that cross one another); in greys the row's cells make the bands
// thin (the pool holds some 600 cells), and each band walks every segment
// reaching into it over all the rows the segment spans.
#include <cstdint>
#include <vector>

struct FT_BBox_;
struct FT_Outline_;

// The work of drawing the outline in a picture of `height` rows and `width`
// columns whose top edge is at pixel row `top` (y up), its points taking
// `perPixel` of their units to a pixel (64 for 26.6), in greys or in black
// and white (the most a number holds for a picture of more than 65,536
// rows). `rows` is scratch space. One pass over the points and one over
// the rows.
uint64_t RasterWork(const FT_Outline_& outline, int64_t perPixel, int64_t top, int64_t height, int64_t width,
                    bool grey, std::vector<int64_t>& rows);

// RasterWork of an outline in font units, `perPixel` of them to a pixel, in
// the picture of whole pixels its control box `box` covers.
uint64_t RasterWorkOfBox(const FT_Outline_& outline, const FT_BBox_& box, int64_t perPixel, bool grey,
                         std::vector<int64_t>& rows);

// The most one picture may cost: what the points of the largest glyph (32,767)
// would over its rows. A real glyph stays far within it.
uint64_t PictureWorkLimit(int64_t height);

// What keeping a picture of `area` pixels costs at a size of `pixels`: 64
// for each pixel of the size. A size's budget then holds a picture of a
// whole em-square for every 64 points of the budget, whatever the size, and
// far fewer pictures of glyphs that reach many em-heights each way.
uint64_t PictureAreaCost(uint64_t area, double pixels);

// The rendering budget of one size of a font whose outline budget is
// `outlineBudget`: those points, each covering the size's rows and two more.
// Above 256 pixels it grows in proportion to the size as well: a real
// glyph's pictures then take more and more bands in greys, each walking the
// segments reaching into it.
uint64_t SizeDrawingBudget(uint64_t outlineBudget, double pixels);
// The rendering budget of an operation that draws the outlines of a font at
// one size: that of a font file of as many bytes as its outlines hold points.
uint64_t FontDrawingBudget(uint64_t points, double pixels);

// The rendering work of an operation that draws many outlines: pictures are
// charged as they are drawn, and one that would pass what is left is not
// drawn (nor charged).
class CRasterWork
{
public:
    // `pixels`, the size drawn at, charges each picture's area as well.
    explicit CRasterWork(uint64_t budget, double pixels = 0) : mBudget(budget), mPixels(pixels) {}
    // False, and nothing charged, when the cost passes what is left.
    bool Charge(uint64_t cost);
    // What is left of the budget.
    uint64_t Left() const { return mBudget - mSpent; }
    // Charges a picture: its drawing's cost and, at a size, its area.
    bool ChargePicture(uint64_t cost, uint64_t area);
    // Raises the budget to `budget` when that is more: for a drawing that
    // learns its font's outlines as it draws them.
    void Raise(uint64_t budget) { mBudget = budget > mBudget ? budget : mBudget; }
    // How many pictures were refused.
    int32_t Refused() const { return mRefused; }

private:
    uint64_t mBudget;
    double mPixels;
    uint64_t mSpent = 0;
    int32_t mRefused = 0;
};

// While it lives, the outlines this thread's rasterisers draw are charged to
// the work (the innermost such scope's).
class StRasterWork
{
public:
    explicit StRasterWork(CRasterWork& work);
    ~StRasterWork();
    StRasterWork(const StRasterWork&) = delete;
    StRasterWork& operator=(const StRasterWork&) = delete;

private:
    CRasterWork* mOuter;
};

// Runs `draw` with its drawings charged to the work; true when the work
// refused a picture of it.
template <class Draw>
bool RefusedWithin(CRasterWork& work, Draw draw)
{
    const int32_t before = work.Refused();
    {
        const StRasterWork charged(work);
        draw();
    }
    return work.Refused() > before;
}

// Whether the rasterisers may draw the outline (26.6, relative to the
// picture's bottom-left corner) in a picture of the size: within its own
// limit and, under a StRasterWork, charged to that work.
bool ChargeRasterWork(const FT_Outline_& outline, int64_t height, int64_t width, bool grey);
