/*
 * Supplies the look and the geometry of a scale bar. MarkersImage paints a sheet of marks and tick
 * squares; BarStyleFor picks the mark size, sheet row, bands and ticks from the bar's length, so
 * its rows and sizes must agree with what is painted. BarHalfWidth and BarQuad give the area a bar
 * covers, and QuadMeetsRect tells whether that area overlaps a rectangle.
 */
#include "imageimport/ScaleBarArt.h"

#include <algorithm>
#include <cmath>

#include <QImage>

namespace
{
// Eleven marks, for tenths 0 to 10, at the larger size of 12 pixels: 11 * 12 = 132.
constexpr int32_t kMarkersWidth = 132;
constexpr int32_t kMarkersHeight = 25;
// Longer bars than these get the 12-pixel marks, marks at every tenth, and
// marks at tenths 0, 7 and 10; the shortest marked bar is above 8.
constexpr double kLargeMarksFrom = 130;
constexpr double kEveryTenthFrom = 80;
// Tenths 7 and 10 lie 0.3 of the bar apart, so 8-pixel marks there stay clear of each other once
// the bar is longer than 8 / 0.3, about 26.7.
constexpr double kThreeMarksFrom = 8 / 0.3;
constexpr double kEndMarksFrom = 8;
// Bars longer than this are banded with short ticks at every tenth; longer
// than the second have the long ticks at 0, 7 and 10.
constexpr double kBandsFrom = 56;
// The same reasoning with a spacing of 7 pixels: about 23.3.
constexpr double kThreeTicksFrom = 7 / 0.3;
constexpr int32_t kBands = 10;
constexpr double kShortestBand = 10;

// A mark of the given size: a disc at the ends and at the glyph height (7),
// a ring elsewhere.
void PaintMark(QImage& image, int32_t left, int32_t top, int32_t size, bool solid)
{
    // The centre falls between pixels for even sizes. Size 12 gives centre 5.5, outer radius 5.5
    // and inner radius 3.5; size 8 gives 3.5, 3.5 and 2.
    const double centre = (size - 1) / 2.0, outer = size / 2.0 - 0.5, inner = outer - (size > 8 ? 2.0 : 1.5);
    for (int32_t y = 0; y < size; ++y)
        for (int32_t x = 0; x < size; ++x) {
            const double r = std::hypot(x - centre, y - centre);
            if (r <= outer && (solid || r > inner))
                image.setPixel(left + x, top + y, qRgb(0, 0, 0));
        }
}

QImage MarkersImage()
{
    QImage image(kMarkersWidth, kMarkersHeight, QImage::Format_RGB32);
    image.fill(qRgb(255, 255, 255));
    for (int32_t tenth = 0; tenth <= 10; ++tenth) {
        const bool solid = tenth == 0 || tenth == 7 || tenth == 10;
        // The mark of a tenth starts at tenth times the mark size, so a drawer can find its column
        // from the style's markSize.
        PaintMark(image, tenth * 12, kLargeMarkRow, 12, solid);
        PaintMark(image, tenth * 8, kSmallMarkRow, 8, solid);
    }
    // The two tick squares share a row, the short one starting right after the long one.
    for (int32_t y = 0; y < kLongTickSquare; ++y)
        for (int32_t x = 0; x < kLongTickSquare; ++x)
            image.setPixel(x, kSquareMarkRow + y, qRgb(0, 0, 0));
    for (int32_t y = 0; y < kShortTickSquare; ++y)
        for (int32_t x = 0; x < kShortTickSquare; ++x)
            image.setPixel(kLongTickSquare + x, kSquareMarkRow + y, qRgb(0, 0, 0));
    return image;
}

double Dot(SBarPoint p, double ax, double ay) { return p.x * ax + p.y * ay; }
} // namespace

SBarStyle BarStyleFor(double d)
{
    SBarStyle style;
    // A length of 20 has 8-pixel marks at the ends, 50 adds the one at tenth 7, 100 has them at
    // every tenth, and 150 has 12-pixel ones at every tenth.
    if (d > kEndMarksFrom) {
        style.markSize = d > kLargeMarksFrom ? 12 : 8;
        style.markRow = d > kLargeMarksFrom ? kLargeMarkRow : kSmallMarkRow;
        const bool every = d > kEveryTenthFrom;
        for (int32_t i = 0; i <= 10; ++i)
            style.markAt[i] = every || i == 0 || i == 10 || (d > kThreeMarksFrom && i == 7);
    }
    if (d > kBandsFrom) {
        style.bands = kBands;
        // Only bars with large marks get finer bands, doubled while the halved band stays longer
        // than 10. A length of 250 gives 20 bands of 12.5, as 40 would be 6.25 each; a length of
        // 200 stays at 10.
        if (style.markSize == 12)
            while (d / (style.bands * 2) > kShortestBand)
                style.bands *= 2;
        style.shortTicks = true;
    }
    // This runs after the banding step because shortTicks puts a tick at every tenth.
    for (int32_t i = 0; i <= 10; ++i)
        style.tickAt[i] = i == 0 || i == 10 || (i == 7 && d > kThreeTicksFrom) || style.shortTicks;
    return style;
}

double BarHalfWidth(const SBarStyle& style) { return (style.markSize + 5) / 2.0 + 7; }

std::array<SBarPoint, 4> BarQuad(SBarPoint a, SBarPoint b, double halfWidth)
{
    const double d = std::hypot(b.x - a.x, b.y - a.y);
    // The offset is the bar's direction turned by a right angle and scaled to halfWidth. From
    // (0,0) to (10,0) with 5 it is (0,5), giving the corners (0,5), (10,5), (10,-5), (0,-5). A bar
    // of no length avoids the division by zero and gets a horizontal offset.
    const double nx = d > 0 ? -(b.y - a.y) / d * halfWidth : halfWidth;
    const double ny = d > 0 ? (b.x - a.x) / d * halfWidth : 0;
    return {SBarPoint{a.x + nx, a.y + ny}, SBarPoint{b.x + nx, b.y + ny},
            SBarPoint{b.x - nx, b.y - ny}, SBarPoint{a.x - nx, a.y - ny}};
}

bool QuadMeetsRect(const std::array<SBarPoint, 4>& quad, const RECT& r)
{
    if (r.right <= r.left || r.bottom <= r.top)
        return false;
    const std::array<SBarPoint, 4> box{SBarPoint{double(r.left), double(r.top)},
                                               SBarPoint{double(r.right), double(r.top)},
                                               SBarPoint{double(r.right), double(r.bottom)},
                                               SBarPoint{double(r.left), double(r.bottom)}};
    // Separating axes: the rectangle's two and the quadrilateral's two.
    const double axes[4][2] = {{1, 0},
                               {0, 1},
                               {quad[1].x - quad[0].x, quad[1].y - quad[0].y},
                               {quad[3].x - quad[0].x, quad[3].y - quad[0].y}};
    for (const auto& axis : axes) {
        // A bar of no length has one side of zero. All points would project to 0 on that axis and
        // the test below would wrongly report a gap.
        if (axis[0] == 0 && axis[1] == 0)
            continue;
        double qMin = INFINITY, qMax = -INFINITY, bMin = INFINITY, bMax = -INFINITY;
        for (const SBarPoint& p : quad) {
            qMin = std::min(qMin, Dot(p, axis[0], axis[1]));
            qMax = std::max(qMax, Dot(p, axis[0], axis[1]));
        }
        for (const SBarPoint& p : box) {
            bMin = std::min(bMin, Dot(p, axis[0], axis[1]));
            bMax = std::max(bMax, Dot(p, axis[0], axis[1]));
        }
        // A gap on one axis proves the shapes apart. Shapes that merely touch count as apart,
        // since equal limits pass this test.
        if (qMax <= bMin || bMax <= qMin)
            return false;
    }
    return true;
}

HBITMAP ScaleBarMarkers()
{
    // The sheet is built on the first call and the same handle is returned from then on, so
    // callers must not delete it.
    static HBITMAP markers = CreateBitmapFromImage(MarkersImage());
    return markers;
}
