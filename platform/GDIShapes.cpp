// Lines, shapes and paths: pens with their mix modes and dash patterns,
// filled shapes with the current brush, polygon scan conversion.
#include <algorithm>
#include <cmath>
#include <functional>

#include "platform/GDI.h"

namespace {

// Dash patterns of one-pixel pens: on, off, on, off ... lengths.
const std::vector<int>& DashPattern(int style)
{
    // An empty pattern stands for a solid line. It is also what an unlisted style gets, so callers
    // test empty() before using a pattern. In the others, even indices are lengths drawn and odd
    // ones are gaps.
    static const std::vector<int> none;
    static const std::vector<int> dash = {18, 6};
    static const std::vector<int> dot = {3, 3};
    static const std::vector<int> dashDot = {9, 6, 3, 6};
    static const std::vector<int> dashDotDot = {9, 3, 3, 3, 3, 3};
    switch (style) {
    case PS_DASH: return dash;
    case PS_DOT: return dot;
    case PS_DASHDOT: return dashDot;
    case PS_DASHDOTDOT: return dashDotDot;
    default: return none;
    }
}

// Reduces the step to a position within one pattern cycle, then walks the runs until it falls
// inside one. With {18, 6}, step 44 becomes 44 % 24 = 20, passes the first run with 2 left over,
// and lands in the gap, so the answer is false. The pattern must not be empty, since its total is
// the divisor.
bool DashOn(const std::vector<int>& pattern, int64_t step)
{
    int total = 0;
    for (int n : pattern)
        total += n;
    int pos = int(step % total);
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (pos < pattern[i])
            return (i % 2) == 0;
        pos -= pattern[i];
    }
    return true;
}

struct LinePoint
{
    QPoint p;
    int64_t step; // position along the whole stroke, for dash patterns
};

// Pixels of a one-pixel line from a to b, b excluded, that lie inside keep;
// answers the line's whole pixel count.
int64_t LinePixels(QPoint a, QPoint b, const QRect& keep, int64_t base, std::vector<LinePoint>& out)
{
    // Widened before subtracting, because the distance between two int coordinates can exceed the
    // int range.
    const int64_t dx = std::abs(int64_t(b.x()) - a.x()), dy = std::abs(int64_t(b.y()) - a.y());
    const int sx = b.x() >= a.x() ? 1 : -1, sy = b.y() >= a.y() ? 1 : -1;
    // One pixel is produced per step on the longer axis. Coinciding points give n = 0, so neither
    // lambda below runs and their divisions by dx or dy are not reached.
    const int64_t n = std::max(dx, dy);
    auto x = [&](int64_t i) {
        return dx >= dy ? a.x() + sx * i : a.x() + sx * ((2 * i * dx + dy - 1) / (2 * dy));
    };
    // On the shorter axis the offset is rounded to the nearest pixel, with exact halves staying on
    // the side of a. For dx = 4, dy = 2 the steps 0 to 3 give (4i + 3) / 8 = 0, 0, 1, 1. The
    // lambda for x mirrors this for steep lines.
    auto y = [&](int64_t i) {
        return dx >= dy ? a.y() + sy * ((2 * i * dy + dx - 1) / (2 * dx)) : a.y() + sy * i;
    };
    // Both coordinates move monotonically with i: find the steps whose
    // coordinate lies in [lo, hi] by bisection.
    auto first = [&](auto&& pred) {
        // Finds the lowest step in [0, n) that satisfies pred, or n when none does. pred must
        // switch from false to true at most once over the range.
        int64_t l = 0, h = n;
        while (l < h) {
            int64_t m = l + (h - l) / 2;
            if (pred(m))
                h = m;
            else
                l = m + 1;
        }
        return l;
    };
    // Sets from to the first step inside the limits and to to the first step beyond them. A
    // falling coordinate enters through hi and leaves through lo, so the two tests swap roles with
    // the direction.
    auto span = [&](auto&& coord, int dir, int64_t lo, int64_t hi, int64_t& from, int64_t& to) {
        if (dir > 0) {
            from = first([&](int64_t i) { return coord(i) >= lo; });
            to = first([&](int64_t i) { return coord(i) > hi; });
        } else {
            from = first([&](int64_t i) { return coord(i) <= hi; });
            to = first([&](int64_t i) { return coord(i) < lo; });
        }
    };
    int64_t xf, xt, yf, yt;
    span(x, sx, keep.left(), keep.right(), xf, xt);
    span(y, sy, keep.top(), keep.bottom(), yf, yt);
    // A pixel is kept only where both the column range and the row range admit it. Clipping by
    // step range keeps very long lines from visiting pixels far off the image.
    for (int64_t i = std::max(xf, yf); i < std::min(xt, yt); ++i)
        out.push_back(LinePoint{QPoint(int(x(i)), int(y(i))), base + i});
    // The unclipped count is returned so that the dash position advances over hidden pixels too,
    // and the pattern does not shift when part of a line falls outside.
    return n;
}

class Drawer
{
public:
    // The destructor calls GdiEnd only after GdiBegin succeeded, so users must check ok before
    // touching t. dc has to stay declared before t and ok, because it is initialised first and
    // then used to fill them.
    explicit Drawer(HDC h) : dc(GdiValidDC(h)) { ok = dc && GdiBegin(dc, t); }
    ~Drawer()
    {
        if (ok)
            GdiEnd(dc, t, changed);
    }
    GdiDC* dc;
    GdiTarget t;
    bool ok = false;
    // Set by each pixel write made through this class and handed to GdiEnd, which thereby learns
    // whether the target was modified.
    bool changed = false;

    // Combines the colour with what is already there, so calling it twice for one pixel applies
    // the mix twice; under an XOR mode the second call would undo the first. Callers that could
    // revisit pixels have to filter them first.
    void MixPixel(int x, int y, uint32_t color)
    {
        if (!t.Contains(x, y))
            return;
        t.Put(x, y, GdiRop2(dc->s.rop2, color, t.Get(x, y)));
        changed = true;
    }

    // Strokes the polyline with the pen; closed adds the closing segment.
    void Stroke(const std::vector<QPoint>& pts, bool closed, bool continueStyle = false)
    {
        const GdiPen* pen = dc->s.pen.get();
        if (!pen || pen->style == PS_NULL || pts.empty())
            return;
        // Width 0 is treated as 1, and the upper bound limits the work per stamp.
        const int w = std::min(std::max(pen->width, 1), 256);
        // The margin of w keeps line points that lie just off the image but whose round stamp
        // still reaches into it.
        const QRect keep = t.image->rect().adjusted(-w, -w, w, w);
        if (!continueStyle)
            dc->styleStep = 0;
        // Steps are numbered from where the previous stroke stopped when continueStyle is set,
        // otherwise from 0. Each segment then starts at base plus the steps before it, so dashes
        // run unbroken around corners.
        const int64_t base = dc->styleStep;
        std::vector<LinePoint> line;
        int64_t steps = 0;
        for (size_t i = 0; i + 1 < pts.size(); ++i)
            steps += LinePixels(pts[i], pts[i + 1], keep, base + steps, line);
        // Since segments leave out their end point, the closing segment stops just before the
        // first vertex and no vertex is drawn twice by adjoining segments.
        if (closed && pts.size() > 1)
            steps += LinePixels(pts.back(), pts.front(), keep, base + steps, line);
        // Capped so the stored int cannot overflow, however long a chain of continued strokes
        // becomes.
        dc->styleStep = int(std::min<int64_t>(base + steps, INT32_MAX / 2));
        const uint32_t penColor = Color(pen->color);
        // Dash patterns apply only here; wider pens are stroked solid. In an open thin line the
        // last point stays undrawn, which lets a following LineTo start on that pixel without
        // mixing it twice.
        if (pen->width <= 1) {
            const auto& pattern = DashPattern(pen->style);
            for (const LinePoint& lp : line) {
                bool on = pattern.empty() || DashOn(pattern, lp.step);
                if (on)
                    MixPixel(lp.p.x(), lp.p.y(), penColor);
                else if (dc->s.bkMode == OPAQUE)
                    MixPixel(lp.p.x(), lp.p.y(), Color(dc->s.bk));
            }
            return;
        }
        // Wide pens: round stamps along the line, both ends included, each
        // pixel mixed once.
        if (!closed && keep.contains(pts.back()))
            line.push_back(LinePoint{pts.back(), 0});
        const int W = t.image->width(), H = t.image->height();
        // One flag per image pixel. Neighbouring stamps overlap heavily, and without the flags the
        // mix mode would be applied again at every overlap.
        std::vector<uint8_t> done(size_t(W) * size_t(H), 0);
        const double r2 = (w / 2.0) * (w / 2.0);
        // The stamp covers exactly w offsets: -1 to 1 for width 3, and -2 to 1 for width 4.
        const int lo = -(w / 2), hi = lo + w - 1;
        for (const LinePoint& lp : line) {
            const QPoint p = lp.p;
            // Offsets are limited to the image so that the index into done stays in range, even
            // for points kept in the margin outside it.
            const int oyFrom = std::max(lo, -p.y()), oyTo = std::min(hi, H - 1 - p.y());
            const int oxFrom = std::max(lo, -p.x()), oxTo = std::min(hi, W - 1 - p.x());
            for (int oy = oyFrom; oy <= oyTo; ++oy)
                for (int ox = oxFrom; ox <= oxTo; ++ox) {
                    // Even widths have their centre between pixels, hence the half-pixel shift.
                    // For w = 4 the offsets become -1.5 to 1.5 and the limit is 4.25, so the
                    // corners at 4.5 are dropped while (1.5, 0.5) at 2.5 stays.
                    double cx = ox + (w % 2 ? 0 : 0.5), cy = oy + (w % 2 ? 0 : 0.5);
                    if (cx * cx + cy * cy > r2 + 0.25)
                        continue;
                    const int X = p.x() + ox, Y = p.y() + oy;
                    uint8_t& seen = done[size_t(Y) * size_t(W) + size_t(X)];
                    if (!seen) {
                        seen = 1;
                        MixPixel(X, Y, penColor);
                    }
                }
        }
    }

    // Converts to the target's pixel form, reducing to the monochrome value when the target is
    // mono, so that mixing works on like values.
    uint32_t Color(COLORREF c) const
    {
        uint32_t p = GdiPixel(c);
        return t.mono ? GdiMonoOf(p) : p;
    }

    // Fills pixels of the given horizontal spans with the brush.
    void FillSpans(const std::vector<QRect>& spans)
    {
        const GdiBrush* brush = dc->s.brush.get();
        if (!brush || brush->style == BS_NULL)
            return;
        // Spans must not overlap one another, because each visit mixes the brush with the current
        // pixel again.
        for (const QRect& s : spans)
            for (const QRect& c : t.clip) {
                // A span that misses the clip rectangle gives an empty QRect, whose bottom lies
                // above its top, so the loops do not run.
                QRect r = s & c;
                for (int y = r.top(); y <= r.bottom(); ++y)
                    for (int x = r.left(); x <= r.right(); ++x) {
                        uint32_t p;
                        // A false answer means the brush leaves this pixel untouched, so the
                        // target keeps its content there.
                        if (!GdiBrushPixel(*dc, *brush, t.mono, x, y, p))
                            continue;
                        t.Put(x, y, GdiRop2(dc->s.rop2, p, t.Get(x, y)));
                        changed = true;
                    }
            }
    }
};

// Horizontal spans of the pixels whose centres lie inside the polygons.
std::vector<QRect> PolygonSpans(const std::vector<std::vector<QPoint>>& polys, int fillMode,
                                int rowFrom = INT32_MIN, int rowTo = INT32_MAX)
{
    // Edges are stored with y0 < y1; dir remembers the original direction, 1 for downwards and -1
    // for upwards, which the winding count needs.
    struct Edge
    {
        double x0, y0, x1, y1;
        int dir;
    };
    std::vector<Edge> edges;
    int ymin = INT32_MAX, ymax = INT32_MIN;
    for (const auto& poly : polys) {
        const size_t n = poly.size();
        for (size_t i = 0; i < n; ++i) {
            // The modulo joins the last point back to the first, so open point lists are filled as
            // if closed.
            QPoint a = poly[i], b = poly[(i + 1) % n];
            // Horizontal edges cross no scan row, and leaving them out also avoids a division by
            // zero in the crossing formula.
            if (a.y() == b.y())
                continue;
            int dir = b.y() > a.y() ? 1 : -1;
            if (dir < 0)
                std::swap(a, b);
            edges.push_back(Edge{double(a.x()), double(a.y()), double(b.x()), double(b.y()), dir});
            ymin = std::min(ymin, a.y());
            ymax = std::max(ymax, b.y());
        }
    }
    std::vector<QRect> spans;
    if (edges.empty())
        return spans;
    ymin = std::max(ymin, rowFrom);
    ymax = std::min(ymax, rowTo);
    // At most 65536 rows are scanned, which bounds the work for callers that pass no row limits.
    // The sum is made in 64 bits so it cannot overflow.
    ymax = int(std::min<int64_t>(ymax, int64_t(ymin) + (1 << 16)));
    std::vector<std::pair<double, int>> xs;
    for (int y = ymin; y < ymax; ++y) {
        xs.clear();
        // The upper end counts and the lower end does not, so a vertex shared by two consecutive
        // downward edges yields one crossing, not two.
        for (const Edge& e : edges)
            if (e.y0 <= y && y < e.y1)
                xs.emplace_back(e.x0 + (y - e.y0) * (e.x1 - e.x0) / (e.y1 - e.y0), e.dir);
        std::sort(xs.begin(), xs.end());
        int winding = 0;
        for (size_t i = 0; i + 1 < xs.size(); ++i) {
            winding += xs[i].second;
            // In WINDING mode a stretch is filled while the signed crossings do not cancel out;
            // otherwise every second stretch is filled. A same-direction inner polygon is
            // therefore filled in the first case and becomes a hole in the second.
            bool inside = fillMode == WINDING ? winding != 0 : (i % 2) == 0;
            if (!inside)
                continue;
            // The left crossing is included and the right one excluded. Crossings at 2.5 and 6
            // give pixels 3 to 5, and a shape starting at 6 takes over from there, so adjoining
            // spans share no pixel.
            int from = int(std::ceil(xs[i].first)), to = int(std::ceil(xs[i + 1].first)) - 1;
            if (to >= from)
                spans.emplace_back(from, y, to - from + 1, 1);
        }
    }
    return spans;
}

// Spans and outline of a shape given by a test of pixel centres inside
// [l, r) x [t, b).
// Only pixels inside area are visited.
void ShapePixels(const QRect& box, const QRect& area, const std::function<bool(double, double)>& inside,
                 std::vector<QRect>& interior, std::vector<QPoint>& outline)
{
    // Neighbours are tested against the full box, not the visited area. A shape cut off by the
    // image border therefore gets no false outline along the cut.
    auto in = [&](int x, int y) {
        return box.contains(x, y) && inside(x + 0.5, y + 0.5);
    };
    const QRect visit = box & area;
    if (visit.isEmpty())
        return;
    for (int y = visit.top(); y <= visit.bottom(); ++y) {
        int runStart = INT32_MIN;
        // Runs one column past the visible area, where isIn is false, so that a run still open at
        // the right border gets closed and stored.
        for (int x = visit.left(); x <= visit.right() + 1; ++x) {
            bool isIn = x <= visit.right() && in(x, y);
            // A pixel belongs to the outline when one of its four direct neighbours is outside.
            // Outline and interior stay disjoint: a 4 by 3 rectangle has 10 outline pixels and one
            // interior run of 2.
            bool edge = isIn && (!in(x - 1, y) || !in(x + 1, y) || !in(x, y - 1) || !in(x, y + 1));
            if (edge)
                outline.emplace_back(x, y);
            bool interiorPixel = isIn && !edge;
            if (interiorPixel && runStart == INT32_MIN)
                runStart = x;
            if (!interiorPixel && runStart != INT32_MIN) {
                interior.emplace_back(runStart, y, x - runStart, 1);
                runStart = INT32_MIN;
            }
        }
    }
}

QRect NormalRect(const GdiDC& dc, int left, int top, int right, int bottom)
{
    // Corners may come in any order, and the mapping may flip them, so they are sorted after
    // conversion. Device corners (10, 5) and (2, 9) give columns 2 to 9 and rows 5 to 8. Each side
    // is limited to 65536 pixels.
    QPoint a = GdiToDevice(dc, left, top), b = GdiToDevice(dc, right, bottom);
    int l = std::min(a.x(), b.x()), r = std::max(a.x(), b.x());
    int t = std::min(a.y(), b.y()), btm = std::max(a.y(), b.y());
    r = std::min<int64_t>(r, int64_t(l) + (1 << 16));
    btm = std::min<int64_t>(btm, int64_t(t) + (1 << 16));
    return QRect(l, t, r - l, btm - t);
}

bool NullPen(const GdiDC& dc)
{
    return !dc.s.pen || dc.s.pen->style == PS_NULL;
}

void AddFigurePoint(GdiDC& dc, QPoint p, bool newFigure)
{
    // Once the last figure is closed, further points must not extend it, so a new one is opened
    // even if the caller did not ask for it.
    if (newFigure || dc.figures.empty() || dc.figures.back().closed)
        dc.figures.push_back(GdiFigure{});
    dc.figures.back().points.push_back(p);
}

void AddClosedFigure(GdiDC& dc, const std::vector<QPoint>& pts)
{
    dc.figures.push_back(GdiFigure{pts, true});
}

// Points along a cubic Bézier from p0 (excluded) to p3 (included).
void FlattenBezier(QPoint p0, QPoint p1, QPoint p2, QPoint p3, std::vector<QPoint>& out)
{
    double len = std::hypot(p1.x() - p0.x(), p1.y() - p0.y()) + std::hypot(p2.x() - p1.x(), p2.y() - p1.y()) +
                 std::hypot(p3.x() - p2.x(), p3.y() - p2.y());
    // About one step for every two pixels of control polygon length, which is at least the curve's
    // own length. A length of 300 gives 150 steps; the clamp keeps at least one step and at most
    // 1000.
    int n = std::clamp(int(len / 2), 1, 1000);
    for (int i = 1; i <= n; ++i) {
        double t = double(i) / n, u = 1 - t;
        double x = u * u * u * p0.x() + 3 * u * u * t * p1.x() + 3 * u * t * t * p2.x() + t * t * t * p3.x();
        double y = u * u * u * p0.y() + 3 * u * u * t * p1.y() + 3 * u * t * t * p2.y() + t * t * t * p3.y();
        QPoint q(int(std::lround(x)), int(std::lround(y)));
        // Rounding can map neighbouring steps to the same pixel. Dropping repeats also removes the
        // joint when consecutive curves are appended to one list.
        if (out.empty() || out.back() != q)
            out.push_back(q);
    }
    if (out.empty() || out.back() != p3)
        out.push_back(p3);
}

std::vector<QPoint> EllipsePolygon(const QRect& box)
{
    std::vector<QPoint> pts;
    const double cx = box.left() + box.width() / 2.0, cy = box.top() + box.height() / 2.0;
    const double a = box.width() / 2.0, b = box.height() / 2.0;
    // The point count follows width plus height: a 9 by 9 box gets 18 points, small boxes at least
    // 8 and large ones at most 720.
    const int n = std::clamp(int((a + b) * 2), 8, 720);
    for (int i = 0; i < n; ++i) {
        double t = 2 * M_PI * i / n;
        pts.emplace_back(int(std::lround(cx + a * std::cos(t))), int(std::lround(cy + b * std::sin(t))));
    }
    return pts;
}

} // namespace

QRegion GdiPolygonRegion(const std::vector<std::vector<QPoint>>& polygons, int fillMode)
{
    std::vector<QRect> spans = PolygonSpans(polygons, fillMode);
    QRegion r;
    // PolygonSpans delivers rows from top to bottom and spans from left to right, the sorted order
    // that setRects relies on. With no spans the region stays empty.
    if (!spans.empty())
        r.setRects(spans.data(), int(spans.size()));
    return r;
}

// ---------------------------------------------------------------- lines

BOOL MoveToEx(HDC h, int x, int y, POINT* previous)
{
    GdiDC* dc = GdiValidDC(h);
    if (!dc)
        return FALSE;
    if (previous)
        *previous = POINT{dc->s.cur.x(), dc->s.cur.y()};
    // The current position is kept in the caller's coordinates and converted at each use, so a
    // later change of mapping affects where the next line starts.
    dc->s.cur = QPoint(x, y);
    dc->styleStep = 0;
    if (dc->inPath)
        AddFigurePoint(*dc, GdiToDevice(*dc, x, y), true);
    return TRUE;
}

BOOL GetCurrentPositionEx(HDC h, POINT* point)
{
    GdiDC* dc = GdiValidDC(h);
    if (!dc || !point)
        return FALSE;
    *point = POINT{dc->s.cur.x(), dc->s.cur.y()};
    return TRUE;
}

BOOL LineTo(HDC h, int x, int y)
{
    GdiDC* dc = GdiValidDC(h);
    if (!dc)
        return FALSE;
    const QPoint from = GdiToDevice(*dc, dc->s.cur.x(), dc->s.cur.y()), to = GdiToDevice(*dc, x, y);
    // The position moves before any drawing, so it also advances while recording a path or when
    // the target cannot be opened.
    dc->s.cur = QPoint(x, y);
    if (dc->inPath) {
        // With no open figure to extend, the line's own start point must be recorded first, or the
        // segment would be lost.
        if (dc->figures.empty() || dc->figures.back().closed)
            AddFigurePoint(*dc, from, true);
        AddFigurePoint(*dc, to, false);
        return TRUE;
    }
    Drawer d(h);
    // Continues the dash position, so a chain of LineTo calls shows the same pattern as one long
    // stroke. MoveToEx resets it.
    if (d.ok)
        d.Stroke({from, to}, false, true);
    return TRUE;
}

BOOL Polyline(HDC h, const POINT* points, int count)
{
    GdiDC* dc = GdiValidDC(h);
    if (!dc || !points || count < 2)
        return FALSE;
    std::vector<QPoint> pts;
    for (int i = 0; i < count; ++i)
        pts.push_back(GdiToDevice(*dc, points[i].x, points[i].y));
    if (dc->inPath) {
        for (size_t i = 0; i < pts.size(); ++i)
            AddFigurePoint(*dc, pts[i], i == 0);
        return TRUE;
    }
    Drawer d(h);
    if (d.ok)
        d.Stroke(pts, false);
    return TRUE;
}

BOOL PolylineTo(HDC h, const POINT* points, DWORD count)
{
    GdiDC* dc = GdiValidDC(h);
    if (!dc || !points)
        return FALSE;
    // Going through LineTo gives path recording, the current position and dash continuity for each
    // point. A count of 0 succeeds without drawing.
    for (DWORD i = 0; i < count; ++i)
        LineTo(h, points[i].x, points[i].y);
    return TRUE;
}

BOOL PolyPolyline(HDC h, const POINT* points, const DWORD* counts, DWORD polylines)
{
    if (!GdiValidDC(h) || !points || !counts)
        return FALSE;
    const POINT* p = points;
    for (DWORD i = 0; i < polylines; ++i) {
        // Counts are checked as the loop reaches them, so polylines ahead of a bad count have
        // already been drawn or recorded when FALSE is returned. The upper limit keeps the cast to
        // int from turning negative.
        if (counts[i] < 2 || counts[i] > 0x7FFFFFFF)
            return FALSE;
        Polyline(h, p, int(counts[i]));
        p += counts[i];
    }
    return TRUE;
}

static BOOL Bezier(HDC h, const POINT* points, DWORD count, bool fromCurrent)
{
    GdiDC* dc = GdiValidDC(h);
    if (!dc || !points)
        return FALSE;
    std::vector<QPoint> in;
    if (fromCurrent)
        in.push_back(GdiToDevice(*dc, dc->s.cur.x(), dc->s.cur.y()));
    for (DWORD i = 0; i < count; ++i)
        in.push_back(GdiToDevice(*dc, points[i].x, points[i].y));
    // One start point plus three points per curve are needed: 4, 7, 10 and so on. When starting
    // from the current position, that supplies the first, so count must be 3, 6, 9.
    if (in.size() < 4 || (in.size() - 1) % 3 != 0)
        return FALSE;
    std::vector<QPoint> pts{in[0]};
    for (size_t i = 0; i + 3 < in.size(); i += 3)
        FlattenBezier(in[i], in[i + 1], in[i + 2], in[i + 3], pts);
    // The size check above guarantees a count of at least 3 here, so the index is valid.
    if (fromCurrent)
        dc->s.cur = QPoint(points[count - 1].x, points[count - 1].y);
    if (dc->inPath) {
        // When an open figure is being continued, the curve's start is taken to be its last point
        // already, so index 0 is skipped to avoid recording it twice.
        bool fresh = !fromCurrent || dc->figures.empty() || dc->figures.back().closed;
        for (size_t i = 0; i < pts.size(); ++i)
            if (i > 0 || fresh)
                AddFigurePoint(*dc, pts[i], i == 0 && fresh);
        return TRUE;
    }
    Drawer d(h);
    if (d.ok)
        d.Stroke(pts, false, fromCurrent);
    return TRUE;
}

BOOL PolyBezier(HDC h, const POINT* points, DWORD count)
{
    return Bezier(h, points, count, false);
}

BOOL PolyBezierTo(HDC h, const POINT* points, DWORD count)
{
    return Bezier(h, points, count, true);
}

// ---------------------------------------------------------------- shapes

static BOOL FilledPolygons(HDC h, const std::vector<std::vector<QPoint>>& polys)
{
    GdiDC* dc = GdiValidDC(h);
    if (!dc)
        return FALSE;
    if (dc->inPath) {
        for (const auto& p : polys)
            AddClosedFigure(*dc, p);
        return TRUE;
    }
    Drawer d(h);
    if (!d.ok)
        return TRUE;
    // All polygons are filled in one scan so that overlaps follow the fill mode across them.
    // Outlines come afterwards, on top of the fill.
    d.FillSpans(PolygonSpans(polys, dc->s.polyFill, 0, d.t.image->height()));
    for (const auto& p : polys)
        d.Stroke(p, true);
    return TRUE;
}

BOOL Polygon(HDC h, const POINT* points, int count)
{
    GdiDC* dc = GdiValidDC(h);
    if (!dc || !points || count < 2)
        return FALSE;
    std::vector<QPoint> pts;
    for (int i = 0; i < count; ++i)
        pts.push_back(GdiToDevice(*dc, points[i].x, points[i].y));
    return FilledPolygons(h, {pts});
}

BOOL PolyPolygon(HDC h, const POINT* points, const INT* counts, int polygons)
{
    GdiDC* dc = GdiValidDC(h);
    if (!dc || !points || !counts || polygons < 1)
        return FALSE;
    std::vector<std::vector<QPoint>> polys;
    const POINT* p = points;
    for (int i = 0; i < polygons; ++i) {
        // Every count is checked before anything is drawn or recorded, so a bad one leaves the
        // target and the path unchanged.
        if (counts[i] < 2)
            return FALSE;
        std::vector<QPoint> pts;
        for (int k = 0; k < counts[i]; ++k)
            pts.push_back(GdiToDevice(*dc, p[k].x, p[k].y));
        p += counts[i];
        polys.push_back(std::move(pts));
    }
    return FilledPolygons(h, polys);
}

// Rectangle-bounded shapes: a pen outlines the pixels of [l, r) x [t, b);
// without a pen the fill covers [l, r - 1) x [t, b - 1).
static BOOL BoxShape(HDC h, int left, int top, int right, int bottom,
                     const std::function<bool(const QRect&, double, double)>& inside,
                     const std::function<std::vector<QPoint>(const QRect&)>& pathShape)
{
    GdiDC* dc = GdiValidDC(h);
    if (!dc)
        return FALSE;
    QRect box = NormalRect(*dc, left, top, right, bottom);
    // Path recording comes before the null-pen adjustment, since the pen matters only once the
    // path is used.
    if (dc->inPath) {
        AddClosedFigure(*dc, pathShape(box));
        return TRUE;
    }
    const bool nullPen = NullPen(*dc);
    if (nullPen)
        box.adjust(0, 0, -1, -1);
    // A shape with no area is not an error: it draws nothing and reports success.
    if (box.width() <= 0 || box.height() <= 0)
        return TRUE;
    Drawer d(h);
    if (!d.ok)
        return TRUE;
    std::vector<QRect> interior;
    std::vector<QPoint> outline;
    ShapePixels(box, d.t.image->rect(), [&](double x, double y) { return inside(box, x, y); }, interior,
                outline);
    const GdiPen* pen = dc->s.pen.get();
    // The nullPen test must come first, as pen may be null in that case. Here the brush also
    // covers the outline pixels, and a wide pen is then stroked over them.
    if (nullPen || pen->width > 1) {
        for (const QPoint& p : outline)
            interior.emplace_back(p.x(), p.y(), 1, 1);
        d.FillSpans(interior);
        if (!nullPen)
            d.Stroke(pathShape(box), true);
        return TRUE;
    }
    d.FillSpans(interior);
    const auto& pattern = DashPattern(pen->style);
    const uint32_t color = d.Color(pen->color);
    // A thin solid pen colours exactly the pixels ShapePixels reported, so fill and outline meet
    // without gaps or double mixing. Dashes need an ordered walk with step numbers, which only
    // Stroke provides.
    if (pattern.empty()) {
        for (const QPoint& p : outline)
            d.MixPixel(p.x(), p.y(), color);
    } else {
        d.Stroke(pathShape(box), true);
    }
    return TRUE;
}

BOOL Rectangle(HDC h, int left, int top, int right, int bottom)
{
    // The test can accept everything because ShapePixels itself rejects points outside the box.
    return BoxShape(
        h, left, top, right, bottom, [](const QRect&, double, double) { return true; },
        [](const QRect& b) {
            return std::vector<QPoint>{b.topLeft(), QPoint(b.right(), b.top()), b.bottomRight(),
                                       QPoint(b.left(), b.bottom())};
        });
}

BOOL Ellipse(HDC h, int left, int top, int right, int bottom)
{
    return BoxShape(
        h, left, top, right, bottom,
        [](const QRect& b, double x, double y) {
            // Maps the point to a unit circle. BoxShape has already turned away empty boxes, so
            // neither half axis is zero.
            const double a = b.width() / 2.0, c = b.height() / 2.0;
            const double cx = b.left() + a, cy = b.top() + c;
            const double u = (x - cx) / a, v = (y - cy) / c;
            return u * u + v * v <= 1.0;
        },
        [](const QRect& b) { return EllipsePolygon(b.adjusted(0, 0, -1, -1)); });
}

BOOL RoundRect(HDC h, int left, int top, int right, int bottom, int width, int height)
{
    return BoxShape(
        h, left, top, right, bottom,
        [width, height](const QRect& b, double x, double y) {
            // Corner diameters are limited to the box, so the corner centres cannot pass each
            // other. A zero diameter leaves a plain rectangle.
            const double a = std::min(std::abs(width), b.width()) / 2.0;
            const double c = std::min(std::abs(height), b.height()) / 2.0;
            if (a <= 0 || c <= 0)
                return true;
            const double l = b.left() + a, r = b.left() + b.width() - a;
            const double t = b.top() + c, btm = b.top() + b.height() - c;
            // Clamps the point to the inner rectangle of corner centres, so only the corners are
            // rounded. With a 20 by 20 box at 0 and diameters of 8, (0.5, 0.5) clamps to (4, 4)
            // and sums to 1.53, outside, while (10, 0.5) gives 0.77, inside.
            const double px = x < l ? l : (x > r ? r : x), py = y < t ? t : (y > btm ? btm : y);
            const double u = (x - px) / a, v = (y - py) / c;
            return u * u + v * v <= 1.0;
        },
        [](const QRect& b) {
            return std::vector<QPoint>{b.topLeft(), QPoint(b.right(), b.top()), b.bottomRight(),
                                       QPoint(b.left(), b.bottom())};
        });
}

// ---------------------------------------------------------------- paths

BOOL BeginPath(HDC h)
{
    GdiDC* dc = GdiValidDC(h);
    if (!dc)
        return FALSE;
    // Starting a path discards figures from an earlier one, whether or not it was finished or
    // used.
    dc->figures.clear();
    dc->inPath = true;
    dc->pathDone = false;
    return TRUE;
}

BOOL EndPath(HDC h)
{
    GdiDC* dc = GdiValidDC(h);
    if (!dc || !dc->inPath)
        return FALSE;
    // Drawing calls go to the target again from here, while pathDone unlocks the functions that
    // consume the recorded figures.
    dc->inPath = false;
    dc->pathDone = true;
    return TRUE;
}

BOOL AbortPath(HDC h)
{
    GdiDC* dc = GdiValidDC(h);
    if (!dc)
        return FALSE;
    dc->inPath = false;
    dc->pathDone = false;
    dc->figures.clear();
    return TRUE;
}

BOOL CloseFigure(HDC h)
{
    GdiDC* dc = GdiValidDC(h);
    if (!dc || !dc->inPath)
        return FALSE;
    // Only marks the figure; the closing segment is added by Stroke. The next recorded point then
    // opens a new figure.
    if (!dc->figures.empty())
        dc->figures.back().closed = true;
    return TRUE;
}

static BOOL UsePath(HDC h, bool fill, bool stroke)
{
    GdiDC* dc = GdiValidDC(h);
    if (!dc || !dc->pathDone)
        return FALSE;
    // Using a path consumes it, even if the target cannot be opened. FillPath followed by
    // StrokePath fails on the second call, so both together need StrokeAndFillPath.
    std::vector<GdiFigure> figures = std::move(dc->figures);
    dc->figures.clear();
    dc->pathDone = false;
    Drawer d(h);
    if (!d.ok)
        return TRUE;
    if (fill) {
        std::vector<std::vector<QPoint>> polys;
        // Open figures are filled as if closed, whereas the stroke below adds a closing segment
        // only to figures marked closed.
        for (const GdiFigure& f : figures)
            polys.push_back(f.points);
        d.FillSpans(PolygonSpans(polys, dc->s.polyFill, 0, d.t.image->height()));
    }
    if (stroke)
        for (const GdiFigure& f : figures)
            d.Stroke(f.points, f.closed);
    return TRUE;
}

BOOL StrokePath(HDC h)
{
    return UsePath(h, false, true);
}

BOOL FillPath(HDC h)
{
    return UsePath(h, true, false);
}

BOOL StrokeAndFillPath(HDC h)
{
    return UsePath(h, true, true);
}
