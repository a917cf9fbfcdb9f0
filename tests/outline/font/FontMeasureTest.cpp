// Font-wide measurements and queries; the average width against the OS/2
// xAvgCharWidth of DejaVu fonts (OS/2 version 1).
#include <gtest/gtest.h>

#include <sstream>

#include "outline/engine/CONTOUR.h"
#include "tests/outline/font/FontTestSupport.h"

using namespace fonttest;

namespace
{

// A glyph whose outline is a box from (0, bottom) to (advance, top).
GLYPH* BoxGlyph(const char* name, int32_t advance, int32_t bottom, int32_t top)
{
    // MakeGlyph has to supply the advances for master 0 already, since this line writes through
    // the index without growing the list.
    GLYPH* g = MakeGlyph(name);
    g->advances[0].x = static_cast<int16_t>(advance);
    const SPOINT pts[] = {SPOINT::Make(0, bottom), SPOINT::Make(advance, bottom), SPOINT::Make(advance, top),
                          SPOINT::Make(0, top)};
    // The first corner opens the contour with a move and the other three follow as lines. No node
    // leads back to the start, so the outline holds 4 nodes and its last edge is implied by the
    // contour being closed.
    for (int i = 0; i < 4; ++i) {
        NODEBUF node;
        node.Set(1, i == 0 ? NODE_MOVE : NODE_LINE, &pts[i]);
        g->AppendNode(node.bytes);
    }
    return g;
}

// Passes the script and its output through files in a scratch directory, because std::system
// returns only a status. A non-zero status gives an empty string, so half-written output is not
// parsed. The caller therefore sees a failed script and one that prints nothing as the same case,
// and has to reject empty text.
std::string RunPython(const std::string& script)
{
    const auto dir = cattest::ScratchDir("measure_py");
    cattest::WriteFile(dir / "s.py", script);
    const std::string cmd = "/usr/bin/python3 " + (dir / "s.py").string() + " > " + (dir / "out.txt").string();
    // std::system waits for the command, so out.txt is complete when it is opened below.
    const int rc = std::system(cmd.c_str());
    std::ifstream in(dir / "out.txt");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The text has been read in full by now; removing the directory any earlier would lose it.
    std::filesystem::remove_all(dir);
    return rc == 0 ? text : std::string();
}

} // namespace

// The script prints one header per font, "font", the stored average and the units per em, then a
// name and an advance for each glyph. The loop rebuilds a FONT from each such block and compares
// averages. Tables newer than version 2 are skipped because xAvgCharWidth is defined differently
// from version 3 on.
TEST(FontMeasure, AverageWidthEqualsOs2OfDejaVu)
{
    const std::string out = RunPython(R"py(
import glob
from fontTools.ttLib import TTFont
for path in sorted(glob.glob('/usr/share/fonts/truetype/dejavu/DejaVu*.ttf')):
    font = TTFont(path, lazy=True)
    if font['OS/2'].version > 2:
        continue
    hmtx = font['hmtx'].metrics
    print('font', font['OS/2'].xAvgCharWidth, font['head'].unitsPerEm)
    for name in font.getGlyphOrder():
        print(name, hmtx[name][0])
)py");
    ASSERT_FALSE(out.empty()) << "python3-fonttools and fonts-dejavu-core are needed";
    std::istringstream lines(out);
    std::string word;
    int32_t fonts = 0;
    std::unique_ptr<FONT> font;
    int32_t expected = 0;
    // Runs when the next header appears, at which point the previous font has all its glyphs, and
    // once more after the loop. On the first header there is no font yet, so it returns without
    // counting.
    auto check = [&]() {
        if (!font)
            return;
        font->ComputeAverageWidth(-1);
        EXPECT_EQ(font->masterValues[0].averageWidth, expected);
        ++fonts;
    };
    while (lines >> word) {
        // Headers and glyph rows share one stream of words, so a header is recognised only by this
        // word.
        if (word == "font") {
            check();
            int32_t units = 0;
            // This overwrites the expected average, which is why check() for the previous font has
            // to come first.
            lines >> expected >> units;
            font = std::make_unique<FONT>(0);
            font->info.unitsPerEm = static_cast<uint16_t>(units);
            continue;
        }
        int32_t advance = 0;
        lines >> advance;
        GLYPH* g = MakeGlyph(word.c_str());
        g->advances[0].x = static_cast<int16_t>(advance);
        font->glyphs.push_back(g);
    }
    // The last font has no header after it to trigger its comparison.
    check();
    // Keeps the test from passing when the folder holds too few fonts with an old enough OS/2
    // table.
    EXPECT_GE(fonts, 3);
}

// The mean is (500 + 600 + 701) / 3 = 600.33, stored as 600. The same call also records the widest
// advance, 701.
TEST(FontMeasure, AverageWidthWithoutSpaceIsThePlainMean)
{
    FONT font(0);
    for (const char* n : {"a", "b", "X"}) {
        GLYPH* g = MakeGlyph(n);
        g->advances[0].x = n[0] == 'a' ? 500 : n[0] == 'b' ? 600 : 701;
        font.glyphs.push_back(g);
    }
    font.ComputeAverageWidth(0);
    EXPECT_EQ(font.masterValues[0].averageWidth, 600);
    EXPECT_EQ(font.masterValues[0].maxAdvance, 701);
    FONT empty(0);
    // The preset 9 shows that an empty font has its average overwritten with 0, not left as it
    // was.
    empty.masterValues[0].averageWidth = 9;
    empty.ComputeAverageWidth(-1);
    EXPECT_EQ(empty.masterValues[0].averageWidth, 0);
}

TEST(FontMeasure, Monospaced)
{
    auto make = [](std::initializer_list<int16_t> advances) {
        auto f = std::make_unique<FONT>(0);
        for (int16_t a : advances) {
            GLYPH* g = MakeGlyph("g");
            g->advances[0].x = a;
            f->glyphs.push_back(g);
        }
        return f;
    };
    // The place of a zero advance matters: before the first real width it is passed over, but
    // after a 600 it counts as a different width. A font without glyphs counts as monospaced.
    EXPECT_EQ(make({0, 600, 600})->IsMonospaced(), 1);
    EXPECT_EQ(make({600, 0, 600})->IsMonospaced(), 0);
    EXPECT_EQ(make({})->IsMonospaced(), 1);
}

TEST(FontMeasure, PanoseWeightAndProportion)
{
    FONT font(0);
    font.info.styleFlags = 32;
    font.glyphs.push_back(BoxGlyph("M", 1100, 0, 700));
    font.glyphs.push_back(BoxGlyph("H", 700, 0, 700));
    font.ComputePanose();
    EXPECT_EQ(font.info.panose[0], 2);
    EXPECT_EQ(font.info.panose[2], 8);
    EXPECT_EQ(font.info.panose[3], 5);
    // Only the advance of M changes, from 1100 to 30; its outline keeps the old width. The step
    // from 5 to 7 thus comes from the advance, and shows that a second call replaces a value set
    // by the first.
    font.glyphs[0]->advances[0].x = 30;
    font.ComputePanose();
    EXPECT_EQ(font.info.panose[3], 7);
}

TEST(FontMeasure, ReferenceHeightsAndZones)
{
    // The top of "o" is tried twice. At 520 it lies just above the x-height of 500 and widens that
    // zone to 500..520. At 700 it is too far off to be an overshoot, so the zone closes to
    // 500..500.
    for (int32_t overshoot : {520, 700}) {
        FONT font(0);
        font.glyphs.push_back(BoxGlyph("x", 500, 0, 500));
        font.glyphs.push_back(BoxGlyph("o", 500, -10, overshoot));
        font.glyphs.push_back(BoxGlyph("H", 600, 0, 700));
        font.glyphs.push_back(BoxGlyph("p", 500, -200, 500));
        // One call with all four bits gives the four heights checked below. The x-height stays 500
        // in both rounds, although "o" rises higher than "x".
        font.MeasureReferenceHeights(0, 1 | 2 | 4 | 8);
        EXPECT_EQ(font.masterValues[0].xHeight, 500);
        EXPECT_EQ(font.masterValues[0].capHeight, 700);
        EXPECT_EQ(font.masterValues[0].descender, -200);
        EXPECT_EQ(font.masterValues[0].ascender, 750); // no b, d, l, k
        font.ComputeAlignmentZones();
        const auto zones = font.BlueZones(0);
        // Stops the test here if fewer than two pairs were made, since entries 2 and 3, the pair
        // for the x-height, are read next.
        ASSERT_GE(font.info.blueCounts[0], 4);
        EXPECT_EQ(font.masterValues[0].Value(MASTERVALUES::kBlueValues, 2), 500);
        EXPECT_EQ(font.masterValues[0].Value(MASTERVALUES::kBlueValues, 3), overshoot == 520 ? 520 : 500);
        // Two entries make one pair in the other blues, for the depth that "p" reaches.
        EXPECT_EQ(font.info.blueCounts[1], 2);
        // Already set: left alone.
        font.masterValues[0].Value(MASTERVALUES::kBlueValues, 0) = -99;
        font.ComputeAlignmentZones();
        EXPECT_EQ(font.masterValues[0].Value(MASTERVALUES::kBlueValues, 0), -99);
    }
}

TEST(FontMeasure, BlueZonesAndQueries)
{
    FONT font(0);
    font.info.blueCounts[0] = 4;
    font.info.blueCounts[1] = 2;
    const int32_t blues[] = {-15, 0, 700, 715};
    for (int i = 0; i < 4; ++i)
        font.masterValues[0].Value(MASTERVALUES::kBlueValues, i) = blues[i];
    font.masterValues[0].Value(MASTERVALUES::kOtherBlues, 0) = -250;
    font.masterValues[0].Value(MASTERVALUES::kOtherBlues, 1) = -235;
    // Each pair of edges becomes a position and a signed thickness. The lowest pair, -15 and 0,
    // starts at its bottom edge and goes up 15. The pair 700 and 715 starts at its top edge and
    // goes down 15. The other blues -250 and -235 are measured upwards again, and come last.
    const std::vector<std::pair<int16_t, int16_t>> expected = {{-15, 15}, {715, -15}, {-250, 15}};
    EXPECT_EQ(font.BlueZones(0), expected);
    // The index runs through the blue values and on into the other blues. With 4 and 2 entries,
    // index 4 is the first other blue, and index 6 is past the end and gives 0.
    EXPECT_EQ(font.BlueValue(0, 4), -250);
    EXPECT_EQ(font.BlueValue(0, 6), 0);
    // Counts beyond the arrays' room are clamped, never read past them.
    font.info.blueCounts[0] = 1000;
    // The clamped count leaves 7 pairs of blue values, and the one pair of other blues makes 8.
    EXPECT_EQ(font.BlueZones(0).size(), 7u + 1u);
    // With the upper 16 bits set, the lower 16 are taken as a glyph index. The font has no glyphs
    // at this point, so the index comes back without being checked against their number.
    EXPECT_EQ(font.GlyphForCode(0xFFFF0005u), 5);

    font.info.weightName = "ALL";
    font.masterValues[0].forceBold = 1;
    MMWEIGHTS w;
    w.Init(1);
    // The weight scales forceBold: 1 · 0.5 is enough for "Bold", while 1 · 0.4 below is not.
    w.x[0] = 0.5;
    EXPECT_EQ(font.GetWeightName(w), "Bold");
    w.x[0] = 0.4;
    EXPECT_EQ(font.GetWeightName(w), "Normal");

    font.glyphs.push_back(MakeGlyph("a"));
    for (int i = 0; i < 4; ++i)
        font.glyphs.push_back(MakeGlyph("b"));
    // The table starts with each of the 5 glyphs at its own index. Deleting 2 marks that entry -1
    // and moves the later ones down, so old index 3 becomes 2 and 4 becomes 3.
    font.BeginRenumbering();
    font.RenumberDelete(2);
    EXPECT_EQ(font.renumberTable, (std::vector<int32_t>{0, 1, -1, 2, 3}));
    font.EndRenumbering();
    // Once renumbering has ended there is no table to consult, so even glyph 0, which kept its
    // place, gives -1.
    EXPECT_EQ(font.RenumberedIndex(0), -1);
}

TEST(FontMeasure, MasterValuesAndUnitsPerEm)
{
    MASTERVALUES v;
    // Filled before Init to show that Init leaves the font box alone: xMax is still 3 afterwards.
    v.fontBox = SRECT{1, 2, 3, 4};
    v.Init(2048);
    // Init derives the values from the em and rounds to nearest: 2048 / 10 = 204.8 gives 205, 2048
    // / 20 = 102.4 gives 102, and 0.7 · 2048 = 1433.6 gives 1434.
    EXPECT_EQ(v.stdHW, 205);
    EXPECT_EQ(v.stdVW, 102);
    EXPECT_EQ(v.ascender, 1536);
    EXPECT_EQ(v.descender, -512);
    EXPECT_EQ(v.xHeight, 1024);
    EXPECT_EQ(v.capHeight, 1434);
    EXPECT_EQ(v.fontBox.xMax, 3);

    FONT font(0);
    font.glyphs.push_back(BoxGlyph("H", 600, 0, 700));
    font.SetUnitsPerEm(2048, 0);
    EXPECT_EQ(font.info.underlinePosition, -205);
    EXPECT_EQ(font.info.unitsPerEm, 2048);
    // The advance is scaled, 600 · 2.048 = 1228.8, but with 0 as second argument the outline is
    // not: the box computed next still measures 600 by 700.
    EXPECT_EQ(font.GetGlyph(0)->advances[0].x, 1229);
    font.ComputeFontBox(-1, 0, 1);
    EXPECT_EQ(font.masterValues[0].fontBox.yMax, 700);
    EXPECT_EQ(font.masterValues[0].fontBox.xMax, 600);
}

TEST(FontMeasure, ReorderMasters)
{
    FONT font(0);
    font.axes.AddAxis("weight");
    font.axes.masterCount = 2;
    // The glyph, the node and the font must agree on 2 masters, because a node stores one point
    // per master and is read back with that count.
    GLYPH* g = MakeGlyph("a", {}, 2);
    g->advances[0].x = 500;
    g->advances[1].x = 700;
    NODEBUF node;
    const SPOINT pts[] = {SPOINT::Make(10, 20), SPOINT::Make(30, 40)};
    node.Set(2, NODE_MOVE, pts);
    g->AppendNode(node.bytes);
    font.glyphs.push_back(g);
    font.masterValues[0].capHeight = 700;
    font.masterValues[1].capHeight = 720;
    const int32_t order[] = {1, 0};
    // Advances, node points and master values have to move together, or a master would mix data of
    // two designs. After the swap master 0 has advance 700, x 30 and cap height 720, all of which
    // belonged to master 1.
    EXPECT_EQ(font.ReorderMasters(order, 2), 1);
    EXPECT_EQ(g->advances[0].x, 700);
    EXPECT_EQ(g->advances[1].x, 500);
    EXPECT_EQ(Node::GetPoint(g->GetNode(0), 2, 0, 0).x, 30);
    EXPECT_EQ(font.masterValues[0].capHeight, 720);
    // Master 0 appears twice and master 1 not at all, so this is no permutation and is refused
    // with 0.
    const int32_t bad[] = {0, 0};
    EXPECT_EQ(font.ReorderMasters(bad, 2), 0);
}
