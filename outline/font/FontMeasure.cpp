// Font-wide values derived from the glyphs: font box, average and maximum
// advance, fixed pitch, PANOSE, reference heights, alignment zones, and the
// rescaling of the whole font to new units per em.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "outline/engine/GLYPH.h"
#include "outline/font/FONT.h"

namespace
{

// Derives font-wide metrics from glyph bounds and advances and stores them per master in
// masterValues or once in info. Reference heights and alignment zones are measured on fixed lists
// of glyph names, and absent or empty glyphs are passed over. PANOSE builds on other results: it
// blends the stored master values, so heights and stems must be in place before it runs. Rescaling
// multiplies outlines and the stored measures by one ratio. InitMasterValues has to come first,
// since the other methods index masterValues without checking its size.
int32_t Round(double v) { return static_cast<int32_t>(std::ceil(v - 0.5)); }

struct Weighted
{
    const char* name;
    int32_t weight;
};

// The weights add up to 1000, which ComputeAverageWidth uses as its sign that the whole set is
// present.
constexpr Weighted kAverageWeights[] = {
    {"a", 64}, {"b", 14}, {"c", 27}, {"d", 35}, {"e", 100}, {"f", 20}, {"g", 14}, {"h", 42}, {"i", 63},
    {"j", 3},  {"k", 6},  {"l", 35}, {"m", 20}, {"n", 56},  {"o", 56}, {"p", 17}, {"q", 4},  {"r", 49},
    {"s", 56}, {"t", 71}, {"u", 31}, {"v", 10}, {"w", 18},  {"x", 3},  {"y", 18}, {"z", 2},  {"space", 166},
};

// Indexed by the result of WeightClassToNameIndex, so it must keep an entry for every index that
// can return.
constexpr int32_t kPanoseWeights[24] = {2, 3, 4, 4, 5, 5, 5, 5, 5, 6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 11, 11, 11, 0};

const char* const kAscenderGlyphs[] = {"b", "d", "l", "k"};
const char* const kDescenderGlyphs[] = {"p", "q", "afii10082"};
const char* const kXHeightGlyphs[] = {"x", "y", "v", "w"};
const char* const kCapHeightGlyphs[] = {"H", "I", "K", "L", "B", "E", "F"};

// In the zone lists the flat shapes give the reference edge of a zone and the round ones its
// overshoot. The order of names in a list has no priority over finding the extreme value.
const char* const kBaseline[] = {"U", "V", "afii10032", "C", "G", "O", "Theta"};
const char* const kFlatX[] = {"kappa", "afii10087", "y", "v", "w", "x"};
const char* const kRoundX[] = {"rho", "afii10065", "afii10080", "a", "c", "e", "o"};
const char* const kFlatCap[] = {"Epsilon", "E", "afii10031", "K", "L", "H", "I"};
const char* const kRoundCap[] = {"A", "Theta", "afii10032", "C", "G", "O"};
const char* const kFlatDescender[] = {"afii10082", "rho", "p", "q"};
const char* const kRoundDescender[] = {"eta", "afii10085", "g"};

} // namespace

// Allocates a row for every possible master, not just those in use, so loops up to MAXMASTERS stay
// in range.
void FONT::InitMasterValues()
{
    boldThreshold = 0.5;
    masterValues.assign(MAXMASTERS, MASTERVALUES());
    for (MASTERVALUES& m : masterValues)
        m.InitEmpty();
}

// Each result is the sum of the masters' values times their weights: heights 500 and 540 with
// weights 0.25 and 0.75 give 530. At least one master is read even if the count is 0.
MASTERVALUES FONT::BlendMasterValues(const MMWEIGHTS& w) const
{
    MASTERVALUES out;
    const int32_t n = std::clamp(GetMasterCount(), 1, MAXMASTERS);
    auto blendD = [&](auto get) {
        double s = 0;
        for (int32_t m = 0; m < n; ++m)
            s += w.x[m] * get(masterValues[static_cast<size_t>(m)]);
        return s;
    };
    // Whole-number fields are rounded once, after summing, so errors do not build up per master.
    // Round takes halves downwards: 2.5 gives 2 and -2.5 gives -3. The matrix and blueScale stay
    // unrounded, since their fractions matter.
    auto blendI = [&](auto get) { return Round(blendD(get)); };
    for (size_t k = 0; k < 6; ++k)
        out.fontMatrix[k] = blendD([k](const MASTERVALUES& v) { return v.fontMatrix[k]; });
    out.forceBold = blendI([](const MASTERVALUES& v) { return v.forceBold; });
    // Blends every cell of the arrays, whether or not info.blueCounts says it is in use.
    for (size_t a = 0; a < out.arrays.size(); ++a)
        for (size_t i = 0; i < out.arrays[a].size(); ++i)
            out.arrays[a][i] = blendI([a, i](const MASTERVALUES& v) { return v.arrays[a][i]; });
    out.blueScale = blendD([](const MASTERVALUES& v) { return v.blueScale; });
    out.blueShift = blendI([](const MASTERVALUES& v) { return v.blueShift; });
    out.blueFuzz = blendI([](const MASTERVALUES& v) { return v.blueFuzz; });
    out.stdHW = blendI([](const MASTERVALUES& v) { return v.stdHW; });
    out.stdVW = blendI([](const MASTERVALUES& v) { return v.stdVW; });
    out.fontBox.xMin = static_cast<int16_t>(blendI([](const MASTERVALUES& v) { return v.fontBox.xMin; }));
    out.fontBox.yMin = static_cast<int16_t>(blendI([](const MASTERVALUES& v) { return v.fontBox.yMin; }));
    out.fontBox.xMax = static_cast<int16_t>(blendI([](const MASTERVALUES& v) { return v.fontBox.xMax; }));
    out.fontBox.yMax = static_cast<int16_t>(blendI([](const MASTERVALUES& v) { return v.fontBox.yMax; }));
    out.averageWidth = blendI([](const MASTERVALUES& v) { return v.averageWidth; });
    out.maxAdvance = blendI([](const MASTERVALUES& v) { return v.maxAdvance; });
    out.referenceValue = blendI([](const MASTERVALUES& v) { return v.referenceValue; });
    out.ascender = blendI([](const MASTERVALUES& v) { return v.ascender; });
    out.descender = blendI([](const MASTERVALUES& v) { return v.descender; });
    out.xHeight = blendI([](const MASTERVALUES& v) { return v.xHeight; });
    out.capHeight = blendI([](const MASTERVALUES& v) { return v.capHeight; });
    return out;
}

// With per1000 the box is expressed in thousandths of the em: at 2048 units, an edge at 1024 is
// stored as 500. A font with no units per em is left unscaled.
void FONT::ComputeFontBox(int32_t master, int32_t apply, int32_t per1000)
{
    int32_t first, last;
    MasterRange(master, first, last);
    const double s = per1000 && info.unitsPerEm ? 1000.0 / info.unitsPerEm : 1.0;
    // Starts from an inside-out box, so the first real glyph box replaces all four edges. If no
    // glyph contributes, this inverted box is what remains.
    for (int32_t m = first; m <= last; ++m)
        masterValues[static_cast<size_t>(m)].fontBox = SRECT{0x7FFF, 0x7FFF, -32767, -32767};
    for (const GLYPH* g : glyphs) {
        if (!g || !g->HasParts(0x4000))
            continue;
        for (int32_t m = first; m <= last; ++m) {
            const SRECT box = g->GetBounds(m);
            // An empty box has no meaningful edges and would otherwise pull the font box towards
            // them.
            if (box.IsEmpty())
                continue;
            SRECT& fb = masterValues[static_cast<size_t>(m)].fontBox;
            fb.xMin = static_cast<int16_t>(std::min<int32_t>(fb.xMin, Round(box.xMin * s)));
            fb.yMin = static_cast<int16_t>(std::min<int32_t>(fb.yMin, Round(box.yMin * s)));
            fb.xMax = static_cast<int16_t>(std::max<int32_t>(fb.xMax, Round(box.xMax * s)));
            fb.yMax = static_cast<int16_t>(std::max<int32_t>(fb.yMax, Round(box.yMax * s)));
        }
    }
    // The line heights apply only through settings this library does not hold.
    (void)apply;
}

// Gathers a plain and a weighted sum in one pass and decides only afterwards which to use, because
// whether the weighted set is complete is known only at the end.
void FONT::ComputeAverageWidth(int32_t master)
{
    int32_t first, last;
    MasterRange(master, first, last);
    // The sums are 64-bit because weight times advance over many glyphs can exceed 32 bits.
    std::vector<int64_t> plain(MAXMASTERS, 0), weighted(MAXMASTERS, 0);
    int32_t glyphCount = 0, weightTotal = 0;
    for (const GLYPH* g : glyphs) {
        if (!g)
            continue;
        ++glyphCount;
        int32_t weight = 0;
        if (g->name)
            for (const Weighted& w : kAverageWeights)
                if (std::strcmp(g->name, w.name) == 0)
                    weight = w.weight;
        weightTotal += weight;
        for (int32_t m = first; m <= last; ++m) {
            const int32_t advance = g->GetAdvance(m).x;
            MASTERVALUES& v = masterValues[static_cast<size_t>(m)];
            v.maxAdvance = std::max(v.maxAdvance, advance);
            plain[static_cast<size_t>(m)] += advance;
            weighted[static_cast<size_t>(m)] += static_cast<int64_t>(weight) * advance;
        }
    }
    for (int32_t m = first; m <= last; ++m) {
        MASTERVALUES& v = masterValues[static_cast<size_t>(m)];
        if (glyphCount == 0)
            v.averageWidth = 0;
        else if (weightTotal == 1000)
            v.averageWidth = static_cast<int32_t>(weighted[static_cast<size_t>(m)] / 1000);
        else
            v.averageWidth = static_cast<int32_t>(plain[static_cast<size_t>(m)] / glyphCount);
    }
}

// Compares advances in master 0 only. A font with no glyphs counts as monospaced.
int32_t FONT::IsMonospaced() const
{
    int32_t reference = 0;
    for (const GLYPH* g : glyphs) {
        if (!g)
            continue;
        const int32_t a = g->GetAdvance(0).x;
        // Zero doubles as "no reference yet", so leading glyphs without an advance are passed
        // over.
        if (reference == 0)
            reference = a;
        else if (a != reference)
            return 0;
    }
    return 1;
}

// Rebuilds all ten digits from the style information, the advances and the blended master values.
// Digits whose inputs are missing stay 0.
void FONT::ComputePanose()
{
    int32_t w = WeightClassFromName(info.weightName.empty() ? nullptr : info.weightName.c_str());
    // The adjusted weight is local and only picks the digit below. With flag 32 set, a weight up
    // to 500 is raised to 700; without it, anything outside 400 to 500 becomes 400.
    if (info.styleFlags & 32) {
        if (w <= 500)
            w = 700;
    } else if (w < 400 || w > 500) {
        w = 400;
    }
    // Clearing everything first keeps digits of an earlier run from surviving when their condition
    // no longer holds.
    info.panose.fill(0);
    info.panose[0] = 2;
    const int32_t index = WeightClassToNameIndex(w);
    if (index >= 0)
        info.panose[2] = static_cast<uint8_t>(kPanoseWeights[index]);
    if (IsMonospaced()) {
        info.panose[3] = 9;
        info.fixedPitch = 1;
    } else {
        GLYPH* m = GetGlyphByName("M");
        GLYPH* h = GetGlyphByName("H");
        if (m && h && info.unitsPerEm) {
            // Blends the glyph's advances with the font's weights and converts to thousandths of
            // the em, so the limits below do not depend on the units: an advance of 1706 at 2048
            // units gives 833.
            auto width = [&](const GLYPH* g) {
                std::vector<int16_t> a(static_cast<size_t>(g->masters));
                for (int32_t k = 0; k < g->masters; ++k)
                    a[static_cast<size_t>(k)] = g->GetAdvance(k).x;
                return info.weights.Blend(a.data(), sizeof(int16_t)) * 1000 / info.unitsPerEm;
            };
            const int32_t wM = width(m), wH = width(h);
            // This default also covers widths above 1200, which none of the branches below catch.
            uint8_t p = 7;
            if (wM < 50)
                p = 7;
            else if (wM <= 450)
                p = 8;
            else if (wM <= 800)
                p = 6;
            else if (wM <= 1000)
                p = std::abs(wM - wH) / static_cast<double>(wM) < 0.1 ? 4 : 3;
            else if (wM <= 1200)
                p = 5;
            info.panose[3] = p;
        }
    }
    const MASTERVALUES b = BlendMasterValues(info.weights);
    // Both counts must be positive for the stem values to be in use, and the last test protects
    // the division.
    if (info.blueCounts[4] > 0 && info.blueCounts[5] > 0 && b.Value(MASTERVALUES::kStemSnapV, 0) != 0) {
        const double r = static_cast<double>(b.Value(MASTERVALUES::kStemSnapH, 0)) / b.Value(MASTERVALUES::kStemSnapV, 0);
        // The thinner the horizontal stem against the vertical one, the higher the digit: 60 over
        // 90 is 0.67 and gives 6.
        info.panose[4] = r < 0.2 ? 9 : r < 0.4 ? 8 : r < 0.5 ? 7 : r < 0.7 ? 6 : r < 0.8 ? 5 : r < 0.9 ? 4 : r < 1.0 ? 3 : 2;
    }
    info.panose[7] = (info.styleFlags & 1) ? 9 : 2;
    // Needs both heights, so MeasureReferenceHeights or other data must have filled them. An
    // x-height of 450 with capitals of 700 is 0.64 and gives 3.
    if (b.xHeight != 0 && b.capHeight != 0) {
        const double r = static_cast<double>(b.xHeight) / b.capHeight;
        info.panose[9] = r <= 0.5 ? 2 : r < 0.7 ? 3 : 4;
    }
    SetModified(1);
}

// Each of the low four bits of flags asks for one height: 1 ascender, 2 descender, 4 x-height, 8
// cap height. A master out of range changes nothing.
void FONT::MeasureReferenceHeights(int32_t master, int32_t flags)
{
    if (master < 0 || master >= GetMasterCount())
        return;
    // Takes the highest top or the lowest bottom among the listed glyphs that exist and have an
    // outline. No usable glyph gives 0, which store rejects for either sign.
    auto measure = [&](auto& names, bool top) {
        int32_t best = 0;
        bool any = false;
        for (const char* n : names) {
            GLYPH* g = GetGlyphByName(n);
            if (!g || !g->HasParts(0x4000))
                continue;
            const SRECT box = g->GetBounds(master);
            if (box.IsEmpty())
                continue;
            const int32_t v = top ? box.yMax : box.yMin;
            // The first glyph found sets the value outright; starting from 0 would hide a top
            // below the baseline or a bottom above it.
            best = !any ? v : top ? std::max(best, v) : std::min(best, v);
            any = true;
        }
        return any ? best : 0;
    };
    MASTERVALUES& v = masterValues[static_cast<size_t>(master)];
    auto store = [&](int32_t& field, int32_t value, bool positive) {
        // A result with the wrong sign, or 0, leaves the field as it was, so a failed measurement
        // does not wipe an existing height.
        if (positive ? value > 0 : value < 0) {
            field = value;
            SetModified(1);
        }
    };
    if (flags & 1)
        store(v.ascender, measure(kAscenderGlyphs, true), true);
    if (flags & 2)
        store(v.descender, measure(kDescenderGlyphs, false), false);
    if (flags & 4)
        store(v.xHeight, measure(kXHeightGlyphs, true), true);
    if (flags & 8)
        store(v.capHeight, measure(kCapHeightGlyphs, true), true);
}

// Fills the blue values only when there are none yet, so existing zones are kept. Cells 0 and 1 of
// a row hold the baseline zone, and each further pair holds a flat height and its overshoot.
void FONT::ComputeAlignmentZones()
{
    if (info.blueCounts[0] != 0)
        return;
    const int32_t masters = std::clamp(GetMasterCount(), 1, MAXMASTERS);
    auto box = [&](const char* name, int32_t m, SRECT& out) {
        GLYPH* g = GetGlyphByName(name);
        if (!g || !g->HasParts(0x4000))
            return false;
        out = g->GetBounds(m);
        return !out.IsEmpty();
    };
    std::vector<std::array<int32_t, 8>> v(static_cast<size_t>(masters));
    for (auto& row : v)
        row.fill(0);
    // The baseline pair is always there: cell 1 stays 0 as the baseline itself, and the lists
    // below start at cell 2.
    int32_t n = 2;
    // Bottoms lower than 3 percent of the em are not taken as overshoot: at 2048 units the limit
    // is -61, so a letter reaching -200 does not stretch the baseline zone.
    const int32_t floor = -static_cast<int32_t>(info.unitsPerEm * 0.03);
    for (int32_t m = 0; m < masters; ++m)
        for (const char* name : kBaseline) {
            SRECT b;
            if (box(name, m, b) && b.yMin >= floor)
                v[static_cast<size_t>(m)][0] = std::min(v[static_cast<size_t>(m)][0], static_cast<int32_t>(b.yMin));
        }
    auto flatAndRound = [&](auto& flatList, auto& roundList) {
        bool some = false;
        for (int32_t m = 0; m < masters; ++m) {
            int32_t& flat = v[static_cast<size_t>(m)][static_cast<size_t>(n)];
            for (const char* name : flatList) {
                SRECT b;
                if (box(name, m, b))
                    flat = std::max(flat, static_cast<int32_t>(b.yMax));
            }
            // A positive flat height in one master is enough to go on, because all masters must
            // end up with the same number of zones.
            some = some || flat >= 1;
        }
        if (!some)
            return;
        bool processed = false;
        for (const char* name : roundList) {
            bool any = false;
            for (int32_t m = 0; m < masters; ++m) {
                SRECT b;
                if (!box(name, m, b))
                    continue;
                any = true;
                const int32_t flat = v[static_cast<size_t>(m)][static_cast<size_t>(n)];
                int32_t& over = v[static_cast<size_t>(m)][static_cast<size_t>(n + 1)];
                const int32_t y = b.yMax;
                // A round shape lower than the flat height, or more than 30 percent above it, does
                // not count as overshoot and the zone closes at the flat height. For 500, a top of
                // 512 is accepted, while 700 gives 500.
                if (y < flat || (flat != 0 && static_cast<double>(y - flat) / flat > 0.3))
                    over = flat;
                else
                    over = std::max(over, y);
            }
            if (any && !processed)
                processed = true;
        }
        // Without any round glyph the pair is not counted, and the next call works on the same
        // cells.
        n += processed ? 2 : 0;
    };
    flatAndRound(kFlatX, kRoundX);
    flatAndRound(kFlatCap, kRoundCap);
    n = std::min(n, 8);
    // Pairs (bottom, top), merged where one starts at the last one's top.
    std::vector<std::vector<int32_t>> kept(static_cast<size_t>(masters));
    // Blue values must be in ascending order. Only the first n cells are sorted, so the unused
    // zeros behind them do not move in.
    for (int32_t m = 0; m < masters; ++m)
        std::sort(v[static_cast<size_t>(m)].begin(), v[static_cast<size_t>(m)].begin() + n);
    // Pairs are kept as indexes because the values differ from master to master while the grouping
    // must be shared.
    std::vector<std::pair<int32_t, int32_t>> pairs; // indexes into v
    for (int32_t p = 0; p + 1 < n; p += 2) {
        bool merge = false;
        if (!pairs.empty())
            for (int32_t m = 0; m < masters; ++m)
                merge = merge || v[static_cast<size_t>(m)][static_cast<size_t>(p)] ==
                                     v[static_cast<size_t>(m)][static_cast<size_t>(pairs.back().second)];
        if (merge)
            pairs.back().second = p + 1;
        else
            pairs.emplace_back(p, p + 1);
    }
    // Limited to the room in the array; surplus zones at the top are dropped, since the pairs are
    // in ascending order.
    const int32_t count = std::min<int32_t>(static_cast<int32_t>(pairs.size()) * 2, MASTERVALUES::kRoom[0]);
    for (int32_t m = 0; m < masters; ++m)
        for (int32_t k = 0; k < count / 2; ++k) {
            masterValues[static_cast<size_t>(m)].Value(MASTERVALUES::kBlueValues, 2 * k) =
                v[static_cast<size_t>(m)][static_cast<size_t>(pairs[static_cast<size_t>(k)].first)];
            masterValues[static_cast<size_t>(m)].Value(MASTERVALUES::kBlueValues, 2 * k + 1) =
                v[static_cast<size_t>(m)][static_cast<size_t>(pairs[static_cast<size_t>(k)].second)];
        }
    info.blueCounts[0] = count;
    // Existing descender zones are kept, even when the blue values above have just been filled in.
    if (info.blueCounts[1] != 0)
        return;
    std::vector<std::array<int32_t, 2>> w(static_cast<size_t>(masters), {0, 0});
    bool below = false;
    for (int32_t m = 0; m < masters; ++m) {
        for (const char* name : kFlatDescender) {
            SRECT b;
            if (box(name, m, b))
                w[static_cast<size_t>(m)][0] = std::min(w[static_cast<size_t>(m)][0], static_cast<int32_t>(b.yMin));
        }
        // One master with a flat descender below the baseline is enough to measure the round
        // shapes in all of them.
        below = below || w[static_cast<size_t>(m)][0] < 0;
    }
    if (below)
        for (int32_t m = 0; m < masters; ++m) {
            const int32_t flat = w[static_cast<size_t>(m)][0];
            for (const char* name : kRoundDescender) {
                SRECT b;
                if (!box(name, m, b))
                    continue;
                const int32_t y = b.yMin;
                int32_t& over = w[static_cast<size_t>(m)][1];
                // The ascender test mirrored for negative values. With flat at -200, a bottom of
                // -212 is accepted; -280 is 40 percent deeper, so the zone closes at -200.
                if (y > flat || (flat != 0 && static_cast<double>(y - flat) / flat > 0.3))
                    over = flat;
                else
                    over = std::min(over, y);
            }
        }
    for (int32_t m = 0; m < masters; ++m) {
        auto pair = w[static_cast<size_t>(m)];
        // The deeper edge has to come first: -200 and -212 are stored as -212, -200.
        std::sort(pair.begin(), pair.end());
        masterValues[static_cast<size_t>(m)].Value(MASTERVALUES::kOtherBlues, 0) = pair[0];
        masterValues[static_cast<size_t>(m)].Value(MASTERVALUES::kOtherBlues, 1) = pair[1];
    }
    info.blueCounts[1] = 2;
    SetModified(1);
}

// Rescales the font by new units over old: from 1000 to 2048 the ratio is 2.048 and a height of
// 500 becomes 1024. If either value is 0, nothing changes, as no ratio exists.
void FONT::SetUnitsPerEm(uint16_t units, int32_t flags)
{
    (void)flags;
    if (units == 0 || info.unitsPerEm == 0)
        return;
    const double r = static_cast<double>(units) / info.unitsPerEm;
    for (GLYPH* g : glyphs) {
        if (!g)
            continue;
        // Uses the glyph's own master count, which sets how many advances it has.
        for (int32_t m = 0; m < g->masters; ++m) {
            g->ScaleNodesXY(m, r, r, 0, -1);
            g->advances[m].x = static_cast<int16_t>(Round(g->advances[m].x * r));
            g->advances[m].y = static_cast<int16_t>(Round(g->advances[m].y * r));
        }
    }
    info.underlinePosition = static_cast<int16_t>(Round(info.underlinePosition * r));
    info.underlineThickness = static_cast<int16_t>(Round(info.underlineThickness * r));
    // Goes through all allocated rows, including those beyond the masters in use.
    for (MASTERVALUES& v : masterValues) {
        for (int32_t a = 0; a < MASTERVALUES::kArrays; ++a)
            for (int32_t i = 0; i < ClampedCount(info.blueCounts[static_cast<size_t>(a)], static_cast<MASTERVALUES::Array>(a)); ++i) {
                int32_t& x = v.Value(static_cast<MASTERVALUES::Array>(a), i);
                x = Round(x * r);
            }
        v.ascender = Round(v.ascender * r);
        v.descender = Round(v.descender * r);
        v.capHeight = Round(v.capHeight * r);
        v.xHeight = Round(v.xHeight * r);
    }
    // The TrueType stems and zones are kept once for the font, not per master, so they are scaled
    // outside the loop above.
    for (auto* list : {&tt.horizontalStems, &tt.verticalStems})
        for (STEM& s : *list)
            s.width = static_cast<int16_t>(Round(s.width * r));
    for (auto* list : {&tt.topZones, &tt.bottomZones})
        for (ZONE& z : *list) {
            z.position = static_cast<int16_t>(Round(z.position * r));
            z.width = static_cast<int16_t>(Round(z.width * r));
        }
    // Set last, because the ratio was taken from the old value; a second call with the same units
    // then has a ratio of 1.
    info.unitsPerEm = units;
    SetModified(1);
}
