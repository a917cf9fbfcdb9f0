// Plain glyph set streams: a set of real glyphs with every part this engine
// keeps comes back whole; an empty set's header; every cut of a stream reads
// without harm.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "outline/engine/BYTESTREAM.h"
#include "outline/engine/GLYPH.h"
#include "outline/engine/GLYPHANCHORS.h"
#include "outline/engine/GLYPHHINTS.h"
#include "outline/engine/GLYPHSET.h"
#include "outline/engine/UNDOHISTORY.h"
#include "tests/outline/engine/OutlineTestSupport.h"

using namespace outlinetest;

namespace {

std::string Record(const GLYPH& g)
{
    BYTESTREAM s;
    s.InitAlloc(1024);
    s.growable = 1;
    g.Write(s);
    return std::string(reinterpret_cast<const char*>(s.start), static_cast<size_t>(s.Tell()));
}

GLYPHSET Sample()
{
    const auto outlines = LoadTrueTypeOutlines(DejaVuSansPath());
    GLYPHSET set;
    int32_t v = 100;
    for (size_t i : {36u, 37u, 68u, 300u, 1500u}) {
        GLYPH g(1);
        g.Copy(*outlines[i]);
        g.SetName(("glyph" + std::to_string(i)).c_str(), 0);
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
        g.imageList.items.push_back(std::move(item));
        if (i % 2 == 0) {
            g.anchors = new GLYPHANCHORS();
            g.anchors->glyphClass = 1;
            g.anchors->anchors.emplace_back();
            g.anchors->anchors[0].SetName("top");
            g.anchors->anchors[0].positions[0] = LPOINT{static_cast<int32_t>(i), 700};
            g.anchors->anchors[0].x.value = static_cast<int16_t>(i);
            g.anchors->anchors[0].y.value = 700;
            g.anchors->anchors[0].extra = 5;
            g.anchors->SetCaretCount(2, 600);
        }
        set.AddCopy(g, v++);
    }
    return set;
}

} // namespace

TEST(GlyphSet, PlainStreamKeepsEveryPart)
{
    GLYPHSET set = Sample();
    ASSERT_EQ(set.Count(), 5);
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
        EXPECT_EQ(b.flags, a.flags);
        EXPECT_EQ(b.image.GetPixel(3, 2), 1);
        EXPECT_EQ(b.image.GetPixel(4, 2), 0);
        ASSERT_EQ(b.imageList.Count(), 1);
        EXPECT_EQ(b.imageList.items[0].identifier, 7);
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
    ASSERT_TRUE(ReadPlainHeader(bytes.data(), static_cast<int32_t>(bytes.size()), count, masters, header));
    EXPECT_EQ(count, 5);
    EXPECT_EQ(masters, 1);
}

TEST(GlyphSet, EmptySetHeader)
{
    GLYPHSET set;
    const int32_t values[3] = {1, 2, 3};
    const std::vector<uint8_t> bytes = set.WritePlain(values);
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
    GLYPHSET back;
    int32_t got[3];
    EXPECT_FALSE(back.ReadPlain(bogus.data(), static_cast<int32_t>(bogus.size()), got));
}

TEST(GlyphSet, CutSnapshotsDoNotRestore)
{
    GLYPHSET set = Sample();
    int32_t length = 0;
    uint8_t* snap = SnapshotGlyph(nullptr, length, set.glyphs[2].get());
    ASSERT_NE(snap, nullptr);
    uint8_t change = 0;
    for (int32_t n = 1; n < length; ++n) {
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
