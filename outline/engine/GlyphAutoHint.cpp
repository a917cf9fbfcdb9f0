// Automatic stem hints of a glyph, the hint-overlap check and the flags it
// backs, and the hint-set builder's glyph entry.
#include <algorithm>
#include <memory>

#include "outline/engine/GLYPH.h"
#include "outline/engine/GLYPHHINTS.h"
#include "outline/engine/HINTSETBUILDER.h"
#include "outline/engine/STEMFINDER.h"

// Finds a glyph's stems automatically, tests whether stems that are active together overlap, and
// keeps two flag bits in step with the answer. ProcessHints runs the stem finder, on a converted
// copy where the outline needs it, and has the replacement sets rebuilt when stems collide.
// CheckHintOverlaps is the shared test behind the flags and the rebuild decisions. The OUTLINEEDIT
// bracket tells the glyph's hints when an outline edit begins and ends, so it must stay in scope
// for the whole edit.
OUTLINEEDIT::OUTLINEEDIT(GLYPH* glyph) : glyph_(glyph)
{
    if (glyph_ != nullptr && glyph_->hints != nullptr)
        glyph_->hints->BeginOutlineEdit(glyph_);
}

OUTLINEEDIT::~OUTLINEEDIT()
{
    // The glyph pointer is used again here, so the glyph has to outlive the bracket.
    if (glyph_ != nullptr && glyph_->hints != nullptr)
        glyph_->hints->EndOutlineEdit(glyph_);
}

int32_t GLYPH::CheckHintOverlaps() const
{
    if (hints == nullptr || HasParts(0x2 | 0x4 | 0x100 | 0x200) == 0)
        return 0;
    std::vector<ITEM4A> h, v;
    hints->CollectStems(this, h, v, nullptr, false);
    const int32_t M = hints->masters;
    const int32_t counts[2] = {static_cast<int32_t>(h.size()) / M, static_cast<int32_t>(v.size()) / M};
    // Both lists are flat with M entries per stem: with two masters, stem 3 starts at entry 6.
    auto row = [&](int32_t kind, int32_t i) { return &(kind == 1 ? h : v)[static_cast<size_t>(i * M)]; };
    std::vector<int32_t> met[2];
    // Compares a stem with those met before it and then adds it.
    auto meet = [&](int32_t kind, int32_t i) {
        // An index without a stem counts as no overlap and is not remembered.
        if (i < 0 || i >= counts[kind - 1])
            return false;
        std::vector<int32_t>& list = met[kind - 1];
        for (int32_t j : list)
            if (j != i && StemsOverlap(row(kind, i), row(kind, j), M))
                return true;
        list.push_back(i);
        return false;
    };
    // With replacement entries, only stems of the same set are compared, and kind 255 starts a new
    // set. If stems 0 and 1 overlap, the entries 255, stem 0, 255, stem 1 give 0; with no entries
    // the same two stems give 1.
    if (!hints->replacement.empty()) {
        for (const ITEM6A& e : hints->replacement) {
            if (e.kind == 255) {
                met[0].clear();
                met[1].clear();
            } else if ((e.kind == 1 || e.kind == 2) && meet(e.kind, e.value)) {
                return 1;
            }
        }
        return 0;
    }
    for (int32_t kind = 1; kind <= 2; ++kind)
        for (int32_t i = 0; i < counts[kind - 1]; ++i)
            if (meet(kind, i))
                return 1;
    return 0;
}

void GLYPH::UpdateHintFlags()
{
    // Clearing both bits first leaves at most one of them set: the first for an overlap, the
    // second for replacement entries without one.
    flags &= ~(0x10000000u | 0x20000000u);
    if (hints == nullptr)
        return;
    if (CheckHintOverlaps() != 0)
        flags |= 0x10000000u;
    else if (!hints->replacement.empty())
        flags |= 0x20000000u;
}

void GLYPH::BuildHintReplacement()
{
    HINTSETBUILDER builder(this);
    builder.Build();
    UpdateHintFlags();
}

void GLYPH::RecheckHints()
{
    if (hints != nullptr && CheckHintOverlaps() != 0)
        BuildHintReplacement();
    UpdateHintFlags();
}

void GLYPH::ProcessHints(int32_t master, const STEMZONE* zones, int32_t zoneCount, const GLYPHLIST* /*glyphs*/,
                         int32_t emSize, const STEMFINDERPARAMS& parameters)
{
    if (count > 1000 || count <= 0 || !HasOnlyKnownNodes())
        return;
    const int32_t m = std::clamp(master, 0, masters - 1);
    // The node that holds the highest point tells the outline's direction.
    int32_t top = -1;
    int32_t topY = INT32_MIN;
    for (int32_t i = 0; i < count; ++i) {
        const SPOINT p = Node::GetPoint(GetNode(i), masters, 0, m);
        if (GetNode(i)[0] != NODE_QCURVE && p.y > topY) {
            topY = p.y;
            top = i;
        }
    }
    const bool quadratic = masters == 1 && HasQuadratic() != 0;
    const bool reversed = top >= 0 && IsClockwise(top, m) != 0;
    if (quadratic || reversed) {
        // The finder works on a cubic outline of the usual direction; the
        // stems it finds are fixed values, so they carry over unchanged.
        GLYPH work(masters);
        work.Copy(*this);
        if (hints != nullptr)
            work.hints = new GLYPHHINTS(*hints);
        // The finder's copy keeps the existing stems but starts without pairs or replacement
        // entries.
        if (work.hints != nullptr) {
            work.hints->horizontalPairs.clear();
            work.hints->verticalPairs.clear();
            work.hints->ClearReplacement();
        }
        if (quadratic)
            work.ConvertToCubic(0);
        if (reversed)
            work.Reverse();
        STEMFINDER finder(&work, m, emSize, zones, zoneCount, parameters);
        finder.Run();
        if (work.hints != nullptr) {
            if (hints == nullptr)
                hints = new GLYPHHINTS(masters);
            hints->horizontal = work.hints->horizontal;
            hints->vertical = work.hints->vertical;
            // Unless existing hints are being replaced, the glyph's own pairs survive; the
            // finder's copy never hands any back.
            if (STEMFINDER::replaceExisting) {
                hints->horizontalPairs.clear();
                hints->verticalPairs.clear();
            }
            // Replacement entries name stems by index, and the lists they indexed have just been
            // exchanged.
            hints->ClearReplacement();
        }
    } else {
        STEMFINDER finder(this, m, emSize, zones, zoneCount, parameters);
        finder.Run();
    }
    // The sets are built on this glyph's own node numbering.
    if (CheckHintOverlaps() != 0)
        BuildHintReplacement();
    UpdateHintFlags();
}
