// Glyphs made in bulk from an arena: the same glyphs as on the heap, their
// arena kept while any of them lives, and every bitmap operation safe on
// bitmaps that belong to the arena.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bmpfont/CGlyph.h"
#include "bmpfont/CGlyphBatch.h"
#include "core/LHandleStream.h"
#include "pixmap/CPixMap.h"

namespace
{
const uint8_t kRows[] = {0x81, 0x00, 0x3C, 0x00, 0xFF, 0x00, 0x5A, 0x00};
const SGlyphBox kBox{10, 4, 1, -1};

std::vector<uint8_t> GlyphBytes(const CGlyph& g)
{
    LHandleStream s;
    g.Write(s);
    MemoryHandle* h = s.GetDataHandle();
    return std::vector<uint8_t>(h->Bytes(), h->Bytes() + s.GetLength());
}
} // namespace

TEST(CGlyphBatchTest, BatchGlyphsEqualHeapGlyphsForEveryLayout)
{
    CGlyphBatch batch;
    for (int32_t layout = 0; layout <= 2; ++layout)
    {
        std::unique_ptr<CGlyph> heap(new CGlyph(kBox, 1, 2, kRows, sizeof kRows, layout));
        std::unique_ptr<CGlyph> made(batch.NewGlyph(kBox, 1, 2, kRows, sizeof kRows, layout));
        EXPECT_EQ(heap->GetArena(), nullptr);
        EXPECT_EQ(made->GetArena(), &batch.GetArena());
        EXPECT_TRUE(made->IsBitmapInArena());
        EXPECT_EQ(GlyphBytes(*heap), GlyphBytes(*made)) << "layout " << layout;
    }
    std::unique_ptr<CGlyph> empty(batch.NewGlyph(1));
    EXPECT_FALSE(empty->HasBitmap());
    EXPECT_EQ(empty->GetDepth(), 1);
    EXPECT_EQ(batch.GetGlyphCount(), 4);
}

TEST(CGlyphBatchTest, TheArenaLivesWhileAnyOfItsGlyphsLives)
{
    std::vector<std::unique_ptr<CGlyph>> glyphs;
    CBlockArena* arena = nullptr;
    {
        CGlyphBatch batch(1 << 20);
        arena = &batch.GetArena();
        for (int i = 0; i < 3000; ++i)
            glyphs.emplace_back(batch.NewGlyph(kBox, 1, 2, kRows, sizeof kRows, 0));
        EXPECT_GT(arena->GetReferenceCount(), 3000);
    }
    EXPECT_EQ(arena->GetReferenceCount(), 3000);
    // Deleted in any order; the glyphs left keep their bitmaps.
    for (size_t i = 0; i < glyphs.size(); i += 2)
        glyphs[i].reset();
    const std::vector<uint8_t> expected = GlyphBytes(*glyphs[1]);
    for (size_t i = 1; i < glyphs.size(); i += 2)
        ASSERT_EQ(GlyphBytes(*glyphs[i]), expected);
    EXPECT_EQ(arena->GetReferenceCount(), 1500);
    glyphs.clear(); // the last glyph frees the arena (the leak checker watches)
}

TEST(CGlyphBatchTest, BitmapChangesLeaveTheArenaSafely)
{
    CGlyphBatch batch;
    CPixMap work;
    work.SetDepthFields(1, nullptr);
    const std::vector<uint8_t> original = GlyphBytes(*std::unique_ptr<CGlyph>(
        batch.NewGlyph(kBox, 1, 2, kRows, sizeof kRows, 0)));

    // Each operation replaces or hands over the bitmap of a batch glyph.
    struct Case
    {
        const char* name;
        void (*change)(CGlyph&, CPixMap&);
    };
    const Case cases[] = {
        {"flip", [](CGlyph& g, CPixMap& w) { g.FlipHorizontal(w, false); }},
        {"depth", [](CGlyph& g, CPixMap&) { g.SetDepth(8); }},
        {"trim", [](CGlyph& g, CPixMap& w) { g.TrimBitmap(w); }},
        {"free", [](CGlyph& g, CPixMap&) { g.FreeBitmap(); }},
        {"replace bytes", [](CGlyph& g, CPixMap&) {
             const uint8_t same[sizeof kRows] = {1, 2, 3};
             g.ReplaceBitmapBytes(same, sizeof same);
         }},
        {"detach into pixmap", [](CGlyph& g, CPixMap& w) {
             g.GetPixMap(w, true); // the pixmap owns and frees a heap copy
             g.SetBitmap(w);
         }},
        {"copy from heap glyph", [](CGlyph& g, CPixMap&) {
             CGlyph other(kBox, 1, 2, kRows, sizeof kRows, 1);
             g.CopyFrom(&other, nullptr, nullptr, false, false);
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::unique_ptr<CGlyph> g(batch.NewGlyph(kBox, 1, 2, kRows, sizeof kRows, 0));
        c.change(*g, work);
        // The glyph still writes, copies and reads back as a whole.
        LHandleStream s;
        g->Write(s);
        s.SetPosition(0);
        CGlyph back(s);
        EXPECT_EQ(GlyphBytes(back), GlyphBytes(*g));
    }
    // Names in the arena: renaming, clearing and copying leave it be.
    {
        std::unique_ptr<CGlyph> named(batch.NewGlyph(1));
        const char text[] = "uni0041.alt trailing";
        batch.SetName(*named, text, 11);
        EXPECT_STREQ(named->GetRawName(), "uni0041.alt");
        CGlyph copy(named.get(), nullptr, nullptr, false, false);
        named->SetName("other");
        EXPECT_STREQ(named->GetRawName(), "other");
        EXPECT_STREQ(copy.GetRawName(), "uni0041.alt");
        batch.SetName(*named, text, 7);
        named->AssignNameAndUnicodes(copy);
        EXPECT_STREQ(named->GetRawName(), "uni0041.alt");
        batch.SetName(*named, text, 3);
        named->ClearName();
        EXPECT_FALSE(named->HasName());
        batch.SetName(*named, text, 3);
        // A glyph of the heap gets a heap copy.
        CGlyph* heap = new CGlyph();
        batch.SetName(*heap, text, 3);
        EXPECT_STREQ(heap->GetRawName(), "uni");
        delete heap;
    }
    // Writing into the arena's bytes in place keeps them there.
    std::unique_ptr<CGlyph> g(batch.NewGlyph(kBox, 1, 2, kRows, sizeof kRows, 0));
    g->SetRowFromHex(0, "FFC0");
    EXPECT_TRUE(g->IsBitmapInArena());
    EXPECT_EQ(g->GetBitmap()[0], 0xFF);
    EXPECT_NE(GlyphBytes(*g), original);
}

// Glyphs, bitmaps and names placed in the batch's pieces of the arena: each
// glyph as the same glyph made on the heap, small and large bitmaps alike
// (a large one is the arena's own block), none overlapping another.
TEST(CGlyphBatchTest, OneBitGlyphsAndNamesInPiecesEqualHeapGlyphs)
{
    std::vector<std::unique_ptr<CGlyph>> made, heap;
    {
        CGlyphBatch batch;
        for (int i = 0; i < 4000; ++i)
        {
            // Every 500th glyph is wide and tall: more bytes than a piece holds.
            const SGlyphBox box{static_cast<int16_t>(i % 500 == 0 ? 2000 : 1 + i % 40),
                                static_cast<int16_t>(i % 500 == 0 ? 700 : 1 + i % 23), static_cast<int16_t>(i % 7),
                                static_cast<int16_t>(-(i % 5))};
            uint8_t* rows = nullptr;
            made.emplace_back(batch.NewOneBitGlyph(box, rows));
            ASSERT_NE(rows, nullptr);
            const uint32_t size = made.back()->GetBitmapSize();
            std::vector<uint8_t> bytes(size);
            for (uint32_t k = 0; k < size; ++k)
                bytes[k] = static_cast<uint8_t>(i * 31 + k * 7);
            std::memcpy(rows, bytes.data(), size);
            const std::string name = "glyph" + std::to_string(i);
            batch.SetName(*made.back(), name.data(), name.size());
            made.back()->AddUnicode(static_cast<uint32_t>(0x100 + i));
            heap.emplace_back(new CGlyph(box, 1, 0, bytes.data(), size, 0));
            heap.back()->SetName(name.c_str());
            heap.back()->AddUnicode(static_cast<uint32_t>(0x100 + i));
            EXPECT_EQ(made.back()->GetArena(), &batch.GetArena());
        }
        EXPECT_EQ(batch.GetGlyphCount(), 4000);
    }
    for (size_t i = 0; i < made.size(); ++i)
        ASSERT_EQ(GlyphBytes(*made[i]), GlyphBytes(*heap[i])) << "glyph " << i;
    // An empty box has no bitmap.
    CGlyphBatch batch;
    uint8_t* rows = reinterpret_cast<uint8_t*>(&batch);
    std::unique_ptr<CGlyph> empty(batch.NewOneBitGlyph(SGlyphBox{}, rows));
    EXPECT_EQ(rows, nullptr);
    EXPECT_FALSE(empty->HasBitmap());
}
