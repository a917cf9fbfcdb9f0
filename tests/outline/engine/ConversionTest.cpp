/*
 * Exercises the conversion between cubic and quadratic outlines in both directions. Cubics go
 * through TO_BSPLINE and the classes around it, which answer with on-curve and off-curve points;
 * quadratic runs go through CURVEFITTER and TO_CURVES_ITERATOR, which answer with cubics. Points
 * and Calls turn the answers into text, so small cases compare with exact strings, while the large
 * ones measure distances and boxes on real fonts. A converter given to CONTOUR::Walk stands
 * between the source contour and a receiver such as SIMPLE_ITERATOR, which writes the new contour.
 */
#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_BBOX_H

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "OutlineTestSupport.h"
#include "outline/engine/CONTOUR.h"
#include "outline/engine/CURVEFITTER.h"
#include "outline/engine/SIMPLE_ITERATOR.h"
#include "outline/engine/TO_BSPLINE.h"
#include "outline/engine/TO_CURVES_ITERATOR.h"
#include "outline/engine/TO_SPLINES_ITERATOR.h"

using namespace outlinetest;

namespace {

// Collects what TO_BSPLINE sends to AddPoint. Start comes before CurveTo, since the first puts
// down the curve's start and the second the points after it.
struct Points : TO_BSPLINE
{
    std::vector<std::pair<LPOINT, int32_t>> points;
    void AddPoint(LPOINT p, int32_t onCurve) override { points.emplace_back(p, onCurve); }
    std::string Text() const
    {
        std::ostringstream out;
        for (const auto& [p, on] : points)
            out << (on ? "on " : "off ") << p.x << ',' << p.y << ';';
        return out.str();
    }
    // For one converted cubic this is the number of quadratic pieces, because each off-curve point
    // controls one piece and the joints between neighbours are implied.
    int32_t OffCurve() const
    {
        int32_t n = 0;
        for (const auto& pp : points)
            n += pp.second == 0;
        return n;
    }
};

// Writes the received calls as text, leaving out Begin, End and the flags of a move. QuadTo prints
// the doubled coordinates it is given; the other calls print node units.
struct Calls : CONTOUR_ITERATOR
{
    std::ostringstream out;
    void Begin() override {}
    void MoveTo(LPOINT p, int32_t) override { out << "M " << p.x << ',' << p.y << ';'; }
    void QuadTo(const SHORTSPLINE& s, int32_t f) override
    {
        out << "Q " << s.start.x << ',' << s.start.y << ' ' << s.control.x << ',' << s.control.y << ' ' << s.end.x
            << ',' << s.end.y << ' ' << f << ';';
    }
    void CurveTo(const CURVE& c) override
    {
        out << "C " << c.control1.x << ',' << c.control1.y << ' ' << c.control2.x << ',' << c.control2.y << ' '
            << c.end.x << ',' << c.end.y << ';';
    }
    // Both ways of reporting a line leave the same L entry, so the expected texts do not depend on
    // which one the sender uses.
    void LineSegment(const VECTOR& v) override { LineTo(v.end); }
    void LineTo(LPOINT p) override { out << "L " << p.x << ',' << p.y << ';'; }
    void CloseContour() override { out << "Z;"; }
    void End() override {}
};

// The largest distance from points of the quadratic spline to the cubic.
double Deviation(const CURVE& c, const Points& pts)
{
    // The cubic becomes 401 samples and each quadratic piece 41, and each sample of a piece looks
    // for the nearest cubic sample. That sample is at least as far away as the curve itself, so
    // the distance at a checked point is not understated.
    std::vector<DPOINT> cubic;
    for (int32_t i = 0; i <= 400; ++i)
        cubic.push_back(c.PointAt(i / 400.0));
    double worst = 0;
    // cur is where the next piece starts. control holds an off-curve point still waiting for the
    // end of its piece, and off tells whether there is one.
    DPOINT cur = ToDouble(c.start), control;
    bool off = false;
    auto measure = [&](DPOINT a, DPOINT b, DPOINT e) {
        for (int32_t i = 0; i <= 40; ++i) {
            const double t = i / 40.0, u = 1 - t;
            const DPOINT p{u * u * a.x + 2 * t * u * b.x + t * t * e.x, u * u * a.y + 2 * t * u * b.y + t * t * e.y};
            // Squared distances are enough to find the nearest sample, so the root is taken once,
            // after the search.
            double best = 1e300;
            for (const DPOINT& q : cubic)
                best = std::min(best, (q.x - p.x) * (q.x - p.x) + (q.y - p.y) * (q.y - p.y));
            worst = std::max(worst, std::sqrt(best));
        }
    };
    // Begins at 1 because point 0 is the curve's start, which cur already holds.
    for (size_t i = 1; i < pts.points.size(); ++i) {
        const DPOINT p = ToDouble(pts.points[i].first);
        if (pts.points[i].second) {
            // Without a waiting control the piece is a line, measured as a quadratic with its
            // control halfway.
            measure(cur, off ? control : Scale(Add(cur, p), 0.5), p);
            cur = p;
            off = false;
        } else {
            if (off) {
                // Two off-curve points in a row meet at their implied midpoint: (0, 40) and (20,
                // 60) would join at (10, 50).
                const DPOINT mid = Scale(Add(control, p), 0.5);
                measure(cur, control, mid);
                cur = mid;
            }
            control = p;
            off = true;
        }
    }
    return worst;
}

} // namespace

TEST(TO_BSPLINE, EdgeCases)
{
    // In the last case the end tangents x = 0 and y = 60 meet at (0, 60). Raising that quadratic
    // to a cubic puts the controls two thirds of the way to it, at (0, 40) and (20, 60), which are
    // the given ones, so one piece is exact. The control at 3000000 is beyond the accepted range
    // and the curve becomes a straight line to its end.
    struct Case
    {
        const char* what;
        CURVE c;
        const char* expected;
    } cases[] = {
        {"controls on the ends", CURVE({0, 0}, {0, 0}, {50, 50}, {50, 50}), "on 0,0;on 50,50;"},
        {"flat start within a unit", CURVE({0, 0}, {0, 0}, {1, 1}, {2, 1}), "on 0,0;off 1,1;on 2,1;"},
        {"out of range", CURVE({0, 0}, {3000000, 0}, {0, 10}, {10, 10}), "on 0,0;on 10,10;"},
        {"no turning: the end twice", CURVE({0, 0}, {10, 0}, {20, 0}, {30, 0}), "on 0,0;on 30,0;on 30,0;"},
        {"one quadratic", CURVE({0, 0}, {0, 40}, {20, 60}, {60, 60}), "on 0,0;off 0,60;on 60,60;"},
    };
    for (const Case& c : cases) {
        Points p;
        p.Start(c.c);
        p.CurveTo(c.c);
        EXPECT_EQ(p.Text(), c.expected) << c.what;
    }
    // Parallel end tangents never make one quadratic.
    LPOINT q[kMaxQuadPieces];
    // Both tangents are vertical, at x = 0 and x = 100, so they have no meeting point to serve as
    // the control.
    EXPECT_EQ(OneQuadControl(CURVE({0, 0}, {0, 100}, {100, 100}, {100, 0}), q), 0);
    // A symmetric S gets an even number of pieces.
    const CURVE s({0, 0}, {300, 600}, {600, -600}, {900, 0});
    Points ps;
    ps.Start(s);
    ps.CurveTo(s);
    // s maps onto itself in a half turn about (450, 0), where its bend changes side. One quadratic
    // cannot bend both ways, hence at least two pieces.
    EXPECT_EQ(ps.OffCurve() % 2, 0);
    EXPECT_GE(ps.OffCurve(), 2);
    // Ten pieces are taken untested; odd counts need a control on an end.
    EXPECT_EQ(QuadControls(CURVE({0, 0}, {5000, 9000}, {-7000, 9000}, {100, 0}), 10, q), 1);
    EXPECT_EQ(QuadControls(s, 3, q), 0);
    // A line start only when the point moved.
    Points l;
    // Sets the current point by hand in place of Start, so nothing has been recorded when the
    // first line arrives.
    l.last = LPOINT{5, 5};
    l.LineTo({5, 5});
    l.LineTo({6, 5});
    EXPECT_EQ(l.Text(), "on 6,5;");
}

// URW base35 cubics (read by fontTools into a committed fixture) convert
// within the tolerance; fontTools' cu2qu, asked for each curve at the error
// this conversion reached, needs no fewer pieces except where the even-count
// rule costs one piece.
TEST(TO_BSPLINE, UrwCubicsAgainstCu2qu)
{
    std::ifstream in(std::filesystem::path(PM_TEST_DATA) / "outline" / "urw_cubics.txt");
    ASSERT_TRUE(in.good());
    std::string line;
    // The first line of the fixture is not a curve and is skipped.
    std::getline(in, line);
    std::ostringstream results;
    double worst = 0;
    int32_t curves = 0;
    while (std::getline(in, line)) {
        std::istringstream s(line);
        // Start, first control, second control and end, each as x and y.
        int32_t v[8];
        for (int32_t& x : v)
            s >> x;
        const CURVE c({v[0], v[1]}, {v[2], v[3]}, {v[4], v[5]}, {v[6], v[7]});
        Points p;
        p.Start(c);
        p.CurveTo(c);
        // The points must finish on the curve at the exact end, or the next segment of an outline
        // would not join.
        ASSERT_TRUE(p.points.back().second == 1 && Equals(p.points.back().first, c.end));
        const double d = Deviation(c, p);
        worst = std::max(worst, d);
        for (int32_t x : v)
            results << x << ' ';
        // The script gets one line per curve: the eight coordinates, the number of pieces and the
        // error reached.
        results << p.OffCurve() << ' ' << d << '\n';
        ++curves;
    }
    EXPECT_GT(curves, 5000);
    // The square root of 2 is about 1.41, which leaves roughly 0.09 for rounding.
    EXPECT_LE(worst, 1.5); // the pieces' squared-distance limit of 2, and rounding
    // The process id keeps test runs going on at the same time from writing the same file.
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("pm_cu2qu_" + std::to_string(::getpid()) + ".txt");
    {
        // The stream ends with this block, so the text is flushed and the file closed before the
        // script reads it.
        std::ofstream out(file);
        out << results.str();
    }
    std::string summary;
    const int rc =
        RunCommand(std::string(kPython) + " '" + ToolScript("outline_cu2qu_compare.py") + "' < '" + file.string() + "'",
                   &summary);
    // Removed before the exit status is checked, because a failing ASSERT leaves the test at once.
    std::filesystem::remove(file);
    ASSERT_EQ(rc, 0) << summary;
    std::istringstream s(summary);
    int64_t n = 0, ours = 0, theirs = 0, more = 0, excess = 0;
    s >> n >> ours >> theirs >> more >> excess;
    EXPECT_EQ(n, curves);
    EXPECT_LE(ours, theirs) << summary;
    EXPECT_LE(excess, 2) << summary;
    // Stated with a product to stay in integers: the fourth number must be below a tenth of the
    // curves.
    EXPECT_LT(more * 10, n) << summary;
}

TEST(TO_SPLINES_ITERATOR, HelperReceiversAndMaps)
{
    Calls calls;
    TO_SPLINES_HELPER helper(&calls);
    // The curve given here only sets the starting point. The first off-curve point sends nothing,
    // since a piece is complete only when the next point arrives. Doubled units make an implied
    // midpoint a plain sum: (10, 0) and (20, 10) meet at (15, 5), sent as 30,10. The closing 1
    // marks the piece that ends on the curve.
    helper.StartCurve(CURVE({0, 0}, {0, 0}, {0, 0}, {0, 0}));
    helper.AddPoint({10, 0}, 0);
    helper.AddPoint({20, 10}, 0);
    helper.AddPoint({20, 20}, 1);
    EXPECT_EQ(calls.out.str(), "Q 0,0 20,0 30,10 0;Q 30,10 40,20 40,40 1;");
    EXPECT_EQ(helper.counter, 3);

    // A converted cubic starts with a line node at its start.
    CONTOUR nodes(1);
    CURVE_TO_BSPLINE append(&nodes);
    const CURVE c({0, 0}, {0, 40}, {20, 60}, {60, 60});
    append.Start(c);
    append.CurveTo(c);
    // The three nodes are the start, one off-curve point and the end of the run.
    ASSERT_EQ(nodes.count, 3);
    EXPECT_EQ(nodes.GetNode(0)[0], NODE_LINE);
    EXPECT_EQ(nodes.GetNode(1)[0], NODE_QCURVE);
    // Two masters converted together get the same number of nodes.
    CONTOUR two(2);
    TO_BSPLINE_MM mm(&two);
    // The first curve alone would become one quadratic, but the second has parallel end tangents
    // and cannot. A node holds the points of both masters, so both curves have to be split alike.
    const CURVE pair[2] = {CURVE({0, 0}, {0, 40}, {20, 60}, {60, 60}),
                           CURVE({0, 0}, {0, 400}, {600, 600}, {600, 0})};
    mm.CurveToMM(pair, 2);
    ASSERT_GE(two.count, 2);
    EXPECT_EQ(two.GetNode(two.count - 1)[0], NODE_LINE);
    // The last argument picks the second master, whose curve ends at x = 600.
    EXPECT_EQ(Node::GetPoint(two.GetNode(two.count - 1), 2, 0, 1).x, 600);

    // A square with a cubic side: the closing line onto the start is
    // dropped by the writer and the map points the last node at the move.
    CONTOUR source(1);
    // Points are given in node order, the end first and then the controls, so the cubic below ends
    // at (100, 100).
    auto add = [&](uint8_t kind, std::vector<SPOINT> pts) {
        NODEBUF nb;
        nb.Set(1, kind, pts.data());
        source.AppendNode(nb.bytes);
    };
    add(NODE_MOVE, {{0, 0}});
    add(NODE_LINE, {{100, 0}});
    add(NODE_CURVE, {{100, 100}, {150, 30}, {150, 70}});
    add(NODE_LINE, {{0, 100}});
    add(NODE_LINE, {{0, 0}});
    CONTOUR out(1);
    SIMPLE_ITERATOR writer(&out);
    TO_SPLINES_ITERATOR splines(&writer, &source);
    source.Walk(&splines, 0, 0, 0);
    EXPECT_FALSE(out.HasCubic());
    EXPECT_TRUE(out.HasQuadratic());
    ASSERT_NE(splines.map, nullptr);
    // The map is indexed by source node and answers the node in the output. Nodes 0 and 1 come
    // before the cubic and keep their places.
    EXPECT_EQ(splines.map[0], 0);
    EXPECT_EQ(splines.map[1], 1);
    EXPECT_EQ(splines.map[4], 0); // the closing line maps to the move
    EXPECT_EQ(splines.mapCount, 7);
}

TEST(TO_CURVES_ITERATOR, FitsQuadraticRuns)
{
    CONTOUR source(1);
    auto add = [&](uint8_t kind, int32_t x, int32_t y) { AppendPoint(source, kind, x, y); };
    add(NODE_MOVE, 0, 0);
    add(NODE_QCURVE, 100, 0);
    add(NODE_LINE, 100, 100);
    Calls calls;
    TO_CURVES_ITERATOR curves(&calls, &source);
    source.Walk(&curves, 0, 0, 0);
    // Two thirds of the way from either end to the control (100, 0) lie (66.7, 0) and (100, 33.3),
    // rounded to 67,0 and 100,33.
    EXPECT_EQ(calls.out.str(), "M 0,0;C 67,0 100,33 100,100;Z;");
    ASSERT_NE(curves.map, nullptr);
    EXPECT_EQ(curves.map[0], 0);
    // The off-curve node has no counterpart among the cubic nodes, hence -1; the line node that
    // ended the run becomes node 1.
    EXPECT_EQ(curves.map[1], -1);
    EXPECT_EQ(curves.map[2], 1);

    // A contour ending in a run is fitted through to its start before closing.
    CONTOUR open(1);
    AppendPoint(open, NODE_MOVE, 0, 0);
    AppendPoint(open, NODE_LINE, 100, 0);
    AppendPoint(open, NODE_QCURVE, 100, 100);
    Calls c2;
    // The source contour may be left out, and the converted calls are sent all the same.
    TO_CURVES_ITERATOR t2(&c2, nullptr);
    open.Walk(&t2, 0, 0, 0);
    // The run takes the start (0, 0) as its end. Two thirds towards the control (100, 100) gives
    // 100,67 from (100, 0) and 67,67 from (0, 0).
    EXPECT_EQ(c2.out.str(), "M 0,0;L 100,0;C 100,67 67,67 0,0;Z;");
}

TEST(CURVEFITTER, Runs)
{
    Calls calls;
    CURVEFITTER fitter(&calls);
    // In the AddPoint calls that follow, 1 means on the curve and 0 off it.
    fitter.Start({0, 0}, 0);
    fitter.AddPoint({0, 0}, 1);  // the same point: nothing
    fitter.AddPoint({10, 0}, 1); // a line
    fitter.AddPoint({40, 0}, 0);
    fitter.AddPoint({40, 30}, 1); // one off-curve point: the exact cubic
    fitter.AddPoint({40, 60}, 0);
    fitter.AddPoint({10, 60}, 0);
    fitter.Finish(); // finishes at the start, then closes
    const std::string runs = calls.out.str();
    // rfind at position 0 tests the beginning only. The controls fitted to the two off-curve
    // points are left open; just the end of that run and the close are fixed.
    EXPECT_EQ(runs.rfind("M 0,0;L 10,0;C 30,0 40,10 40,30;C ", 0), 0u) << runs;
    EXPECT_EQ(runs.substr(runs.size() - 7), " 0,0;Z;") << runs;

    // A long smooth run made from a cubic is one cubic again, near it.
    const CURVE source({0, 0}, {0, 600}, {400, 1000}, {1000, 1000});
    LPOINT controls[kMaxQuadPieces];
    // Splits the cubic into eight quadratics and keeps their controls. The joints are not passed
    // on, so the fitter has to imply them.
    ASSERT_EQ(QuadControls(source, 8, controls), 1);
    struct Last : Calls
    {
        std::vector<CURVE> curves;
        void CurveTo(const CURVE& c) override
        {
            curves.push_back(c);
            Calls::CurveTo(c);
        }
    } smooth;
    CURVEFITTER f2(&smooth);
    f2.Start(source.start, 0);
    for (int32_t i = 0; i < 8; ++i)
        f2.AddPoint(controls[i], 0);
    f2.AddPoint(source.end, 1);
    ASSERT_EQ(smooth.curves.size(), 1u) << smooth.out.str();
    // The end tangents are vertical and horizontal, so the fit shows in the lengths control1.y and
    // control2.x, which may be off by 12 from 600 and 400.
    EXPECT_LE(std::abs(smooth.curves[0].control1.y - source.control1.y), 12) << smooth.out.str();
    EXPECT_LE(std::abs(smooth.curves[0].control2.x - source.control2.x), 12) << smooth.out.str();
    Calls sharp;
    CURVEFITTER f3(&sharp);
    f3.Start({0, 0}, 0);
    // The controls run right along y = 0 and then straight up at x = 300. One cubic cannot follow
    // that turn closely, so at least two are required.
    for (LPOINT p : {LPOINT{100, 0}, LPOINT{200, 0}, LPOINT{300, 0}, LPOINT{300, 300}, LPOINT{300, 600}})
        f3.AddPoint(p, 0);
    f3.AddPoint({300, 900}, 1);
    const std::string t3 = sharp.out.str();
    // Only CurveTo writes a C, so counting the letter counts the cubics.
    EXPECT_GE(std::count(t3.begin(), t3.end(), 'C'), 2) << t3;
}

// Quadratic DejaVu segments become exact cubics (controls within rounding of
// the thirds); whole glyphs fitted into cubics keep FreeType's exact bounds
// of the quadratic outlines within the fitter's tolerance.
TEST(TO_CURVES_ITERATOR, DejaVuQuadraticsToCubics)
{
    std::vector<int32_t> shifts;
    auto glyphs = LoadTrueTypeOutlines(DejaVuSansPath(), &shifts);
    ASSERT_EQ(glyphs.size(), DejaVuSansGlyphCount());
    struct Quads : CONTOUR_ITERATOR
    {
        std::vector<SHORTSPLINE> q;
        void Begin() override {}
        void MoveTo(LPOINT, int32_t) override {}
        void QuadTo(const SHORTSPLINE& s, int32_t) override { q.push_back(s); }
        void CurveTo(const CURVE&) override {}
        void LineSegment(const VECTOR&) override {}
        void LineTo(LPOINT) override {}
        void CloseContour() override {}
        void End() override {}
    } quads;
    for (size_t g = 0; g < glyphs.size(); g += 5)
        glyphs[g]->Walk(&quads, 0, 0, 0);
    double worst = 0;
    for (const SHORTSPLINE& s : quads.q) {
        // Runs in doubled units with implied midpoints: one piece each.
        struct One : CONTOUR_ITERATOR
        {
            CURVE c;
            void Begin() override {}
            void MoveTo(LPOINT, int32_t) override {}
            void QuadTo(const SHORTSPLINE&, int32_t) override {}
            void CurveTo(const CURVE& cc) override { c = cc; }
            void LineSegment(const VECTOR&) override {}
            void LineTo(LPOINT) override {}
            void CloseContour() override {}
            void End() override {}
        } one;
        CURVEFITTER f(&one);
        const SHORTSPLINE h = s.Halved();
        // Doubled coordinates halve exactly only when they are even: 15 stands for 7.5, which an
        // integer point cannot hold.
        if (s.start.x % 2 || s.start.y % 2 || s.end.x % 2 || s.end.y % 2)
            continue; // an implied midpoint off the unit grid
        f.Start(h.start, 0);
        f.AddPoint(h.control, 0);
        f.AddPoint(h.end, 1);
        for (int32_t i = 0; i <= 20; ++i) {
            const double t = i / 20.0;
            // The exact cubic of a quadratic passes the same point at the same t, so comparing at
            // equal t measures only the rounding of the controls.
            const DPOINT a = one.c.PointAt(t), b = h.PointAt(t);
            worst = std::max(worst, std::hypot(a.x - b.x, a.y - b.y));
        }
    }
    EXPECT_GT(quads.q.size(), 10000u);
    EXPECT_LE(worst, 0.54);

    FT_Library library = nullptr;
    ASSERT_EQ(FT_Init_FreeType(&library), 0);
    FT_Face face = nullptr;
    ASSERT_EQ(FT_New_Face(library, DejaVuSansPath().c_str(), 0, &face), 0);
    int32_t worstBox = 0;
    size_t compared = 0;
    for (size_t g = 0; g < glyphs.size(); g += 3) {
        if (!glyphs[g]->HasQuadratic())
            continue;
        // A contour of a lone point is merged away by the contour writer.
        bool lonePoint = false;
        for (int32_t i = 0; i < glyphs[g]->count; ++i)
            if (glyphs[g]->GetNode(i)[0] == NODE_MOVE &&
                (i + 1 == glyphs[g]->count || glyphs[g]->GetNode(i + 1)[0] == NODE_MOVE))
                lonePoint = true;
        // FreeType's box still includes such a point while the written contour has lost it, so the
        // two boxes could differ for a reason unrelated to fitting.
        if (lonePoint)
            continue;
        CONTOUR cubic(1);
        SIMPLE_ITERATOR writer(&cubic);
        TO_CURVES_ITERATOR convert(&writer, glyphs[g].get());
        glyphs[g]->Walk(&convert, 0, 0, 0);
        ASSERT_FALSE(cubic.HasQuadratic());
        LRECT ours;
        // Gathers the exact box of a cubic outline; box must be set before the walk. Line segments
        // and closing edges add nothing, because their ends arrive through the other calls and a
        // straight edge does not reach beyond its ends.
        struct Bounds : CONTOUR_ITERATOR
        {
            LRECT* box;
            LPOINT current;
            void Begin() override {}
            void MoveTo(LPOINT p, int32_t) override { box->AddPoint(current = p); }
            void QuadTo(const SHORTSPLINE&, int32_t) override {}
            void CurveTo(const CURVE& c) override
            {
                box->Union(c.ExactBounds());
                current = c.end;
            }
            void LineSegment(const VECTOR&) override {}
            void LineTo(LPOINT p) override { box->AddPoint(current = p); }
            void CloseContour() override {}
            void End() override {}
        } bounds;
        bounds.box = &ours;
        cubic.Walk(&bounds, 0, 0, 0);
        ASSERT_EQ(FT_Load_Glyph(face, static_cast<FT_UInt>(g), FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING), 0);
        FT_BBox box;
        // Unlike the control box this covers the drawn curve only, which is what must survive when
        // the control points are replaced.
        FT_Outline_Get_BBox(&face->glyph->outline, &box);
        const int32_t s = shifts[g];
        const int32_t before = worstBox;
        // The import leaves out the horizontal shift, so s is added to x and y is compared as it
        // is.
        worstBox = std::max({worstBox, std::abs(ours.xMin + s - static_cast<int32_t>(box.xMin)),
                             std::abs(ours.xMax + s - static_cast<int32_t>(box.xMax)),
                             std::abs(ours.yMin - static_cast<int32_t>(box.yMin)),
                             std::abs(ours.yMax - static_cast<int32_t>(box.yMax))});
        // Reports a glyph only when it sets a new maximum beyond the tolerance, which keeps the
        // messages few.
        if (worstBox > before && worstBox > 2)
            ADD_FAILURE() << "glyph " << g << ": " << ours.xMin << ' ' << ours.yMin << ' ' << ours.xMax << ' '
                          << ours.yMax << " against " << box.xMin - s << ' ' << box.yMin << ' ' << box.xMax - s << ' '
                          << box.yMax;
        ++compared;
    }
    EXPECT_GT(compared, 1000u);
    EXPECT_LE(worstBox, 2);
    FT_Done_Face(face);
    FT_Done_FreeType(library);
}
