// Stem hints across masters: every per-master operation on a two-master
// record keeps each master's own values; node-pair stems evaluated on a
// per-master point list; blended hit tests weigh each master's stem.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "outline/engine/GLYPH.h"
#include "outline/engine/GLYPHHINTS.h"
#include "outline/engine/MASTERVIEW.h"
#include "outline/engine/MMWEIGHTS.h"

namespace {

// Two masters, each stem's values different per master.
GLYPHHINTS TwoMasters()
{
    // Stem lists are interleaved by master: stem s of master m sits at index s * masters + m. The
    // four horizontal entries are therefore two stems, 0/700 and 10/760, then 300/50 and 305/61.
    // In an entry, a is the position and b the width.
    GLYPHHINTS h(2);
    h.horizontal = {{0, 700}, {10, 760}, {300, 50}, {305, 61}};
    h.vertical = {{100, 80}, {140, 121}};
    h.horizontalPairs = {NODEPAIR{0, 3}};
    // A second index of -2 stands for a ghost edge instead of a node, so this stem takes its
    // position from node 1 and has a fixed width. The pair lists hold one entry per stem, not one
    // per master.
    h.verticalPairs = {NODEPAIR{1, -2}};
    h.replacement = {{1, 0}, {255, 4}};
    return h;
}

MMWEIGHTS Weights(double w0, double w1)
{
    MMWEIGHTS w;
    w.Init(2);
    // Equal x and y weights make horizontal and vertical stems blend in the same proportion.
    w.x[0] = w.y[0] = w0;
    w.x[1] = w.y[1] = w1;
    return w;
}

} // namespace

TEST(GlyphHintMasters, OneMasterCopiesKeepThatMastersValues)
{
    const GLYPHHINTS h = TwoMasters();
    for (int32_t m : {0, 1}) {
        // The copy comes back as a plain pointer that the caller owns, or null when it is refused,
        // hence the unique_ptr around it.
        std::unique_ptr<GLYPHHINTS> one(GLYPHHINTS::CopyForMaster(h, m, nullptr));
        ASSERT_NE(one, nullptr);
        EXPECT_EQ(one->masters, 1);
        ASSERT_EQ(one->horizontal.size(), 2u);
        // Stem 0 of master m is entry m and stem 1 is entry 2 + m; in the one-master copy they
        // become entries 0 and 1.
        EXPECT_EQ(one->horizontal[0].a, h.horizontal[static_cast<size_t>(m)].a);
        EXPECT_EQ(one->horizontal[1].b, h.horizontal[static_cast<size_t>(2 + m)].b);
        EXPECT_EQ(one->vertical[0].b, h.vertical[static_cast<size_t>(m)].b);
        EXPECT_EQ(one->horizontalPairs.size(), 1u);
        EXPECT_EQ(one->replacement.size(), 2u);
    }
    // Master -1 asks for a blend at the given weights: (0 + 10) / 2 = 5 for the position and (700
    // + 760) / 2 = 730 for the width.
    const MMWEIGHTS w = Weights(0.5, 0.5);
    std::unique_ptr<GLYPHHINTS> blend(GLYPHHINTS::CopyForMaster(h, -1, &w));
    ASSERT_NE(blend, nullptr);
    EXPECT_EQ(blend->horizontal[0].a, 5);
    EXPECT_EQ(blend->horizontal[0].b, 730);
    EXPECT_EQ(blend->horizontal[1].b, 55); // 55.5: halves go down
    EXPECT_EQ(blend->vertical[0].b, 100);  // 100.5
    // A blend without weights keeps the node pairs only.
    std::unique_ptr<GLYPHHINTS> bare(GLYPHHINTS::CopyForMaster(h, -1, nullptr));
    ASSERT_NE(bare, nullptr);
    EXPECT_TRUE(bare->horizontal.empty());
    EXPECT_TRUE(bare->replacement.empty());
    EXPECT_EQ(bare->verticalPairs.size(), 1u);
    // The record has masters 0 and 1, so index 2 is out of range and gives null.
    EXPECT_EQ(GLYPHHINTS::CopyForMaster(h, 2, nullptr), nullptr);
}

TEST(GlyphHintMasters, DoublingInterpolatingAndReorderingKeepEachMaster)
{
    const GLYPHHINTS h = TwoMasters();
    std::unique_ptr<GLYPHHINTS> d(h.DoubleMasters());
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(d->masters, 4);
    ASSERT_EQ(d->horizontal.size(), 8u);
    // Doubling widens a stem's row from two entries to four. New master m repeats old master m %
    // 2, so entry 4 * row + m must equal old entry 2 * row + m % 2.
    for (int32_t row = 0; row < 2; ++row)
        for (int32_t m = 0; m < 4; ++m) {
            EXPECT_EQ(d->horizontal[static_cast<size_t>(4 * row + m)].a,
                      h.horizontal[static_cast<size_t>(2 * row + m % 2)].a);
            EXPECT_EQ(d->horizontal[static_cast<size_t>(4 * row + m)].b,
                      h.horizontal[static_cast<size_t>(2 * row + m % 2)].b);
        }
    // Node pairs do not depend on the master, so doubling must leave their number alone.
    EXPECT_EQ(d->verticalPairs.size(), 1u);

    // Three masters: (0, 1) at 0.5, (1, 0) at 0.5, (1, 1).
    const int32_t pairs[3][2] = {{0, 1}, {1, 0}, {1, 1}};
    std::unique_ptr<GLYPHHINTS> i(h.InterpolateMasterPairs(3, pairs, 0.5));
    ASSERT_NE(i, nullptr);
    ASSERT_EQ(i->masters, 3);
    // Row 1 (300, 50) .. (305, 61): 302.5 -> 302 and 55.5 -> 55 from master 0;
    // from master 1 towards 0: 305 - 2.5 -> 302 and 61 - 5.5 -> 55.
    EXPECT_EQ(i->horizontal[3].a, 302);
    EXPECT_EQ(i->horizontal[3].b, 55);
    // The row stride is now 3, so row 1 takes entries 3 to 5. Entry 4 comes from the reversed pair
    // (1, 0) and must round to the same 302 as (0, 1) did.
    EXPECT_EQ(i->horizontal[4].a, 302);
    EXPECT_EQ(i->horizontal[4].b, 55);
    // The pair (1, 1) copies master 1 unchanged, whatever the fraction.
    EXPECT_EQ(i->horizontal[5].a, 305);
    EXPECT_EQ(i->vertical[2].b, 121);
    EXPECT_EQ(i->replacement.size(), 2u);
    // Master 2 does not exist in a two-master record, so the whole request is refused with null.
    const int32_t bad[1][2] = {{0, 2}};
    EXPECT_EQ(h.InterpolateMasterPairs(1, bad, 0.5), nullptr);

    GLYPHHINTS r = TwoMasters();
    // Entry k of the order names the old master that becomes master k. Swapping two masters is its
    // own inverse, so a second call must bring 700 back to the front.
    const int32_t order[2] = {1, 0};
    r.ReorderMasters(order);
    EXPECT_EQ(r.horizontal[0].b, 760);
    EXPECT_EQ(r.horizontal[1].b, 700);
    EXPECT_EQ(r.vertical[0].a, 140);
    r.ReorderMasters(order);
    EXPECT_EQ(r.horizontal[0].b, 700);
}

TEST(GlyphHintMasters, AssignCopiesOrEmpties)
{
    const GLYPHHINTS h = TwoMasters();
    // The target starts with one master to show that Assign takes over the master count along with
    // the lists.
    GLYPHHINTS a(1);
    a.Assign(&h);
    EXPECT_EQ(a.masters, 2);
    EXPECT_EQ(a.horizontal.size(), 4u);
    EXPECT_EQ(a.verticalPairs.size(), 1u);
    EXPECT_EQ(a.replacement.size(), 2u);
    // Assigning null resets the record to one master without stems.
    a.Assign(nullptr);
    EXPECT_EQ(a.masters, 1);
    EXPECT_FALSE(a.HasStems());
}

TEST(GlyphHintMasters, GlyphMasterOperationsUseEachMastersStems)
{
    GLYPH g(2);
    NODEBUF b;
    // Both masters share one point, since the checks here read stems and not outline points.
    const SPOINT move[2] = {SPOINT{0, 0}, SPOINT{0, 0}};
    b.Set(2, NODE_MOVE, move);
    g.AppendNode(b.bytes);
    g.hints = new GLYPHHINTS(TwoMasters());
    std::unique_ptr<GLYPH> d(g.AddAxisMasters());
    ASSERT_NE(d, nullptr);
    // Entry 3 of the doubled row comes from old master 3 % 2 = 1, whose width is 760.
    EXPECT_EQ(d->hints->horizontal[3].b, 760);
    // A single new master made from (1, 1) must carry master 1's 760; taking master 0 by default
    // would give 700.
    const int32_t pairs[1][2] = {{1, 1}};
    std::unique_ptr<GLYPH> one(g.InterpolateMasterPairs(1, pairs, 0.0));
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(one->hints->horizontal[0].b, 760);
    const int32_t order[2] = {1, 0};
    g.ReorderMasters(order);
    EXPECT_EQ(g.hints->horizontal[0].b, 760);
    // After the reorder, master 1 is the former master 0, so its vertical width is 80.
    EXPECT_EQ(g.hints->vertical[1].b, 80);
}

TEST(GlyphHintMasters, NodePairStemsOnAPointList)
{
    GLYPHHINTS h = TwoMasters();
    // Four nodes, a row of 16 per-master slots each: node 0 at y 0 / 10,
    // node 3 at y 700 / 760, node 1 at x 100 / 140.
    std::vector<SPOINT> points(4 * NODEPAIR::kPointRow);
    // Maps a node and a master to their slot. The row is kPointRow slots wide even though just two
    // masters are filled, so the stride does not follow the master count.
    auto at = [&](int node, int m) -> SPOINT& {
        return points[static_cast<size_t>(node * NODEPAIR::kPointRow + m)];
    };
    at(0, 0) = SPOINT{0, 0};
    at(0, 1) = SPOINT{0, 10};
    at(3, 0) = SPOINT{0, 700};
    at(3, 1) = SPOINT{0, 760};
    at(1, 0) = SPOINT{100, 0};
    at(1, 1) = SPOINT{140, 0};
    MASTERVIEW view;
    view.master = 1;
    int32_t out = 0;
    // The arguments after the list are the stem index, the edge (0 at the position, 1 at position
    // plus width) and the direction (1 reads y, 2 reads x). The result is 1 when the edge was
    // found.
    ASSERT_EQ(h.NodePairEdgeInPoints(view, points, 0, 1, 1, out), 1);
    EXPECT_EQ(out, 760);
    ASSERT_EQ(h.NodePairEdgeInPoints(view, points, 0, 0, 2, out), 1);
    EXPECT_EQ(out, 140);
    ASSERT_EQ(h.NodePairEdgeInPoints(view, points, 0, 1, 2, out), 1);
    EXPECT_EQ(out, 120); // a top ghost: width -20
    const MMWEIGHTS w = Weights(0.5, 0.5);
    // Position and width are blended separately: (0 + 10) / 2 = 5 and (700 + 750) / 2 = 725 add up
    // to 730.
    view.master = -1;
    view.weights = &w;
    ASSERT_EQ(h.NodePairEdgeInPoints(view, points, 0, 1, 1, out), 1);
    EXPECT_EQ(out, 730); // position 5, width 725
    view.weights = nullptr;
    ASSERT_EQ(h.NodePairEdgeInPoints(view, points, 0, 1, 1, out), 1);
    EXPECT_EQ(out, 21);

    view.master = 1;
    int32_t edge = -1, coordinate = 0;
    EXPECT_EQ(h.HitNodePairStemInPoints(view, points, 0, 758, 1, 3, &edge, &coordinate),
              -1); // hints not shown
    // The same call returned -1 just above with this flag clear, so the hit test depends on it.
    view.flags = 0x10000;
    // y 758 is 2 away from master 1's far edge at 760, within the tolerance of 3. The return value
    // is the stem index.
    EXPECT_EQ(h.HitNodePairStemInPoints(view, points, 0, 758, 1, 3, &edge, &coordinate), 0);
    EXPECT_EQ(edge, 1);
    EXPECT_EQ(coordinate, 760);
    EXPECT_EQ(h.HitNodePairStemInPoints(view, points, 0, 700, 1, 3, &edge, &coordinate),
              -1); // master 0's edge
    // The point that missed under master 1 hits now, because the far edge of master 0 is at 700.
    view.master = 0;
    EXPECT_EQ(h.HitNodePairStemInPoints(view, points, 0, 700, 1, 3, &edge, &coordinate), 0);

    // Pairs beyond the list, or of a second index below -2, are skipped.
    h.horizontalPairs = {NODEPAIR{7, 0}, NODEPAIR{0, -3}};
    // The tolerance of 1000 would accept nearly any edge near these points, so -1 shows that both
    // pairs were skipped and not merely missed.
    EXPECT_EQ(h.HitNodePairStemInPoints(view, points, 0, 0, 1, 1000, &edge, &coordinate), -1);
    EXPECT_EQ(h.NodePairEdgeInPoints(view, points, 0, 0, 1, out), 0);
}

TEST(GlyphHintMasters, BlendedHitTestsWeighEachMastersStem)
{
    GLYPHHINTS h(2);
    // Neither master has an edge at 200: master 0 spans 100 to 180 and master 1 spans 300 to 420.
    // A hit there can come only from the blend.
    h.vertical = {{100, 80}, {300, 120}};
    MASTERVIEW view;
    view.flags = 0x10000;
    const MMWEIGHTS w = Weights(0.5, 0.5);
    view.master = -1;
    view.weights = &w;
    int32_t edge = -1, coordinate = 0;
    // The blend: position 200, width 100.
    EXPECT_EQ(h.HitStem(view, 200, 0, 2, 1, &edge, &coordinate), 0);
    EXPECT_EQ(edge, 0);
    EXPECT_EQ(coordinate, 200);
    EXPECT_EQ(h.HitStem(view, 300, 0, 2, 1, &edge, &coordinate), 0);
    // 300 is also the position of master 1 alone, which would report edge 0. Edge 1 proves that
    // the blended far edge 200 + 100 was matched.
    EXPECT_EQ(edge, 1);
    EXPECT_EQ(coordinate, 300);
}
