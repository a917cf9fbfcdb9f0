// Design axes of a font (adding doubles the masters, fixing one halves them),
// master pairs along an axis and single-master instances.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "outline/engine/GLYPHANCHORS.h"
#include "outline/engine/GLYPHHINTS.h"
#include "outline/engine/HINTDATA.h"
#include "tests/outline/font/FontTestSupport.h"

using namespace fonttest;

namespace
{

// A one-node glyph whose point in master m is given.
GLYPH* PointGlyph(const char* name, std::vector<SPOINT> perMaster, std::vector<int16_t> advances)
{
    // The number of points decides the number of masters, so advances needs at least as many
    // entries; the loop below indexes it once per master.
    GLYPH* g = MakeGlyph(name, {}, static_cast<int32_t>(perMaster.size()));
    NODEBUF node;
    node.Set(g->masters, NODE_MOVE, perMaster.data());
    g->AppendNode(node.bytes);
    for (int32_t m = 0; m < g->masters; ++m)
        g->advances[m].x = advances[static_cast<size_t>(m)];
    return g;
}

// Reads the first point of node 0, the only node PointGlyph appends, so the tests can follow one
// coordinate through each change of masters.
SPOINT PointOf(const GLYPH& g, int32_t m) { return Node::GetPoint(g.GetNode(0), g.masters, 0, m); }

} // namespace

// One glyph is given data of many kinds in a single master (hints, a keyed value, an anchor,
// advances), so that a kind AddAxis forgot to copy would show up in master 1.
TEST(FontAxes, AddAxisDoublesEveryMaster)
{
    FONT font(0);
    GLYPH* a = PointGlyph("A", {SPOINT::Make(10, 20)}, {500});
    a->hints = new GLYPHHINTS(1);
    a->hints->vertical = {ITEM4A{40, 80}};
    // Glyph index 1 is B, which is appended after A below; the pair A B gets -25 in master 0, the
    // one master so far.
    a->SetKeyedValue(1, -25, 0, false, nullptr);
    a->mark = 80;
    a->anchors = new GLYPHANCHORS();
    a->anchors->anchors.resize(1);
    a->anchors->anchors[0].positions[0] = LPOINT{250, 700};
    font.glyphs = {a, PointGlyph("B", {SPOINT::Make(1, 2)}, {600})};
    font.guides = std::make_unique<HINTDATA>(1);
    font.guides->horizontal = {ITEM4A{300, 0}};
    font.masterValues[0].capHeight = 690;
    font.masterValues[0].Value(MASTERVALUES::kStemSnapH, 0) = 77;

    ASSERT_EQ(font.AddAxis("Weight"), 1);
    EXPECT_EQ(font.GetMasterCount(), 2);
    // A font with a weight axis no longer has one weight, so the class becomes 0 and the name
    // "All".
    EXPECT_EQ(font.info.weightClass, 0);
    EXPECT_EQ(font.info.weightName, "All");
    EXPECT_EQ(font.IsModified(), 1);
    EXPECT_EQ(font.masterValues[1].capHeight, 690);
    EXPECT_EQ(font.masterValues[1].Value(MASTERVALUES::kStemSnapH, 0), 77);
    const GLYPH& g = *font.GetGlyph(0);
    ASSERT_EQ(g.masters, 2);
    EXPECT_STREQ(g.name, "A");
    // Both masters must hold the old values: master 0 is unchanged and master 1 starts as its
    // copy.
    for (int32_t m = 0; m < 2; ++m) {
        EXPECT_EQ(PointOf(g, m).x, 10);
        EXPECT_EQ(PointOf(g, m).y, 20);
        EXPECT_EQ(g.advances[m].x, 500);
        EXPECT_EQ(g.GetKeyedValue(0, m, nullptr), -25);
        EXPECT_EQ(g.hints->vertical[static_cast<size_t>(m)].b, 80);
        EXPECT_EQ(font.guides->horizontal[static_cast<size_t>(m)].a, 300);
    }
    EXPECT_EQ(g.mark, 80);
    ASSERT_NE(g.anchors, nullptr);
    EXPECT_EQ(g.anchors->anchors[0].positions[1].x, 250);
    EXPECT_EQ(g.anchors->anchors[0].positions[1].y, 700);
    EXPECT_EQ(font.guides->masters, 2);
    EXPECT_EQ(font.info.weights.count, 2);

    // The lowercase name is still taken as the width axis, since widthName becomes "All". The
    // second axis doubles 2 masters to 4, and master 3 is a copy of a copy.
    ASSERT_EQ(font.AddAxis("width"), 1);
    EXPECT_EQ(font.GetMasterCount(), 4);
    EXPECT_EQ(font.info.widthName, "All");
    EXPECT_EQ(font.GetGlyph(1)->masters, 4);
    EXPECT_EQ(font.masterValues[3].capHeight, 690);
}

// Four axes give 2 * 2 * 2 * 2 = 16 masters, the most a font accepts. A fifth must fail without
// changing the axes, the glyphs or the modified flag.
TEST(FontAxes, AddAxisRefusedAtSixteenMasters)
{
    FONT font(0);
    for (const char* n : {"a", "b", "c", "d"})
        ASSERT_EQ(font.AddAxis(n), 1) << n;
    font.glyphs.push_back(MakeGlyph("x", {}, 16));
    ASSERT_EQ(font.GetMasterCount(), 16);
    // A successful AddAxis marks the font as modified, so the flag is cleared here; otherwise the
    // last check could not tell whether the refused call had set it.
    font.SetModified(0);
    EXPECT_EQ(font.AddAxis("e"), 0);
    EXPECT_EQ(font.GetMasterCount(), 16);
    EXPECT_EQ(font.axes.axisCount, 4);
    EXPECT_EQ(font.GetGlyph(0)->masters, 16);
    EXPECT_EQ(font.IsModified(), 0);
}

TEST(MMAXES, MasterPairsAlongAnAxis)
{
    MMAXES axes;
    axes.AddAxis("Weight");
    axes.AddAxis("Width");
    // Masters: (0,0), (1,0), (0,1), (1,1).
    int32_t pairs[16][2] = {};
    // Along axis 0 the partners differ in the first coordinate and agree in the second: (0,0) with
    // (1,0) and (0,1) with (1,1), which gives 0-1 and 2-3.
    ASSERT_EQ(axes.FindMasterPairs(0, pairs), 2);
    EXPECT_EQ(pairs[0][0], 0);
    EXPECT_EQ(pairs[0][1], 1);
    EXPECT_EQ(pairs[1][0], 2);
    EXPECT_EQ(pairs[1][1], 3);
    // Along axis 1 the partners are two masters apart, 0-2 and 1-3. The array is reused, so each
    // call has to write its pairs from the start.
    ASSERT_EQ(axes.FindMasterPairs(1, pairs), 2);
    EXPECT_EQ(pairs[0][1], 2);
    EXPECT_EQ(pairs[1][0], 1);
    EXPECT_EQ(pairs[1][1], 3);
    // A master without a partner is paired with itself.
    axes.masters[3].vector[1] = 0.5;
    // Master 3 now sits at (1, 0.5), so master 1 at (1, 0) finds nothing at (1, 1). The count
    // stays 2 because the self-pair 1-1 is counted too.
    ASSERT_EQ(axes.FindMasterPairs(1, pairs), 2);
    EXPECT_EQ(pairs[1][0], 1);
    EXPECT_EQ(pairs[1][1], 1);
    // There is no axis 7, which yields zero pairs.
    EXPECT_EQ(axes.FindMasterPairs(7, pairs), 0);
}

TEST(FontAxes, InstantiateWidthAxisNamesTheWidth)
{
    // The expected x is 100 + 200 * t from the two masters set below, so 0.8 gives 260. The width
    // name follows the design value: with 300 to 900 mapped to 0 to 1, t of 0.5 is 600, 0.8 is 780
    // and 0.0 is 300.
    struct Case
    {
        double t;
        const char* width;
        int16_t x;
    } cases[] = {{0.5, "Normal", 200}, {0.8, "Expanded", 260}, {0.0, "Condensed", 100}};
    for (const Case& c : cases) {
        FONT font(0);
        font.glyphs.push_back(PointGlyph("A", {SPOINT::Make(10, 0)}, {400}));
        ASSERT_EQ(font.AddAxis("Width"), 1);
        font.axes.points[0][0] = {300.0, 0.0};
        font.axes.points[0][1] = {900.0, 1.0};
        GLYPH* g = font.GetGlyph(0);
        // AddAxis left both masters with the same point, so they are set apart here; otherwise
        // every t would give the same x.
        Node::SetPoint(g->GetNode(0), 2, 0, 0, SPOINT::Make(100, 0));
        Node::SetPoint(g->GetNode(0), 2, 0, 1, SPOINT::Make(300, 0));
        g->advances[1].x = 600;
        font.masterValues[1].xHeight = 600;
        // The instance holds 650 for the width axis and 7 in the next slot. Once axis 0 is gone
        // the later values move down one place, so slot 0 must then hold 7.
        font.instances.push_back(VALUESET{{650.0, 7.0, 0, 0}, "Mid"});
        ASSERT_EQ(font.InstantiateAxis(0, c.t), 1);
        EXPECT_EQ(font.info.widthName, c.width) << c.t;
        EXPECT_EQ(font.GetMasterCount(), 1);
        EXPECT_EQ(font.axes.axisCount, 0);
        EXPECT_EQ(font.axes.masters[0].name, "Untitled");
        g = font.GetGlyph(0);
        ASSERT_EQ(g->masters, 1);
        EXPECT_EQ(PointOf(*g, 0).x, c.x) << c.t;
        // Blending 500 and 600 rounds to the nearest integer with halves going down, written as
        // ceil(v - 0.5): t of 0.8 gives ceil(79.5) = 80 and so 580.
        EXPECT_EQ(font.masterValues[0].xHeight, 500 + static_cast<int32_t>(std::ceil(c.t * 100 - 0.5)));
        EXPECT_EQ(font.instances[0].values[0], 7.0);
        // The font has no axis left after the first call, so a second one is refused with 0.
        EXPECT_EQ(font.InstantiateAxis(0, 0.5), 0);
    }
}

// Fixing the weight must blend masters 0-1 and 2-3 into two new masters while the contrast axis
// survives with its own spread.
TEST(FontAxes, InstantiateOneOfTwoAxes)
{
    FONT font(0);
    font.glyphs.push_back(PointGlyph("A", {SPOINT::Make(0, 0)}, {500}));
    ASSERT_EQ(font.AddAxis("Weight"), 1);
    ASSERT_EQ(font.AddAxis("Contrast"), 1);
    GLYPH* g = font.GetGlyph(0);
    // x follows the weight (0 or 100), y the contrast (0 or 40).
    const int32_t xs[4] = {0, 100, 0, 100}, ys[4] = {0, 0, 40, 40};
    for (int32_t m = 0; m < 4; ++m)
        Node::SetPoint(g->GetNode(0), 4, 0, m, SPOINT::Make(xs[m], ys[m]));
    font.info.weightName = "All";
    // The first byte tells the two records apart, 0 for the weight axis and 1 for the contrast
    // axis. After the call one record is left, and its first byte is still 1.
    std::array<uint8_t, 18> onWeight{}, onContrast{};
    onContrast[0] = 1;
    font.axisItems = {onWeight, onContrast};
    ASSERT_EQ(font.InstantiateAxis(0, 0.7), 1);
    ASSERT_EQ(font.axisItems.size(), 1u);
    EXPECT_EQ(font.axisItems[0][0], 1);
    EXPECT_EQ(font.GetMasterCount(), 2);
    EXPECT_EQ(font.axes.axisCount, 1);
    EXPECT_EQ(font.axes.axes[0].name, "Contrast");
    // On the default weight range of 0 to 1000, 0.7 is 700. The expected class goes through the
    // same name table as the font, so the test does not depend on which classes the table lists.
    EXPECT_EQ(font.info.weightClass, WeightClassAt(WeightClassToNameIndex(700)));
    EXPECT_EQ(font.info.weightName, WeightName(font.info.weightClass));
    g = font.GetGlyph(0);
    ASSERT_EQ(g->masters, 2);
    // x blends to 0.7 * 100 = 70 in both remaining masters, while y keeps 0 and 40 because it
    // varies along the contrast axis.
    EXPECT_EQ(PointOf(*g, 0).x, 70);
    EXPECT_EQ(PointOf(*g, 0).y, 0);
    EXPECT_EQ(PointOf(*g, 1).x, 70);
    EXPECT_EQ(PointOf(*g, 1).y, 40);
    EXPECT_EQ(CheckFont(font), "");
}

TEST(FontInstance, NamesFromTheStyleWord)
{
    // A trailing MM is cut from the family with or without a space before it. The full name joins
    // family and style with a space, the PostScript name with a hyphen; the latter also loses the
    // spaces inside the style ("SemiBold") and the brackets.
    struct Case
    {
        const char* family;
        const char* style;
        const char* familyOut;
        const char* full;
        const char* postscript;
    } cases[] = {
        {"Myfont MM", "Bold", "Myfont", "Myfont Bold", "Myfont-Bold"},
        {"FooMM", "Bold", "Foo", "Foo Bold", "Foo-Bold"},
        {"Myfont", "Semi Bold", "Myfont", "Myfont Semi Bold", "Myfont-SemiBold"},
        {"", "Light", "Untitled", "Untitled Light", "Untitled-Light"},
        {"A[b]", "", "A[b]", "A[b]", "Ab"},
    };
    for (const Case& c : cases) {
        FONT source(0);
        source.info.familyName = c.family;
        FONT* out = nullptr;
        source.MakeInstance(&out, nullptr, 0, c.style);
        // MakeInstance hands the new font over through the pointer, and the caller has to delete
        // it.
        std::unique_ptr<FONT> instance(out);
        ASSERT_NE(instance, nullptr);
        EXPECT_EQ(instance->info.familyName, c.familyOut) << c.family;
        EXPECT_EQ(instance->info.menuName, c.familyOut);
        EXPECT_EQ(instance->info.fullName, c.full);
        EXPECT_EQ(instance->info.macName, c.full);
        EXPECT_EQ(instance->info.fontName, c.postscript);
        EXPECT_EQ(instance->info.styleName, c.style);
        // The style word affects the names but not the weight: even "Bold" leaves Normal and 400
        // when no weights are passed.
        EXPECT_EQ(instance->info.weightName, "Normal");
        EXPECT_EQ(instance->info.weightClass, 400);
    }
}

TEST(FontInstance, BlendsGlyphsValuesAndStems)
{
    FONT source(0);
    source.glyphs.push_back(PointGlyph("A", {SPOINT::Make(0, 0)}, {500}));
    ASSERT_EQ(source.AddAxis("Weight"), 1);
    ASSERT_EQ(source.AddAxis("Width"), 1);
    // Weight 0 to 1000, width 0 to 1000 (the defaults).
    GLYPH* g = source.GetGlyph(0);
    const int32_t xs[4] = {0, 100, 0, 100};
    for (int32_t m = 0; m < 4; ++m) {
        Node::SetPoint(g->GetNode(0), 4, 0, m, SPOINT::Make(xs[m], 0));
        g->advances[m].x = static_cast<int16_t>(500 + 100 * m);
    }
    source.info.familyName = "Myfont MM";
    // The count has to be set for the one stem snap value stored below to be in use.
    source.info.blueCounts[MASTERVALUES::kStemSnapH] = 1;
    for (int32_t m = 0; m < 4; ++m)
        source.masterValues[static_cast<size_t>(m)].Value(MASTERVALUES::kStemSnapH, 0) = m % 2 ? 88 : 80;
    source.tt.horizontalStems = {STEM(80, source.info.unitsPerEm)};
    source.tt.horizontalStems[0].name = "Y: 80";
    // Weight 700 (0.7), width 450 (0.45): weights by the corners.
    MMWEIGHTS w;
    w.Init(4);
    // Each weight is the product of its two axis shares: 0.165, 0.385, 0.135 and 0.315, which add
    // up to 1.
    w.x[0] = w.y[0] = 0.3 * 0.55;
    w.x[1] = w.y[1] = 0.7 * 0.55;
    w.x[2] = w.y[2] = 0.3 * 0.45;
    w.x[3] = w.y[3] = 0.7 * 0.45;
    FONT* out = nullptr;
    // The third argument asks for glyphs: with 1 the instance has the blended glyph, with 0
    // further down it has none.
    source.MakeInstance(&out, &w, 1, "Bold");
    std::unique_ptr<FONT> instance(out);
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(instance->GetMasterCount(), 1);
    EXPECT_EQ(instance->info.weightClass, WeightClassAt(WeightClassToNameIndex(700)));
    EXPECT_EQ(instance->info.widthName, "Condensed");
    // Masters with weight 1 hold 88 and the others 80, so the blend is 80 + 0.7 * 8 = 85.6,
    // rounded to 86. The stem of width 80 follows to 86, and its name is rewritten to match.
    EXPECT_EQ(instance->masterValues[0].Value(MASTERVALUES::kStemSnapH, 0), 86);
    ASSERT_EQ(instance->tt.horizontalStems.size(), 1u);
    EXPECT_EQ(instance->tt.horizontalStems[0].width, 86);
    EXPECT_EQ(instance->tt.horizontalStems[0].name, "Y: 86");
    // The source keeps its stems.
    EXPECT_EQ(source.tt.horizontalStems[0].width, 80);
    ASSERT_EQ(instance->GetGlyphCount(), 1);
    const GLYPH& a = *instance->GetGlyph(0);
    EXPECT_EQ(a.masters, 1);
    EXPECT_STREQ(a.name, "A");
    EXPECT_EQ(PointOf(a, 0).x, 70);
    // The advances 500, 600, 700 and 800 blend to 660. The stride lets Blend step from master to
    // master through the source glyph, so the source must still be alive here.
    EXPECT_EQ(a.advances[0].x, w.Blend(&g->advances[0].x, sizeof(GLYPHADVANCE)));

    // Weights that pick master 0 exactly leave the stems as copied.
    FONT* plain = nullptr;
    MMWEIGHTS first;
    first.Init(4);
    // Without a style word the family name is left alone, so it keeps its MM suffix.
    source.MakeInstance(&plain, &first, 0, nullptr);
    std::unique_ptr<FONT> plainInstance(plain);
    EXPECT_EQ(plainInstance->tt.horizontalStems[0].name, "Y: 80");
    EXPECT_EQ(plainInstance->GetGlyphCount(), 0);
    EXPECT_EQ(plainInstance->info.familyName, "Myfont MM");
}
