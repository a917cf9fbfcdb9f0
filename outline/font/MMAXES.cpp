/*
 * Keeps the axes, their coordinate maps and the master records in step, and converts between
 * design coordinates and per-master weights. Adding an axis doubles the masters. Removal takes two
 * calls: RemoveAxis drops the axis, and RemoveAxisMasters then drops the masters at its far end
 * and renames the rest. GetMasterWeights goes from design coordinates through DesignToNormal and
 * MapAxisValue to weights, and WeightsToDesign returns through NormalToDesign. Master vectors hold
 * normalized positions, indexed by axis in the same order as the axes array.
 */
#include "outline/font/MMAXES.h"

#include "outline/engine/Geometry.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <strings.h>

namespace
{

// Linear interpolation from (x0, y0) to (x1, y1) at x; y0 when the segment
// has no extent along x.
double Lerp(double x0, double y0, double x1, double y1, double x)
{
    // Two points sharing an x would otherwise divide by zero.
    if (x1 == x0)
        return y0;
    // x is not clamped to the segment, so a value beyond either end is extrapolated along the same
    // line.
    return y0 + (y1 - y0) * (x - x0) / (x1 - x0);
}

} // namespace

// Resets the axis to the identity map, 0 to 0 and 1000 to 1000. The old tag has to be cleared
// first, because EnsureTag leaves a non-empty tag alone.
void MMAXIS::Init(const char* axisName)
{
    name = std::string(axisName ? axisName : "").substr(0, 31);
    tag.clear();
    EnsureTag();
    map = {{0, 0}, {1000, 1000}};
}

void MMAXIS::EnsureTag()
{
    if (!tag.empty())
        return;
    // Names with a fixed tag, matched without regard to case. Another name gives its first two
    // characters, so "Slant" becomes "Sl".
    static const struct
    {
        const char* name;
        const char* tag;
    } known[] = {{"width", "Wd"}, {"weight", "Wt"}, {"opticalsize", "Op"}, {"serif", "Sr"}};
    for (const auto& k : known)
        if (strcasecmp(name.c_str(), k.name) == 0) {
            tag = k.tag;
            return;
        }
    tag = name.substr(0, 2);
}

// Appends an axis whose design range 0 to 1000 maps to positions 0 to 1, then extends the masters
// so that both ends of the new axis are covered.
int32_t MMAXES::AddAxis(const char* name)
{
    if (axisCount >= kMaxAxes)
        return kMaxAxes;
    const int32_t n = ++axisCount;
    axes[static_cast<size_t>(n - 1)].Init(name);
    pointCounts[static_cast<size_t>(n - 1)] = 2;
    points[static_cast<size_t>(n - 1)][0] = {0.0, 0.0};
    points[static_cast<size_t>(n - 1)][1] = {1000.0, 1.0};
    // The first axis turns a single master into two: the existing record and a new one at position
    // 1.
    if (masterCount <= 1) {
        masters.resize(1);
        masterCount = 1;
        std::array<double, 4> v{};
        v[0] = 1.0;
        AddMaster(v);
        MakeInstanceName(0);
        return axisCount;
    }
    // The count is taken before the loop because AddMaster raises masterCount; testing the live
    // count would keep copying the copies. With masters at 0 and 1, a second axis gives (0,0),
    // (1,0), (0,1), (1,1).
    const int32_t before = masterCount;
    for (int32_t i = 0; i < before; ++i) {
        masters[static_cast<size_t>(i)].vector[static_cast<size_t>(n - 1)] = 0.0;
        // A copy, not a reference: AddMaster grows the masters vector and may move its records.
        std::array<double, 4> v = masters[static_cast<size_t>(i)].vector;
        v[static_cast<size_t>(n - 1)] = 1.0;
        AddMaster(v);
        // AddMaster names only the record it adds; the old one needs a new name to include the new
        // axis.
        MakeInstanceName(i);
    }
    return axisCount;
}

// Closes the gap in the axis arrays and answers how many masters sit at 0 on the removed axis. The
// master vectors keep their old layout, so RemoveAxisMasters must follow with the same index.
int32_t MMAXES::RemoveAxis(int32_t axis)
{
    if (axis < 0 || axis >= axisCount)
        return 0;
    for (int32_t a = axis; a + 1 < axisCount; ++a) {
        axes[static_cast<size_t>(a)] = axes[static_cast<size_t>(a + 1)];
        pointCounts[static_cast<size_t>(a)] = pointCounts[static_cast<size_t>(a + 1)];
        points[static_cast<size_t>(a)] = points[static_cast<size_t>(a + 1)];
    }
    --axisCount;
    axes[static_cast<size_t>(axisCount)] = MMAXIS();
    pointCounts[static_cast<size_t>(axisCount)] = 0;
    int32_t zero = 0;
    // This reads the column of the removed axis, which is still in place because the vectors have
    // not been shifted.
    for (int32_t m = 0; m < masterCount; ++m)
        zero += masters[static_cast<size_t>(m)].vector[static_cast<size_t>(axis)] == 0.0;
    return zero;
}

// Keeps the masters that are not at 1 on the axis and shifts their later coordinates down by one.
// With (0,0), (1,0), (0,1), (1,1) and axis 0, the first and third stay and become 0 and 1. It runs
// after RemoveAxis, since the new names are built from the current axis count and tags.
void MMAXES::RemoveAxisMasters(int32_t axis)
{
    // Checked against the array size, not axisCount: after RemoveAxis took the last axis, its
    // index equals axisCount and still has to be accepted.
    if (axis < 0 || axis >= kMaxAxes)
        return;
    std::vector<MASTERRECORD> kept;
    for (int32_t m = 0; m < masterCount; ++m) {
        MASTERRECORD r = masters[static_cast<size_t>(m)];
        if (r.vector[static_cast<size_t>(axis)] == 1.0)
            continue;
        for (int32_t a = axis; a + 1 < kMaxAxes; ++a)
            r.vector[static_cast<size_t>(a)] = r.vector[static_cast<size_t>(a + 1)];
        r.vector[kMaxAxes - 1] = 0.0;
        r.number = static_cast<int32_t>(kept.size()) + 1;
        kept.push_back(r);
    }
    // The list keeps at least one record, as masterCount is at least 1 elsewhere.
    if (kept.empty())
        kept.push_back(MASTERRECORD());
    masters = kept;
    masterCount = static_cast<int32_t>(masters.size());
    for (int32_t m = 0; m < masterCount; ++m)
        MakeInstanceName(m);
    if (masterCount == 1)
        masters[0].name = "Untitled";
}

// Appends a record numbered from 1. The resize brings the vector to the old masterCount first, so
// the new record lands at index masterCount - 1.
void MMAXES::AddMaster(const std::array<double, 4>& vector)
{
    MASTERRECORD r;
    r.vector = vector;
    ++masterCount;
    r.number = masterCount;
    masters.resize(static_cast<size_t>(masterCount - 1));
    masters.push_back(r);
    MakeInstanceName(masterCount - 1);
}

// Joins tag and rounded position per axis, each followed by a blank: tags "Wt" and "Wd" at (1,0)
// give "Wt1 Wd0 ". An index outside the list is ignored.
void MMAXES::MakeInstanceName(int32_t master)
{
    if (master < 0 || master >= static_cast<int32_t>(masters.size()))
        return;
    std::string text;
    for (int32_t a = 0; a < axisCount; ++a) {
        char piece[64];
        std::snprintf(piece, sizeof piece, "%s%.0f ", axes[static_cast<size_t>(a)].tag.c_str(),
                      masters[static_cast<size_t>(master)].vector[static_cast<size_t>(a)]);
        text += std::string(piece).substr(0, 40);
    }
    masters[static_cast<size_t>(master)].name = text.substr(0, 39);
}

// Appends the design coordinates to the prefix, with tags in lower case. Prefix "Foo", separator
// "_", and coordinates 400 on "Wt" and 600 on "Wd" give "Foo_400_wt_600_wd". With a single master
// the prefix is returned alone.
std::string MMAXES::MakeInstanceFileName(const char* prefix, const MMWEIGHTS& weights, const char* separator) const
{
    std::string out = prefix ? prefix : "";
    if (masterCount <= 1)
        return out;
    std::array<double, 4> design{};
    WeightsToDesign(weights, design);
    const std::string sep = separator ? separator : "";
    for (int32_t a = 0; a < axisCount; ++a) {
        if (a == 0) {
            if (!out.empty())
                out += "_";
        } else {
            out += sep;
        }
        char number[64];
        std::snprintf(number, sizeof number, "%.0f", design[static_cast<size_t>(a)]);
        out += number + sep;
        std::string tag = axes[static_cast<size_t>(a)].tag;
        for (char& c : tag)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        out += tag;
    }
    return out;
}

// Position of a design coordinate on the axis. The points must ascend in design coordinate for the
// segment search to work. With (0,0) and (1000,1), 400 gives 0.4 and 1200 gives 1.2.
double MMAXES::DesignToNormal(int32_t axis, double d) const
{
    if (axis < 0 || axis >= axisCount)
        return 0.0;
    const int32_t k = std::clamp(pointCounts[static_cast<size_t>(axis)], 0, kMaxPoints);
    const auto& p = points[static_cast<size_t>(axis)];
    if (k == 0)
        return 0.0;
    if (k == 1)
        return p[0][1];
    // Stops at the first point not below d, or at the last point, so points i - 1 and i both
    // exist.
    int32_t i = 1;
    while (i < k - 1 && p[static_cast<size_t>(i)][0] < d)
        ++i;
    return Lerp(p[static_cast<size_t>(i - 1)][0], p[static_cast<size_t>(i - 1)][1], p[static_cast<size_t>(i)][0],
                p[static_cast<size_t>(i)][1], d);
}

// The same search with the two coordinates exchanged, so the normalized positions must ascend too.
// On a flat stretch Lerp answers the design coordinate of its first point.
double MMAXES::NormalToDesign(int32_t axis, double v) const
{
    if (axis < 0 || axis >= axisCount)
        return 0.0;
    const int32_t k = std::clamp(pointCounts[static_cast<size_t>(axis)], 0, kMaxPoints);
    const auto& p = points[static_cast<size_t>(axis)];
    if (k == 0)
        return 0.0;
    if (k == 1)
        return p[0][0];
    int32_t i = 1;
    while (i < k - 1 && p[static_cast<size_t>(i)][1] < v)
        ++i;
    return Lerp(p[static_cast<size_t>(i - 1)][1], p[static_cast<size_t>(i - 1)][0], p[static_cast<size_t>(i)][1],
                p[static_cast<size_t>(i)][0], v);
}

double MMAXES::MapAxisValue(int32_t axis, double v) const
{
    if (axis < 0 || axis >= kMaxAxes)
        return v;
    const auto& map = axes[static_cast<size_t>(axis)].map;
    const int64_t x = RoundNearestHalfDownToInt(v * 1000);
    // A single point gives a constant result, and an empty map gives 0.
    if (map.size() < 2)
        return (map.empty() ? 0 : map.back().output) * 0.001;
    size_t i = 1;
    while (i < map.size() - 1 && map[i].input < x)
        ++i;
    const int64_t in0 = map[i - 1].input, in1 = map[i].input, out0 = map[i - 1].output, out1 = map[i].output;
    if (in1 == in0)
        return out0 * 0.001;
    // In whole thousandths; the product of two 32-bit spans needs more than 64 bits.
    const __int128 step = static_cast<__int128>(out1 - out0) * (x - in0) / (in1 - in0);
    return (static_cast<double>(out0) + static_cast<double>(step)) * 0.001;
}

// Takes the weighted sum of the master positions on each axis, then converts it to design units.
// Masters at 0 and 1 weighted 0.6 and 0.4 sum to 0.4, which is 400 on the range that AddAxis sets.
int32_t MMAXES::WeightsToDesign(const MMWEIGHTS& weights, std::array<double, 4>& out) const
{
    out.fill(0.0);
    for (int32_t a = 0; a < axisCount; ++a) {
        double s = 0;
        for (int32_t m = 0; m < masterCount && m < static_cast<int32_t>(masters.size()); ++m) {
            // A master beyond the supplied weights takes the first weight.
            const double w = m < weights.count && m < MAXMASTERS ? weights.x[m] : weights.x[0];
            s += masters[static_cast<size_t>(m)].vector[static_cast<size_t>(a)] * w;
        }
        out[static_cast<size_t>(a)] = NormalToDesign(a, s);
    }
    return axisCount;
}

// Multiplies one factor per axis into each master's weight. x uses the plain position and y the
// position after the axis map, so the two differ only where that map is not the identity.
void MMAXES::GetMasterWeights(const std::array<double, 4>& design, MMWEIGHTS& out) const
{
    out.count = std::clamp(masterCount, 1, MAXMASTERS);
    // The used slots start at 1 because they are products; the rest are set to 0.
    for (int32_t m = 0; m < MAXMASTERS; ++m)
        out.x[m] = out.y[m] = m < out.count ? 1.0 : 0.0;
    for (int32_t a = 0; a < axisCount; ++a) {
        const double b = DesignToNormal(a, design[static_cast<size_t>(a)]);
        const double c = MapAxisValue(a, b);
        for (int32_t m = 0; m < out.count && m < static_cast<int32_t>(masters.size()); ++m) {
            const double d = masters[static_cast<size_t>(m)].vector[static_cast<size_t>(a)];
            // This is b for a master at 1 and 1 - b for one at 0. Positions 0.3 and 0.6 on two
            // axes give the corners (0,0), (1,0), (0,1), (1,1) the weights 0.28, 0.12, 0.42 and
            // 0.18, which sum to 1.
            out.x[m] *= b * (2 * d - 1) + 1 - d;
            out.y[m] *= d != 0 ? c : 1 - c;
        }
    }
}

// Compares with the stored name, which Init cut to 31 characters, so a longer name does not match
// its own axis.
int32_t MMAXES::FindAxis(const char* name) const
{
    if (!name)
        return -1;
    for (int32_t a = 0; a < axisCount; ++a)
        if (strcasecmp(axes[static_cast<size_t>(a)].name.c_str(), name) == 0)
            return a;
    return -1;
}

// With masters (0,0), (1,0), (0,1), (1,1) and axis 0 the pairs are (0,1) and (2,3). Positions are
// compared exactly, so a master strictly between 0 and 1 on the axis is in no pair.
int32_t MMAXES::FindMasterPairs(int32_t axis, int32_t (*pairs)[2]) const
{
    if (axis < 0 || axis >= kMaxAxes || !pairs)
        return 0;
    const int32_t n = std::min(masterCount, static_cast<int32_t>(masters.size()));
    int32_t count = 0;
    for (int32_t i = 0; i < n; ++i) {
        const auto& vi = masters[static_cast<size_t>(i)].vector;
        if (vi[static_cast<size_t>(axis)] != 0.0)
            continue;
        pairs[count][0] = i;
        // Pairing the master with itself is the default; the inner loop replaces it with the first
        // match.
        pairs[count][1] = i;
        for (int32_t j = 0; j < n; ++j) {
            const auto& vj = masters[static_cast<size_t>(j)].vector;
            if (vj[static_cast<size_t>(axis)] != 1.0)
                continue;
            bool same = true;
            for (int32_t a = 0; a < axisCount && same; ++a)
                same = a == axis || vi[static_cast<size_t>(a)] == vj[static_cast<size_t>(a)];
            if (same) {
                pairs[count][1] = j;
                break;
            }
        }
        ++count;
    }
    return count;
}
