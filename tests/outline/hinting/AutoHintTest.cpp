// Automatic hinting of hand-built o, n, m and H glyphs: the programs the
// rules give, stems at least one pixel wide at 9 to 24 ppem, and an m that
// stays symmetric.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "HintTestSupport.h"
#include "outline/engine/GLYPHHINTS.h"
#include "outline/hinting/AutoHint.h"
#include "outline/hinting/TTH_INTERPRETER.h"

namespace {

using Row = std::vector<int32_t>;

// Flattens the program into rows of type code followed by parameters, so that one vector
// comparison checks commands, operands and order together.
std::vector<Row> Rows(const TTH_INTERPRETER& in)
{
    std::vector<Row> rows;
    for (int32_t i = 0; i < in.GetCount(); ++i) {
        const TTH_COMMAND* c = in.GetCommand(i);
        Row r{c->type};
        // The command's own count bounds the copy, so rows differ in length: a zone alignment
        // gives three numbers, a single link five.
        for (int32_t k = 0; k < c->parameterCount; ++k)
            r.push_back(c->parameters[k]);
        rows.push_back(r);
    }
    return rows;
}

// The shared font of these tests. Rows name its zones and stems by index, so reordering these
// lists changes the expected numbers.
std::unique_ptr<FONT> LatinFont()
{
    auto f = MakeHintFont(1000);
    ZONE baseline, xHeight, cap;
    baseline.position = 0;
    baseline.width = 15;
    xHeight.position = 500;
    xHeight.width = 15;
    cap.position = 700;
    cap.width = 15;
    f->tt.bottomZones = {baseline};
    // Top and bottom zones are numbered separately: top zone 0 is the x-height, top zone 1 the
    // capital height, and the baseline is bottom zone 0.
    f->tt.topZones = {xHeight, cap};
    STEM h, v;
    h.width = 80;
    v.width = 90;
    f->tt.horizontalStems = {h};
    f->tt.verticalStems = {v};
    return f;
}

// Gives the glyph its stem hints as pairs of position and width. A negative width marks a single
// edge instead of a stem: the tests use -21 for a bottom edge and -20 for a top edge.
void Hints(GLYPH& g, std::vector<ITEM4A> horizontal, std::vector<ITEM4A> vertical)
{
    g.hints = new GLYPHHINTS(1);
    g.hints->horizontal = std::move(horizontal);
    g.hints->vertical = std::move(vertical);
}

// Pixel widths of pairs of points along one axis at every size from 9 to 24.
void ExpectStemsOfAPixel(TTH_INTERPRETER& in, std::vector<std::pair<int32_t, int32_t>> xPairs,
                         std::vector<std::pair<int32_t, int32_t>> yPairs)
{
    for (int32_t size = 9; size <= 24; ++size) {
        // The program has to run at this size before Current is read. Coordinates are in 1/64
        // pixel, so 64 in the checks below is one whole pixel.
        in.Run(size, 1);
        for (auto [a, b] : xPairs)
            EXPECT_GE(std::abs(in.Current(b).x - in.Current(a).x), 64) << a << "-" << b << " at " << size;
        for (auto [a, b] : yPairs)
            EXPECT_GE(std::abs(in.Current(b).y - in.Current(a).y), 64) << a << "-" << b << " at " << size;
    }
}

// Nodes 0 to 7 are the outer contour and 8 to 15 the inner one, so every stem joins a point of one
// to a point of the other. The bottom stem, for example, runs from point 0 at y -10 to point 8 at
// y 70.
std::unique_ptr<GLYPH> LetterO()
{
    auto g = MakeHintGlyph({{NODE_MOVE, 250, -10}, {NODE_QCURVE, 460, -10}, {NODE_LINE, 460, 250}, {NODE_QCURVE, 460, 510},
                            {NODE_LINE, 250, 510}, {NODE_QCURVE, 40, 510}, {NODE_LINE, 40, 250}, {NODE_QCURVE, 40, -10},
                            {NODE_MOVE, 250, 70}, {NODE_QCURVE, 130, 70}, {NODE_LINE, 130, 250}, {NODE_QCURVE, 130, 430},
                            {NODE_LINE, 250, 430}, {NODE_QCURVE, 370, 430}, {NODE_LINE, 370, 250}, {NODE_QCURVE, 370, 70}},
                           500);
    Hints(*g, {{-10, 80}, {430, 80}}, {{40, 90}, {370, 90}});
    return g;
}

} // namespace

TEST(AutoHint, LetterO)
{
    auto font = LatinFont();
    auto g = LetterO();
    TTH_INTERPRETER in;
    in.SetFontAndGlyph(g.get(), font.get());
    in.AutoHint(g.get(), 10);
    // Types 1 and 2 align a point to a top or bottom zone, 3 and 4 link two points along x or y,
    // and 7 rounds a point along x. The overshoots at -10 and 510 lie within the 15-unit zones, so
    // points 0 and 4 get zone alignments. Point 16, one past the last node, is the glyph's left
    // side. In a link the third parameter is the stem index and the last the rounding mode, with
    // -1 for none.
    EXPECT_EQ(Rows(in), (std::vector<Row>{{2, 0, 0},
                                          {4, 0, 8, 0, -1},
                                          {1, 4, 0},
                                          {4, 4, 12, 0, -1},
                                          {7, 16, 0},
                                          {3, 16, 6, -1, 0},
                                          {3, 6, 10, 0, -1},
                                          {7, 14, 0},
                                          {3, 14, 2, 0, -1}}));
    ExpectStemsOfAPixel(in, {{6, 10}, {14, 2}}, {{0, 8}, {12, 4}});

    // With small-size deltas and a stem two pixels wide from 20 ppem the
    // curved inner bottom is pulled down while the stem is one pixel wide.
    font->tt.horizontalStems[0].thresholds = {20, 30, 40, 50, 60};
    in.AutoHint(g.get(), 10 | kAutoHintDeltas);
    const std::vector<Row> rows = Rows(in);
    // Stops the test before rows 2 and 3 are indexed if the program came out shorter.
    ASSERT_GE(rows.size(), 4u);
    // A delta row holds type, point, amount in eighths of a pixel, and first and last size. The
    // two ranges, 9 to 17 and 18 to 19, meet without a gap and end just below the threshold of 20.
    EXPECT_EQ(rows[2], (Row{21, 8, -1, 9, 17}));
    EXPECT_EQ(rows[3], (Row{21, 8, -2, 18, 19}));
    font->tt.horizontalStems[0].thresholds = {12, 30, 40, 50, 60};
    in.AutoHint(g.get(), 10 | kAutoHintDeltas);
    // With the first threshold at 12 the range ends at 11, which shows that the last size follows
    // the font's stem and is not fixed.
    EXPECT_EQ(Rows(in)[2], (Row{21, 8, -1, 9, 11}));
}

TEST(AutoHint, LetterN)
{
    auto font = LatinFont();
    auto g = MakeHintGlyph({{NODE_MOVE, 50, 0}, {NODE_LINE, 130, 0}, {NODE_LINE, 130, 400}, {NODE_LINE, 330, 400},
                            {NODE_LINE, 330, 0}, {NODE_LINE, 420, 0}, {NODE_LINE, 420, 500}, {NODE_LINE, 50, 500}},
                           470);
    // The left stem is 80 wide and the right one 90. They are close enough to share the font's
    // 90-unit stem, so both links below carry stem index 0.
    Hints(*g, {{0, -21}, {500, -20}}, {{50, 80}, {330, 90}});
    TTH_INTERPRETER in;
    in.SetFontAndGlyph(g.get(), font.get());
    in.AutoHint(g.get(), 10);
    // Each foot gets one baseline alignment, on points 0 and 4. The right stem starts at point 3,
    // not 4, because 3 is the first node at x 330.
    EXPECT_EQ(Rows(in), (std::vector<Row>{{2, 0, 0},
                                          {2, 4, 0},
                                          {1, 6, 0},
                                          {7, 8, 0},
                                          {3, 8, 0, -1, 0},
                                          {3, 0, 1, 0, -1},
                                          {7, 3, 0},
                                          {3, 3, 5, 0, -1}}));
    ExpectStemsOfAPixel(in, {{0, 1}, {3, 5}}, {});

    // Widths 80 and 200 differ too much: each stem gets its own double link.
    auto wide = MakeHintGlyph({{NODE_MOVE, 50, 0}, {NODE_LINE, 130, 0}, {NODE_LINE, 130, 400}, {NODE_LINE, 330, 400},
                               {NODE_LINE, 330, 0}, {NODE_LINE, 530, 0}, {NODE_LINE, 530, 500}, {NODE_LINE, 50, 500}},
                              600);
    Hints(*wide, {{0, -21}, {500, -20}}, {{50, 80}, {330, 200}});
    in.SetGlyph(wide.get(), nullptr);
    in.AutoHint(wide.get(), 10);
    const std::vector<Row> rows = Rows(in);
    EXPECT_NE(std::find(rows.begin(), rows.end(), Row{5, 0, 1, 0}), rows.end());
    // Stem -2 means that no font stem fits: 200 is too far from 90, so the link rounds the
    // measured distance, while the 80-unit stem still takes index 0.
    EXPECT_NE(std::find(rows.begin(), rows.end(), Row{5, 3, 5, -2}), rows.end());
}

TEST(AutoHint, LetterMStaysSymmetric)
{
    auto font = LatinFont();
    // Makes the font stem equal to the glyph's three 80-unit stems.
    font->tt.verticalStems[0].width = 80;
    auto g = MakeHintGlyph({{NODE_MOVE, 50, 0}, {NODE_LINE, 130, 0}, {NODE_LINE, 130, 400}, {NODE_LINE, 290, 400},
                            {NODE_LINE, 290, 0}, {NODE_LINE, 370, 0}, {NODE_LINE, 370, 400}, {NODE_LINE, 530, 400},
                            {NODE_LINE, 530, 0}, {NODE_LINE, 610, 0}, {NODE_LINE, 610, 500}, {NODE_LINE, 50, 500}},
                           660);
    Hints(*g, {{0, -21}, {500, -20}}, {{50, 80}, {290, 80}, {530, 80}});
    TTH_INTERPRETER in;
    in.SetFontAndGlyph(g.get(), font.get());
    in.AutoHint(g.get(), 10 | kAutoHintThreeStems | kAutoHintRightSide);
    const std::vector<Row> rows = Rows(in);
    // The last three links tie the stems together: 0 to 3 and 3 to 7 are both 240 units, left edge
    // to left edge, so they round alike. At 9 ppem that is 2.16 pixels, giving 2 each. Point 13 is
    // the glyph's right side, linked from the last stem's right edge at point 9.
    const std::vector<Row> expected{{2, 0, 0},          {2, 4, 0},          {2, 8, 0},           {1, 10, 0},
                                    {7, 12, 0},         {3, 12, 0, -1, 0},  {3, 0, 1, 0, -1},    {3, 7, 9, 0, -1},
                                    {3, 3, 5, 0, -1},   {3, 0, 3, -2, -1},  {3, 3, 7, -2, -1},   {3, 9, 13, -2, -1}};
    // Looks each row up anywhere in the program, so the order of the commands is left open here.
    for (const Row& r : expected)
        EXPECT_NE(std::find(rows.begin(), rows.end(), r), rows.end()) << r[0] << " " << r[1] << " " << r[2];
    // Anything more is a one-pixel delta at one size on the two inner stems' left edges.
    EXPECT_EQ(rows.size() % 2, expected.size() % 2);
    // The reverse check: whatever is not in the expected list must be a delta of eight eighths,
    // one pixel either way, whose first and last size are the same.
    for (const Row& r : rows)
        if (std::find(expected.begin(), expected.end(), r) == expected.end()) {
            EXPECT_EQ(r[0], TTH_MIDDLEDELTAH);
            EXPECT_TRUE(r[1] == 3 || r[1] == 7);
            EXPECT_EQ(std::abs(r[2]), 8);
            EXPECT_EQ(r[3], r[4]);
        }
    ExpectStemsOfAPixel(in, {{0, 1}, {3, 5}, {7, 9}}, {});
    for (int32_t size = 9; size <= 24; ++size) {
        in.Run(size, 1);
        auto x = [&in](int32_t i) { return in.Current(i).x; };
        // Compares the two white gaps, from 130 to 290 and from 370 to 530; the next two checks
        // hold the outer and middle stems to the width of the left one.
        EXPECT_EQ(x(3) - x(1), x(7) - x(5)) << size;
        EXPECT_EQ(x(1) - x(0), x(9) - x(7)) << size;
        EXPECT_EQ(x(1) - x(0), x(5) - x(3)) << size;
    }
}

TEST(AutoHint, LetterH)
{
    auto font = LatinFont();
    auto g = MakeHintGlyph({{NODE_MOVE, 50, 0}, {NODE_LINE, 140, 0}, {NODE_LINE, 140, 320}, {NODE_LINE, 360, 320},
                            {NODE_LINE, 360, 0}, {NODE_LINE, 450, 0}, {NODE_LINE, 450, 700}, {NODE_LINE, 360, 700},
                            {NODE_LINE, 360, 400}, {NODE_LINE, 140, 400}, {NODE_LINE, 140, 700}, {NODE_LINE, 50, 700}},
                           500);
    // Stems meet the first on-curve node at each edge: the bar is 2-8, the right stem 3-5.
    Hints(*g, {{320, 80}, {0, -21}, {700, -20}}, {{50, 90}, {360, 90}});
    TTH_INTERPRETER in;
    in.SetFontAndGlyph(g.get(), font.get());
    in.AutoHint(g.get(), 10);
    // Capital tops use top zone 1, and the bar becomes a double link, type 6. The bar splits the
    // inner edges of both stems, so the last two rows tie the upper part to the lower: points 1
    // and 9 share x 140. Stem -1 keeps their distance of 0 exactly, where -2 would force at least
    // a pixel and bend the edge.
    EXPECT_EQ(Rows(in), (std::vector<Row>{{2, 0, 0},
                                          {2, 4, 0},
                                          {1, 6, 1},
                                          {1, 10, 1},
                                          {6, 2, 8, 0},
                                          {7, 12, 0},
                                          {3, 12, 0, -1, 0},
                                          {3, 0, 1, 0, -1},
                                          {7, 3, 0},
                                          {3, 3, 5, 0, -1},
                                          {3, 1, 9, -1, -1},
                                          {3, 3, 7, -1, -1}}));
    ExpectStemsOfAPixel(in, {{0, 1}, {3, 5}}, {{2, 8}});

    // Stored, the program is sorted and reads back the same.
    EXPECT_EQ(in.StoreProgram(g.get()), 1);
    TTH_INTERPRETER back;
    back.SetFontAndGlyph(g.get(), font.get());
    // Reads the program from the glyph itself, so StoreProgram has to come first. The count
    // checked next is the 12 rows listed above.
    EXPECT_EQ(back.LoadProgram(), 1);
    EXPECT_EQ(back.GetCount(), 12);
}

TEST(AutoHint, NothingWithoutHintsOrWithAMarkedContour)
{
    auto font = LatinFont();
    auto g = MakeHintGlyph({{NODE_MOVE, 0, 0}, {NODE_LINE, 100, 0}, {NODE_LINE, 100, 100}}, 200);
    TTH_INTERPRETER in;
    in.SetFontAndGlyph(g.get(), font.get());
    // Puts one command in beforehand, so the counts of 1 below show that a call with nothing to do
    // leaves the existing program in place instead of clearing it.
    in.AppendCommand(in.CreateCommand(TTH_ALIGNV));
    in.AutoHint(g.get(), 10);
    EXPECT_EQ(in.GetCount(), 1);
    Hints(*g, {{0, -21}}, {});
    uint8_t* first = g->GetNode(0);
    // Adds the mark to the first node's header and keeps its other bits, so the node's kind is
    // unchanged.
    Node::SetHeader(first, static_cast<uint16_t>(Node::Header(first) | kContourMark));
    in.AutoHint(g.get(), 10);
    EXPECT_EQ(in.GetCount(), 1);
}

TEST(AutoHint, CentringDeltasAndTheRightSideBearing)
{
    auto font = LatinFont();
    // Without font stems the 80-unit stem cannot match an index, so its double link carries -2.
    font->tt.verticalStems.clear();
    // A box from 0 to 500 (centre 250) and a round stem with edges at 300 and 380.
    auto g = MakeHintGlyph({{NODE_MOVE, 0, 0}, {NODE_LINE, 10, 0}, {NODE_LINE, 10, 500}, {NODE_LINE, 0, 500},
                            {NODE_MOVE, 490, 0}, {NODE_LINE, 500, 0}, {NODE_LINE, 500, 10},
                            {NODE_MOVE, 300, 250}, {NODE_QCURVE, 300, 400}, {NODE_QCURVE, 380, 400}, {NODE_LINE, 380, 250},
                            {NODE_QCURVE, 380, 100}, {NODE_QCURVE, 300, 100}},
                           450);
    Hints(*g, {}, {{300, 80}});
    TTH_INTERPRETER in;
    in.SetFontAndGlyph(g.get(), font.get());
    in.AutoHint(g.get(), 10 | kAutoHintDeltas | kAutoHintRightSide);
    // Points 7 and 10 are the stem's edges at 300 and 380. The positive deltas move point 7 to the
    // right, by two eighths from 9 to 21 ppem and three at 22 and 23. The last row links the right
    // edge to point 14, the glyph's right side after 13 nodes.
    EXPECT_EQ(Rows(in), (std::vector<Row>{{5, 7, 10, -2}, {20, 7, 2, 9, 21}, {20, 7, 3, 22, 23}, {3, 10, 14, -2, -1}}));
}

TEST(AutoHint, ClosingInterpolationOfCorners)
{
    auto font = LatinFont();
    auto g = MakeHintGlyph({{NODE_MOVE, 400, 0}, {NODE_LINE, 0, 300}, {NODE_LINE, 400, 600}}, 450);
    Hints(*g, {{0, -21}, {600, -20}}, {});
    TTH_INTERPRETER in;
    in.SetFontAndGlyph(g.get(), font.get());
    in.AutoHint(g.get(), 10);
    // The edge at 0 lies in the baseline zone, but 600 is in neither top zone (500 and 700), so
    // point 2 is just rounded along y with type 8.
    EXPECT_EQ(Rows(in), (std::vector<Row>{{2, 0, 0}, {8, 2, 0}}));
    in.AutoHint(g.get(), 10 | kAutoHintInterpolate);
    // The extra bit adds type 14 for the corner the edge hints do not reach: point 1 at y 300 is
    // placed between points 0 and 2, with no rounding of its own.
    EXPECT_EQ(Rows(in), (std::vector<Row>{{2, 0, 0}, {8, 2, 0}, {14, 1, 0, 2, -1}}));
}

TEST(AutoHint, NestedStemIsInterpolatedInsideTheOuterOne)
{
    auto font = LatinFont();
    font->tt.verticalStems.clear();
    auto g = MakeHintGlyph({{NODE_MOVE, 150, 0}, {NODE_LINE, 310, 0}, {NODE_LINE, 310, 100}, {NODE_LINE, 150, 100},
                            {NODE_MOVE, 200, 200}, {NODE_LINE, 260, 200}, {NODE_LINE, 260, 300}, {NODE_LINE, 200, 300}},
                           400);
    Hints(*g, {}, {{150, 160}, {200, 60}});
    TTH_INTERPRETER in;
    in.SetFontAndGlyph(g.get(), font.get());
    in.AutoHint(g.get(), 10 | kAutoHintNested);
    // The outer stem, 150 to 310, comes first because the interpolation uses its moved edges.
    // Point 4 at 200 is placed 50/160 of the way from point 0 to point 1 and rounded, then point 5
    // is linked from it.
    EXPECT_EQ(Rows(in), (std::vector<Row>{{5, 0, 1, -2}, {13, 4, 0, 1, 0}, {3, 4, 5, -2, -1}}));
    // Without the bit each stem is a double link of its own.
    in.AutoHint(g.get(), 10);
    EXPECT_EQ(Rows(in), (std::vector<Row>{{5, 0, 1, -2}, {5, 4, 5, -2}}));
}
