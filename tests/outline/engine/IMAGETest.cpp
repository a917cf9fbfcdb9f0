/*
 * Checks one-bit images, their run-length packed form and the blits between them. Pixels are
 * stored from the top bit down in rows padded to 16 bits, so many cases use widths that leave
 * padding, which must not affect results. Packing is compared with exact bytes and then undone,
 * and the stream tests go through the packed form as well. Damaged or oversized input has to end
 * in an empty image, a refused read or zeroed pixels. The last test compares the blits with a
 * simple pixel loop built on GetPixel, so it relies on the pixel access checked first.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "outline/engine/BYTESTREAM.h"
#include "outline/engine/IMAGE.h"
#include "outline/engine/PACKEDIMAGE.h"

namespace {

// The packer allocates the output itself, starting from a null pointer, and the caller releases it
// with free. Only the first outSize bytes are result; cap is the room allocated.
std::vector<uint8_t> PackBytes(const std::vector<uint8_t>& in)
{
    uint8_t* out = nullptr;
    int32_t outSize = 0, cap = 0;
    PACKEDIMAGE::PackBytes(in.data(), static_cast<int64_t>(in.size()), out, outSize, cap);
    std::vector<uint8_t> v(out, out + outSize);
    std::free(out);
    return v;
}

} // namespace

TEST(IMAGE, SizesAndPixels)
{
    // Rows round up to whole 16-bit words: width 17 takes 4 bytes, and three rows take 12. A width
    // of 0 needs no storage whatever the height.
    struct { int32_t w, h, rowBytes, size; } cases[] = {{1, 1, 2, 2}, {16, 2, 2, 4}, {17, 3, 4, 12}, {0, 5, 0, 0}};
    for (auto c : cases) {
        IMAGE img;
        EXPECT_EQ(img.SetSize(c.w, c.h), c.size);
        EXPECT_EQ(img.rowBytes, c.rowBytes);
    }
    IMAGE img;
    img.Allocate(10, 2);
    img.Fill(0);
    img.SetPixel(9, 0, 1);
    // Pixel 9 is the second pixel of byte 1, hence 0x80 >> 1 = 0x40.
    EXPECT_EQ(img.data[1], 0x40);
    EXPECT_EQ(img.GetPixel(9, 0), 1);
    EXPECT_EQ(img.GetPixel(8, 0), 0);
    // Reads outside the image give 1 even though all nearby pixels are 0.
    EXPECT_EQ(img.GetPixel(-1, 0), 1);
    EXPECT_EQ(img.GetPixel(10, 0), 1);
    EXPECT_EQ(img.GetPixel(0, 2), 1);
    img.SetPixel(-1, 0, 1);
    // Column 10 has a bit in the row's padding, but the write is dropped because the limit is the
    // width, not the row size.
    img.SetPixel(10, 1, 1);
    EXPECT_EQ(img.data[2] | img.data[3], 0);
}

TEST(IMAGE, MoveAttachAndAllocationFailure)
{
    IMAGE a, b;
    a.Allocate(8, 8);
    uint8_t* data = a.data;
    a.MoveTo(b);
    EXPECT_TRUE(a.IsEmpty());
    // Ownership moves along with the buffer, so just one of the two images frees it.
    EXPECT_EQ(a.owns, 0);
    EXPECT_EQ(b.data, data);
    EXPECT_EQ(b.owns, 1);

    uint8_t own[4] = {};
    IMAGE c;
    // Attaching a null buffer leaves an empty image and ignores the given size.
    c.Attach(5, 5, nullptr, 1);
    EXPECT_TRUE(c.IsEmpty());
    EXPECT_EQ(c.width, 0);
    // The last argument 0 leaves ownership with the caller. Free must then only let go of the
    // array, which is on the stack.
    c.Attach(16, 2, own, 0);
    EXPECT_EQ(c.data, own);
    c.Free();

    IMAGE huge;
    try {
        huge.Allocate(0x7FFFFFF0, 0x7FFFFFF0);
        FAIL();
    } catch (int32_t e) {
        // A failed allocation is thrown as a plain int32_t, so a handler for std::exception would
        // not catch it. The image must be left empty and not owning anything.
        EXPECT_EQ(e, 2005);
    }
    EXPECT_TRUE(huge.IsEmpty());
    EXPECT_EQ(huge.owns, 0);
}

// Both ends of a span are included: 3 to 5 sets three pixels, 0x10 + 0x08 + 0x04 = 0x1C. Ends
// outside the row are moved to the nearest pixel, so a span wholly to the left still sets pixel 0,
// while a reversed span sets nothing.
TEST(IMAGE, FillSpanClampsToTheRow)
{
    struct { int32_t x1, x2; std::vector<uint8_t> row; } cases[] = {
        {-10, -5, {0x80, 0x00, 0x00, 0x00}},
        {5, 3, {0x00, 0x00, 0x00, 0x00}},
        {3, 5, {0x1C, 0x00, 0x00, 0x00}},
        {6, 17, {0x03, 0xFF, 0xC0, 0x00}},
        {30, 40, {0x00, 0x00, 0x00, 0x08}}, // width 29: clamped to the last pixel
    };
    for (auto& c : cases) {
        IMAGE img;
        img.Allocate(29, 1);
        img.Fill(0);
        img.FillSpan(c.x1, 0, c.x2, 1);
        EXPECT_EQ(std::vector<uint8_t>(img.data, img.data + 4), c.row) << c.x1 << ".." << c.x2;
    }
}

TEST(IMAGE, ContentBoundsFindClearPixels)
{
    IMAGE img;
    img.Allocate(20, 10);
    img.Fill(1);
    int32_t l, t, r, b;
    img.GetContentBounds(l, t, r, b);
    // With no content the bounds stay inverted, left above right, so callers can tell this from a
    // real box.
    EXPECT_EQ(l, 32767);
    EXPECT_EQ(b, -32767);
    // Clear padding bits past the width do not count as content.
    for (int32_t y = 0; y < img.height; ++y)
        img.data[y * img.rowBytes + 2] &= 0xF0;
    img.GetContentBounds(l, t, r, b);
    EXPECT_EQ(l, 32767);
    EXPECT_EQ(t, 32767);
    img.SetPixel(3, 2, 0);
    img.SetPixel(17, 6, 0);
    img.GetContentBounds(l, t, r, b);
    EXPECT_EQ(l, 3);
    EXPECT_EQ(t, 2);
    // Right and bottom are the last content pixel itself, not one past it.
    EXPECT_EQ(r, 17);
    EXPECT_EQ(b, 6);
}

TEST(IMAGE, BlitClipsNegativeSourceOrigin)
{
    IMAGE src, dst;
    src.Allocate(8, 1);
    src.Fill(1);
    dst.Allocate(16, 1);
    dst.Fill(0);
    // The source starts at -3, so its first three columns do not exist. What remains is 8 - 3 = 5
    // pixels, written to columns 3 to 7.
    BlitImage(&dst, 0, 0, 8, 1, &src, -3, 0, kBlitCopy);
    // Destination start moves 3 right, rectangle narrows by 3.
    for (int x = 0; x < 16; ++x)
        EXPECT_EQ(dst.GetPixel(x, 0), x >= 3 && x < 8 ? 1 : 0) << x;
    // The second rectangle covers columns 4 to 11. Where it overlaps the first, 4 to 7, the ones
    // cancel, leaving 3 and 8 to 11.
    BlitImage(&dst, 4, 0, 8, 1, &src, 0, 0, kBlitXor);
    for (int x = 0; x < 16; ++x)
        EXPECT_EQ(dst.GetPixel(x, 0), (x >= 3 && x < 8) != (x >= 4 && x < 12) ? 1 : 0) << x;
}

TEST(PACKEDIMAGE, PackingCases)
{
    std::vector<uint8_t> zeros(200, 0);
    // A control byte c of 0x80 or more repeats the next byte 257 - c times: 0x80 gives 129 and
    // 0xBA gives 71, together 200.
    EXPECT_EQ(PackBytes(zeros), (std::vector<uint8_t>{0x80, 0x00, 0xBA, 0x00}));

    std::vector<uint8_t> runThenTwo(131, 0xAA);
    runThenTwo.push_back(0x01);
    runThenTwo.push_back(0x02);
    // A control byte below 0x80 is followed by c + 1 literal bytes. After a run of 129, the two
    // left-over 0xAA are too few for a run and join the literal, so 0x03 covers four bytes.
    EXPECT_EQ(PackBytes(runThenTwo), (std::vector<uint8_t>{0x80, 0xAA, 0x03, 0xAA, 0xAA, 0x01, 0x02}));
    EXPECT_EQ(PackBytes({0x01, 0x01, 0x02}), (std::vector<uint8_t>{0x02, 0x01, 0x01, 0x02}));
    // A remainder at the very end is a literal packet of its own.
    std::vector<uint8_t> runTail(130, 0x11);
    EXPECT_EQ(PackBytes(runTail), (std::vector<uint8_t>{0x80, 0x11, 0x00, 0x11}));
    // Long literals split into packets of 128.
    std::vector<uint8_t> lit;
    for (int i = 0; i < 130; ++i)
        lit.push_back(static_cast<uint8_t>(i));
    std::vector<uint8_t> packed = PackBytes(lit);
    // 1 + 128 bytes for the first packet and 1 + 2 for the second make 132; the second control
    // byte is therefore at index 129.
    ASSERT_EQ(packed.size(), 132u);
    EXPECT_EQ(packed[0], 127);
    EXPECT_EQ(packed[129], 1);
}

TEST(PACKEDIMAGE, RoundTripsAndLongLiterals)
{
    IMAGE img;
    img.Allocate(333, 7);
    // Mixes short stretches of zeros with changing bytes, so runs and literals alternate. The 42 *
    // 7 = 294 bytes are more than one packet can cover.
    for (int32_t i = 0; i < img.size; ++i)
        img.data[i] = static_cast<uint8_t>((i * 37) % 251 < 120 ? 0 : i * 13);
    PACKEDIMAGE p(img);
    IMAGE back;
    p.Unpack(back);
    ASSERT_EQ(back.size, img.size);
    EXPECT_EQ(std::memcmp(back.data, img.data, static_cast<size_t>(img.size)), 0);
}

TEST(PACKEDIMAGE, CutPackedFormStopsWithoutFailing)
{
    // The first packet expands to 129 bytes of 0xFF. The next promises six bytes but only one is
    // left, and that one is not copied either: byte 129 is expected to be 0.
    const uint8_t packed[] = {0x80, 0xFF, 0x05, 0x01}; // literal of 6 bytes cut short
    PACKEDIMAGE p;
    p.AttachPacked(64, 40, const_cast<uint8_t*>(packed), 4);
    IMAGE img;
    p.Unpack(img);
    // 64 pixels take 8 bytes a row, times 40 rows.
    ASSERT_EQ(img.size, 320);
    for (int i = 0; i < 129; ++i)
        EXPECT_EQ(img.data[i], 0xFF);
    for (int i = 129; i < img.size; ++i)
        ASSERT_EQ(img.data[i], 0) << i; // never left undefined
}

TEST(IMAGE, StreamFormRoundTripAndRejectsHostileSizes)
{
    IMAGE img;
    img.Allocate(40, 12);
    img.Fill(1);
    img.FillSpan(5, 3, 30, 0);
    BYTESTREAM out;
    out.Allocate(16);
    out.growable = 1;
    img.Write(out);

    BYTESTREAM in;
    in.Attach(out.start, out.Tell());
    IMAGE back;
    ASSERT_EQ(back.Read(in), 1);
    // Reading must use up exactly what Write produced, or data following the image in a stream
    // would be read from the wrong place.
    EXPECT_EQ(in.Tell(), out.Tell());
    ASSERT_EQ(back.size, img.size);
    EXPECT_EQ(std::memcmp(back.data, img.data, static_cast<size_t>(img.size)), 0);

    // A huge image claimed by two packed bytes, and a size beyond the data.
    BYTESTREAM bad;
    bad.Allocate(16);
    bad.growable = 1;
    // The fields are width, height and packed size. This image would need 12500 * 100000 bytes,
    // while one two-byte run packet yields at most 129.
    bad.PutInt(100000);
    bad.PutInt(100000);
    bad.PutInt(2);
    bad.PutByte(0x80);
    bad.PutByte(0);
    BYTESTREAM r1;
    r1.Attach(bad.start, bad.Tell());
    EXPECT_EQ(back.Read(r1), 0);
    EXPECT_TRUE(back.IsEmpty());

    BYTESTREAM bad2;
    bad2.Allocate(16);
    bad2.growable = 1;
    bad2.PutInt(16);
    bad2.PutInt(1);
    // Claims 50 packed bytes with none following.
    bad2.PutInt(50);
    BYTESTREAM r2;
    r2.Attach(bad2.start, bad2.Tell());
    EXPECT_EQ(back.Read(r2), 0);
}

// Blits of random rectangles, aligned and not, against a pixel-by-pixel reference.
TEST(IMAGE, BlitAgreesWithPixelReference)
{
    uint32_t seed = 99;
    auto next = [&seed](int32_t n) {
        // The fixed seed makes every run use the same cases, so a reported round can be repeated.
        // The low bits of such a generator repeat quickly, hence the shift by 8.
        seed = seed * 1664525u + 1013904223u;
        return static_cast<int32_t>((seed >> 8) % static_cast<uint32_t>(n));
    };
    const uint32_t rops[] = {kBlitCopy, kBlitXor, kBlitAnd, kBlitOr};
    for (int round = 0; round < 400; ++round) {
        IMAGE src, dst;
        src.Allocate(1 + next(70), 1 + next(20));
        dst.Allocate(1 + next(70), 1 + next(20));
        // Random bytes also fill the padding, so a blit that takes padding for pixels would be
        // noticed.
        for (int32_t i = 0; i < src.size; ++i)
            src.data[i] = static_cast<uint8_t>(next(256));
        for (int32_t i = 0; i < dst.size; ++i)
            dst.data[i] = static_cast<uint8_t>(next(256));
        IMAGE before;
        // The blit changes dst in place, so the reference needs the old pixels from a copy.
        dst.CopyTo(before);
        bool aligned = next(2) == 0;
        // Aligned rounds use multiples of 8 from -16 to 56 for both x origins, the others any
        // value from -10 to 69. Negative origins, empty rectangles and ones wholly outside an
        // image all occur.
        int32_t dx = aligned ? 8 * (next(10) - 2) : next(80) - 10, sx = aligned ? 8 * (next(10) - 2) : next(80) - 10;
        int32_t dy = next(24) - 4, sy = next(24) - 4, w = next(80), h = next(24);
        uint32_t rop = rops[next(4)];
        BlitImage(&dst, dx, dy, w, h, &src, sx, sy, rop);
        for (int32_t y = 0; y < dst.height; ++y)
            for (int32_t x = 0; x < dst.width; ++x) {
                int32_t d = before.GetPixel(x, y);
                int32_t i = x - dx, j = y - dy; // offset inside the requested rectangle
                int32_t px = sx + i, py = sy + j;
                // A pixel changes only if it lies in the requested rectangle and its source pixel
                // exists. The explicit test is needed because GetPixel would return 1 outside the
                // source.
                bool inside = i >= 0 && j >= 0 && i < w && j < h && px >= 0 && py >= 0 && px < src.width &&
                              py < src.height;
                int32_t expect = d;
                if (inside) {
                    int32_t s = src.GetPixel(px, py);
                    expect = rop == kBlitCopy ? s : rop == kBlitXor ? (d ^ s) : rop == kBlitAnd ? (d & s) : (d | s);
                }
                ASSERT_EQ(dst.GetPixel(x, y), expect) << "round " << round << " at " << x << "," << y;
            }
    }
}
