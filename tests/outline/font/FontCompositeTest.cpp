// Composite glyphs built from recipes: accents placed by boxes and the
// reference heights, joined ligatures, copies, aliases and placeholders.
#include <gtest/gtest.h>

#include <memory>

#include "outline/engine/GLYPHANCHORS.h"
#include "outline/font/GLYPHALIASES.h"
#include "tests/outline/font/FontTestSupport.h"

using namespace fonttest;

namespace
{

// A closed rectangle in every master (master m moved right by 10 m).
void AddBox(GLYPH& g, int32_t x0, int32_t y0, int32_t x1, int32_t y1)
{
    const int32_t corners[4][2] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    for (int32_t k = 0; k < 4; ++k) {
        std::vector<SPOINT> p;
        for (int32_t m = 0; m < g.masters; ++m)
            p.push_back(SPOINT::Make(corners[k][0] + 10 * m, corners[k][1]));
        NODEBUF node;
        node.Set(g.masters, k == 0 ? NODE_MOVE : NODE_LINE, p.data());
        g.AppendNode(node.bytes);
    }
}

GLYPH* Boxed(const char* name, int16_t advance, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t masters = 1)
{
    GLYPH* g = MakeGlyph(name, {}, masters);
    AddBox(*g, x0, y0, x1, y1);
    for (int32_t m = 0; m < masters; ++m)
        g->advances[m].x = advance;
    return g;
}

// A, acute, a, cedilla, f, i (f kerns -30 against i) and B.
std::unique_ptr<FONT> AccentFont()
{
    auto font = std::make_unique<FONT>(0);
    font->glyphs = {Boxed("A", 600, 0, 0, 600, 700),  Boxed("acute", 300, 100, 500, 200, 600),
                    Boxed("a", 500, 50, 0, 450, 500),  Boxed("cedilla", 300, 10, -200, 110, 0),
                    Boxed("f", 300, 20, 0, 280, 700),  Boxed("i", 250, 50, 0, 200, 600),
                    Boxed("B", 600, 0, 0, 550, 700)};
    font->glyphs[4]->SetKeyedValue(5, -30, 0, false, nullptr);
    return font;
}

struct Placed
{
    int32_t glyph;
    int32_t dx;
    int32_t dy;
};

std::vector<Placed> Components(const GLYPH& g)
{
    std::vector<Placed> out;
    if (g.components)
        for (const COMPONENT& c : *g.components)
            out.push_back({c.glyph, c.masters[0].dx, c.masters[0].dy});
    return out;
}

bool operator==(const Placed& a, const Placed& b) { return a.glyph == b.glyph && a.dx == b.dx && a.dy == b.dy; }
std::ostream& operator<<(std::ostream& os, const Placed& p)
{
    return os << "{" << p.glyph << " at " << p.dx << "," << p.dy << "}";
}

void AddAnchor(GLYPH& g, const char* name, int32_t x, int32_t y)
{
    if (!g.anchors)
        g.anchors = new GLYPHANCHORS();
    ANCHOR a;
    a.SetName(name);
    for (int32_t m = 0; m < g.masters; ++m)
        a.positions[m] = LPOINT{x + 5 * m, y};
    g.anchors->anchors.push_back(a);
}

} // namespace

TEST(FontComposite, AccentsMeetAtAnchors)
{
    StandardNames names;
    auto font = AccentFont();
    GLYPH& A = *font->glyphs[0];
    GLYPH& acute = *font->glyphs[1];
    GLYPH& a = *font->glyphs[2];
    GLYPH& cedilla = *font->glyphs[3];
    AddAnchor(A, "top", 320, 720);
    AddAnchor(A, "bottom", 300, 0);
    AddAnchor(acute, "_top", 150, 500);
    AddAnchor(cedilla, "_bottom", 60, 0);
    AddAnchor(a, "ogonek", 400, 0);
    AddAnchor(a, "above", 260, 520);
    AddAnchor(cedilla, "_above", 60, 10);
    struct Case
    {
        const char* recipe;
        std::vector<Placed> parts;
    } cases[] = {
        {"A+acute", {{0, 0, 0}, {1, 170, 220}}},
        // A low accent goes to the bottom anchor.
        {"A+cedilla", {{0, 0, 0}, {3, 240, 0}}},
        // Without "top" the first base anchor the accent has as "_name".
        {"a+cedilla", {{2, 0, 0}, {3, 200, 510}}},
        // The base has "top" but the accent lacks "_top": the boxes decide.
        {"A+a", {{0, 0, 0}, {2, 50, 0}}},
    };
    for (const Case& c : cases) {
        std::unique_ptr<GLYPH> g(font->BuildComposite(c.recipe, "result", 0, 0));
        ASSERT_NE(g, nullptr) << c.recipe;
        EXPECT_EQ(Components(*g), c.parts) << c.recipe;
    }
    // A copy keeps the anchors.
    std::unique_ptr<GLYPH> copy(font->BuildComposite("A", "A.alt", 0, 0));
    ASSERT_NE(copy->anchors, nullptr);
    EXPECT_EQ(copy->anchors->AnchorCount(), 2);
}

TEST(FontComposite, AccentsPlacedByBoxesAndHeights)
{
    StandardNames names;
    auto font = AccentFont();
    struct Case
    {
        const char* recipe;
        std::vector<Placed> parts;
        int16_t advance;
    } cases[] = {
        // Centred over A's advance, raised by cap height - x-height (A upper
        // case, acute lower case above half the x-height).
        {"A+acute", {{0, 0, 0}, {1, 150, 200}}, 600},
        // Lower-case base: no raise; "^" raises, "~" keeps.
        {"a+acute", {{2, 0, 0}, {1, 100, 0}}, 500},
        {"a+^acute", {{2, 0, 0}, {1, 100, 200}}, 500},
        {"A+~acute", {{0, 0, 0}, {1, 150, 0}}, 600},
        // W = -20: the cedilla's left edge goes to a's left edge + 20.
        {"a+<-20cedilla", {{2, 0, 0}, {3, 60, 0}}, 500},
        {"a+>15cedilla", {{2, 0, 0}, {3, 355, 0}}, 500},
        {"a+|40cedilla", {{2, 0, 0}, {3, 40, 0}}, 500},
        // A missing base: the accent alone at W, the advance the accent's.
        {"Q+acute", {{1, 0, 0}}, 300},
        // Missing accents after the first missing part are left out.
        {"A+zz+yy", {{0, 0, 0}}, 600},
        // An explicit offset beyond 16 bits is held at the largest one.
        {"a+|99999999999cedilla", {{2, 0, 0}, {3, 32767, 0}}, 500},
    };
    for (const Case& c : cases) {
        std::unique_ptr<GLYPH> g(font->BuildComposite(c.recipe, "result", 0, 0));
        ASSERT_NE(g, nullptr) << c.recipe;
        EXPECT_EQ(Components(*g), c.parts) << c.recipe;
        EXPECT_EQ(g->advances[0].x, c.advance) << c.recipe;
        EXPECT_STREQ(g->name, "result");
    }
    // The font itself is unchanged.
    EXPECT_EQ(font->GetGlyphCount(), 7);
    EXPECT_EQ(font->IsModified(), 0);
}

TEST(FontComposite, ScaleModifierAndNameAfterEquals)
{
    StandardNames names;
    auto font = AccentFont();
    std::unique_ptr<GLYPH> g(font->BuildComposite("A+*50acute=Aacute.half", nullptr, 0, 0));
    ASSERT_NE(g, nullptr);
    EXPECT_STREQ(g->name, "Aacute.half");
    ASSERT_NE(g->components, nullptr);
    ASSERT_EQ(g->components->size(), 2u);
    EXPECT_DOUBLE_EQ((*g->components)[1].masters[0].sx, 0.5);
    EXPECT_DOUBLE_EQ((*g->components)[1].masters[0].sy, 0.5);
    EXPECT_DOUBLE_EQ((*g->components)[0].masters[0].sx, 1.0);
    // A name given by the caller also takes its Unicode values.
    std::unique_ptr<GLYPH> named(font->BuildComposite("A+acute", "Aacute", 0, 0));
    EXPECT_EQ(named->GetUnicodeCount(), 1);
    EXPECT_EQ(named->GetUnicode(0), 0xC1);
}

TEST(FontComposite, JoinsLeftToRightAndRightToLeft)
{
    StandardNames names;
    auto font = AccentFont();
    const GLYPH& f = *font->GetGlyph(4);
    const GLYPH& i = *font->GetGlyph(5);
    // Copied outlines: i moved by f's advance plus the f-i kerning.
    std::unique_ptr<GLYPH> lig(font->BuildComposite("f_i", nullptr, 0, 0));
    ASSERT_NE(lig, nullptr);
    EXPECT_STREQ(lig->name, "f_i");
    EXPECT_TRUE(lig->components == nullptr || lig->components->empty());
    EXPECT_EQ(lig->count, f.count + i.count);
    EXPECT_EQ(lig->advances[0].x, 300 - 30 + 250);
    const SRECT box = lig->GetMasterBounds(0, nullptr, 0.0);
    EXPECT_EQ(box.xMin, 20);
    EXPECT_EQ(box.xMax, 270 + 200);

    // Components: i placed at the running advance.
    std::unique_ptr<GLYPH> byParts(font->BuildComposite("f_i", "f_i.parts", 0, 1));
    EXPECT_EQ(Components(*byParts), (std::vector<Placed>{{4, 0, 0}, {5, 270, 0}}));
    EXPECT_EQ(byParts->advances[0].x, 520);

    // Right to left: what is there moves right by i's advance plus the kerning.
    std::unique_ptr<GLYPH> rtl(font->BuildComposite("f_i", "f_i.rtl", 1, 1));
    EXPECT_EQ(Components(*rtl), (std::vector<Placed>{{4, 220, 0}, {5, 0, 0}}));
    EXPECT_EQ(rtl->advances[0].x, 550);
    std::unique_ptr<GLYPH> rtlCopy(font->BuildComposite("f_i", "f_i.rtl2", 1, 0));
    const SRECT b = rtlCopy->GetMasterBounds(0, nullptr, 0.0);
    EXPECT_EQ(b.xMin, 50);       // i at 0
    EXPECT_EQ(b.xMax, 280 + 220); // f moved by 250 - 30
}

TEST(FontComposite, PercentDecomposes)
{
    StandardNames names;
    auto font = AccentFont();
    std::unique_ptr<GLYPH> g(font->BuildComposite("A+acute%", "Aacute", 0, 0));
    ASSERT_NE(g, nullptr);
    EXPECT_TRUE(g->components == nullptr || g->components->empty());
    EXPECT_EQ(g->count, 8);
    const SRECT box = g->GetMasterBounds(0, nullptr, 0.0);
    EXPECT_EQ(box.yMax, 800); // the acute raised by 200
}

TEST(FontComposite, CopiesSuffixesAliasesAndPlaceholders)
{
    StandardNames names;
    auto font = AccentFont();
    // An existing glyph's own name gives nothing; another name a copy.
    EXPECT_EQ(font->BuildComposite("B", nullptr, 0, 0), nullptr);
    EXPECT_EQ(font->BuildComposite(nullptr, "x", 0, 0), nullptr);
    std::unique_ptr<GLYPH> copy(font->BuildComposite("B", "B.alt", 0, 0));
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(copy->name, "B.alt");
    EXPECT_EQ(copy->count, 4);
    EXPECT_EQ(copy->advances[0].x, 600);

    // name.suffix: the outline and advances of the glyph before the period.
    std::unique_ptr<GLYPH> sc(font->BuildComposite("a.sc", nullptr, 0, 0));
    ASSERT_NE(sc, nullptr);
    EXPECT_STREQ(sc->name, "a.sc");
    EXPECT_EQ(sc->count, font->GetGlyph(2)->count);
    EXPECT_EQ(sc->advances[0].x, 500);
    EXPECT_TRUE(sc->Equals(*font->GetGlyph(2)));

    // The first alias whose parts all exist gives the recipe.
    GLYPHALIASES& aliases = GlobalAliases();
    aliases.pairs = {{"Aacute", "A+missing"}, {"Aacute", "A+acute"}};
    std::unique_ptr<GLYPH> aliased(font->BuildComposite("Aacute", nullptr, 0, 0));
    aliases.Free();
    ASSERT_NE(aliased, nullptr);
    EXPECT_STREQ(aliased->name, "Aacute");
    EXPECT_EQ(Components(*aliased), (std::vector<Placed>{{0, 0, 0}, {1, 150, 200}}));

    // Without a usable alias the name is one missing part: an empty glyph.
    std::unique_ptr<GLYPH> missing(font->BuildComposite("Ccedilla", nullptr, 0, 0));
    ASSERT_NE(missing, nullptr);
    EXPECT_STREQ(missing->name, "Ccedilla");
    EXPECT_EQ(missing->count, 0);
    EXPECT_TRUE(missing->components == nullptr || missing->components->empty());
    EXPECT_EQ(missing->GetUnicode(0), 0xC7);
}

TEST(FontComposite, EveryMasterPlacedOnItsOwn)
{
    StandardNames names;
    FONT font(0);
    font.axes.AddAxis("Weight");
    font.masterValues[1].capHeight = 740;
    font.glyphs = {Boxed("A", 600, 0, 0, 600, 700, 2), Boxed("acute", 300, 100, 500, 200, 600, 2)};
    font.glyphs[0]->advances[1].x = 700;
    std::unique_ptr<GLYPH> g(font.BuildComposite("A+acute", nullptr, 0, 0));
    ASSERT_NE(g, nullptr);
    ASSERT_EQ(g->masters, 2);
    const COMPONENT& accent = (*g->components)[1];
    EXPECT_EQ(accent.masters[0].dx, 150);
    EXPECT_EQ(accent.masters[0].dy, 200);
    EXPECT_EQ(accent.masters[1].dx, (700 - 210 - 110) / 2);
    EXPECT_EQ(accent.masters[1].dy, 240);
    EXPECT_EQ(g->advances[1].x, 700);

    AddAnchor(*font.glyphs[0], "top", 300, 700);
    AddAnchor(*font.glyphs[1], "_top", 150, 500);
    font.glyphs[1]->anchors->anchors[0].positions[1] = LPOINT{140, 490};
    std::unique_ptr<GLYPH> byAnchors(font.BuildComposite("A+acute", nullptr, 0, 0));
    const COMPONENT& placed = (*byAnchors->components)[1];
    EXPECT_EQ(placed.masters[0].dx, 150);
    EXPECT_EQ(placed.masters[0].dy, 200);
    EXPECT_EQ(placed.masters[1].dx, 165);
    EXPECT_EQ(placed.masters[1].dy, 210);
}

TEST(FontComposite, ClassCopyCreatesMarkedGlyphs)
{
    StandardNames names;
    FONT other(0);
    for (const char* n : {"a", "b", "c"})
        other.glyphs.push_back(MakeGlyph(n));
    other.classes = {"_x: a' b c"};
    FONT font(0);
    font.glyphs.push_back(MakeGlyph("a"));
    font.glyphs[0]->mark = FONT::kMissingGlyphMark;
    font.CopyClassesFrom(other, 2, [](std::vector<std::string>& missing) {
        EXPECT_EQ(missing, (std::vector<std::string>{"b", "c"}));
        return 1;
    });
    ASSERT_EQ(font.GetGlyphCount(), 3);
    EXPECT_EQ(font.GetGlyph(0)->mark, 0);
    EXPECT_EQ(font.GetGlyph(1)->mark, FONT::kMissingGlyphMark);
    EXPECT_EQ(font.GetGlyph(2)->mark, FONT::kMissingGlyphMark);
    EXPECT_STREQ(font.GetGlyph(2)->name, "c");
    EXPECT_EQ(CheckFont(font), "");
}
