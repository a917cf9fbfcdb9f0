// The TrueType side of a font: stored table blocks, hinting removal, stem
// threshold unification and zone deltas.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "outline/engine/GLYPH.h"
#include "outline/engine/TTGLYPHDATA.h"
#include "outline/font/FONT.h"

namespace
{
// Halves round down, toward minus infinity: 2.5 gives 2 and -2.5 gives -3, while 2.6 gives 3.
int32_t Round(double v) { return static_cast<int32_t>(std::ceil(v - 0.5)); }

// Packs up to four characters into one number, the first in the highest byte, and pads with
// spaces: "cvt" becomes 0x63767420. A null text gives four spaces.
int32_t TagOf(const char* text)
{
    char t[4] = {' ', ' ', ' ', ' '};
    for (size_t i = 0; text && i < 4 && text[i]; ++i)
        t[i] = text[i];
    return static_cast<int32_t>((static_cast<uint32_t>(static_cast<uint8_t>(t[0])) << 24) |
                                (static_cast<uint32_t>(static_cast<uint8_t>(t[1])) << 16) |
                                (static_cast<uint32_t>(static_cast<uint8_t>(t[2])) << 8) | static_cast<uint8_t>(t[3]));
}
} // namespace

int32_t FONT::FindTableBlock(const char* tag) const
{
    const int32_t wanted = TagOf(tag);
    for (size_t i = 0; i < tables.size(); ++i)
        if (tables[i].tag == wanted)
            return static_cast<int32_t>(i);
    return -1;
}

// A nonzero query only asks: it returns 1 at the first block found and erases nothing. Otherwise
// each tag is searched again after every erase, since the indexes have shifted, and duplicate
// blocks go as well.
int32_t FONT::RemoveLayoutTables(int32_t query)
{
    int32_t found = 0;
    for (const char* tag : {"GDEF", "GSUB", "GPOS"}) {
        for (int32_t i = FindTableBlock(tag); i >= 0; i = FindTableBlock(tag)) {
            found = 1;
            if (query)
                return 1;
            tables.erase(tables.begin() + i);
        }
    }
    return found;
}

void FONT::DropTrueTypeHinting()
{
    tt.RescaleAndResetHinting(tt.unitsPerEm);
    for (GLYPH* g : glyphs)
        if (g && g->HasParts(0x2000)) {
            delete g->ttData;
            // The pointer must be cleared after the delete, because HasTrueTypeHinting follows any
            // that is not null.
            g->ttData = nullptr;
            g->changed = 1;
        }
    SetModified(1);
}

void FONT::ResetTrueTypeInfo()
{
    tt.Clear();
    tt.SetDefaults(2048);
}

// Font-wide programs count first, so the answer can be 1 even when no glyph in the list has
// instructions. An empty list, unlike a null one, looks at no glyphs.
int32_t FONT::HasTrueTypeHinting(const std::vector<int32_t>* list) const
{
    for (const auto& p : tt.programs)
        if (!p.empty())
            return 1;
    auto hinted = [](const GLYPH* g) { return g && g->ttData && g->ttData->instructionCount > 0; };
    if (list) {
        for (int32_t i : *list)
            if (hinted(GetGlyph(i)))
                return 1;
        return 0;
    }
    for (const GLYPH* g : glyphs)
        if (hinted(g))
            return 1;
    return 0;
}

// Each of the four threshold columns is handled separately, with horizontal and vertical stems
// pooled. The cells are pointers into the stems, so sorting them leaves the stems in order and
// writing through them changes the thresholds in place.
void TTINFO::UnifyStemThresholds()
{
    for (size_t k = 0; k < 4; ++k) {
        std::vector<int16_t*> cells;
        for (auto* list : {&horizontalStems, &verticalStems})
            for (STEM& s : *list)
                cells.push_back(&s.thresholds[k]);
        std::sort(cells.begin(), cells.end(), [](const int16_t* a, const int16_t* b) { return *a < *b; });
        for (size_t i = 0; i < cells.size();) {
            const int32_t c = *cells[i];
            size_t j = i + 1;
            // A run is measured from its smallest value, not from the previous one, so it can't
            // creep upward. The tolerance narrows with the column: from 60, column 0 takes values
            // up to 90 and column 1 up to 80.
            while (j < cells.size() && *cells[j] - c <= c / static_cast<int32_t>(k + 2))
                ++j;
            if (j - i > 1) {
                int64_t sum = 0;
                for (size_t m = i; m < j; ++m)
                    sum += static_cast<int64_t>(*cells[m]) * *cells[m];
                // The run gets its root mean square: 60 and 80 give 10000 / 2 = 5000, whose root
                // 70.7 rounds to 71.
                const int16_t v = static_cast<int16_t>(Round(std::sqrt(static_cast<double>(sum / static_cast<int64_t>(j - i)))));
                for (size_t m = i; m < j; ++m)
                    *cells[m] = v;
            }
            i = j;
        }
    }
}

int32_t TTINFO::FindZoneDelta(int16_t zone, int16_t ppem) const
{
    for (size_t i = 0; i < zoneDeltas.size(); ++i)
        if (zoneDeltas[i].zone == zone && zoneDeltas[i].ppem == ppem)
            return static_cast<int32_t>(i);
    return -1;
}

// A delta of zero is stored as no entry at all: setting it erases an existing entry and never adds
// one.
void TTINFO::SetZoneDelta(int16_t zone, int16_t ppem, int16_t delta)
{
    const int32_t at = FindZoneDelta(zone, ppem);
    if (at >= 0) {
        if (delta == 0)
            zoneDeltas.erase(zoneDeltas.begin() + at);
        else
            zoneDeltas[static_cast<size_t>(at)].delta = delta;
    } else if (delta != 0) {
        ZONEDELTA d;
        d.Set(zone, ppem, delta);
        zoneDeltas.push_back(d);
    }
}

void FONT::ComputeZoneDeltas()
{
    tt.zoneDeltas.clear();
    const MASTERVALUES& v = masterValues[0];
    const int32_t blues = ClampedCount(info.blueCounts[0], MASTERVALUES::kBlueValues);
    const int32_t others = ClampedCount(info.blueCounts[1], MASTERVALUES::kOtherBlues);
    std::vector<std::pair<int32_t, int32_t>> zones;
    auto B = [&](int32_t i) { return v.Value(MASTERVALUES::kBlueValues, i); };
    auto O = [&](int32_t i) { return v.Value(MASTERVALUES::kOtherBlues, i); };
    if (blues >= 2)
        zones.emplace_back(B(1), B(0) - B(1));
    for (int32_t i = 0; 2 * i + 1 < others; ++i)
        zones.emplace_back(O(2 * i + 1), O(2 * i) - O(2 * i + 1));
    for (int32_t i = 1; 2 * i + 1 < blues; ++i)
        zones.emplace_back(B(2 * i), B(2 * i + 1) - B(2 * i));
    if (zones.size() > 12)
        zones.resize(12);
    const int64_t u = info.unitsPerEm;
    if (u == 0)
        return;
    for (int64_t p = 8; p <= 47; ++p)
        for (size_t j = 0; j < zones.size(); ++j) {
            const int64_t b = zones[j].first, h = zones[j].second;
            // Zones with a negative base get no deltas but still use up their number j, so the
            // zones after them keep theirs.
            if (b < 0)
                continue;
            // Both edges are scaled to 64ths of a pixel, then rounded to whole pixels. With 1000
            // units per em at 12 ppem, 700 becomes 538 and then 8 pixels, while 712 becomes 547
            // and then 9. The edges differ, so the zone gets a delta of 8.
            const int64_t e1 = ((b * 64 * p + u / 2) / u + 32) / 64;
            const int64_t e2 = ((u / 2 + p * (b + h) * 64) / u + 32) / 64;
            if (e1 != e2)
                tt.SetZoneDelta(static_cast<int16_t>(j), static_cast<int16_t>(p), static_cast<int16_t>(e1 < e2 ? 8 : -8));
        }
}
