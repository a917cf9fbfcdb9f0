// Stem hints of a glyph: node-pair stems and their links to nodes, merging,
// hint replacement sets, the automatic stem finder, the overlap check, node
// references after point edits, and undo of hint edits.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "outline/engine/BYTESTREAM.h"
#include "outline/engine/GLYPH.h"
#include "outline/engine/GLYPHHINTS.h"
#include "outline/engine/HINTINGEDIT.h"
#include "outline/engine/GLYPHSET.h"
#include "outline/engine/HINTSETBUILDER.h"
#include "outline/engine/MASTERVIEW.h"
#include "outline/engine/STEMFINDER.h"
#include "outline/engine/UNDOHISTORY.h"

namespace
{

void Add(GLYPH& g, uint8_t kind, std::vector<std::pair<int, int>> pts)
{
    NODEBUF b;
    std::vector<SPOINT> p;
    for (auto [x, y] : pts)
        p.push_back(SPOINT::Make(x, y));
    b.Set(g.masters, kind, p.data());
    g.AppendNode(b.bytes);
}

// A closed polygon of one master.
void Polygon(GLYPH& g, std::vector<std::pair<int, int>> pts)
{
    Add(g, NODE_MOVE, {pts[0]});
    for (size_t i = 1; i < pts.size(); ++i)
        Add(g, NODE_LINE, {pts[i]});
}

void AddStem(GLYPH& g, int32_t direction, int16_t position, int16_t width)
{
    if (g.hints == nullptr)
        g.hints = new GLYPHHINTS(g.masters);
    g.hints->Fixed(direction).push_back({position, width});
}

std::string Snapshot(const GLYPH& g)
{
    int32_t n = 0;
    std::unique_ptr<uint8_t, decltype(&std::free)> bytes(SnapshotGlyph(nullptr, n, &g), &std::free);
    return std::string(reinterpret_cast<const char*>(bytes.get()), static_cast<size_t>(n));
}

std::vector<std::pair<int, int>> Entries(const GLYPH& g)
{
    std::vector<std::pair<int, int>> e;
    for (const ITEM6A& x : g.hints->replacement)
        e.emplace_back(x.kind, x.value);
    return e;
}

using Entry = std::pair<int, int>;

} // namespace

TEST(GlyphStemHints, FindStemAcceptsTheTurnedAroundRow)
{
    GLYPHHINTS h(1);
    h.horizontal.push_back({100, 50});
    const ITEM4A turned{150, -50}, other{150, 50};
    EXPECT_EQ(h.FindStem(1, &turned), 0);
    EXPECT_EQ(h.FindStem(1, &other), -1);
    EXPECT_EQ(h.FindStem(2, &turned), -1);
    EXPECT_EQ(h.FlipStem(0, 1), 1);
    EXPECT_EQ(h.horizontal[0].a, 150);
    EXPECT_EQ(h.horizontal[0].b, -50);
}

TEST(GlyphStemHints, NodesOnStemEdgesWithinThreeUnitsAndGhosts)
{
    GLYPH g(1);
    Polygon(g, {{0, 0}, {100, 0}, {100, 103}, {0, 103}});
    NODEPAIR p;
    const ITEM4A near{0, 100}; // the top lies 3 units away
    ASSERT_EQ(FindNodePairForStem(&g, &near, 1, -1, p), 1);
    EXPECT_EQ(g.GetNode(p.first) != nullptr, true);
    EXPECT_EQ(Node::GetPoint(g.GetNode(p.first), 1, 0, 0).y, 0);
    EXPECT_EQ(Node::GetPoint(g.GetNode(p.second), 1, 0, 0).y, 103);
    const ITEM4A far{0, 99}; // 4 units away
    EXPECT_EQ(FindNodePairForStem(&g, &far, 1, -1, p), 0);
    // Ghosts: -21 finds the node at position - 21, -20 the node at position.
    const ITEM4A bottom{21, -21}, top{103, -20};
    ASSERT_EQ(FindNodePairForStem(&g, &bottom, 1, -1, p), 1);
    EXPECT_EQ(p.second, -1);
    EXPECT_EQ(Node::GetPoint(g.GetNode(p.first), 1, 0, 0).y, 0);
    ASSERT_EQ(FindNodePairForStem(&g, &top, 1, -1, p), 1);
    EXPECT_EQ(p.second, -2);
    EXPECT_EQ(Node::GetPoint(g.GetNode(p.first), 1, 0, 0).y, 103);
    GLYPHHINTS h(1);
    h.horizontalPairs.push_back(p);
    EXPECT_EQ(h.SwapNodePair(0, 1, 1), 0);
    EXPECT_EQ(h.horizontalPairs[0].second, -2);
}

TEST(GlyphStemHints, LinkedStemsFollowNodeEditsAndFixOnRemoval)
{
    GLYPH g(1);
    Polygon(g, {{0, 0}, {100, 0}, {100, 80}, {0, 80}});
    AddStem(g, 2, 0, 100);
    AddStem(g, 1, 0, 80);
    ASSERT_EQ(g.hints->LinkStems(&g, 0, 0, -1), 1);
    EXPECT_TRUE(g.hints->horizontal.empty());
    ASSERT_EQ(g.hints->verticalPairs.size(), 1u);
    ASSERT_EQ(g.HasParts(0x300), 1);
    // A node inserted before the pair's nodes shifts them.
    const int32_t added = g.InsertNode(nullptr, 1, 0.5, 0);
    ASSERT_GE(added, 0);
    std::vector<ITEM4A> h, v;
    g.hints->CollectStems(&g, h, v, nullptr, true);
    ASSERT_EQ(v.size(), 1u);
    EXPECT_EQ(v[0].a, 0);
    EXPECT_EQ(v[0].b, 100);
    ASSERT_EQ(h.size(), 1u);
    EXPECT_EQ(h[0].b, 80);
    // Moving the right side moves the linked stem with it.
    for (int32_t i = 0; i < g.count; ++i) {
        SPOINT p = Node::GetPoint(g.GetNode(i), 1, 0, 0);
        if (p.x == 100)
            Node::SetPoint(g.GetNode(i), 1, 0, 0, SPOINT::Make(110, p.y));
    }
    g.hints->CollectStems(&g, h, v, nullptr, true);
    EXPECT_EQ(v[0].b, 110);
    // Removing a node of a pair turns its stem into a fixed one first.
    const NODEPAIR vp = g.hints->verticalPairs[0];
    g.OnPointsRemoved(nullptr, vp.second, 1);
    EXPECT_TRUE(g.hints->verticalPairs.empty());
    ASSERT_EQ(g.hints->vertical.size(), 1u);
    EXPECT_EQ(g.hints->vertical[0].b, 110);
}

TEST(GlyphStemHints, MergeNumbersTheComponentsSet)
{
    GLYPHHINTS a(1), b(1);
    a.horizontal.push_back({0, 50});
    b.horizontal.push_back({100, 40});
    b.horizontal.push_back({200, 40});
    a.Merge(&b, 12);
    EXPECT_EQ(a.CountFixed(1), 3);
    std::vector<Entry> e;
    for (const ITEM6A& x : a.replacement)
        e.emplace_back(x.kind, x.value);
    EXPECT_EQ(e, (std::vector<Entry>{{1, 0}, {255, 12}, {1, 1}, {1, 2}}));
    GLYPHHINTS empty(1);
    empty.Merge(&b, 5);
    EXPECT_EQ(empty.CountFixed(1), 2);
    EXPECT_TRUE(empty.replacement.empty());
}

TEST(GlyphStemHints, ShiftingStemsOfOneMaster)
{
    // (first, last, master, delta) -> the positions of three stems in both masters.
    struct Case
    {
        int32_t first, last, master, delta;
        std::vector<int> positions;
    };
    const std::vector<Case> cases = {
        {0, -1, 1, 5, {10, 15, 20, 25, 30, 35}},  // last below 0: to the end
        {-3, 0, 0, -4, {6, 10, 20, 20, 30, 30}},  // first below 0 counts as 0
        {1, 7, 0, 32767, {10, 10, 32787 - 65536, 20, 32797 - 65536, 30}}, // 16-bit positions wrap
        {0, -1, 2, 5, {10, 10, 20, 20, 30, 30}},  // no such master
        {0, -1, 0, 0, {10, 10, 20, 20, 30, 30}},  // nothing for delta 0
    };
    for (const Case& c : cases) {
        for (int32_t d = 1; d <= 2; ++d) {
            GLYPHHINTS h(2);
            for (int16_t p : {10, 20, 30})
                h.Fixed(d).insert(h.Fixed(d).end(), {ITEM4A{p, 7}, ITEM4A{p, 7}});
            if (d == 1)
                h.ShiftHorizontalStems(c.delta, c.first, c.last, c.master);
            else
                h.ShiftVerticalStems(c.delta, c.first, c.last, c.master);
            std::vector<int> positions;
            for (const ITEM4A& r : h.Fixed(d)) {
                positions.push_back(r.a);
                EXPECT_EQ(r.b, 7);
            }
            EXPECT_EQ(positions, c.positions) << "direction " << d << ", delta " << c.delta;
            EXPECT_TRUE(h.Fixed(3 - d).empty());
        }
    }
}

TEST(GlyphStemHints, MergeHoldsNumbersNearTheLimits)
{
    // Node and stem numbers read from a file may lie anywhere in 32 bits:
    // shifted by the merge they stay at the limit instead of wrapping.
    GLYPHHINTS a(1), b(1);
    a.horizontal.push_back({0, 50});
    b.horizontal.push_back({100, 40});
    b.horizontalPairs = {{INT32_MAX - 3, INT32_MAX}, {5, -2}};
    b.verticalPairs = {{1, INT32_MAX - 1}};
    b.replacement = {{1, INT32_MAX}, {255, INT32_MIN}, {255, -INT32_MAX}, {255, INT32_MAX - 2}, {255, -3}, {2, 1}};
    a.Merge(&b, 12);
    EXPECT_EQ(a.horizontalPairs[0].first, INT32_MAX);
    EXPECT_EQ(a.horizontalPairs[0].second, INT32_MAX);
    EXPECT_EQ(a.horizontalPairs[1].first, 17);
    EXPECT_EQ(a.horizontalPairs[1].second, -2);
    EXPECT_EQ(a.verticalPairs[0].second, INT32_MAX);
    // The replacement list: this record's set, the component's marker, then
    // the component's entries (stems counted on from this record's).
    ASSERT_EQ(a.replacement.size(), 8u);
    std::vector<Entry> tail;
    for (size_t k = 2; k < a.replacement.size(); ++k)
        tail.emplace_back(a.replacement[k].kind, a.replacement[k].value);
    EXPECT_EQ(tail, (std::vector<Entry>{
                        {1, INT32_MAX}, {255, INT32_MIN}, {255, INT32_MIN}, {255, INT32_MAX}, {255, -15}, {2, 1}}));
    for (const ITEM6A& e : a.replacement)
        if (e.kind == 255 && e.value != 12 && e.value != -15)
        {
            EXPECT_GT(MarkerNode(e.value), 1000000); // names no node of any outline
        }
}

TEST(HintSets, OverlappingStemsOnDifferentNodesGetTheirOwnSets)
{
    // Nodes 1..3 lie on stem 0 (y 100 and 120), nodes 5..7 on stem 1 (y 110
    // and 130): the two overlap.
    GLYPH g(1);
    Polygon(g, {{0, 0}, {10, 100}, {20, 120}, {30, 100}, {40, 0}, {50, 110}, {60, 130}, {70, 110}});
    AddStem(g, 1, 100, 20);
    AddStem(g, 1, 110, 20);
    EXPECT_EQ(g.CheckHintOverlaps(), 1);
    g.BuildHintReplacement();
    EXPECT_EQ(Entries(g), (std::vector<Entry>{{1, 0}, {255, 5}, {1, 1}}));
    EXPECT_EQ(g.CheckHintOverlaps(), 0);
    EXPECT_EQ(g.flags & 0x30000000u, 0x20000000u);
    EXPECT_EQ(g.hints->FindSetForNode(2), 0);
    EXPECT_EQ(g.hints->FindSetForNode(6), 2);
    EXPECT_EQ(g.hints->FindSetMarker(5), 1);
    EXPECT_EQ(g.hints->FindSetEntry(1, 1, 2), 2);
    // Joining the two sets gives one set for all nodes, which then holds
    // the first stem met and keeps the other out of it.
    HINTSETBUILDER b(&g);
    EXPECT_EQ(b.JoinSets(1), 0);
    EXPECT_EQ(g.hints->FindSetMarker(5), -1);
    // Splitting again at node 5 gives the marker back.
    HINTSETBUILDER c(&g);
    EXPECT_GT(c.SplitSet(5), 0);
    EXPECT_EQ(g.hints->FindSetMarker(5), 1);
    EXPECT_EQ(c.SplitSet(5), 0); // a node that starts a set already
}

TEST(HintSets, NoOverlapNoListAndAConflictAtTheClosingSegment)
{
    GLYPH g(1);
    Polygon(g, {{0, 0}, {100, 0}, {100, 50}, {0, 50}});
    Polygon(g, {{0, 200}, {100, 200}, {100, 250}, {0, 250}});
    AddStem(g, 1, 0, 50);
    AddStem(g, 1, 200, 50);
    AddStem(g, 2, 300, 40); // on no node: in the one set
    g.BuildHintReplacement();
    EXPECT_TRUE(g.hints->replacement.empty());
    EXPECT_EQ(g.hints->FindSetForNode(3), 0);

    // The first node (y 10) lies on stem 0 only; the others on stem 1, which
    // overlaps it: the first node is met again at the closing segment.
    GLYPH c(1);
    Polygon(c, {{0, 10}, {10, 20}, {20, 40}, {30, 20}});
    AddStem(c, 1, 10, 15);  // 10..25: node 0
    AddStem(c, 1, 20, 20);  // 20..40: nodes 1..3
    AddStem(c, 2, 500, 10); // on no node
    c.BuildHintReplacement();
    const auto e = Entries(c);
    ASSERT_FALSE(e.empty());
    bool negative = false;
    for (const auto& [kind, value] : e)
        negative = negative || (kind == 255 && value == -3);
    EXPECT_TRUE(negative) << "no marker at the closing segment of node 3";
    // The stem on no node is in every set.
    int32_t sets = 1, withFree = 0;
    for (const auto& [kind, value] : e) {
        sets += kind == 255 ? 1 : 0;
        withFree += kind == 2 && value == 0 ? 1 : 0;
    }
    EXPECT_EQ(withFree, sets);
}

TEST(HintChecks, TouchingStemsOverlap)
{
    for (auto [second, overlap] : std::vector<std::pair<int, int>>{{120, 1}, {121, 0}}) {
        GLYPH g(1);
        Polygon(g, {{0, 0}, {10, 10}, {0, 20}});
        AddStem(g, 1, 100, 20);
        AddStem(g, 1, static_cast<int16_t>(second), 10);
        EXPECT_EQ(g.CheckHintOverlaps(), overlap) << second;
        g.UpdateHintFlags();
        EXPECT_EQ((g.flags & 0x10000000u) != 0, overlap == 1);
    }
}

TEST(StemFinder, RectangleGivesOneStemEachWayAndGhostsAtZones)
{
    GLYPH g(1);
    Polygon(g, {{100, 0}, {100, 400}, {200, 400}, {200, 0}});
    STEMFINDERPARAMS p;
    p.maxHorizontalStem = 500;
    p.maxVerticalStem = 150;
    p.maxHorizontalRatio = 5.0;
    g.ProcessHints(0, nullptr, 0, nullptr, 1000, p);
    ASSERT_NE(g.hints, nullptr);
    ASSERT_EQ(g.hints->vertical.size(), 1u);
    EXPECT_EQ(g.hints->vertical[0].a, 100);
    EXPECT_EQ(g.hints->vertical[0].b, 100);
    ASSERT_EQ(g.hints->horizontal.size(), 1u);
    EXPECT_EQ(g.hints->horizontal[0].a, 0);
    EXPECT_EQ(g.hints->horizontal[0].b, 400);
    const auto first = g.hints->horizontal;
    g.ProcessHints(0, nullptr, 0, nullptr, 1000, p);
    EXPECT_EQ(g.hints->vertical.size(), 1u);
    EXPECT_EQ(g.hints->horizontal.size(), 1u);
    STEMFINDER::replaceExisting = false;
    g.ProcessHints(0, nullptr, 0, nullptr, 1000, p);
    STEMFINDER::replaceExisting = true;
    EXPECT_EQ(g.hints->vertical.size(), 1u);
    EXPECT_EQ(g.hints->horizontal.size(), 1u);

    // A narrower height limit leaves the top and bottom to ghosts.
    p.maxHorizontalStem = 100;
    g.ProcessHints(0, nullptr, 0, nullptr, 1000, p);
    ASSERT_EQ(g.hints->horizontal.size(), 2u);
    EXPECT_EQ(g.hints->horizontal[0].a, 21);
    EXPECT_EQ(g.hints->horizontal[0].b, -21);
    EXPECT_EQ(g.hints->horizontal[1].a, 400);
    EXPECT_EQ(g.hints->horizontal[1].b, -20);
}

TEST(StemFinder, NearlyVerticalSegmentsByDirection)
{
    // Sides leaning by dx/len of 0.07 count as vertical; 0.1 does not.
    for (auto [dx, found] : std::vector<std::pair<int, bool>>{{28, true}, {40, false}}) {
        GLYPH g(1);
        Polygon(g, {{100, 0}, {100 + dx, 400}, {200 + dx, 400}, {200, 0}});
        STEMFINDERPARAMS p;
        g.ProcessHints(0, nullptr, 0, nullptr, 1000, p);
        const bool any = g.hints != nullptr && !g.hints->vertical.empty();
        EXPECT_EQ(any, found) << dx;
    }
}

TEST(StemFinder, ReversedAndQuadraticOutlinesKeepTheirNodes)
{
    GLYPH g(1);
    Polygon(g, {{100, 0}, {200, 0}, {200, 400}, {100, 400}}); // clockwise in y-up
    GLYPH r(1);
    Polygon(r, {{100, 0}, {100, 400}, {200, 400}, {200, 0}});
    STEMFINDERPARAMS p;
    const std::string before = std::string(reinterpret_cast<const char*>(g.buffer), static_cast<size_t>(g.used));
    g.ProcessHints(0, nullptr, 0, nullptr, 1000, p);
    r.ProcessHints(0, nullptr, 0, nullptr, 1000, p);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(g.buffer), static_cast<size_t>(g.used)), before);
    ASSERT_NE(g.hints, nullptr);
    ASSERT_NE(r.hints, nullptr);
    ASSERT_EQ(g.hints->vertical.size(), r.hints->vertical.size());
    EXPECT_EQ(g.hints->vertical[0].a, r.hints->vertical[0].a);
    EXPECT_EQ(g.hints->vertical[0].b, r.hints->vertical[0].b);
}

TEST(HintReferences, MarkersAndLayersAfterRemoval)
{
    GLYPH g(1);
    Polygon(g, {{0, 0}, {10, 0}, {20, 0}, {30, 0}, {40, 10}, {50, 10}, {60, 10}, {70, 10}, {80, 10}, {90, 20}});
    AddStem(g, 1, 0, 10);
    g.hints->replacement = {{1, 0}, {255, -8}, {1, 0}, {255, 3}, {1, 0}};
    g.selectedNode = 6;
    g.OnPointsRemoved(nullptr, 2, 2);
    EXPECT_EQ(g.selectedNode, 4);
    EXPECT_EQ(Entries(g), (std::vector<Entry>{{1, 0}, {255, -6}, {1, 0}, {1, 0}}));

    // With the layers swapped only the selection follows.
    g.layersSwapped = 1;
    g.hintingBytes = static_cast<uint8_t*>(std::malloc(4));
    g.hintingSize = 4;
    g.OnPointsRemoved(nullptr, 0, 1);
    EXPECT_EQ(g.selectedNode, 3);
    EXPECT_EQ(g.hints->replacement[1].value, -6);
    EXPECT_NE(g.hintingBytes, nullptr);
    g.layersSwapped = 0;

    // Insertion on a glyph without stem hints still keeps the stored bytes
    // in step with the nodes: without a hinting editor they go.
    delete g.hints;
    g.hints = nullptr;
    ASSERT_EQ(GetHintingEditor(), nullptr);
    g.AdjustHintPointIndices(0, 2);
    EXPECT_EQ(g.hintingBytes, nullptr);
    EXPECT_EQ(g.hintingSize, 0);
}

TEST(HintReferences, ReversingRemapsPairsAndMarkers)
{
    GLYPH g(1);
    Polygon(g, {{0, 0}, {100, 0}, {100, 80}, {0, 80}});
    AddStem(g, 2, 0, 100);
    ASSERT_EQ(g.hints->LinkStems(&g, -1, 0, -1), 1);
    std::vector<ITEM4A> h, v, h2, v2;
    g.hints->CollectStems(&g, h, v, nullptr, true);
    g.hints->replacement = {{2, 0}, {255, 2}, {2, 0}};
    g.ReverseContours();
    g.hints->CollectStems(&g, h2, v2, nullptr, true);
    ASSERT_EQ(v2.size(), 1u);
    EXPECT_EQ(v2[0].a, v[0].a);
    EXPECT_EQ(v2[0].b, v[0].b);
    ASSERT_EQ(g.hints->replacement.size(), 3u);
    // Node 2 (100, 80) keeps its marker under its new number.
    const SPOINT p = Node::GetPoint(g.GetNode(g.hints->replacement[1].value), 1, 0, 0);
    EXPECT_EQ(p.x, 100);
    EXPECT_EQ(p.y, 80);
}

TEST(HintReferences, ReversingAContourThatGainsANodeRemapsTheClosingPoints)
{
    // A quadratic run that reaches the end of its contour makes the reversed
    // contour one node longer; the map of the points after the outline was
    // once written past its end.
    GLYPH g(1);
    Add(g, NODE_MOVE, {{0, 0}});
    Add(g, NODE_LINE, {{100, 0}});
    Add(g, NODE_QCURVE, {{100, 80}});
    AddStem(g, 2, 0, 100);
    ASSERT_EQ(g.hints->LinkStems(&g, -1, 0, -1), 1);
    const int32_t before = g.count;
    g.ReverseContours();
    EXPECT_EQ(g.count, before + 1);
    std::vector<ITEM4A> h, v;
    g.hints->CollectStems(&g, h, v, nullptr, true);
    ASSERT_EQ(v.size(), 1u);
    EXPECT_EQ(v[0].a, 0);
    EXPECT_EQ(v[0].b, 100);
}

TEST(HintUndo, HintEditsUndoToTheStartingBytes)
{
    GLYPH g(1);
    Polygon(g, {{0, 0}, {10, 100}, {20, 120}, {30, 100}, {40, 0}, {50, 110}, {60, 130}, {70, 110}});
    AddStem(g, 1, 100, 20);
    AddStem(g, 1, 110, 20);
    AddStem(g, 2, 0, 40);
    g.hints->LinkStems(&g, -1, 0, -1);
    UNDOHISTORY history;
    std::vector<std::string> states{Snapshot(g)};
    auto step = [&](auto edit) {
        history.RecordChange(nullptr, &g, 3, kUndoContent);
        g.changed = 0;
        edit();
        states.push_back(Snapshot(g));
    };
    step([&] { g.BuildHintReplacement(); });
    step([&] {
        HINTSETBUILDER b(&g);
        b.JoinSets(1);
    });
    step([&] { g.hints->FixAllNodePairStems(&g); });
    step([&] { g.ProcessHints(0, nullptr, 0, nullptr, 1000, STEMFINDERPARAMS{}); });
    step([&] { g.hints->FlipStem(0, 1); });
    ASSERT_NE(states.front(), states.back());
    std::unique_ptr<GLYPH> current;
    const GLYPH* at = &g;
    for (int s = static_cast<int>(states.size()) - 2; s >= 0; --s) {
        int32_t key = 3;
        uint8_t change = 0;
        std::unique_ptr<GLYPH> back(history.Undo(nullptr, at, key, change));
        ASSERT_NE(back, nullptr) << s;
        back->changed = 0;
        EXPECT_EQ(Snapshot(*back), states[static_cast<size_t>(s)]) << "state " << s;
        current = std::move(back);
        at = current.get();
    }
    ASSERT_EQ(current->hints->verticalPairs.size(), 1u);
}

TEST(GlyphStemHints, NodePairStreamsAreBounded)
{
    GLYPHHINTS h(1);
    h.horizontalPairs = {{1, 2}, {3, -2}};
    h.verticalPairs = {{0, 4}};
    BYTESTREAM s;
    s.InitAlloc(64);
    s.growable = 1;
    h.WriteNodePairs(s);
    const std::string bytes(reinterpret_cast<const char*>(s.start), static_cast<size_t>(s.Tell()));
    GLYPHHINTS back(1);
    BYTESTREAM in;
    in.Attach(bytes.data(), static_cast<int32_t>(bytes.size()));
    ASSERT_TRUE(back.ReadNodePairs(in));
    EXPECT_EQ(back.horizontalPairs.size(), 2u);
    EXPECT_EQ(back.horizontalPairs[1].second, -2);
    EXPECT_EQ(back.verticalPairs[0].second, 4);
    // A count beyond the data, and an index below -2, are refused.
    for (const std::vector<uint8_t>& bad : {std::vector<uint8_t>{255, 0, 1, 0, 0, 139}, std::vector<uint8_t>{140, 139, 136}}) {
        GLYPHHINTS r(1);
        BYTESTREAM b;
        b.Attach(bad.data(), static_cast<int32_t>(bad.size()));
        EXPECT_FALSE(r.ReadNodePairs(b));
        EXPECT_TRUE(r.horizontalPairs.empty());
    }
}

TEST(GlyphStemHints, CopiesAndNewMastersKeepNodePairStems)
{
    GLYPH g(1);
    Polygon(g, {{0, 0}, {100, 0}, {100, 80}, {0, 80}});
    AddStem(g, 2, 0, 100);
    ASSERT_EQ(g.hints->LinkStems(&g, -1, 0, -1), 1);
    std::unique_ptr<GLYPH> copy(CopyGlyph(g));
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy->hints, nullptr);
    EXPECT_EQ(copy->hints->verticalPairs.size(), 1u);
    // Two masters: the right side at 100 and at 140.
    GLYPH two(2);
    const int xs[4][2] = {{0, 0}, {100, 140}, {100, 140}, {0, 0}};
    const int ys[4] = {0, 0, 80, 80};
    for (int i = 0; i < 4; ++i) {
        NODEBUF b;
        const SPOINT p[2] = {SPOINT::Make(xs[i][0], ys[i]), SPOINT::Make(xs[i][1], ys[i])};
        b.Set(2, i == 0 ? NODE_MOVE : NODE_LINE, p);
        two.AppendNode(b.bytes);
    }
    two.hints = new GLYPHHINTS(2);
    two.hints->verticalPairs = {NODEPAIR{0, 1}};
    const int32_t pairs[1][2] = {{0, 1}};
    std::unique_ptr<GLYPH> half(two.InterpolateMasterPairs(1, pairs, 0.5));
    ASSERT_NE(half, nullptr);
    ASSERT_NE(half->hints, nullptr);
    ASSERT_EQ(half->hints->verticalPairs.size(), 1u);
    std::vector<ITEM4A> h, v;
    half->hints->CollectStems(half.get(), h, v, nullptr, true);
    ASSERT_EQ(v.size(), 1u);
    EXPECT_EQ(v[0].b, 120);
}

TEST(GlyphStemHints, HitTestsFindTheEdgeUnderThePoint)
{
    GLYPH g(1);
    Polygon(g, {{0, 0}, {100, 0}, {100, 80}, {0, 80}});
    AddStem(g, 2, 300, 50);
    g.hints->horizontalPairs = {NODEPAIR{0, 3}, NODEPAIR{2, -1}};
    MASTERVIEW view;
    int32_t edge = -1, at = 0;
    EXPECT_EQ(g.hints->HitStem(view, 350, 0, 2, 2, &edge, &at), -1); // hints not shown
    view.flags = 0x10000;
    EXPECT_EQ(g.hints->HitStem(view, 349, 0, 2, 2, &edge, &at), 0);
    EXPECT_EQ(edge, 1);
    EXPECT_EQ(at, 350);
    EXPECT_EQ(g.hints->HitStem(view, 340, 0, 2, 2, &edge, &at), -1);
    EXPECT_EQ(g.hints->HitNodePairStem(view, &g, 0, 81, 1, 2, &edge, &at), 0);
    EXPECT_EQ(edge, 1);
    EXPECT_EQ(at, 80);
    // The bottom ghost at y 80 (position 101, width -21): its real edge is
    // the second, reported as edge 0.
    g.hints->horizontalPairs = {NODEPAIR{2, -1}};
    EXPECT_EQ(g.hints->HitNodePairStem(view, &g, 0, 80, 1, 0, &edge, &at), 0);
    EXPECT_EQ(edge, 0);
    EXPECT_EQ(at, 80);
    int32_t out = 0;
    ASSERT_EQ(g.hints->NodePairEdge(view, &g, 0, 0, 1, out), 1);
    EXPECT_EQ(out, 101);
    EXPECT_EQ(g.hints->NodePairEdge(view, &g, 0, 0, 2, out), 0);
}

namespace
{

// A quadratic contour, two open contours (A ends on its own start), a
// square S1, a triangle C that ends on its start, and the rectangle S2 that
// carries the stems: x 200..300, y 300..420. No other node lies on those edges.
constexpr int32_t kA = 4;   // A's move node
constexpr int32_t kS1 = 10; // S1's move node
constexpr int32_t kC = 14;  // C's move node
constexpr int32_t kS2 = 18; // S2's move node

void StemFixture(GLYPH& g, bool linked)
{
    Add(g, NODE_MOVE, {{1000, 1000}});
    Add(g, NODE_QCURVE, {{1000, 1080}});
    Add(g, NODE_QCURVE, {{1080, 1080}});
    Add(g, NODE_LINE, {{1080, 1000}});
    Add(g, NODE_MOVE, {{500, 500}});
    Add(g, NODE_LINE, {{600, 500}});
    Add(g, NODE_LINE, {{600, 560}});
    Add(g, NODE_LINE, {{500, 500}});
    Add(g, NODE_MOVE, {{700, 650}});
    Add(g, NODE_LINE, {{800, 650}});
    for (int32_t s : {kA, kA + 4})
        Node::SetHeader(g.GetNode(s), static_cast<uint16_t>(Node::Header(g.GetNode(s)) | kContourMark));
    Polygon(g, {{0, 0}, {100, 0}, {100, 100}, {0, 100}});
    Polygon(g, {{400, 0}, {450, 0}, {450, 50}, {400, 0}});
    Polygon(g, {{200, 300}, {300, 300}, {300, 420}, {200, 420}});
    AddStem(g, 1, 300, 120);
    AddStem(g, 2, 200, 100);
    if (linked) {
        ASSERT_EQ(g.hints->LinkStems(&g, 0, 0, -1), 1);
        ASSERT_EQ(g.hints->horizontalPairs.size(), 1u);
        ASSERT_EQ(g.hints->verticalPairs.size(), 1u);
    } else {
        // Fixed stems and a hint set that starts at S2's first node.
        g.hints->replacement = {{1, 0}, {255, kS2}, {2, 0}};
    }
}

std::vector<std::pair<int, int>> StemRows(const GLYPH& g)
{
    std::vector<ITEM4A> h, v;
    g.hints->CollectStems(&g, h, v, nullptr, false);
    std::vector<std::pair<int, int>> rows;
    for (const ITEM4A& r : h)
        rows.emplace_back(r.a, r.b);
    rows.emplace_back(-9999, 0); // between the directions
    for (const ITEM4A& r : v)
        rows.emplace_back(r.a, r.b);
    std::sort(rows.begin(), rows.end());
    return rows;
}

int32_t NodeAt(const GLYPH& g, int x, int y)
{
    for (int32_t i = 0; i < g.count; ++i) {
        const SPOINT p = Node::GetPoint(g.GetNode(i), 1, 0, 0);
        if (p.x == x && p.y == y)
            return i;
    }
    return -1;
}

void SelectRange(GLYPH& g, int32_t first, int32_t last)
{
    g.DeselectAll();
    for (int32_t i = first; i <= last; ++i)
        Node::Select(g.GetNode(i));
}

} // namespace

// Contour edits that renumber the nodes: stems tied to nodes still name the
// nodes at the stem's edges, and a hint set never starts at a node other
// than the one it started at.
TEST(HintReferences, RenumberingEditsKeepStemsAndSetsOnTheirNodes)
{
    struct Case
    {
        const char* name;
        std::function<void(GLYPH&)> edit;
    };
    const std::vector<Case> cases = {
        {"move contour", [](GLYPH& g) { EXPECT_EQ(g.MoveContour(kS2, 0), 1); }},
        {"duplicate selection", [](GLYPH& g) {
             SelectRange(g, kS2, kS2 + 3);
             EXPECT_EQ(g.DuplicateSelection(), 1);
         }},
        {"join two contours", [](GLYPH& g) {
             int32_t a = kA + 3, b = kA + 4;
             EXPECT_EQ(g.JoinEnds(nullptr, a, b, 0), 1);
         }},
        {"close a contour", [](GLYPH& g) {
             int32_t a = kA, b = kA + 3;
             EXPECT_EQ(g.JoinEnds(nullptr, a, b, 0), 1);
         }},
        {"delete selected segments", [](GLYPH& g) {
             SelectRange(g, kS1, kS1 + 3);
             g.DeleteSelectedSegments(0);
         }},
        {"cut a closed contour", [](GLYPH& g) {
             int32_t at = kS1 + 2;
             EXPECT_EQ(g.CutAt(nullptr, at, 0), 1);
         }},
        {"delete segment", [](GLYPH& g) { g.DeleteSegmentTo(nullptr, kA + 1); }},
        {"delete flagged nodes", [](GLYPH& g) {
             SelectRange(g, kS1 + 1, kS1 + 1);
             EXPECT_EQ(g.DeleteFlaggedNodes(), 1);
         }},
        {"cut with a line", [](GLYPH& g) {
             // Four cuts through S1 and C; the closing duplicates of A and C go.
             EXPECT_EQ(g.CutWithLine(nullptr, VECTOR{{-50, 25}, {460, 25}}, 0, 0), 1);
         }},
        {"combine contour with the rest", [](GLYPH& g) { g.CombineContourWithRest(kS1, 0); }},
        {"make line", [](GLYPH& g) {
             int32_t at = kC + 3;
             EXPECT_EQ(g.MakeLine(nullptr, at), 1);
         }},
        {"line to curve", [](GLYPH& g) {
             int32_t at = 0;
             EXPECT_EQ(g.LineToCurve(nullptr, at, 0), 1);
         }},
        {"contour start", [](GLYPH& g) {
             // A start between two off-curve points inserts their midpoint.
             EXPECT_EQ(g.SetContourStart(2, nullptr), 1);
         }},
    };
    for (const Case& c : cases) {
        for (bool linked : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (linked ? ", linked stems" : ", hint sets"));
            GLYPH g(1);
            StemFixture(g, linked);
            if (HasFatalFailure())
                return;
            const auto rows = StemRows(g);
            c.edit(g);
            EXPECT_NE(NodeAt(g, 200, 300), kS2) << "the edit did not renumber S2";
            EXPECT_EQ(g.hints->editDepth, 0);
            EXPECT_EQ(StemRows(g), rows);
            if (linked) {
                EXPECT_EQ(g.hints->horizontalPairs.size(), 1u);
                EXPECT_EQ(g.hints->verticalPairs.size(), 1u);
                EXPECT_EQ(g.hints->CountFixed(1) + g.hints->CountFixed(2), 0);
            }
            for (const ITEM6A& e : g.hints->replacement) {
                if (e.kind != 255)
                    continue;
                const int32_t node = MarkerNode(e.value);
                if (node >= g.count) {
                    ADD_FAILURE() << "the set starts at node " << node << " of " << g.count;
                    continue;
                }
                const SPOINT p = Node::GetPoint(g.GetNode(node), 1, 0, 0);
                EXPECT_TRUE(p.x == 200 && p.y == 300) << "the set starts at (" << p.x << ", " << p.y << ")";
            }
        }
    }
}
