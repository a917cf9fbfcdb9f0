// Components of composite glyphs: their outlines, decomposition, adding a
// reference, bounds with components, and keeping references valid when the
// font's glyphs are renumbered.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

#include "outline/engine/COMPONENT.h"
#include "outline/engine/CURVE.h"
#include "outline/engine/GLYPH.h"
#include "outline/engine/GLYPHHINTS.h"
#include "outline/engine/TTGLYPHDATA.h"

namespace {

// Turns component references into placed outlines and keeps the references valid while glyphs are
// added, decomposed or renumbered. MakeOutline is the common entry: it resolves the referenced
// glyph recursively, placing nested parts from the inside out, and then applies its own scale and
// offset to nodes and stems. The decomposing methods append such outlines to the glyph and drop
// hinting data tied to the old numbering. Cycles are refused when a reference is added and also
// caught while resolving. A component list that becomes empty is deleted, since other methods take
// a null pointer to mean no components.
int16_t Placed(int32_t v, double scale, int16_t offset)
{
    return Wrap16(RoundNearestHalfDownToInt(v * scale) + offset);
}

// Places every point of every master by the component's values.
void PlaceNodes(CONTOUR& c, const std::vector<COMPONENTMASTER>& place)
{
    // The walk goes by pointer because node records differ in size; an outline without nodes ends
    // it at once.
    uint8_t* n = c.GetNode(0);
    for (int32_t i = 0; i < c.count && n != nullptr; ++i, n = Node::Next(n, c.masters)) {
        const int32_t points = Node::Points(n);
        for (int32_t j = 0; j < points; ++j)
            for (int32_t m = 0; m < c.masters; ++m) {
                // The list must have an entry for each master of the contour; the callers compare
                // the counts beforehand.
                const COMPONENTMASTER& k = place[static_cast<size_t>(m)];
                const SPOINT p = Node::GetPoint(n, c.masters, j, m);
                Node::SetPoint(n, c.masters, j, m, SPOINT{Placed(p.x, k.sx, k.dx), Placed(p.y, k.sy, k.dy)});
            }
    }
}

// Stems: position and far edge scaled and placed, the width between them.
void PlaceStems(std::vector<ITEM4A>& rows, int32_t masters, const std::vector<COMPONENTMASTER>& place, bool vertical)
{
    for (size_t r = 0; r < rows.size(); ++r) {
        // Rows hold one entry per master for each stem, so the remainder picks the master: with
        // two masters, row 5 belongs to master 1 of stem 2.
        const COMPONENTMASTER& k = place[r % static_cast<size_t>(masters)];
        // A vertical stem is positioned along x and a horizontal one along y.
        const double s = vertical ? k.sx : k.sy;
        const int16_t d = vertical ? k.dx : k.dy;
        const int32_t p = rows[r].a, w = rows[r].b;
        const int32_t p0 = RoundNearestHalfDownToInt(p * s);
        rows[r].a = Wrap16(p0 + d);
        // Both edges are rounded the way points are, so the stem still meets the outline. Position
        // 11 and width 11 at scale 0.3 give edges 3 and 7, hence width 4, where scaling the width
        // alone would give 3.
        rows[r].b = Wrap16(RoundNearestHalfDownToInt((p + w) * s) - p0);
    }
}

// The outline of a glyph with its components resolved, into a new glyph;
// resolving holds the glyphs on the path from the outermost one.
GLYPH* Resolve(const GLYPH* g, const GLYPHLIST& glyphs, std::vector<const GLYPH*>& resolving, bool* cycle)
{
    auto* copy = new GLYPH(g->masters);
    // A glyph with swapped layers holds its real outline in the second layer.
    copy->Copy(*g);
    // The copy needs hints of its own because stems of the components are appended to them below.
    if (g->hints != nullptr) {
        copy->hints = new GLYPHHINTS(*g->hints);
    }
    if (g->components != nullptr && !g->components->empty()) {
        // The list holds the current path and not every glyph seen, so one glyph may be used by
        // several components side by side. The matching pop keeps it so.
        resolving.push_back(g);
        for (const COMPONENT& c : *g->components) {
            const GLYPH* ref = glyphs.At(c.glyph);
            // A reference that is missing or has a different number of masters is left out without
            // setting the cycle flag.
            if (ref == nullptr || ref->masters != g->masters ||
                static_cast<int32_t>(c.masters.size()) < g->masters)
                continue;
            // Both a glyph already on the path and nesting that is too deep are reported as a
            // cycle. The flag is only ever raised here, so the caller has to clear it first.
            if (std::find(resolving.begin(), resolving.end(), ref) != resolving.end() ||
                static_cast<int32_t>(resolving.size()) >= kMaxComponentNesting) {
                if (cycle != nullptr)
                    *cycle = true;
                continue;
            }
            std::unique_ptr<GLYPH> part(Resolve(ref, glyphs, resolving, cycle));
            // The part already has its own nested components placed, so this adds the next outer
            // step. A point at 20 moved by an inner offset of 10 lies at 30; an outer scale of 0.5
            // with offset 100 then puts it at 115.
            PlaceNodes(*part, c.masters);
            copy->AppendNodesFrom(part.get(), 0, part->count);
            if (part->hints != nullptr) {
                PlaceStems(part->hints->horizontal, part->masters, c.masters, false);
                PlaceStems(part->hints->vertical, part->masters, c.masters, true);
                if (copy->hints == nullptr)
                    copy->hints = new GLYPHHINTS(copy->masters);
                copy->hints->horizontal.insert(copy->hints->horizontal.end(), part->hints->horizontal.begin(),
                                               part->hints->horizontal.end());
                copy->hints->vertical.insert(copy->hints->vertical.end(), part->hints->vertical.begin(),
                                             part->hints->vertical.end());
            }
        }
        resolving.pop_back();
    }
    return copy;
}

} // namespace

void COMPONENT::Reset(int32_t masterCount)
{
    glyph = -1;
    // There is at least one entry, even when the master count given is zero or negative.
    masters.assign(static_cast<size_t>(masterCount < 1 ? 1 : masterCount), COMPONENTMASTER{});
}

// Returns a new glyph that the caller must delete, or null when the reference is missing, its
// master count differs or this component has too few entries. A cycle deeper down does not give
// null: the offending part is left out and the flag is set.
GLYPH* COMPONENT::MakeOutline(const GLYPHLIST& glyphs, int32_t masterCount, bool* cycle) const
{
    const GLYPH* ref = glyphs.At(glyph);
    if (ref == nullptr || ref->masters != masterCount || static_cast<int32_t>(masters.size()) < masterCount)
        return nullptr;
    std::vector<const GLYPH*> resolving;
    GLYPH* out = Resolve(ref, glyphs, resolving, cycle);
    PlaceNodes(*out, masters);
    if (out->hints != nullptr) {
        PlaceStems(out->hints->horizontal, out->masters, masters, false);
        PlaceStems(out->hints->vertical, out->masters, masters, true);
    }
    return out;
}

void COMPONENT::DuplicateMasters(int32_t m)
{
    masters.resize(static_cast<size_t>(std::max(m, 0)));
    masters.insert(masters.end(), masters.begin(), masters.end());
}

void COMPONENT::ReorderMasters(const int32_t* order, int32_t n)
{
    // The old values are read from a copy because entries are overwritten in turn. Order 2, 0, 1
    // turns A, B, C into C, A, B; an order value out of range leaves its entry as it was.
    const std::vector<COMPONENTMASTER> old = masters;
    for (int32_t j = 0; j < n && j < static_cast<int32_t>(masters.size()); ++j)
        if (order[j] >= 0 && order[j] < static_cast<int32_t>(old.size()))
            masters[static_cast<size_t>(j)] = old[static_cast<size_t>(order[j])];
}

void GLYPH::FreeTrueTypeData()
{
    // While the layers are swapped this does nothing, and the pointer stays set.
    if (layersSwapped != 0)
        return;
    delete ttData;
    ttData = nullptr;
}

void GLYPH::ClearHinting()
{
    FreeTrueTypeData();
    ClearHintingBytes();
}

void GLYPH::ClearHintingBytes()
{
    if (layersSwapped != 0)
        return;
    // The buffer is released with free, so whoever sets it must allocate it with malloc or its
    // relatives.
    std::free(hintingBytes);
    hintingBytes = nullptr;
    hintingSize = 0;
}

bool GLYPH::ReferencesGlyph(const GLYPH* target, const GLYPHLIST& glyphs, int32_t depth) const
{
    if (this == target)
        return true;
    // Reaching the nesting limit counts as a reference. That ends the search even if the
    // components already form a cycle, and makes AddComponent refuse chains that are too deep.
    if (components == nullptr || depth >= kMaxComponentNesting)
        return depth >= kMaxComponentNesting;
    for (const COMPONENT& c : *components) {
        const GLYPH* ref = glyphs.At(c.glyph);
        if (ref != nullptr && ref->ReferencesGlyph(target, glyphs, depth + 1))
            return true;
    }
    return false;
}

// Appends the outlines of the components to this glyph. Bit 1 of the flags also removes the
// component list, and bit 4 merges the stems. A component that cannot be made gives the result 0
// but does not stop the others; having nothing to decompose counts as success.
int32_t GLYPH::DecomposeComponents(const GLYPHLIST& glyphs, int32_t flags)
{
    if (components == nullptr || glyphs.items == nullptr)
        return 1;
    FreeTrueTypeData();
    int32_t result = 1;
    bool cycle = false;
    for (const COMPONENT& c : *components) {
        if (c.glyph < 0)
            continue;
        std::unique_ptr<GLYPH> part(c.MakeOutline(glyphs, masters, &cycle));
        if (part == nullptr || part.get() == this) {
            result = 0;
            continue;
        }
        AppendNodesFrom(part.get(), 0, part->count);
        // The offset is the index of the first appended node: a glyph grown to 12 nodes by a part
        // of 4 passes 8.
        if ((flags & 4) != 0 && part->hints != nullptr)
            MergeStems(*part->hints, count - part->count);
    }
    if (cycle)
        result = 0;
    if ((flags & 1) != 0) {
        delete components;
        components = nullptr;
    }
    // Stored hinting commands refer to the old point numbers.
    ClearHintingBytes();
    return result;
}

int32_t GLYPH::DecomposeComponent(int32_t i, const GLYPHLIST& glyphs)
{
    if (components == nullptr || i < 0 || i >= static_cast<int32_t>(components->size()) || glyphs.items == nullptr)
        return 0;
    ClearHinting();
    bool cycle = false;
    std::unique_ptr<GLYPH> part((*components)[static_cast<size_t>(i)].MakeOutline(glyphs, masters, &cycle));
    if (part != nullptr) {
        AppendNodesFrom(part.get(), 0, part->count);
        if (part->hints != nullptr)
            MergeStems(*part->hints, count - part->count);
    }
    // The component is removed even if no outline could be made for it; the return value 0 is then
    // the only sign.
    components->erase(components->begin() + i);
    if (components->empty()) {
        delete components;
        components = nullptr;
    }
    return part != nullptr && !cycle ? 1 : 0;
}

void GLYPH::MergeStems(const GLYPHHINTS& other, int32_t nodeOffset)
{
    // Stems with a different number of masters cannot be matched and are ignored.
    if (other.masters != masters)
        return;
    if (hints == nullptr)
        hints = new GLYPHHINTS(masters);
    hints->Merge(&other, nodeOffset);
}

int32_t GLYPH::AddComponent(int32_t index, const GLYPHLIST& glyphs, const SPOINT* positions, int32_t flags)
{
    GLYPH* ref = glyphs.At(index);
    // A glyph with both nodes of its own and components is refused, because the code below takes
    // over either its components or a reference to it, not both.
    if (ref == nullptr || (ref->count > 0 && ref->components != nullptr && !ref->components->empty()))
        return 0;
    // A reference back to this glyph, directly or through the referenced
    // glyph's components, would make a cycle.
    if (ref->masters != masters || ref->ReferencesGlyph(this, glyphs, 0))
        return 0;
    // With this flag the call only tests whether the component could be added, and nothing has
    // been changed so far.
    if ((flags & 2) != 0)
        return 1;
    if (components == nullptr)
        components = new std::vector<COMPONENT>();
    std::vector<COMPONENTMASTER> offsets(static_cast<size_t>(masters));
    if (positions != nullptr)
        for (int32_t m = 0; m < masters; ++m) {
            offsets[static_cast<size_t>(m)].dx = positions[m].x;
            offsets[static_cast<size_t>(m)].dy = positions[m].y;
        }
    if (ref->components != nullptr && !ref->components->empty()) {
        // A glyph made purely of components is not referenced itself; its components are copied
        // with the new offset added. A component at 30 added at position 100 ends up at 130.
        // Iterating by value leaves the referenced glyph unchanged.
        for (COMPONENT c : *ref->components) {
            c.masters.resize(static_cast<size_t>(masters));
            for (int32_t m = 0; m < masters; ++m) {
                c.masters[static_cast<size_t>(m)].dx =
                    Wrap16(c.masters[static_cast<size_t>(m)].dx + offsets[static_cast<size_t>(m)].dx);
                c.masters[static_cast<size_t>(m)].dy =
                    Wrap16(c.masters[static_cast<size_t>(m)].dy + offsets[static_cast<size_t>(m)].dy);
            }
            components->push_back(c);
        }
    } else {
        COMPONENT c;
        c.glyph = index;
        c.masters = offsets;
        components->push_back(c);
    }
    if ((flags & 4) != 0)
        CopyMetricsFrom(ref);
    return 1;
}

int32_t GLYPH::HasComponentOf(int32_t g) const
{
    // Only direct references are found, not those inside a referenced glyph.
    if (components == nullptr)
        return 0;
    for (const COMPONENT& c : *components)
        if (c.glyph == g)
            return 1;
    return 0;
}

SRECT GLYPH::GetMasterBoundsInBand(int32_t master, const GLYPHLIST* glyphs, double slant, int32_t y0,
                                   int32_t y1) const
{
    SRECT box;
    // The box is gathered in 32 bits and starts inverted, so the first box added replaces every
    // side. If it is still inverted at the end, nothing lay in the band.
    LRECT acc{0x7FFFFFFF, 0x7FFFFFFF, -0x7FFFFFFF, -0x7FFFFFFF};
    auto addBox = [&acc](int32_t x0, int32_t yy0, int32_t x1, int32_t yy1) {
        acc.xMin = std::min(acc.xMin, x0);
        acc.yMin = std::min(acc.yMin, yy0);
        acc.xMax = std::max(acc.xMax, x1);
        acc.yMax = std::max(acc.yMax, yy1);
    };
    if (components != nullptr && glyphs != nullptr)
        for (const COMPONENT& c : *components) {
            std::unique_ptr<GLYPH> part(c.MakeOutline(*glyphs, masters));
            if (part == nullptr)
                continue;
            // The part is already resolved, so no glyph list is passed on and its components are
            // not counted twice.
            const SRECT b = part->GetMasterBoundsInBand(master, nullptr, slant, y0, y1);
            if (b.xMax >= b.xMin)
                addBox(b.xMin, b.yMin, b.xMax, b.yMax);
        }
    // The band limits may come in either order, and a master out of range falls back to master 0.
    const int32_t lo = std::min(y0, y1), hi = std::max(y0, y1);
    const int32_t m = master < 0 || master >= masters ? 0 : master;
    auto slanted = [slant](SPOINT p) {
        // The shift grows with height: with slant 0.2, the point 100, 500 moves to 200, 500.
        return LPOINT{p.x + RoundNearestHalfDownToInt(slant * p.y), p.y};
    };
    LPOINT last{0, 0};
    const uint8_t* n = GetNode(0);
    for (int32_t i = 0; i < count && n != nullptr; ++i, n += Node::Size(n, masters)) {
        if (Node::Points(n) == 0)
            continue; // an undefined kind a record may hold
        const LPOINT p = slanted(Node::GetPoint(n, masters, 0, m));
        if (n[0] == NODE_CURVE) {
            // A curve node stores its end point first and its two control points after it; the
            // start is the last on-curve point before it.
            const CURVE curve{last, slanted(Node::GetPoint(n, masters, 1, m)),
                              slanted(Node::GetPoint(n, masters, 2, m)), p};
            const LRECT b = curve.ExactBounds();
            // Only the height is clipped. A curve reaching from -20 to 120 in a band from 0 to 100
            // adds 0 to 100, but with its full width.
            const int32_t cy0 = std::max(b.yMin, lo), cy1 = std::min(b.yMax, hi);
            if (cy0 <= cy1)
                addBox(b.xMin, cy0, b.xMax, cy1);
        } else if (p.y >= lo && p.y <= hi) {
            addBox(p.x, p.y, p.x, p.y);
        }
        // Quadratic control points do not lie on the outline, so they cannot be the start of a
        // following curve.
        if (n[0] != NODE_QCURVE)
            last = p;
    }
    if (acc.xMax < acc.xMin)
        return box;
    box.xMin = Wrap16(acc.xMin);
    box.yMin = Wrap16(acc.yMin);
    box.xMax = Wrap16(acc.xMax);
    box.yMax = Wrap16(acc.yMax);
    return box;
}

// Applies a renumbering in which a negative entry marks a deleted glyph. Bit 1 of the flags
// removes dead references but keeps the old numbers of keys and of filtered components; bit 2
// turns components of deleted glyphs into outline. The result is true when a keyed row or a
// component was dropped, while a decomposed component is not reported.
bool GLYPH::RemapGlyphReferences(const int32_t* map, int32_t mapCount, const GLYPHLIST& glyphs, int32_t flags)
{
    bool dropped = false;
    // An index beyond the map is treated like a deleted glyph, so the map must cover every
    // reference that is to survive.
    auto mapped = [map, mapCount](int32_t k) { return k >= 0 && k < mapCount ? map[k] : -1; };
    if (keyedValues != nullptr) {
        // Keys and value rows are compacted together, one row of values for each key. With keys 3,
        // 5 and 7 and glyph 5 deleted, the rows of 3 and 7 remain as rows 0 and 1.
        size_t w = 0;
        const auto cols = static_cast<size_t>(masters);
        for (size_t r = 0; r < keys.size(); ++r) {
            const int32_t to = mapped(keys[r]);
            if (to < 0) {
                dropped = true;
                continue;
            }
            keys[w] = (flags & 1) != 0 ? keys[r] : to;
            std::copy_n(keyedValues->begin() + static_cast<std::ptrdiff_t>(r * cols), cols,
                        keyedValues->begin() + static_cast<std::ptrdiff_t>(w * cols));
            ++w;
        }
        keys.resize(w);
        keyedValues->resize(w * cols);
        if (w == 0) {
            delete keyedValues;
            keyedValues = nullptr;
        }
    }
    if (components != nullptr) {
        if ((flags & 2) != 0) {
            // Components of deleted glyphs become outline, while the list still holds them.
            for (int32_t i = static_cast<int32_t>(components->size()) - 1; i >= 0; --i)
                if (mapped((*components)[static_cast<size_t>(i)].glyph) < 0) {
                    DecomposeComponent(i, glyphs);
                    if (components == nullptr)
                        break;
                }
            // Renumbering waits until decomposition is finished, because that looks glyphs up by
            // their old numbers.
            if (components != nullptr)
                for (COMPONENT& c : *components)
                    c.glyph = mapped(c.glyph);
        } else {
            auto& list = *components;
            size_t w = 0;
            for (size_t i = 0; i < list.size(); ++i) {
                const int32_t to = mapped(list[i].glyph);
                if (to < 0) {
                    dropped = true;
                    continue;
                }
                list[w] = list[i];
                if ((flags & 1) == 0)
                    list[w].glyph = to;
                ++w;
            }
            list.resize(w);
        }
        if (components != nullptr && components->empty()) {
            delete components;
            components = nullptr;
        }
    }
    return dropped;
}

bool GLYPH::RemoveGlyphRange(int32_t first, int32_t last, const GLYPHLIST& glyphs, int32_t flags)
{
    int32_t top = 0;
    // The map only has to reach the highest index this glyph refers to, not the size of the font.
    for (int32_t k : keys)
        top = std::max(top, k + 1);
    if (components != nullptr)
        for (const COMPONENT& c : *components)
            top = std::max(top, c.glyph + 1);
    std::vector<int32_t> map(static_cast<size_t>(top));
    const int32_t removed = last - first + 1;
    // Both ends of the range are removed. Taking out 3 to 5 leaves 2 unchanged, maps 4 to -1 and
    // moves 7 down to 4.
    for (int32_t i = 0; i < top; ++i)
        map[static_cast<size_t>(i)] = i >= first && i <= last ? -1 : i > last ? i - removed : i;
    return RemapGlyphReferences(map.data(), top, glyphs, flags);
}
