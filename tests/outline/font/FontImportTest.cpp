// Glyphs imported from another font, metric import moving whole glyphs,
// hint upkeep of TrueType preparation and the view and width queries.
#include <gtest/gtest.h>

#include <memory>

#include "outline/engine/GLYPHANCHORS.h"
#include "outline/engine/GLYPHHINTS.h"
#include "outline/engine/MASTERVIEW.h"
#include "outline/font/METRICSFILE.h"
#include "tests/outline/font/FontTestSupport.h"

using namespace fonttest;

namespace
{

void AddBox(GLYPH& g, int32_t x0, int32_t y0, int32_t x1, int32_t y1)
{
    // The corners run counter-clockwise from the lower left. The first is a move and the rest are
    // lines, with no extra node to close the box, so a box adds 4 to the node count and two boxes
    // give the 8 checked below.
    const int32_t corners[4][2] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    for (int32_t k = 0; k < 4; ++k) {
        const SPOINT p = SPOINT::Make(corners[k][0], corners[k][1]);
        NODEBUF node;
        node.Set(1, k == 0 ? NODE_MOVE : NODE_LINE, &p);
        g.AppendNode(node.bytes);
    }
}

GLYPH* Boxed(const char* name, int16_t advance, int32_t x0, int32_t y0, int32_t x1, int32_t y1)
{
    // The glyph is returned as a plain pointer, and the font whose list it is put into becomes its
    // owner.
    GLYPH* g = MakeGlyph(name);
    AddBox(*g, x0, y0, x1, y1);
    g->advances[0].x = advance;
    return g;
}

void AddComponent(GLYPH& g, int32_t index, int16_t dx, int16_t dy)
{
    // A glyph has no component list until it needs one, so the first component creates it. The
    // index refers to the glyph list of the font the glyph is in.
    if (!g.components)
        g.components = new std::vector<COMPONENT>();
    COMPONENT c;
    c.glyph = index;
    c.masters = {COMPONENTMASTER{dx, dy, 1.0, 1.0}};
    g.components->push_back(c);
}

// A (box), acute (box) and Aacute made of both.
std::unique_ptr<FONT> Source()
{
    auto f = std::make_unique<FONT>(0);
    f->glyphs = {Boxed("A", 600, 0, 0, 600, 700), Boxed("acute", 300, 100, 500, 200, 600), MakeGlyph("Aacute")};
    AddComponent(*f->glyphs[2], 0, 0, 0);
    AddComponent(*f->glyphs[2], 1, 150, 200);
    f->glyphs[2]->advances[0].x = 600;
    // The key is a glyph index: Aacute kerns by -40 against glyph 1, the acute.
    f->glyphs[2]->SetKeyedValue(1, -40, 0, false, nullptr);
    return f;
}

} // namespace

TEST(FontImport, CompositeWhosePartsStayBehindKeepsItsLook)
{
    auto source = Source();
    source->glyphs[1]->anchors = new GLYPHANCHORS();
    source->glyphs[1]->anchors->anchors.resize(1);
    source->glyphs[1]->anchors->anchors[0].SetName("_top");
    FONT font(0);
    // This A is a tiny box on purpose. If Aacute ended up built on it instead of the source's A,
    // the bounds checked below would be wrong.
    font.glyphs.push_back(Boxed("A", 500, 0, 0, 10, 10));
    // Flag 4: A is not imported, so Aacute resolves its parts from the source.
    font.ImportGlyphs(*source, 4 | 2);
    ASSERT_EQ(font.GetGlyphCount(), 3);
    EXPECT_STREQ(font.GetGlyph(1)->name, "acute");
    ASSERT_NE(font.GetGlyph(1)->anchors, nullptr);
    EXPECT_EQ(font.GetGlyph(1)->anchors->FindAnchor("_top", 0), 0);
    const GLYPH& aacute = *font.GetGlyph(2);
    EXPECT_STREQ(aacute.name, "Aacute");
    // The reference to A cannot be kept, so the parts are turned into outlines: 4 nodes from A and
    // 4 from the acute. The right edge 600 comes from A, and the top is the acute's 600 raised by
    // 200.
    EXPECT_TRUE(aacute.components == nullptr || aacute.components->empty());
    EXPECT_EQ(aacute.count, 8);
    const SRECT box = aacute.GetMasterBounds(0, nullptr, 0.0);
    EXPECT_EQ(box.xMax, 600);
    EXPECT_EQ(box.yMax, 800);
    // Its kerning against acute follows acute to its new index.
    EXPECT_EQ(aacute.keys, std::vector<int32_t>{1});
    // Flag 2 turns on the marks: the existing glyph whose name clashed gets one and the imported
    // glyphs another.
    EXPECT_EQ(font.GetGlyph(0)->mark, FONT::kClashingMark);
    EXPECT_EQ(font.GetGlyph(1)->mark, FONT::kImportedMark);
    EXPECT_EQ(CheckFont(font), "");

    // With every part imported the composite keeps its references.
    FONT empty(0);
    // A glyph already at index 0 shifts the imported ones by one, so the component references 0
    // and 1 must become 1 and 2.
    empty.glyphs.push_back(MakeGlyph("x"));
    empty.ImportGlyphs(*source, 0);
    ASSERT_EQ(empty.GetGlyphCount(), 4);
    const GLYPH& kept = *empty.GetGlyph(3);
    ASSERT_NE(kept.components, nullptr);
    ASSERT_EQ(kept.components->size(), 2u);
    EXPECT_EQ((*kept.components)[0].glyph, 1);
    EXPECT_EQ((*kept.components)[1].glyph, 2);
    // A composite that keeps its references has no nodes of its own.
    EXPECT_EQ(kept.count, 0);
}

namespace
{

// Names, codes and marks of every glyph, "name[codes]mark" joined by spaces.
std::string Glyphs(const FONT& font)
{
    std::string out;
    for (int32_t i = 0; i < font.GetGlyphCount(); ++i) {
        const GLYPH* g = font.GetGlyph(i);
        out += (i > 0 ? " " : "") + std::string(g->name ? g->name : "") + "[";
        for (int32_t k = 0; k < g->GetUnicodeCount(); ++k)
            out += (k > 0 ? "," : "") + std::to_string(g->GetUnicode(k));
        // A mark of 0 is left out, so "C[]80" is a glyph without codes and with mark 80.
        out += "]" + (g->mark != 0 ? std::to_string(g->mark) : "");
    }
    return out;
}

} // namespace

TEST(FontImport, NameAndCodeClashesFollowTheFlags)
{
    // The font holds A (65) and B (66, 98); the other font brings A (65),
    // C (66) and D (67).
    struct Case
    {
        // As the results show, 8 makes the imported glyph give way, by a new name and the loss of
        // clashing codes, and 0x10 the existing one. 4 leaves out glyphs whose name exists, and
        // 0x20 merges them into the existing glyph. 2 sets marks, and 1 keeps clashing names and
        // codes as they are, even together with 8. A code clash is settled separately from a name
        // clash: with 4 | 0x10 A is skipped, yet B still loses 66 to C.
        int32_t flags;
        const char* result;
    } cases[] = {
        {0, "A[65] B[66,98] A[65] C[66] D[67]"},
        {1, "A[65] B[66,98] A[65] C[66] D[67]"},
        {8, "A[65] B[66,98] A.001[] C[] D[67]"},
        {0x10, "A.001[] B[98] A[65] C[66] D[67]"},
        {8 | 0x10, "A[65] B[66,98] A.001[] C[] D[67]"}, // the imported glyph yields first
        {4, "A[65] B[66,98] C[66] D[67]"},
        {4 | 8, "A[65] B[66,98] C[] D[67]"},
        {4 | 0x10, "A[65] B[98] C[66] D[67]"},
        {0x20, "A[65] B[66,98] C[66] D[67]"},
        {0x20 | 8, "A[65] B[66,98] C[] D[67]"},
        {2 | 8, "A[65]170 B[66,98] A.001[]80 C[]80 D[67]80"},
        {1 | 2 | 8, "A[65] B[66,98] A[65]80 C[66]80 D[67]80"},
    };
    for (const Case& c : cases) {
        FONT other(0);
        other.glyphs = {MakeGlyph("A", {65}), MakeGlyph("C", {66}), MakeGlyph("D", {67})};
        // The unusual advance tells the imported A from the existing one, whose advance is 0.
        other.glyphs[0]->advances[0].x = 777;
        FONT font(0);
        font.glyphs = {MakeGlyph("A", {65}), MakeGlyph("B", {66, 98})};
        font.ImportGlyphs(other, c.flags);
        EXPECT_EQ(Glyphs(font), c.result) << "flags " << c.flags;
        // With 0x20 the existing A takes the imported one's content.
        EXPECT_EQ(font.GetGlyph(0)->advances[0].x, (c.flags & 0x25) == 0x20 ? 777 : 0) << "flags " << c.flags;
        EXPECT_EQ(font.IsModified(), 1);
    }
}

TEST(FontImport, ImportedGlyphsAreWhole)
{
    FONT other(0);
    GLYPH* a = Boxed("A", 600, 0, 0, 600, 700);
    a->AddUnicode(0x41);
    a->AddUnicode(0x391);
    // The bitmap needs its size before a pixel can be set.
    a->image.Allocate(4, 4);
    a->image.SetPixel(1, 1, 1);
    a->imageBox = SRECT{0, 0, 40, 40};
    a->text2 = "note";
    a->storedBlocks[1] = {1, 2, 3};
    a->classKeys = {3}; // a class of the other font
    other.glyphs = {a};
    FONT font(0);
    font.ImportGlyphs(other, 0);
    ASSERT_EQ(font.GetGlyphCount(), 1);
    const GLYPH& g = *font.GetGlyph(0);
    EXPECT_EQ(g.GetUnicodeCount(), 2);
    EXPECT_EQ(g.GetUnicode(1), 0x391);
    EXPECT_EQ(g.image.GetPixel(1, 1), 1);
    EXPECT_EQ(g.imageBox.xMax, 40);
    EXPECT_EQ(g.text2, "note");
    EXPECT_EQ(g.storedBlocks[1], (std::vector<uint8_t>{1, 2, 3}));
    // Class keys number the classes of the font the glyph came from. They would point at unrelated
    // classes here, so they are dropped while the rest of the glyph is kept.
    EXPECT_TRUE(g.classKeys.empty());
    EXPECT_EQ(g.count, 4);
}

TEST(FontImport, OtherUnitsPerEmScaleTheWholeGlyph)
{
    auto source = Source();
    // 2000 units against the new font's 1000 halves every measure checked below.
    source->info.unitsPerEm = 2000;
    source->glyphs[1]->hints = new GLYPHHINTS(1);
    // Both position and width of the stem are lengths, so both must scale: 100 and 100 become 50
    // and 50.
    source->glyphs[1]->hints->vertical = {ITEM4A{100, 100}};
    FONT font(0);
    font.ImportGlyphs(*source, 0);
    ASSERT_EQ(font.GetGlyphCount(), 3);
    const GLYPH& a = *font.GetGlyph(0);
    EXPECT_EQ(a.advances[0].x, 300);
    EXPECT_EQ(a.GetMasterBounds(0, nullptr, 0.0).yMax, 350);
    ASSERT_NE(font.GetGlyph(1)->hints, nullptr);
    EXPECT_EQ(font.GetGlyph(1)->hints->vertical[0].a, 50);
    EXPECT_EQ(font.GetGlyph(1)->hints->vertical[0].b, 50);
    const GLYPH& aacute = *font.GetGlyph(2);
    ASSERT_NE(aacute.components, nullptr);
    // The offset of the acute scales along with the outlines, 150 and 200 to 75 and 100. Otherwise
    // the accent would drift away from its base.
    EXPECT_EQ((*aacute.components)[1].masters[0].dx, 75);
    EXPECT_EQ((*aacute.components)[1].masters[0].dy, 100);
    EXPECT_EQ(aacute.advances[0].x, 300);
    // Kerning is a distance too: -40 becomes -20.
    EXPECT_EQ(aacute.GetKeyedValue(0, 0, nullptr), -20);
}

TEST(FontImport, MetricsMoveTheWholeGlyph)
{
    FONT font(0);
    GLYPH* a = Boxed("A", 600, 100, 0, 500, 700);
    a->hints = new GLYPHHINTS(1);
    a->hints->vertical = {ITEM4A{100, 80}};
    a->imageBox = SRECT{100, 0, 500, 700};
    GLYPH* ring = MakeGlyph("Aring");
    AddComponent(*ring, 0, 0, 0);
    ring->advances[0].x = 600;
    font.glyphs = {a, ring};
    METRICSFILE file(false);
    file.info.unitsPerEm = 1000;
    CHARMETRIC c;
    c.name = "A";
    c.width = 640;
    // The left edge of this box is 40 and the outline's is 100, so the glyph has to move by -60.
    // The right edge 600 is not matched: the outline is moved, not stretched.
    c.box = SRECT{40, 0, 600, 700};
    file.characters.push_back(c);
    ASSERT_EQ(font.ImportMetrics(&file, 1, 0, 0), 1);
    EXPECT_EQ(a->advances[0].x, 640);
    EXPECT_EQ(a->GetMasterBounds(0, nullptr, 0.0).xMin, 40);
    // Hints and image box must move with the outline by the same -60, or they would no longer lie
    // on it: the stem goes from 100 to 40 and the box from 100..500 to 40..440.
    EXPECT_EQ(a->hints->vertical[0].a, 40);
    EXPECT_EQ(a->imageBox.xMin, 40);
    EXPECT_EQ(a->imageBox.xMax, 440);
    // The composite that uses A keeps its look.
    EXPECT_EQ((*ring->components)[0].masters[0].dx, 60);
    EXPECT_EQ(ring->changed, 1);
}

TEST(FontImport, TrueTypePreparationDropsHintsOfEmptyGlyphs)
{
    StandardNames names;
    FONT font(0);
    // .notdef has an outline and the space has none, which is the difference that decides whose
    // hints are dropped.
    GLYPH* notdef = Boxed(".notdef", 500, 0, 0, 400, 700);
    notdef->hints = new GLYPHHINTS(1);
    notdef->hints->vertical = {ITEM4A{0, 50}};
    notdef->hints->replacement = {ITEM6A{}};
    GLYPH* space = MakeGlyph("space", {0x20});
    space->hints = new GLYPHHINTS(1);
    space->hints->vertical = {ITEM4A{0, 50}};
    font.glyphs = {notdef, space};
    // Without bit 0x04 even the empty glyph keeps its hints. The second call adds that bit.
    font.PrepareForTrueType(0x80);
    EXPECT_NE(space->hints, nullptr);
    EXPECT_EQ(notdef->flags & 0x20000000u, 0x20000000u);
    font.PrepareForTrueType(0x80 | 0x04);
    EXPECT_EQ(space->hints, nullptr);
    EXPECT_NE(notdef->hints, nullptr);
}

TEST(FontQueries, ViewHitsRenumberingAndWidthWeights)
{
    FONT font(0);
    font.info.blueCounts[MASTERVALUES::kBlueValues] = 4;
    font.info.blueCounts[MASTERVALUES::kOtherBlues] = 2;
    MASTERVALUES& v = font.masterValues[0];
    const int32_t blues[4] = {-15, 0, 700, 715};
    for (int32_t i = 0; i < 4; ++i)
        v.Value(MASTERVALUES::kBlueValues, i) = blues[i];
    v.Value(MASTERVALUES::kOtherBlues, 0) = -250;
    v.Value(MASTERVALUES::kOtherBlues, 1) = -235;
    MASTERVIEW view;
    // Both queries depend on what the view shows: with these bits zones and metric lines can be
    // hit, and with flags 0 the same kind of point gives -1.
    view.flags = 0x200000 | 0x1000;
    // The result is the index of the value that was hit. 712 is 3 away from 715, value 3 of the
    // blue values.
    EXPECT_EQ(font.BlueZoneAt(&view, 3, LPOINT{0, 712}), 3);
    // The other blues are numbered after the four blue values: -237 is 2 away from -235, their
    // value 1, which gives 4 + 1.
    EXPECT_EQ(font.BlueZoneAt(&view, 3, LPOINT{0, -237}), 5);
    EXPECT_EQ(font.BlueZoneAt(&view, 3, LPOINT{0, 300}), -1);
    // 503 is 3 units from the default x-height 500 and still counts as a hit, while 705 is 5 units
    // from the default cap height 700 and does not.
    EXPECT_EQ(font.MetricLineAt(&view, 0, LPOINT{0, 503}), MASTERVALUES::kXHeight);
    EXPECT_EQ(font.MetricLineAt(&view, 0, LPOINT{0, 705}), -1);
    view.flags = 0;
    EXPECT_EQ(font.BlueZoneAt(&view, 3, LPOINT{0, 712}), -1);
    EXPECT_EQ(font.MetricLineAt(&view, 0, LPOINT{0, 500}), -1);

    for (const char* n : {"a", "b", "c"})
        font.glyphs.push_back(MakeGlyph(n));
    // Resetting before a renumbering has begun does nothing and returns 0. Once begun, it returns
    // the number of glyphs covered.
    EXPECT_EQ(font.ResetRenumbering(), 0);
    font.BeginRenumbering();
    // This changes the index table and not the glyph list: later indices move down, so 2 becomes
    // 1. After the reset 2 maps to itself again.
    font.RenumberDelete(1);
    EXPECT_EQ(font.RenumberedIndex(2), 1);
    EXPECT_EQ(font.ResetRenumbering(), 3);
    EXPECT_EQ(font.RenumberedIndex(2), 2);
    font.EndRenumbering();

    // No width axis: the target stays.
    MMWEIGHTS target;
    target.Init(1);
    target.x[0] = 0.25;
    METRICSFILE file(false);
    font.WeightsForCharWidth(target, font.GetGlyph(0), &file, 1);
    EXPECT_EQ(target.x[0], 0.25);
}

TEST(FontQueries, WidthWeightsMatchTheCharacterWidth)
{
    FONT font(0);
    GLYPH* n = MakeGlyph("n");
    font.glyphs.push_back(n);
    ASSERT_EQ(font.AddAxis("Width"), 1);
    // The new axis gives the glyph a second master, and the glyph is fetched from the font again
    // instead of relying on the earlier pointer.
    n = font.GetGlyph(0);
    n->advances[0].x = 400;
    n->advances[1].x = 600;
    METRICSFILE file(false);
    file.characters.resize(2);
    // The last argument below picks this character, so the first one can stay empty.
    file.characters[1].width = 450;
    MMWEIGHTS target;
    target.Init(2);
    font.WeightsForCharWidth(target, n, &file, 1);
    // 450 lies a quarter of the way from 400 to 600: (450 - 400) / 200 = 0.25 for the wide master
    // and the remaining 0.75 for the narrow one.
    EXPECT_DOUBLE_EQ(target.x[1], 0.25);
    EXPECT_DOUBLE_EQ(target.x[0], 0.75);
    // Widths beyond the axis clamp to its ends.
    file.characters[1].width = 900;
    font.WeightsForCharWidth(target, n, &file, 1);
    // 900 would give a weight of (900 - 400) / 200 = 2.5, which is held at 1.
    EXPECT_DOUBLE_EQ(target.x[1], 1.0);
}
