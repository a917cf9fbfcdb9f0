// Overlap removal at glyph level: each master is united on its own (never one
// master copied into the others), the selection chooses the contours, and
// masters whose results differ leave the glyph as it was.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "outline/engine/BYTESTREAM.h"
#include "outline/engine/GLYPH.h"
#include "tests/outline/engine/OverlapSupport.h"

namespace {

// A square per master: (x, y, size) for each.
void AddSquare(GLYPH& g, std::vector<std::array<int, 3>> perMaster, bool select = false)
{
    const int corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int c = 0; c < 4; ++c) {
        NODEBUF b;
        std::vector<SPOINT> pts;
        for (const auto& s : perMaster)
            pts.push_back(SPOINT::Make(s[0] + corners[c][0] * s[2], s[1] + corners[c][1] * s[2]));
        b.Set(g.masters, static_cast<uint16_t>((c == 0 ? NODE_MOVE : NODE_LINE) | (select ? kNodeSelected : 0)),
              pts.data());
        g.AppendNode(b.bytes);
    }
}

double Area(const GLYPH& g, int master)
{
    overlaptest::AreaRecorder a;
    g.Walk(&a, master, 0, 0);
    return a.twice / 2;
}

std::string Bytes(const GLYPH& g)
{
    BYTESTREAM s;
    s.InitAlloc(256);
    s.growable = 1;
    g.Write(s);
    return std::string(reinterpret_cast<const char*>(s.start), static_cast<size_t>(s.Tell()));
}

} // namespace

TEST(GlyphOverlap, EveryMasterIsUnitedOnItsOwn)
{
    GLYPH g(2);
    AddSquare(g, {{0, 0, 100}, {0, 0, 300}});
    AddSquare(g, {{50, 50, 100}, {100, 100, 300}});
    ASSERT_EQ(g.RemoveOverlap(OVERLAP_ORIENT), 0);
    EXPECT_EQ(g.CountContours(), 1);
    EXPECT_EQ(g.count, 8);
    EXPECT_DOUBLE_EQ(Area(g, 0), 2 * 10000.0 - 2500);
    EXPECT_DOUBLE_EQ(Area(g, 1), 2 * 90000.0 - 40000);
}

TEST(GlyphOverlap, MastersThatDisagreeLeaveTheGlyph)
{
    // The squares overlap in master 0 and lie apart in master 1.
    GLYPH g(2);
    AddSquare(g, {{0, 0, 100}, {0, 0, 100}});
    AddSquare(g, {{50, 50, 100}, {500, 500, 100}});
    const std::string before = Bytes(g);
    EXPECT_EQ(g.RemoveOverlap(OVERLAP_ORIENT), GLYPH::kOverlapMastersDiffer);
    EXPECT_EQ(Bytes(g), before);
}

TEST(GlyphOverlap, OnlySelectedContoursTakePart)
{
    GLYPH g(1);
    AddSquare(g, {{0, 0, 100}}, true);
    AddSquare(g, {{50, 50, 100}}, true);
    AddSquare(g, {{20, 20, 10}}); // not selected: stays as it is
    ASSERT_EQ(g.RemoveOverlap(0), 0);
    EXPECT_EQ(g.CountContours(), 2);
    // The untouched square comes first, then the union.
    EXPECT_EQ(Node::GetPoint(g.GetNode(0), 1, 0, 0).x, 20);
    EXPECT_DOUBLE_EQ(Area(g, 0), 100.0 + 17500.0);
    // With 0x1000 every contour takes part: the small square lies inside the union.
    ASSERT_EQ(g.RemoveOverlap(GLYPH::kOverlapAllContours), 0);
    EXPECT_EQ(g.CountContours(), 1);
    EXPECT_DOUBLE_EQ(Area(g, 0), 17500.0);
}
