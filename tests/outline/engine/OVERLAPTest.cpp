#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/CommandFailure.h"
#include "outline/engine/CONTOUR.h"
#include "outline/engine/OVERLAP.h"
#include "outline/engine/SIMPLE_ITERATOR.h"
#include "tests/outline/engine/OverlapSupport.h"

using namespace overlaptest;

namespace {

struct Result
{
    int32_t code = 0;
    std::vector<Ring> kept;
    std::vector<Ring> removed;
};

Result Remove(const std::vector<Ring>& polygons, int32_t mode)
{
    OVERLAP o;
    Feed(o, polygons);
    Result r;
    r.code = o.RemoveOverlaps(mode);
    r.kept = Rings(o.kept);
    r.removed = Rings(o.removed);
    return r;
}

std::vector<int64_t> SortedAreas(const std::vector<Ring>& rings)
{
    std::vector<int64_t> a;
    for (const Ring& r : rings)
        a.push_back(TwiceArea(r));
    std::sort(a.begin(), a.end());
    return a;
}

} // namespace

TEST(Overlap, FillRulesOnSquares)
{
    const Ring a = Square(0, 0, 100), b = Square(50, 50, 100), bcw = Square(50, 50, 100, true);
    struct Case
    {
        const char* name;
        std::vector<Ring> input;
        int32_t mode;
        std::vector<int64_t> kept;    // twice the signed areas, sorted
        std::vector<int64_t> removed; // the same
    };
    const int64_t u = 2 * (20000 - 2500); // union of two 100-squares sharing a 50-square
    const Case cases[] = {
        {"identical, even-odd: both cancel", {a, a}, OVERLAP_EVENODD, {}, {20000, 20000}},
        {"overlapping, non-zero: the union", {a, b}, 0, {u}, {5000}},
        {"overlapping, even-odd: union and common part", {a, b}, OVERLAP_EVENODD, {5000, u}, {}},
        {"overlapping, even-odd oriented: common part clockwise", {a, b}, 3, {-5000, u}, {}},
        {"opposite windings, non-zero: the common part is empty", {a, bcw}, 0, {-15000, 15000}, {}},
        {"single clockwise, oriented", {Square(0, 0, 10, true)}, OVERLAP_ORIENT, {200}, {}},
        {"single clockwise, as it is", {Square(0, 0, 10, true)}, 0, {-200}, {}},
        {"nested same direction, non-zero: the inner one drops", {a, Square(10, 10, 20)}, 0, {20000}, {800}},
        {"nested, even-odd: a hole", {a, Square(10, 10, 20)}, 1, {800, 20000}, {}},
        {"touching at an edge: one outline", {Square(0, 0, 10), Square(10, 0, 10)}, 0, {400}, {}},
    };
    for (const Case& k : cases) {
        const Result r = Remove(k.input, k.mode);
        ASSERT_EQ(r.code, 0) << k.name;
        EXPECT_EQ(SortedAreas(r.kept), k.kept) << k.name;
        EXPECT_EQ(SortedAreas(r.removed), k.removed) << k.name;
    }
}

TEST(Overlap, UnionOutlineHasItsCorners)
{
    const Result r = Remove({Square(0, 0, 100), Square(50, 50, 100)}, 0);
    ASSERT_EQ(r.kept.size(), 1u);
    std::vector<std::pair<int, int>> corners;
    for (LPOINT p : r.kept[0])
        corners.push_back({p.x, p.y});
    std::sort(corners.begin(), corners.end());
    // Collinear pieces are merged: exactly the eight corners remain.
    const std::vector<std::pair<int, int>> expected = {{0, 0},     {0, 100},  {50, 100}, {50, 150},
                                                       {100, 0},   {100, 50}, {150, 50}, {150, 150}};
    EXPECT_EQ(corners, expected);
    // The surviving outline starts at the first input contour's start.
    EXPECT_EQ(r.kept[0][0].x, 0);
    EXPECT_EQ(r.kept[0][0].y, 0);
}

TEST(Overlap, LargeCoordinatesKeepTheirOrder)
{
    // Beyond 16384, sort keys and products overflow 32 bits.
    for (int32_t base : {20000, 300000, -1000000 + 200}) {
        const Result r = Remove({Square(base, base, 100), Square(base + 50, base + 50, 100)}, 0);
        ASSERT_EQ(r.code, 0) << base;
        EXPECT_EQ(SortedAreas(r.kept), std::vector<int64_t>{2 * 17500}) << base;
    }
    // A square spanning most of the range, overlapped at its corner.
    const Result wide = Remove({Square(-1000000, -1000000, 2000000), Square(950000, 950000, 90000)}, 0);
    ASSERT_EQ(wide.code, 0);
    ASSERT_EQ(wide.kept.size(), 1u);
    EXPECT_EQ(TwiceArea(wide.kept[0]), 2 * (4000000000000LL + 90000LL * 90000 - 50000LL * 50000));
}

TEST(Overlap, OutOfRangeIsReported)
{
    EXPECT_EQ(Remove({Square(1048576, 0, 10)}, 0).code, kOverlapOutOfRange);
    EXPECT_EQ(Remove({Square(-1048576, 0, 10)}, 0).code, kOverlapOutOfRange);
    EXPECT_EQ(Remove({Square(1048000, 0, 10)}, 0).code, 0);
    // Coordinates whose doubles leave 32 bits are refused, not wrapped.
    EXPECT_EQ(Remove({Square(0x40000000, 0x40000000, 10)}, 0).code, kOverlapOutOfRange);
}

TEST(Overlap, CurvesAreWrittenBackAsCurves)
{
    // A circle-like cubic contour overlapped by a square: the arcs outside
    // the square come back as cubic pieces, not as flattened lines.
    CONTOUR c(1);
    auto add = [&c](uint8_t kind, std::vector<std::pair<int, int>> pts) {
        NODEBUF n;
        std::vector<SPOINT> p;
        for (auto [x, y] : pts)
            p.push_back(SPOINT::Make(x, y));
        n.Set(1, kind, p.data());
        c.AppendNode(n.bytes);
    };
    // Node points: the end point first, then the two controls.
    add(NODE_MOVE, {{100, 0}});
    add(NODE_CURVE, {{0, 100}, {100, 55}, {55, 100}});
    add(NODE_CURVE, {{-100, 0}, {-55, 100}, {-100, 55}});
    add(NODE_CURVE, {{0, -100}, {-100, -55}, {-55, -100}});
    add(NODE_CURVE, {{100, 0}, {55, -100}, {100, -55}});
    add(NODE_MOVE, {{50, -20}});
    add(NODE_LINE, {{150, -20}});
    add(NODE_LINE, {{150, 20}});
    add(NODE_LINE, {{50, 20}});
    OVERLAP o;
    c.Walk(&o, 0, 0, 0);
    ASSERT_EQ(o.RemoveOverlaps(0), 0);
    RingRecorder rec;
    o.kept.Walk(&rec);
    ASSERT_EQ(rec.rings.size(), 1u);
    EXPECT_GE(rec.curves, 4);
    EXPECT_LE(rec.curves, 6);
    // Written into a contour, the result has cubic nodes and one contour.
    CONTOUR out(1);
    SIMPLE_ITERATOR writer(&out);
    o.kept.Walk(&writer);
    EXPECT_EQ(out.CountContours(), 1);
    EXPECT_TRUE(out.HasCubic());
}

TEST(Overlap, UniteAndSubtract)
{
    const Ring a = Square(0, 0, 100), b = Square(50, 50, 100);
    {
        OVERLAP x, y;
        Feed(x, {a});
        Feed(y, {b});
        ASSERT_EQ(x.Unite(&y, 0), 0);
        EXPECT_EQ(SortedAreas(Rings(x.kept)), std::vector<int64_t>{2 * 17500});
        // The part both cover goes to removed.
        EXPECT_EQ(SortedAreas(Rings(x.removed)), std::vector<int64_t>{5000});
    }
    {
        // A clockwise operand is united by its area all the same.
        OVERLAP x, y;
        Feed(x, {a});
        Feed(y, {Square(50, 50, 100, true)});
        ASSERT_EQ(x.Unite(&y, 0), 0);
        EXPECT_EQ(SortedAreas(Rings(x.kept)), std::vector<int64_t>{2 * 17500});
    }
    {
        OVERLAP x, y;
        Feed(x, {a});
        Feed(y, {b});
        ASSERT_EQ(x.Subtract(&y, 0), 0);
        EXPECT_EQ(TwiceArea(Rings(x.kept)), 2 * 7500);
    }
    {
        // Subtracting a square from the middle leaves a hole.
        OVERLAP x, y;
        Feed(x, {a});
        Feed(y, {Square(25, 25, 50)});
        ASSERT_EQ(x.Subtract(&y, 0), 0);
        const auto kept = Rings(x.kept);
        EXPECT_EQ(kept.size(), 2u);
        EXPECT_EQ(TwiceArea(kept), 2 * (10000 - 2500));
    }
}

TEST(Overlap, StarCrossingItself)
{
    // A five-pointed star drawn as one self-crossing pentagram: non-zero fills
    // the centre, even-odd leaves it empty.
    const Ring star = {{0, 1000}, {588, -809}, {-951, 309}, {951, 309}, {-588, -809}};
    const Result nz = Remove({star}, OVERLAP_ORIENT);
    const Result eo = Remove({star}, OVERLAP_EVENODD | OVERLAP_ORIENT);
    ASSERT_EQ(nz.code, 0);
    ASSERT_EQ(eo.code, 0);
    EXPECT_EQ(nz.kept.size(), 1u);  // one outline of ten corners
    EXPECT_EQ(nz.kept[0].size(), 10u);
    // The even-odd fill keeps the centre pentagon as a hole (clockwise); it
    // is the difference of the two fills.
    const int64_t centre = TwiceArea(nz.kept) - TwiceArea(eo.kept);
    int64_t pentagon = 0;
    for (const Ring& r : eo.kept)
        if (TwiceArea(r) < 0)
            pentagon = -TwiceArea(r);
    EXPECT_GT(pentagon, 0);
    EXPECT_EQ(centre, pentagon);
}

TEST(Overlap, EmptyAndDegenerateInput)
{
    EXPECT_EQ(Remove({}, 0).kept.size(), 0u);
    // A contour of one point, and one that runs back on itself, have no area.
    const Result r = Remove({{{5, 5}}, {{0, 0}, {10, 0}, {0, 0}}}, 0);
    EXPECT_EQ(r.code, 0);
    EXPECT_TRUE(r.kept.empty());
    EXPECT_TRUE(r.removed.empty());
}

TEST(Overlap, PairingThatLinksNothingEnds)
{
    // Two pieces that both arrive at a vertex cannot be paired: the pass
    // links nothing and the pairing ends with both left unlinked.
    OVERLAP o;
    o.Begin();
    OLNODE* a = o.NewNode();
    OLNODE* b = o.NewNode();
    *a = OLNODE{0, 0, 10, 0, 0, 1, nullptr, nullptr, 0, 0};
    *b = OLNODE{0, 0, 10, 10, 0, 1, nullptr, nullptr, 0, 0};
    o.display.Append(a);
    o.display.Append(b);
    o.PairDisplay();
    EXPECT_EQ(a->next, nullptr);
    EXPECT_EQ(b->next, nullptr);
    EXPECT_EQ(o.display.count, 2);
}

namespace {
std::vector<std::string>* gLogged = nullptr;
} // namespace

TEST(Overlap, AnOddVertexGoesToTheErrorLogNotToStandardOutput)
{
    std::vector<std::string> logged;
    gLogged = &logged;
    SetErrorLogWriter([](const std::string& text) { gLogged->push_back(text); });
    OVERLAP o;
    o.Begin();
    OLNODE* a = o.NewNode();
    OLNODE* b = o.NewNode();
    OLNODE* c = o.NewNode();
    *a = OLNODE{0, 0, 10, 0, 0, 1, nullptr, nullptr, 0, 0};
    *b = OLNODE{0, 0, 10, 10, 0, 1, nullptr, nullptr, 0, 0};
    *c = OLNODE{0, 0, 0, 10, 0, 1, nullptr, nullptr, 0, 0};
    o.display.Append(a);
    o.display.Append(b);
    o.display.Append(c);
    testing::internal::CaptureStdout();
    o.PairDisplay();
    const std::string printed = testing::internal::GetCapturedStdout();
    SetErrorLogWriter(nullptr);
    gLogged = nullptr;
    EXPECT_EQ(printed, "");
    EXPECT_EQ(logged, (std::vector<std::string>{"an odd display.len"}));
    EXPECT_EQ(o.display.count, 2); // the odd piece is left out
}

TEST(Overlap, TooManySweepGroupsIsAnError)
{
    // A comb of 40000 teeth has more than 65536 distinct vertices: the
    // sweep stops at its cap and says so instead of returning a partial result.
    Ring comb;
    const int32_t teeth = 40000;
    for (int32_t i = 0; i < teeth; ++i) {
        comb.push_back(LPOINT{2 * i, 0});
        comb.push_back(LPOINT{2 * i + 1, 10});
    }
    comb.push_back(LPOINT{2 * teeth, -10});
    comb.push_back(LPOINT{0, -10});
    EXPECT_EQ(Remove({comb}, 0).code, kOverlapSweepLimit);
    // Below the cap the same shape is fine.
    comb.clear();
    for (int32_t i = 0; i < 1000; ++i) {
        comb.push_back(LPOINT{2 * i, 0});
        comb.push_back(LPOINT{2 * i + 1, 10});
    }
    comb.push_back(LPOINT{2000, -10});
    comb.push_back(LPOINT{0, -10});
    const Result r = Remove({comb}, OVERLAP_ORIENT);
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.kept.size(), 1u);
}
