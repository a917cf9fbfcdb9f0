// Segment lists and outlines rebuilt from them, uniting outlines master by
// master, nodes moved with guidelines and snapped to hints, contour reversal
// with the hints renumbered, and cutting with a line that splits or joins
// contours.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "outline/engine/BYTESTREAM.h"
#include "outline/engine/GLYPH.h"
#include "outline/engine/GLYPHHINTS.h"
#include "outline/engine/HINTDATA.h"
#include "outline/engine/MASTERVIEW.h"
#include "outline/engine/SEGMENT.h"
#include "tests/outline/engine/OutlineTestSupport.h"
#include "tests/outline/engine/OverlapSupport.h"

using namespace outlinetest;

namespace {

void Add(CONTOUR& g, uint16_t kind, std::vector<std::pair<int, int>> pts)
{
    NODEBUF b;
    std::vector<SPOINT> p;
    for (auto [x, y] : pts)
        p.push_back(SPOINT::Make(x, y));
    b.Set(g.masters, kind, p.data());
    g.AppendNode(b.bytes);
}

// A square in every master, master m moved by m * shift in x.
void AddSquare(CONTOUR& g, int x, int y, int size, int shift = 0)
{
    const int corners[4][2] = {{0, 0}, {size, 0}, {size, size}, {0, size}};
    for (int k = 0; k < 4; ++k) {
        std::vector<std::pair<int, int>> row;
        for (int32_t m = 0; m < g.masters; ++m)
            row.emplace_back(x + corners[k][0] + m * shift, y + corners[k][1]);
        Add(g, k == 0 ? NODE_MOVE : NODE_LINE, row);
    }
}

SPOINT P(const CONTOUR& g, int i, int j = 0, int m = 0) { return Node::GetPoint(g.GetNode(i), g.masters, j, m); }

double Area(const CONTOUR& c, int32_t master = 0)
{
    overlaptest::AreaRecorder a;
    c.Walk(&a, master, 0, 0);
    return a.twice / 2;
}

std::string Kinds(const std::vector<SEGMENT>& list)
{
    std::string out;
    for (const SEGMENT& s : list)
        out += std::to_string(s.kind) + "/" + std::to_string(s.key) + "/" + std::to_string(s.implied) + "/" +
               std::to_string(s.open) + "/" + std::to_string(s.selected) + " ";
    return out;
}

} // namespace

TEST(GlyphSegments, ListOfAFixture)
{
    GLYPH g(1);
    Add(g, NODE_MOVE, {{0, 0}});
    Add(g, static_cast<uint16_t>(NODE_LINE | kNodeSelected), {{400, 0}});
    Add(g, NODE_CURVE, {{400, 400}, {500, 100}, {500, 300}});
    Add(g, NODE_QCURVE, {{300, 500}});
    Add(g, NODE_QCURVE, {{101, 500}});
    Add(g, NODE_LINE, {{0, 400}});
    // An open contour: no closing segment.
    Add(g, static_cast<uint16_t>(NODE_MOVE | kContourMark), {{600, 0}});
    Add(g, NODE_LINE, {{700, 0}});
    // A closed contour whose last point is its start: no closing line.
    Add(g, NODE_MOVE, {{800, 0}});
    Add(g, NODE_LINE, {{900, 0}});
    Add(g, NODE_CURVE, {{800, 0}, {900, 100}, {800, 100}});
    std::vector<SEGMENT> list;
    ASSERT_EQ(g.ToSegments(list), 1);
    EXPECT_EQ(Kinds(list), "1/0/0/0/1 35/0/0/0/0 65/0/2/0/0 65/0/1/0/0 1/0/0/0/0 1/1/0/1/0 1/2/0/0/0 35/2/0/0/0 ");
    // The implied midpoint of (300, 500) and (101, 500), rounded.
    EXPECT_EQ(list[2].end[0].x, 200);
    EXPECT_EQ(list[3].start[0].x, 200);
    EXPECT_EQ(list[3].control1[0].x, 101);
    EXPECT_EQ(list[4].start[0].y, 400);
    EXPECT_EQ(list[4].end[0].y, 0);
    // Rebuilt: the closed contours close, the open one stays open.
    std::unique_ptr<CONTOUR> c0(CONTOUR::FromSegments(1, list, 0)), c1(CONTOUR::FromSegments(1, list, 1)),
        c2(CONTOUR::FromSegments(1, list, 2)), none(CONTOUR::FromSegments(1, list, 7));
    EXPECT_EQ(Node::Header(c0->GetNode(0)) & kContourMark, 0);
    EXPECT_EQ(c0->count, 7); // the implied midpoint became a line node; the closing line is implicit
    EXPECT_NE(Node::Header(c1->GetNode(0)) & kContourMark, 0);
    EXPECT_EQ(c1->count, 2);
    EXPECT_EQ(c2->count, 3);
    EXPECT_EQ(c2->GetNode(2)[0], NODE_CURVE);
    EXPECT_EQ(none->count, 0);
    EXPECT_NE(Node::Header(c0->GetNode(1)) & kNodeSelected, 0);
    CONTOUR first(1);
    first.AppendNodesFrom(&g, 0, 6);
    EXPECT_NEAR(Area(*c0), Area(first), 1.0);
}

// DejaVu's glyphs and a two-master glyph go to segments and back with the
// same area per contour and master (up to the rounding of implied midpoints).
TEST(GlyphSegments, RoundTripKeepsEveryContour)
{
    const auto fonts = LoadTrueTypeOutlines(DejaVuSansPath());
    std::vector<std::unique_ptr<CONTOUR>> samples;
    for (size_t gi = 3; gi < fonts.size(); gi += 53) {
        samples.push_back(std::make_unique<CONTOUR>(1));
        samples.back()->Copy(*fonts[gi]);
    }
    auto two = std::make_unique<CONTOUR>(2);
    Add(*two, NODE_MOVE, {{0, 0}, {0, 0}});
    Add(*two, NODE_CURVE, {{400, 0}, {10, -20}, {11, -30}, {100, 100}, {130, 110}, {300, 100}, {320, 110}});
    Add(*two, NODE_QCURVE, {{400, 400}, {420, 520}});
    Add(*two, NODE_QCURVE, {{0, 400}, {10, 420}});
    samples.push_back(std::move(two));
    int32_t contours = 0;
    for (const auto& sample : samples) {
        std::vector<SEGMENT> list;
        ASSERT_EQ(sample->ToSegments(list), 1);
        int32_t k = 0;
        for (int32_t s = 0; s < sample->count; s = sample->FindContourEnd(s) + 1, ++k) {
            CONTOUR one(sample->masters);
            one.AppendNodesFrom(sample.get(), s, sample->FindContourEnd(s) - s + 1);
            std::unique_ptr<CONTOUR> back(CONTOUR::FromSegments(sample->masters, list, k));
            if (one.count < 2) {
                EXPECT_EQ(back->count, 0); // a lone move node draws nothing
                continue;
            }
            ASSERT_GT(back->count, 1) << k;
            EXPECT_EQ(back->CountContours(), 1);
            for (int32_t m = 0; m < sample->masters; ++m)
                EXPECT_NEAR(Area(*back, m), Area(one, m), 1.0 + 0.002 * std::fabs(Area(one, m))) << k << " " << m;
            ++contours;
        }
    }
    EXPECT_GT(contours, 150);
    // Too many masters for a segment: nothing.
    CONTOUR wide(MAXMASTERS + 1);
    std::vector<SEGMENT> list;
    EXPECT_EQ(wide.ToSegments(list), 0);
}

TEST(GlyphSegments, CombineWithUnitesEveryMasterOnItsOwn)
{
    // Master 1's second square overlaps the first less: its union is larger.
    CONTOUR a(2), b(2);
    AddSquare(a, 0, 0, 100);
    AddSquare(b, 50, 50, 100, 30);
    Add(a, static_cast<uint16_t>(NODE_MOVE | kContourMark), {{500, 500}, {500, 500}});
    Add(a, NODE_LINE, {{600, 500}, {600, 500}});
    Node::Select(a.GetNode(1));
    ASSERT_EQ(a.CombineWith(b, 0), 0);
    EXPECT_DOUBLE_EQ(std::fabs(Area(a, 0)), 20000 - 2500);
    EXPECT_DOUBLE_EQ(std::fabs(Area(a, 1)), 20000 - 20 * 50);
    EXPECT_EQ(a.CountContours(), 2); // the union and the open contour, kept
    EXPECT_NE(Node::Header(a.GetNode(a.count - 2)) & kContourMark, 0);
    EXPECT_EQ(a.HasSelected(), 0);
    // Results that differ in their nodes leave the outline as it was.
    CONTOUR c(2), d(2), e(1);
    AddSquare(c, 0, 0, 100);
    AddSquare(d, 100, 0, 100, 20); // touching in master 0, apart in master 1
    CONTOUR copy(&c);
    EXPECT_EQ(c.CombineWith(d, 0), GLYPH::kOverlapMastersDiffer);
    EXPECT_EQ(c.Equals(copy), 1);
    EXPECT_EQ(c.CombineWith(e, 0), kContourMasters);
}

TEST(GlyphSnap, MoveNodesWithGuidelineCases)
{
    struct Case
    {
        int x, y;          // the node
        ITEM4A from, to;   // guidelines (offset, slope)
        int axis, tolerance, apply;
        int result, x1, y1; // answer and where the node ends
    };
    const Case cases[] = {
        {100, 50, {100, 0}, {110, 0}, 1, 10, 1, 1, 110, 50},  // on the vertical guide: follows it
        {101, 50, {100, 0}, {110, 0}, 1, 10, 1, 1, 110, 50},  // within 1 unit
        {102, 50, {100, 0}, {110, 0}, 1, 10, 1, 0, 102, 50},  // 2 away: stays
        {100, 50, {100, 0}, {120, 0}, 1, 10, 1, 0, 100, 50},  // the guide moved beyond the tolerance
        {100, 50, {100, 0}, {110, 0}, 1, 10, 0, 1, 100, 50},  // without apply: only the answer
        {40, 300, {300, 0}, {295, 0}, 2, 10, 1, 1, 40, 295},  // a horizontal guide
        {100, 1000, {0, 1000}, {5, 1000}, 1, 10, 1, 1, 105, 1000}, // slope 0.1: x = 0 + 100 at y = 1000
    };
    for (const Case& c : cases) {
        GLYPH g(1);
        Add(g, NODE_MOVE, {{c.x, c.y}});
        Add(g, NODE_LINE, {{-500, -500}});
        Add(g, NODE_CURVE, {{-600, -600}, {-550, -500}, {-600, -550}});
        EXPECT_EQ(g.MoveNodesWithGuideline(nullptr, c.from, c.to, c.axis, c.tolerance, c.apply), c.result) << c.x;
        EXPECT_EQ(P(g, 0).x, c.x1) << c.x;
        EXPECT_EQ(P(g, 0).y, c.y1) << c.x;
        EXPECT_EQ(P(g, 1).x, -500);
    }
    // A cubic's node takes its handles along.
    GLYPH g(1);
    Add(g, NODE_MOVE, {{0, 0}});
    Add(g, NODE_CURVE, {{200, 100}, {50, 50}, {190, 60}});
    Add(g, NODE_CURVE, {{0, 300}, {210, 150}, {30, 250}});
    EXPECT_EQ(g.MoveNodesWithGuideline(nullptr, ITEM4A{200, 0}, ITEM4A{205, 0}, 1, 10, 1), 1);
    EXPECT_EQ(P(g, 1).x, 205);
    EXPECT_EQ(P(g, 1, 2).x, 195);
    EXPECT_EQ(P(g, 2, 1).x, 215);
    EXPECT_EQ(P(g, 1, 1).x, 50);
}

TEST(GlyphSnap, SnapNodesToHintsCases)
{
    auto make = [] {
        auto g = std::make_unique<GLYPH>(1);
        Add(*g, NODE_MOVE, {{103, 198}});
        Add(*g, NODE_LINE, {{400, 0}});
        Add(*g, NODE_LINE, {{253, 302}});
        g->hints = new GLYPHHINTS(1);
        g->hints->horizontal.push_back(ITEM4A{300, 50}); // edges 300 and 350
        g->hints->vertical.push_back(ITEM4A{250, -21});  // a ghost: only 229 is an edge
        g->guides = new HINTDATA(1);
        g->guides->horizontal.push_back(ITEM4A{195, 0});
        g->guides->vertical.push_back(ITEM4A{106, 0});
        return g;
    };
    MASTERVIEW view;
    view.gridX = 50;
    view.gridY = 50;
    struct Case
    {
        int32_t viewFlags, kinds, tolerance;
        int result, x0, y0, x2, y2;
    };
    const Case cases[] = {
        {0x80000, 0x8, 5, 1, 100, 200, 250, 300},         // the grid
        {0x80000, 0x8, 1, 0, 103, 198, 253, 302},         // beyond the tolerance
        {0x10000, 0x1, 5, 1, 103, 198, 253, 300},         // the stem edge; the ghost's other edge is none
        {0x40000, 0x2, 5, 1, 106, 195, 253, 302},         // the guidelines
        {0x80000 | 0x40000, 0xA, 5, 1, 106, 195, 250, 300}, // the guides override the grid where they snap
        {0x0, 0xB, 5, 0, 103, 198, 253, 302},             // no view flag: nothing
        {0x80000, 0x8, 0, 0, 103, 198, 253, 302},         // tolerance 0: only onto targets already met
    };
    for (const Case& c : cases) {
        auto g = make();
        view.flags = c.viewFlags;
        EXPECT_EQ(g->SnapNodesToHints(&view, c.tolerance, c.kinds), c.result) << c.viewFlags << ' ' << c.kinds;
        EXPECT_EQ(P(*g, 0).x, c.x0) << c.viewFlags << ' ' << c.kinds;
        EXPECT_EQ(P(*g, 0).y, c.y0) << c.viewFlags << ' ' << c.kinds;
        EXPECT_EQ(P(*g, 2).x, c.x2) << c.viewFlags << ' ' << c.kinds;
        EXPECT_EQ(P(*g, 2).y, c.y2) << c.viewFlags << ' ' << c.kinds;
        EXPECT_EQ(P(*g, 1).x, 400);
    }
    // A ghost's real edge does attract.
    auto g = make();
    Node::SetPoint(g->GetNode(2), 1, 0, 0, SPOINT::Make(231, 500));
    view.flags = 0x10000;
    EXPECT_EQ(g->SnapNodesToHints(&view, 5, 0x1), 1);
    EXPECT_EQ(P(*g, 2).x, 229);
}

TEST(GlyphContourEdit, ReverseContourAndHintsRenumbers)
{
    GLYPH g(1);
    AddSquare(g, 0, 0, 100);
    AddSquare(g, 200, 0, 100);
    g.hints = new GLYPHHINTS(1);
    g.hints->verticalPairs.push_back(NODEPAIR{1, 4});  // x 100 and x 200
    g.hints->horizontalPairs.push_back(NODEPAIR{6, -2}); // a top ghost on (300, 100)
    g.hints->replacement.push_back(ITEM6A{255, 2});
    g.selectedNode = 3;
    const double before = Area(g);
    // With a map alone, the hints stay as they were.
    {
        GLYPH h(1);
        h.Copy(g);
        h.hints = new GLYPHHINTS(*g.hints);
        std::vector<int32_t> map;
        h.ReverseContour(0, &map);
        EXPECT_EQ(h.hints->verticalPairs[0].first, 1);
        EXPECT_EQ(h.hints->replacement[0].value, 2);
    }
    EXPECT_EQ(g.ReverseContourAndHints(0), 0);
    // 0, 1, 2, 3 became 0, 3, 2, 1: each reference still names its point.
    EXPECT_EQ(P(g, 3).x, 100);
    EXPECT_EQ(P(g, 3).y, 0);
    EXPECT_EQ(g.hints->verticalPairs[0].first, 3);
    EXPECT_EQ(g.hints->verticalPairs[0].second, 4);
    EXPECT_EQ(g.hints->horizontalPairs[0].first, 6);
    EXPECT_EQ(g.hints->replacement[0].value, 2);
    EXPECT_EQ(g.selectedNode, 1);
    EXPECT_DOUBLE_EQ(Area(g), before - 2 * 10000);
    // A contour ending in an off-curve point, before another contour.
    GLYPH q(1);
    Add(q, NODE_MOVE, {{0, 0}});
    Add(q, NODE_LINE, {{100, 0}});
    Add(q, NODE_QCURVE, {{50, 150}});
    AddSquare(q, 200, 0, 100);
    q.hints = new GLYPHHINTS(1);
    q.hints->verticalPairs.push_back(NODEPAIR{1, 4});
    const int32_t nodes = q.count;
    EXPECT_EQ(q.ReverseContourAndHints(0), q.count - nodes);
    EXPECT_EQ(P(q, q.hints->verticalPairs[0].first).x, 100);
    EXPECT_EQ(P(q, q.hints->verticalPairs[0].second).x, 300);
    EXPECT_EQ(q.ReverseContourAndHints(-1), 0);
    EXPECT_EQ(q.ReverseContourAndHints(q.count), 0);
}

TEST(GlyphContourCut, CutWithLineSplitsOrConnects)
{
    {
        // One closed contour across: two closed contours along the line.
        GLYPH g(2);
        AddSquare(g, 0, 0, 200, 40);
        const double a0 = Area(g, 0), a1 = Area(g, 1);
        ASSERT_EQ(g.CutWithLine(nullptr, VECTOR{{100, -50}, {100, 250}}, 0, 2), 1);
        EXPECT_EQ(g.CountContours(), 2);
        for (int32_t s = 0; s < g.count; s = g.FindContourEnd(s) + 1)
            EXPECT_EQ(Node::Header(g.GetNode(s)) & kContourMark, 0);
        EXPECT_DOUBLE_EQ(Area(g, 0), a0);
        EXPECT_DOUBLE_EQ(Area(g, 1), a1);
        CONTOUR first(2);
        first.AppendNodesFrom(&g, 0, g.FindContourEnd(0) + 1);
        EXPECT_DOUBLE_EQ(std::fabs(Area(first, 0)), 100 * 200);
        EXPECT_DOUBLE_EQ(std::fabs(Area(first, 1)), 100 * 200); // master 1 is cut where master 0 is: at x 140
    }
    {
        // A ring (outer square, inner square the other way round) with a
        // line from the hole to the outside: one contour through both.
        GLYPH g(1);
        AddSquare(g, 0, 0, 300);
        Add(g, NODE_MOVE, {{100, 100}});
        Add(g, NODE_LINE, {{100, 200}});
        Add(g, NODE_LINE, {{200, 200}});
        Add(g, NODE_LINE, {{200, 100}});
        const double before = Area(g);
        ASSERT_EQ(g.CutWithLine(nullptr, VECTOR{{150, 150}, {150, 400}}, 0, 2), 1);
        EXPECT_EQ(g.CountContours(), 1);
        EXPECT_DOUBLE_EQ(Area(g), before);
        EXPECT_DOUBLE_EQ(before, 90000 - 10000);
    }
    {
        // Flag 2 with four cuts does only the cutting.
        GLYPH g(1);
        AddSquare(g, 0, 0, 300);
        AddSquare(g, 400, 0, 300);
        ASSERT_EQ(g.CutWithLine(nullptr, VECTOR{{-50, 150}, {800, 150}}, 0, 2), 1);
        EXPECT_EQ(g.CountContours(), 2);
    }
    {
        // A line along an edge splits nothing.
        GLYPH g(1);
        AddSquare(g, 0, 0, 300);
        g.CutWithLine(nullptr, VECTOR{{0, -50}, {0, 350}}, 0, 2);
        EXPECT_EQ(g.CountContours(), 1);
    }
}
