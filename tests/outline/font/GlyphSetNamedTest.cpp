// The named glyph-set stream: references by name and by member, decomposed
// copies for fonts that lack a name, foreign streams, hostile blocks.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "outline/engine/GLYPH.h"
#include "outline/engine/GLYPHSET.h"
#include "outline/font/FONT.h"
#include "outline/font/GlyphSetNamed.h"
#include "tests/outline/font/FontTestSupport.h"

using fonttest::MakeGlyph;

namespace {

GLYPH* Box(const char* name, int32_t x0, int32_t y0, int32_t x1, int32_t y1)
{
    GLYPH* g = MakeGlyph(name);
    NODEBUF b;
    const SPOINT pts[4] = {SPOINT::Make(x0, y0), SPOINT::Make(x1, y0), SPOINT::Make(x1, y1), SPOINT::Make(x0, y1)};
    for (int k = 0; k < 4; ++k) {
        b.Set(1, k == 0 ? NODE_MOVE : NODE_LINE, &pts[k]);
        g->AppendNode(b.bytes);
    }
    g->advances[0].x = static_cast<int16_t>(x1 + 50);
    return g;
}

void AddRef(GLYPH& g, int32_t index, int16_t dx)
{
    if (g.components == nullptr)
        g.components = new std::vector<COMPONENT>;
    COMPONENT c;
    c.Reset(1);
    c.glyph = index;
    c.masters[0].dx = dx;
    g.components->push_back(c);
}

// A font of A, acute, and Aacute = A + acute.
std::unique_ptr<FONT> Source()
{
    auto font = std::make_unique<FONT>(0);
    font->glyphs = {Box("A", 0, 0, 600, 700), Box("acute", 100, 750, 200, 850), MakeGlyph("Aacute")};
    AddRef(*font->glyphs[2], 0, 0);
    AddRef(*font->glyphs[2], 1, 200);
    return font;
}

} // namespace

TEST(GlyphSetNamed, CompositesTravelByNameOrAsCopies)
{
    auto source = Source();
    GLYPHSET set;
    set.AddCopy(*source->glyphs[2], 7);
    NAMEDGLYPHSET state;
    const std::vector<uint8_t> bytes = WriteNamedGlyphSet(set, state, 11, *source, 99);
    // The composite and its decomposed copy.
    ASSERT_EQ(set.Count(), 2);
    EXPECT_EQ(set.glyphs[1]->count, 8);
    EXPECT_TRUE(set.glyphs[1]->components == nullptr || set.glyphs[1]->components->empty());

    // A font with both names: the references become its indexes.
    FONT target(0);
    target.glyphs = {Box("acute", 0, 0, 10, 10), Box("x", 0, 0, 5, 5), Box("A", 0, 0, 20, 20)};
    GLYPHSET in;
    NAMEDGLYPHSET st;
    ASSERT_TRUE(ReadNamedGlyphSet(in, st, bytes.data(), static_cast<int32_t>(bytes.size()), 11, target, 99));
    ASSERT_EQ(in.Count(), 1);
    ASSERT_NE(in.glyphs[0]->components, nullptr);
    ASSERT_EQ(in.glyphs[0]->components->size(), 2u);
    EXPECT_EQ((*in.glyphs[0]->components)[0].glyph, 2);
    EXPECT_EQ((*in.glyphs[0]->components)[1].glyph, 0);
    EXPECT_EQ(in.values[0], 7);

    // A font that lacks acute keeps the decomposed copy instead.
    FONT lacking(0);
    lacking.glyphs = {Box("A", 0, 0, 20, 20)};
    GLYPHSET in2;
    NAMEDGLYPHSET st2;
    ASSERT_TRUE(ReadNamedGlyphSet(in2, st2, bytes.data(), static_cast<int32_t>(bytes.size()), 11, lacking, 99));
    ASSERT_EQ(in2.Count(), 1);
    EXPECT_EQ(in2.glyphs[0]->count, 8);
    EXPECT_TRUE(in2.glyphs[0]->components == nullptr || in2.glyphs[0]->components->empty());

    // A foreign stream (another caller value) yields only decomposed copies.
    GLYPHSET in3;
    NAMEDGLYPHSET st3;
    ASSERT_TRUE(ReadNamedGlyphSet(in3, st3, bytes.data(), static_cast<int32_t>(bytes.size()), 12, target, 99));
    ASSERT_EQ(in3.Count(), 1);
    EXPECT_EQ(in3.glyphs[0]->count, 8);
}

TEST(GlyphSetNamed, MemberReferencesAndHostileBlocks)
{
    // Components that refer to glyphs of the set are written as members, with no names.
    auto source = Source();
    GLYPHSET set;
    set.AddCopy(*source->glyphs[0], 1);
    set.AddCopy(*source->glyphs[1], 2);
    set.AddCopy(*source->glyphs[2], 3);
    NAMEDGLYPHSET state;
    const std::vector<uint8_t> bytes = WriteNamedGlyphSet(set, state, 0, *source, 5);
    ASSERT_EQ(set.Count(), 4);
    EXPECT_EQ((*set.glyphs[2]->components)[0].glyph, NAMEDGLYPHSET::kMemberRef + 0);
    EXPECT_EQ((*set.glyphs[2]->components)[1].glyph, NAMEDGLYPHSET::kMemberRef + 1);
    FONT target(0);
    GLYPHSET in;
    NAMEDGLYPHSET st;
    ASSERT_TRUE(ReadNamedGlyphSet(in, st, bytes.data(), static_cast<int32_t>(bytes.size()), 0, target, 5));
    ASSERT_EQ(in.Count(), 3);
    EXPECT_EQ(st.pending.size(), 1u); // the composite waits for its members
    EXPECT_EQ(st.readOrder[0], 0);

    // Every truncation of the stream reads without harm.
    for (size_t n = 0; n < bytes.size(); ++n) {
        GLYPHSET cut;
        NAMEDGLYPHSET cs;
        ReadNamedGlyphSet(cut, cs, bytes.data(), static_cast<int32_t>(n), 0, target, 5);
    }
    const uint8_t huge[] = {0xFF, 0x7F, 0xFF, 0xFF, 0xFF, 139, 139, 139, 139, 139};
    GLYPHSET h;
    NAMEDGLYPHSET hs;
    EXPECT_FALSE(ReadNamedGlyphSet(h, hs, huge, sizeof huge, 0, target, 5));
}

TEST(GlyphSetNamed, SetsLargerThanTheFirstBlockTravelWhole)
{
    // Far-out coordinates take five bytes each, so the stream runs well past 64 KiB.
    FONT font(0);
    GLYPHSET set;
    constexpr int32_t kGlyphs = 3000;
    for (int32_t i = 0; i < kGlyphs; ++i) {
        std::unique_ptr<GLYPH> g(Box("b", -30000 + i, -20000, 30000 - i, 20000 + i));
        set.AddCopy(*g, i);
    }
    NAMEDGLYPHSET state;
    const std::vector<uint8_t> bytes = WriteNamedGlyphSet(set, state, 0, font, 1);
    ASSERT_GT(bytes.size(), 3u * 65535u);
    GLYPHSET in;
    NAMEDGLYPHSET st;
    ASSERT_TRUE(ReadNamedGlyphSet(in, st, bytes.data(), static_cast<int32_t>(bytes.size()), 0, font, 1));
    ASSERT_EQ(in.Count(), kGlyphs);
    for (int32_t i : {0, kGlyphs / 2, kGlyphs - 1}) {
        const GLYPH& g = *in.glyphs[static_cast<size_t>(i)];
        ASSERT_EQ(g.count, 4) << i;
        EXPECT_EQ(in.values[static_cast<size_t>(i)], i);
        const SPOINT p = Node::GetPoint(g.GetNode(2), 1, 0, 0);
        EXPECT_EQ(p.x, 30000 - i);
        EXPECT_EQ(p.y, 20000 + i);
    }
}
