// Whole-outline operations: overlap removal keeping the remover's second
// result set, master by master; the built-in and given shapes; copies into
// the second layer; fitting the background image to the outline; the
// clean-up after an outline change.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "outline/engine/GLYPH.h"
#include "outline/engine/GLYPHHINTS.h"
#include "outline/engine/TTGLYPHDATA.h"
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

// A counter-clockwise square in every master, master m moved by m * shift in x.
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

// The areas of the contours, in order.
std::vector<double> ContourAreas(const CONTOUR& c, int32_t master = 0)
{
    std::vector<double> out;
    for (int32_t s = 0; s < c.count; s = c.FindContourEnd(s) + 1) {
        CONTOUR one(c.masters);
        one.AppendNodesFrom(&c, s, c.FindContourEnd(s) - s + 1);
        out.push_back(Area(one, master));
    }
    return out;
}

} // namespace

TEST(GlyphOutlineOps, OverlapSetsMasterByMaster)
{
    // Squares overlapping by 100 x 100 in master 0 and 60 x 100 in master 1.
    auto make = [] {
        auto g = std::make_unique<GLYPH>(2);
        AddSquare(*g, 0, 0, 200);
        AddSquare(*g, 100, 100, 200, 40);
        return g;
    };
    const double union0 = 2 * 40000 - 10000, union1 = 2 * 40000 - 6000;
    {
        auto g = make();
        ASSERT_EQ(g->RemoveOverlapSecondSet(0, 0), 0);
        // The second set alone: what the union left out, the doubly covered part.
        EXPECT_DOUBLE_EQ(std::fabs(Area(*g, 0)), 10000);
        EXPECT_DOUBLE_EQ(std::fabs(Area(*g, 1)), 6000);
    }
    {
        auto g = make();
        ASSERT_EQ(g->RemoveOverlapBothSets(0, 0), 0);
        // The union, then the second set turned round.
        EXPECT_DOUBLE_EQ(Area(*g, 0), union0 - 10000);
        EXPECT_DOUBLE_EQ(Area(*g, 1), union1 - 6000);
        const std::vector<double> parts = ContourAreas(*g, 1);
        ASSERT_EQ(parts.size(), 2u);
        EXPECT_DOUBLE_EQ(parts[0], union1);
        EXPECT_DOUBLE_EQ(parts[1], -6000);
    }
    {
        // With a contour selected, the others come back first and unchanged;
        // an open contour stays out in any case.
        auto g = std::make_unique<GLYPH>(1);
        AddSquare(*g, 1000, 0, 50);
        Add(*g, static_cast<uint16_t>(NODE_MOVE | kContourMark), {{0, 0}});
        Add(*g, NODE_LINE, {{300, 300}});
        AddSquare(*g, 0, 0, 200);
        AddSquare(*g, 100, 100, 200);
        Node::Select(g->GetNode(7));
        Node::Select(g->GetNode(11));
        g->hintingBytes = static_cast<uint8_t*>(std::malloc(3));
        g->hintingSize = 3;
        ASSERT_EQ(g->RemoveOverlapBothSets(0, 0), 0);
        const std::vector<double> parts = ContourAreas(*g);
        ASSERT_EQ(parts.size(), 4u);
        EXPECT_DOUBLE_EQ(parts[0], 2500);
        EXPECT_EQ(P(*g, 0).x, 1000);
        EXPECT_NE(Node::Header(g->GetNode(4)) & kContourMark, 0);
        EXPECT_EQ(P(*g, 5).x, 300);
        EXPECT_DOUBLE_EQ(parts[2], union0);
        EXPECT_DOUBLE_EQ(parts[3], -10000);
        EXPECT_EQ(g->hintingBytes, nullptr);
    }
    {
        // Masters whose results differ in their nodes: the glyph stays.
        auto g = std::make_unique<GLYPH>(2);
        AddSquare(*g, 0, 0, 200);
        AddSquare(*g, 100, 100, 200, 300); // overlapping in master 0 only
        GLYPH copy(2);
        copy.Copy(*g);
        EXPECT_EQ(g->RemoveOverlapSecondSet(0, 0), GLYPH::kOverlapMastersDiffer);
        EXPECT_EQ(g->Equals(copy), 1);
    }
}

TEST(GlyphOutlineOps, AddShape)
{
    {
        // Size 1024 and advance 600: the first point at (289, 422).
        GLYPH g(1);
        g.advances[0].x = 600;
        g.AddShape(nullptr, 1024);
        ASSERT_GT(g.count, 10);
        bool found = false;
        for (int32_t i = 0; i < g.count; ++i)
            found = found || (P(g, i).x == 289 && P(g, i).y == 422);
        EXPECT_TRUE(found);
        // Its area is the shoelace area of the list, both contours counted.
        const int32_t shape[][2] = {{-11, 64},  {0, 74},     {64, 10},  {122, 69},  {0, 191},  {-191, 0},
                                    {-133, -58}, {-64, 10},  {0, -53},  {53, 0},    {0, -191}, {191, 0},
                                    {133, 58},  {0, -74},    {-64, -11}, {-122, -69}};
        double expected = 0;
        for (auto [first, n] : {std::pair{0, 10}, std::pair{10, 6}}) {
            double twice = 0;
            for (int k = 0; k < n; ++k) {
                const auto& a = shape[first + k];
                const auto& b = shape[first + (k + 1) % n];
                twice += double(a[0]) * b[1] - double(a[1]) * b[0];
            }
            expected += std::fabs(twice) / 2;
        }
        EXPECT_NEAR(std::fabs(Area(g)), expected, 1e-9);
    }
    {
        // A one-master glyph: the shape is united with the closed contours;
        // an open contour is left out.
        GLYPH g(1);
        g.advances[0].x = 0;
        AddSquare(g, -100, 0, 200); // covers the shape's centre region in part
        Add(g, static_cast<uint16_t>(NODE_MOVE | kContourMark), {{900, 900}});
        Add(g, NODE_LINE, {{950, 950}});
        const int32_t square[][3] = {{1, 0, 0}, {1, 512, 0}, {1, 512, 512}, {1, 0, 512}, {-2, 0, 0}};
        g.AddShape(square, 1024); // 512 x 512 from (0, 358)
        EXPECT_EQ(g.HasMarkedContour(), 0);
        // The union of (-100, 0)-(100, 200) and (0, 358)-(512, 870): apart.
        EXPECT_DOUBLE_EQ(std::fabs(Area(g)), 40000 + 512.0 * 512);
        EXPECT_EQ(g.CountContours(), 2);
    }
    {
        // Overlapping shapes unite; a quadratic point in a list is kept as one.
        GLYPH g(1);
        AddSquare(g, 0, 358, 300);
        const int32_t square[][3] = {{1, 0, 0}, {1, 512, 0}, {0, 512, 512}, {1, 0, 512}, {-1, 0, 0}, {-2, 0, 0}};
        g.AddShape(square, 1024);
        EXPECT_EQ(g.CountContours(), 1);
        EXPECT_EQ(g.HasQuadratic(), 1);
    }
    {
        // Several masters: appended, each centred on its own advance.
        GLYPH g(2);
        g.advances[0].x = 600;
        g.advances[1].x = 1000;
        AddSquare(g, 0, 0, 100, 10);
        g.AddShape(nullptr, 1024);
        EXPECT_EQ(P(g, 4, 0, 0).x, 289);
        EXPECT_EQ(P(g, 4, 0, 1).x, 489);
        EXPECT_EQ(P(g, 4, 0, 1).y, 422);
    }
}

TEST(GlyphOutlineOps, CopyToSecondLayer)
{
    GLYPH g(2);
    g.advances[0].x = 500;
    g.advances[1].x = 700;
    AddSquare(g, 0, 0, 100, 10);
    AddSquare(g, 300, 0, 100, 30);
    // Nothing selected: the whole outline, each master its own.
    g.CopyToSecondLayer(nullptr, 0);
    ASSERT_NE(g.secondLayer, nullptr);
    EXPECT_EQ(g.secondLayer->Equals(g), 1);
    EXPECT_EQ(g.secondAdvances[1].x, 700);
    // The selected contour is appended, with master 1's points in both.
    for (int32_t i = 4; i < 8; ++i)
        Node::Select(g.GetNode(i));
    const int32_t master = 1;
    g.CopyToSecondLayer(&master, 1);
    ASSERT_EQ(g.secondLayer->CountContours(), 3);
    const int32_t last = g.secondLayer->FindContourStart(g.secondLayer->count - 1);
    EXPECT_EQ(P(*g.secondLayer, last, 0, 0).x, 330);
    EXPECT_EQ(P(*g.secondLayer, last, 0, 1).x, 330);
    EXPECT_EQ(g.secondAdvances[0].x, 700);
    EXPECT_EQ(g.secondAdvances[1].x, 700);
    // The outline itself is untouched.
    EXPECT_EQ(P(g, 4, 0, 0).x, 300);
}

TEST(GlyphOutlineOps, FitImageToOutline)
{
    // A 20 x 10 image with ink (0 bits) in columns 5 to 14 and rows 2 to 7.
    auto image = [](GLYPH& g, bool ink) {
        g.image.Allocate(20, 10);
        g.image.Fill(1);
        if (ink)
            for (int y = 2; y <= 7; ++y)
                for (int x = 5; x <= 14; ++x)
                    g.image.SetPixel(x, y, 0);
    };
    {
        GLYPH g(1);
        AddSquare(g, 100, 0, 200);
        image(g, true);
        g.FitImageToOutline(0, nullptr, 50);
        // Ink 9 x 5 from (5, 2): scale min(200 / 9, 200 / 5) = 22.2.
        EXPECT_EQ(g.imageBox.xMin, 100 - 111);
        EXPECT_EQ(g.imageBox.yMin, -44);
        EXPECT_EQ(g.imageBox.xMax, 100 - 111 + 422);
        EXPECT_EQ(g.imageBox.yMax, -44 + 200);
    }
    {
        // Without outline: the ink stands `height` tall on the origin.
        GLYPH g(1);
        image(g, true);
        g.FitImageToOutline(0, nullptr, 100);
        EXPECT_EQ(g.imageBox.xMin, -100);
        EXPECT_EQ(g.imageBox.yMin, -40);
        EXPECT_EQ(g.imageBox.xMax, -100 + 380);
        EXPECT_EQ(g.imageBox.yMax, -40 + 180);
    }
    {
        // No ink: the whole image counts, from its corner.
        GLYPH g(1);
        image(g, false);
        g.FitImageToOutline(0, nullptr, 90);
        EXPECT_EQ(g.imageBox.xMin, 0);
        EXPECT_EQ(g.imageBox.yMin, 0);
        EXPECT_EQ(g.imageBox.xMax, 190);
        EXPECT_EQ(g.imageBox.yMax, 90);
    }
    {
        // No image, or a master the glyph lacks: nothing; a hostile height is clamped.
        GLYPH g(1);
        const SRECT before = g.imageBox;
        g.FitImageToOutline(0, nullptr, 100);
        EXPECT_EQ(g.imageBox.xMin, before.xMin);
        image(g, true);
        g.FitImageToOutline(3, nullptr, 100);
        EXPECT_EQ(g.imageBox.xMin, before.xMin);
        g.FitImageToOutline(0, nullptr, 2000000000);
        EXPECT_EQ(g.imageBox.xMax, 32767);
        EXPECT_EQ(g.imageBox.xMin, -32767);
    }
}

TEST(GlyphOutlineOps, OutlineChanged)
{
    GLYPH g(1);
    Add(g, NODE_MOVE, {{0, 0}});
    Add(g, NODE_CURVE, {{200, 0}, {50, -50}, {150, -50}});
    Add(g, NODE_CURVE, {{400, 0}, {250, 50}, {350, 50}});
    g.hints = new GLYPHHINTS(1);
    g.hints->replacement.push_back(ITEM6A{255, 1});
    g.hintingBytes = static_cast<uint8_t*>(std::malloc(2));
    g.hintingSize = 2;
    g.ttData = new TTGLYPHDATA();
    g.selectedNode = 1;
    EXPECT_EQ(g.OutlineChanged(), 0);
    EXPECT_EQ(g.hintingBytes, nullptr);
    EXPECT_EQ(g.ttData, nullptr);
    EXPECT_TRUE(g.hints->replacement.empty());
    EXPECT_EQ(g.selectedNode, -1);
    EXPECT_NE(Node::Header(g.GetNode(1)) & kNodeSmooth, 0); // the tangents at (200, 0) are collinear
    // While the layers are swapped the hinting stays.
    g.layersSwapped = 1;
    g.hintingBytes = static_cast<uint8_t*>(std::malloc(2));
    g.hintingSize = 2;
    g.OutlineChanged();
    EXPECT_NE(g.hintingBytes, nullptr);
}
