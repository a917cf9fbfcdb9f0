// Design axes of a font: adding an axis doubles every master (glyphs,
// per-master values, font guides); fixing an axis at a position halves them.
#include <algorithm>
#include <cmath>
#include <memory>
#include <strings.h>

#include "outline/engine/GLYPH.h"
#include "outline/engine/GLYPHANCHORS.h"
#include "outline/engine/GLYPHHINTS.h"
#include "outline/engine/HINTDATA.h"
#include "outline/engine/GLYPHSET.h"
#include "outline/font/FONT.h"
#include "outline/font/GlyphReferences.h"

namespace
{

// Rows of m items widened to 2m: the row, then the row again.
template <typename T>
std::vector<T> DoubleRows(const std::vector<T>& rows, int32_t m)
{
    std::vector<T> out;
    if (m < 1)
        return out;
    out.reserve(rows.size() * 2);
    // With m 2, the items a b c d become a b a b c d c d, so new master m + j starts as a copy of
    // master j. An incomplete row at the end is dropped.
    for (size_t r = 0; r + static_cast<size_t>(m) <= rows.size(); r += static_cast<size_t>(m)) {
        out.insert(out.end(), rows.begin() + static_cast<std::ptrdiff_t>(r),
                   rows.begin() + static_cast<std::ptrdiff_t>(r + static_cast<size_t>(m)));
        out.insert(out.end(), rows.begin() + static_cast<std::ptrdiff_t>(r),
                   rows.begin() + static_cast<std::ptrdiff_t>(r + static_cast<size_t>(m)));
    }
    return out;
}

// Rows of m (offset, slope) items to n items, new item i between the items
// of pairs[i] at t (rounded, halves down).
std::vector<ITEM4A> InterpolateRows(const std::vector<ITEM4A>& rows, int32_t m, int32_t n, const int32_t (*pairs)[2],
                                    double t)
{
    std::vector<ITEM4A> out;
    if (m < 1)
        return out;
    for (size_t r = 0; r + static_cast<size_t>(m) <= rows.size(); r += static_cast<size_t>(m))
        for (int32_t i = 0; i < n; ++i) {
            // Master numbers are held within the row, so a pair reaching beyond it uses the last
            // item instead of reading the next row.
            const ITEM4A& a = rows[r + static_cast<size_t>(std::clamp(pairs[i][0], 0, m - 1))];
            const ITEM4A& b = rows[r + static_cast<size_t>(std::clamp(pairs[i][1], 0, m - 1))];
            // Between 10 and 21 at t 0.5 the step of 5.5 rounds down to 5 and gives 15. Offset and
            // slope are interpolated separately.
            out.push_back(ITEM4A{Wrap16(a.a + RoundNearestHalfDownToInt(t * (b.a - a.a))),
                                 Wrap16(a.b + RoundNearestHalfDownToInt(t * (b.b - a.b)))});
        }
    return out;
}

// The engine widens glyphs of two masters or more; a one-master glyph is
// widened here the same way.
GLYPH* DoubleOneMaster(const GLYPH& g)
{
    auto d = std::make_unique<GLYPH>(2);
    const uint8_t* node = g.GetNode(0);
    // Nodes vary in length, so the walk steps by the size each has with one master. A glyph
    // without nodes gives null and skips the loop.
    for (int32_t i = 0; i < g.count && node != nullptr; ++i, node += Node::Size(node, 1)) {
        NODEBUF b;
        b.DoubleMasters(node, 1);
        d->AppendNode(b.bytes);
    }
    d->SetName(g.name, 0);
    d->CopyUnicodesFrom(&g);
    d->nameAgrees = g.nameAgrees;
    d->advances[0] = d->advances[1] = g.advances[0];
    d->masterValues[0] = d->masterValues[1] = g.masterValues[0];
    if (g.hints) {
        d->hints = new GLYPHHINTS(2);
        d->hints->horizontal = DoubleRows(g.hints->horizontal, 1);
        d->hints->vertical = DoubleRows(g.hints->vertical, 1);
        d->hints->replacement = g.hints->replacement;
    }
    if (g.guides) {
        d->guides = new HINTDATA(2);
        d->guides->horizontal = DoubleRows(g.guides->horizontal, 1);
        d->guides->vertical = DoubleRows(g.guides->vertical, 1);
    }
    if (g.components) {
        d->components = new std::vector<COMPONENT>(*g.components);
        for (COMPONENT& c : *d->components) {
            // Cut or filled to exactly one master first, so that doubling always ends with two.
            c.masters.resize(1);
            c.DuplicateMasters(1);
        }
    }
    if (g.anchors) {
        d->anchors = new GLYPHANCHORS(*g.anchors);
        for (ANCHOR& a : d->anchors->anchors)
            a.positions[1] = a.positions[0];
    }
    d->keys = g.keys;
    if (g.keyedValues)
        d->keyedValues = new std::vector<int16_t>(DoubleRows(*g.keyedValues, 1));
    CopyGlyphPictureAndFlags(g, *d);
    // The caller takes ownership; until here the unique_ptr frees the copy if something throws.
    return d.release();
}

} // namespace

// Returns 1 when the axis was added, and 0 at the limit of masters or axes or when a glyph cannot
// be widened. The new masters start as copies, so the design looks the same all along the new
// axis.
int32_t FONT::AddAxis(const char* name)
{
    const int32_t n = GetMasterCount();
    if (n >= MAXMASTERS || axes.axisCount >= MMAXES::kMaxAxes)
        return 0;
    // Every glyph first, so that a refusal leaves the font as it was.
    std::vector<std::unique_ptr<GLYPH>> doubled(glyphs.size());
    for (size_t i = 0; i < glyphs.size(); ++i) {
        const GLYPH* g = glyphs[i];
        if (!g)
            continue;
        doubled[i].reset(g->masters == 1 ? DoubleOneMaster(*g) : g->AddAxisMasters());
        // This also catches a glyph whose master count differs from the font's: in a font of two
        // masters, a one-master glyph widens to 2 instead of 4 and the whole call is refused.
        if (!doubled[i] || doubled[i]->masters != 2 * n)
            return 0;
    }
    axes.AddAxis(name);
    const int32_t m = axes.masterCount;
    for (MMWEIGHTS* w : {&info.weights, &weights}) {
        // Existing masters keep their coordinates; only the added ones are set to zero.
        for (int32_t k = w->count; k < m; ++k)
            w->x[k] = w->y[k] = 0.0;
        w->count = m;
    }
    if (name && strcasecmp(name, "width") == 0)
        info.widthName = "All";
    if (name && strcasecmp(name, "weight") == 0) {
        info.weightClass = 0;
        info.weightName = "All";
    }
    if (guides) {
        auto g = std::make_unique<HINTDATA>(2 * n);
        g->horizontal = DoubleRows(guides->horizontal, n);
        g->vertical = DoubleRows(guides->vertical, n);
        guides = std::move(g);
    }
    // Padded first, so that both the sources j and the targets n + j exist in a list that was too
    // short.
    if (static_cast<int32_t>(masterValues.size()) < 2 * n)
        masterValues.resize(static_cast<size_t>(2 * n));
    for (int32_t j = 0; j < n; ++j)
        masterValues[static_cast<size_t>(n + j)] = masterValues[static_cast<size_t>(j)];
    ClearGlyphChangedFlags();
    for (size_t i = 0; i < glyphs.size(); ++i)
        if (glyphs[i]) {
            // The new object takes the same index, so slots and components still match, but
            // pointers to the old glyph are invalid from here on.
            delete glyphs[i];
            glyphs[i] = doubled[i].release();
        }
    SetModified(1);
    return 1;
}

// Fixes one axis and halves the masters. Position is a fraction of the axis, 0 at its first point
// and 1 at its last; it is not clamped, but infinities and NaN are refused. Returns 0 without
// changing anything when a glyph cannot be reduced.
int32_t FONT::InstantiateAxis(int32_t axis, double position)
{
    if (axes.axisCount < 1 || axis < 0 || axis >= axes.axisCount || !std::isfinite(position))
        return 0;
    const int32_t n = GetMasterCount();
    int32_t pairs[MAXMASTERS][2] = {};
    // Each pair names the two old masters that one new master is interpolated between. The numbers
    // belong to the old layout, so glyphs, guides and master values must all be reduced with them
    // before the axes change.
    const int32_t count = axes.FindMasterPairs(axis, pairs);
    if (count < 1)
        return 0;
    // Every glyph first, so that a refusal leaves the font as it was.
    std::vector<std::unique_ptr<GLYPH>> reduced(glyphs.size());
    // With a single master there is nothing to interpolate, and the glyphs stay as they are.
    if (n > 1)
        for (size_t i = 0; i < glyphs.size(); ++i) {
            const GLYPH* g = glyphs[i];
            if (!g)
                continue;
            reduced[i].reset(g->InterpolateMasterPairs(count, pairs, position));
            if (!reduced[i])
                return 0;
        }
    ClearGlyphChangedFlags();

    // This refers into the axis list, so the name and points have to be read before RemoveAxis
    // below.
    const MMAXIS& a = axes.axes[static_cast<size_t>(axis)];
    const int32_t points = std::clamp(axes.pointCounts[static_cast<size_t>(axis)], 0, MMAXES::kMaxPoints);
    const double first = points > 0 ? axes.points[static_cast<size_t>(axis)][0][0] : 0.0;
    const double last = points > 0 ? axes.points[static_cast<size_t>(axis)][static_cast<size_t>(points - 1)][0] : 0.0;
    // With points from 300 to 900 and position 0.5 the value is 600. On a width axis that is
    // "Normal", while 499 is still "Condensed" and 701 already "Expanded".
    const int32_t value = static_cast<int32_t>(first) + RoundNearestHalfDownToInt((last - first) * position);
    if (strcasecmp(a.name.c_str(), "width") == 0) {
        info.widthName = value <= 499 ? "Condensed" : value <= 700 ? "Normal" : "Expanded";
    } else if (strcasecmp(a.name.c_str(), "weight") == 0) {
        const int32_t index = WeightClassToNameIndex(value);
        info.weightClass = WeightClassAt(index);
        info.weightName = WeightName(info.weightClass);
    }

    if (guides) {
        auto g = std::make_unique<HINTDATA>(count);
        g->horizontal = InterpolateRows(guides->horizontal, guides->masters, count, pairs, position);
        g->vertical = InterpolateRows(guides->vertical, guides->masters, count, pairs, position);
        guides = std::move(g);
    }
    if (n > 1)
        for (size_t i = 0; i < glyphs.size(); ++i)
            if (glyphs[i]) {
                delete glyphs[i];
                glyphs[i] = reduced[i].release();
            }
    std::vector<MASTERVALUES> values = MASTERVALUES::InterpolatePairs(
        masterValues.data(), static_cast<int32_t>(masterValues.size()), count, pairs, position);
    // The list never gets shorter than it was, since the interpolated result may hold fewer
    // entries.
    values.resize(std::max(masterValues.size(), values.size()));
    masterValues = std::move(values);

    // Named instances lose their coordinate on the axis.
    for (VALUESET& v : instances) {
        // Later coordinates move down one place: with axis 1 removed, the value at 2 goes to 1,
        // and the freed last place becomes zero.
        for (int32_t k = axis; k + 1 < MMAXES::kMaxAxes; ++k)
            v.values[static_cast<size_t>(k)] = v.values[static_cast<size_t>(k + 1)];
        v.values[MMAXES::kMaxAxes - 1] = 0.0;
    }
    std::erase_if(axisItems, [axis](const std::array<uint8_t, 18>& item) { return item[0] == axis; });
    // The masters go first, while the axis that tells them apart is still in place.
    axes.RemoveAxisMasters(axis);
    axes.RemoveAxis(axis);
    // The instance names are made again now that both masters and axes have changed.
    for (int32_t k = 0; k < axes.masterCount; ++k)
        axes.MakeInstanceName(k);
    if (axes.masterCount == 1)
        axes.masters[0].name = "Untitled";
    // The weights are set up anew for the reduced number of masters, as the old coordinates
    // included the removed axis.
    info.weights.Init(axes.masterCount);
    weights.Init(axes.masterCount);
    SetModified(1);
    return 1;
}
