// Multiple-master glyph operations: doubling for a new axis and
// interpolating master pairs, each new master from its own source masters.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "outline/engine/COMPONENT.h"
#include "outline/engine/GLYPH.h"
#include "outline/engine/GLYPHHINTS.h"

namespace {

// A three-master glyph whose every value differs by master.
std::unique_ptr<GLYPH> ThreeMasterGlyph()
{
    auto g = std::make_unique<GLYPH>(3);
    // The fixed seed makes the random points repeat from run to run, so a failure can be
    // reproduced.
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> v(-2000, 2000);
    const uint8_t kinds[] = {NODE_MOVE, NODE_LINE, NODE_CURVE, NODE_QCURVE, NODE_LINE};
    for (uint8_t kind : kinds) {
        NODEBUF b;
        std::vector<SPOINT> pts;
        // The low four bits of a node kind are its points per master, so three masters need three
        // times as many.
        for (int j = 0; j < (kind & 0x0F) * 3; ++j)
            pts.push_back(SPOINT::Make(v(rng), v(rng)));
        b.Set(3, kind, pts.data());
        g->AppendNode(b.bytes);
    }
    for (int k = 0; k < 3; ++k) {
        // Gives advances of 500, 601 and 702. The odd step of 101 makes halves and quarters fall
        // between integers, so rounding is exercised.
        g->advances[k] = GLYPHADVANCE{static_cast<int16_t>(500 + 101 * k), static_cast<int16_t>(-7 * k)};
        g->masterValues[k] = static_cast<int16_t>(3 * k + 1);
    }
    g->hints = new GLYPHHINTS(3);
    g->hints->horizontal = {{10, 20}, {11, 25}, {13, 29}};
    COMPONENT c;
    c.Reset(3);
    c.glyph = 4;
    // The vertical scales fall while the horizontal ones rise, so mixing up the two or their
    // masters changes the result.
    c.masters = {{1, 2, 1.0, 1.0}, {3, 4, 2.0, 0.5}, {5, 6, 3.0, 0.25}};
    g->components = new std::vector<COMPONENT>{c};
    g->keys = {9};
    // One key with three masters makes one row of three values.
    g->keyedValues = new std::vector<int16_t>{-40, 60, 101};
    g->SetName("Aring.alt", 0);
    g->AddUnicode(0xC5);
    return g;
}

// Rounds to the nearest integer with halves going down, whichever way the pair runs: from 100 to
// 101 at 0.5 it adds ceil(0.0) = 0, and from 101 to 100 it adds ceil(-1.0) = -1. Both give 100.
int Blend(int a, int b, double t) { return a + static_cast<int>(std::ceil(t * (b - a) - 0.5)); }

} // namespace

TEST(GlyphMasters, DoublingCopiesEveryMasterOnce)
{
    GLYPH one(1);
    // A glyph with a single master is refused with null.
    EXPECT_EQ(one.AddAxisMasters(), nullptr);
    const auto g = ThreeMasterGlyph();
    std::unique_ptr<GLYPH> d(g->AddAxisMasters());
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(d->masters, 6);
    ASSERT_EQ(d->count, g->count);
    for (int32_t i = 0; i < g->count; ++i) {
        const uint8_t* a = g->GetNode(i);
        const uint8_t* b = d->GetNode(i);
        // The header describes the node's kind and not its masters, so it must be unchanged while
        // the point data doubles in size.
        ASSERT_EQ(Node::Header(a), Node::Header(b));
        for (int j = 0; j < Node::Points(a); ++j)
            for (int k = 0; k < 6; ++k) {
                // GetPoint takes the master count as the stride: 6 for the result and 3 for the
                // source. New master k repeats old master k % 3.
                EXPECT_EQ(Node::GetPoint(b, 6, j, k).x, Node::GetPoint(a, 3, j, k % 3).x);
                EXPECT_EQ(Node::GetPoint(b, 6, j, k).y, Node::GetPoint(a, 3, j, k % 3).y);
            }
    }
    for (int k = 0; k < 6; ++k) {
        EXPECT_EQ(d->advances[k].x, g->advances[k % 3].x);
        EXPECT_EQ((*d->components)[0].masters[static_cast<size_t>(k)].sx, (*g->components)[0].masters[static_cast<size_t>(k % 3)].sx);
        EXPECT_EQ((*d->keyedValues)[static_cast<size_t>(k)], (*g->keyedValues)[static_cast<size_t>(k % 3)]);
        EXPECT_EQ(d->hints->horizontal[static_cast<size_t>(k)].b, g->hints->horizontal[static_cast<size_t>(k % 3)].b);
    }
    EXPECT_STREQ(d->name, "Aring.alt");
    EXPECT_EQ(d->GetUnicode(0), 0xC5);
    // Sixteen masters is the most a glyph holds.
    GLYPH nine(9);
    // Doubling nine masters would give eighteen, so the call returns null.
    EXPECT_EQ(nine.AddAxisMasters(), nullptr);
}

TEST(GlyphMasters, EachNewMasterComesFromItsOwnPair)
{
    const auto g = ThreeMasterGlyph();
    // The pairs include a falling one, an equal one and more results than there are sources. The
    // second pair reads master 0 after new master 0 has been produced, so overwriting the sources
    // in place would show up here.
    const int32_t pairs[4][2] = {{0, 1}, {2, 0}, {1, 1}, {2, 1}};
    // The ends 0 and 1 must reproduce the first and the second master of a pair exactly.
    for (double t : {0.0, 0.25, 0.5, 0.8, 1.0}) {
        std::unique_ptr<GLYPH> r(g->InterpolateMasterPairs(4, pairs, t));
        ASSERT_NE(r, nullptr);
        ASSERT_EQ(r->masters, 4);
        for (int32_t i = 0; i < g->count; ++i) {
            const uint8_t* a = g->GetNode(i);
            const uint8_t* b = r->GetNode(i);
            for (int j = 0; j < Node::Points(a); ++j)
                for (int k = 0; k < 4; ++k) {
                    const SPOINT p = Node::GetPoint(a, 3, j, pairs[k][0]), q = Node::GetPoint(a, 3, j, pairs[k][1]);
                    EXPECT_EQ(Node::GetPoint(b, 4, j, k).x, Blend(p.x, q.x, t)) << t << ' ' << i << ' ' << j << ' ' << k;
                    EXPECT_EQ(Node::GetPoint(b, 4, j, k).y, Blend(p.y, q.y, t));
                }
        }
        for (int k = 0; k < 4; ++k) {
            const int a = pairs[k][0], b = pairs[k][1];
            EXPECT_EQ(r->advances[k].x, Blend(g->advances[a].x, g->advances[b].x, t));
            EXPECT_EQ(r->masterValues[k], Blend(g->masterValues[a], g->masterValues[b], t));
            const COMPONENTMASTER& ca = (*g->components)[0].masters[static_cast<size_t>(a)];
            const COMPONENTMASTER& cb = (*g->components)[0].masters[static_cast<size_t>(b)];
            const COMPONENTMASTER& cr = (*r->components)[0].masters[static_cast<size_t>(k)];
            // Offsets are integers and follow the rounding of Blend; the scales on the next line
            // stay linear and unrounded.
            EXPECT_EQ(cr.dx, Blend(ca.dx, cb.dx, t));
            EXPECT_DOUBLE_EQ(cr.sx, ca.sx + t * (cb.sx - ca.sx));
            EXPECT_EQ((*r->keyedValues)[static_cast<size_t>(k)],
                      Blend((*g->keyedValues)[static_cast<size_t>(a)], (*g->keyedValues)[static_cast<size_t>(b)], t));
            EXPECT_EQ(r->hints->horizontal[static_cast<size_t>(k)].a,
                      Blend(g->hints->horizontal[static_cast<size_t>(a)].a, g->hints->horizontal[static_cast<size_t>(b)].a, t));
        }
        // The masters differ from each other: none was copied into the others.
        if (t == 0.25) {
            // At 0.25 the four advances are 525, 651, 601 and 677.
            EXPECT_NE(r->advances[0].x, r->advances[1].x);
            EXPECT_NE(r->advances[1].x, r->advances[3].x);
        }
    }
}

TEST(GlyphMasters, InterpolationEdgeCases)
{
    struct Case
    {
        int a, b;
        double t;
        int expected;
    };
    // Halves go down; a pair (a, a) copies.
    const Case cases[] = {{100, 101, 0.5, 100}, {101, 100, 0.5, 100}, {7, 7, 0.3, 7}, {-3, 4, 0.5, 0}, {0, 10, 1.0, 10}};
    for (const Case& c : cases) {
        GLYPH g(2);
        NODEBUF b;
        const SPOINT pts[2] = {SPOINT::Make(c.a, 0), SPOINT::Make(c.b, 0)};
        b.Set(2, NODE_MOVE, pts);
        g.AppendNode(b.bytes);
        // Two masters collapse into one new master, so the result is read with a stride of 1.
        const int32_t pair[1][2] = {{0, 1}};
        std::unique_ptr<GLYPH> r(g.InterpolateMasterPairs(1, pair, c.t));
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(Node::GetPoint(r->GetNode(0), 1, 0, 0).x, c.expected) << c.a << ' ' << c.b << ' ' << c.t;
    }
    // Component scales are not rounded.
    COMPONENT k;
    k.Reset(2);
    k.masters[1].sx = 2.0;
    const int32_t pair[1][2] = {{0, 1}};
    k.Interpolate(1, pair, 0.25);
    // Reset leaves the scales at 1.0, so the result is 1.0 + 0.25 * (2.0 - 1.0) = 1.25, written in
    // place of master 0.
    EXPECT_EQ(k.masters[0].sx, 1.25);
    // A pair naming a master the glyph lacks is refused.
    GLYPH g(2);
    const int32_t bad[1][2] = {{0, 2}};
    EXPECT_EQ(g.InterpolateMasterPairs(1, bad, 0.5), nullptr);
    GLYPH one(1);
    // The pair (0, 1) is valid for two masters, but this glyph has only master 0.
    EXPECT_EQ(one.InterpolateMasterPairs(1, pair, 0.5), nullptr);
}

TEST(GlyphMasters, TheSecondLayerAndTheRealOutlineGetTheirOwnMasters)
{
    // Adds a single move node whose x differs between the masters, enough to tell which master and
    // which layer a result came from.
    auto make = [](GLYPH& g, int x0, int x1) {
        NODEBUF b;
        const SPOINT pts[2] = {SPOINT::Make(x0, 0), SPOINT::Make(x1, 0)};
        b.Set(2, NODE_MOVE, pts);
        g.AppendNode(b.bytes);
    };
    GLYPH layer(2);
    make(layer, 10, 30);
    layer.advances[0].x = 100;
    layer.advances[1].x = 300;
    GLYPH g(2);
    make(g, 500, 700);
    g.SetSecondLayer(&layer, nullptr, nullptr);
    // These contents have no per-master values, so the new glyphs must receive them unchanged.
    g.text2 = "note";
    g.storedBlocks = {std::vector<uint8_t>{1}, std::vector<uint8_t>{2, 3}};
    g.word = 3;
    IMAGEITEM item;
    item.identifier = 5;
    item.image = std::make_unique<IMAGE>();
    g.imageList.items.push_back(std::move(item));
    // The second pass runs with the layers swapped, so the glyph shows the layer's nodes. The
    // expected values are the same in both passes, because the results must be built from the real
    // outline and layer.
    for (int swapped : {0, 1}) {
        if (swapped != 0)
            g.SwapSecondLayer(0);
        ASSERT_EQ(g.layersSwapped, swapped);
        std::unique_ptr<GLYPH> d(g.AddAxisMasters());
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->layersSwapped, 0);
        // New master 3 repeats master 1, which is 700 in the real outline. Taking the nodes on
        // show in the swapped pass would give 30.
        EXPECT_EQ(Node::GetPoint(d->GetNode(0), 4, 0, 3).x, 700) << swapped;
        ASSERT_NE(d->secondLayer, nullptr);
        EXPECT_EQ(d->secondLayer->masters, 4);
        // New masters 2 and 3 are the second copy of masters 0 and 1, so the layer reads 10 and 30
        // again.
        EXPECT_EQ(Node::GetPoint(d->secondLayer->GetNode(0), 4, 0, 2).x, 10);
        EXPECT_EQ(Node::GetPoint(d->secondLayer->GetNode(0), 4, 0, 3).x, 30);
        EXPECT_EQ(d->secondAdvances[3].x, 300);
        EXPECT_EQ(d->text2, "note");
        EXPECT_EQ(d->storedBlocks, g.storedBlocks);
        EXPECT_EQ(d->word, 3);
        EXPECT_EQ(d->imageList.Count(), 1);
        // New masters (1, 1) and (0, 1) at 0.5: each from its own pair.
        const int32_t pairs[2][2] = {{1, 1}, {0, 1}};
        std::unique_ptr<GLYPH> i(g.InterpolateMasterPairs(2, pairs, 0.5));
        ASSERT_NE(i, nullptr);
        EXPECT_EQ(Node::GetPoint(i->GetNode(0), 2, 0, 0).x, 700);
        // The pair (0, 1) at 0.5 gives (500 + 700) / 2 = 600 in the outline, and below it (10 +
        // 30) / 2 = 20 in the layer.
        EXPECT_EQ(Node::GetPoint(i->GetNode(0), 2, 0, 1).x, 600);
        ASSERT_NE(i->secondLayer, nullptr);
        EXPECT_EQ(Node::GetPoint(i->secondLayer->GetNode(0), 2, 0, 0).x, 30);
        EXPECT_EQ(Node::GetPoint(i->secondLayer->GetNode(0), 2, 0, 1).x, 20);
        EXPECT_EQ(i->secondAdvances[0].x, 300);
        // The layer's advances use the same pairs: master 1 gives 300, and the blend of 100 and
        // 300 gives 200.
        EXPECT_EQ(i->secondAdvances[1].x, 200);
        EXPECT_EQ(i->storedBlocks, g.storedBlocks);
    }
}
