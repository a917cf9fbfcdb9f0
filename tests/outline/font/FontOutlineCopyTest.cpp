// Another font's outlines as second layers: scaled to this font's units per
// em, composites decomposed, missing glyphs added (flag 1), selected slots
// only, and a refused copy of unmatched masters.
#include <gtest/gtest.h>

#include <memory>

#include "outline/engine/COMPONENT.h"
#include "outline/engine/GLYPH.h"
#include "outline/font/FONT.h"
#include "tests/outline/font/FontTestSupport.h"

using namespace fonttest;

namespace {

// Appends the corners counter-clockwise from (x0, 0). Node 0 therefore shows the offset of the
// square and node 2, the opposite corner, its size as well; the tests read these two to check
// scaling.
void AddSquare(GLYPH& g, int16_t x0, int16_t size)
{
    const SPOINT points[] = {{x0, 0}, {static_cast<int16_t>(x0 + size), 0}, {static_cast<int16_t>(x0 + size), size},
                             {x0, size}};
    for (size_t i = 0; i < 4; ++i) {
        // A node holds one point for each master, so the corner is repeated and all masters start
        // out with the same shape.
        std::vector<SPOINT> p(static_cast<size_t>(g.masters), points[i]);
        NODEBUF node;
        node.Set(g.masters, i == 0 ? NODE_MOVE : NODE_LINE, p.data());
        g.AppendNode(node.bytes);
    }
}

// Reads through secondLayer without testing it, so a caller must already know that the glyph has a
// layer.
SPOINT LayerPoint(const GLYPH& g, int32_t node, int32_t master = 0)
{
    return Node::GetPoint(g.secondLayer->GetNode(node), g.secondLayer->masters, 0, master);
}

// Font of 2048 units: A (a square), B (a composite of A moved by 1000), D.
std::unique_ptr<FONT> Source()
{
    auto font = std::make_unique<FONT>(1);
    font->info.unitsPerEm = 2048;
    GLYPH* a = MakeGlyph("A", {0x41});
    AddSquare(*a, 0, 1024);
    a->advances[0].x = 1200;
    // The second code lies beyond 0xFFFF, so the test can see that a glyph added by the copy gets
    // all of its codes.
    GLYPH* b = MakeGlyph("B", {0x42, 0x10FFFD});
    b->advances[0].x = 2048;
    COMPONENT c;
    // This is the index of A in the glyph list set below, so A must stay first there.
    c.glyph = 0;
    c.masters.push_back(COMPONENTMASTER{1000, 0, 1.0, 1.0});
    b->components = new std::vector<COMPONENT>{c};
    GLYPH* d = MakeGlyph("D", {0x44});
    AddSquare(*d, 100, 200);
    font->glyphs = {a, b, d};
    return font;
}

// Font of 1000 units: A, C (no counterpart) and D, each with a square.
std::unique_ptr<FONT> Target()
{
    auto font = std::make_unique<FONT>(1);
    font->info.unitsPerEm = 1000;
    for (const char* n : {"A", "C", "D"}) {
        // The letter itself serves as the Unicode value, for example "A" as 0x41, which matches
        // the codes in Source().
        GLYPH* g = MakeGlyph(n, {n[0]});
        AddSquare(*g, 0, 500);
        font->glyphs.push_back(g);
    }
    return font;
}

} // namespace

TEST(FontOutlineCopy, FlagOneScalesDecomposesAndAddsTheMissingGlyphs)
{
    StandardNames names;
    auto source = Source();
    auto font = Target();
    // Gives C a layer that the copy has to remove again; without it the check for an empty pointer
    // below would hold even if nothing was done.
    font->GetGlyph(1)->SetSecondLayer(font->GetGlyph(0), nullptr, nullptr);
    // Building the font may have marked it as modified, so the mark is cleared and the check after
    // the copy sees only the copy's effect.
    font->SetModified(0);
    font->CopyOutlinesFrom(source.get(), nullptr, 1, nullptr);
    EXPECT_EQ(font->IsModified(), 1);

    const GLYPH* a = font->GetGlyph(0);
    ASSERT_NE(a->secondLayer, nullptr);
    EXPECT_EQ(LayerPoint(*a, 2).x, 500); // 1024 · 1000 / 2048
    EXPECT_EQ(a->secondAdvances[0].x, 586); // 1200 · 1000 / 2048 = 585.9
    EXPECT_EQ(a->flags & 0x0C000000u, 0x0C000000u);
    EXPECT_EQ(font->GetGlyph(1)->secondLayer, nullptr) << "C has no counterpart: its layer goes";

    // B was missing: added with the composite's decomposed outline as its layer.
    ASSERT_EQ(font->GetGlyphCount(), 4);
    int32_t index = -1;
    // The added glyph is looked up by name, so the test doesn't depend on where it was inserted.
    ASSERT_EQ(font->FindGlyph("B", index, 0), 1);
    const GLYPH* b = font->GetGlyph(index);
    // Only the layer is filled; the added glyph has no outline of its own.
    EXPECT_EQ(b->count, 0);
    ASSERT_NE(b->secondLayer, nullptr);
    ASSERT_EQ(b->secondLayer->count, 4);
    EXPECT_EQ(LayerPoint(*b, 0).x, 488); // 1000 · 1000 / 2048 = 488.3
    // The right edge is the component's offset plus the size of A: (1000 + 1024) · 1000 / 2048 =
    // 988.3.
    EXPECT_EQ(LayerPoint(*b, 2).x, 988);
    EXPECT_EQ(b->advances[0].x, 1000);
    EXPECT_EQ(b->GetUnicodeCount(), 2);
    EXPECT_EQ(source->GetGlyph(1)->components->size(), 1u) << "the source keeps its composite";
}

TEST(FontOutlineCopy, WithoutFlagOneOnlySelectedSlotsChange)
{
    StandardNames names;
    auto source = Source();
    auto font = Target();
    // The map has to exist before the copy, because the selection is a set of slots and its size
    // is taken from slotMap.
    ASSERT_EQ(font->BuildEncodingMap(), 256);
    font->GetGlyph(2)->SetSecondLayer(font->GetGlyph(1), nullptr, nullptr);
    // One bit per slot in words of 32, with one word to spare for any remainder. Slot 0x41 is 65,
    // so it is bit 1 of word 2.
    std::vector<uint32_t> bits(font->slotMap.size() / 32 + 1, 0);
    bits[0x41 / 32] |= 1u << (0x41 % 32);
    font->CopyOutlinesFrom(source.get(), nullptr, 0, bits.data());
    ASSERT_NE(font->GetGlyph(0)->secondLayer, nullptr);
    EXPECT_EQ(LayerPoint(*font->GetGlyph(0), 2).y, 500);
    // D's slot was not selected: its own layer stays.
    ASSERT_NE(font->GetGlyph(2)->secondLayer, nullptr);
    // The layer D was given has its far corner at 500. The source's D would have put it at 300 ·
    // 1000 / 2048 = 146.5.
    EXPECT_EQ(LayerPoint(*font->GetGlyph(2), 2).x, 500);
    EXPECT_EQ(font->GetGlyphCount(), 3);

    // All glyphs: D takes the source's square, C (no counterpart) loses its layer.
    font->GetGlyph(1)->SetSecondLayer(font->GetGlyph(0), nullptr, nullptr);
    // A null selection stands for all glyphs. Without flag 1, B is still not added.
    font->CopyOutlinesFrom(source.get(), nullptr, 0, nullptr);
    EXPECT_EQ(LayerPoint(*font->GetGlyph(2), 0).x, 49); // 100 · 1000 / 2048 = 48.8
    EXPECT_EQ(font->GetGlyph(1)->secondLayer, nullptr);
}

TEST(FontOutlineCopy, UnmatchedMastersWithoutWeightsChangeNothing)
{
    StandardNames names;
    FONT two(1);
    two.axes.AddAxis("Weight");
    GLYPH* a = MakeGlyph("A", {0x41}, 2);
    AddSquare(*a, 0, 100);
    two.glyphs.push_back(a);
    auto font = Target();
    font->SetModified(0);
    // The source glyph has two masters and the target has one. With no weights to reduce them, the
    // copy is refused before anything is touched, including the modified mark.
    font->CopyOutlinesFrom(&two, nullptr, 1, nullptr);
    EXPECT_EQ(font->IsModified(), 0);
    EXPECT_EQ(font->GetGlyph(0)->secondLayer, nullptr);

    // With weights the masters are blended.
    Node::SetPoint(a->GetNode(2), 2, 0, 1, SPOINT{300, 300});
    MMWEIGHTS w;
    w.Init(2);
    // Half of each master: node 2 is at 100 in master 0 and at 300 in master 1, so the blend gives
    // 200. Both fonts now have 1000 units, so no scaling enters that number.
    w.x[0] = w.y[0] = w.x[1] = w.y[1] = 0.5;
    two.info.unitsPerEm = 1000;
    font->CopyOutlinesFrom(&two, &w, 0, nullptr);
    ASSERT_NE(font->GetGlyph(0)->secondLayer, nullptr);
    EXPECT_EQ(LayerPoint(*font->GetGlyph(0), 2).x, 200);
}

TEST(FontOutlineCopy, AGlyphShowingItsLayerIsCopiedFromItsOwnOutline)
{
    StandardNames names;
    auto source = Source();
    GLYPH* d = source->GetGlyph(2);
    GLYPH other(1);
    AddSquare(other, 0, 2048);
    d->SetSecondLayer(&other, nullptr, nullptr);
    // After the swap D shows the 2048 square, and its own outline is held as the layer. Its own
    // first corner at 100 scales to 48.8, so 49; the square shown would have given 0.
    d->SwapSecondLayer(0);
    auto font = Target();
    font->CopyOutlinesFrom(source.get(), nullptr, 0, nullptr);
    EXPECT_EQ(LayerPoint(*font->GetGlyph(2), 0).x, 49);
    EXPECT_EQ(d->layersSwapped, 1) << "the source is shown as it was";
}
