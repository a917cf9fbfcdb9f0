// Multiple-master operations of a glyph: doubling the masters for a new
// design axis, and new masters interpolated between pairs of old ones. Every
// new master is computed from its own source masters.
#include <algorithm>
#include <iterator>
#include <memory>

#include "outline/engine/COMPONENT.h"
#include "outline/engine/GLYPH.h"
#include "outline/engine/GLYPHANCHORS.h"
#include "outline/engine/GLYPHHINTS.h"
#include "outline/engine/HINTDATA.h"
#include "outline/engine/MasterRows.h"
#include "outline/engine/MMWEIGHTS.h"

namespace {

// Copies what does not depend on masters: names, codes, notes, stored
// blocks, word, accumulated shift, image, positioned images, flags.
void CopyIdentity(const GLYPH& from, GLYPH& to)
{
    if (from.name != nullptr)
        to.SetName(from.name, 0);
    to.CopyUnicodesFrom(&from);
    to.nameAgrees = from.nameAgrees;
    to.flags = from.flags;
    // Only the keys are copied here. The callers rebuild the value table for the new master count
    // in the same row order, so each key still meets its own row.
    to.keys = from.keys;
    to.text2 = from.text2;
    to.text3 = from.text3;
    to.storedBlocks = from.storedBlocks;
    to.word = from.word;
    to.accumulatedShift = from.accumulatedShift;
    // An image without size or data is left out, together with its box.
    if (from.image.width > 0 && from.image.height > 0 && from.image.data != nullptr) {
        from.image.CopyTo(to.image);
        to.imageBox = from.imageBox;
    }
    // The new glyph replaces the old one: its positioned images go along.
    to.imageList.CopyFrom(&from.imageList);
    for (size_t i = 0; i < from.imageList.items.size() && i < to.imageList.items.size(); ++i) {
        to.imageList.items[i].value3 = from.imageList.items[i].value3;
        to.imageList.items[i].value4 = from.imageList.items[i].value4;
    }
}

// The nodes of an outline of m masters rebuilt in n, point j of new master
// k being value(node, j, k).
template <typename F>
void RebuildNodes(const CONTOUR& from, CONTOUR& to, int32_t n, F value)
{
    const int32_t m = from.masters;
    const uint8_t* node = from.GetNode(0);
    // Nodes differ in size, and the size depends on the master count. The step must therefore use
    // the old count m, not n, or the next node would be read from a wrong place.
    for (int32_t i = 0; i < from.count && node != nullptr; ++i, node += Node::Size(node, m)) {
        NODEBUF b;
        std::vector<SPOINT> pts;
        // Points are the outer loop and masters the inner one, so the list handed to NODEBUF runs
        // point 0 in each new master, then point 1 in each, and so on.
        for (int32_t j = 0; j < Node::Points(node); ++j)
            for (int32_t k = 0; k < n; ++k)
                pts.push_back(value(node, j, k));
        b.Set(n, Node::Header(node), pts.data());
        to.AppendNode(b.bytes);
    }
}

} // namespace

// Returns a new glyph that the caller owns and leaves this one unchanged. The result is null with
// fewer than 2 masters or when the doubled count would exceed MAXMASTERS.
GLYPH* GLYPH::AddAxisMasters() const
{
    if (masters < 2 || 2 * masters > MAXMASTERS)
        return nullptr;
    if (layersSwapped != 0) {
        // The real outline, not the layer on show.
        GLYPH real(this);
        // Swapping the copy back clears layersSwapped, so the call below runs the normal path and
        // does not recurse again.
        real.SwapSecondLayer(0);
        return real.AddAxisMasters();
    }
    const int32_t m = masters, n = 2 * m;
    // Held in a unique_ptr until the final release, so an exception on the way does not leak the
    // glyph.
    std::unique_ptr<GLYPH> g(new GLYPH(n));
    // Masters m ... 2m - 1 copy masters 0 ... m - 1, node by node.
    auto twice = [m](const uint8_t* node, int32_t j, int32_t k) { return Node::GetPoint(node, m, j, k % m); };
    RebuildNodes(*this, *g, n, twice);
    // A layer with another master count is left out, because k % m would address masters that its
    // nodes do not have.
    if (secondLayer != nullptr && secondLayer->masters == m) {
        g->secondLayer = new CONTOUR(n);
        RebuildNodes(*secondLayer, *g->secondLayer, n, twice);
        g->EditLayerWeights() = LayerWeights();
        for (int32_t k = 0; k < n; ++k)
            g->secondAdvances[k] = secondAdvances[k % m];
    }
    if (hints != nullptr && hints->masters == m)
        g->hints = hints->DoubleMasters();
    if (guides != nullptr && guides->masters == m)
        g->guides = guides->DoubleMasters();
    CopyIdentity(*this, *g);
    for (int32_t k = 0; k < n; ++k) {
        // With 2 masters the new ones 0 to 3 take the values of 0, 1, 0, 1.
        g->advances[k] = advances[k % m];
        g->masterValues[k] = masterValues[k % m];
    }
    if (components != nullptr) {
        g->components = new std::vector<COMPONENT>(*components);
        for (COMPONENT& c : *g->components)
            c.DuplicateMasters(m);
    }
    if (anchors != nullptr) {
        g->anchors = new GLYPHANCHORS(*anchors);
        // The copied anchors already hold the lower half, so only the upper half is filled: with m
        // = 2, position 2 takes position 0 and position 3 takes position 1.
        for (ANCHOR& a : g->anchors->anchors)
            for (int32_t k = m; k < n; ++k)
                a.positions[k] = a.positions[k - m];
    }
    if (keyedValues != nullptr) {
        // Widens each row from m to 2m cells and keeps the rows in order, as the copied keys
        // require.
        g->keyedValues = new std::vector<int16_t>(
            MapRows(*keyedValues, m, n, [m](const int16_t* row, int32_t i) { return row[i % m]; }));
    }
    return g.release();
}

// New master k is computed from the old masters pairs[k][0] and pairs[k][1], the first at t = 0
// and the second at t = 1. The new count n may be smaller or larger than the old one. The caller
// owns the result, and null means that the arguments or the master count do not fit.
GLYPH* GLYPH::InterpolateMasterPairs(int32_t n, const int32_t (*pairs)[2], double t) const
{
    if (masters < 2 || n < 1 || n > MAXMASTERS || pairs == nullptr)
        return nullptr;
    const int32_t m = masters;
    for (int32_t i = 0; i < n; ++i)
        if (pairs[i][0] < 0 || pairs[i][0] >= m || pairs[i][1] < 0 || pairs[i][1] >= m)
            return nullptr; // every pair must name masters of this glyph
    if (layersSwapped != 0) {
        // Works on a copy with the layers swapped back, so the glyph's own outline is interpolated
        // and this const glyph keeps its state.
        GLYPH real(this);
        real.SwapSecondLayer(0);
        return real.InterpolateMasterPairs(n, pairs, t);
    }
    std::unique_ptr<GLYPH> g(new GLYPH(n));
    auto between = [m, pairs, t](const uint8_t* node, int32_t j, int32_t k) {
        const SPOINT a = Node::GetPoint(node, m, j, pairs[k][0]);
        const SPOINT c = Node::GetPoint(node, m, j, pairs[k][1]);
        return SPOINT{Between(a.x, c.x, t), Between(a.y, c.y, t)};
    };
    RebuildNodes(*this, *g, n, between);
    // The pairs were checked against this glyph's masters only, so a layer with another count
    // cannot be indexed by them and is left out.
    if (secondLayer != nullptr && secondLayer->masters == m) {
        g->secondLayer = new CONTOUR(n);
        RebuildNodes(*secondLayer, *g->secondLayer, n, between);
        g->EditLayerWeights() = LayerWeights();
        // Each new master's layer advance from its own pair (unset stays unset).
        for (int32_t k = 0; k < n; ++k) {
            const GLYPHADVANCE a = secondAdvances[pairs[k][0]], c = secondAdvances[pairs[k][1]];
            // One unset end makes the new advance unset. Mixing the marker with a real width would
            // give a number that no longer reads as unset.
            g->secondAdvances[k] = a.x == kUnsetAdvance || c.x == kUnsetAdvance
                                       ? GLYPHADVANCE{kUnsetAdvance, 0}
                                       : GLYPHADVANCE{Between(a.x, c.x, t), Between(a.y, c.y, t)};
        }
    }
    if (hints != nullptr && hints->masters == m)
        g->hints = hints->InterpolateMasterPairs(n, pairs, t);
    // Guides, like the hints above, are carried over only when their master count is the one the
    // pairs refer to.
    if (guides != nullptr && guides->masters == m)
        g->guides = guides->InterpolateMasterPairs(n, pairs, t);
    CopyIdentity(*this, *g);
    for (int32_t k = 0; k < n; ++k) {
        const GLYPHADVANCE a = advances[pairs[k][0]], c = advances[pairs[k][1]];
        g->advances[k] = GLYPHADVANCE{Between(a.x, c.x, t), Between(a.y, c.y, t)};
        g->masterValues[k] = Between(masterValues[pairs[k][0]], masterValues[pairs[k][1]], t);
    }
    if (components != nullptr) {
        g->components = new std::vector<COMPONENT>(*components);
        for (COMPONENT& c : *g->components)
            c.Interpolate(n, pairs, t);
    }
    if (anchors != nullptr) {
        g->anchors = new GLYPHANCHORS(*anchors);
        for (ANCHOR& a : g->anchors->anchors) {
            // The old positions are saved because results go into the same array. With pairs {1,
            // 2} and {0, 1}, master 0 is overwritten before master 1 reads it.
            LPOINT old[MAXMASTERS];
            std::copy(std::begin(a.positions), std::end(a.positions), old);
            for (int32_t k = 0; k < n; ++k) {
                const LPOINT p = old[pairs[k][0]], q = old[pairs[k][1]];
                // The difference is taken in 64 bits so that it cannot overflow, and only the
                // scaled difference is rounded: from 100 to 200 with t = 0.25 the result is 100 +
                // 25 = 125.
                a.positions[k] = LPOINT{p.x + RoundNearestHalfDownToInt(t * (int64_t{q.x} - p.x)),
                                        p.y + RoundNearestHalfDownToInt(t * (int64_t{q.y} - p.y))};
            }
        }
    }
    if (keyedValues != nullptr) {
        // The pairs index the old row of m cells, while i runs over the n cells of the new row.
        g->keyedValues = new std::vector<int16_t>(MapRows(*keyedValues, m, n, [pairs, t](const int16_t* row, int32_t i) {
            return Between(row[pairs[i][0]], row[pairs[i][1]], t);
        }));
    }
    return g.release();
}

void COMPONENT::Interpolate(int32_t n, const int32_t (*pairs)[2], double t)
{
    // The list is copied first, since assign replaces it with n default entries while the old
    // values are still needed.
    const std::vector<COMPONENTMASTER> old = masters;
    masters.assign(static_cast<size_t>(n), COMPONENTMASTER{});
    for (int32_t i = 0; i < n; ++i) {
        const auto a = static_cast<size_t>(pairs[i][0]), b = static_cast<size_t>(pairs[i][1]);
        // A component may hold fewer masters than the glyph, and such a pair leaves the default
        // entry. A negative index turns into a huge unsigned one and is caught by the same test.
        if (a >= old.size() || b >= old.size())
            continue;
        COMPONENTMASTER& r = masters[static_cast<size_t>(i)];
        r.dx = Between(old[a].dx, old[b].dx, t);
        r.dy = Between(old[a].dy, old[b].dy, t);
        // The scales are interpolated directly instead of through Between, so fractions survive:
        // 1.0 and 1.5 with t = 0.5 give 1.25.
        r.sx = old[a].sx + t * (old[b].sx - old[a].sx);
        r.sy = old[a].sy + t * (old[b].sy - old[a].sy);
    }
}
