// Program order, delta normalisation, storing into the glyph, zone and stem
// upkeep, and the outline node tests the automatic hinter uses.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "HintTestSupport.h"
#include "outline/hinting/HintNodeTests.h"
#include "outline/hinting/TTH_INTERPRETER.h"
#include "outline/hinting/TTH_TYPED_COMMANDS.h"

namespace {

using Row = std::vector<int32_t>; // type, then the parameters in use

// Reads the commands in their present order without sorting or storing them, so a test sees just
// what the call before it left behind.
std::vector<Row> Rows(const TTH_INTERPRETER& in)
{
    std::vector<Row> rows;
    for (int32_t i = 0; i < in.GetCount(); ++i) {
        const TTH_COMMAND* c = in.GetCommand(i);
        Row r{c->type};
        for (int32_t k = 0; k < c->parameterCount; ++k)
            r.push_back(c->parameters[k]);
        rows.push_back(r);
    }
    return rows;
}

// CreateCommand allocates the type in r[0] and AppendCommand hands the command to the interpreter.
// A row must not hold more values than the command has parameter slots.
void Add(TTH_INTERPRETER& in, Row r)
{
    TTH_COMMAND* c = in.CreateCommand(r[0]);
    for (size_t k = 1; k < r.size(); ++k)
        c->parameters[k - 1] = r[k];
    in.AppendCommand(c);
}

} // namespace

TEST(HintOrder, SortRanksAndDependencies)
{
    TTH_INTERPRETER in;
    Add(in, {23, 4, 1, 9, 9});
    Add(in, {3, 5, 7, -1, 0});
    Add(in, {8, 2, 0});
    Add(in, {13, 9, 7, 1, -1});
    Add(in, {3, 2, 5, -1, 0});
    Add(in, {20, 2, 1, 9, 9});
    Add(in, {7, 2, 0});
    Add(in, {22, 4, 1, 9, 9});
    in.SortCommands();
    // Link 2 to 5 was added after link 5 to 7 but has to run first, because 5 must be in place
    // before 7 is measured from it. The align of point 2 and its delta precede both, and type 13
    // waits for point 7. The vertical align follows the horizontal commands, and types 22 and 23
    // come last.
    EXPECT_EQ(Rows(in), (std::vector<Row>{
                            {7, 2, 0},
                            {20, 2, 1, 9, 9},
                            {3, 2, 5, -1, 0},
                            {3, 5, 7, -1, 0},
                            {13, 9, 7, 1, -1},
                            {8, 2, 0},
                            {22, 4, 1, 9, 9},
                            {23, 4, 1, 9, 9},
                        }));

    // A cycle of links still gives every command once.
    TTH_INTERPRETER cycle;
    Add(cycle, {4, 1, 2, -1, 0});
    Add(cycle, {4, 2, 1, -1, 0});
    // Neither link can satisfy its dependency first, so the sort must break the cycle without
    // looping, dropping or repeating a command.
    cycle.SortCommands();
    EXPECT_EQ(cycle.GetCount(), 2);
}

TEST(HintOrder, DeltaNormalisation)
{
    struct Case
    {
        std::vector<Row> in, out;
    };
    // Deltas of one type, point and shift merge when their size ranges adjoin: 9, 10 and 11 to 12
    // give 9 to 12, while a gap at 11 keeps two ranges. Where sizes collide, the larger shift of
    // the same sign wins (-5 over -2, 5 over 2), and with mixed signs the negative one wins in
    // either order. A zero shift is dropped, and deltas of one type are ordered by point.
    const Case cases[] = {
        {{{21, 3, 3, 9, 12}}, {{21, 3, 3, 9, 12}}},
        {{{21, 3, 3, 9, 9}, {21, 3, 3, 10, 10}, {21, 3, 3, 11, 12}}, {{21, 3, 3, 9, 12}}},
        {{{20, 5, -2, 10, 10}, {20, 5, -5, 10, 10}}, {{20, 5, -5, 10, 10}}},
        {{{20, 5, 2, 10, 10}, {20, 5, 5, 10, 10}}, {{20, 5, 5, 10, 10}}},
        {{{20, 5, -2, 10, 10}, {20, 5, 5, 10, 10}}, {{20, 5, -2, 10, 10}}},
        {{{22, 1, 3, 9, 9}, {22, 1, 3, 10, 10}, {22, 1, 3, 12, 12}}, {{22, 1, 3, 9, 10}, {22, 1, 3, 12, 12}}},
        {{{8, 1, 0}, {23, 1, 0, 9, 12}, {7, 2, 0}}, {{8, 1, 0}, {7, 2, 0}}},
        {{{21, 2, 1, 9, 9}, {8, 1, 0}, {21, 1, 1, 9, 9}}, {{21, 1, 1, 9, 9}, {21, 2, 1, 9, 9}, {8, 1, 0}}},
        // A range over every size normalises without a command per size.
        {{{21, 2, 1, INT32_MIN, INT32_MAX}, {21, 2, -1, 0, 0}},
         {{21, 2, -1, 0, 0}, {21, 2, 1, INT32_MIN, -1}, {21, 2, 1, 1, INT32_MAX}}},
    };
    for (const Case& c : cases) {
        TTH_INTERPRETER in;
        for (const Row& r : c.in)
            Add(in, r);
        in.NormaliseDeltas();
        EXPECT_EQ(Rows(in), c.out);
    }
}

TEST(HintOrder, StoreProgramWritesOnlyAChange)
{
    auto g = MakeHintGlyph({{NODE_MOVE, 0, 0}, {NODE_LINE, 100, 0}}, 200);
    TTH_INTERPRETER in;
    Add(in, {8, 1, 0});
    Add(in, {7, 0, 0});
    // The result is 1 when the bytes were replaced and 0 when they already matched. The unchanged
    // pointer below shows that the second call did not even allocate a new buffer.
    EXPECT_EQ(in.StoreProgram(g.get()), 1);
    ASSERT_NE(g->hintingBytes, nullptr);
    const std::vector<uint8_t> stored(g->hintingBytes, g->hintingBytes + g->hintingSize);
    const uint8_t* before = g->hintingBytes;
    EXPECT_EQ(in.StoreProgram(g.get()), 0);
    EXPECT_EQ(g->hintingBytes, before);
    EXPECT_EQ(stored, (std::vector<uint8_t>{141, 7, 139, 139, 8, 140, 139, 139, 139, 139}));

    TTH_INTERPRETER back;
    back.SetGlyph(g.get(), nullptr);
    ASSERT_EQ(back.LoadProgram(), 1);
    EXPECT_EQ(Rows(back), (std::vector<Row>{{7, 0, 0}, {8, 1, 0}}));
    // A stored program naming a point the outline lacks is refused.
    Add(in, {8, 9, 0});
    in.StoreProgram(g.get());
    // Storing does not check point numbers. It is LoadProgram that finds point 9 out of range,
    // sets the error flag and also empties the two commands that back held before.
    EXPECT_EQ(g->flags & TTH_INTERPRETER::kGlyphHintError, 0u);
    EXPECT_EQ(back.LoadProgram(), 0);
    EXPECT_EQ(back.GetCount(), 0);
    EXPECT_NE(g->flags & TTH_INTERPRETER::kGlyphHintError, 0u);
}

TEST(HintOrder, ZonesAndStems)
{
    auto font = MakeHintFont(1000);
    font->tt.bottomZones.push_back(ZONE{0, 15, ""});
    ZONE top{};
    top.position = 500;
    top.width = 20;
    font->tt.topZones.push_back(top);
    STEM h{}, v{};
    h.width = 80;
    v.width = 90;
    font->tt.horizontalStems = {h};
    font->tt.verticalStems = {v};
    auto g = MakeHintGlyph({{NODE_MOVE, 0, 0}, {NODE_LINE, 90, 0}, {NODE_LINE, 90, 510}, {NODE_LINE, 0, 300}}, 200);
    TTH_INTERPRETER in;
    in.SetFontAndGlyph(g.get(), font.get());
    // The bottom zone covers -15 to 0, and two units of slack on either side extend that to -17
    // and 2.
    for (int32_t y = -17; y <= 2; ++y)
        EXPECT_EQ(in.FindZoneAt(y), 0) << y;
    EXPECT_EQ(in.FindZoneAt(3), -1);
    EXPECT_EQ(in.FindZoneAt(-18), -1);
    // Indices count on from the bottom zones, so the first top zone is 1 here. 521 is within the
    // slack above 520.
    EXPECT_EQ(in.FindZoneAt(521), 1);

    EXPECT_EQ(in.FindStemForLink(1, 0, 1), 0);  // 90 units: the vertical stem
    EXPECT_EQ(in.FindStemForLink(0, 1, 2), -1); // 510 units: more than twice the 80
    // A stem is accepted up to twice its width: 150 is below 2 * 80 = 160, and 170 is above it.
    EXPECT_EQ(in.FindNearestStem(0, 0, 150), 0);
    EXPECT_EQ(in.FindNearestStem(0, 0, 170), -1);

    in.SetPPEM(20);
    Add(in, {1, 2, 0});  // y 510 lies in the top zone
    Add(in, {1, 3, 0});  // y 300 lies in none
    Add(in, {2, 0, 3});  // zone 3 corrected to 0
    Add(in, {3, 0, 1, 5, 0});
    in.RevalidateZoneAligns();
    in.ReassignLinkStems();
    // Point 3 lies in no zone, so its align turns into type 8. Point 0 at y 0 gets bottom zone 0
    // in place of the missing 3, and the 90 unit link gets vertical stem 0 in place of 5. The
    // order stays as added.
    EXPECT_EQ(Rows(in), (std::vector<Row>{{1, 2, 0}, {8, 3, 0}, {2, 0, 0}, {3, 0, 1, 0, 0}}));
}

TEST(HintNodes, DistancesAndShapes)
{
    // A square of 4 nodes with a closing repeat, then a contour with a curve point.
    auto g = MakeHintGlyph({{NODE_MOVE, 0, 0},
                            {NODE_LINE, 100, 3},
                            {NODE_LINE, 100, 100},
                            {NODE_LINE, 0, 100},
                            {NODE_LINE, 0, 0},
                            {NODE_MOVE, 200, 0},
                            {NODE_QCURVE, 300, 0},
                            {NODE_LINE, 300, 100},
                            {NODE_QCURVE, 300, 200}},
                           400);
    // Within a contour the shorter way round counts, so 0 and 4 are neighbours. Between contours
    // it is the plain difference of the indices.
    EXPECT_EQ(NodeDistance(*g, 0, 4), 1);
    EXPECT_EQ(NodeDistance(*g, 1, 3), 2);
    EXPECT_EQ(NodeDistance(*g, 2, 2), 0);
    EXPECT_EQ(NodeDistance(*g, 3, 5), 2);
    EXPECT_EQ(NodeDistance(*g, 0, 8), 8);
    EXPECT_EQ(PreviousNode(*g, 0, 0, 4), 3); // the closing node is skipped
    EXPECT_EQ(NextNode(*g, 3, 0, 4), 0);

    EXPECT_EQ(IsNearlyAxisAligned(*g, 0, 0, 4, 0), 1); // the bottom edge rises 3 in 100
    EXPECT_EQ(IsNearlyAxisAligned(*g, 0, 0, 4, 1), 1); // and the left edge is vertical
    EXPECT_EQ(IsNearlyAxisAligned(*g, 6, 5, 8, 0), 0); // off-curve
    EXPECT_EQ(HasCloseNeighbours(*g, 7, 5, 8), 1);
    EXPECT_EQ(HasCloseNeighbours(*g, 2, 0, 4), 0);

    TTH_COMMAND_DOUBLELINKV dl(1, 3, -1);
    EXPECT_EQ(DoubleLinkVNear(dl, *g, 5, 2, SPOINT{0, 100}, SPOINT{}, 4), 2);
    EXPECT_EQ(DoubleLinkVNear(dl, *g, 5, 0, SPOINT{0, 3}, SPOINT{}, 4), 1);
    // y 10 is close to neither end of the link, which lie at y 3 and y 100.
    EXPECT_EQ(DoubleLinkVNear(dl, *g, 1, 0, SPOINT{0, 10}, SPOINT{}, 4), 0);
    TTH_COMMAND_DOUBLELINKH dh(0, 1, -1);
    EXPECT_EQ(DoubleLinkHNear(dh, *g, 0, 2, SPOINT{100, 0}, SPOINT{}, 4), 1);
    // The arguments are those of the call above, but a vertical link must not match in the
    // horizontal test.
    EXPECT_EQ(DoubleLinkHNear(dl, *g, 0, 2, SPOINT{100, 0}, SPOINT{}, 4), 0);
}
