#include "outline/engine/GLYPH.h"
#include "outline/font/NAMETABLE.h"

#include <gtest/gtest.h>

namespace
{
// A glyph's name agrees with its Unicode values when the global name table
// knows each value (private-use values aside) among the name's values.
class GlyphNameAgreement : public ::testing::Test
{
protected:
    void SetUp() override
    {
        table.AddEntry("A", 0x41, false);
        table.AddEntry("Omega", 0x3A9, false);
        table.AddEntry("Omega", 0x2126, true);
        GlobalNameTable = &table;
    }
    void TearDown() override { GlobalNameTable = nullptr; }
    NAMETABLE table;
};

struct Case
{
    const char* name;
    std::vector<int32_t> unicodes;
    int32_t agrees;
};

TEST_F(GlyphNameAgreement, EachRuleOfTheCheck)
{
    const Case cases[] = {
        {nullptr, {0x42}, 1},           // no name
        {"someName", {0x42}, 1},        // a name the table gives no value
        {"A", {}, 0},                   // a known name without a value
        {"A", {0x41}, 1},
        {"A", {0x42}, 0},
        {"A", {0x41, 0x42}, 0},         // every value must belong to the name
        {"A", {0x41, 0xE123}, 1},       // private-use values are not checked
        {"A", {0xEFFF}, 1},
        {"A", {0xF000}, 0},
        {"Omega", {0x2126, 0x3A9}, 1},  // a name of two values
        {"uni0042", {0x42}, 1},         // names of the uniXXXX form
        {"uni0042", {0x43}, 0},
    };
    for (const Case& c : cases) {
        GLYPH g;
        for (int32_t u : c.unicodes)
            g.AddUnicode(u);
        g.SetName(c.name, 1);
        EXPECT_EQ(g.nameAgrees, c.agrees) << (c.name ? c.name : "(null)") << " " << c.unicodes.size();
    }
}

TEST_F(GlyphNameAgreement, ChangingValuesRechecks)
{
    GLYPH g;
    g.SetName("A", 1);
    EXPECT_EQ(g.nameAgrees, 0);
    g.AddUnicode(0x41);
    EXPECT_EQ(g.nameAgrees, 1);
    g.AddUnicode(0x61);
    EXPECT_EQ(g.nameAgrees, 0);
    g.RemoveUnicode(1);
    EXPECT_EQ(g.nameAgrees, 1);
    g.SetUnicode(0x62, 0);
    EXPECT_EQ(g.nameAgrees, 0);
    // Without a table no name can be judged.
    GlobalNameTable = nullptr;
    g.UpdateNameAgreement();
    EXPECT_EQ(g.nameAgrees, 1);
}
} // namespace
