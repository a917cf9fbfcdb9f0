// The hinting simulator: rounding, the commands' execution, scaling of
// points, zones and stems, the interpolation of untouched points, program
// queries and order, and the text dump.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "HintTestSupport.h"
#include "outline/hinting/TTH_INTERPRETER.h"
#include "outline/hinting/TTH_TYPED_COMMANDS.h"

namespace fs = std::filesystem;

namespace {

// An interpreter whose points are set directly (26.6, already at a size).
struct Bench
{
    TTH_INTERPRETER in;

    // Setting ppem directly avoids SetPPEM, which would scale points from a glyph. The points form
    // one contour without phantom points, and size 10 decides which delta ranges apply.
    explicit Bench(std::initializer_list<std::pair<int32_t, int32_t>> points)
    {
        in.ppem = 10;
        for (auto [x, y] : points) {
            TTH_POINT* p = in.currentPoints.AppendItems(nullptr, 1);
            p->x = x;
            p->y = y;
            // AppendItems has already raised the count, so 1 means the point just added is the
            // first and starts the contour.
            p->kind = in.currentPoints.count == 1 ? TTH_POINT::kStart : TTH_POINT::kOnCurve;
        }
        // The references keep the starting positions. A test that changes P(i) afterwards moves
        // the point away from its reference, which links and interpolations rely on to measure the
        // original distances.
        in.referencePoints.Assign(in.currentPoints);
    }
    TTH_POINT& P(int32_t i) { return in.currentPoints.data[i]; }
};

// Binary mode keeps line ends as they are, which the byte comparison of two dumps needs. A file
// that cannot be opened gives an empty string.
std::string ReadFile(const fs::path& p)
{
    std::ifstream f(p, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

// The process id keeps test runs going on at the same time from overwriting each other's files.
fs::path TempFile(const char* name)
{
    return fs::temp_directory_path() / (std::string("pm-hint-") + std::to_string(::getpid()) + "-" + name);
}

} // namespace

TEST(HintRounding, Modes)
{
    struct Case
    {
        int32_t mode, v, expected;
    };
    // In 26.6 a pixel is 64. Mode 0 takes the nearest pixel with halves away from zero (96 to 128,
    // -96 to -128), 1 goes towards zero and 2 away from it, 3 lands on pixel centres (70 to 96, 0
    // to 32) and 4 on multiples of 32 (47 to 32, 48 to 64). Negative modes change nothing, and the
    // unlisted mode 7 acts as 0. INT32_MAX must come back as it is instead of wrapping round.
    const Case cases[] = {
        {0, 95, 64},  {0, 96, 128},  {0, -96, -128}, {0, -95, -64}, {7, 96, 128},  {1, -100, -64}, {1, 127, 64},
        {2, 1, 64},   {2, -1, -64},  {2, 0, 0},      {3, 70, 96},   {3, -70, -96}, {3, 0, 32},     {4, 48, 64},
        {4, 47, 32},  {4, -48, -64}, {-1, 77, 77},   {-5, -3, -3},  {0, INT32_MAX, INT32_MAX}, {2, INT32_MIN, INT32_MIN},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RoundByMode(c.v, c.mode), c.expected) << "mode " << c.mode << " v " << c.v;
}

TEST(HintPoints, SpansRingsAndStemPlacement)
{
    TTH_POINT a, b;
    a.x = 70;
    b.x = 130;
    // 70 and 130 are about 1.1 and 2.03 pixels. Outwards they go to 1 and 3, a span of 2; inwards
    // both reach 2, a span of 0; to the nearest line they go to 1 and 2, a span of 1.
    EXPECT_EQ(a.OuterSpanX(b), 2);
    EXPECT_EQ(a.InnerSpanX(b), 0);
    EXPECT_EQ(a.GridSpanX(b), 1);

    TTH_RING ring(HPOINT{100, 0}, 64, 0);
    // A ring one pixel wide needs its centre on a half pixel for both edges to meet the grid, so
    // 100 becomes 96. At two pixels the centre belongs on a grid line, and 128 is nearer to 100
    // than 64 is.
    ring.CentreX();
    EXPECT_EQ(ring.position.x, 96);
    TTH_RING even(HPOINT{100, 0}, 128, 0);
    even.CentreX();
    EXPECT_EQ(even.position.x, 128);

    TTH_POINT s, t;
    s.x = 0;
    t.x = 200;
    // The points' middle is 100. They end one whole pixel apart around 96, the nearest pixel
    // centre, with both edges on grid lines.
    PlaceStemX(s, t, 100);
    EXPECT_EQ(s.x, 64);
    EXPECT_EQ(t.x, 128);

    // The sign comes from the first argument and the magnitude from the second. Zero counts as
    // positive, so -7 turns into 7.
    EXPECT_EQ(CopySign(-5, 7), -7);
    EXPECT_EQ(CopySign(0, -7), 7);
}

// Plain point conversions round halves down, as the rings' scaling does.
TEST(HintPoints, ScaleAndFixedPointConversions)
{
    struct Case
    {
        HPOINT p;
        int32_t a, b;
        HPOINT expected;
    };
    // The first number divides and the second multiplies: 10 * 3 / 4 is 7.5. Results beyond the 32
    // bit range are held at its ends, as the last case shows.
    const Case cases[] = {
        {{10, -10}, 4, 3, {7, -8}},    // 7.5 and -7.5 go down
        {{3, 5}, 2, 1, {1, 2}},        // 1.5 and 2.5 go down
        {{-3, -5}, 2, 1, {-2, -3}},    // -1.5 and -2.5 go down too
        {{100, 200}, 0, 7, {100, 200}}, // no scale for a = 0
        {{INT32_MAX, INT32_MIN}, 1, 2, {INT32_MAX, INT32_MIN}},
    };
    for (const Case& c : cases) {
        const HPOINT r = c.p.ScaleBy(c.a, c.b);
        EXPECT_EQ(r.x, c.expected.x) << c.p.x << " * " << c.b << " / " << c.a;
        EXPECT_EQ(r.y, c.expected.y) << c.p.y << " * " << c.b << " / " << c.a;
    }
    const HPOINT whole = HPOINT{96, -96}.From26();
    const HPOINT half = HPOINT{32, 33}.From26();
    EXPECT_EQ(whole.x, 1);  // 1.5 -> 1
    EXPECT_EQ(whole.y, -2); // -1.5 -> -2
    EXPECT_EQ(half.x, 0);
    EXPECT_EQ(half.y, 1);
    const DPOINT_XY d = HPOINT{96, -16}.To26Double();
    EXPECT_DOUBLE_EQ(d.x, 1.5);
    EXPECT_DOUBLE_EQ(d.y, -0.25);

    TTH_RING ring(HPOINT{3, -3}, 64, 0);
    ring.ScalePosition(2, 1);
    EXPECT_EQ(ring.position.x, 1);
    EXPECT_EQ(ring.position.y, -2);
}

TEST(HintExecution, SingleLinks)
{
    // Stem -1 keeps the exact distance, then the child's rounding applies.
    Bench b({{0, 0}, {100, 0}});
    TTH_COMMAND_SINGLELINKH exact(0, 1, -1, -1);
    // The parent moves after the references were copied, so the link still measures the original
    // 100 and puts the child at 10 + 100. Only the child counts as touched.
    b.P(0).x = 10;
    exact.Execute(b.in);
    EXPECT_EQ(b.P(1).x, 110);
    EXPECT_TRUE(b.P(1).IsTouchedX());
    EXPECT_FALSE(b.P(0).IsTouchedX());

    // Stem -2: a distance of 20 becomes one pixel.
    Bench c({{0, 0}, {20, 0}});
    TTH_COMMAND_SINGLELINKH pixel(0, 1, -2, -1);
    pixel.Execute(c.in);
    EXPECT_EQ(c.P(1).x, 64);

    // A stem of 2 pixels takes 190 but not 197 (which rounds to 192).
    for (auto [d, expected] : {std::pair{190, 128}, std::pair{197, 192}, std::pair{-190, -128}}) {
        // 190 is 62 away from the stem's 128 and 197 is 69 away, so the first takes the stem and
        // the second is rounded by itself. With -190 the sign is kept and the child stays below
        // its parent.
        Bench s({{0, 0}, {0, d}});
        *s.in.hStemsPx.AppendItems(nullptr, 1) = 2;
        TTH_COMMAND_SINGLELINKV link(0, 1, 0, -1);
        link.Execute(s.in);
        EXPECT_EQ(s.P(1).y, expected) << d;
        EXPECT_TRUE(s.P(1).IsTouchedY());
    }
}

TEST(HintExecution, DoubleLinkMovesTheLessMovedPoint)
{
    Bench b({{100, 0}, {300, 0}});
    TTH_COMMAND_DOUBLELINKH link(0, 1, -1);
    link.Execute(b.in);
    EXPECT_EQ(b.P(1).x, 320);
    EXPECT_EQ(b.P(0).x, 128);
    EXPECT_TRUE(b.P(0).IsTouchedX() && b.P(1).IsTouchedX());
}

TEST(HintExecution, DeltasAlignsAndInterpolations)
{
    Bench b({{0, 100}, {0, 200}});
    // Shifts count eighths of a pixel, so -4 is -32 and 100 becomes 68. Size 10 lies in 9 to 12,
    // but not in the 11 to 12 of the next delta, which neither moves nor touches its point.
    TTH_COMMAND_MIDDLEDELTAV inside(0, -4, 9, 12);
    inside.Execute(b.in);
    EXPECT_EQ(b.P(0).y, 68);
    EXPECT_TRUE(b.P(0).IsTouchedY());
    TTH_COMMAND_MIDDLEDELTAV outside(1, -4, 11, 12);
    outside.Execute(b.in);
    EXPECT_EQ(b.P(1).y, 200);
    EXPECT_FALSE(b.P(1).IsTouchedY());
    // The slots are point, shift, first size and last size. A final delta moves the point by 3 * 8
    // = 24 but leaves it untouched, unlike a middle delta.
    TTH_COMMAND_FINALDELTAV final;
    final.parameters[0] = 1;
    final.parameters[1] = 3;
    final.parameters[2] = final.parameters[3] = 10;
    final.Execute(b.in);
    EXPECT_EQ(b.P(1).y, 224);
    EXPECT_FALSE(b.P(1).IsTouchedY());

    // A zone of width 0 places the point at its position.
    Bench z({{0, 600}});
    *z.in.topZonesPx.AppendItems(nullptr, 1) = HINTZONE{640, 0};
    TTH_COMMAND_ALIGNTOP top(0, 0);
    top.Execute(z.in);
    EXPECT_EQ(z.P(0).y, 640);
    EXPECT_TRUE(z.P(0).IsTouchedY());

    // Equal references: below them the point moves with the first, else the second.
    Bench i({{50, 0}, {100, 0}, {100, 0}, {150, 0}});
    // Both references started at 100 but now stand at 110 and 130. Point 0 started below them and
    // moves by the first one's 10, point 3 started above them and moves by the second one's 30.
    i.P(1).x = 110;
    i.P(2).x = 130;
    TTH_COMMAND_INTERPOLATEH below(0, 1, 2, -1), above(3, 1, 2, -1);
    below.Execute(i.in);
    above.Execute(i.in);
    EXPECT_EQ(i.P(0).x, 60);
    EXPECT_EQ(i.P(3).x, 180);
}

TEST(HintExecution, OutOfRangeIndicesStayInsideTheArrays)
{
    Bench b({{10, 10}, {20, 20}});
    // Each command names a point, stem or zone that the arrays lack, or a shift too large for 32
    // bits. They must neither write outside the two points nor make the list grow.
    TTH_COMMAND_SINGLELINKH far(0, 1000000, 99, 0);
    TTH_COMMAND_DOUBLELINKV both(-5, INT32_MAX, 3);
    TTH_COMMAND_INTERPOLATEH ih(INT32_MIN, -1, 7, 0);
    TTH_COMMAND_ALIGNTOP top(1, 44);
    TTH_COMMAND_MIDDLEDELTAH big(0, INT32_MAX, 0, 100);
    for (TTH_COMMAND* c : std::initializer_list<TTH_COMMAND*>{&far, &both, &ih, &top, &big}) {
        b.in.AppendCommand(c);
    }
    // Interpolation runs here before any command has touched a point, so it also has to cope with
    // a contour that gives it nothing to follow.
    b.in.InterpolateUntouchedX();
    for (TTH_COMMAND* c : std::initializer_list<TTH_COMMAND*>{&far, &both, &ih, &top, &big})
        c->Execute(b.in);
    EXPECT_EQ(b.in.currentPoints.count, 2);
    EXPECT_EQ(b.P(0).x, INT32_MAX); // the delta saturates
    EXPECT_EQ(b.P(1).y, 0);         // a missing zone rounds to the grid
    b.in.commands.count = 0;        // the commands live on the stack
}

TEST(HintSimulator, PointsZonesAndStemsAtASize)
{
    auto font = MakeHintFont(1000);
    font->tt.bottomZones.push_back(ZONE{-15, 15, ""});
    ZONE top{};
    top.position = 240;
    top.width = 20;
    font->tt.topZones.push_back(top);
    STEM plain{};
    plain.width = 80;
    STEM thresholds{};
    thresholds.width = 80;
    thresholds.thresholds = {20, 30, 40, 50, 60};
    font->tt.horizontalStems = {plain, thresholds};
    auto g = MakeHintGlyph({{NODE_MOVE, 455, 0}, {NODE_QCURVE, 500, 100}, {NODE_LINE, 455, 200}, {NODE_LINE, 300, 100}}, 600);

    TTH_INTERPRETER in;
    in.SetFontAndGlyph(g.get(), font.get());
    // Four nodes and two phantom points. Reference coordinates are font units times 64, and the
    // last phantom point carries the advance of 600.
    ASSERT_EQ(in.referencePoints.count, 6);
    EXPECT_EQ(in.referencePoints.data[0].kind, 17);
    EXPECT_EQ(in.referencePoints.data[1].kind, 2);
    EXPECT_EQ(in.referencePoints.data[2].kind, 1);
    EXPECT_EQ(in.referencePoints.data[4].kind, 17);
    EXPECT_EQ(in.referencePoints.data[5].kind, 17);
    EXPECT_EQ(in.referencePoints.data[5].x, 600 * 64);
    EXPECT_EQ(in.referencePoints.data[5].y, -20 * 64);

    in.SetPPEM(10);
    // 455 units at 10 pixels per em of 1000 are 4.55 pixels, or 291.2 in 26.6.
    EXPECT_EQ(in.currentPoints.data[0].x, 291);
    EXPECT_EQ(in.bottomZonesPx.data[0].position, 0);
    EXPECT_EQ(in.bottomZonesPx.data[0].width, 0);
    EXPECT_EQ(in.topZonesPx.data[0].position, 128); // 2.4 pixels
    // Zone numbers run through the bottom zones first, so the only top zone is 1. The correction,
    // in eighths of a pixel, is added to the position already rounded, and the sum is rounded
    // again: 128 + 32 = 160 goes up to 192, while 128 + 24 = 152 falls back to 128.
    font->tt.zoneDeltas.push_back(ZONEDELTA{1, 10, 4});
    // Corrections are read when the size is set, so a changed one takes effect only after another
    // SetPPEM, even at the same size.
    in.SetPPEM(10);
    EXPECT_EQ(in.topZonesPx.data[0].position, 192);
    font->tt.zoneDeltas[0].delta = 3;
    in.SetPPEM(10);
    EXPECT_EQ(in.topZonesPx.data[0].position, 128);

    // The plain stem is scaled: 80 units are 0.96 pixels at 12 and 1.52 at 19, which round to 1
    // and 2. The thresholds name the sizes where 2, 3, 4, 5 and 6 pixels begin, so 19 still gives
    // 1, 20 gives 2 and 50 gives 5. At 100, well past the last threshold, the width is the scaled
    // 8.
    for (auto [size, plainPx, thresholdPx] : {std::tuple{12, 1, 1}, std::tuple{19, 2, 1}, std::tuple{20, 2, 2},
                                              std::tuple{49, 4, 4}, std::tuple{50, 4, 5}, std::tuple{100, 8, 8}}) {
        in.SetPPEM(size);
        EXPECT_EQ(in.hStemsPx.data[0], plainPx) << size;
        EXPECT_EQ(in.hStemsPx.data[1], thresholdPx) << size;
    }
}

TEST(HintSimulator, UntouchedPointsFollowTheTouchedOnes)
{
    auto g = MakeHintGlyph({{NODE_MOVE, 0, 0}, {NODE_LINE, 100, 0}, {NODE_LINE, 100, 100}, {NODE_LINE, 0, 100},
                            {NODE_MOVE, 200, 0}, {NODE_LINE, 300, 0}, {NODE_LINE, 300, 100}},
                           400);
    TTH_INTERPRETER in;
    in.SetFontAndGlyph(g.get(), nullptr);
    // One touched point: its whole contour moves with it.
    in.AppendCommand(new TTH_COMMAND_MIDDLEDELTAH(2, 3, 0, 1000));
    // At 1000 pixels per em one unit is one pixel, so the scaled points equal the references and
    // what differs is due to hinting. The shift of 3 is 24 in 26.6.
    in.Run(1000, 0);
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_EQ(in.currentPoints.data[i].x, in.referencePoints.data[i].x + 24) << i;
    // The second contour has no touched point and must stay put, and so must the two phantom
    // points at 7 and 8.
    for (int32_t i = 4; i < 9; ++i)
        EXPECT_EQ(in.currentPoints.data[i].x, in.referencePoints.data[i].x) << i;

    // Two touched points: those between are interpolated, those outside shift.
    in.DeleteCommands();
    in.AppendCommand(new TTH_COMMAND_MIDDLEDELTAH(4, 8, 0, 1000));
    in.AppendCommand(new TTH_COMMAND_MIDDLEDELTAH(6, -8, 0, 1000));
    in.Run(1000, 0);
    EXPECT_EQ(in.currentPoints.data[4].x, 200 * 64 + 64);
    EXPECT_EQ(in.currentPoints.data[5].x, 300 * 64 - 64); // at the far edge: with point 6
    EXPECT_EQ(in.currentPoints.data[6].x, 300 * 64 - 64);
}

TEST(HintSimulator, StemFit)
{
    TTH_INTERPRETER in;
    *in.vStems.AppendItems(nullptr, 1) = 100;
    // Distances are font units times 64. A stem of 100 units fits from half to twice its width,
    // both ends included and whatever the sign: 50 and 200 keep it, 49 and -201 do not, and a
    // distance of 0 never fits. The call overwrites the index with -1 when it refuses.
    for (auto [distance, keeps] : {std::pair{100 * 64, true}, std::pair{50 * 64, true}, std::pair{49 * 64, false},
                                   std::pair{200 * 64, true}, std::pair{-201 * 64, false}, std::pair{0, false}}) {
        int32_t stem = 0;
        in.CheckVStemFit(stem, distance);
        EXPECT_EQ(stem, keeps ? 0 : -1) << distance;
    }
    int32_t none = 5;
    in.CheckVStemFit(none, 100 * 64);
    EXPECT_EQ(none, -1); // a stem the list lacks
}

TEST(HintProgram, QueriesAndOrder)
{
    TTH_INTERPRETER in;
    auto g = MakeHintGlyph({{NODE_MOVE, 0, 0}, {NODE_LINE, 10, 0}}, 20);
    in.SetGlyph(g.get(), nullptr); // 4 points with the phantom ones
    in.AppendCommand(new TTH_COMMAND_ALIGNV(1, 0));
    in.AppendCommand(new TTH_COMMAND_SINGLELINKH(0, 1, -1, 0));
    auto* fd = new TTH_COMMAND_FINALDELTAV;
    fd->parameters[0] = 3;
    in.AppendCommand(fd);
    // Point 3 is a phantom point, but the command on it is vertical and does not count. The
    // horizontal delta added further down does.
    EXPECT_EQ(in.UsesPhantomPoints(), 0);
    EXPECT_EQ(in.HasVerticalDeltas(), 1);
    in.SortCommands();
    EXPECT_EQ(in.GetCommand(0)->type, TTH_SINGLELINKH);
    EXPECT_EQ(in.GetCommand(1)->type, TTH_ALIGNV);
    EXPECT_EQ(in.GetCommand(2)->type, TTH_FINALDELTAV);
    auto* fh = new TTH_COMMAND_FINALDELTAH;
    fh->parameters[0] = 3;
    in.AppendCommand(fh);
    EXPECT_EQ(in.UsesPhantomPoints(), 1);

    TTH_COMMAND_MIDDLEDELTAH on7(7, 1, 9, 9), on3(3, 1, 9, 9);
    on7.parameters[5] = 0;
    on3.parameters[5] = 1;
    // The point number decides before slot 5 does: 7 ranks after 3 although its slot 5 holds the
    // smaller value.
    EXPECT_GT(TTH_INTERPRETER::CompareByTypeRank(&on7, &on3), 0);

    in.AppendCommand(new TTH_COMMAND_MIDDLEDELTAH(5, 2, 13, 13));
    // The delta covers size 13 alone, inside the 12 to 14 searched for. The last argument decides
    // whether that is enough: 1 accepts it, 0 does not.
    EXPECT_EQ(in.FindDeltaCommand(TTH_MIDDLEDELTAH, 5, 0, 12, 14, 1), in.GetCount() - 1);
    EXPECT_EQ(in.FindDeltaCommand(TTH_MIDDLEDELTAH, 5, 0, 12, 14, 0), -1);
    EXPECT_EQ(in.FindAlignCommand(0, 1), 1);
    // The link is the one horizontal command that moves point 1, as the align on that point is
    // vertical. Passing index 0 as the second argument takes the link out of the search, so
    // nothing is left.
    EXPECT_EQ(in.FindCommandMovingPoint(1, -1, 1), 0);
    EXPECT_EQ(in.FindCommandMovingPoint(1, 0, 1), -1);
    EXPECT_EQ(in.FindCommandReferencingPoint(1, -1, 0), 0);

    in.DeleteCommands();
    in.AppendCommand(new TTH_COMMAND_MIDDLEDELTAH(1, 1, 9, 9));
    in.AppendCommand(new TTH_COMMAND_MIDDLEDELTAV(1, 1, 9, 9));
    in.AppendCommand(new TTH_COMMAND_ALIGNH(1, 0));
    in.AppendCommand(new TTH_COMMAND_MIDDLEDELTAH(2, 1, 9, 9));
    // Two deltas in a row and one at the end check that removal skips no neighbour and reaches the
    // last command.
    in.RemoveDeltas();
    ASSERT_EQ(in.GetCount(), 1);
    EXPECT_EQ(in.GetCommand(0)->type, TTH_ALIGNH);
}

TEST(HintText, DumpLoadDumpIsByteIdentical)
{
    auto font = MakeHintFont(1000);
    font->tt.bottomZones.push_back(ZONE{0, 15, ""});
    ZONE top{};
    top.position = 700;
    top.width = 20;
    font->tt.topZones.push_back(top);
    STEM s{};
    s.width = 80;
    font->tt.horizontalStems = {s};
    s.width = 90;
    font->tt.verticalStems = {s};
    auto g = MakeHintGlyph({{NODE_MOVE, 100, 0}, {NODE_LINE, 190, 0}, {NODE_QCURVE, 190, 700}, {NODE_LINE, 100, 700}}, 290);
    TTH_INTERPRETER in;
    in.SetFontAndGlyph(g.get(), font.get());
    // Points 12 and 9 are not in the outline, yet the dump has to write them and the loader has to
    // read them back unchanged.
    in.AppendCommand(new TTH_COMMAND_ALIGNTOP(12, 0));
    in.AppendCommand(new TTH_COMMAND_SINGLELINKV(3, 9, 0, -1));
    in.AppendCommand(new TTH_COMMAND_INTERPOLATEH(2, 0, 1, 3));
    in.Run(20, 0);
    const fs::path a = TempFile("a.txt"), b = TempFile("b.txt");
    ASSERT_TRUE(in.DumpText(a));
    const std::string first = ReadFile(a);
    EXPECT_NE(first.find("6 POINTS\n100 0 17\n"), std::string::npos) << first;
    EXPECT_NE(first.find("\nAT 12 0\nSLV 3 9 0 -1\nIH 2 0 1 3\n"), std::string::npos) << first;
    EXPECT_EQ(first.substr(first.size() - 12), "\nIH 2 0 1 3\n"); // no blank line after the last section

    TTH_INTERPRETER back;
    ASSERT_EQ(back.LoadText(a), 0);
    // 190 units at size 20 are 3.8 pixels. The text keeps 4, which is 200 units, and these give 4
    // pixels again, so the second dump matches the first.
    EXPECT_EQ(back.referencePoints.data[1].x, 200 * 64); // whole pixels back in font units, x 64
    // A dump describes the points at the current size, so back needs the same size before the two
    // files can agree.
    back.SetPPEM(20);
    ASSERT_TRUE(back.DumpText(b));
    EXPECT_EQ(ReadFile(b), first);
    fs::remove(a);
    fs::remove(b);
}

TEST(HintText, LoadingNamesAndFailures)
{
    const fs::path p = TempFile("load.txt");
    auto load = [&p](const char* text) {
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // LoadText opens the file.
        std::ofstream(p, std::ios::binary) << text;
        TTH_INTERPRETER in;
        const int32_t r = in.LoadText(p);
        return std::pair{r, in.GetCount() > 0 ? in.GetCommand(0)->type : -1};
    };
    // Command names are read in either case. Below, line breaks and spaces separate words alike,
    // RGH and PGH give -3, and the unknown name XYZ gives -2.
    EXPECT_EQ(load("0 POINTS\n0 B\n0 T\n0 H\n0 V\n1 PROGRAM\nav 5 0\n"), (std::pair{0, 8}));
    EXPECT_EQ(load("0 POINTS 0 B 0 T 0 H 0 V 1 PROGRAM RGH 1 2 3 4\n").first, -3);
    EXPECT_EQ(load("0 POINTS 0 B 0 T 0 H 0 V 1 PROGRAM PGH 3\n").first, -3);
    EXPECT_EQ(load("0 POINTS 0 B 0 T 0 H 0 V 1 PROGRAM XYZ 1\n").first, -2);
    // Counts beyond the text read no further than it.
    EXPECT_EQ(load("2147483647 POINTS 1 2 17").first, 0);
    fs::remove(p);
    TTH_INTERPRETER in;
    // The file was just removed, so this is the result for one that cannot be opened.
    EXPECT_EQ(in.LoadText(p), -1);

    // An empty program ends the dump with its head line.
    in.ppem = 10;
    ASSERT_TRUE(in.DumpText(p));
    const std::string text = ReadFile(p);
    EXPECT_EQ(text.substr(text.size() - 11), "\n0 PROGRAM\n");
    fs::remove(p);
}

TEST(HintSimulator, CompositesAndMarkedContours)
{
    // A composite hints its decomposed outline: the base square moved by (100, 0).
    auto base = MakeHintGlyph({{NODE_MOVE, 0, 0}, {NODE_LINE, 50, 0}, {NODE_LINE, 50, 50}, {NODE_LINE, 0, 50}}, 60);
    auto composite = MakeHintGlyph({}, 200);
    composite->components = new std::vector<COMPONENT>();
    COMPONENT k;
    k.Reset(1);
    // The component refers to its glyph by index in the list, where 0 is base. The composite has
    // no nodes of its own, so without that list there would be nothing to hint.
    k.glyph = 0;
    k.masters[0].dx = 100;
    composite->components->push_back(k);
    std::vector<GLYPH*> glyphs{base.get(), composite.get()};
    const GLYPHLIST list(glyphs);
    TTH_INTERPRETER in;
    in.SetGlyph(composite.get(), &list);
    ASSERT_EQ(in.referencePoints.count, 6);
    EXPECT_EQ(in.referencePoints.data[0].x, 100 * 64);
    EXPECT_EQ(in.referencePoints.data[2].x, 150 * 64);
    // The advance is the composite's own 200, not the base's 60.
    EXPECT_EQ(in.referencePoints.data[5].x, 200 * 64);
    EXPECT_EQ(composite->count, 0); // the glyph itself is left as it was

    // Without a glyph list or font the components cannot be resolved: only
    // the phantom points are left, and the glyph keeps its components.
    in.SetGlyph(composite.get(), nullptr);
    EXPECT_EQ(in.referencePoints.count, 2);
    EXPECT_EQ(in.referencePoints.data[1].x, 200 * 64);
    ASSERT_NE(composite->components, nullptr);
    EXPECT_EQ(composite->components->size(), 1u);

    // Marked contours are left out when asked.
    auto two = MakeHintGlyph({{NODE_MOVE, 0, 0}, {NODE_LINE, 10, 0}, {NODE_MOVE, 50, 0}, {NODE_LINE, 60, 0}}, 100);
    uint8_t* second = two->GetNode(2);
    // The mark goes on the node that starts the contour and covers the whole of it: both nodes
    // drop out, leaving two nodes and two phantom points.
    Node::SetHeader(second, static_cast<uint16_t>(Node::Header(second) | kContourMark));
    in.excludeMarkedContours = true;
    in.SetGlyph(two.get(), nullptr);
    EXPECT_EQ(in.referencePoints.count, 4);
    // The setting is read while the glyph is taken over, so changing it calls for another
    // SetGlyph. The mark itself stays on the node.
    in.excludeMarkedContours = false;
    in.SetGlyph(two.get(), nullptr);
    EXPECT_EQ(in.referencePoints.count, 6);
}
