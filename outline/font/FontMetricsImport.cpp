// A metric file applied to one master of a font; standard stem widths
// collected from the glyphs' stem hints.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "outline/engine/GLYPH.h"
#include "outline/engine/GLYPHHINTS.h"
#include "outline/font/FONT.h"
#include "outline/font/GlyphReferences.h"
#include "outline/font/METRICSFILE.h"

namespace
{

// Applies a loaded metric file to one master of the font and, separately, works out standard stem
// widths from hints. ImportMetrics pairs font glyphs with file characters by name, then lets the
// bits of flags choose what is taken: font information, advances or keyed kerning values.
// Distances are scaled from the file's units per em to the font's. CollectStandardStems counts
// stem widths over the glyphs, writes the most frequent ones into the stem arrays in masterValues,
// and then adds those widths to the stem lists in tt.
int32_t Round(double v) { return static_cast<int32_t>(std::ceil(v - 0.5)); }

} // namespace

int32_t FONT::ImportMetrics(const METRICSFILE* file, int32_t flags, double tolerance, int32_t master)
{
    // Only the low 16 bits select work; with none of them set the font stays untouched and is not
    // marked modified.
    if (!file || (flags & 0xFFFF) == 0)
        return 0;
    // The inner max keeps the upper bound at 0 for a font with no masters, since clamp needs a
    // range that is not inverted.
    master = std::clamp(master, 0, std::max(GetMasterCount() - 1, 0));
    tolerance = std::min(tolerance, 1.0);
    // For a font of 2048 units and a file of 1000, r is 2.048 and a width of 500 becomes 1024. A
    // file without a unit size is taken at the font's own scale.
    const double r = file->info.unitsPerEm ? static_cast<double>(info.unitsPerEm) / file->info.unitsPerEm : 1.0;
    // Holds, for each glyph, its index into file->characters, or -1 when the file has no character
    // of that name.
    std::vector<int32_t> charOf(glyphs.size(), -1);
    for (int32_t g = 0; g < GetGlyphCount(); ++g) {
        int32_t c = -1;
        if (glyphs[static_cast<size_t>(g)] && glyphs[static_cast<size_t>(g)]->name &&
            file->FindCharMetric(glyphs[static_cast<size_t>(g)]->name, c))
            charOf[static_cast<size_t>(g)] = c;
    }
    SetModified(1);
    const FONTINFO& fi = file->info;
    // Bit 0x200 overwrites outright, so an empty string in the file also empties the font's
    // string.
    if (flags & 0x200) {
        info.weights = fi.weights;
        info.uniqueId = fi.uniqueId;
        info.xuid = fi.xuid;
        info.xuidCount = fi.xuidCount;
        info.versionMajor = fi.versionMajor;
        info.versionMinor = fi.versionMinor;
        info.styleFlags = fi.styleFlags;
        info.copyrightYear = fi.copyrightYear;
        info.vendorId = fi.vendorId;
        info.fixedPitch = fi.fixedPitch;
        info.italicAngle = fi.italicAngle;
        for (auto field : {&FONTINFO::versionText, &FONTINFO::notice, &FONTINFO::fontName, &FONTINFO::fullName,
                           &FONTINFO::menuName, &FONTINFO::familyName, &FONTINFO::styleName, &FONTINFO::weightName,
                           &FONTINFO::widthName, &FONTINFO::copyright, &FONTINFO::manufacturer,
                           &FONTINFO::preferredStyle, &FONTINFO::compatibleFullName, &FONTINFO::license,
                           &FONTINFO::licenseUrl, &FONTINFO::trademark, &FONTINFO::designer, &FONTINFO::designerUrl,
                           &FONTINFO::vendorUrl, &FONTINFO::versionString, &FONTINFO::uniqueFontId})
            info.*field = fi.*field;
    }
    // Bit 0x100 mixes two policies: the four names passed to fill are set only where the font has
    // none, while the other values are overwritten. The metrics string is replaced only by a
    // non-empty one.
    if (flags & 0x100) {
        if (!file->metricsString.empty())
            metricsString = file->metricsString;
        auto fill = [](std::string& mine, const std::string& theirs) {
            if (mine.empty())
                mine = theirs;
        };
        fill(info.weightName, fi.weightName);
        fill(info.styleName, fi.styleName);
        fill(info.menuName, fi.menuName);
        fill(info.macName, fi.macName);
        info.styleFlags = fi.styleFlags;
        info.optionalValue1 = fi.optionalValue1;
        info.optionalValue2 = fi.optionalValue2;
        info.windowsFamily = fi.windowsFamily;
        info.extraText = fi.extraText;
        info.windowsCharset = fi.windowsCharset;
        info.underlinePosition = fi.underlinePosition;
        info.underlineThickness = fi.underlineThickness;
        // A negative class counts as not given and leaves the font's value alone.
        if (fi.weightClass >= 0)
            info.weightClass = fi.weightClass;
        MASTERVALUES& v = masterValues[static_cast<size_t>(master)];
        v.forceBold = file->values.forceBold;
        // Round sends exact halves downward: 102.5 gives 102 and -102.5 gives -103.
        v.ascender = Round(file->values.ascender * r);
        v.descender = Round(file->values.descender * r);
        v.xHeight = Round(file->values.xHeight * r);
        v.capHeight = Round(file->values.capHeight * r);
    }
    std::vector<KERNCLASS> kern;
    if ((flags & 0x20) && (flags & 0x80)) {
        LoadKerningClasses(kern);
        for (size_t i = 0; i < kern.size(); ++i) {
            std::string key;
            int32_t k = -1;
            if ((kern[i].left || kern[i].right) && ClassKeyMember(classes[i].c_str(), key) && FindGlyph(key.c_str(), k, 0))
                kern[i].keyGlyph = k;
        }
    }
    // Bit 0x10 replaces instead of merging. The chosen master is cleared in every glyph, matched
    // or not, and this must come before the loop below stores the new pairs.
    if (flags & 0x10) {
        kerningReplaced = 1;
        for (GLYPH* g : glyphs)
            if (g) {
                ClearMasterKeyedValues(*g, master);
                g->changed = 1;
            }
    }
    for (int32_t g = 0; g < GetGlyphCount(); ++g) {
        GLYPH* glyph = glyphs[static_cast<size_t>(g)];
        const int32_t ci = charOf[static_cast<size_t>(g)];
        if (!glyph || ci < 0 || master >= glyph->masters)
            continue;
        const CHARMETRIC& c = file->characters[static_cast<size_t>(ci)];
        const int32_t a = Round(c.width * r);
        // An inverted box means the character has no outline; its left edge is then taken as 0.
        const bool emptyBox = c.box.xMax < c.box.xMin || c.box.yMax < c.box.yMin;
        const int32_t left = emptyBox ? 0 : Round(c.box.xMin * r);
        const int32_t old = glyph->advances[master].x;
        // The lowest set bit wins: 1 takes every width, 2 only narrower ones, 4 only wider ones, 8
        // only those close to the old one. With old 500 and new 520 the difference is 0.04, taken
        // at a tolerance of 0.05. The test for old != 0 prevents a division by zero.
        bool take = false;
        if (flags & 1)
            take = true;
        else if (flags & 2)
            take = a < old;
        else if (flags & 4)
            take = a > old;
        else if (flags & 8)
            take = old != 0 && std::abs(a - old) / static_cast<double>(std::abs(old)) <= tolerance;
        if (take) {
            glyph->advances[master].x = static_cast<int16_t>(a);
            glyph->changed = 1;
            // A box that is a single point, such as all zeros, says nothing about the left side,
            // so the outline is not moved; a box flat in one direction still counts.
            const bool hasWidth = !emptyBox && (c.box.xMax > c.box.xMin || c.box.yMax > c.box.yMin);
            // The whole glyph moves (outline, components, hints, guides and
            // images); composites that use it keep their look.
            if (glyph->HasParts(0x4000) && hasWidth) {
                const GLYPHLIST list(glyphs);
                const SRECT own = glyph->GetMasterBounds(master, &list, 0.0);
                // Moves the glyph so that its left edge lands on the file's: own edge 30 and file
                // edge 50 give a shift of 20.
                if (!own.IsEmpty())
                    glyph->Shift(master, left - own.xMin, 0, 0, &list, nullptr);
            }
        }
        if (!(flags & 0x70))
            continue;
        for (const CHARKERN& k : c.kerning) {
            // k.right indexes the file's characters, not the font's glyphs. It is checked against
            // the file, then translated through the name; pairs whose right side the font lacks
            // are dropped.
            if (k.right < 0 || k.right >= static_cast<int32_t>(file->characters.size()))
                continue;
            int32_t right = -1;
            if (!FindGlyph(file->characters[static_cast<size_t>(k.right)].name.c_str(), right, 0))
                continue;
            // Pairs carry the scaled amount if 0x10 or 0x20 is set; with 0x40 alone they are
            // stored with 0x7FFF in its place.
            int16_t value;
            if ((flags & 0x20) && (flags & 0x80))
                value = static_cast<int16_t>(Round(k.amount * r));
            else if (flags & 0x30)
                value = static_cast<int16_t>(Round(k.amount * r));
            else
                value = 0x7FFF;
            SetKeyedValue(*glyph, right, value, master);
            glyph->changed = 1;
        }
    }
    return 1;
}

void FONT::CollectStandardStems(int32_t master, int32_t maxHorizontal, int32_t maxVertical)
{
    // Reset first, so a direction with too few stems ends with no standard widths instead of old
    // ones.
    info.blueCounts[MASTERVALUES::kStemSnapH] = 0;
    info.blueCounts[MASTERVALUES::kStemSnapV] = 0;
    const int32_t masters = std::clamp(GetMasterCount(), 1, MAXMASTERS);
    master = std::clamp(master, 0, masters - 1);
    // One distinct width, keyed by its value in the chosen master. The widths for the other
    // masters come from the first stem found with that value.
    struct Row
    {
        std::vector<int32_t> widths;
        int32_t count = 0;
    };
    constexpr size_t kMaxRows = 512;
    std::array<std::vector<Row>, 2> tables;
    std::array<int32_t, 2> counted{};
    for (const GLYPH* g : glyphs) {
        if (!g || !g->hints)
            continue;
        const GLYPHHINTS& h = *g->hints;
        for (int32_t d = 0; d < 2; ++d) {
            const std::vector<ITEM4A>& list = d == 0 ? h.horizontal : h.vertical;
            const int32_t rows = static_cast<int32_t>(list.size()) / h.masters;
            for (int32_t s = 0; s < rows; ++s) {
                // The list is flat, with h.masters entries per stem: stem 3 of a two-master glyph
                // has its second master at index 7. A glyph with fewer masters than asked for
                // repeats its last one.
                auto at = [&](int32_t m) {
                    return list[static_cast<size_t>(s) * static_cast<size_t>(h.masters) + static_cast<size_t>(std::min(m, h.masters - 1))].b;
                };
                // Horizontal stems of width -20 or -21 in every master are ghost hints marking a
                // single edge, so they must not be counted as stems.
                bool ghost = d == 0;
                for (int32_t m = 0; m < h.masters && ghost; ++m)
                    ghost = at(m) == -21 || at(m) == -20;
                if (ghost)
                    continue;
                const int32_t w = std::abs(at(master));
                if (w == 0)
                    continue;
                // Counted even when the table is full, because the threshold below concerns stems
                // seen, not distinct widths.
                ++counted[static_cast<size_t>(d)];
                auto& table = tables[static_cast<size_t>(d)];
                auto row = std::find_if(table.begin(), table.end(), [&](const Row& r) { return r.widths[static_cast<size_t>(master)] == w; });
                if (row != table.end()) {
                    ++row->count;
                } else if (table.size() < kMaxRows) {
                    Row r;
                    for (int32_t m = 0; m < masters; ++m)
                        r.widths.push_back(std::abs(at(m)));
                    r.count = 1;
                    table.push_back(r);
                }
            }
        }
    }
    for (int32_t d = 0; d < 2; ++d) {
        // Sixteen stems or fewer are too small a sample; the count stays at 0.
        if (counted[static_cast<size_t>(d)] <= 16)
            continue;
        auto& table = tables[static_cast<size_t>(d)];
        // The stable sort keeps equally frequent widths in the order they were met, so results are
        // repeatable.
        std::stable_sort(table.begin(), table.end(), [](const Row& a, const Row& b) { return a.count > b.count; });
        // Widths this close count as the same stem. If the commonest is 90, t is 6: 95 is dropped
        // as near, 97 is kept.
        const int32_t t = std::max(1, table.front().widths[static_cast<size_t>(master)] / 15);
        // At most a fifth of the distinct widths are considered: 23 give 4, and fewer than five
        // give none. Near duplicates use up this allowance too.
        const int32_t take = std::min(d == 0 ? maxHorizontal : maxVertical, static_cast<int32_t>(table.size()) / 5);
        const auto a = d == 0 ? MASTERVALUES::kStemSnapH : MASTERVALUES::kStemSnapV;
        int32_t& n = info.blueCounts[a];
        for (int32_t i = 0; i < take && n < MASTERVALUES::kRoom[a]; ++i) {
            const Row& row = table[static_cast<size_t>(i)];
            bool near = false;
            for (int32_t k = 0; k < n && !near; ++k)
                near = std::abs(masterValues[static_cast<size_t>(master)].Value(a, k) - row.widths[static_cast<size_t>(master)]) <= t;
            if (near)
                continue;
            for (int32_t m = 0; m < masters; ++m)
                masterValues[static_cast<size_t>(m)].Value(a, n) = row.widths[static_cast<size_t>(m)];
            ++n;
        }
        // Entry 0 stays the most frequent width and only the rest are put in ascending order: 90,
        // 120, 70 becomes 90, 70, 120.
        for (int32_t m = 0; m < masters; ++m)
            if (n > 2) {
                auto& arr = masterValues[static_cast<size_t>(m)].arrays[static_cast<size_t>(a)];
                std::sort(arr.begin() + 1, arr.begin() + n);
            }
    }
    // Uses the widths of master 0. A width already in the list is skipped, so existing stems keep
    // their names and repeated runs add no duplicates.
    auto addStems = [&](MASTERVALUES::Array a, std::vector<STEM>& stems, const char* format) {
        for (int32_t i = 0; i < info.blueCounts[a]; ++i) {
            const int32_t w = masterValues[0].Value(a, i);
            if (std::any_of(stems.begin(), stems.end(), [w](const STEM& s) { return s.width == w; }))
                continue;
            STEM s(static_cast<int16_t>(w), info.unitsPerEm);
            char name[32];
            std::snprintf(name, sizeof name, format, w);
            s.name = name;
            stems.push_back(s);
        }
    };
    addStems(MASTERVALUES::kStemSnapH, tt.horizontalStems, "Y: %d");
    addStems(MASTERVALUES::kStemSnapV, tt.verticalStems, "X: %d");
    tt.UnifyStemThresholds();
}
