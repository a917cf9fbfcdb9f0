// The pixmap: construction, row bytes, pixel access, colour model, rows.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <thread>
#include <vector>

#include "core/Errors.h"
#include "pixmap/CAlphaChannel.h"
#include "pixmap/CPixMap.h"

namespace {

// A grey ramp from white at index 0 to black at the last index: n = 4 gives 255, 170, 85, 0. It
// needs n of at least 2 because of the division by n - 1, and the caller frees the table.
PixColorTable* GrayTable(int n)
{
    PixColorTable* t = NewColorTable(n);
    for (int i = 0; i < n; ++i) {
        uint8_t v = uint8_t(255 - i * 255 / (n - 1));
        SetColorTableEntryRGB(t, i, v, v, v);
    }
    return t;
}

// True just for a thrown int32_t equal to kErrAssert. Returning normally gives false, and an
// exception of another type passes through and fails the test.
bool ThrowsAssert(const std::function<void()>& f)
{
    try {
        f();
    } catch (int32_t e) {
        return e == kErrAssert;
    }
    return false;
}

} // namespace

TEST(PixMapTest, EmptyBoundsGiveAnEmptyPixmap)
{
    uint8_t buffer[16] = {};
    // Zero width makes the pixmap empty even with a buffer supplied: the buffer is not taken over
    // and the bounds are reset to all zeros instead of keeping {5, 5, 5, 9}.
    CPixMap a(PixRect{5, 5, 5, 9}, 8, nullptr, 0, buffer, true);
    EXPECT_EQ(a.Data(), nullptr);
    EXPECT_EQ(a.Bounds(), PixRect{});
    EXPECT_FALSE(a.OwnsData());
    CPixMap b(PixRect{0, 0, 4, 0}, 1, nullptr, 0, nullptr, false);
    EXPECT_TRUE(b.IsEmpty());
}

TEST(PixMapTest, DefaultRowBytesFollowTheAlignment)
{
    struct Case { int32_t width; int depth; int code; uint16_t expected; };
    // The bits of a row are rounded up to whole bytes, then to a multiple of 2^code bytes. Width
    // 17 at 1 bit needs 3 bytes, which code 1 makes 4; width 5 at 8 bits with code 2 goes from 5
    // to 8.
    const Case cases[] = {
        {1, 1, 1, 2}, {16, 1, 1, 2}, {17, 1, 1, 4}, {3, 8, 1, 4}, {3, 8, 0, 3}, {3, 8, 2, 4}, {5, 8, 2, 8},
        {1, 32, 4, 16}, {3, 16, 1, 6}, {7, 4, 1, 4}, {7, 2, 3, 8}, {8191, 32, 1, 32764},
    };
    for (const Case& c : cases) {
        int old = SetRowAlignmentCode(c.code);
        EXPECT_EQ(DefaultRowBytesFor(c.width, c.depth), c.expected) << c.width << "x" << c.depth;
        // The code is state outside any pixmap and later tests count on the default of 1, so it is
        // put back in each pass.
        SetRowAlignmentCode(old);
    }
    EXPECT_EQ(GetRowAlignmentCode(), 1);
}

TEST(PixMapTest, RowBytesLimitsAndHugeWidthsThrow)
{
    // 8192 pixels of 4 bytes make 0x8000, one more than the largest row length of 0x7FFF. The 8191
    // pixels in the previous test still fit with 32764.
    EXPECT_TRUE(ThrowsAssert([] { CPixMap p(PixRect{0, 0, 8192, 1}, 32, nullptr, 0, nullptr, false); }));
    EXPECT_TRUE(ThrowsAssert([] { CPixMap p(PixRect{0, 0, 10, 1}, 8, nullptr, 0x8000, nullptr, false); }));
    CPixMap ok(PixRect{0, 0, 10, 1}, 8, nullptr, 0x7FFF, nullptr, false);
    EXPECT_EQ(ok.RowBytes(), 0x7FFF);
    // The header field carries its top bit beside the length, and RowBytes masks it off. This is
    // why a length has just 15 bits.
    EXPECT_EQ(ok.Header().rowBytes, 0xFFFF);
    // A width whose bit count wraps 32 bits must not slip past the check.
    EXPECT_TRUE(ThrowsAssert([] { DefaultRowBytesFor(0x08000001, 32); }));
    EXPECT_TRUE(ThrowsAssert([] { DefaultRowBytesFor(0x7FFFFFFF, 32); }));
    // Row bytes too short for the width would run past each row.
    EXPECT_TRUE(ThrowsAssert([] { CPixMap p(PixRect{0, 0, 10, 2}, 32, nullptr, 8, nullptr, false); }));
    // Depths outside 1, 2, 4, 8, 16, 32 are refused.
    EXPECT_TRUE(ThrowsAssert([] { CPixMap p(PixRect{0, 0, 10, 2}, 24, nullptr, 0, nullptr, false); }));
}

TEST(PixMapTest, RowAlignmentIsPerThread)
{
    int old = SetRowAlignmentCode(4);
    uint16_t other = 0;
    // The new thread starts with the default code 1 and rounds 3 bytes to 4, while this thread's
    // code 4 gives 16. The result is read after join, so the shared variable needs no lock.
    std::thread t([&] { other = DefaultRowBytesFor(3, 8); });
    t.join();
    EXPECT_EQ(other, 4);
    EXPECT_EQ(DefaultRowBytesFor(3, 8), 16);
    SetRowAlignmentCode(old);
}

TEST(PixMapTest, HeaderFieldsByDepth)
{
    CPixMap p8(PixRect{0, 0, 2, 2}, 8, nullptr, 0, nullptr, false);
    EXPECT_EQ(p8.Header().pixelType, 0);
    EXPECT_EQ(p8.Header().cmpCount, 1);
    EXPECT_EQ(p8.Header().cmpSize, 8);
    EXPECT_EQ(p8.Header().planeBytes, 0);
    EXPECT_EQ(p8.Header().hRes, 0x00480000);
    // An indexed pixel has one component as wide as the pixel, whereas a 16-bit pixel is direct
    // colour with 5 bits to a component.
    CPixMap p16(PixRect{0, 0, 2, 2}, 16, nullptr, 0, nullptr, false);
    EXPECT_EQ(p16.Header().pixelType, 16);
    EXPECT_EQ(p16.Header().cmpSize, 5);
    EXPECT_EQ(p16.Header().planeBytes, 16);
    // The top byte is alpha. Ink is opaque black, and paper is white with alpha 0, the value many
    // tests below expect for blank pixels.
    EXPECT_EQ(p16.fForeColor.value, 0xFF000000u);
    EXPECT_EQ(p16.fBackColor.value, 0x00FFFFFFu);
}

TEST(PixMapTest, SetPixelLimitsValues)
{
    PixColorTable* t = GrayTable(256);
    CPixMap p8(PixRect{0, 0, 4, 1}, 8, t, 0, nullptr, false);
    // The white colour value is recognised and stored as index 0. Other values that are too large
    // are cut to the highest index, so 300 becomes 255 here and 15 at 4 bits.
    p8.SetPixel(0, 0, 0x00FFFFFF);
    EXPECT_EQ(p8.GetPixel(0, 0), 0u);
    p8.SetPixel(1, 0, 300);
    EXPECT_EQ(p8.GetPixel(1, 0), 255u);
    CPixMap p4(PixRect{0, 0, 4, 1}, 4, t, 0, nullptr, false);
    p4.SetPixel(3, 0, 300);
    EXPECT_EQ(p4.GetPixel(3, 0), 15u);
    // Pixels 2 and 3 share a byte, so writing one must leave the other half alone.
    EXPECT_EQ(p4.GetPixel(2, 0), 0u);
    CPixMap p16(PixRect{-2, -2, 2, 2}, 16, nullptr, 0, nullptr, false);
    EXPECT_EQ(p16.GetPixel(-2, -2), 0xFFFFu);
    EXPECT_EQ(p16.GetPixelColor(-2, -2).value, 0x00FFFFFFu);
    // At 16 bits the low half is kept instead of being limited: 0x12345 is stored as 0x2345.
    p16.SetPixel(1, 1, 0x12345);
    EXPECT_EQ(p16.GetPixel(1, 1), 0x2345u);
    FreeColorTable(t);
}

TEST(PixMapTest, WhiteValueInkAndColorOfPixel)
{
    CPixMap p1(PixRect{0, 0, 3, 1}, 1, nullptr, 0, nullptr, false);
    EXPECT_EQ(p1.WhiteValue(), 0u);
    EXPECT_EQ(p1.InkValue(), 1u);
    CPixMap p32(PixRect{0, 0, 3, 1}, 32, nullptr, 0, nullptr, false);
    EXPECT_EQ(p32.WhiteValue(), 0x00FFFFFFu);
    EXPECT_EQ(p32.InkValue(), 0xFF000000u);
    CPixMap a16;
    // With the alpha flags a 16-bit pixmap holds levels, so blank is 0 and ink 0xFFFF. Without
    // them a fresh 16-bit pixel is 0xFFFF, meaning white.
    a16.SetAlphaFlags(true);
    a16.Init(PixRect{0, 0, 2, 2}, 16, 0, nullptr, nullptr, false);
    EXPECT_EQ(a16.WhiteValue(), 0u);
    EXPECT_EQ(a16.InkValue(), 0xFFFFu);
    // A position outside the bounds reads as white instead of failing.
    EXPECT_EQ(p32.GetPixelColor(5, 5).value, 0x00FFFFFFu);
    PixColorTable* t = NewColorTable(4);
    SetColorTableEntryRGB(t, 0, 1, 2, 3);
    SetColorTableEntryRGB(t, 1, 0x11, 0x22, 0x33);
    CPixMap p2(PixRect{0, 0, 4, 1}, 2, t, 0, nullptr, false);
    p2.SetPixel(1, 0, 1);
    EXPECT_EQ(p2.GetPixelColor(0, 0).value, 0x00FFFFFFu); // index 0 is always white
    EXPECT_EQ(p2.GetPixelColor(1, 0).value, 0xFF112233u);
    FreeColorTable(t);
}

TEST(PixMapTest, IndexesBeyondTheTableReadAsInkNotPastTheRecord)
{
    PixColorTable* t = GrayTable(4); // room for 5 entries
    // Eight-bit pixels can hold indexes that a four-entry table lacks. Index 200 must read as
    // opaque black without looking into the table's memory, while index 0 reads as white.
    CPixMap p(PixRect{0, 0, 2, 1}, 8, t, 0, nullptr, false);
    p.SetPixel(0, 0, 200);
    uint32_t row[2];
    p.ReadRowRGB(0, 0, 2, row);
    EXPECT_EQ(row[0], 0xFF000000u);
    EXPECT_EQ(row[1], 0x00FFFFFFu);
    FreeColorTable(t);
}

TEST(PixMapTest, ClearRowPaddingClearsBitsAfterTheLastPixel)
{
    CPixMap p(PixRect{0, 0, 1, 2}, 1, nullptr, 0, nullptr, false);
    EXPECT_EQ(p.RowBytes(), 2);
    // Fills both two-byte rows with ones. One pixel of 1 bit leaves 0x80 and 0x00 in each row; the
    // three 4-bit pixels below end in the middle of the second byte and leave 0xF0.
    std::memset(p.Data(), 0xFF, 4);
    p.ClearRowPadding();
    EXPECT_EQ(p.Data()[0], 0x80);
    EXPECT_EQ(p.Data()[1], 0x00);
    EXPECT_EQ(p.Data()[2], 0x80);
    CPixMap q(PixRect{0, 0, 3, 1}, 4, nullptr, 0, nullptr, false);
    std::memset(q.Data(), 0xFF, 2);
    q.ClearRowPadding();
    EXPECT_EQ(q.Data()[0], 0xFF);
    EXPECT_EQ(q.Data()[1], 0xF0);
}

TEST(PixMapTest, CountBitsInRange)
{
    const uint8_t row[3] = {0xF0, 0xFF, 0x81};
    // The third argument is the length minus one, so (0, 23) covers all 24 bits: 4 in 0xF0, 8 in
    // 0xFF and 2 in 0x81. The last case stops at bit 22 and misses the final set bit.
    EXPECT_EQ(CountBitsInRange(row, 0, 23), 4 + 8 + 2);
    EXPECT_EQ(CountBitsInRange(row, 2, 3), 2);   // bits 2..5
    EXPECT_EQ(CountBitsInRange(row, 8, 7), 8);
    EXPECT_EQ(CountBitsInRange(row, 15, 2), 2);  // bits 15, 16, 17
    EXPECT_EQ(CountBitsInRange(row, 16, 6), 1);
}

TEST(PixMapTest, SixteenBitWhiteAndDetach)
{
    CPixMap p(PixRect{0, 0, 3, 2}, 16, nullptr, 0, nullptr, false);
    EXPECT_EQ(p.Data()[0], 0xFF);
    uint8_t* data = nullptr;
    uint16_t rb = 0;
    uint32_t size = 0;
    // Ownership of the pixels passes to the caller, who must free them with FreePixelMemory, but
    // the pixmap goes on pointing at them until Clear. Three 16-bit pixels make 6 bytes a row, and
    // two rows make 12.
    p.DetachData(data, rb, size);
    EXPECT_EQ(data, p.Data());
    EXPECT_EQ(rb, 6);
    EXPECT_EQ(size, 12u);
    EXPECT_FALSE(p.OwnsData());
    p.Clear(); // frees nothing
    EXPECT_EQ(p.Data(), nullptr);
    FreePixelMemory(data);
}

TEST(PixMapTest, CopyConstructorSubstitutesTheStandardGreyTable)
{
    PixColorTable* standard = GrayTable(256);
    SetStandardColorTable(standard, 8, 1);
    PixColorTable* own = GrayTable(256);
    CPixMap p(PixRect{0, 0, 2, 2}, 8, own, 0, nullptr, false);
    p.SetPixel(1, 1, 77);
    EXPECT_TRUE(p.HasGrayColorTable());
    EXPECT_TRUE(p.HasStandardColorTable());
    // Both tables hold the same greys, so the copy takes the registered one in place of the
    // source's own, and the indexes stay valid. With true the copy gets its own pixels; with false
    // it shares those of p.
    CPixMap copy(p, true);
    EXPECT_EQ(copy.ColorTable(), standard);
    EXPECT_EQ(copy.GetPixel(1, 1), 77u);
    EXPECT_TRUE(copy.OwnsData());
    CPixMap view(p, false);
    EXPECT_EQ(view.Data(), p.Data());
    EXPECT_FALSE(view.OwnsData());
    // The registration keeps the pointer itself, as the copy's table shows, so it is withdrawn
    // before the table is freed.
    SetStandardColorTable(nullptr, 8, 1);
    FreeColorTable(standard);
    FreeColorTable(own);
}

TEST(PixMapTest, ColorModelQueries)
{
    PixColorTable* t = GrayTable(16);
    PixColorTable* u = GrayTable(16);
    CPixMap a(PixRect{0, 0, 2, 2}, 4, t, 0, nullptr, false);
    CPixMap b(PixRect{0, 0, 2, 2}, 4, u, 0, nullptr, false);
    CPixMap c(PixRect{0, 0, 2, 2}, 4, t, 0, nullptr, false);
    // Tables are compared by identity: t and u hold equal colours but are different objects. At 1
    // bit the table does not matter, so d1 and d2 agree with and without one.
    EXPECT_FALSE(a.HasSameColorModel(b));
    EXPECT_TRUE(a.HasSameColorModel(c));
    CPixMap d1(PixRect{0, 0, 2, 2}, 1, t, 0, nullptr, false), d2(PixRect{0, 0, 2, 2}, 1, nullptr, 0, nullptr, false);
    EXPECT_TRUE(d1.HasSameColorModel(d2));
    CPixMap e(PixRect{0, 0, 2, 2}, 16, nullptr, 0, nullptr, false), f(PixRect{0, 0, 2, 2}, 32, nullptr, 0, nullptr, false);
    EXPECT_FALSE(e.HasSameColorModel(f));
    FreeColorTable(t);
    FreeColorTable(u);
}

TEST(PixMapTest, ReadRowFillsOutsideAndConverts)
{
    CPixMap p(PixRect{10, 20, 15, 22}, 8, nullptr, 0, nullptr, false);
    for (int x = 0; x < 5; ++x)
        p.SetPixel(10 + x, 20, uint32_t(x + 1));
    uint32_t out[5];
    // Offsets count from the pixmap's top left corner at (10, 20). Starting at -3, three entries
    // take the default and the next two are the first pixels, 1 and 2. Rows -1 and 2 lie just
    // outside the two rows and give nothing but the default.
    p.ReadRowWithDefault(-3, 0, 5, out, 99);
    EXPECT_EQ(out[0], 99u);
    EXPECT_EQ(out[2], 99u);
    EXPECT_EQ(out[3], 1u);
    EXPECT_EQ(out[4], 2u);
    p.ReadRowWithDefault(0, -1, 5, out, 7);
    EXPECT_EQ(out[4], 7u);
    p.ReadRowWithDefault(0, 2, 5, out, 8);
    EXPECT_EQ(out[0], 8u);
    uint32_t col[3];
    // The same rule downwards: row -1 gives the default, row 0 holds 2 in column 1, and row 1 was
    // not written and reads 0.
    p.ReadColumnWithDefault(1, -1, 3, col, 5);
    EXPECT_EQ(col[0], 5u);
    EXPECT_EQ(col[1], 2u);
    EXPECT_EQ(col[2], 0u);

    CPixMap one(PixRect{0, 0, 20, 1}, 1, nullptr, 0, nullptr, false);
    // Bits are taken from the top of each byte, so 0xFF inks pixels 0..7 and 0x0F inks 12..15. The
    // last four pixels come from a third byte that is still blank.
    one.Data()[0] = 0xFF;
    one.Data()[1] = 0x0F;
    uint32_t colors[20];
    one.ReadRowRGB(0, 0, 20, colors);
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(colors[i], (i < 8 || (i >= 12 && i < 16)) ? 0xFF000000u : 0x00FFFFFFu) << i;
    uint32_t flat[1];
    CPixMap c32(PixRect{0, 0, 1, 1}, 32, nullptr, 0, nullptr, false);
    c32.SetPixel(0, 0, 0x80000000);
    // Converting lays the colour over white and makes it opaque: black with alpha 128 leaves 255 -
    // 128 = 127, or 0x7F, in each component.
    c32.ReadRowConverted(0, 0, 1, flat);
    EXPECT_EQ(flat[0], 0xFF7F7F7Fu);
    uint8_t bytes[4];
    // Starts at the fourth pixel, so two stored values are followed by entries past the right
    // edge, which read as 0.
    p.ReadRawRowBytes(3, 0, 4, bytes);
    EXPECT_EQ(bytes[0], 4);
    EXPECT_EQ(bytes[1], 5);
    EXPECT_EQ(bytes[2], 0);
}

TEST(PixMapTest, WriteRowsLimitAndClip)
{
    CPixMap p8(PixRect{0, 0, 3, 1}, 8, nullptr, 0, nullptr, false);
    const uint32_t v[3] = {300, 5, 6};
    p8.WriteRowValues(0, 0, 3, v);
    EXPECT_EQ(p8.GetPixel(0, 0), 255u);
    p8.WriteRowValues(-1, 0, 3, v); // clipped: 5, 6 land at 0, 1
    EXPECT_EQ(p8.GetPixel(0, 0), 5u);
    EXPECT_EQ(p8.GetPixel(1, 0), 6u);
    p8.WriteRowValues(0, 5, 3, v); // row outside: nothing
    CPixMap p2(PixRect{0, 0, 5, 1}, 2, nullptr, 0, nullptr, false);
    const uint8_t b[5] = {0, 1, 2, 3, 200};
    p2.WriteRowBytes(0, 0, 5, b);
    EXPECT_EQ(p2.GetPixel(4, 0), 3u);
    // The values 0, 1, 2, 3 are packed from the high bits down as 00 01 10 11, which is 0x1B. The
    // fifth, 200, was limited to 3 in the next byte.
    EXPECT_EQ(p2.Data()[0], 0x1B);
    CPixMap p16(PixRect{0, 0, 1, 1}, 16, nullptr, 0, nullptr, false);
    const uint32_t w16[1] = {0x12345};
    p16.WriteRowValues(0, 0, 1, w16);
    EXPECT_EQ(p16.GetPixel(0, 0), 0x2345u);
}

TEST(PixMapTest, WriteRowRGBUsesTheNearestIndexAndInk)
{
    PixColorTable* t = NewColorTable(4);
    SetColorTableEntryRGB(t, 0, 255, 255, 255);
    SetColorTableEntryRGB(t, 1, 255, 0, 0);
    SetColorTableEntryRGB(t, 2, 0, 255, 0);
    SetColorTableEntryRGB(t, 3, 0, 0, 255);
    CPixMap p(PixRect{0, 0, 4, 1}, 2, t, 0, nullptr, false);
    // Apart from the blue these are not exact table colours; 0xF00000 has to find the red at index
    // 1, and white with alpha 0 the white at index 0.
    const uint32_t colors[4] = {0x00FFFFFF, 0xFFF00000, 0xFF00E010, 0xFF0000FF};
    p.WriteRowRGB(0, 0, 4, colors);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(p.GetPixel(i, 0), uint32_t(i));
    CPixMap one(PixRect{0, 0, 2, 1}, 1, nullptr, 0, nullptr, false);
    // A 1-bit pixmap has just ink and paper, so dark grey turns into 1 and light grey into 0.
    const uint32_t bw[2] = {0xFF202020, 0xFFE0E0E0};
    one.WriteRowRGB(0, 0, 2, bw);
    EXPECT_EQ(one.GetPixel(0, 0), 1u);
    EXPECT_EQ(one.GetPixel(1, 0), 0u);
    FreeColorTable(t);
}

TEST(PixMapTest, AlphaChannelConstruction)
{
    uint8_t levels[4] = {0, 10, 200, 255};
    // The levels come out inverted, 0 as 255 and 255 as 0, and the inversion is done on the
    // channel's own copy of the buffer.
    CAlphaChannel a(PixRect{0, 0, 2, 2}, 2, levels, true, true);
    EXPECT_TRUE(a.IsAlphaChannel());
    EXPECT_EQ(a.GetPixel(0, 0), 255u);
    EXPECT_EQ(a.GetPixel(1, 1), 0u);
    EXPECT_EQ(levels[0], 0); // copied, not changed
    const PixColorTable* g = a.ColorTable();
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->count, 256);
    // The channel brings its own grey table, in which index 0 is opaque white, unlike the alpha 0
    // white that pixel reads return for index 0.
    EXPECT_EQ(g->EntryColor(0), 0xFFFFFFFFu);
    EXPECT_EQ(g->EntryColor(255), 0xFF000000u);

    CPixMap src(PixRect{0, 0, 3, 1}, 2, nullptr, 0, nullptr, false);
    src.SetPixel(1, 0, 2);
    src.SetPixel(2, 0, 3);
    // Two-bit values are spread over the full range in steps of 85, so 2 becomes 170 (0xAA) and 3
    // becomes 255.
    CAlphaChannel fromIdx(src, true, true);
    EXPECT_EQ(fromIdx.GetPixel(0, 0), 0u);
    EXPECT_EQ(fromIdx.GetPixel(1, 0), 0xAAu);
    EXPECT_EQ(fromIdx.GetPixel(2, 0), 0xFFu);
    CPixMap c32(PixRect{0, 0, 2, 1}, 32, nullptr, 0, nullptr, false);
    c32.SetPixel(1, 0, 0x40112233);
    // From 32 bits the level is the alpha byte and the colour is ignored. A fresh pixel has alpha
    // 0 and gives level 0.
    CAlphaChannel fromAlpha(c32, true, false);
    EXPECT_EQ(fromAlpha.GetPixel(0, 0), 0u);
    EXPECT_EQ(fromAlpha.GetPixel(1, 0), 0x40u);
}

TEST(PixMapTest, AssignCopiesPixelsAcrossModels)
{
    CPixMap src(PixRect{1, 1, 4, 3}, 32, nullptr, 0, nullptr, false);
    src.SetPixel(2, 2, 0xFF000000);
    CPixMap dst(PixRect{0, 0, 1, 1}, 1, nullptr, 0, nullptr, false);
    // Takes over depth and bounds along with the pixels, so the 1 x 1 mask turns into a 32-bit
    // pixmap at {1, 1, 4, 3}. The second case has the depth in common and must still change its
    // bounds.
    dst.Assign(src);
    EXPECT_EQ(dst.Depth(), 32);
    EXPECT_EQ(dst.Bounds(), src.Bounds());
    EXPECT_EQ(dst.GetPixel(2, 2), 0xFF000000u);
    CPixMap same(PixRect{0, 0, 1, 1}, 32, nullptr, 0, nullptr, false);
    same.Assign(src);
    EXPECT_EQ(same.Bounds(), src.Bounds());
    EXPECT_EQ(same.GetPixel(2, 2), 0xFF000000u);
    EXPECT_EQ(same.GetPixel(1, 1), 0x00FFFFFFu);
}

TEST(PixMapTest, AdoptingConstructorAndRawImport)
{
    uint32_t* buf = static_cast<uint32_t*>(static_cast<void*>(AllocPixelMemory(4 * 4)));
    for (int i = 0; i < 4; ++i)
        buf[i] = 0xFF000000u + uint32_t(i);
    // The pixmap takes the memory over and sets the caller's pointer to null, so the test must not
    // free it. That is why the buffer comes from AllocPixelMemory.
    CPixMap adopted(PixRect{0, 0, 2, 2}, 32, nullptr, &buf, true);
    EXPECT_EQ(buf, nullptr);
    EXPECT_EQ(adopted.GetPixel(1, 1), 0xFF000003u);
    uint32_t colors[2] = {0xFF000000, 0x00FFFFFF};
    uint32_t* p = colors;
    // At 1 bit the 32-bit colours are converted instead: black becomes ink and white paper. The
    // array is on the stack and stays with the caller.
    CPixMap written(PixRect{0, 0, 2, 1}, 1, nullptr, &p, false);
    EXPECT_EQ(written.GetPixel(0, 0), 1u);
    EXPECT_EQ(written.GetPixel(1, 0), 0u);

    CPixMap target(PixRect{0, 0, 2, 2}, 32, nullptr, 0, nullptr, false);
    const uint8_t rgb[] = {10, 20, 30, 0xAA, 40, 50, 60, 0xAA, 1, 2, 3, 0xAA, 4, 5, 6, 0xAA};
    // Three components in 32 bits leave the fourth byte as filler, so 0xAA is skipped and the
    // pixel is opaque: 40, 50, 60 gives 0xFF28323C. With four components, as below, the first byte
    // is the alpha. Refused layouts return 0.
    EXPECT_EQ(target.ImportRawRows(rgb, 2, 2, 8, 3, 32, 8), 1);
    EXPECT_EQ(target.GetPixel(1, 0), 0xFF28323Cu);
    EXPECT_EQ(target.GetPixel(0, 1), 0xFF010203u);
    EXPECT_EQ(target.ImportRawRows(rgb, 2, 2, 8, 2, 16, 8), 0);
    const uint8_t argb[] = {0x80, 1, 2, 3};
    EXPECT_EQ(target.ImportRawRows(argb, 1, 1, 4, 4, 32, 8), 1);
    EXPECT_EQ(target.GetPixel(0, 0), 0x80010203u);
    // A stride shorter than the pixels it must hold is refused, not overrun.
    EXPECT_EQ(target.ImportRawRows(rgb, 2, 2, 4, 3, 32, 8), 0);
    CPixMap bits(PixRect{0, 0, 16, 3}, 1, nullptr, 0, nullptr, false);
    const uint8_t mono[] = {0xF0};
    // The source is one row of 8 pixels, smaller than the target, so the second byte of the row
    // stays blank.
    EXPECT_EQ(bits.ImportRawRows(mono, 8, 1, 1, 1, 1, 1), 1);
    EXPECT_EQ(bits.Data()[0], 0xF0);
    EXPECT_EQ(bits.Data()[1], 0x00);
}

TEST(PixMapTest, WorkerThreadsConvertAlikeWithASharedTable)
{
    PixColorTable* t = NewColorTable(64);
    for (int i = 0; i < 64; ++i)
        SetColorTableEntryRGB(t, i, uint8_t(i * 4), uint8_t(255 - i * 3), uint8_t((i * 37) & 0xFF));
    CPixMap src(PixRect{0, 0, 64, 64}, 32, nullptr, 0, nullptr, false);
    uint32_t seed = 12345;
    for (int32_t y = 0; y < 64; ++y)
        for (int32_t x = 0; x < 64; ++x) {
            seed = seed * 1103515245u + 12345u;
            src.SetPixel(x, y, seed | 0xFF000000u);
        }
    CPixMap expected(PixRect{0, 0, 64, 64}, 8, t, 0, nullptr, false);
    // Converted on this thread first, as the reference the workers must match pixel for pixel.
    expected.CopyConvertedFrom(src, RGBAColor(0x00FFFFFF));
    // Sized before the threads start and not resized afterwards; each worker appends to its own
    // element, so no lock is needed.
    std::vector<std::vector<uint32_t>> results(4);
    std::vector<std::thread> threads;
    for (int k = 0; k < 4; ++k)
        threads.emplace_back([&, k] {
            // k is captured by value because the loop changes it while threads are starting. The
            // setting must not leak out of the worker, which the check for 1 after the joins
            // confirms.
            SetRowAlignmentCode(k); // each worker its own alignment
            CPixMap dst(PixRect{0, 0, 64, 64}, 8, t, 0, nullptr, false);
            dst.CopyConvertedFrom(src, RGBAColor(0x00FFFFFF));
            for (int32_t y = 0; y < 64; ++y)
                for (int32_t x = 0; x < 64; ++x)
                    results[size_t(k)].push_back(dst.GetPixel(x, y));
        });
    for (auto& th : threads)
        th.join();
    EXPECT_EQ(GetRowAlignmentCode(), 1);
    // The workers stored their pixels row by row, so entry i belongs to column i % 64 and row i /
    // 64.
    for (const auto& r : results)
        for (size_t i = 0; i < r.size(); ++i)
            ASSERT_EQ(r[i], expected.GetPixel(int32_t(i % 64), int32_t(i / 64)));
    // Freed after the joins, since the workers share the table while they convert.
    FreeColorTable(t);
}
