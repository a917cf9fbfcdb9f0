// Small queries of a font: master ranges and reference heights, blue values
// and zones, the bold decision, slot and code conversion, the renumbering
// table and the whole-font comparison.
#include <algorithm>
#include <array>
#include <strings.h>

#include "outline/engine/GLYPH.h"
#include "outline/engine/HINTDATA.h"
#include "outline/engine/MASTERVIEW.h"
#include "outline/font/METRICSFILE.h"
#include "outline/font/FONT.h"

// A negative master means all masters and any other value a single one, capped at the last. With 4
// masters, -1 gives 0 to 3 and 9 gives 3 to 3. The count is held to at least 1, so the range is
// not empty.
void FONT::MasterRange(int32_t master, int32_t& first, int32_t& last) const
{
    const int32_t n = std::clamp(GetMasterCount(), 1, MAXMASTERS);
    if (master < 0) {
        first = 0;
        last = n - 1;
    } else {
        first = last = std::min(master, n - 1);
    }
}

int32_t FONT::MasterMetric(int32_t master, int32_t type) const
{
    if (master < 0 || type < 0 || master >= static_cast<int32_t>(masterValues.size()))
        return 0;
    return masterValues[static_cast<size_t>(master)].Metric(type);
}

// One index runs through both arrays, blue values first and other blues after them. With 6 blue
// values, index 7 reads other blue 1. An index past both gives 0, which a real value can also be.
int32_t FONT::BlueValue(int32_t master, int32_t index) const
{
    if (master < 0 || index < 0 || master >= static_cast<int32_t>(masterValues.size()))
        return 0;
    const MASTERVALUES& v = masterValues[static_cast<size_t>(master)];
    const int32_t blues = ClampedCount(info.blueCounts[0], MASTERVALUES::kBlueValues);
    const int32_t others = ClampedCount(info.blueCounts[1], MASTERVALUES::kOtherBlues);
    if (index < blues)
        return v.Value(MASTERVALUES::kBlueValues, index);
    if (index < blues + others)
        return v.Value(MASTERVALUES::kOtherBlues, index - blues);
    return 0;
}

// Each pair is an edge and a signed height. The first zone starts at its lower value, so -15 and 0
// give (-15, 15). Later blue zones start at their second value and run back, so 700 and 715 give
// (715, -15). Other blues run forward again, so -250 and -240 give (-250, 10). An odd value left
// over at the end of either array makes no zone.
std::vector<std::pair<int16_t, int16_t>> FONT::BlueZones(int32_t master) const
{
    std::vector<std::pair<int16_t, int16_t>> zones;
    if (master < 0 || master >= static_cast<int32_t>(masterValues.size()))
        return zones;
    const MASTERVALUES& v = masterValues[static_cast<size_t>(master)];
    const int32_t n = ClampedCount(info.blueCounts[0], MASTERVALUES::kBlueValues);
    const int32_t m = ClampedCount(info.blueCounts[1], MASTERVALUES::kOtherBlues);
    auto B = [&](int32_t i) { return v.Value(MASTERVALUES::kBlueValues, i); };
    auto O = [&](int32_t i) { return v.Value(MASTERVALUES::kOtherBlues, i); };
    if (n >= 2) {
        zones.emplace_back(static_cast<int16_t>(B(0)), static_cast<int16_t>(B(1) - B(0)));
        for (int32_t i = 1; i < n / 2; ++i)
            zones.emplace_back(static_cast<int16_t>(B(2 * i + 1)), static_cast<int16_t>(B(2 * i) - B(2 * i + 1)));
    }
    for (int32_t i = 0; i < m / 2; ++i)
        zones.emplace_back(static_cast<int16_t>(O(2 * i)), static_cast<int16_t>(O(2 * i + 1) - O(2 * i)));
    return zones;
}

// An array that is empty in this font counts as a match whatever the other font holds, so swapping
// the two fonts can change the answer. Those empty arrays are the ones AdoptBlues would fill.
int32_t FONT::SameBlues(const FONT* other) const
{
    if (!other || GetMasterCount() > 1 || other->GetMasterCount() > 1 || info.unitsPerEm != other->info.unitsPerEm)
        return 0;
    for (MASTERVALUES::Array a : {MASTERVALUES::kStemSnapH, MASTERVALUES::kStemSnapV, MASTERVALUES::kBlueValues,
                                  MASTERVALUES::kOtherBlues}) {
        const int32_t n = ClampedCount(info.blueCounts[a], a);
        if (n == 0)
            continue;
        // The counts must agree before values are compared, so the loop below reads entries that
        // both fonts count.
        if (info.blueCounts[a] != other->info.blueCounts[a])
            return 0;
        for (int32_t i = 0; i < n; ++i)
            if (masterValues[0].Value(a, i) != other->masterValues[0].Value(a, i))
                return 0;
    }
    return 1;
}

int32_t FONT::AdoptBlues(const FONT* other)
{
    // Only a missing font is a failure. With several masters on either side nothing is copied, yet
    // the result is still 1.
    if (!other || GetMasterCount() > 1 || other->GetMasterCount() > 1)
        return other ? 1 : 0;
    for (MASTERVALUES::Array a : {MASTERVALUES::kStemSnapH, MASTERVALUES::kStemSnapV, MASTERVALUES::kBlueValues,
                                  MASTERVALUES::kOtherBlues}) {
        if (info.blueCounts[a] != 0)
            continue;
        // Count and values are taken together, so the count keeps describing the array. An array
        // that already has entries here is left alone.
        info.blueCounts[a] = ClampedCount(other->info.blueCounts[a], a);
        masterValues[0].arrays[a] = other->masterValues[0].arrays[a];
    }
    return 1;
}

// Adds up the weights of the masters marked bold and compares the sum with the threshold; reaching
// it exactly counts as bold. With weights 0.3 and 0.7, only the second master bold and a threshold
// of 0.5, the sum is 0.7 and the result 1.
int32_t FONT::IsForceBold(const MMWEIGHTS& w) const
{
    double sum = 0;
    for (int32_t m = 0; m < std::min(w.count, static_cast<int32_t>(masterValues.size())); ++m)
        if (masterValues[static_cast<size_t>(m)].forceBold)
            sum += w.x[m];
    return boldThreshold <= sum ? 1 : 0;
}

std::string FONT::GetWeightName(const MMWEIGHTS& w) const
{
    if (info.weightName.empty())
        return "Normal";
    // Only the name "all", in any letter case, hands the decision to the weights. Any other name
    // is returned as it stands.
    if (strcasecmp(info.weightName.c_str(), "all") != 0)
        return info.weightName;
    return IsForceBold(w) ? "Bold" : "Normal";
}

int32_t FONT::SlotForCode(int32_t code) const
{
    // A code found in several table entries gives the lowest slot. If the table does not have 256
    // entries, the code range decides instead: with firstCode 1024, code 1040 is slot 16.
    if (mapMode == kMapCodeTable && explicitCodes.size() == 256) {
        for (int32_t s = 0; s < 256; ++s)
            if (explicitCodes[static_cast<size_t>(s)] == code)
                return s;
        return -1;
    }
    return code >= firstCode && code <= lastCode ? code - firstCode : -1;
}

int32_t FONT::HasPanose() const
{
    return std::any_of(info.panose.begin(), info.panose.end(), [](uint8_t b) { return b != 0; }) ? 1 : 0;
}

// Hands out the live table, not a copy. RenumberDelete changes it while the caller holds it, and
// EndRenumbering empties it.
const std::vector<int32_t>& FONT::BeginRenumbering()
{
    ResetRenumberTable();
    return renumberTable;
}

// The result is -1 for a deleted glyph, for an index outside the table and also when no
// renumbering is under way, so the caller cannot tell these apart.
int32_t FONT::RenumberedIndex(int32_t old) const
{
    if (!renumbering || old < 0 || old >= static_cast<int32_t>(renumberTable.size()))
        return -1;
    return renumberTable[static_cast<size_t>(old)];
}

// index is the number a glyph had at the start, not its present one. The table 0 1 2 3 becomes 0
// -1 1 2 when 1 is deleted, and then 0 -1 1 -1 when 3 is.
void FONT::RenumberDelete(int32_t index)
{
    if (index < 0 || index >= static_cast<int32_t>(renumberTable.size()))
        return;
    renumberTable[static_cast<size_t>(index)] = -1;
    for (size_t k = static_cast<size_t>(index) + 1; k < renumberTable.size(); ++k)
        if (renumberTable[k] >= 0)
            --renumberTable[k];
}

void FONT::EndRenumbering()
{
    renumberTable.clear();
    renumbering = false;
}

int32_t FONT::Equals(const FONT& o) const
{
    if (!info.Equals(o.info) || !tt.Equals(o.tt) || GetMasterCount() != o.GetMasterCount())
        return 0;
    // Each optional part is compared for presence first, so the pointers are followed only when
    // both fonts have the part.
    if (!(extra == o.extra) || extraByte != o.extraByte || editorValue != o.editorValue || paramsFlags != o.paramsFlags ||
        (params != nullptr) != (o.params != nullptr) || (params && !(*params == *o.params)))
        return 0;
    if (metricsString != o.metricsString || notes != o.notes || storedBlocks != o.storedBlocks ||
        tables.size() != o.tables.size())
        return 0;
    // The sizes were found equal above, so one index serves both lists.
    for (size_t i = 0; i < tables.size(); ++i)
        if (!tables[i].Equals(o.tables[i]))
            return 0;
    if ((guides != nullptr) != (o.guides != nullptr) || axisItems != o.axisItems)
        return 0;
    if ((outline != nullptr) != (o.outline != nullptr) || (outline && !outline->IsEqual(*o.outline, -1, -1)))
        return 0;
    // The master counts are compared before the guides themselves, so IsEqual is called only for
    // guides with equal counts.
    if (guides && (guides->masters != o.guides->masters || !guides->IsEqual(*o.guides)))
        return 0;
    return 1;
}

// Puts the table back to "nothing moved" without ending the renumbering. The result is the number
// of entries, or 0 when none is under way.
int32_t FONT::ResetRenumbering()
{
    if (!renumbering)
        return 0;
    for (size_t i = 0; i < renumberTable.size(); ++i)
        renumberTable[i] = static_cast<int32_t>(i);
    return static_cast<int32_t>(renumberTable.size());
}

int32_t FONT::MetricLineAt(const MASTERVIEW* view, int32_t /*unused*/, LPOINT point) const
{
    if (!view || !(view->flags & 0x1000) || view->master < 0 ||
        view->master >= static_cast<int32_t>(masterValues.size()))
        return -1;
    const MASTERVALUES& v = masterValues[static_cast<size_t>(view->master)];
    // The types are tried in ascending order, so where two lines lie close together the lower type
    // wins. The 4 stands where BlueZoneAt passes its tolerance.
    for (int32_t type = MASTERVALUES::kAscender; type <= MASTERVALUES::kCapHeight; ++type)
        if (view->IsNear(v.Metric(type), point, 1, 4))
            return type;
    return -1;
}

// The result is an index that BlueValue accepts: other blues are numbered after the blue values. A
// blue value near the point wins over an other blue.
int32_t FONT::BlueZoneAt(const MASTERVIEW* view, int32_t tolerance, LPOINT point) const
{
    if (!view || !(view->flags & 0x200000) || view->master < 0 ||
        view->master >= static_cast<int32_t>(masterValues.size()))
        return -1;
    const MASTERVALUES& v = masterValues[static_cast<size_t>(view->master)];
    const int32_t blues = ClampedCount(info.blueCounts[0], MASTERVALUES::kBlueValues);
    const int32_t others = ClampedCount(info.blueCounts[1], MASTERVALUES::kOtherBlues);
    for (int32_t i = 0; i < blues; ++i)
        if (view->IsNear(v.Value(MASTERVALUES::kBlueValues, i), point, 1, tolerance))
            return i;
    for (int32_t i = 0; i < others; ++i)
        if (view->IsNear(v.Value(MASTERVALUES::kOtherBlues, i), point, 1, tolerance))
            return blues + i;
    return -1;
}

void FONT::WeightsForCharWidth(MMWEIGHTS& target, const GLYPH* glyph, const METRICSFILE* file, int32_t index) const
{
    const int32_t axis = axes.FindAxis("width");
    // Every early return leaves target as the caller passed it.
    if (axis < 0 || !glyph)
        return;
    const int32_t points = std::clamp(axes.pointCounts[static_cast<size_t>(axis)], 0, MMAXES::kMaxPoints);
    if (points < 1)
        return;
    const double low = axes.points[static_cast<size_t>(axis)][0][0];
    const double high = axes.points[static_cast<size_t>(axis)][static_cast<size_t>(points - 1)][0];
    std::array<double, 4> design{};
    // target is input as well as output. Its present weights give the design position, and only
    // the width axis is replaced below, so the other axes keep their place.
    axes.WeightsToDesign(target, design);
    MMWEIGHTS w0, w1;
    design[static_cast<size_t>(axis)] = low;
    axes.GetMasterWeights(design, w0);
    design[static_cast<size_t>(axis)] = high;
    axes.GetMasterWeights(design, w1);
    auto advance = [glyph](const MMWEIGHTS& w) {
        MMWEIGHTS k;
        k.CopyFrom(&w);
        // The count is about to be raised to that of the glyph, so the weights beyond the old
        // count are zeroed; otherwise they could add to the blend.
        for (int32_t m = k.count; m < glyph->masters && m < MAXMASTERS; ++m)
            k.x[m] = k.y[m] = 0.0;
        k.count = std::min(glyph->masters, MAXMASTERS);
        return static_cast<int16_t>(k.Blend(&glyph->advances[0].x, sizeof(GLYPHADVANCE)));
    };
    const int16_t a0 = advance(w0), a1 = advance(w1);
    double x = 0.0;
    // The fraction is how far the wanted width lies between the two extreme advances: with 400 and
    // 800, a width of 500 gives 0.25. Widths outside are clamped to an end. Equal advances would
    // divide by zero, so they leave x at 0, as do index 0 and a missing file or character.
    if (a0 != a1 && index != 0 && file && index > 0 && index < static_cast<int32_t>(file->characters.size()))
        x = std::clamp((file->characters[static_cast<size_t>(index)].width - a0) / static_cast<double>(a1 - a0), 0.0,
                       1.0);
    design[static_cast<size_t>(axis)] = axes.NormalToDesign(axis, x);
    axes.GetMasterWeights(design, target);
}
