// Plain glyph set streams: a set of real glyphs with every part this engine
// keeps comes back whole; an empty set's header; every cut of a stream reads
// without harm.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "outline/engine/BYTESTREAM.h"
#include "outline/engine/GLYPH.h"
#include "outline/engine/GLYPHANCHORS.h"
#include "outline/engine/GLYPHHINTS.h"
#include "outline/engine/GLYPHSET.h"
#include "outline/engine/HINTDATA.h"
#include "outline/engine/UNDOHISTORY.h"
#include "tests/outline/engine/OutlineTestSupport.h"

using namespace outlinetest;

namespace {

// Returns the bytes of GLYPH::Write as a string so that two glyphs can be compared in one check.
// The length is passed along because the record may hold zero bytes. The editor parts, text2 and
// the flags are compared separately.
std::string Record(const GLYPH& g)
{
    BYTESTREAM s;
    s.InitAlloc(1024);
    s.growable = 1;
    g.Write(s);
    return std::string(reinterpret_cast<const char*>(s.start), static_cast<size_t>(s.Tell()));
}

// Guidelines with names (the hinting data), class keys, the stored blocks,
// the word and the mark.
void AddEditorParts(GLYPH& g)
{
    g.guides = new HINTDATA(g.masters);
    g.guides->horizontal.push_back(ITEM4A{480, 0});
    g.guides->vertical.push_back(ITEM4A{120, 3});
    // This second vertical guideline gets a name below and the first does not, so a name has to
    // stay with its index and not slide to the front.
    g.guides->vertical.push_back(ITEM4A{-40, 0});
    GUIDENAME n;
    std::strcpy(n.name, "x-height");
    n.value = 9;
    // The first argument picks the list, 1 for horizontal and 2 for vertical; the second is the
    // index in that list. EditorParts asks for names with the same numbers.
    g.guides->SetName(1, 0, n);
    std::strcpy(n.name, "stem");
    n.value = -1;
    g.guides->SetName(2, 1, n);
    g.classKeys = {2, 5};
    g.storedBlocks[0] = {0, 1, 2, 250};
    g.storedBlocks[1] = {7};
    g.word = -12;
    g.mark = 170;
}

// Everything a glyph keeps beyond its record, as text (the class keys,
// which name classes of the glyph's own font, only when asked for).
std::string EditorParts(const GLYPH& g, bool classKeys = false)
{
    std::string out;
    // Name() gives null for a guideline without a name, and such a guideline leaves no trace in
    // the text.
    if (g.guides != nullptr)
        for (int32_t d = 1; d <= 2; ++d)
            for (int32_t i = 0; i < (d == 1 ? g.guides->CountHorizontal() : g.guides->CountVertical()); ++i)
                if (const GUIDENAME* n = g.guides->Name(d, i))
                    out += std::to_string(d) + ":" + std::to_string(i) + "=" + n->name + "/" + std::to_string(n->value) + " ";
    if (classKeys)
        for (int32_t k : g.classKeys)
            out += "k" + std::to_string(k) + " ";
    // An empty block still prints its brackets, so bytes that land in the wrong block change the
    // text.
    for (const auto& b : g.storedBlocks) {
        out += "[";
        for (uint8_t v : b)
            out += std::to_string(v) + ",";
        out += "] ";
    }
    return out + "w" + std::to_string(g.word) + " m" + std::to_string(g.mark);
}

// Builds five glyphs on real outlines with the values 100 to 104. Of the source indices only 37 is
// odd, so glyph 1 alone has the editor parts and the other four have anchors. Tests below rely on
// this when they pick glyphs[1] for guidelines and glyphs[2] for anchors; changing the index list
// can break them.
GLYPHSET Sample()
{
    const auto outlines = LoadTrueTypeOutlines(DejaVuSansPath());
    GLYPHSET set;
    int32_t v = 100;
    for (size_t i : {36u, 37u, 68u, 300u, 1500u}) {
        GLYPH g(1);
        g.Copy(*outlines[i]);
        g.SetName(("glyph" + std::to_string(i)).c_str(), 0);
        // Index 36 gives 0x41 + 10 = 0x4B, and the next line adds 0xE024 from the private use
        // area, so each glyph has two code points.
        g.AddUnicode(0x41 + static_cast<int32_t>(i % 26));
        g.AddUnicode(0xE000 + static_cast<int32_t>(i));
        g.advances[0].x = static_cast<int16_t>(600 + i);
        g.hints = new GLYPHHINTS(1);
        g.hints->horizontal.push_back(ITEM4A{0, 100});
        g.text2 = "note " + std::to_string(i);
        g.flags |= 0x00010000;
        g.image.Allocate(9, 5);
        g.image.SetPixel(3, 2, 1);
        g.imageBox = SRECT{0, 0, 9, 5};
        IMAGEITEM item;
        item.identifier = 7;
        item.image = std::make_unique<IMAGE>();
        item.image->Allocate(4, 4);
        // The item holds its image through a unique_ptr, so it can only be moved into the list.
        g.imageList.items.push_back(std::move(item));
        if (i % 2 == 0) {
            g.anchors = new GLYPHANCHORS();
            g.anchors->glyphClass = 1;
            g.anchors->anchors.emplace_back();
            g.anchors->anchors[0].SetName("top");
            g.anchors->anchors[0].positions[0] = LPOINT{static_cast<int32_t>(i), 700};
            // The coordinates repeat position 0, because reading the anchors back fills master 0
            // from the coordinates.
            g.anchors->anchors[0].x.value = static_cast<int16_t>(i);
            g.anchors->anchors[0].y.value = 700;
            g.anchors->anchors[0].extra = 5;
            // Two parts over a width of 600 leave one caret at 300, the value the stream test
            // expects.
            g.anchors->SetCaretCount(2, 600);
        }
        if (i % 2 == 1)
            AddEditorParts(g);
        // The glyph ends with this pass of the loop, so the set has to keep a copy of its own.
        set.AddCopy(g, v++);
    }
    return set;
}

} // namespace

TEST(GlyphSet, PlainStreamKeepsEveryPart)
{
    GLYPHSET set = Sample();
    ASSERT_EQ(set.Count(), 5);
    // Three numbers of the caller's travel in the header; the negative one checks that the sign
    // survives.
    const int32_t values[3] = {11, -22, 33};
    const std::vector<uint8_t> bytes = set.WritePlain(values);
    GLYPHSET back;
    int32_t got[3] = {};
    ASSERT_TRUE(back.ReadPlain(bytes.data(), static_cast<int32_t>(bytes.size()), got));
    EXPECT_EQ(got[0], 11);
    EXPECT_EQ(got[1], -22);
    EXPECT_EQ(got[2], 33);
    ASSERT_EQ(back.Count(), set.Count());
    for (int32_t i = 0; i < set.Count(); ++i) {
        const GLYPH& a = *set.glyphs[static_cast<size_t>(i)];
        const GLYPH& b = *back.glyphs[static_cast<size_t>(i)];
        EXPECT_EQ(back.values[static_cast<size_t>(i)], 100 + i);
        EXPECT_EQ(Record(a), Record(b));
        EXPECT_EQ(b.GetUnicodeCount(), 2);
        EXPECT_EQ(b.GetUnicode(1), a.GetUnicode(1));
        EXPECT_EQ(b.text2, a.text2);
        // Class keys are left out of this comparison, since they refer to classes of the glyph's
        // own font and a plain stream carries glyphs without one.
        EXPECT_EQ(EditorParts(b), EditorParts(a)) << i;
        EXPECT_EQ(b.flags, a.flags);
        EXPECT_EQ(b.image.GetPixel(3, 2), 1);
        EXPECT_EQ(b.image.GetPixel(4, 2), 0);
        ASSERT_EQ(b.imageList.Count(), 1);
        EXPECT_EQ(b.imageList.items[0].identifier, 7);
        // Presence must match before the anchors are looked at: glyph 1 has none on either side.
        ASSERT_EQ(b.anchors != nullptr, a.anchors != nullptr) << i;
        if (a.anchors != nullptr) {
            EXPECT_EQ(b.anchors->glyphClass, 1);
            ASSERT_EQ(b.anchors->AnchorCount(), 1);
            EXPECT_STREQ(b.anchors->anchors[0].name, "top");
            EXPECT_EQ(b.anchors->anchors[0].positions[0].x, a.anchors->anchors[0].positions[0].x);
            EXPECT_EQ(b.anchors->anchors[0].extra, 5);
            ASSERT_EQ(b.anchors->CaretCount(), 1);
            EXPECT_EQ(b.anchors->carets[0].value, 300);
        }
    }
    int32_t count = 0, masters = 0, header[3] = {};
    // The header can be read by itself from the same bytes, which gives the counts without a
    // GLYPHSET to fill.
    ASSERT_TRUE(ReadPlainHeader(bytes.data(), static_cast<int32_t>(bytes.size()), count, masters, header));
    EXPECT_EQ(count, 5);
    EXPECT_EQ(masters, 1);
}

TEST(GlyphSet, EmptySetHeader)
{
    GLYPHSET set;
    const int32_t values[3] = {1, 2, 3};
    const std::vector<uint8_t> bytes = set.WritePlain(values);
    // Starting at -1 shows that both counts are really written; a set without glyphs still reports
    // one master.
    int32_t count = -1, masters = -1, header[3] = {};
    ASSERT_TRUE(ReadPlainHeader(bytes.data(), static_cast<int32_t>(bytes.size()), count, masters, header));
    EXPECT_EQ(count, 0);
    EXPECT_EQ(masters, 1);
    EXPECT_EQ(header[2], 3);
}

TEST(GlyphSet, EveryCutReadsWithoutHarm)
{
    GLYPHSET set = Sample();
    const int32_t values[3] = {0, 0, 0};
    const std::vector<uint8_t> bytes = set.WritePlain(values);
    // Lengths 0, 7, 14 and so on all stop short of the full stream, so at least the last glyph is
    // incomplete and the count must stay below five. The return value is not looked at, because
    // glyphs read before the cut are kept.
    for (size_t n = 0; n < bytes.size(); n += 7) {
        GLYPHSET back;
        int32_t got[3];
        back.ReadPlain(bytes.data(), static_cast<int32_t>(n), got);
        EXPECT_LT(back.Count(), set.Count()) << n;
        // What did read is whole.
        for (int32_t i = 0; i < back.Count(); ++i)
            EXPECT_EQ(Record(*back.glyphs[static_cast<size_t>(i)]), Record(*set.glyphs[static_cast<size_t>(i)]));
    }
    // A count that the bytes cannot hold is refused.
    const std::vector<uint8_t> bogus = {0xFF, 0x7F, 0xFF, 0xFF, 0xFF, 140, 139, 139, 139};
    // The bytes say 2147483647 glyphs of one master, then three zeros, and nothing follows. The
    // count has to be checked against the bytes left before room is made for it.
    GLYPHSET back;
    int32_t got[3];
    EXPECT_FALSE(back.ReadPlain(bogus.data(), static_cast<int32_t>(bogus.size()), got));
}

TEST(GlyphSet, CutSnapshotsDoNotRestore)
{
    GLYPHSET set = Sample();
    int32_t length = 0;
    // The snapshot is one malloc block that belongs to the caller, with its size returned in
    // length; it is released with std::free below.
    uint8_t* snap = SnapshotGlyph(nullptr, length, set.glyphs[2].get());
    ASSERT_NE(snap, nullptr);
    uint8_t change = 0;
    for (int32_t n = 1; n < length; ++n) {
        // A snapshot is all or nothing: one byte short already gives null, where ReadPlain would
        // keep the glyphs that came through whole. The unique_ptr takes over whatever glyph is
        // returned.
        std::unique_ptr<GLYPH> g(RestoreGlyphSnapshot(nullptr, snap, n, change));
        EXPECT_EQ(g, nullptr) << n << " of " << length;
    }
    std::unique_ptr<GLYPH> whole(RestoreGlyphSnapshot(nullptr, snap, length, change));
    ASSERT_NE(whole, nullptr);
    EXPECT_EQ(Record(*whole), Record(*set.glyphs[2]));
    EXPECT_EQ(whole->text2, set.glyphs[2]->text2);
    ASSERT_NE(whole->anchors, nullptr); // anchors come back with an undo
    EXPECT_EQ(whole->anchors->anchors[0].positions[0].y, 700);
    std::free(snap);
}

TEST(GlyphSet, HintingDataPartsReadBackAndWriteBackByteIdentical)
{
    GLYPHSET set = Sample();
    const int32_t values[3] = {1, 2, 3};
    const std::vector<uint8_t> bytes = set.WritePlain(values);
    GLYPHSET back;
    int32_t got[3];
    ASSERT_TRUE(back.ReadPlain(bytes.data(), static_cast<int32_t>(bytes.size()), got));
    ASSERT_EQ(back.Count(), set.Count());
    ASSERT_NE(back.glyphs[1]->guides, nullptr);
    // Only the second vertical guideline is named, hence 2:1 and no 2:0.
    EXPECT_EQ(EditorParts(*back.glyphs[1]), "1:0=x-height/9 2:1=stem/-1 [0,1,2,250,] [7,] w-12 m170");
    // Writing with the three numbers just read makes the header match too, so the whole stream can
    // be compared byte for byte.
    EXPECT_EQ(back.WritePlain(got), bytes);
}

TEST(UndoHistory, SnapshotsKeepTheHintingDataClassKeysAndStoredBlocks)
{
    GLYPHSET set = Sample();
    const GLYPH& g = *set.glyphs[1];
    int32_t length = 0;
    uint8_t* snap = SnapshotGlyph(nullptr, length, &g);
    ASSERT_NE(snap, nullptr);
    uint8_t change = 0;
    std::unique_ptr<GLYPH> back(RestoreGlyphSnapshot(nullptr, snap, length, change));
    // Freed before the comparisons, so the restored glyph must not point into the snapshot.
    std::free(snap);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(Record(*back), Record(g));
    // Class keys are compared here, unlike in the stream test, because an undo puts the glyph back
    // into its own font.
    EXPECT_EQ(EditorParts(*back, true), EditorParts(g, true));
    EXPECT_EQ(change, 0);
}

TEST(UndoHistory, EmptyEntriesTakeTheirPlaceInTheHistory)
{
    UNDOHISTORY h;
    GLYPHSET set = Sample();
    // Fills the history to its limit with keys 0 to kSlots - 1, so that the next entry has to push
    // one out.
    for (int32_t i = 0; i < UNDOHISTORY::kSlots; ++i)
        h.AddSnapshot(nullptr, set.glyphs[0].get(), i, kUndoContent);
    // The count stays at kSlots: the entry with key 0 leaves, the others move down and the empty
    // one goes last. The history keeps the returned block as the entry's data, so the caller must
    // not free it.
    uint8_t* block = h.AddEmpty();
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(h.count, UNDOHISTORY::kSlots);
    const UNDOENTRY& e = h.entries[h.count - 1];
    EXPECT_EQ(e.data, block);
    // The length is 0 although the block has kEmptyBlock zeroed bytes behind it, so the length
    // alone does not tell how much may be written there.
    EXPECT_EQ(e.length, 0);
    EXPECT_EQ(e.key, kUndoKeyNew);
    EXPECT_EQ(e.kind, -1);
    EXPECT_EQ(e.position, -1);
    for (int32_t i = 0; i < UNDOENTRY::kEmptyBlock; ++i)
        EXPECT_EQ(block[i], 0);
    EXPECT_EQ(h.FindLast(0), -1); // the oldest went
    EXPECT_EQ(h.entries[0].key, 1);
}
