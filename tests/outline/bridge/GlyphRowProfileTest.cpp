#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "outline/bridge/SpacingProfile.h"

namespace {

// A 1-bit bitmap (set bits background) from rows of '#' (ink) and '.'.
std::vector<uint8_t> Bits(const std::vector<std::string>& rows)
{
    size_t w = rows.empty() ? 0 : rows[0].size();
    size_t rowBytes = (w + 15) / 16 * 2;
    std::vector<uint8_t> b(rowBytes * rows.size(), 0xFF);
    for (size_t y = 0; y < rows.size(); ++y)
        for (size_t x = 0; x < w; ++x)
            if (rows[y][x] == '#')
                b[y * rowBytes + x / 8] &= static_cast<uint8_t>(~(0x80 >> (x % 8)));
    return b;
}

} // namespace

TEST(GlyphRowProfile, RowMargins)
{
    const std::vector<std::string> rows = {
        "..........#",        // ink only in the last pixel
        "...........",        // empty
        "..########.",        // whole ink byte inside a run
        "#..........",
    };
    std::vector<uint8_t> bits = Bits(rows);
    SpacingProfile p(bits.data(), 0, 0, 10, 3);
    p.AnalyzeRows();
    struct { int16_t left, right, ink; } expect[] = {{10, 0, 1}, {11, 10, 0}, {2, 1, 8}, {0, 10, 1}};
    for (int r = 0; r < 4; ++r) {
        EXPECT_EQ(p.rows[r].leftMargin, expect[r].left) << r;
        EXPECT_EQ(p.rows[r].rightMargin, expect[r].right) << r;
        EXPECT_EQ(p.rows[r].ink, expect[r].ink) << r;
    }
    // The bottom row (row H = 3) is analysed but not summed.
    EXPECT_EQ(p.SumLeftMargins(), 10 + 11 + 2);
    EXPECT_EQ(p.SumRightMargins(), 0 + 10 + 1);
    EXPECT_EQ(p.SumInk(), 9);
    EXPECT_EQ(p.Area(), 3 * 10);
    EXPECT_DOUBLE_EQ(p.InkDensity(), 9.0 / 30);
}

TEST(GlyphRowProfile, ClampTowardsTheStraightLine)
{
    // Seven rows (H = 6) with left margins 2, 2, 2, 9, 2, 2 and a last row.
    std::vector<std::string> rows(7, "..#........");
    rows[3] = ".........#.";
    std::vector<uint8_t> bits = Bits(rows);
    GlyphRowProfile p(bits.data(), 0, 0, 10, 6);
    p.AnalyzeRows();
    EXPECT_EQ(p.ClampLeftMargins(0), 1);
    for (int r = 0; r < 6; ++r)
        EXPECT_EQ(p.rows[r].leftMargin, 2) << r;
    // With fewer than six rows the mean of all rows is used at both ends.
    std::vector<std::string> few = {"....#", "#....", "....#"};
    std::vector<uint8_t> fb = Bits(few);
    GlyphRowProfile q(fb.data(), 0, 0, 4, 2);
    q.AnalyzeRows();
    EXPECT_EQ(q.ClampLeftMargins(1), 1); // mean (4 + 0) / 2 = 2, limit 3
    EXPECT_EQ(q.rows[0].leftMargin, 3);
    EXPECT_EQ(q.rows[1].leftMargin, 0);
}

TEST(GlyphRowProfile, ProfileStrings)
{
    std::vector<std::string> rows = {"#.....", ".#....", "..#...", "...#..", "....#.", ".....#"};
    std::vector<uint8_t> bits = Bits(rows);
    GlyphRowProfile p(bits.data(), 0, 0, 5, 5);
    p.AnalyzeRows();
    char buf[16];
    EXPECT_EQ(p.LeftProfileString(buf, 2, 1, 5, 0, sizeof buf), 3);
    // Group means (0 + 1 + 1) / 2 = 1, (2 + 3 + 1) / 2 = 3, (4 + 5 + 1) / 2 = 5.
    EXPECT_STREQ(buf, "\"$&");
    EXPECT_EQ(p.RightProfileString(buf, 2, 1, 5, 0, sizeof buf), 3);
    EXPECT_STREQ(buf, "&$\"");
    EXPECT_EQ(p.LeftProfileString(buf, 2, 1, 5, 5, sizeof buf), 0);
    EXPECT_STREQ(buf, "");
    EXPECT_EQ(p.LeftProfileString(buf, 4, 1, 20, 10, sizeof buf), 0); // no row in the area
    EXPECT_EQ(p.LeftProfileString(buf, 1, 1, 100, 0, 4), 3); // bounded by the buffer
}

TEST(GlyphRowProfile, EmptyAreaHasNoRows)
{
    GlyphRowProfile p;
    p.Init(nullptr, 0x00050005u, 0x00010001u);
    EXPECT_EQ(p.rows, nullptr);
    p.AnalyzeRows();
    EXPECT_EQ(p.ClampLeftMargins(0), 0);
    EXPECT_EQ(p.InkDensity(), 0.0);
}
