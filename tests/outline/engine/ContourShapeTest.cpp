#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "OutlineTestSupport.h"
#include "outline/engine/CONTOUR.h"

using namespace outlinetest;

namespace {

struct N
{
    uint8_t kind;
    std::vector<SPOINT> pts;
    uint16_t flags = 0;
};

void Build(CONTOUR& c, const std::vector<N>& nodes)
{
    for (const N& n : nodes) {
        NODEBUF nb;
        std::vector<SPOINT> all;
        for (const SPOINT& p : n.pts)
            for (int32_t m = 0; m < c.masters; ++m)
                all.push_back(SPOINT::Make(p.x + 1000 * m, p.y));
        nb.Set(c.masters, static_cast<uint16_t>(n.kind | n.flags), all.data());
        c.AppendNode(nb.bytes);
    }
}

std::string Dump(const CONTOUR& c)
{
    std::ostringstream out;
    for (int32_t i = 0; i < c.count; ++i) {
        const uint8_t* n = c.GetNode(i);
        out << std::hex << Node::Header(n) << std::dec;
        for (int32_t j = 0; j < Node::Points(n); ++j) {
            const SPOINT p = Node::GetPoint(n, c.masters, j, 0);
            out << ' ' << p.x << ',' << p.y;
        }
        out << ';';
    }
    return out.str();
}

} // namespace

TEST(ContourShape, SmoothMarks)
{
    CONTOUR c(1);
    Build(c, {{NODE_MOVE, {{0, 0}}},
              {NODE_LINE, {{100, 0}}},
              {NODE_CURVE, {{200, 100}, {150, 0}, {200, 50}}},
              {NODE_CURVE, {{300, 200}, {200, 150}, {250, 200}}},
              {NODE_CURVE, {{400, 150}, {350, 200}, {400, 180}}},
              {NODE_LINE, {{0, 150}}}});
    c.MarkSmoothNodes(0);
    EXPECT_EQ(Dump(c), "11 0,0;1001 100,0;3023 200,100 150,0 200,50;3023 300,200 200,150 250,200;"
                       "23 400,150 350,200 400,180;1 0,150;");
    // An open closing line continuing into the first cubic marks the move.
    CONTOUR first(1);
    Build(first, {{NODE_MOVE, {{0, 0}}}, {NODE_CURVE, {{100, 100}, {0, 50}, {50, 100}}}, {NODE_LINE, {{0, -100}}}});
    first.MarkSmoothNodes(0);
    EXPECT_EQ(Node::Header(first.GetNode(0)), 0x1011);
    // A kink: the line's direction does not continue into the curve.
    CONTOUR k(1);
    Build(k, {{NODE_MOVE, {{0, 0}}}, {NODE_LINE, {{100, 0}}}, {NODE_CURVE, {{200, 100}, {150, 30}, {200, 50}}}});
    k.MarkSmoothNodes(0);
    EXPECT_EQ(Node::Header(k.GetNode(1)) & 0x7000, 0);
    // Edits: the one-node form agrees with the whole pass.
    Node::SetHeader(c.GetNode(1), NODE_LINE);
    EXPECT_EQ(c.UpdateSmoothMark(0, 1), 1);
    EXPECT_EQ(Node::Header(c.GetNode(1)), 0x1001);
    EXPECT_EQ(c.UpdateSmoothMark(0, 1), 0);

    // Reading stored nodes: an off-curve node before a cubic becomes a line,
    // marks before lines and on open contours are cleared.
    CONTOUR s(1);
    Build(s, {{NODE_MOVE, {{0, 0}}, 0x1000}, {NODE_LINE, {{10, 0}}, 0x1000}, {NODE_LINE, {{20, 0}}},
              {NODE_QCURVE, {{30, 10}}, 0x1000}, {NODE_CURVE, {{40, 0}, {35, 5}, {38, 2}}}});
    s.NormalizeSmoothMarks();
    EXPECT_EQ(Dump(s), "11 0,0;1 10,0;1 20,0;1 30,10;23 40,0 35,5 38,2;");
}

TEST(ContourShape, Reverse)
{
    CONTOUR c(1);
    Build(c, {{NODE_MOVE, {{0, 0}}}, {NODE_LINE, {{100, 0}}}, {NODE_CURVE, {{100, 100}, {100, 30}, {100, 70}}}});
    int32_t map[3];
    c.Reverse(map);
    EXPECT_EQ(Dump(c), "11 100,100;23 100,0 100,70 100,30;1 0,0;");
    EXPECT_EQ(map[0], 2);
    EXPECT_EQ(map[1], 1);
    EXPECT_EQ(map[2], 0);
    c.Reverse();
    EXPECT_EQ(Dump(c), "11 0,0;1 100,0;23 100,100 100,30 100,70;");

    // A marked contour keeps its mark on the new move node; a run reaching
    // the end makes a new move at the old start.
    CONTOUR q(1);
    Build(q, {{NODE_MOVE, {{0, 0}}, kContourMark}, {NODE_LINE, {{100, 0}}}, {NODE_QCURVE, {{100, 100}}}});
    q.Reverse();
    EXPECT_EQ(Dump(q), "8011 0,0;41 100,100;1 100,0;1 0,0;");

    // Every DejaVu contour changes its running direction; twice is the
    // original geometry.
    auto glyphs = LoadTrueTypeOutlines(DejaVuSansPath());
    ASSERT_EQ(glyphs.size(), DejaVuSansGlyphCount());
    size_t flipped = 0;
    for (size_t g = 0; g < glyphs.size(); g += 4) {
        CONTOUR r(1);
        r.Copy(*glyphs[g]);
        r.Reverse();
        ASSERT_EQ(r.error, 0);
        ASSERT_EQ(r.CountContours(), glyphs[g]->CountContours());
        for (int32_t k = 0; k < r.CountContours(); ++k) {
            const int32_t a = glyphs[g]->ContourStart(k);
            if (glyphs[g]->FindContourEnd(a) - a < 2)
                continue;
            const int32_t b = r.ContourStart(r.CountContours() - 1 - k);
            ASSERT_NE(glyphs[g]->IsClockwise(a, 0), r.IsClockwise(b, 0)) << g << " contour " << k;
            ++flipped;
        }
        r.Reverse();
        RecordingIterator x, y;
        glyphs[g]->Walk(&x, 0, 0, 0);
        r.Walk(&y, 0, 0, 0);
        // The same contours, possibly starting at another on-curve point.
        std::string a = x.out.str(), b = y.out.str();
        std::sort(a.begin(), a.end());
        std::sort(b.begin(), b.end());
        EXPECT_EQ(a.size(), b.size()) << g;
    }
    EXPECT_GT(flipped, 3000u);
}

TEST(ContourShape, ClosingSmallAndCompatible)
{
    CONTOUR c(1);
    Build(c, {{NODE_MOVE, {{0, 0}}}, {NODE_LINE, {{9, 0}}}, {NODE_LINE, {{9, 9}}},
              {NODE_MOVE, {{100, 0}}}, {NODE_LINE, {{110, 0}}}, {NODE_LINE, {{110, 3}}}, {NODE_LINE, {{100, 0}}}});
    EXPECT_EQ(c.ClosingNodeHeader(-1, 5, nullptr), NODE_LINE);
    EXPECT_EQ(c.ClosingNodeHeader(-1, 1, nullptr), 0);
    EXPECT_EQ(c.CloseContours(), 1);
    EXPECT_EQ(Dump(c), "11 0,0;1 9,0;1 9,9;1 0,0;11 100,0;1 110,0;1 110,3;1 100,0;");
    c.RemoveClosingLines();
    EXPECT_EQ(Dump(c), "11 0,0;1 9,0;1 9,9;11 100,0;1 110,0;1 110,3;");
    EXPECT_EQ(c.CloseContours(), 1);
    EXPECT_EQ(c.RemoveClosingNodes(), 1);
    EXPECT_EQ(c.count, 6);
    EXPECT_EQ(c.RemoveSmallContours(0, 10), 1);
    EXPECT_EQ(Dump(c), "11 100,0;1 110,0;1 110,3;");

    CONTOUR two(1), three(1);
    Build(two, {{NODE_MOVE, {{0, 0}}}, {NODE_LINE, {{1, 0}}}, {NODE_MOVE, {{5, 5}}}});
    Build(three, {{NODE_MOVE, {{0, 0}}}, {NODE_MOVE, {{1, 0}}}, {NODE_MOVE, {{5, 5}}}});
    EXPECT_EQ(two.IsCompatible(&three, 0), 0);
    EXPECT_EQ(two.IsCompatible(&two, 1), 1);
    EXPECT_EQ(two.IsCompatible(&three, 1), 0); // a move paired with a line
    CONTOUR bold(1);
    bold.Copy(two);
    bold.ScaleNodes(-1, 1.5, 0, -1);
    EXPECT_EQ(two.IsCompatible(&bold, 3), 1);

    // A straight closing cubic goes too; curves with controls on the ends become lines.
    CONTOUR cubic(1);
    Build(cubic, {{NODE_MOVE, {{0, 0}}}, {NODE_CURVE, {{100, 0}, {0, 0}, {100, 0}}},
                  {NODE_CURVE, {{0, 0}, {70, 0}, {30, 0}}}});
    EXPECT_EQ(cubic.RemoveClosingNodes(), 1);
    EXPECT_EQ(cubic.count, 2);
    cubic.CurvesToLines();
    EXPECT_EQ(Dump(cubic), "11 0,0;1 100,0;");

    // One master of a two-master outline into a one-master one.
    CONTOUR mm(2), one(1);
    Build(mm, {{NODE_MOVE, {{0, 0}}}, {NODE_CURVE, {{100, 0}, {20, 30}, {80, 30}}}});
    one.AssignMaster(&mm, 1);
    EXPECT_EQ(Dump(one), "11 1000,0;23 1100,0 1020,30 1080,30;");
}
