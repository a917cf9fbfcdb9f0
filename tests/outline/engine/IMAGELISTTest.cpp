// Positioned images of a glyph: independent copies, the stream form, and
// their way through an undo snapshot.
#include <gtest/gtest.h>

#include <memory>

#include "outline/engine/BYTESTREAM.h"
#include "outline/engine/GLYPH.h"
#include "outline/engine/IMAGELIST.h"
#include "outline/engine/UNDOHISTORY.h"

namespace {

// Derives the fields from the identifier so that a test can predict them: id 5 gives value1 50 and
// value2 -5. Each row gets one set pixel at column y * 7 mod w, for a width of 20 at 0, 7, 14, 1,
// so that mixed-up rows would show. The list takes over the image.
void AddImage(IMAGELIST& list, int16_t id, int32_t w, int32_t h, int16_t v3)
{
    IMAGEITEM item;
    item.identifier = id;
    item.value1 = static_cast<int16_t>(id * 10);
    item.value2 = static_cast<int16_t>(-id);
    item.value3 = v3;
    item.value4 = v3;
    item.image = std::make_unique<IMAGE>();
    item.image->Allocate(w, h);
    for (int32_t y = 0; y < h; ++y)
        item.image->SetPixel((y * 7) % w, y, 1);
    list.items.push_back(std::move(item));
}

} // namespace

TEST(ImageList, CopiesAreIndependent)
{
    IMAGELIST a;
    AddImage(a, 3, 20, 10, 77);
    AddImage(a, 5, 33, 4, 88);
    IMAGELIST b;
    b.CopyFrom(&a);
    ASSERT_EQ(b.Count(), 2);
    // Find takes an identifier and returns the position in the list, or -1.
    EXPECT_EQ(b.Find(5), 1);
    EXPECT_EQ(b.Find(9), -1);
    EXPECT_EQ(b.items[1].value1, 50);
    EXPECT_EQ(b.items[0].value3, 0); // values 3 and 4 start at 0
    EXPECT_EQ(b.items[0].image->GetPixel(0, 0), 1);
    // Clearing a pixel in the copy must not reach the source, which shows that the pixels
    // themselves were copied.
    b.items[0].image->SetPixel(0, 0, 0);
    EXPECT_EQ(a.items[0].image->GetPixel(0, 0), 1);
    b.Clear();
    EXPECT_EQ(a.Count(), 2);
}

TEST(ImageList, StreamAndSnapshot)
{
    GLYPH g(1);
    // A width of 17 needs a second 16-bit word in each row, and 1 by 1 is the smallest image with
    // content.
    AddImage(g.imageList, 1, 17, 9, 4);
    AddImage(g.imageList, 2, 1, 1, 5);
    BYTESTREAM s;
    s.InitAlloc(64);
    s.growable = 1;
    g.imageList.Write(s);
    // The length has to be taken before Rewind moves the position back. Setting size to it makes
    // reading end at the written bytes instead of the allocated room.
    const int32_t n = s.Tell();
    s.Rewind();
    s.size = n;
    IMAGELIST back;
    ASSERT_TRUE(back.Read(s));
    ASSERT_EQ(back.Count(), 2);
    // Unlike CopyFrom, the stream form keeps value3.
    EXPECT_EQ(back.items[0].value3, 4);
    for (int32_t y = 0; y < 9; ++y)
        for (int32_t x = 0; x < 17; ++x)
            EXPECT_EQ(back.items[0].image->GetPixel(x, y), g.imageList.items[0].image->GetPixel(x, y));
    // A count the data cannot hold is refused.
    BYTESTREAM bad;
    bad.InitAlloc(16);
    bad.growable = 1;
    bad.PutInt(100000);
    const int32_t m = bad.Tell();
    bad.Rewind();
    bad.size = m;
    EXPECT_FALSE(back.Read(bad));
    // The list still held two images from the read above, so a refused read also empties it.
    EXPECT_EQ(back.Count(), 0);
    // Through an undo snapshot.
    int32_t length = 0;
    uint8_t* snap = SnapshotGlyph(nullptr, length, &g);
    uint8_t change = 0;
    std::unique_ptr<GLYPH> r(RestoreGlyphSnapshot(nullptr, snap, length, change));
    // The snapshot buffer is the caller's to free. It goes before the checks, so the restored
    // glyph must not depend on it.
    std::free(snap);
    ASSERT_NE(r, nullptr);
    ASSERT_EQ(r->imageList.Count(), 2);
    EXPECT_EQ(r->imageList.items[1].identifier, 2);
}
