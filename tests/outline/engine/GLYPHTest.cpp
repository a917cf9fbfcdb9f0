/*
 * Checks how a glyph is turned into bytes and back, and how it keeps its name, code points and
 * image. A record is a four-byte signature followed by parts, each led by a tag byte, up to an end
 * tag of 15; Read takes the parts in the order they come. Some tests write a glyph and read it
 * back, others build records by hand to reach cases that Write would not produce. Writer supplies
 * the growing output stream, and a second BYTESTREAM attached to its bytes does the reading, so
 * the Writer must outlive that stream.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "outline/engine/BYTESTREAM.h"
#include "outline/engine/GLYPH.h"
#include "outline/engine/SIMPLE_ITERATOR.h"
#include "outline/engine/GLYPHHINTS.h"
#include "outline/engine/TTGLYPHDATA.h"

namespace {

// Owns a stream that starts at 64 bytes and may grow. Bytes() copies only what has been written up
// to the current position.
struct Writer
{
    BYTESTREAM s;
    Writer()
    {
        s.Allocate(64);
        s.growable = 1;
    }
    std::vector<uint8_t> Bytes() const { return std::vector<uint8_t>(s.start, s.start + s.Tell()); }
};

// The kind goes into the low byte and the flags into the high byte of the node's first word. Set
// gets a bare pointer without a length, so the caller must supply a point for each master for each
// point of the kind: with two masters a move takes two and a curve six.
uint8_t* AppendNode(CONTOUR& c, uint8_t kind, uint8_t flagByte, std::vector<SPOINT> perMasterPoints)
{
    NODEBUF nb;
    nb.Set(c.masters, static_cast<uint16_t>(kind | (flagByte << 8)), perMasterPoints.data());
    return c.AppendNode(nb.bytes);
}

} // namespace

TEST(GLYPH, RecordBytesOfTheSimplestGlyph)
{
    GLYPH g(1);
    g.SetName("a", 0);
    AppendNode(g, NODE_MOVE, 0, {{100, 200}});
    g.advances[0] = GLYPHADVANCE{500, 0};
    Writer w;
    // After the signature 1 9 7 1 come tag 1 with the name, tag 8 with the nodes (1 master, size
    // 6, 1 node), tag 2 with the advance and the end tag 15. Numbers in the parts are stored with
    // 139 added when small, so 140 is 1 and 145 is 6; tags and node codes are plain bytes.
    EXPECT_EQ(g.Write(w.s), 1);
    // 100 is one byte (239); 200 and 500 take two (247 92, 248 136).
    const std::vector<uint8_t> expected = {1, 9, 7, 1, 1, 140, 'a', 8, 140, 145, 140, 0, 239, 247, 92, 2, 248, 136, 139, 15};
    EXPECT_EQ(w.Bytes(), expected);

    BYTESTREAM in;
    in.Attach(w.s.start, w.s.Tell());
    // Starts with three masters on purpose, as Read must replace that count by the one in the
    // record.
    GLYPH back(3);
    ASSERT_EQ(back.Read(in), 1);
    EXPECT_STREQ(back.name, "a");
    EXPECT_EQ(back.masters, 1);
    EXPECT_EQ(back.count, 1);
    EXPECT_EQ(back.GetAdvance(0).x, 500);
    EXPECT_EQ(back.Equals(g), 1);
}

TEST(GLYPH, NodeFlagsAndPerMasterDeltas)
{
    GLYPH g(2);
    AppendNode(g, NODE_MOVE, 0x00, {{10, 10}, {20, 20}});
    AppendNode(g, NODE_LINE, 0x90, {{15, 10}, {20, 30}});
    Writer w;
    // Writes the node list alone, without signature or tag. Each point is stored as the step from
    // the previous point of the same master: 15 - 10 = 5 in x for the first and 30 - 20 = 10 in y
    // for the second. Kind 1 and flags 0x90 share the byte 0x91.
    GLYPH::WriteNodes(g, w.s);
    // masters 2, size 2 * 10, 2 nodes; code 0 with 10 10 20 20; code 0x91 with 5 0 0 10.
    const std::vector<uint8_t> expected = {141, 159, 141, 0, 149, 149, 159, 159, 0x91, 144, 139, 139, 149};
    EXPECT_EQ(w.Bytes(), expected);

    BYTESTREAM in;
    in.Attach(w.s.start, w.s.Tell());
    CONTOUR back(1);
    ASSERT_EQ(GLYPH::ReadNodes(back, in), 1);
    EXPECT_EQ(back.IsEqual(g, -1, -1), 1);
    EXPECT_EQ(back.GetNode(1)[1], 0x90);
}

TEST(GLYPH, ReaderStopsAtUnknownTagsAndKeepsFirstKeyedRow)
{
    Writer w;
    w.s.PutBytes("\x01\x09\x07\x01", 4);
    w.s.PutByte(1);
    w.s.PutString("b");
    w.s.PutByte(8);
    w.s.PutInt(1);
    w.s.PutInt(6);
    w.s.PutInt(1);
    w.s.PutByte(0);
    w.s.PutInt(1);
    w.s.PutInt(2);
    // Two rows with the same key 7, of values -40 and 99; only the first is kept.
    w.s.PutByte(6);
    w.s.PutInt(2);
    w.s.PutInt(7);
    w.s.PutInt(-40);
    w.s.PutInt(7);
    w.s.PutInt(99);
    // A tag comes without a length, so the reader cannot step over a part it does not know. It
    // stops there and still reports success, and the advance of 600 that follows is never read.
    w.s.PutByte(7); // unknown part: the rest is ignored
    w.s.PutByte(2);
    w.s.PutInt(600);
    w.s.PutInt(0);
    BYTESTREAM in;
    in.Attach(w.s.start, w.s.Tell());
    GLYPH g(1);
    ASSERT_EQ(g.Read(in), 1);
    EXPECT_STREQ(g.name, "b");
    EXPECT_EQ(g.count, 1);
    ASSERT_EQ(g.keys.size(), 1u);
    EXPECT_EQ((*g.keyedValues)[0], -40);
    EXPECT_EQ(g.GetAdvance(0).x, 0);

    // A record that ends right after its nodes.
    BYTESTREAM cut;
    cut.Attach(w.s.start, 12);
    GLYPH h(1);
    EXPECT_EQ(h.Read(cut), 1);
    EXPECT_EQ(h.count, 1);
}

TEST(GLYPH, WrongSignatureLeavesTheGlyphAlone)
{
    GLYPH g(1);
    g.SetName("keep", 0);
    // Only the fourth byte differs from a good signature. The check comes before anything is
    // cleared, so the old name survives.
    const uint8_t bytes[] = {1, 9, 7, 2, 15};
    BYTESTREAM in;
    in.Attach(bytes, sizeof bytes);
    EXPECT_EQ(g.Read(in), 0);
    EXPECT_STREQ(g.name, "keep");
}

TEST(GLYPH, MalformedNodeListsAreRefused)
{
    // The size in the header counts node bytes in memory and not in the stream: 2 bytes for a node
    // plus 4 for each point of each master. One move in one master is therefore 6, and two nodes
    // would need 12.
    struct Case
    {
        const char* what;
        std::vector<int32_t> header; // masters, size, count
        std::vector<uint8_t> nodes;
    } cases[] = {
        {"kind code 6", {1, 6, 1}, {6, 139, 139}},
        {"nodes beyond the declared size", {1, 6, 2}, {0, 139, 139, 1, 139, 139}},
        {"no masters", {0, 6, 1}, {0}},
        {"count beyond the data", {1, 6, 1000}, {0, 139, 139}},
    };
    for (const Case& c : cases) {
        Writer w;
        w.s.PutBytes("\x01\x09\x07\x01", 4);
        w.s.PutByte(8);
        for (int32_t v : c.header)
            w.s.PutInt(v);
        w.s.PutBytes(c.nodes.data(), static_cast<int32_t>(c.nodes.size()));
        w.s.PutByte(15);
        BYTESTREAM in;
        in.Attach(w.s.start, w.s.Tell());
        GLYPH g(1);
        // A refused node list must also leave no nodes behind, even when the first node was good.
        EXPECT_EQ(g.Read(in), 0) << c.what;
        EXPECT_EQ(g.count, 0) << c.what;
    }
}

TEST(GLYPH, PartsBeforeNodesWithOtherMastersAreRefused)
{
    // Stem hints read for one master, then a node list of two masters.
    Writer w;
    w.s.PutBytes("\x01\x09\x07\x01", 4);
    w.s.PutByte(3);
    w.s.PutInt(1);
    w.s.PutInt(10);
    w.s.PutInt(20);
    w.s.PutInt(0);
    w.s.PutInt(0);
    w.s.PutByte(8);
    w.s.PutInt(2);
    // One move in two masters: 2 + 2 * 4 = 10 bytes. The four numbers after its code are x and y
    // for each master.
    w.s.PutInt(10);
    w.s.PutInt(1);
    w.s.PutByte(0);
    for (int i = 0; i < 4; ++i)
        w.s.PutInt(1);
    w.s.PutByte(15);
    BYTESTREAM in;
    in.Attach(w.s.start, w.s.Tell());
    GLYPH g(1);
    EXPECT_EQ(g.Read(in), 0);
    // Hints are stored as one entry per master, so a list read for one master cannot serve a glyph
    // of two; the failed read drops it.
    EXPECT_EQ(g.hints, nullptr);
}

TEST(GLYPH, EmptyNodesEndingAContourAreCounted)
{
    // Kind code 2 is a node without points; it may end a contour.
    Writer w;
    w.s.PutBytes("\x01\x09\x07\x01", 4);
    w.s.PutByte(8);
    w.s.PutInt(1);
    // 6 bytes for the move and 2 for the empty node, which has its first word and nothing else.
    w.s.PutInt(8);
    w.s.PutInt(2);
    w.s.PutByte(0);
    w.s.PutInt(5);
    w.s.PutInt(5);
    w.s.PutByte(2);
    w.s.PutByte(15);
    BYTESTREAM in;
    in.Attach(w.s.start, w.s.Tell());
    GLYPH g(1);
    ASSERT_EQ(g.Read(in), 1);
    EXPECT_EQ(g.count, 2);
    EXPECT_EQ(g.CountPoints(), 2); // the empty node and the implied close
    EXPECT_EQ(g.CountContours(), 1);
}

TEST(GLYPH, AllPartsRoundTrip)
{
    GLYPH g(2);
    g.SetName("a_rather_long_glyph_name", 0);
    AppendNode(g, NODE_MOVE, 0x80, {{0, 0}, {5, 5}});
    // Three points in two masters, six entries in all.
    AppendNode(g, NODE_CURVE, 0x10, {{100, 0}, {120, 0}, {30, -50}, {30, -60}, {70, -50}, {80, -60}});
    AppendNode(g, NODE_QCURVE, 0, {{50, 90}, {60, 95}});
    g.advances[0] = GLYPHADVANCE{600, 0};
    g.advances[1] = GLYPHADVANCE{700, 1000};
    g.hints = new GLYPHHINTS(2);
    // One hint, not two: the entries are the same hint in each master, which is why
    // CountHorizontal gives 1 below.
    g.hints->horizontal = {{10, 20}, {12, 22}};
    g.hints->replacement = {{255, 3}, {1, 0}};
    g.components = new std::vector<COMPONENT>(1);
    (*g.components)[0].glyph = 12;
    (*g.components)[0].masters = {{1, 2, 1.0, 0.5}, {3, 4, 2.0, 1.0}};
    g.keys = {4, 9};
    // Values are stored by key and master, so two keys and two masters need four.
    g.keyedValues = new std::vector<int16_t>{-50, -60, 20, 30};
    g.ttData = new TTGLYPHDATA();
    g.ttData->advanceWidth = 600;
    // The block is a bare pointer, so hintingSize must always be set to match it.
    g.hintingSize = 3;
    g.hintingBytes = static_cast<uint8_t*>(std::malloc(3));
    std::memcpy(g.hintingBytes, "\x05\x06\x07", 3);
    Writer w;
    ASSERT_EQ(g.Write(w.s), 1);

    BYTESTREAM in;
    in.Attach(w.s.start, w.s.Tell());
    // Starts with one master, so reading has to make room for the second advance as well.
    GLYPH back(1);
    ASSERT_EQ(back.Read(in), 1);
    EXPECT_STREQ(back.name, "a_rather_long_glyph_name");
    EXPECT_EQ(back.masters, 2);
    EXPECT_EQ(back.Equals(g), 1);
    EXPECT_EQ(back.GetNode(0)[1], 0x80);
    EXPECT_EQ(back.GetAdvance(1).y, 1000);
    ASSERT_NE(back.hints, nullptr);
    EXPECT_EQ(back.hints->CountHorizontal(), 1);
    EXPECT_EQ(back.hints->horizontal[1].b, 22);
    EXPECT_EQ(back.hints->replacement[0].kind, 255);
    ASSERT_NE(back.components, nullptr);
    EXPECT_EQ((*back.components)[0].glyph, 12);
    EXPECT_EQ((*back.components)[0].masters[0].sy, 0.5);
    EXPECT_EQ(back.keys, g.keys);
    EXPECT_EQ(*back.keyedValues, *g.keyedValues);
    ASSERT_NE(back.ttData, nullptr);
    EXPECT_EQ(back.ttData->advanceWidth, 600);
    ASSERT_EQ(back.hintingSize, 3);
    EXPECT_EQ(back.hintingBytes[2], 7);
    EXPECT_EQ(back.HasParts(0x21), 1);
}

TEST(GLYPH, TrueTypePartWithoutInstructions)
{
    TTGLYPHDATA tt;
    Writer w;
    tt.Write(w.s);
    std::vector<uint8_t> b = w.Bytes();
    // ... 43, 0 (no instructions), 44, 0, 40
    ASSERT_GE(b.size(), 5u);
    // Only the tail is compared, and end() - 5 is valid only because the size was checked first.
    // The 139 bytes are encoded zeros.
    EXPECT_EQ(std::vector<uint8_t>(b.end() - 5, b.end()), (std::vector<uint8_t>{43, 139, 44, 139, 40}));
}

TEST(GLYPH, UnicodeValues)
{
    GLYPH g(1);
    // 0xFFFF stands for no value, both on a glyph without code points and past the end of a list.
    EXPECT_EQ(g.GetUnicode(0), 0xFFFF);
    EXPECT_EQ(g.AddUnicode(0x41), 1);
    EXPECT_EQ(g.unicodeList, nullptr);
    // A single value is kept without a list, and then the index is ignored. Once there is a list
    // the index counts, so 2 gives 0xFFFF further down.
    EXPECT_EQ(g.GetUnicode(5), 0x41);
    EXPECT_EQ(g.AddUnicode(0x42), 1);
    ASSERT_NE(g.unicodeList, nullptr);
    EXPECT_EQ(g.GetUnicodeCount(), 2);
    EXPECT_EQ(g.GetUnicode(1), 0x42);
    EXPECT_EQ(g.GetUnicode(2), 0xFFFF);
    // Going back to one value drops the list again, and the value left over, 0x42, moves into the
    // glyph itself.
    EXPECT_EQ(g.RemoveUnicode(0), 1);
    EXPECT_EQ(g.unicodeList, nullptr);
    EXPECT_EQ(g.GetUnicode(0), 0x42);

    GLYPH z(1);
    EXPECT_EQ(z.AddUnicode(0), 1); // U+0000 needs a list
    ASSERT_NE(z.unicodeList, nullptr);
    EXPECT_EQ(z.GetUnicode(0), 0);
    EXPECT_EQ(z.AddUnicode(-1), 0);
    // U+0000 is already in the list, so these 63 values fill it to its limit of 64.
    for (int32_t u = 1; u < 64; ++u)
        EXPECT_EQ(z.AddUnicode(0x100 + u), 1);
    EXPECT_EQ(z.AddUnicode(0x999), 0); // the 65th
    EXPECT_EQ(z.GetUnicodeCount(), 64);
}

TEST(GLYPH, NamesAndClear)
{
    GLYPH g(2);
    // 15 characters and the closing zero still fit the buffer inside the glyph; one more character
    // moves the name to the heap.
    g.SetName("fifteen_chars__", 0);
    EXPECT_EQ(g.name, g.nameBuffer);
    g.SetName("sixteen_chars___", 0);
    EXPECT_NE(g.name, g.nameBuffer);
    // Null removes the name, while an empty text is kept as a name of length zero.
    g.SetName(nullptr, 0);
    EXPECT_EQ(g.name, nullptr);
    g.SetName("", 0);
    ASSERT_NE(g.name, nullptr);
    EXPECT_STREQ(g.name, "");
    // A text that points inside the glyph's own name (inline and heap).
    g.SetName("aring.small", 0);
    // The source overlaps the target here, so the text must be moved in a way that allows for
    // that.
    g.SetName(g.name + 6, 0);
    EXPECT_STREQ(g.name, "small");
    g.SetName("a_rather_long_glyph_name_on_the_heap", 0);
    // The source lies in the heap block being replaced, which must therefore live until the new
    // text has been copied.
    g.SetName(g.name + 9, 0);
    EXPECT_STREQ(g.name, "long_glyph_name_on_the_heap");
    g.SetName(g.name + 5, 0);
    EXPECT_STREQ(g.name, "glyph_name_on_the_heap");
    // Eleven characters fit inside the glyph again, so this call goes from the heap back to the
    // inner buffer while still reading from the heap.
    g.SetName(g.name + 11, 0);
    EXPECT_STREQ(g.name, "on_the_heap");
    EXPECT_EQ(g.name, g.nameBuffer);
    g.Clear();
    EXPECT_EQ(g.masters, 1);
    EXPECT_EQ(g.flags, 0xC0000004u);
    EXPECT_EQ(g.selectedNode, -1);
    // With one master the advance lives in the glyph itself and no array is needed.
    EXPECT_EQ(g.advances, &g.inlineAdvance);
}

TEST(GLYPH, ImageRecord)
{
    GLYPH g(1);
    Writer w;
    // Without an image nothing is written, not even an empty header, and the result is 0.
    EXPECT_EQ(g.WriteImage(w.s), 0);
    EXPECT_EQ(w.s.Tell(), 0);
    g.image.Allocate(20, 3);
    g.image.Fill(1);
    // One cleared pixel in a filled image, checked below together with its right neighbour, shows
    // up any shift in the pixel order.
    g.image.SetPixel(4, 1, 0);
    g.imageBox = SRECT{-10, -20, 300, 400};
    EXPECT_EQ(g.WriteImage(w.s), 1);
    BYTESTREAM in;
    in.Attach(w.s.start, w.s.Tell());
    GLYPH back(1);
    ASSERT_EQ(back.ReadImage(in), 1);
    EXPECT_EQ(back.imageBox.xMin, -10);
    EXPECT_EQ(back.imageBox.yMax, 400);
    EXPECT_EQ(back.image.width, 20);
    EXPECT_EQ(back.image.GetPixel(4, 1), 0);
    EXPECT_EQ(back.image.GetPixel(5, 1), 1);
    EXPECT_EQ(back.HasParts(0x40), 1);
    // Freeing the image resets its box as well, so no stale bounds remain.
    EXPECT_EQ(back.FreeImage(), 1);
    EXPECT_TRUE(back.imageBox.IsEmpty());
}

TEST(GLYPH, AnEmptyNodeGivesNoPointAndIsWalkedWithinTheList)
{
    // One master, 14 bytes, three nodes: a move, a line, and an empty node last.
    Writer w;
    w.s.PutInt(1);
    // 6 + 6 + 2: the empty node has no points to add to its size.
    w.s.PutInt(14);
    w.s.PutInt(3);
    w.s.PutByte(0);
    w.s.PutInt(10);
    w.s.PutInt(10);
    w.s.PutByte(1);
    w.s.PutInt(10);
    w.s.PutInt(0);
    w.s.PutByte(2);
    BYTESTREAM in;
    in.Attach(w.s.start, w.s.Tell());
    CONTOUR c(1);
    ASSERT_EQ(GLYPH::ReadNodes(c, in), 1);
    ASSERT_EQ(c.count, 3);
    ASSERT_EQ(Node::Points(c.GetNode(2)), 0);
    // A node without points must give (0, 0), because reading a point from the list's last node
    // would run past its end.
    const SPOINT none = Node::GetPoint(c.GetNode(2), 1, 0, 0);
    EXPECT_EQ(none.x, 0);
    EXPECT_EQ(none.y, 0);
    // The line is stored as a step of 10 from the move at 10, hence 20.
    EXPECT_EQ(Node::GetPoint(c.GetNode(1), 1, 0, 0).x, 20);
    // The walk closes the contour from the empty node and the smooth marks
    // look at it as a neighbour; the sanitizer build sees any read past the list.
    CONTOUR copy(1);
    SIMPLE_ITERATOR writer(&copy);
    // The walk hands the outline of c to the iterator, which appends it to copy.
    c.Walk(&writer, 0, 0, 0);
    c.MarkSmoothNodes(0);
    EXPECT_GE(copy.count, 2);
}
