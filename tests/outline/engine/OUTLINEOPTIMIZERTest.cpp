#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "OutlineTestSupport.h"
#include "outline/engine/GLYPH.h"
#include "outline/engine/GLYPHHINTS.h"
#include "outline/engine/OUTLINEOPTIMIZER.h"
#include "outline/engine/SIMPLE_ITERATOR.h"

using namespace outlinetest;

namespace {

void Curve(CONTOUR& c, LPOINT c1, LPOINT c2, LPOINT end, int32_t masters = 1)
{
    std::vector<SPOINT> row;
    for (LPOINT p : {end, c1, c2})
        for (int32_t m = 0; m < masters; ++m)
            row.push_back(SPOINT::Make(p.x + 7 * m, p.y));
    NODEBUF node;
    node.Set(masters, NODE_CURVE, row.data());
    c.AppendNode(node.bytes);
}

void Point(CONTOUR& c, uint8_t kind, int32_t x, int32_t y, int32_t masters = 1)
{
    std::vector<SPOINT> row;
    for (int32_t m = 0; m < masters; ++m)
        row.push_back(SPOINT::Make(x + 7 * m, y));
    NODEBUF node;
    node.Set(masters, kind, row.data());
    c.AppendNode(node.bytes);
}

std::string Kinds(const CONTOUR& c)
{
    std::string s;
    for (int32_t i = 0; i < c.count; ++i)
        s += c.GetNode(i)[0] == NODE_MOVE ? 'M' : c.GetNode(i)[0] == NODE_LINE ? 'L' : c.GetNode(i)[0] == NODE_CURVE ? 'C' : 'Q';
    return s;
}

LPOINT At(const CONTOUR& c, int32_t i, int32_t j = 0, int32_t m = 0)
{
    return Node::GetPoint(c.GetNode(i), c.masters, j, m).AsLongPoint();
}

// A quarter of a circle of radius r about (0, 0), from (r, 0) to (0, r).
CURVE Quarter(int32_t r)
{
    const int32_t k = static_cast<int32_t>(r * 0.5523);
    return CURVE({r, 0}, {r, k}, {k, r}, {0, r});
}

} // namespace

TEST(OUTLINEOPTIMIZER, SnapsNearlyStraightLines)
{
    GLYPH g(1);
    OUTLINEOPTIMIZER o;
    ASSERT_EQ(o.Attach(nullptr), 0);
    LPOINT p{0, 0}, q{400, 40};
    EXPECT_EQ(o.SnapNearHorizontal(0, p, q, 0, 0), 0); // no glyph attached
    ASSERT_EQ(o.Attach(&g), 1);
    EXPECT_EQ(o.tolerance, 48.0);
    EXPECT_EQ(o.radius, 12);
    struct Case
    {
        LPOINT p, q;
        int32_t fixedP, fixedQ;
        int32_t horizontal, result;
        LPOINT p2, q2;
    } cases[] = {
        {{0, 0}, {400, 40}, 0, 0, 1, 1, {0, 0}, {400, 0}},
        {{0, 0}, {40, 400}, 0, 0, 0, 1, {0, 0}, {0, 400}},
        {{0, 0}, {40, 400}, 0, 0, 1, 0, {0, 0}, {40, 400}},   // steep: not horizontal
        {{0, 0}, {400, 100}, 0, 0, 1, 0, {0, 0}, {400, 100}}, // ratio 0.25
        {{0, 3}, {49, 0}, 0, 0, 1, 0, {0, 3}, {49, 0}},       // shorter than 50
        {{0, 30}, {400, 0}, 0, 0, 1, 1, {0, 0}, {400, 0}},    // the baseline wins
        {{0, 30}, {400, 0}, 0, 1, 1, 1, {0, 0}, {400, 0}},
        {{0, 30}, {400, 0}, 1, 0, 1, 1, {0, 30}, {400, 30}},
        {{0, 30}, {400, 0}, 1, 1, 1, 0, {0, 30}, {400, 0}},
        {{10, 0}, {0, 300}, 0, 0, 0, 1, {10, 0}, {10, 300}},
    };
    for (const Case& c : cases) {
        LPOINT a = c.p, b = c.q;
        const int32_t r = c.horizontal ? o.SnapNearHorizontal(0, a, b, c.fixedP, c.fixedQ)
                                       : o.SnapNearVertical(0, a, b, c.fixedP, c.fixedQ);
        EXPECT_EQ(r, c.result) << c.p.x << "," << c.p.y << " " << c.q.x << "," << c.q.y;
        EXPECT_TRUE(Equals(a, c.p2) && Equals(b, c.q2)) << a.x << "," << a.y << " " << b.x << "," << b.y;
    }
}

TEST(OUTLINEOPTIMIZER, StemEdgesAreComparedInWorkingUnits)
{
    // A stem at 100 (font units) has its edges at 400 and 480 working units.
    GLYPH g(1);
    g.hints = new GLYPHHINTS(1);
    g.hints->horizontal.push_back(ITEM4A{100, 20});
    g.hints->vertical.push_back(ITEM4A{-5, 10});
    OUTLINEOPTIMIZER o;
    o.Attach(&g);
    EXPECT_EQ(o.IsOnHStemEdge(0, 400), 1);
    EXPECT_EQ(o.IsOnHStemEdge(0, 480), 1);
    EXPECT_EQ(o.IsOnHStemEdge(0, 200), 0);
    EXPECT_EQ(o.IsOnVStemEdge(0, -20), 1);
    EXPECT_EQ(o.IsOnVStemEdge(0, 20), 1);
    EXPECT_EQ(o.IsOnHStemEdge(1, 400), 0); // no such master
    LPOINT p{0, 430}, q{600, 400};
    EXPECT_EQ(o.SnapNearHorizontal(0, p, q, 0, 0), 1);
    EXPECT_EQ(p.y, 400); // the end on the stem edge stays
    EXPECT_EQ(q.y, 400);
    LPOINT a{0, 400}, b{600, 480};
    EXPECT_EQ(o.SnapNearHorizontal(0, a, b, 0, 0), 0); // both on edges: left alone
    o.options.flags &= ~OPTIMIZEOPTIONS::kPreferStemEdges;
    LPOINT c{0, 430}, d{600, 400};
    EXPECT_EQ(o.SnapNearHorizontal(0, c, d, 0, 0), 1);
    EXPECT_EQ(d.y, 430);
}

TEST(OUTLINEOPTIMIZER, NearlyParallel)
{
    EXPECT_EQ(IsNearlyParallel({100, 0}, {200, 0}), 1);
    EXPECT_EQ(IsNearlyParallel({100, 0}, {200, 1}), 1); // 2 * 100 < 301
    EXPECT_EQ(IsNearlyParallel({100, 0}, {200, 2}), 0);
    EXPECT_EQ(IsNearlyParallel({0, 0}, {0, 0}), 0);
    EXPECT_EQ(AlwaysZero(), 0);
}

TEST(OUTLINEOPTIMIZER, RefusesWhatItCannotDo)
{
    OUTLINEOPTIMIZER o;
    EXPECT_EQ(o.Optimize(0), 0);
    GLYPH empty(1);
    o.Attach(&empty);
    EXPECT_EQ(o.Optimize(0), 0);

    // Two masters with quadratic nodes: nothing changes.
    GLYPH two(2);
    Point(two, NODE_MOVE, 0, 0, 2);
    Point(two, NODE_QCURVE, 100, 0, 2);
    Point(two, NODE_LINE, 100, 100, 2);
    Point(two, NODE_LINE, 3, 50, 2);
    CONTOUR before(&two);
    o.Attach(&two);
    EXPECT_EQ(o.Optimize(0), 0);
    EXPECT_EQ(two.Equals(before), 1);
    EXPECT_EQ(o.Optimize(2), 0); // no such master

    // Coordinates that four times would not fit 16 bits.
    GLYPH big(1);
    Point(big, NODE_MOVE, 0, 0);
    Point(big, NODE_LINE, 9000, 0);
    Point(big, NODE_LINE, 9000, 5);
    Point(big, NODE_LINE, 4500, 2);
    CONTOUR bigBefore(&big);
    o.Attach(&big);
    EXPECT_EQ(o.Optimize(0), 0);
    EXPECT_EQ(big.Equals(bigBefore), 1);

    // A node without points, as a hostile record can hold, between lines.
    GLYPH odd(1);
    Point(odd, NODE_MOVE, 0, 0);
    Point(odd, NODE_LINE, 400, 4);
    NODEBUF pointless;
    pointless.Set(1, 0x00, nullptr);
    odd.AppendNode(pointless.bytes);
    Point(odd, NODE_LINE, 0, 300);
    CONTOUR oddBefore(&odd);
    o.Attach(&odd);
    EXPECT_EQ(o.Optimize(0), 0);
    EXPECT_EQ(o.StraightenAndRefit(0), 0);
    EXPECT_EQ(odd.Equals(oddBefore), 1);
}

TEST(OUTLINEOPTIMIZER, RemovesNodesBetweenNearlyCollinearLines)
{
    struct Case
    {
        int32_t offset; // of the middle node from the line, font units
        const char* kinds;
    } cases[] = {{0, "MLL"}, {5, "MLL"}, {7, "MLLL"}};
    for (const Case& c : cases) {
        GLYPH g(1);
        Point(g, NODE_MOVE, 0, 0);
        Point(g, NODE_LINE, 200, c.offset);
        Point(g, NODE_LINE, 400, 0);
        Point(g, NODE_LINE, 200, 300);
        OUTLINEOPTIMIZER o;
        o.options.flags = OPTIMIZEOPTIONS::kRemoveAndMerge;
        o.Attach(&g);
        EXPECT_EQ(o.Optimize(0), 0);
        EXPECT_EQ(Kinds(g), c.kinds) << c.offset;
        EXPECT_EQ(At(g, g.count - 1).y, 300);
    }
    // A gentle arc of lines: each middle node is close to its neighbours'
    // line, but the path as a whole bends away from one straight line; what
    // stays must keep within the tolerance of the original points.
    GLYPH arc(1);
    Point(arc, NODE_MOVE, 0, 0);
    std::vector<LPOINT> original;
    for (int32_t k = 1; k <= 16; ++k) {
        const int32_t x = 50 * k, y = (k * (16 - k)) / 2; // up to 32 units high
        Point(arc, NODE_LINE, x, y);
        original.push_back({x, y});
    }
    Point(arc, NODE_LINE, 400, -300);
    OUTLINEOPTIMIZER o;
    o.options.flags = OPTIMIZEOPTIONS::kRemoveAndMerge;
    o.Attach(&arc);
    o.Optimize(0);
    EXPECT_GT(arc.count, 3);
    EXPECT_LT(arc.count, 18);
    for (LPOINT p : original) {
        // Distance of the original point from the kept polyline.
        double best = 1e9;
        for (int32_t i = 1; i < arc.count; ++i) {
            double d = 0;
            LineDistance(VECTOR{At(arc, i - 1), At(arc, i)}, p, d);
            best = std::min(best, d);
        }
        EXPECT_LE(best, 6.0 + 0.5) << p.x;
    }
}

TEST(OUTLINEOPTIMIZER, MergesCurvesOneCurveCanReplace)
{
    // A quarter circle cut in two merges back into one curve near the original.
    const CURVE whole = Quarter(800);
    GLYPH g(1);
    Point(g, NODE_MOVE, 0, 0);
    Point(g, NODE_LINE, 800, 0);
    const CURVE a = whole.SplitLeft(0.4), b = whole.SplitRight(0.4);
    Curve(g, a.control1, a.control2, a.end);
    Curve(g, b.control1, b.control2, b.end);
    OUTLINEOPTIMIZER o;
    o.options.flags = OPTIMIZEOPTIONS::kRemoveAndMerge;
    o.Attach(&g);
    o.Optimize(0);
    ASSERT_EQ(Kinds(g), "MLC");
    const CURVE merged(At(g, 1), At(g, 2, 1), At(g, 2, 2), At(g, 2));
    for (double t = 0; t <= 1; t += 0.125) {
        const DPOINT p = merged.PointAt(t);
        EXPECT_NEAR(std::hypot(p.x, p.y), 800, 3) << t;
    }
    // An S: the two halves turn different ways and stay apart.
    GLYPH s(1);
    Point(s, NODE_MOVE, 0, 0);
    Curve(s, {0, 100}, {100, 200}, {200, 200});
    Curve(s, {300, 200}, {400, 100}, {400, 0});
    o.Attach(&s);
    o.Optimize(0);
    EXPECT_EQ(Kinds(s), "MCC");
    // Curves whose controls leave their end box are not merged.
    CURVE out;
    EXPECT_EQ(o.TryMergeCurves(CURVE({0, 0}, {-50, 100}, {50, 200}, {100, 200}), CURVE({100, 200}, {150, 200}, {200, 200}, {300, 250}), out), 0);
    const CURVE big = Quarter(3200);
    EXPECT_EQ(o.TryMergeCurves(big.SplitLeft(0.5), big.SplitRight(0.5), out), 1);
    EXPECT_TRUE(Equals(out.start, big.start) && Equals(out.end, big.end));
}

TEST(OUTLINEOPTIMIZER, RefitsCurvesToJoinTheirLines)
{
    // A line into a curve whose first control is a unit off the line's
    // direction, and out of it into a line that its second control misses
    // by a unit.
    GLYPH g(1);
    Point(g, NODE_MOVE, 0, 0);
    Point(g, NODE_LINE, 300, 0);
    Curve(g, {700, 1}, {1001, 300}, {1000, 700});
    Point(g, NODE_LINE, 1000, 1300);
    OUTLINEOPTIMIZER o;
    o.options.flags = OPTIMIZEOPTIONS::kRefitJoins;
    o.Attach(&g);
    o.Optimize(0);
    ASSERT_EQ(Kinds(g), "MLCL");
    const LPOINT c1 = At(g, 2, 1), c2 = At(g, 2, 2);
    EXPECT_EQ(c1.y, 0);  // leaves along the line
    EXPECT_EQ(c2.x, 1000); // arrives along the next one
    EXPECT_TRUE(Equals(At(g, 2), LPOINT{1000, 700}));
    // A kink too large to be a slip stays.
    GLYPH k(1);
    Point(k, NODE_MOVE, 0, 0);
    Point(k, NODE_LINE, 300, 0);
    Curve(k, {700, 40}, {1040, 300}, {1000, 700});
    Point(k, NODE_LINE, 1000, 1300);
    CONTOUR before(&k);
    o.Attach(&k);
    o.Optimize(0);
    EXPECT_EQ(k.Equals(before), 1);
}

TEST(OUTLINEOPTIMIZER, AddsExtremesAndStraightens)
{
    // A curve over a maximum in y gets a node there; a nearly flat line becomes flat.
    GLYPH g(1);
    Point(g, NODE_MOVE, 0, 0);
    Curve(g, {0, 400}, {400, 400}, {400, 0});
    Point(g, NODE_LINE, 400, -100);
    Point(g, NODE_LINE, 200, -104);
    Point(g, NODE_LINE, 0, -100);
    OUTLINEOPTIMIZER o;
    o.options.flags = OPTIMIZEOPTIONS::kAddExtremes | OPTIMIZEOPTIONS::kStraighten;
    o.Attach(&g);
    EXPECT_EQ(o.Optimize(0), 1);
    EXPECT_EQ(Kinds(g), "MCCLLL");
    EXPECT_TRUE(Equals(At(g, 1), LPOINT{200, 300}));
    EXPECT_EQ(At(g, 4).y, -100);

    // No extremes to add: MakeExtremes reports no change.
    GLYPH q(1);
    Point(q, NODE_MOVE, 800, 0);
    const CURVE c = Quarter(800);
    Curve(q, c.control1, c.control2, c.end);
    Point(q, NODE_LINE, 0, 0);
    EXPECT_EQ(q.MakeExtremes(0, 0.0), 0);
    EXPECT_EQ(q.count, 3);
}

TEST(OUTLINEOPTIMIZER, ConversionsKeepEveryMaster)
{
    // Two masters of a cubic become the same number of quadratic pieces.
    GLYPH g(2);
    Point(g, NODE_MOVE, 800, 0, 2);
    const CURVE c = Quarter(800);
    Curve(g, c.control1, c.control2, c.end, 2);
    Curve(g, {0, 0}, {0, 0}, {0, 0}, 2); // straight in every master
    g.ttData = nullptr;
    g.selectedNode = 2;
    g.ConvertToSplines();
    EXPECT_EQ(g.HasCubic(), 0);
    EXPECT_EQ(g.HasQuadratic(), 1);
    EXPECT_EQ(g.GetNode(g.count - 1)[0], NODE_LINE);
    for (int32_t i = 0; i < g.count; ++i)
        EXPECT_EQ(At(g, i, 0, 1).x - At(g, i, 0, 0).x, 7) << i; // master 1 is master 0 moved by 7
    g.ClearEditState();
    EXPECT_EQ(g.selectedNode, -1);

    // Quadratic runs to cubics and back.
    GLYPH q(1);
    Point(q, NODE_MOVE, 0, 0);
    Point(q, NODE_QCURVE, 0, 400);
    Point(q, NODE_LINE, 400, 400);
    q.ConvertToCubic(0);
    EXPECT_EQ(Kinds(q), "MC");
    EXPECT_EQ(At(q, 1, 1).x, 0);
    EXPECT_NEAR(At(q, 1, 1).y, 267, 1);
    EXPECT_NEAR(At(q, 1, 2).x, 133, 1);
}

// Cleaned-up glyphs of DejaVu Sans (quadratic, one master) stay close to the
// originals as fontTools reads them.
TEST(OUTLINEOPTIMIZER, DejaVuGlyphsStayCloseToTheirOriginals)
{
    auto glyphs = LoadTrueTypeOutlines(DejaVuSansPath());
    ASSERT_EQ(glyphs.size(), DejaVuSansGlyphCount());
    std::string ours;
    int32_t changed = 0, extremes = 0;
    for (size_t index = 4; index < 260; ++index) {
        const CONTOUR& source = *glyphs[index];
        if (source.count == 0)
            continue;
        GLYPH g(1);
        g.AppendNodesFrom(&source, 0, source.count);
        OUTLINEOPTIMIZER o;
        // Straightening moves slanted lines on purpose; the rest must keep the shape.
        o.options.flags &= ~OPTIMIZEOPTIONS::kStraighten;
        o.Attach(&g);
        extremes += o.Optimize(0);
        changed += g.Equals(source) == 0;
        EXPECT_EQ(g.HasCubic(), 0) << index;
        RecordingIterator r;
        g.Walk(&r, 0, 0, 0);
        ours += "G " + std::to_string(index) + "\n" + r.out.str();
    }
    EXPECT_GT(extremes, 200);
    EXPECT_GT(changed, 50);
    const std::string path = testing::TempDir() + "optimized_glyphs.txt";
    std::ofstream(path) << ours;
    std::string report;
    const int rc = RunCommand(std::string(kPython) + " '" + ToolScript("outline_optimize_check.py") + "' '" +
                                  DejaVuSansPath().string() + "' '" + path + "' 2 8 0.01",
                              &report);
    EXPECT_EQ(rc, 0) << report.substr(report.size() > 4000 ? report.size() - 4000 : 0);
    std::printf("%s", report.substr(report.rfind("glyphs ")).c_str());
    std::remove(path.c_str());
}

TEST(OUTLINEOPTIMIZER, WholeOutlineRewritesKeepMastersCompatible)
{
    // Two masters of different shapes: a cubic arch and a closing quadratic.
    auto node = [](CONTOUR& c, uint8_t kind, std::vector<SPOINT> row) {
        NODEBUF n;
        n.Set(2, kind, row.data());
        c.AppendNode(n.bytes);
    };
    GLYPH g(2);
    node(g, NODE_MOVE, {{0, 0}, {0, 0}});
    // Rows: end, first control, second control, each master 0 then 1.
    node(g, NODE_CURVE, {{400, 0}, {500, 0}, {0, 400}, {0, 600}, {400, 400}, {300, 200}});
    node(g, NODE_QCURVE, {{200, -100}, {250, -300}});
    const CURVE arch1({0, 0}, {0, 600}, {300, 200}, {500, 0});

    // Cut where master 0 peaks (t = 0.5); master 1 is cut at the same
    // parameter and its two pieces still trace its own arch.
    ASSERT_EQ(g.MakeExtremes(0, 0.0), 1);
    EXPECT_EQ(g.masters, 2);
    EXPECT_EQ(Kinds(g), "MCCQ");
    EXPECT_EQ(At(g, 1, 0, 0).x, 200);
    EXPECT_EQ(At(g, 1, 0, 0).y, 300);
    const CURVE first1(At(g, 0, 0, 1), At(g, 1, 1, 1), At(g, 1, 2, 1), At(g, 1, 0, 1));
    const CURVE second1(At(g, 1, 0, 1), At(g, 2, 1, 1), At(g, 2, 2, 1), At(g, 2, 0, 1));
    for (double t = 0; t <= 1.0; t += 0.125) {
        const DPOINT a = first1.PointAt(t), b = arch1.PointAt(t / 2);
        const DPOINT c = second1.PointAt(t), d = arch1.PointAt(0.5 + t / 2);
        EXPECT_NEAR(a.x, b.x, 1.0) << t;
        EXPECT_NEAR(a.y, b.y, 1.0) << t;
        EXPECT_NEAR(c.x, d.x, 1.0) << t;
        EXPECT_NEAR(c.y, d.y, 1.0) << t;
    }
    // Nothing further to cut.
    EXPECT_EQ(g.MakeExtremes(0, 0.0), 0);

    // The quadratic becomes a cubic in both masters, each on its own curve.
    ASSERT_EQ(g.ConvertToCubic(0), 1);
    EXPECT_EQ(g.masters, 2);
    EXPECT_EQ(g.HasQuadratic(), 0);
    for (int32_t m = 0; m < 2; ++m) {
        const LPOINT control = m == 0 ? LPOINT{200, -100} : LPOINT{250, -300};
        const LPOINT from = m == 0 ? LPOINT{400, 0} : LPOINT{500, 0};
        const int32_t last = g.count - 1;
        ASSERT_EQ(g.GetNode(last)[0], NODE_CURVE);
        const CURVE c(At(g, last - 1, 0, m), At(g, last, 1, m), At(g, last, 2, m), At(g, last, 0, m));
        const DPOINT mid = c.PointAt(0.5);
        EXPECT_NEAR(mid.x, (from.x + 2.0 * control.x) / 4, 1.0) << m;
        EXPECT_NEAR(mid.y, 2.0 * control.y / 4, 1.0) << m;
    }
}
