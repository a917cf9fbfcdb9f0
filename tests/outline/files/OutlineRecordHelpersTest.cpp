/*
 * Checks small helpers of the outline engine records: range-checked lookups, byte counts of packed
 * nodes, resetting calls and in-place array copies. Tests build objects directly and share no
 * state. Fields are often given non-zero values first, so that a later Init, Clear or Construct
 * has something visible to undo. DYNARRAY is managed by hand here, with Init before use and Free
 * at the end.
 */
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "core/DYNARRAY.h"
#include "outline/engine/DATABLOCK.h"
#include "outline/engine/GLYPH.h"
#include "outline/engine/GLYPHHINTS.h"
#include "outline/font/FONT.h"
#include "outline/font/TTINFO.h"

TEST(OutlineRecordHelpers, GlyphAndMasterAccessorsStayInRange)
{
    FONT font(0);
    font.glyphs.push_back(new GLYPH(1));
    font.glyphs.push_back(nullptr);
    // Index 1 is inside the array but holds a null pointer, while 2 is one past the end. Both give
    // null, so a caller cannot tell an empty slot from a bad index.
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
    // The size itself is the first index out of range.
    EXPECT_EQ(font.GetMasterHinting(static_cast<int32_t>(font.masterValues.size())), nullptr);
    // Bits 31 and 0 are set, so a lost top bit or a narrower store would show.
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

// The name, the note and the bytes of the packed nodes: a move node takes a
// type byte, a flag byte and one point (4 bytes) per master, a cubic node
// three points.
TEST(OutlineRecordHelpers, GlyphNameNoteAndNodeBytes)
{
    // With one master the two nodes take 6 + 14 = 20 bytes, with two masters 10 + 26 = 36.
    for (const int32_t masters : {1, 2}) {
        GLYPH g(masters);
        EXPECT_EQ(g.GetName(), nullptr);
        EXPECT_EQ(g.GetFirstNote(), nullptr);
        EXPECT_EQ(g.GetNodeBytes(), 0);
        NODEBUF node;
        // Six points are the most needed here: a cubic node with two masters takes 3 * 2.
        const SPOINT points[6] = {SPOINT{10, 20}, SPOINT{30, 40}, SPOINT{50, 60},
                                  SPOINT{70, 80}, SPOINT{90, 100}, SPOINT{110, 120}};
        node.Set(masters, NODE_MOVE, points);
        g.AppendNode(node.bytes);
        node.Set(masters, NODE_CURVE, points);
        g.AppendNode(node.bytes);
        EXPECT_EQ(g.GetNodeBytes(), (2 + 4 * masters) + (2 + 12 * masters)) << masters;
        g.SetName("a.long.glyph.name.on.the.heap", 0);
        EXPECT_STREQ(g.GetName(), "a.long.glyph.name.on.the.heap");
        // With both texts set, the note comes from text2, not from text3.
        g.text2 = "first note";
        g.text3 = "second note";
        EXPECT_STREQ(g.GetFirstNote(), "first note");
    }
}

TEST(OutlineRecordHelpers, ItemsInitialiseAndClear)
{
    // Init and Clear differ: Init leaves 21 in b, Clear leaves 0.
    ITEM4A stem{7, 8};
    stem.Init();
    EXPECT_EQ(stem.a, 0);
    EXPECT_EQ(stem.b, 21);
    stem.Clear();
    EXPECT_EQ(stem.b, 0);

    KEYEDBLOCK block;
    block.tag = 0x6B657931;
    block.data = {1, 2, 3};
    block.flags = 4;
    block.Clear();
    EXPECT_EQ(block.tag, 0);
    EXPECT_TRUE(block.data.empty());
    EXPECT_EQ(block.flags, 0);

    // Little-endian doubles 1.5, -2, 0.25 and 100.
    const uint8_t coordinates[32] = {0, 0, 0, 0, 0, 0, 0xF8, 0x3F, 0, 0, 0, 0, 0, 0, 0, 0xC0,
                                     0, 0, 0, 0, 0, 0, 0xD0, 0x3F, 0, 0, 0, 0, 0, 0, 0x59, 0x40};
    ITEM64 instance;
    instance.name = "Bold";
    instance.FromCoordinates(coordinates);
    EXPECT_EQ(instance.values, (std::array<double, 4>{1.5, -2.0, 0.25, 100.0}));
    EXPECT_TRUE(instance.name.empty());

    const SPOINT offsets{5, -7};
    SPOINT target{1, 1};
    // The result is base plus offset, 100 + 5 and 200 - 7. The old (1, 1) in the target must not
    // be added in, and the returned reference is the target itself.
    EXPECT_EQ(&offsets.Offset(target, SPOINT{100, 200}), &target);
    EXPECT_EQ(target.x, 105);
    EXPECT_EQ(target.y, 193);
    target.Clear();
    EXPECT_EQ(target.x, 0);
    EXPECT_EQ(target.y, 0);

    DATABLOCK data;
    data.value = 3;
    data.id = 9;
    data.Construct();
    EXPECT_EQ(data.value, 0);
    EXPECT_EQ(data.id, -1);
    EXPECT_EQ(data.data, nullptr);
    data.Release();
}

// CopyInto writes over slots within the capacity and never grows the array.
TEST(OutlineRecordHelpers, CopyIntoStaysWithinTheArray)
{
    DYNARRAY<int32_t> a;
    a.Init();
    const int32_t first[] = {1, 2, 3, 4};
    a.AppendItems(first, 4);
    const int32_t capacity = a.capacity;
    const int32_t over[] = {7, 8};
    // Slots 1 and 2 are overwritten, so 1, 2, 3, 4 becomes 1, 7, 8, 4 and the count stays 4.
    a.CopyInto(1, over, 2);
    EXPECT_EQ(a.count, 4);
    EXPECT_EQ(a.capacity, capacity);
    EXPECT_EQ(std::vector<int32_t>(a.data, a.data + a.count), (std::vector<int32_t>{1, 7, 8, 4}));
    // Past the capacity is a failed internal check, not a write out of bounds.
    EXPECT_ANY_THROW(a.CopyInto(capacity - 1, over, 2));
    a.Free();
}
