/*
 * Builds small outlines node by node, walks them through the engine's iterators and compares what
 * comes out with literal text or numbers. Build turns a node list into a CONTOUR and Walk feeds
 * its segments to an iterator. The result is read back with Dump when the iterator writes nodes,
 * or from Log when it passes calls on to another iterator. Geometry serves the whole-font
 * comparison, where it strips segments a writer may leave out. Curve nodes list their end point
 * first and the controls after it, while iterator calls give start, controls and end.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "OutlineTestSupport.h"
#include "outline/engine/CONTOUR.h"
#include "outline/engine/RENDER_ITERATOR.h"
#include "outline/engine/SIMPLE_ITERATOR.h"

using namespace outlinetest;

namespace {

// One node for Build: the points are those of master 0, and the flags are or-ed into the header
// next to the kind.
struct N
{
    uint8_t kind;
    std::vector<SPOINT> pts;
    uint16_t flags = 0;
};

// Derives the further masters by adding 1000 to x for each, so (100, 0) becomes (1100, 0) in
// master 1 and a result shows which master it was read from.
void Build(CONTOUR& c, const std::vector<N>& nodes)
{
    for (const N& n : nodes) {
        NODEBUF nb;
        std::vector<SPOINT> all;
        // A node keeps one point's values for all masters side by side before the next point
        // begins, so the master loop has to be the inner one.
        for (const SPOINT& p : n.pts)
            for (int32_t m = 0; m < c.masters; ++m)
                all.push_back(SPOINT::Make(p.x + 1000 * m, p.y));
        nb.Set(c.masters, static_cast<uint16_t>(n.kind | n.flags), all.data());
        c.AppendNode(nb.bytes);
    }
}

// "kind:header x,y x,y ..." per node.
std::string Dump(const CONTOUR& c)
{
    std::ostringstream out;
    for (int32_t i = 0; i < c.count; ++i) {
        const uint8_t* n = c.GetNode(i);
        // The header is printed in hex with its flags, so a plain move reads 11 and a marked one
        // 8011. The stream must go back to decimal before the coordinates.
        out << std::hex << Node::Header(n) << std::dec;
        for (int32_t j = 0; j < Node::Points(n); ++j) {
            const SPOINT p = Node::GetPoint(n, c.masters, j, 0);
            out << ' ' << p.x << ',' << p.y;
        }
        out << ';';
    }
    return out.str();
}

// Writes down every call, with the Ex forms' extra arguments.
struct Log : CONTOUR_ITERATOR
{
    std::ostringstream out;
    void Begin() override { out << "B;"; }
    void MoveTo(LPOINT p, int32_t mark) override { out << "M " << p.x << ',' << p.y << ' ' << mark << ';'; }
    void QuadTo(const SHORTSPLINE& s, int32_t f) override
    {
        out << "Q " << s.start.x << ',' << s.start.y << ' ' << s.control.x << ',' << s.control.y << ' ' << s.end.x
            << ',' << s.end.y << ' ' << f << ';';
    }
    void CurveTo(const CURVE& c) override
    {
        out << "C " << c.start.x << ',' << c.start.y << ' ' << c.control1.x << ',' << c.control1.y << ' '
            << c.control2.x << ',' << c.control2.y << ' ' << c.end.x << ',' << c.end.y << ';';
    }
    void LineSegment(const VECTOR& v) override { out << "S " << v.end.x << ',' << v.end.y << ';'; }
    void LineTo(LPOINT p) override { out << "L " << p.x << ',' << p.y << ';'; }
    // The extra argument becomes a prefix and the plain form adds the rest, so "x1 Q ..." is one
    // Ex call and a bare "Q ..." is a plain one.
    void QuadToEx(const SHORTSPLINE& s, int32_t f, int32_t e) override
    {
        out << "x" << e << ' ';
        QuadTo(s, f);
    }
    void CurveToEx(const CURVE& c, int32_t e) override
    {
        out << "x" << e << ' ';
        CurveTo(c);
    }
    void LineToEx(LPOINT p, int32_t e) override
    {
        out << "x" << e << ' ';
        LineTo(p);
    }
    void CloseContour() override { out << "Z;"; }
    void End() override { out << "E;"; }
};

// The walk's segments with zero-length lines, a line onto the contour's start
// just before its close and contours of a lone point left out: the geometry a
// contour writer keeps.
struct Geometry : RecordingIterator
{
    LPOINT current, start;
    std::vector<std::string> pending;
    void MoveTo(LPOINT p, int32_t mark) override
    {
        current = start = p;
        RecordingIterator::MoveTo(p, mark);
    }
    void QuadTo(const SHORTSPLINE& s, int32_t f) override
    {
        // A quadratic's points arrive at twice the scale of line points, so the end is halved
        // before LineTo compares against it. Otherwise a zero-length line after a quadratic would
        // go unnoticed.
        current = DivInt(s.end, 2);
        RecordingIterator::QuadTo(s, f);
    }
    void CurveTo(const CURVE& c) override
    {
        current = c.end;
        RecordingIterator::CurveTo(c);
    }
    void LineTo(LPOINT p) override
    {
        if (Equals(p, current))
            return;
        current = p;
        RecordingIterator::LineTo(p);
    }
    std::string Text()
    {
        // A line onto the start and a lone point can only be recognised from the call that follows
        // them, so both are settled here on the finished text, one recorded call per line.
        std::string s = out.str();
        // "L start\nZ" closes the same contour as "Z".
        std::string result;
        std::istringstream in(s);
        std::vector<std::string> lines;
        for (std::string l; std::getline(in, l);)
            lines.push_back(l);
        std::string move;
        for (size_t i = 0; i < lines.size(); ++i) {
            // The coordinates of the latest move stay as text without the leading letter, so that
            // a line's text can be compared with them directly.
            if (lines[i][0] == 'M')
                move = lines[i].substr(2);
            if (lines[i][0] == 'L' && i + 1 < lines.size() && lines[i + 1] == "Z" && lines[i].substr(2) == move)
                continue;
            if (lines[i][0] == 'M' && i + 1 < lines.size() && lines[i + 1] == "Z") {
                // The close is skipped together with its move, or a stray Z would be left behind.
                ++i;
                continue;
            }
            result += lines[i] + "\n";
        }
        return result;
    }
};

} // namespace

TEST(SIMPLE_ITERATOR, WritesAndTidies)
{
    // Each case holds source nodes and the Dump text expected of the copy. The join cases turn on
    // the directions around an end point: (90,0), (100,0), (120,0) run horizontally and add 3000
    // to the header, while (90,-10), (100,0), (105,5) share a slope of 1 and add only 1000. In the
    // smooth close the last curve arrives from (-50,0) and the first leaves towards (50,0), so the
    // move node and the closing curve are both marked.
    struct Case
    {
        const char* what;
        std::vector<N> nodes;
        const char* expected;
    } cases[] = {
        {"closing line removed",
         {{NODE_MOVE, {{0, 0}}}, {NODE_LINE, {{10, 0}}}, {NODE_LINE, {{10, 10}}}, {NODE_LINE, {{0, 10}}}, {NODE_LINE, {{0, 0}}}},
         "11 0,0;1 10,0;1 10,10;1 0,10;"},
        {"marked contour keeps it",
         {{NODE_MOVE, {{0, 0}}, kContourMark}, {NODE_LINE, {{10, 0}}}, {NODE_LINE, {{0, 0}}}},
         "8011 0,0;1 10,0;1 0,0;"},
        {"zero-length line dropped", {{NODE_MOVE, {{0, 0}}}, {NODE_LINE, {{0, 0}}}, {NODE_LINE, {{5, 0}}}}, "11 0,0;1 5,0;"},
        {"degenerate cubic dropped", {{NODE_MOVE, {{0, 0}}}, {NODE_LINE, {{5, 5}}}, {NODE_CURVE, {{5, 5}, {5, 5}, {5, 5}}}},
         "11 0,0;1 5,5;"},
        {"straight cubic as a line", {{NODE_MOVE, {{0, 0}}}, {NODE_CURVE, {{30, 0}, {10, 0}, {20, 0}}}}, "11 0,0;1 30,0;"},
        {"controls on the ends stay a cubic", {{NODE_MOVE, {{0, 0}}}, {NODE_CURVE, {{30, 0}, {0, 0}, {30, 0}}}},
         "11 0,0;23 30,0 0,0 30,0;"},
        {"implied midpoints restored",
         {{NODE_MOVE, {{0, 0}}}, {NODE_QCURVE, {{10, 0}}}, {NODE_QCURVE, {{30, 20}}}, {NODE_LINE, {{30, 40}}}},
         "11 0,0;41 10,0;41 30,20;1 30,40;"},
        {"horizontal smooth join",
         {{NODE_MOVE, {{0, 50}}}, {NODE_CURVE, {{100, 0}, {0, 20}, {90, 0}}}, {NODE_CURVE, {{200, 50}, {120, 0}, {200, 20}}}},
         "11 0,50;3023 100,0 0,20 90,0;23 200,50 120,0 200,20;"},
        {"slanted smooth join",
         {{NODE_MOVE, {{0, 50}}}, {NODE_CURVE, {{100, 0}, {0, 20}, {90, -10}}}, {NODE_CURVE, {{200, 50}, {105, 5}, {200, 20}}}},
         "11 0,50;1023 100,0 0,20 90,-10;23 200,50 105,5 200,20;"},
        {"no mark when the control lies on the end",
         {{NODE_MOVE, {{0, 50}}}, {NODE_CURVE, {{100, 0}, {0, 20}, {100, 0}}}, {NODE_CURVE, {{200, 50}, {120, 0}, {200, 20}}}},
         "11 0,50;23 100,0 0,20 100,0;23 200,50 120,0 200,20;"},
        {"smooth close",
         {{NODE_MOVE, {{0, 0}}}, {NODE_CURVE, {{100, 100}, {50, 0}, {100, 50}}}, {NODE_CURVE, {{0, 0}, {100, 150}, {-50, 0}}}},
         "3011 0,0;3023 100,100 50,0 100,50;3023 0,0 100,150 -50,0;"},
    };
    for (const Case& c : cases) {
        CONTOUR source(1), target(1);
        Build(source, c.nodes);
        SIMPLE_ITERATOR writer(&target);
        source.Walk(&writer, 0, 0, 0);
        EXPECT_EQ(Dump(target), c.expected) << c.what;
        EXPECT_EQ(target.error, 0);
    }
    // Two MoveTo calls leave one move node, at the second point.
    CONTOUR target(1);
    SIMPLE_ITERATOR writer(&target);
    writer.Begin();
    writer.MoveTo({1, 1}, 0);
    writer.MoveTo({7, 7}, 0);
    writer.LineTo({9, 7});
    // This returns to the second move point, so it counts as a closing line and is gone once the
    // contour is closed.
    writer.LineTo({7, 7});
    writer.CloseContour();
    writer.End();
    EXPECT_EQ(Dump(target), "11 7,7;1 9,7;");
    // Off-curve and on-curve points through LineToEx.
    CONTOUR ex(1);
    SIMPLE_ITERATOR exWriter(&ex);
    exWriter.MoveTo({0, 0}, 0);
    // An off-curve point on the current point is kept, unlike the zero-length line in the table
    // above. Only the low word of the second argument decides between off-curve and on-curve.
    exWriter.LineToEx({0, 0}, 0);
    exWriter.LineToEx({5, 5}, 0x10000); // high word only: off-curve
    exWriter.LineToEx({9, 9}, 1);
    EXPECT_EQ(Dump(ex), "11 0,0;41 0,0;41 5,5;1 9,9;");
    // Without a target nothing happens.
    SIMPLE_ITERATOR none;
    // There is nothing to compare here: the calls only have to return without touching the null
    // target.
    none.MoveTo({1, 1}, 0);
    none.LineTo({2, 2});
    none.CloseContour();
    none.End();
}

TEST(SIMPLE_ITERATOR, BreakIteratorRecordsNodeNumbers)
{
    CONTOUR target(1);
    Build(target, {{NODE_MOVE, {{0, 0}}}, {NODE_LINE, {{1, 0}}}, {NODE_LINE, {{2, 0}}}, {NODE_LINE, {{3, 0}}},
                   {NODE_LINE, {{4, 0}}}});
    BREAK_ITERATOR writer(&target);
    // The nodes were appended directly, so the writer has not seen them. Its last kind and current
    // point are set by hand to match the line to (4, 0).
    writer.lastKind = 0x01;
    writer.currentPoint = {4, 0};
    writer.CurveToEx(CURVE({4, 0}, {4, 50}, {60, 50}, {60, 0}), 1);
    writer.QuadToEx(SHORTSPLINE({120, 0}, {120, 100}, {200, 100}), 1, 1);
    writer.LineToEx({300, 300}, 0);
    // Only the calls with a 1 record a number. It is an index into the target's nodes, not a count
    // of segments: nodes 0 to 4 exist already, so the cubic is node 5, and the quadratic records
    // 7.
    ASSERT_EQ(writer.breaks.count, 2);
    EXPECT_EQ(writer.breaks.data[0], 5);
    EXPECT_EQ(writer.breaks.data[1], 7);
    // The Ex line of a break iterator is a plain line, on-curve.
    EXPECT_EQ(target.GetNode(target.count - 1)[0], NODE_LINE);
}

// Walking every glyph of DejaVu Sans through the contour writer and walking
// the result again gives the same segments.
TEST(SIMPLE_ITERATOR, DejaVuSansRewritesToTheSameSegments)
{
    auto glyphs = LoadTrueTypeOutlines(DejaVuSansPath());
    ASSERT_EQ(glyphs.size(), DejaVuSansGlyphCount());
    size_t differing = 0;
    for (size_t g = 0; g < glyphs.size(); ++g) {
        CONTOUR copy(1);
        SIMPLE_ITERATOR writer(&copy);
        glyphs[g]->Walk(&writer, 0, 0, 0);
        ASSERT_EQ(copy.error, 0);
        Geometry a, b;
        glyphs[g]->Walk(&a, 0, 0, 0);
        copy.Walk(&b, 0, 0, 0);
        // The counter moves only when the texts differ, and just the first two differing glyphs
        // are printed, to keep a broad failure readable.
        if (a.Text() != b.Text() && ++differing < 3)
            ADD_FAILURE() << "glyph " << g << "\n" << a.Text() << "---\n" << b.Text();
        EXPECT_LE(copy.count, glyphs[g]->count) << g;
    }
    EXPECT_EQ(differing, 0u);
}

TEST(RENDER_ITERATOR, FlattensIntoScaledPoints)
{
    CONTOUR square(1);
    Build(square, {{NODE_MOVE, {{0, 0}}}, {NODE_LINE, {{10, 0}}}, {NODE_LINE, {{10, 10}}}, {NODE_LINE, {{0, 10}}}});
    DYNARRAY<LPOINT> points;
    points.Init(true);
    RENDER_ITERATOR render(&points);
    render.scale = 2;
    square.Walk(&render, 0, 0, 0);
    // The start is not repeated when the contour closes, hence four points and not five.
    ASSERT_EQ(points.count, 4);
    const LPOINT want[] = {{0, 0}, {20, 0}, {20, 20}, {0, 20}};
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_TRUE(Equals(points.data[i], want[i])) << i;
    points.Free();

    // A cubic that flattens to its end alone appends only that end.
    CONTOUR flat(1);
    Build(flat, {{NODE_MOVE, {{0, 0}}}, {NODE_CURVE, {{30, 0}, {10, 0}, {20, 0}}}});
    points.Init(true);
    RENDER_ITERATOR r2(&points);
    flat.Walk(&r2, 0, 0, 0);
    ASSERT_EQ(points.count, 2);
    EXPECT_TRUE(Equals(points.data[1], LPOINT{30, 0}));
    points.Free();

    // Through the rendering forwarder a bar iterator measures curves.
    CONTOUR round(1);
    Build(round, {{NODE_MOVE, {{0, 0}}}, {NODE_CURVE, {{100, 100}, {55, 0}, {100, 45}}},
                  {NODE_CURVE, {{0, 0}, {45, 100}, {0, 55}}}});
    // The two arcs mirror each other through (50, 50). At t = 0.67 the first passes about (86.6,
    // 50), so the second passes about (13.4, 50); the tolerance of 2 leaves room for flattening
    // and rounding.
    BAR_ITERATOR bar(50);
    RENDER_CONTOUR_ITERATOR forward(&bar);
    round.Walk(&forward, 0, 0, 0);
    EXPECT_NEAR(bar.leastCrossing, 14, 2);
    EXPECT_NEAR(bar.greatestCrossing, 86, 2);
}

TEST(RENDER_ITERATOR, ExtremesAndInflections)
{
    CONTOUR bump(1);
    Build(bump, {{NODE_MOVE, {{0, 0}}}, {NODE_CURVE, {{100, 0}, {0, 100}, {100, 100}}}});
    Log log;
    MAKE_EXTREMES_ITERATOR extremes(&log);
    bump.Walk(&extremes, 0, 0, 0);
    // The top lies at t = 0.5, at (50, 75). The piece ending on that added point carries 1, and
    // the piece ending on the original end carries 0.
    EXPECT_EQ(log.out.str(), "B;M 0,0 0;x1 C 0,0 0,50 25,75 50,75;x0 C 50,75 75,75 100,50 100,0;Z;E;");

    // With the merge setting 0, extremes close together are all kept.
    CONTOUR corner(1);
    // On this loop x peaks at about t = 0.47 and y at about t = 0.53, close enough for the merge
    // setting to matter.
    Build(corner, {{NODE_MOVE, {{0, 0}}}, {NODE_CURVE, {{0, 0}, {500, 400}, {400, 500}}}});
    Log merged, kept;
    MAKE_EXTREMES_ITERATOR m1(&merged);
    corner.Walk(&m1, 0, 0, 0);
    MAKE_EXTREMES_ITERATOR::mergeSetting = 0;
    corner.Walk(&m1, 0, 0, 0);
    // Each cubic in the log contains "C " exactly once, so the matches are the number of pieces.
    auto count = [](const std::string& s) {
        size_t n = 0;
        for (size_t p = s.find("C "); p != std::string::npos; p = s.find("C ", p + 1))
            ++n;
        return n;
    };
    MAKE_EXTREMES_ITERATOR::mergeSetting = 0.2;
    Log a, b;
    MAKE_EXTREMES_ITERATOR ea(&a);
    corner.Walk(&ea, 0, 0, 0);
    MAKE_EXTREMES_ITERATOR eb(&b);
    // The setting changes after eb is constructed and still takes effect, so it is read during the
    // walk.
    MAKE_EXTREMES_ITERATOR::mergeSetting = 0;
    corner.Walk(&eb, 0, 0, 0);
    EXPECT_EQ(count(a.out.str()), 2u);
    EXPECT_EQ(count(b.out.str()), 3u);
    // The setting is static and shared by all extremes iterators, so a 0 left here would carry
    // over into later walks.
    MAKE_EXTREMES_ITERATOR::mergeSetting = 0.2;

    Log inflections;
    // The curve bends the other way at its middle, (50, 0), and is split there. The arch further
    // down has no such point and passes through as one cubic.
    InflectionSplitCurveTo(&inflections, CURVE({0, 0}, {0, 100}, {100, -100}, {100, 0}));
    EXPECT_EQ(inflections.out.str(), "C 0,0 0,50 25,25 50,0;C 50,0 75,-25 100,-50 100,0;");
    Log none;
    InflectionSplitCurveTo(&none, CURVE({0, 0}, {0, 100}, {100, 100}, {100, 0}));
    EXPECT_EQ(none.out.str(), "C 0,0 0,100 100,100 100,0;");
}

TEST(INTERSECT_ITERATOR, CutsSegmentsAtTheLine)
{
    CONTOUR line(1);
    Build(line, {{NODE_MOVE, {{0, 0}}}, {NODE_LINE, {{10, 0}}}});
    Log log;
    INTERSECT_ITERATOR cut(VECTOR{{5, -10}, {5, 10}}, &log, nullptr);
    line.Walk(&cut, 0, 0, 0);
    // The closing segment crosses the cutter too.
    EXPECT_EQ(log.out.str(), "B;M 0,0 0;x1 L 5,0;L 10,0;x1 L 5,0;Z;E;");
    // Two segments were cut and the value is still 1, so it is not a count of cuts.
    EXPECT_EQ(cut.found, 1);

    // The closing segment of a marked contour is not cut.
    CONTOUR marked(1);
    Build(marked, {{NODE_MOVE, {{0, 10}}, kContourMark}, {NODE_LINE, {{0, 0}}}, {NODE_LINE, {{10, 0}}}});
    Log l2;
    INTERSECT_ITERATOR c2(VECTOR{{-10, 8}, {20, 8}}, &l2, nullptr);
    marked.Walk(&c2, 0, 0, 0);
    // The closing segment from (10, 0) to (0, 10) would meet the cutter at (2, 8), but no such
    // point appears.
    EXPECT_EQ(l2.out.str(), "B;M 0,10 32768;x1 L 0,8;L 0,0;L 10,0;Z;E;");

    // A crossing on a vertex of the flattened curve is one crossing.
    CONTOUR arc(1);
    Build(arc, {{NODE_MOVE, {{100, 0}}}, {NODE_CURVE, {{100, 100}, {150, 0}, {150, 100}}}});
    Log l3;
    INTERSECT_ITERATOR c4(VECTOR{{-500, 50}, {2000, 50}}, &l3, nullptr);
    arc.Walk(&c4, 0, 0, 0);
    // The exact crossing is (137.5, 50), written as 137. The last cut, at (100, 50), belongs to
    // the closing line.
    EXPECT_EQ(l3.out.str(), "B;M 100,0 0;x1 C 100,0 125,0 137,25 137,50;x0 C 137,50 137,75 125,100 100,100;x1 L 100,50;Z;E;");

    // Two masters: the cut points go to a break iterator per master.
    CONTOUR two(2);
    // The line at y = 50 meets the cubic and the closing quadratic, which gives the two breaks
    // expected in each master.
    Build(two, {{NODE_MOVE, {{0, 0}}}, {NODE_LINE, {{100, 0}}}, {NODE_CURVE, {{100, 100}, {150, 0}, {150, 100}}},
                {NODE_QCURVE, {{0, 100}}}});
    CONTOUR out0(1), out1(1);
    BREAK_ITERATOR w0(&out0), w1(&out1);
    CONTOUR main(1);
    SIMPLE_ITERATOR w(&main);
    CONTOUR_ITERATOR* extras[2] = {&w0, &w1};
    INTERSECT_ITERATOR c3(VECTOR{{-500, 50}, {2000, 50}}, &w, extras);
    two.Walk(&c3, 0, 0, 0);
    EXPECT_EQ(c3.found, 1);
    ASSERT_EQ(w0.breaks.count, 2);
    ASSERT_EQ(w1.breaks.count, 2);
    // The cut cubic in master 1 starts at master 1's line end.
    const uint8_t* first = out1.GetNode(w1.breaks.data[0]);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(Node::GetPoint(out1.GetNode(1), 1, 0, 0).x, 1100);
    EXPECT_EQ(Node::GetPoint(first, 1, 0, 0).y, 50);
    EXPECT_GT(Node::GetPoint(first, 1, 0, 0).x, 1100);
    // Both masters must receive the same number of nodes, or their nodes would no longer
    // correspond by index.
    EXPECT_EQ(out0.count, out1.count);
}
