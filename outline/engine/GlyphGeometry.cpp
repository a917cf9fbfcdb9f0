// Whole-glyph geometry: moving every part of a glyph (and compensating the
// composites that refer to it), and point operations on one master.
#include <cmath>

#include "outline/engine/COMPONENT.h"
#include "outline/engine/GLYPH.h"
#include "outline/engine/GLYPHANCHORS.h"
#include "outline/engine/GLYPHHINTS.h"
#include "outline/engine/HINTDATA.h"

namespace {

// Runs f(row item, master) over the items of the masters first ... last.
template <typename F>
void ForMasters(std::vector<ITEM4A>& rows, int32_t masters, int32_t first, int32_t last, F f)
{
    // Rows lie back to back, one item per master, so the remainder of the index is the master:
    // with 2 masters, item 5 belongs to master 1 of the third row. masters must not be 0, since it
    // is the divisor.
    for (size_t i = 0; i < rows.size(); ++i) {
        const auto k = static_cast<int32_t>(i % static_cast<size_t>(masters));
        if (k >= first && k <= last)
            f(rows[i], k);
    }
}

// These two widths are markers, not distances, so a transform must leave them unscaled.
// NODEPAIR::GetCoordinatesFromPoints writes the same values for a pair without a second node.
bool IsGhost(int16_t width) { return width == -20 || width == -21; }

} // namespace

// A negative master moves all masters, otherwise just the given one. Bit 2 of shiftFlags, or a
// null glyph list, leaves the composites that refer to this glyph uncompensated. Coordinates are
// stored in 16 bits and go through the wrapping helpers.
void GLYPH::Shift(int32_t master, int32_t dx, int32_t dy, int32_t shiftFlags, const GLYPHLIST* glyphs,
                  std::vector<int32_t>* changedList)
{
    if (dx == 0 && dy == 0)
        return;
    const int32_t first = master < 0 ? 0 : master, last = master < 0 ? masters - 1 : master;
    if (first >= masters)
        return;
    // Composites that refer to this glyph keep their look: their components move back in x.
    if ((shiftFlags & 2) == 0 && glyphs != nullptr) {
        // Components name their glyph by its index in the list, so the pointer has to be turned
        // into an index first. If the glyph is not in the list, self stays -1 and the loop over
        // the composites does not run.
        int32_t self = -1;
        for (int32_t i = 0; i < glyphs->count; ++i)
            if (glyphs->items[i] == this)
                self = i;
        for (int32_t i = 0; self >= 0 && i < glyphs->count; ++i) {
            GLYPH* g = glyphs->items[i];
            if (g == nullptr || g == this || g->components == nullptr)
                continue;
            bool touched = false;
            for (COMPONENT& c : *g->components) {
                if (c.glyph != self)
                    continue;
                // A component may hold fewer masters than this glyph, hence the second bound.
                for (int32_t k = first; k <= last && k < static_cast<int32_t>(c.masters.size()); ++k)
                    c.masters[static_cast<size_t>(k)].dx = Wrap16(c.masters[static_cast<size_t>(k)].dx - dx);
                touched = true;
            }
            // Done after the component loop, so a composite that uses this glyph several times
            // enters the list once.
            if (touched) {
                g->changed = 1;
                if (changedList != nullptr)
                    changedList->push_back(i);
            }
        }
    }
    // Nodes are reached by stepping from one to the next with Node::Next, which needs the master
    // count because each point is stored once per master.
    uint8_t* n = GetNode(0);
    for (int32_t i = 0; i < count && n != nullptr; ++i, n = Node::Next(n, masters))
        for (int32_t j = 0; j < Node::Points(n); ++j)
            for (int32_t k = first; k <= last; ++k) {
                const SPOINT p = Node::GetPoint(n, masters, j, k);
                Node::SetPoint(n, masters, j, k, SPOINT::Make(p.x + dx, p.y + dy));
            }
    accumulatedShift = SPOINT::Make(accumulatedShift.x + dx, accumulatedShift.y + dy);
    if (anchors != nullptr) {
        for (ANCHOR& a : anchors->anchors) {
            // The sum is formed in 64 bits so that it cannot overflow before Wrap32 brings it back
            // to 32.
            for (int32_t k = first; k <= last && k < MAXMASTERS; ++k)
                a.positions[k] = LPOINT{Wrap32(int64_t{a.positions[k].x} + dx), Wrap32(int64_t{a.positions[k].y} + dy)};
            // The single x and y values mirror master 0 in 16 bits and must be refreshed whenever
            // positions change.
            a.x.value = Wrap16(a.positions[0].x);
            a.y.value = Wrap16(a.positions[0].y);
        }
        for (DATABLOCK& c : anchors->carets)
            c.value = Wrap16(c.value + dx);
    }
    // The glyph's own components move along with its nodes; the composite loop above passes over
    // this glyph, so they are not moved twice.
    if (components != nullptr)
        for (COMPONENT& c : *components)
            for (int32_t k = first; k <= last && k < static_cast<int32_t>(c.masters.size()); ++k) {
                COMPONENTMASTER& cm = c.masters[static_cast<size_t>(k)];
                cm.dx = Wrap16(cm.dx + dx);
                cm.dy = Wrap16(cm.dy + dy);
            }
    // Slopes are in ten-thousandths: a shift of 100 along a guide with slope 2000 gives 100 * 2000
    // * 0.0001 = 20.
    auto slopeShift = [](int32_t d, int16_t slope) { return RoundNearestHalfDownToInt(d * slope * 0.0001); };
    if (dy != 0) {
        if (hints != nullptr)
            ForMasters(hints->horizontal, masters, first, last, [dy](ITEM4A& s, int32_t) { s.a = Wrap16(s.a + dy); });
        if (guides != nullptr) {
            ForMasters(guides->horizontal, masters, first, last, [dy](ITEM4A& g, int32_t) { g.a = Wrap16(g.a + dy); });
            // A slanted vertical guide follows x = a + slope * y. Moving it up by dy lowers its
            // position at y = 0 by slope * dy, so a loses 20 for dy 100 and slope 2000. An upright
            // guide has slope 0 and does not change.
            ForMasters(guides->vertical, masters, first, last, [&](ITEM4A& g, int32_t) {
                if (g.b != 0)
                    g.a = Wrap16(g.a - slopeShift(dy, g.b));
            });
        }
    }
    // The mirror case of the block above: upright stems and guides take dx directly, slanted
    // horizontal guides by way of their slope. A stem's width in b stays as it is under a shift.
    if (dx != 0) {
        if (hints != nullptr)
            ForMasters(hints->vertical, masters, first, last, [dx](ITEM4A& s, int32_t) { s.a = Wrap16(s.a + dx); });
        if (guides != nullptr) {
            ForMasters(guides->vertical, masters, first, last, [dx](ITEM4A& g, int32_t) { g.a = Wrap16(g.a + dx); });
            ForMasters(guides->horizontal, masters, first, last, [&](ITEM4A& g, int32_t) {
                if (g.b != 0)
                    g.a = Wrap16(g.a - slopeShift(dx, g.b));
            });
        }
    }
    // A box whose xMax is below its xMin counts as empty and must not be moved.
    if (imageBox.xMax >= imageBox.xMin) {
        imageBox.xMin = Wrap16(imageBox.xMin + dx);
        imageBox.xMax = Wrap16(imageBox.xMax + dx);
        imageBox.yMin = Wrap16(imageBox.yMin + dy);
        imageBox.yMax = Wrap16(imageBox.yMax + dy);
    }
}

// Maps one master through op; unlike in Shift, a negative m does nothing. Bit 0x01 of the flags
// adds stems, 0x04 guides, and 0x02 the metrics: anchors, carets, advance and keyed values. Nodes
// and component offsets are mapped in any case. The origin correction has to come last, because
// Shift moves parts that must already be mapped.
void GLYPH::TransformMaster(int32_t m, PointOperation op, double a, double b, SPOINT centre2, int32_t transformFlags)
{
    if (m < 0 || m >= masters || op == nullptr)
        return;
    auto map = [&](SPOINT p) {
        SPOINT r;
        op(r, p, a, b, centre2);
        return r;
    };
    uint8_t* n = GetNode(0);
    for (int32_t i = 0; i < count && n != nullptr; ++i, n = Node::Next(n, masters))
        for (int32_t j = 0; j < Node::Points(n); ++j)
            Node::SetPoint(n, masters, j, m, map(Node::GetPoint(n, masters, j, m)));
    if (components != nullptr)
        for (COMPONENT& c : *components)
            if (m < static_cast<int32_t>(c.masters.size())) {
                COMPONENTMASTER& cm = c.masters[static_cast<size_t>(m)];
                const SPOINT p = map(SPOINT{cm.dx, cm.dy});
                cm.dx = p.x;
                cm.dy = p.y;
            }
    // Anchors and carets are metrics of the glyph: mapped with the outline,
    // so that the origin shift below moves them as it moves the nodes.
    if ((transformFlags & 0x02) != 0 && anchors != nullptr && m < MAXMASTERS) {
        for (ANCHOR& an : anchors->anchors) {
            const SPOINT p = map(SPOINT::Make(an.positions[m].x, an.positions[m].y));
            an.positions[m] = LPOINT{p.x, p.y};
            an.x.value = Wrap16(an.positions[0].x);
            an.y.value = Wrap16(an.positions[0].y);
        }
        for (DATABLOCK& c : anchors->carets)
            c.value = map(SPOINT{c.value, 0}).x;
    }
    // centre2 holds doubled coordinates, so that a centre can lie on a half unit. Halving
    // truncates toward zero: 5 gives 2 and -5 gives -2. Stems and guides have just one coordinate,
    // and the centre supplies the other one for the mapping.
    const int16_t cx = static_cast<int16_t>(centre2.x / 2), cy = static_cast<int16_t>(centre2.y / 2);
    if ((transformFlags & 0x01) != 0 && hints != nullptr) {
        auto stems = [&](std::vector<ITEM4A>& rows, bool vertical) {
            const size_t M = static_cast<size_t>(masters);
            // Steps a whole row at a time; an incomplete row at the end is left alone.
            for (size_t r = 0; r + M <= rows.size(); r += M) {
                // The row counts as a ghost only when every master holds a marker width; a mixed
                // row is treated as an ordinary stem.
                bool ghost = true;
                for (size_t k = 0; k < M; ++k)
                    ghost = ghost && IsGhost(rows[r + k].b);
                ITEM4A& s = rows[r + static_cast<size_t>(m)];
                auto edge = [&](int32_t v) {
                    const SPOINT p = map(vertical ? SPOINT::Make(v, cy) : SPOINT::Make(cx, v));
                    return vertical ? p.x : p.y;
                };
                // The width comes from two mapped edges rather than from scaling b, so the far
                // edge lands where a node there would. If 100 maps to 210 and 150 to 315, the stem
                // 100, 50 becomes 210, 105.
                const int32_t e0 = edge(s.a);
                if (!ghost)
                    s.b = Wrap16(edge(s.a + s.b) - e0);
                // Written last, because the far edge above is computed from the old s.a.
                s.a = Wrap16(e0);
            }
        };
        stems(hints->horizontal, false);
        stems(hints->vertical, true);
    }
    if ((transformFlags & 0x04) != 0 && guides != nullptr) {
        const size_t M = static_cast<size_t>(masters);
        // Starting at m and stepping by M visits this master's items alone: 1, 4, 7 for master 1
        // of 3. The slope in b is not mapped.
        for (size_t r = static_cast<size_t>(m); r < guides->horizontal.size(); r += M)
            guides->horizontal[r].a = map(SPOINT{cx, guides->horizontal[r].a}).y;
        for (size_t r = static_cast<size_t>(m); r < guides->vertical.size(); r += M)
            guides->vertical[r].a = map(SPOINT{guides->vertical[r].a, cy}).x;
    }
    if ((transformFlags & 0x02) != 0) {
        // Two probe points give the displacement of the origin and the horizontal factor: if x 0
        // maps to -50 and x 1000 to 1150, f is 1200 / 1000 = 1.2.
        const SPOINT o = map(SPOINT{0, 0}), e = map(SPOINT{1000, 1000});
        const double f = (e.x - o.x) / 1000.0;
        const SPOINT adv = map(SPOINT{advances[m].x, 0});
        // The origin stays where it was: the glyph moves back by its displacement.
        Shift(m, -o.x, -o.y, 2, nullptr, nullptr);
        // Measured from the mapped origin, so its displacement drops out: an advance of 600 mapped
        // to 670 with the origin at -50 becomes 720.
        advances[m].x = Wrap16(adv.x - o.x);
        if (keyedValues != nullptr)
            for (size_t r = static_cast<size_t>(m); r < keyedValues->size(); r += static_cast<size_t>(masters))
                if ((*keyedValues)[r] != kNoKeyedValue)
                    (*keyedValues)[r] = Wrap16(RoundNearestHalfDownToInt((*keyedValues)[r] * f));
        accumulatedShift = map(accumulatedShift);
    }
}

// Unless bit 0x20 is set, the hinting is cleared before the outline changes; the same flags then
// go on to TransformMaster.
void GLYPH::ScaleMaster(int32_t m, double sx, double sy, SPOINT centre2, int32_t transformFlags)
{
    if ((transformFlags & 0x20) == 0)
        ClearHinting();
    TransformMaster(m, &SPOINT::ScaleAboutHalf, sx, sy, centre2, transformFlags);
}

// The sine goes in as the first factor and the cosine as the second; swapping them would turn the
// glyph by a different angle.
void GLYPH::RotateMaster(int32_t m, double sinA, double cosA, SPOINT centre2, int32_t transformFlags)
{
    if ((transformFlags & 0x20) == 0)
        ClearHinting();
    TransformMaster(m, &SPOINT::RotateAboutHalf, sinA, cosA, centre2, transformFlags);
}

void GLYPH::SlantMaster(int32_t m, double kx, double ky, SPOINT centre2, int32_t transformFlags)
{
    if ((transformFlags & 0x20) == 0)
        ClearHinting();
    TransformMaster(m, &SPOINT::SlantAboutHalf, kx, ky, centre2, transformFlags);
}

// The offset travels in the slot of the centre, and both factors are unused zeros. With bit 0x02
// set, TransformMaster moves the glyph back by the displacement of its origin.
void GLYPH::TranslateMaster(int32_t m, SPOINT offset, int32_t transformFlags)
{
    if ((transformFlags & 0x20) == 0)
        ClearHinting();
    TransformMaster(m, &SPOINT::TranslateHalf, 0, 0, offset, transformFlags);
}
