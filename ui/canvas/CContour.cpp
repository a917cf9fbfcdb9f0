/*
 * Answers hit, distance and area questions about a closed polygon of integer points. Each walk
 * over the edges starts with the last point as the previous one, so the closing edge comes first.
 * Bounds and area are cached on first use, with an empty rectangle and an area of 0 meaning not
 * yet computed. Contains relies on the cached bounds, so points changed after a query need Empty
 * first. The arithmetic runs in wider integers and is clamped on the way out.
 */
#include "ui/canvas/CContour.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

bool IsEmptyRect(const CRect& r) { return r.right <= r.left || r.bottom <= r.top; }

bool PointInRect(const CRect& r, CPoint p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

// Products of coordinate differences need more than 64 bits at the
// extremes of the 32-bit range.
using Wide = __int128;

// Square root of a non-negative integer, truncated.
int64_t IntSqrt(Wide n)
{
    if (n <= 0)
        return 0;
    // The floating root of a large n can be off by rounding, so the two loops step it to the exact
    // floor: 8 gives 2, since 3 * 3 is above 8.
    Wide s = static_cast<Wide>(std::sqrt(static_cast<long double>(n)));
    while (s > 0 && s * s > n)
        --s;
    while ((s + 1) * (s + 1) <= n)
        ++s;
    return static_cast<int64_t>(s);
}

int64_t PointDistance(CPoint a, CPoint b)
{
    const Wide dx = Wide(a.x) - b.x;
    const Wide dy = Wide(a.y) - b.y;
    return IntSqrt(dx * dx + dy * dy);
}

// Opposite corners of the 32-bit plane lie about 6.07 billion apart, more than the result type
// holds.
int32_t ClampToInt32(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

} // namespace

int32_t DistanceToSegment(CPoint a, CPoint b, CPoint p)
{
    const Wide vx = Wide(b.x) - a.x, vy = Wide(b.y) - a.y;
    const Wide wx = Wide(p.x) - a.x, wy = Wide(p.y) - a.y;
    const Wide dot = wx * vx + wy * vy;
    const Wide length2 = vx * vx + vy * vy;
    // A negative dot product puts p before a, and a zero length means a and b coincide; either way
    // a is the nearest point.
    if (dot < 0 || length2 == 0)
        return ClampToInt32(PointDistance(p, a));
    if (length2 < dot)
        return ClampToInt32(PointDistance(p, b));
    const Wide cross = wx * vy - wy * vx;
    // The cross product over the length is the height of p above the line. For a (0, 0), b (10,
    // 0), p (3, 4): dot is 30 of 100, cross is -40, and 40 / 10 gives 4. The divisor is at least
    // 1, as equal ends returned above.
    const Wide d = (cross < 0 ? -cross : cross) / IntSqrt(length2);
    return d > INT32_MAX ? INT32_MAX : static_cast<int32_t>(d);
}

CContour::CContour() : m_points(0, 10) {}

CContour::CContour(const CContour& other) : m_bounds(other.m_bounds), m_area(other.m_area), m_points(other.m_points) {}

CContour& CContour::operator=(const CContour& other)
{
    if (&other == this)
        return *this;
    m_bounds = other.m_bounds;
    m_area = other.m_area;
    other.m_points.CopyTo(m_points);
    return *this;
}

void CContour::Empty()
{
    m_points.RemoveAll();
    m_area = 0;
    m_bounds = CRect{};
}

// The area cache stays, because moving a polygon does not change its area.
void CContour::Offset(int32_t dx, int32_t dy)
{
    for (int32_t i = 0; i < m_points.GetCount(); ++i) {
        m_points[i].x += dx;
        m_points[i].y += dy;
    }
    if (!IsEmptyRect(m_bounds)) {
        m_bounds.left += dx;
        m_bounds.right += dx;
        m_bounds.top += dy;
        m_bounds.bottom += dy;
    }
}

CRect CContour::GetBounds()
{
    if (!IsEmptyRect(m_bounds))
        return m_bounds;
    const int32_t n = m_points.GetCount();
    if (n == 0) {
        m_bounds = CRect{};
        return m_bounds;
    }
    CRect r{m_points[0].x, m_points[0].y, m_points[0].x, m_points[0].y};
    for (int32_t i = 1; i < n; ++i) {
        const CPoint& q = m_points[i];
        r.left = std::min(r.left, q.x);
        r.top = std::min(r.top, q.y);
        r.right = std::max(r.right, q.x);
        r.bottom = std::max(r.bottom, q.y);
    }
    // Exclusive edges let border points pass the test in Contains and make even a single point a
    // non-empty, cacheable 1 x 1 rectangle.
    r.right += 1;
    r.bottom += 1;
    m_bounds = r;
    return m_bounds;
}

// Counts the edges crossed by a ray from p to the left; an odd count means inside, and touching an
// edge returns 1 at once.
int CContour::Contains(CPoint p)
{
    const int32_t n = m_points.GetCount();
    if (n == 0 || !PointInRect(GetBounds(), p))
        return 0;
    bool odd = false;
    CPoint prev = m_points[n - 1];
    for (int32_t i = 0; i < n; prev = m_points[i], ++i) {
        const CPoint cur = m_points[i];
        const int64_t x1 = prev.x, y1 = prev.y, x2 = cur.x, y2 = cur.y;
        if (y1 == y2) {
            if (p.y == y1 && p.x >= std::min(x1, x2) && p.x <= std::max(x1, x2))
                return 1;
            continue;
        }
        const int64_t yMin = std::min(y1, y2), yMax = std::max(y1, y2);
        if (p.y < yMin || p.y > yMax || p.x < std::min(x1, x2))
            continue;
        // Skipping the lower end stops a vertex shared by two edges from being counted twice when
        // the outline passes straight through it.
        if (p.y == yMax) {
            // The lower end of the edge does not count as a crossing.
            const int64_t xAtMax = y1 == yMax ? x1 : x2;
            if (p.x == xAtMax)
                return 1;
            continue;
        }
        if (p.x > std::max(x1, x2)) {
            odd = !odd;
            continue;
        }
        // Edge (0, 0)-(10, 10) with p (7, 4) gives xEdge 4, left of p, so the parity flips.
        const int64_t xEdge = x1 + (p.y - y1) * (x2 - x1) / (y2 - y1);
        if (xEdge == p.x)
            return 1;
        if (xEdge < p.x)
            odd = !odd;
    }
    return odd ? 1 : 0;
}

int32_t CContour::DistanceTo(CPoint p) const
{
    const int32_t n = m_points.GetCount();
    if (n == 0)
        return 0;
    int32_t best = INT32_MAX;
    CPoint prev = m_points[n - 1];
    for (int32_t i = 0; i < n; prev = m_points[i], ++i) {
        const int32_t d = DistanceToSegment(prev, m_points[i], p);
        if (d == 0)
            return 0;
        best = std::min(best, d);
    }
    return best;
}

// The sign follows the point order: (0, 0), (10, 0), (10, 10), (0, 10) sums to -200 and returns
// -100, the reverse order 100.
int32_t CContour::GetArea()
{
    if (m_area != 0)
        return m_area;
    const int32_t n = m_points.GetCount();
    if (n == 0)
        return 0;
    Wide sum = 0;
    CPoint prev = m_points[n - 1];
    for (int32_t i = 0; i < n; ++i) {
        const CPoint& cur = m_points[i];
        sum += Wide(prev.y) * cur.x - Wide(prev.x) * cur.y;
        prev = cur;
    }
    m_area = ClampToInt32(static_cast<int64_t>(std::clamp<Wide>(sum / 2, INT64_MIN, INT64_MAX)));
    return m_area;
}
