#include <gtest/gtest.h>

#include "outline/engine/GLYPH.h"
#include "outline/font/FONT.h"

TEST(OutlineRecordHelpers, GlyphAndMasterAccessorsStayInRange)
{
    FONT font(0);
    font.glyphs.push_back(new GLYPH(1));
    font.glyphs.push_back(nullptr);
    const struct
    {
        int32_t index;
        bool present;
    } glyphs[] = {{-1, false}, {0, true}, {1, false}, {2, false}, {1 << 30, false}};
    for (const auto& c : glyphs)
        EXPECT_EQ(font.GetGlyph(c.index) != nullptr, c.present) << c.index;
    EXPECT_EQ(font.GetGlyphCount(), 2) << "looking up did not grow the array";

    EXPECT_NE(font.GetMasterHinting(0), nullptr);
    EXPECT_EQ(font.GetMasterHinting(-1), nullptr);
    EXPECT_EQ(font.GetMasterHinting(static_cast<int32_t>(font.masterValues.size())), nullptr);
    font.SetFlagWord(0x80000001u);
    EXPECT_EQ(font.GetFlagWord(), 0x80000001u);
    font.info.weights.Init(2);
    font.info.weights.x[1] = 0.25;
    font.CopyInfoWeights();
    EXPECT_EQ(font.weights.count, 2);
    EXPECT_DOUBLE_EQ(font.weights.x[1], 0.25);

    GLYPH g(1);
    EXPECT_EQ(g.GetUnicodeCount(), 0);
    g.AddUnicode(0x41);
    EXPECT_EQ(g.GetUnicodeCount(), 1);
}
