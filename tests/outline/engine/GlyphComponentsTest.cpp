// Composite glyphs: DejaVu Sans composites decomposed through their
// component references equal fontTools' DecomposingRecordingPen, their
// bounds equal fontTools' boxes, reference cycles end, and references
// follow glyph renumbering.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "outline/engine/COMPONENT.h"
#include "outline/engine/GLYPH.h"
#include "outline/engine/GLYPHHINTS.h"
#include "tests/outline/engine/OutlineTestSupport.h"

using namespace outlinetest;

namespace {

struct Font
{
    std::vector<std::unique_ptr<GLYPH>> owned;
    std::vector<GLYPH*> list;
    std::vector<bool> composite;
    int32_t unsupported = 0; // composites placed by point matching or a 2x2 matrix
};

// DejaVu Sans as engine glyphs: simple glyphs with their nodes, composites
// with their component references (offsets and scales), not flattened.
Font LoadComposites()
{
    Font f;
    const auto flat = LoadTrueTypeOutlines(DejaVuSansPath());
    std::vector<uint8_t> bytes = ReadFile(DejaVuSansPath());
    TTF_FILE_RAM stream(static_cast<const void*>(bytes.data()), static_cast<int64_t>(bytes.size()));
    TTF font;
    font.SetInput(&stream);
    font.ReadFont();
    for (int32_t g = 0; g < font.GetGlyphCount(); ++g) {
        auto glyph = std::make_unique<GLYPH>(1);
        TTGLYPH* tt = font.GetGlyph(g);
        bool isComposite = false;
        if (tt != nullptr) {
            tt->Load();
            isComposite = !tt->GetComponents().empty();
        }
        if (isComposite) {
            glyph->components = new std::vector<COMPONENT>();
            for (const TTComponent& c : tt->GetComponents()) {
                if ((c.flags & kArgsAreXY) == 0 || (c.flags & kHaveTwoByTwo) != 0) {
                    ++f.unsupported;
                    isComposite = false;
                    break;
                }
                COMPONENT k;
                k.Reset(1);
                k.glyph = c.glyphIndex;
                k.masters[0].dx = c.argument1;
                k.masters[0].dy = c.argument2;
                if ((c.flags & kHaveScale) != 0)
                    k.masters[0].sx = k.masters[0].sy = c.scale / 16384.0;
                if ((c.flags & kHaveXYScale) != 0) {
                    k.masters[0].sx = c.xscale / 16384.0;
                    k.masters[0].sy = c.yscale / 16384.0;
                }
                glyph->components->push_back(k);
            }
            if (!isComposite) {
                delete glyph->components;
                glyph->components = nullptr;
                glyph->Copy(*flat[static_cast<size_t>(g)]);
            }
        } else if (static_cast<size_t>(g) < flat.size()) {
            glyph->Copy(*flat[static_cast<size_t>(g)]);
        }
        f.composite.push_back(isComposite);
        f.list.push_back(glyph.get());
        f.owned.push_back(std::move(glyph));
    }
    return f;
}

std::vector<std::string> PenSegmentsByGlyph()
{
    std::string theirs;
    EXPECT_EQ(RunCommand(std::string(kPython) + " '" + ToolScript("outline_pen_segments.py") + "' '" +
                             DejaVuSansPath().string() + "'",
                         &theirs),
              0);
    std::vector<std::string> byGlyph;
    std::istringstream in(theirs);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("G ", 0) == 0) {
            byGlyph.emplace_back();
            continue;
        }
        if (!byGlyph.empty())
            byGlyph.back() += line + "\n";
    }
    return byGlyph;
}

void AddSquare(CONTOUR& c, int16_t x, int16_t y, int16_t s)
{
    const int16_t pts[4][2] = {{x, y}, {static_cast<int16_t>(x + s), y}, {static_cast<int16_t>(x + s), static_cast<int16_t>(y + s)},
                               {x, static_cast<int16_t>(y + s)}};
    for (int i = 0; i < 4; ++i)
        AppendPoint(c, i == 0 ? NODE_MOVE : NODE_LINE, pts[i][0], pts[i][1]);
}

} // namespace

TEST(GlyphComponents, DecomposingDejaVuCompositesEqualsFontTools)
{
    Font f = LoadComposites();
    const std::vector<std::string> pen = PenSegmentsByGlyph();
    ASSERT_EQ(pen.size(), f.list.size());
    const GLYPHLIST list(f.list);
    int32_t composites = 0, nested = 0;
    for (size_t g = 0; g < f.list.size(); ++g) {
        if (!f.composite[g])
            continue;
        ++composites;
        for (const COMPONENT& c : *f.list[g]->components)
            nested += f.composite[static_cast<size_t>(c.glyph)] ? 1 : 0;
        GLYPH copy(1);
        copy.Copy(*f.list[g]);
        copy.components = new std::vector<COMPONENT>(*f.list[g]->components);
        ASSERT_EQ(copy.DecomposeComponents(list, 1), 1) << "glyph " << g;
        EXPECT_EQ(copy.components, nullptr);
        RecordingIterator r;
        copy.Walk(&r, 0, 0, 0);
        EXPECT_EQ(r.out.str(), pen[g]) << "glyph " << g;
    }
    EXPECT_GT(composites, 1000);
    EXPECT_GT(nested, 10); // composites of composites are resolved too
    EXPECT_EQ(f.unsupported, 0);
}

TEST(GlyphComponents, BoundsWithComponentsEqualFontTools)
{
    // The box of a composite measured through its components, against
    // fontTools' recalculated box (the font's stored boxes are off by a
    // unit in a few glyphs).
    Font f = LoadComposites();
    const GLYPHLIST list(f.list);
    std::string out;
    ASSERT_EQ(RunCommand(std::string(kPython) + " '" + ToolScript("outline_glyph_bounds.py") + "' '" +
                             DejaVuSansPath().string() + "'",
                         &out),
              0);
    std::istringstream in(out);
    size_t g = 0;
    int32_t checked = 0;
    int x0, y0, x1, y1;
    while (in >> g >> x0 >> y0 >> x1 >> y1) {
        ASSERT_LT(g, f.list.size());
        ASSERT_TRUE(f.composite[g]) << g;
        const SRECT b = f.list[g]->GetMasterBounds(0, &list, 0.0);
        ++checked;
        EXPECT_TRUE(b.xMin == x0 && b.yMin == y0 && b.xMax == x1 && b.yMax == y1)
            << "glyph " << g << ": " << b.xMin << ' ' << b.yMin << ' ' << b.xMax << ' ' << b.yMax << " fontTools "
            << x0 << ' ' << y0 << ' ' << x1 << ' ' << y1;
    }
    EXPECT_GT(checked, 1000);
}

TEST(GlyphComponents, CyclesEndAndAreReported)
{
    // Glyph 0 refers to 1, 1 refers to 0 and to 2 (a square), as a hostile
    // file can store them.
    std::vector<std::unique_ptr<GLYPH>> owned;
    for (int i = 0; i < 3; ++i)
        owned.push_back(std::make_unique<GLYPH>(1));
    AddSquare(*owned[2], 0, 0, 10);
    auto ref = [](int32_t g, int16_t dx) {
        COMPONENT c;
        c.Reset(1);
        c.glyph = g;
        c.masters[0].dx = dx;
        return c;
    };
    owned[0]->components = new std::vector<COMPONENT>{ref(1, 100)};
    owned[1]->components = new std::vector<COMPONENT>{ref(0, 0), ref(2, 5)};
    std::vector<GLYPH*> glyphs = {owned[0].get(), owned[1].get(), owned[2].get()};
    const GLYPHLIST list(glyphs);
    EXPECT_EQ(owned[0]->DecomposeComponents(list, 1), 0);
    // What does resolve is kept: the square through glyph 1, moved by 105.
    ASSERT_EQ(owned[0]->count, 4);
    EXPECT_EQ(Node::GetPoint(owned[0]->GetNode(0), 1, 0, 0).x, 105);
    // A reference to a glyph that refers back is refused.
    GLYPH other(1);
    EXPECT_EQ(owned[1]->AddComponent(1, list, nullptr, 0), 0); // itself
    std::vector<GLYPH*> withOther = {owned[0].get(), owned[1].get(), owned[2].get(), &other};
    other.components = new std::vector<COMPONENT>{ref(1, 0)};
    const GLYPHLIST list2(withOther);
    EXPECT_EQ(owned[1]->AddComponent(3, list2, nullptr, 2), 0);
    // The square is reached from glyph 3 through glyph 1: refused too.
    EXPECT_EQ(owned[2]->AddComponent(3, list2, nullptr, 2), 0);
    // A glyph outside the loop may take the square (flag 2 only tests).
    GLYPH fresh(1);
    EXPECT_EQ(fresh.AddComponent(2, list2, nullptr, 2), 1);
    EXPECT_EQ(fresh.components, nullptr);
}

TEST(GlyphComponents, AddingAComposite)
{
    std::vector<std::unique_ptr<GLYPH>> owned;
    for (int i = 0; i < 4; ++i)
        owned.push_back(std::make_unique<GLYPH>(1));
    AddSquare(*owned[0], 0, 0, 10);
    AddSquare(*owned[1], 20, 0, 10);
    owned[1]->advances[0].x = 640;
    std::vector<GLYPH*> glyphs;
    for (auto& g : owned)
        glyphs.push_back(g.get());
    const GLYPHLIST list(glyphs);
    const SPOINT at{7, -3};
    ASSERT_EQ(owned[2]->AddComponent(0, list, nullptr, 0), 1);
    ASSERT_EQ(owned[2]->AddComponent(1, list, &at, 4), 1);
    EXPECT_EQ(owned[2]->advances[0].x, 640);
    // Glyph 3 takes composite 2: its two components, not one reference to it.
    const SPOINT shift{100, 50};
    ASSERT_EQ(owned[3]->AddComponent(2, list, &shift, 0), 1);
    ASSERT_EQ(owned[3]->components->size(), 2u);
    EXPECT_EQ((*owned[3]->components)[1].glyph, 1);
    EXPECT_EQ((*owned[3]->components)[1].masters[0].dx, 107);
    EXPECT_EQ((*owned[3]->components)[1].masters[0].dy, 47);
    // A glyph with both nodes and components is refused.
    AddSquare(*owned[2], 50, 50, 5);
    GLYPH fresh(1);
    EXPECT_EQ(fresh.AddComponent(2, list, nullptr, 0), 0);
    // An index outside the list too.
    EXPECT_EQ(fresh.AddComponent(9, list, nullptr, 0), 0);
}

TEST(GlyphComponents, ScaledComponentsAndTheirStems)
{
    GLYPH base(1);
    AddSquare(base, 10, 20, 30);
    base.hints = new GLYPHHINTS(1);
    base.hints->horizontal.push_back(ITEM4A{20, 30});
    base.hints->vertical.push_back(ITEM4A{11, 7});
    GLYPH comp(1);
    std::vector<GLYPH*> glyphs = {&base, &comp};
    const GLYPHLIST list(glyphs);
    COMPONENT c;
    c.Reset(1);
    c.glyph = 0;
    c.masters[0] = COMPONENTMASTER{5, -5, 0.5, -1.0};
    comp.components = new std::vector<COMPONENT>{c};
    ASSERT_EQ(comp.DecomposeComponents(list, 1 | 4), 1);
    ASSERT_EQ(comp.count, 4);
    // x: ceil(10 * 0.5 - 0.5) + 5 = 10; y: ceil(-20 - 0.5) - 5 = -25.
    EXPECT_EQ(Node::GetPoint(comp.GetNode(0), 1, 0, 0).x, 10);
    EXPECT_EQ(Node::GetPoint(comp.GetNode(0), 1, 0, 0).y, -25);
    // 40 * 0.5 = 20 rounds (halves down) to 20: x 25.
    EXPECT_EQ(Node::GetPoint(comp.GetNode(1), 1, 0, 0).x, 25);
    ASSERT_NE(comp.hints, nullptr);
    // Horizontal stem 20..50 scaled by -1: position -25, width -30.
    EXPECT_EQ(comp.hints->horizontal[0].a, -25);
    EXPECT_EQ(comp.hints->horizontal[0].b, -30);
    // Vertical stem 11..18 scaled by 0.5: ceil(5.0) = 5 + 5 = 10, width ceil(8.5) - 5 = 4.
    EXPECT_EQ(comp.hints->vertical[0].a, 10);
    EXPECT_EQ(comp.hints->vertical[0].b, 4);
}

TEST(GlyphComponents, ReferencesFollowRenumbering)
{
    GLYPH g(1);
    auto ref = [](int32_t i) {
        COMPONENT c;
        c.Reset(1);
        c.glyph = i;
        return c;
    };
    g.components = new std::vector<COMPONENT>{ref(2), ref(5), ref(7)};
    g.keys = {2, 5, 9};
    g.keyedValues = new std::vector<int16_t>{20, 50, 90};
    std::vector<GLYPH*> none;
    const GLYPHLIST list(none);
    // Glyphs 4 ... 5 deleted.
    EXPECT_TRUE(g.RemoveGlyphRange(4, 5, list, 0));
    ASSERT_EQ(g.components->size(), 2u);
    EXPECT_EQ((*g.components)[0].glyph, 2);
    EXPECT_EQ((*g.components)[1].glyph, 5);
    EXPECT_EQ(g.keys, (std::vector<int32_t>{2, 7}));
    EXPECT_EQ(*g.keyedValues, (std::vector<int16_t>{20, 90}));
    EXPECT_EQ(g.HasComponentOf(5), 1);
    EXPECT_EQ(g.HasComponentOf(7), 0);
}
