/*
 * Runs typed hint commands against an interpreter that answers two records for a point: a
 * reference one to measure from and a current one to move. A link's Execute takes the distance
 * between two reference points, turns it into a hinted length through StemDistance and writes
 * current coordinates, with 64 units to the pixel. Both directions share one body, and
 * IsHorizontal picks the axis at run time. The CheckStems methods move no points; they hand
 * unhinted distances to the interpreter's stem checks and may rewrite the command's stem
 * parameter.
 */
#include "outline/hinting/TTH_TYPED_COMMANDS.h"

#include <algorithm>
#include <cstdlib>

#include "core/Rounding.h"
#include "outline/engine/Geometry.h"
#include "outline/hinting/TTH_INTERPRETER.h"

namespace {

int32_t& Axis(TTH_POINT& p, bool x) { return x ? p.x : p.y; }
int32_t Axis(const TTH_POINT& p, bool x) { return x ? p.x : p.y; }
// Bit 1 records a touch along x and bit 2 one along y, so one point can carry both.
void Touch(TTH_POINT& p, bool x) { p.touched |= x ? 1 : 2; }

// Taken in 64 bits, where the magnitude of INT32_MIN, 2147483648, still fits.
int64_t Abs64(int64_t v) { return v < 0 ? -v : v; }

} // namespace

TTH_BASIC_COMMAND::TTH_BASIC_COMMAND(int32_t typeCode)
{
    // A type code without an entry gets a parameter count of 0, and Init still runs.
    const TTH_COMMANDTYPE* t = HintCommandType(typeCode);
    Init(typeCode, t != nullptr ? t->parameterCount : 0);
}

TTH_BASIC_COMMAND::TTH_BASIC_COMMAND(int32_t typeCode, std::initializer_list<int32_t> values) : TTH_BASIC_COMMAND(typeCode)
{
    int32_t i = 0;
    // Values past kMaxParameters are dropped; slots the list does not reach keep what Init left
    // there.
    for (int32_t v : values)
        if (i < kMaxParameters)
            parameters[i++] = v;
}

void TTH_BASIC_COMMAND::OffsetPoints(int32_t delta)
{
    // Point numbers must come before stems, zones and modes in the array, as only this leading
    // part is shifted.
    const int32_t n = PointParameterCount();
    for (int32_t i = 0; i < n; ++i)
        parameters[i] = Wrap32(static_cast<int64_t>(parameters[i]) + delta);
}

// A negative mode still goes through RoundByMode but leaves the touch flag alone; the commands
// that need it call Touch themselves afterwards.
void TTH_BASIC_COMMAND::RoundX(TTH_INTERPRETER& in, int32_t point, int32_t mode)
{
    TTH_POINT& p = in.Current(point);
    p.x = RoundByMode(p.x, mode);
    if (mode >= 0)
        p.TouchX();
}

void TTH_BASIC_COMMAND::RoundY(TTH_INTERPRETER& in, int32_t point, int32_t mode)
{
    TTH_POINT& p = in.Current(point);
    p.y = RoundByMode(p.y, mode);
    if (mode >= 0)
        p.TouchY();
}

// Works on the magnitude, so callers put the sign back with CopySign. parameters[2] picks the
// path: a negative value other than -2 keeps the distance as measured, 0 and above may snap to the
// stem's pixel width, and -2 or a stem too far from its width rounds to the grid.
int32_t TTH_BASIC_COMMAND::StemDistance(int32_t stemWidthPx, int32_t distance) const
{
    const int64_t a = Abs64(distance);
    const int32_t s = parameters[2];
    if (s < 0 && s != -2)
        return Saturate32(a);
    if (s >= 0 && stemWidthPx >= 0) {
        const int64_t w = static_cast<int64_t>(stemWidthPx) * 64;
        // With stemWidthPx 2, w is 128: a distance of 190 is 62 away and becomes 128, while 200 is
        // 72 away and falls through to the grid, giving 192.
        if (Abs64(a - w) <= 68)
            return Saturate32(w);
    }
    int32_t r = Saturate32(a);
    RoundGrid26(r);
    // A stem keeps at least one pixel: a distance of 20 rounds to 0 and is raised to 64.
    return r < 64 ? 64 : r;
}

int32_t TTH_BASIC_COMMAND::StemDistanceH(TTH_INTERPRETER& in, int32_t distance) const
{
    // A distance along x runs across a vertical stem, hence the V lookup here and the H lookup for
    // y.
    return StemDistance(in.VStemPx(parameters[2]), distance);
}

int32_t TTH_BASIC_COMMAND::StemDistanceV(TTH_INTERPRETER& in, int32_t distance) const
{
    return StemDistance(in.HStemPx(parameters[2]), distance);
}

namespace {

// The unhinted distance in font units x 64 at the interpreter's size.
int32_t UnitDistance(const TTH_INTERPRETER& in, int64_t pixels26)
{
    // With 2048 units per em at ppem 16, one pixel of 64 becomes 8192, which is 128 units times
    // 64. Both callers rule out a ppem of 0 before this division.
    return static_cast<int32_t>(
        RoundHalfDownClamped(static_cast<double>(in.unitsPerEm) / in.ppem * static_cast<double>(pixels26), INT32_MIN, INT32_MAX));
}

} // namespace

void TTH_BASIC_COMMAND::CheckStemH(TTH_INTERPRETER& in)
{
    if (in.ppem <= 0)
        return;
    const int64_t d = static_cast<int64_t>(in.Reference(parameters[1]).x) - in.Reference(parameters[0]).x;
    in.CheckVStemFit(parameters[2], UnitDistance(in, d));
}

void TTH_BASIC_COMMAND::CheckStemV(TTH_INTERPRETER& in)
{
    if (in.ppem <= 0)
        return;
    const int64_t d = static_cast<int64_t>(in.Reference(parameters[1]).y) - in.Reference(parameters[0]).y;
    in.CheckHStemFit(parameters[2], UnitDistance(in, d));
}

void TTH_ZONE_COMMAND::Execute(TTH_INTERPRETER& in)
{
    const HINTZONE* z = type == TTH_ALIGNTOP ? in.TopZonePx(parameters[1]) : in.BottomZonePx(parameters[1]);
    TTH_POINT& p = in.Current(parameters[0]);
    // A zone of width 0 pins the point to its position; a wider one just rounds the point where it
    // stands.
    if (z != nullptr && z->width == 0)
        p.y = z->position;
    else
        RoundGrid26(p.y); // a zone that is not there rounds as a wide one does
    p.TouchY();
}

// The child hangs from the parent's current position, so an earlier move of the parent carries
// over. With stem -2, a reference distance of -100 and the parent at 64, the length is 128, the
// sign makes it -128, and the child lands on -64 before its own rounding.
void TTH_SINGLELINK_COMMAND::Execute(TTH_INTERPRETER& in)
{
    const bool x = IsHorizontal() != 0;
    const int64_t d = static_cast<int64_t>(Axis(in.Reference(parameters[1]), x)) - Axis(in.Reference(parameters[0]), x);
    const int32_t dist = Saturate32(d);
    const int32_t length = CopySign(dist, x ? StemDistanceH(in, dist) : StemDistanceV(in, dist));
    const int32_t parent = Axis(in.Current(parameters[0]), x);
    TTH_POINT& child = in.Current(parameters[1]);
    Axis(child, x) = Saturate32(static_cast<int64_t>(parent) + length);
    if (x)
        RoundX(in, parameters[1], parameters[3]);
    else
        RoundY(in, parameters[1], parameters[3]);
    Touch(in.Current(parameters[1]), x);
}

void TTH_SINGLELINK_COMMAND::CheckStems(TTH_INTERPRETER& in)
{
    const bool x = IsHorizontal() != 0;
    if (x)
        CheckStemH(in);
    else
        CheckStemV(in);
    const int64_t d = static_cast<int64_t>(Axis(in.Reference(parameters[1]), x)) - Axis(in.Reference(parameters[0]), x);
    // Points at most 2 units apart switch from -2 to -1, so that StemDistance returns the tiny
    // distance instead of raising it to a pixel. The change stays in the command.
    if (Abs64(d) <= 2 && parameters[2] == -2)
        parameters[2] = -1;
}

// Both ends are rounded, the one that moves less becomes the anchor, and the other is placed a
// hinted length from it. With ends at 70 and 150 and stem -1, the moves are 6 and 22, so the first
// stays on 64; the length of 80 becomes 64 and the second lands on 128.
void TTH_DOUBLELINK_COMMAND::Execute(TTH_INTERPRETER& in)
{
    const bool x = IsHorizontal() != 0;
    TTH_POINT& a = in.Current(parameters[0]);
    const int32_t c0 = Axis(a, x);
    int32_t r0 = c0;
    RoundGrid26(r0);
    TTH_POINT& b = in.Current(parameters[1]);
    const int32_t c1 = Axis(b, x);
    int32_t r1 = c1;
    RoundGrid26(r1);
    const int64_t m0 = Abs64(static_cast<int64_t>(r0) - c0);
    const int64_t m1 = Abs64(static_cast<int64_t>(r1) - c1);
    const int32_t d = Saturate32(static_cast<int64_t>(Axis(in.Reference(parameters[1]), x)) - Axis(in.Reference(parameters[0]), x));
    int64_t length = x ? StemDistanceH(in, d) : StemDistanceV(in, d);
    // StemDistance can return an unrounded length for a negative stem, so whole pixels are
    // enforced here to put the far end on the grid too.
    if (parameters[2] < 0)
        length = std::max<int64_t>(1, (length + 32) / 64) * 64;
    length = CopySign(d, Saturate32(length));
    // Both records are re-fetched: a and b may be the same scratch point.
    Axis(in.Current(parameters[0]), x) = r0;
    Axis(in.Current(parameters[1]), x) = r1;
    // On equal moves the end with the smaller coordinate is the anchor.
    if (m0 < m1 || (m0 == m1 && c0 < c1))
        Axis(in.Current(parameters[1]), x) = Saturate32(static_cast<int64_t>(r0) + length);
    else
        Axis(in.Current(parameters[0]), x) = Saturate32(static_cast<int64_t>(r1) - length);
    Touch(in.Current(parameters[0]), x);
    Touch(in.Current(parameters[1]), x);
}

void TTH_DOUBLELINK_COMMAND::CheckStems(TTH_INTERPRETER& in)
{
    if (IsHorizontal())
        CheckStemH(in);
    else
        CheckStemV(in);
}

void TTH_ALIGN_COMMAND::Execute(TTH_INTERPRETER& in)
{
    const bool x = IsHorizontal() != 0;
    if (x)
        RoundX(in, parameters[0], parameters[1]);
    else
        RoundY(in, parameters[0], parameters[1]);
    Touch(in.Current(parameters[0]), x);
}

void TTH_INTERPOLATE_COMMAND::Execute(TTH_INTERPRETER& in)
{
    const bool x = IsHorizontal() != 0;
    // Copies, because p may be the same record as one of these and must not change them while it
    // is written.
    const TTH_POINT a1 = in.Current(parameters[1]);
    const TTH_POINT b1 = in.Current(parameters[2]);
    const TTH_POINT a0 = in.Reference(parameters[1]);
    const TTH_POINT b0 = in.Reference(parameters[2]);
    TTH_POINT& p = in.Current(parameters[0]);
    if (x) {
        p.InterpolateX(a1, b1, a0, b0);
        RoundX(in, parameters[0], parameters[3]);
    } else {
        p.InterpolateY(a1, b1, a0, b0);
        RoundY(in, parameters[0], parameters[3]);
    }
    Touch(in.Current(parameters[0]), x);
}

void TTH_DELTA_COMMAND::Execute(TTH_INTERPRETER& in)
{
    // Both ends of the size range are included; outside it the point is neither moved nor touched.
    if (in.ppem < parameters[2] || in.ppem > parameters[3])
        return;
    const bool x = IsHorizontal() != 0;
    TTH_POINT& p = in.Current(parameters[0]);
    // The shift counts eighths of a pixel: -3 moves the point by -24 units.
    Axis(p, x) = Saturate32(static_cast<int64_t>(Axis(p, x)) + 8 * static_cast<int64_t>(parameters[1]));
    // Final deltas move the point without marking it as touched.
    if (type == TTH_MIDDLEDELTAH || type == TTH_MIDDLEDELTAV)
        Touch(p, x);
}
