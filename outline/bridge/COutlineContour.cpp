/*
 * Stores an outline as a flat point list, edits it, saves and loads it, and converts it to and
 * from the engine's CONTOUR nodes. Walks over segments step three items for a curve and one for
 * anything else, while transforms and the stored forms treat each item alike. The geometric edits
 * go through TransformPoints with one of the free point functions and round or truncate to
 * integers each time, so errors add up over repeated edits. Methods that change points or units
 * must end with the cached rendering dropped, since it would no longer match. COutlinesArray owns
 * a list of such contours and copies them deeply.
 */
#include "outline/bridge/COutlineContour.h"

#include <utility>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <type_traits>

#include "core/Errors.h"
#include "core/LStream.h"
#include "core/Rounding.h"
#include "outline/engine/BYTESTREAM.h"
#include "outline/engine/CONTOUR.h"
#include "outline/engine/GLYPH.h"
#include "pixmap/CPixMap.h"


namespace {

// One type byte, one reserved byte and two 4-byte coordinates; the struct in memory may be larger
// through padding, so items are coded field by field.
constexpr int32_t kItemBytes = 10;

int32_t ToInt32(double v)
{
    // Results beyond the 32-bit range saturate rather than overflow; a
    // value that is not a number (a zero or infinite scale) gives 0.
    if (std::isnan(v))
        return 0;
    if (v >= 2147483647.0)
        return INT32_MAX;
    if (v <= -2147483648.0)
        return INT32_MIN;
    // The cast truncates toward zero and is undefined outside the int32_t range, so the tests
    // above must come first.
    return static_cast<int32_t>(v);
}

int32_t R(double v) { return ToInt32(RoundHalfDown(v)); }

// Coordinates are stored low byte first whatever the host's byte order: x = 258 becomes 02 01 00
// 00.
void EncodeItem(const SOutlinePoint& p, uint8_t* out)
{
    out[0] = p.type;
    out[1] = p.reserved;
    uint32_t x = static_cast<uint32_t>(p.x), y = static_cast<uint32_t>(p.y);
    for (int i = 0; i < 4; ++i) {
        out[2 + i] = static_cast<uint8_t>(x >> (8 * i));
        out[6 + i] = static_cast<uint8_t>(y >> (8 * i));
    }
}

SOutlinePoint DecodeItem(const uint8_t* in)
{
    SOutlinePoint p;
    p.type = in[0];
    p.reserved = in[1];
    uint32_t x = 0, y = 0;
    for (int i = 3; i >= 0; --i) {
        x = (x << 8) | in[2 + i];
        y = (y << 8) | in[6 + i];
    }
    p.x = static_cast<int32_t>(x);
    p.y = static_cast<int32_t>(y);
    return p;
}

uint32_t SwapUInt32(uint32_t v)
{
    return (v >> 24) | ((v >> 8) & 0xFF00u) | ((v << 8) & 0xFF0000u) | (v << 24);
}

} // namespace

SIntPoint TransformPoint(const SContourTransform& t, int32_t x, int32_t y)
{
    // The shear uses the untouched y and comes before the scales: x = 10, y = 100 with shear 0.5
    // and xScale 2 gives 10 + 50 = 60, then 120.
    if (t.shear != 0)
        x = ToInt32(static_cast<double>(x) + RoundHalfDown(t.shear * y));
    if (t.xScale != 1.0)
        x = R(x * t.xScale);
    if (t.yScale != 1.0)
        y = R(y * t.yScale);
    return SIntPoint{x, y};
}

SIntPoint ScalePointAbout(int32_t x, int32_t y, double sx, double sy, double cx, double cy)
{
    return SIntPoint{R(cx + (x - cx) * sx), R(cy + (y - cy) * sy)};
}

SIntPoint ShearPoint(int32_t x, int32_t y, double p0, double p1, double cx, double cy)
{
    // Both results use the original x and y. ToInt32 truncates here where scaling and rotating
    // round: a sum of 1.75 becomes 1.
    return SIntPoint{ToInt32(x + (y - cy) * p0), ToInt32(y + (x - cx) * p1)};
}

// The two unnamed parameters only make the signature fit ContourPointFunction. Fractions are cut
// off, so callers pass whole offsets.
SIntPoint OffsetPoint(int32_t x, int32_t y, double dx, double dy, double, double)
{
    return SIntPoint{ToInt32(x + dx), ToInt32(y + dy)};
}

SIntPoint RotatePointAbout(int32_t x, int32_t y, double s, double c, double cx, double cy)
{
    double dx = x - cx, dy = y - cy;
    return SIntPoint{R(cx + dx * c - dy * s), R(cy + dy * c + dx * s)};
}

// The rendering is not copied: each contour deletes its own, and a shared pointer would be deleted
// twice. The copy starts without one.
COutlineContour::COutlineContour(const COutlineContour& other) : fPoints(other.fPoints), fUnitsPerEm(other.fUnitsPerEm)
{
}

COutlineContour::COutlineContour(COutlineContour&& other) noexcept
    : fPoints(std::move(other.fPoints)), fUnitsPerEm(other.fUnitsPerEm)
{
    // The points have been taken, so the source's rendering, which stays behind, is deleted with
    // whatever is left there.
    other.fPoints.clear();
    other.DropCache();
}

COutlineContour::~COutlineContour()
{
    DropCache();
}

void COutlineContour::DropCache()
{
    // The pointer is cleared after the delete because this runs again on the next change and in
    // the destructor. A pointer to the old rendering held elsewhere dangles from here on.
    delete fRendered;
    fRendered = nullptr;
    fRenderedSize = 0;
}

void COutlineContour::Assign(const COutlineContour& other)
{
    if (&other == this)
        return;
    DropCache();
    fPoints = other.fPoints;
    fUnitsPerEm = other.fUnitsPerEm;
}

void COutlineContour::Clear()
{
    fPoints.clear();
    DropCache();
}

// Gives the same coordinates a new scale; no point is moved.
void COutlineContour::SetUnitsPerEm(double unitsPerEm)
{
    fUnitsPerEm = unitsPerEm;
    DropCache();
}

void COutlineContour::Reserve(int32_t n)
{
    if (n > 0)
        fPoints.reserve(static_cast<size_t>(n));
}

void COutlineContour::AddSegment(int16_t type, const SIntPoint* points)
{
    if (points == nullptr)
        return;
    // A curve needs three entries in points, and all three items get the curve type. A walk that
    // stepped by one would take the control items for further curves.
    int n = type == kOutlineCurve ? 3 : 1;
    for (int i = 0; i < n; ++i) {
        SOutlinePoint p;
        p.type = static_cast<uint8_t>(type);
        p.x = points[i].x;
        p.y = points[i].y;
        fPoints.push_back(p);
    }
    DropCache();
}

void COutlineContour::Append(const COutlineContour& other)
{
    // Contours of other units are skipped silently, not converted. Appending to itself is refused
    // because inserting a vector's own range into it is not allowed.
    if (other.fUnitsPerEm != fUnitsPerEm || &other == this)
        return;
    fPoints.insert(fPoints.end(), other.fPoints.begin(), other.fPoints.end());
    DropCache();
}

void COutlineContour::AppendPoints(const SOutlinePoint* items, size_t n)
{
    if (items == nullptr || n == 0)
        return;
    // Copied as bytes: the vector's range insert copies the items one by one.
    static_assert(std::is_trivially_copyable_v<SOutlinePoint>);
    const size_t at = fPoints.size();
    // The resize may move the storage, so items must not point into this contour's own list.
    fPoints.resize(at + n);
    std::memcpy(fPoints.data() + at, items, n * sizeof(SOutlinePoint));
    DropCache();
}

int32_t COutlineContour::GetSegment(int32_t index, int16_t& type, SIntPoint points[3], const SContourTransform& t) const
{
    int32_t n = GetPointCount();
    // An index out of range answers the point count, which ends a loop that runs while the index
    // is below it.
    if (index < 0 || index >= n) {
        type = -1;
        return n;
    }
    const SOutlinePoint& p = fPoints[static_cast<size_t>(index)];
    type = p.type;
    points[0] = TransformPoint(t, p.x, p.y);
    if (p.type != kOutlineCurve)
        return index + 1;
    // The two control items; a list cut inside a curve repeats its end point.
    for (int k = 1; k <= 2; ++k) {
        const SOutlinePoint& c = index + k < n ? fPoints[static_cast<size_t>(index + k)] : p;
        points[k] = TransformPoint(t, c.x, c.y);
    }
    // May pass the end for a cut curve: index 4 of 5 items answers 7, with both controls equal to
    // the end point. Loops must therefore test for less than the count, not for equality.
    return index + 3;
}

bool COutlineContour::CountContours(int32_t& contours, int32_t& points) const
{
    contours = points = 0;
    int32_t n = GetPointCount();
    for (int32_t i = 0; i < n;) {
        uint8_t type = fPoints[static_cast<size_t>(i)].type;
        if (type == kOutlineMove)
            ++contours;
        if (type == kOutlineCurve) {
            // A cut curve still counts three points, as GetSegment supplies three. Items of
            // unknown type are stepped over without counting.
            points += 3;
            i += 3;
        } else {
            if (type <= kOutlineOffCurve)
                ++points;
            ++i;
        }
    }
    return n > 0;
}

bool COutlineContour::GetBounds(PixRect& rect) const
{
    // The box starts inside out, so the first point sets all four sides.
    rect = PixRect{INT_MAX, INT_MAX, static_cast<int32_t>(0x80000001), static_cast<int32_t>(0x80000001)};
    int32_t n = GetPointCount();
    for (int32_t i = 0; i < n;) {
        const SOutlinePoint& p = fPoints[static_cast<size_t>(i)];
        rect.left = std::min(rect.left, p.x);
        rect.top = std::min(rect.top, p.y);
        rect.right = std::max(rect.right, p.x);
        rect.bottom = std::max(rect.bottom, p.y);
        i += p.type == kOutlineCurve ? 3 : 1;
    }
    return n > 0;
}

double COutlineContour::MeanYNearBaseline(double ppem) const
{
    if (fPoints.empty() || ppem == 0)
        return 0.0;
    // Font units per pixel at this size. Only points within one pixel of the baseline count, the
    // lower limit included and the upper not. With 1000 units at 10 ppem u is 100, and heights
    // -20, 0 and 50 average 10, giving 0.1 pixel.
    double u = fUnitsPerEm / ppem;
    double sum = 0;
    int32_t count = 0;
    int32_t n = GetPointCount();
    for (int32_t i = 0; i < n;) {
        const SOutlinePoint& p = fPoints[static_cast<size_t>(i)];
        if (-u <= p.y && p.y < u) {
            sum += p.y;
            ++count;
        }
        i += p.type == kOutlineCurve ? 3 : 1;
    }
    if (count == 0 || u == 0)
        return 0.0;
    return sum / count / u;
}

void COutlineContour::Write(LStream& stream) const
{
    stream.WriteFloat64(fUnitsPerEm);
    uint32_t n = static_cast<uint32_t>(fPoints.size());
    uint8_t countBytes[4];
    // Only the count follows the stream's byte order here; EncodeItem writes coordinates low byte
    // first in either case. A count of 3 is stored as 03 00 00 00, or as 00 00 00 03 when swapped.
    uint32_t c = stream.GetSwapBytes() ? SwapUInt32(n) : n;
    for (int i = 0; i < 4; ++i)
        countBytes[i] = static_cast<uint8_t>(c >> (8 * i));
    stream.WriteBlock(countBytes, 4);
    if (n == 0)
        return;
    std::vector<uint8_t> items(static_cast<size_t>(n) * kItemBytes);
    for (uint32_t i = 0; i < n; ++i)
        EncodeItem(fPoints[i], items.data() + static_cast<size_t>(i) * kItemBytes);
    stream.WriteBlock(items.data(), static_cast<int32_t>(items.size()));
}

void COutlineContour::Read(LStream& stream)
{
    double upem = 0;
    stream.ReadFloat64(upem);
    uint8_t countBytes[4];
    stream.ReadBlock(countBytes, 4);
    uint32_t c = 0;
    for (int i = 3; i >= 0; --i)
        c = (c << 8) | countBytes[i];
    if (stream.GetSwapBytes())
        c = SwapUInt32(c);
    int32_t n = static_cast<int32_t>(c);
    std::vector<SOutlinePoint> points;
    if (n > 0) {
        // The items must lie within the stream before anything is allocated.
        if (static_cast<int64_t>(n) * kItemBytes > stream.GetRemaining())
            ThrowReadError();
        std::vector<uint8_t> items(static_cast<size_t>(n) * kItemBytes);
        stream.ReadBlock(items.data(), static_cast<int32_t>(items.size()));
        points.resize(static_cast<size_t>(n));
        for (int32_t i = 0; i < n; ++i)
            points[static_cast<size_t>(i)] = DecodeItem(items.data() + static_cast<size_t>(i) * kItemBytes);
    }
    // Members change only once all reads have succeeded, so an exception from the stream leaves
    // the contour as it was.
    fPoints.swap(points);
    fUnitsPerEm = upem;
    DropCache();
}

void COutlineContour::WriteToByteStream(BYTESTREAM& stream) const
{
    stream.PutInt(GetPointCount());
    // Units per em survive to four decimals: 1000 is stored as 10000000. The reserved byte is not
    // written and comes back as 0.
    stream.PutInt(R(fUnitsPerEm * 10000));
    for (const SOutlinePoint& p : fPoints) {
        stream.PutByte(p.type);
        stream.PutInt(p.x);
        stream.PutInt(p.y);
    }
}

bool COutlineContour::ReadFromByteStream(BYTESTREAM& stream)
{
    // Unlike Read, this discards the old points before reading, so a false answer does not bring
    // them back.
    fPoints.clear();
    DropCache();
    int32_t n = stream.GetInt();
    int32_t u = stream.GetInt();
    fUnitsPerEm = u * 0.0001;
    if (n <= 0)
        return true;
    // Every item takes at least three bytes; a count beyond that cannot be
    // a contour of this stream.
    if (static_cast<int64_t>(n) * 3 > stream.Remaining())
        return false;
    fPoints.resize(static_cast<size_t>(n));
    for (SOutlinePoint& p : fPoints) {
        p.type = stream.GetByte();
        p.reserved = 0;
        p.x = stream.GetInt();
        p.y = stream.GetInt();
    }
    return true;
}

void COutlineContour::TransformPoints(ContourPointFunction f, double p0, double p1, double c0, double c1)
{
    // Control items are moved along with end points, which keeps curves in shape under these
    // linear maps.
    for (SOutlinePoint& p : fPoints) {
        SIntPoint r = f(p.x, p.y, p0, p1, c0, c1);
        p.x = r.x;
        p.y = r.y;
    }
    DropCache();
}

void COutlineContour::Scale(double sx, double sy, double cx, double cy)
{
    TransformPoints(ScalePointAbout, sx, sy, cx, cy);
}

void COutlineContour::Slant(double angle, int32_t baseY)
{
    // The sine of the negated angle, in radians, is the shear factor, and the row baseY stays in
    // place. For a small positive angle, points with y above baseY move toward smaller x.
    TransformPoints(ShearPoint, std::sin(-angle), 0, 0, baseY);
}

void COutlineContour::Offset(int32_t dx, int32_t dy)
{
    TransformPoints(OffsetPoint, dx, dy, 0, 0);
}

void COutlineContour::Rotate(double angle, double cx, double cy)
{
    // The negated angle makes a positive one turn clockwise when y points up: a quarter turn about
    // the origin takes (100, 0) to (0, -100).
    TransformPoints(RotatePointAbout, std::sin(-angle), std::cos(-angle), cx, cy);
}

void COutlineContour::Flip(bool flipX, bool flipY, double cx, double cy)
{
    // Mirroring on one axis reverses the direction in which contours run, as the item order stays;
    // mirroring on both keeps it.
    Scale(flipX ? -1.0 : 1.0, flipY ? -1.0 : 1.0, cx, cy);
}

void COutlineContour::FlipInBounds(bool flipX, bool flipY)
{
    PixRect b;
    if (!GetBounds(b))
        return;
    // The sum is taken in double so that it cannot overflow and halves survive: bounds 0 to 5 give
    // centre 2.5, which swaps 0 and 5 exactly.
    Flip(flipX, flipY, (static_cast<double>(b.left) + b.right) * 0.5, (static_cast<double>(b.top) + b.bottom) * 0.5);
}

void COutlineContour::RotateInBounds(double angle)
{
    PixRect b;
    if (!GetBounds(b))
        return;
    Rotate(angle, (static_cast<double>(b.left) + b.right) * 0.5, (static_cast<double>(b.top) + b.bottom) * 0.5);
}

void COutlineContour::ToCONTOUR(CONTOUR* target, double targetUnitsPerEm, bool clearFirst) const
{
    if (target == nullptr)
        return;
    if (clearFirst)
        target->Clear();
    if (fPoints.empty())
        return;
    // Six bytes per item, enough for a two-byte header and one 16-bit point; a curve shares one
    // header among three points and needs less.
    int64_t want = static_cast<int64_t>(fPoints.size()) * 6;
    target->Grow(static_cast<int32_t>(std::min<int64_t>(want, kContourMaxBytes)));
    // Maps this contour's units to the target's, for example 2048 / 1000 = 2.048. Zero units here
    // make it infinite or not a number.
    double k = targetUnitsPerEm / fUnitsPerEm;
    if (!std::isfinite(k))
        return; // no scale maps these units onto the target's
    SContourTransform t{k, k, 0};
    // Engine nodes hold 16-bit coordinates: values beyond them are clamped.
    auto clamp16 = [](int32_t v) { return static_cast<int16_t>(std::clamp(v, -32768, 32767)); };
    int32_t n = GetPointCount();
    for (int32_t i = 0; i < n;) {
        int16_t type = 0;
        SIntPoint pts[3];
        i = GetSegment(i, type, pts, t);
        uint8_t header;
        int npts = 1;
        switch (type) {
        case kOutlineMove: header = NODE_MOVE; break;
        case kOutlineLine: header = NODE_LINE; break;
        case kOutlineCurve: header = NODE_CURVE; npts = 3; break;
        case kOutlineOffCurve: header = NODE_QCURVE; break;
        // GetSegment has already advanced i, so skipping an unknown type cannot loop forever.
        default: continue;
        }
        SPOINT sp[3];
        for (int j = 0; j < npts; ++j)
            sp[j] = SPOINT{clamp16(pts[j].x), clamp16(pts[j].y)};
        NODEBUF nb;
        nb.Set(1, header, sp);
        // Nodes are built for one master only. On a failed append the nodes added so far stay in
        // the target.
        if (target->masters != 1 || target->AppendNode(nb.bytes) == nullptr)
            break;
    }
    target->Trim(1);
}

// Adds to the points already held and leaves the cache alone; the callers drop it.
void COutlineContour::AppendNodes(const CONTOUR* contour)
{
    const int32_t masters = contour->masters;
    // Room for every point of the nodes (a hint: the walk below decides).
    const int64_t pointBytes = int64_t{contour->used} - 2 * int64_t{contour->count};
    // Taking off two header bytes per node leaves four bytes per point and master: a move and a
    // curve with one master use 20 bytes, so (20 - 4) / 4 = 4 points.
    if (masters > 0 && pointBytes > 0)
        fPoints.reserve(fPoints.size() + static_cast<size_t>(pointBytes / (4 * int64_t{masters})));
    const uint8_t* n = contour->GetNode(0);
    for (int32_t i = 0; i < contour->count && n != nullptr; ++i, n += Node::Size(n, masters)) {
        uint8_t type;
        switch (n[0]) {
        case NODE_MOVE: type = kOutlineMove; break;
        case NODE_LINE: type = kOutlineLine; break;
        case NODE_CURVE: type = kOutlineCurve; break;
        case NODE_QCURVE: type = kOutlineOffCurve; break;
        default: continue;
        }
        // The first master's points: all the node's kind says it holds.
        const int32_t npts = Node::Points(n);
        for (int32_t j = 0; j < npts; ++j) {
            const uint8_t* p = Node::PointAddress(n, masters, j, 0);
            SOutlinePoint item;
            item.type = type;
            // The bytes are joined unsigned, then read as signed: FE FF is 0xFFFE, which is -2.
            item.x = static_cast<int16_t>(static_cast<uint16_t>(p[0] | (p[1] << 8)));
            item.y = static_cast<int16_t>(static_cast<uint16_t>(p[2] | (p[3] << 8)));
            fPoints.push_back(item);
        }
    }
}

int32_t COutlineContour::SetFromCONTOUR(const GLYPH* glyph, double unitsPerEm)
{
    fUnitsPerEm = unitsPerEm;
    // The nodes are appended, so points already present stay and are not rescaled to the new
    // units. A null glyph or one without these parts changes only the units.
    if (glyph != nullptr && glyph->HasParts(0x21))
        AppendNodes(glyph);
    DropCache();
    return 0;
}

void COutlineContour::AppendCONTOUR(const CONTOUR* contour, double unitsPerEm)
{
    fUnitsPerEm = unitsPerEm;
    if (contour != nullptr)
        AppendNodes(contour);
    DropCache();
}

// Copies the contours that lie wholly within a pixel cell, moves them by the cell origin and
// rescales them to another size and units. The caller owns the result, which is null when no
// contour fits. Contours are kept or left out whole, never clipped.
COutlineContour* COutlineContour::FitIntoRect(double A, PixRect cell, double B, double ox, double oy, bool flipY,
                                              double E) const
{
    cell.Normalize();
    cell.left -= 1;
    cell.top -= 1;
    cell.right += 1;
    cell.bottom += 1;
    // Source units per pixel: 1000 units at 10 ppem give 100. A cell from 0 to 5 is widened to -1
    // to 6, becomes -100 to 600, and q adds one unit on each side.
    double s = fUnitsPerEm / A;
    int32_t L = R(cell.left * s), T = R(cell.top * s), Rr = R(cell.right * s), Bt = R(cell.bottom * s);
    PixRect q{std::min(L - 1, Rr + 1), std::min(T - 1, Bt + 1), std::max(L - 1, Rr + 1), std::max(T - 1, Bt + 1)};

    COutlineContour* out = new COutlineContour(fUnitsPerEm);
    COutlineContour scratch(fUnitsPerEm);
    auto flush = [&]() {
        PixRect b;
        if (scratch.GetBounds(b) && b.left >= q.left && b.top >= q.top && b.right <= q.right && b.bottom <= q.bottom)
            out->fPoints.insert(out->fPoints.end(), scratch.fPoints.begin(), scratch.fPoints.end());
        scratch.fPoints.clear();
    };
    int32_t n = GetPointCount();
    for (int32_t i = 0; i < n;) {
        const SOutlinePoint& p = fPoints[static_cast<size_t>(i)];
        // A move starts the next contour, so the one collected so far is judged first. The last
        // has no move after it and needs the flush behind the loop.
        if (p.type == kOutlineMove && !scratch.fPoints.empty())
            flush();
        int32_t len = p.type == kOutlineCurve ? std::min(3, n - i) : 1;
        scratch.fPoints.insert(scratch.fPoints.end(), fPoints.begin() + i, fPoints.begin() + i + len);
        i += len;
    }
    flush();
    if (out->fPoints.empty()) {
        delete out;
        return nullptr;
    }
    // The move must precede the scaling because ox and oy are converted with the source scale s.
    out->TransformPoints(OffsetPoint, -RoundHalfDown(ox * s), -RoundHalfDown(oy * s), 0, 0);
    // Keeps the size in pixels: from 10 to 20 ppem with equal units k is 0.5, so one pixel's 100
    // units become 50.
    double k = (A / B) / (fUnitsPerEm / E);
    out->TransformPoints(ScalePointAbout, k, flipY ? -k : k, 0, 0);
    out->fUnitsPerEm = E;
    out->DropCache();
    return out;
}

void COutlinesArray::DeleteAll()
{
    for (COutlineContour* c : fItems)
        delete c;
    fItems.clear();
}

void COutlinesArray::AppendCopies(const COutlinesArray& other)
{
    // Without this test the loop would walk a list that it is growing.
    if (&other == this)
        return;
    fItems.reserve(fItems.size() + other.fItems.size());
    // Null entries are kept so that indices match the source's.
    for (const COutlineContour* c : other.fItems)
        fItems.push_back(c != nullptr ? new COutlineContour(*c) : nullptr);
}

void COutlinesArray::Assign(const COutlinesArray& other)
{
    // Assigning to itself would otherwise delete the very contours about to be copied.
    if (&other == this)
        return;
    DeleteAll();
    AppendCopies(other);
    fItems.shrink_to_fit();
}
