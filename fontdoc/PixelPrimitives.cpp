/*
 * Turns the inked pixels of a bitmap glyph into closed outline shapes. BuildPixelGlyph draws the
 * glyph into a work pixmap, walks its bounds and measures each pixel's darkness. Each pixel above
 * the paper limit then adds one shape to the same outline glyph: MakePixelPrimitive scales a fixed
 * shape by the darkness, while MakeLuminanceShape picks the shape itself from the darkness and the
 * direction found by EdgeDirection. The work pixmap is only scratch space and is emptied before
 * either return.
 */
#include "fontdoc/PixelPrimitives.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "bmpfont/CGlyph.h"
#include "core/Rounding.h"
#include "outline/bridge/COutlineContour.h"
#include "outline/engine/CONTOUR.h"
#include "outline/engine/GLYPH.h"
#include "pixmap/CPixMap.h"
#include "pixmap/RGBAColor.h"

namespace
{
constexpr int32_t kLightestInk = 25;     // darkness at or below this is paper
constexpr double kCircleKappa = 0.55197; // control distance of a quarter circle
constexpr double kHalfSqrt2 = 0.7071067811865476;
constexpr uint16_t kCircleCurveHeader = 0x3023;

// Saturates instead of wrapping: 40000 becomes 32767. The cast drops fractions, so callers round
// first.
int16_t Clamp16(double v) { return static_cast<int16_t>(std::clamp<double>(v, -32768.0, 32767.0)); }

// Places a shape drawn around the origin: it is turned first, then scaled along the font's axes,
// then moved to the pixel's centre. The offset is rounded before the centre is added, so it does
// not depend on where the pixel lies.
struct SPrimitiveFrame
{
    double cx = 0, cy = 0;    // centre
    double sx = 1, sy = 1;    // scales
    double cosA = 1, sinA = 0;

    SPOINT Map(double x, double y) const
    {
        const double x1 = x * cosA - y * sinA;
        const double y1 = y * cosA + x * sinA;
        return SPOINT{Clamp16(RoundHalfDown(RoundHalfDown(x1 * sx) + cx)),
                      Clamp16(RoundHalfDown(RoundHalfDown(y1 * sy) + cy))};
    }
};

// The points must match the header: one for a move or a line, three for kCircleCurveHeader.
void Append(CONTOUR& contour, uint16_t header, const SPOINT* points)
{
    NODEBUF node;
    node.Set(1, header, points);
    contour.AppendNode(node.bytes);
}

// A closed polygon: a move to the first point, lines to the others.
void Polygon(CONTOUR& contour, const std::vector<SPOINT>& points)
{
    for (size_t i = 0; i < points.size(); ++i)
        Append(contour, i == 0 ? NODE_MOVE : NODE_LINE, &points[i]);
}

void LocalPolygon(CONTOUR& contour, const SPrimitiveFrame& f, std::initializer_list<std::pair<double, double>> pts)
{
    std::vector<SPOINT> out;
    for (const auto& [x, y] : pts)
        out.push_back(f.Map(x, y));
    Polygon(contour, out);
}

// Unlike SPrimitiveFrame::Map this takes points already in font units, turns them about (cx, cy)
// without scaling, and rounds once. Positive angles turn counterclockwise, as y points upwards.
SPOINT RotatePixelPoint(double x, double y, double angle, double cx, double cy)
{
    const double c = std::cos(angle), s = std::sin(angle);
    return SPOINT{Clamp16(RoundHalfDown(cx + (x - cx) * c - (y - cy) * s)),
                  Clamp16(RoundHalfDown(cy + (y - cy) * c + (x - cx) * s))};
}
} // namespace

void MakePixelPrimitive(int32_t kind, int32_t x, int32_t y, int32_t inset, double horizontalScale,
                        double verticalScale, int32_t step, double angle, double width, CONTOUR& contour)
{
    if (kind < kPrimitiveSquares || kind > kPrimitiveXCrosses)
        return;
    const double h = step / 2.0;
    // s is half the shape's size, so a positive inset reaches beyond the pixel's cell. w is half
    // the bar's thickness: step 100 and width 20 give w = 10, a bar 20 units thick.
    const double s = h + inset;
    const double w = step * width / 200.0;
    // A corner moved by w2 in both x and y lies w away from a 45 degree line, so diagonal bands
    // get the same thickness as straight bars.
    const double w2 = w * kHalfSqrt2;
    SPrimitiveFrame f;
    f.cx = x * static_cast<double>(step) + h;
    f.cy = y * static_cast<double>(step) + h;
    f.sx = horizontalScale / 100.0;
    f.sy = verticalScale / 100.0;
    f.cosA = std::cos(angle);
    f.sinA = std::sin(angle);
    // The point order runs clockwise for circles, vertical bars and backslashes and
    // counterclockwise for the others. BuildPixelGlyph uses one kind for a whole glyph, so the
    // shapes within it agree.
    switch (kind)
    {
    case kPrimitiveSquares: LocalPolygon(contour, f, {{-s, -s}, {s, -s}, {s, s}, {-s, s}}); break;
    case kPrimitiveCircles:
    {
        // For s = 50, k is about 27.6: the first quarter goes from (-50, 0) to (0, 50) with
        // controls (-50, 27.6) and (-27.6, 50). The fourth ends at the start point, which closes
        // the circle.
        const double k = kCircleKappa * s;
        const SPOINT start = f.Map(-s, 0);
        Append(contour, NODE_MOVE, &start);
        // Each quarter: end point, first control, second control.
        const double quarters[4][6] = {{0, s, -s, k, -k, s},
                                       {s, 0, k, s, s, k},
                                       {0, -s, s, -k, k, -s},
                                       {-s, 0, -k, -s, -s, -k}};
        for (const auto& q : quarters)
        {
            const SPOINT p[3] = {f.Map(q[0], q[1]), f.Map(q[2], q[3]), f.Map(q[4], q[5])};
            Append(contour, kCircleCurveHeader, p);
        }
        break;
    }
    case kPrimitiveHorizontalLines: LocalPolygon(contour, f, {{-s, -w}, {s, -w}, {s, w}, {-s, w}}); break;
    case kPrimitiveVerticalLines: LocalPolygon(contour, f, {{-w, -s}, {-w, s}, {w, s}, {w, -s}}); break;
    case kPrimitiveSlashLines:
        LocalPolygon(contour, f, {{-s - w2, -s + w2}, {-s + w2, -s - w2}, {s + w2, s - w2}, {s - w2, s + w2}});
        break;
    case kPrimitiveBackslashLines:
        LocalPolygon(contour, f, {{s + w2, -s + w2}, {s - w2, -s - w2}, {-s - w2, s - w2}, {-s + w2, s + w2}});
        break;
    case kPrimitivePlusCrosses:
        LocalPolygon(contour, f,
                     {{-s, -w}, {-w, -w}, {-w, -s}, {w, -s}, {w, -w}, {s, -w}, {s, w}, {w, w}, {w, s}, {-w, s},
                      {-w, w}, {-s, w}});
        break;
    case kPrimitiveXCrosses:
        // The inner corners lie 2 * w2 from the centre, where the edges of the two bands cross;
        // for w = 10 that is about 14.1.
        LocalPolygon(contour, f,
                     {{-s - w2, -s + w2}, {-s + w2, -s - w2}, {0, -2 * w2}, {s - w2, -s - w2}, {s + w2, -s + w2},
                      {2 * w2, 0}, {s + w2, s - w2}, {s - w2, s + w2}, {0, 2 * w2}, {-s + w2, s + w2},
                      {-s - w2, s - w2}, {-2 * w2, 0}});
        break;
    default: break;
    }
}

// Weighs the neighbours with the Sobel kernels and gives the angle towards the darker side in
// steps of 45 degrees: 0 dark above, 2 right, 4 below, 6 left. Values -2 and 6 mean the same side.
// A flat neighbourhood has both sums at 0, where atan2 gives 0, hence 2.
int32_t EdgeDirection(const uint8_t darkness[3][3])
{
    static constexpr int kGx[3][3] = {{-1, 0, 1}, {-2, 0, 2}, {-1, 0, 1}};
    static constexpr int kGy[3][3] = {{-1, -2, -1}, {0, 0, 0}, {1, 2, 1}};
    double gx = 0, gy = 0;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
        {
            if (r == 1 && c == 1)
                continue;
            // Paper-level darkness counts as 0, so faint neighbours do not tilt the direction.
            const int e = darkness[r][c] <= kLightestInk ? 0 : darkness[r][c];
            gx += e / 255.0 * 0.5 * kGx[r][c];
            gy += e / 255.0 * 0.5 * kGy[r][c];
        }
    return static_cast<int32_t>(
        RoundHalfDown((std::atan2(gy / 3.0, gx / 3.0) + std::numbers::pi / 2) * 4.0 / std::numbers::pi));
}

void MakeLuminanceShape(int32_t x, int32_t y, int32_t inset, int32_t step, int32_t direction, int32_t darkness,
                        CONTOUR& contour)
{
    const double st = step;
    const double L = x * st - inset, R = (x + 1) * st + inset;
    const double B = y * st - inset, T = (y + 1) * st + inset;
    const double cx = x * st + st / 2.0, cy = y * st + st / 2.0;
    // The exponent below 1 lifts the middle tones and keeps both ends: 128 becomes 142, 0 and 255
    // stay.
    const double A = RoundHalfDown(255.0 * std::pow(darkness / 255.0, 0.85));
    // The shapes below are drawn at the cell's lower left corner or bottom edge, then turned so
    // that they lie on the dark side. Direction 5 (below left) gives 360 degrees and stays in
    // place; direction 1 gives 180 and lands at the upper right.
    const double t0 = direction * std::numbers::pi / 4 + 3 * std::numbers::pi / 4;
    auto shape = [&](std::initializer_list<std::pair<double, double>> pts, double angle) {
        std::vector<SPOINT> out;
        for (const auto& [px, py] : pts)
            out.push_back(RotatePixelPoint(px, py, angle, cx, cy));
        Polygon(contour, out);
    };
    if (A > 205)
        shape({{L, B}, {R, B}, {R, T}, {L, T}}, 0.0);
    else if (direction % 2 != 0)
    {
        if (A <= 128)
        {
            // The legs grow with the square root so that the area follows A: A = 32 gives e = 0.5,
            // a triangle of one eighth of the cell without inset; A = 128 gives half the cell.
            const double e = std::sqrt(A / 128.0);
            shape({{L, B}, {x * st + e * st, B}, {L, y * st + e * st}}, -t0);
        }
        else
        {
            // Starts from that half cell and moves the slanted edge outwards: A = 160 gives f =
            // 0.5, a square whose cut corner has legs of half a step.
            const double f = std::sqrt((A - 128.0) / 128.0);
            shape({{L, B}, {R, B}, {R, y * st + f * st}, {x * st + f * st, T}, {L, T}}, -t0);
        }
    }
    else
    {
        const double top = y * st + A / 255.0 * st;
        // Reached for even directions, so the angle is a multiple of 90 degrees and the bar stays
        // within its cell's square. Direction 4 leaves it at the bottom, direction 0 turns it to
        // the top.
        shape({{L, B}, {R, B}, {R, top}, {L, top}}, -(t0 + std::numbers::pi / 4));
    }
}

GLYPH* BuildPixelGlyph(CPixMap& work, CGlyph& glyph, int32_t kind, int32_t inset, int32_t horizontalScale,
                       int32_t verticalScale, int32_t step, double ratio, double rotation, double width,
                       int32_t overlap)
{
    (void)ratio;
    (void)rotation;
    glyph.GetPixMap(work, false);
    const SGlyphRect bounds = glyph.GetBoundsRect();
    auto result = std::make_unique<GLYPH>(1);
    for (size_t i = 0; i < glyph.GetUnicodes().values.size(); ++i)
        result->AddUnicode(glyph.GetUnicodes().values[i]);
    if (const std::string name = glyph.GetName(); !name.empty())
        result->SetName(name.c_str(), 1);
    // Multiplied in 64 bits, so the product cannot overflow before it is clamped.
    result->advances[0].x = Clamp16(static_cast<double>(static_cast<int64_t>(glyph.GetAdvance()) * step));
    // A glyph without pixels, such as a space, still returns with its advance, name and Unicode
    // values.
    if (!glyph.HasBitmap() || bounds.right <= bounds.left || bounds.bottom <= bounds.top)
    {
        work.SetData(nullptr, 0, 0, 0, 0, 0, false);
        return result.release();
    }
    const PixRect& wb = work.Bounds();
    // Pixels outside the pixmap count as paper, which lets the 3 x 3 neighbourhood reach past the
    // edge. The lambda reads the work pixmap, so it must not be called after that is emptied.
    auto darknessAt = [&](int32_t px, int32_t py) -> uint8_t {
        if (px < wb.left || px >= wb.right || py < wb.top || py >= wb.bottom)
            return 0;
        return ColorDarkness(work.GetPixelColor(px, py));
    };
    for (int32_t row = bounds.top; row < bounds.bottom; ++row)
        for (int32_t col = bounds.left; col < bounds.right; ++col)
        {
            const int32_t t = darknessAt(col, row);
            if (t <= kLightestInk)
                continue;
            // Bitmap rows count downwards, outline rows upwards: row -1 becomes 0, just above the
            // baseline, and row 0 becomes -1.
            const int32_t y = -1 - row;
            // In the other modes darkness shrinks the shape around its centre: at a scale of 100,
            // darkness 51 gives 20 percent.
            if (kind == kPrimitiveLuminance)
            {
                int32_t d = 0;
                // A fully dark pixel becomes a whole square whatever its direction, so the
                // neighbourhood is not read.
                if (t != 255)
                {
                    uint8_t m[3][3];
                    for (int r = 0; r < 3; ++r)
                        for (int c = 0; c < 3; ++c)
                            m[r][c] = darknessAt(col - 1 + c, row - 1 + r);
                    d = EdgeDirection(m);
                }
                MakeLuminanceShape(col, y, inset, step, d, t, *result);
            }
            else
                MakePixelPrimitive(kind, col, y, inset, t * horizontalScale / 255.0, t * verticalScale / 255.0, step,
                                   0.0, width, *result);
        }
    work.SetData(nullptr, 0, 0, 0, 0, 0, false);
    result->Trim(1);
    if (overlap && result->count > 0)
        result->RemoveOverlap(0x1000);
    return result.release();
}
