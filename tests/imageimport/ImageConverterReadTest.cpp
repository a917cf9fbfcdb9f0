// Reading pictures made by ImageMagick with each converter, probing by first
// bytes, the colour-table rules of GIF and TIFF, and damaged files.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "core/CStorageManager.h"
#include "imageimport/CGIFFileConverter.h"
#include "imageimport/CJPEGFileConverter.h"
#include "imageimport/JpegFile.h"
#include "imageimport/CPNGFileConverter.h"
#include "imageimport/CPictFileConverter.h"
#include "imageimport/CTIFFFileConverter.h"
#include "imageimport/PictureFiles.h"
#include "tests/imageimport/ImageConverterTestSupport.h"

using namespace picture_test;

namespace {

// Written as 0xRRGGBB with a zero top byte, because Rgb() masks off the alpha before pixels are
// compared with them.
constexpr uint32_t kWhite = 0xFFFFFF, kRed = 0xFF0000, kBlue = 0x0000FF, kBlack = 0;

// Gives each test its own manager holding the registered converters, so no test depends on
// another's state. For() binds the lookup result straight to a reference, so the type must be one
// that has an image converter registered for reading.
struct Converters
{
    CStorageManager manager;
    Converters() { RegisterImageConverters(manager); }
    CImageFileConverter& For(uint32_t type)
    {
        return *dynamic_cast<CImageFileConverter*>(manager.FindStorage(type, kCanRead));
    }
};

// Compares blue, green and red one at a time and ignores the top byte. Comparing the packed
// numbers would not do: 0x010000 and 0x00FFFF differ by 1 as integers but by 255 in two channels.
// With tolerance 40, 0xFF0000 and 0xE01010 are near, the differences being 31, 16 and 16.
bool Near(uint32_t a, uint32_t b, int tolerance)
{
    for (int shift : {0, 8, 16}) {
        const int d = int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF);
        if (d > tolerance || d < -tolerance)
            return false;
    }
    return true;
}

} // namespace

// The fixtures hold the same 12 x 10 picture in different formats, so one set of probe points
// serves them: white at the top left, black at both ends of the bottom row, a red area around
// (2,2) and a blue one around (7,5). A new fixture must show that picture too, or the probes fail.
TEST(ImageConverterRead, FixturesFromImageMagick)
{
    enum Kind { kColour, kGrey, kBilevel };
    struct Case
    {
        const char* file;
        uint32_t type;
        int depth; // 0: not checked
        Kind kind;
        int tolerance;
    };
    // The depth column records what the reader makes, not what the file stores: the BMP cases
    // expect 32 bits even from 1-bit and 4-bit files, and the 16-bit grey TIFF comes back with 8.
    // Tolerance is widest for the colour JPEG, whose compression shifts strong colours.
    const Case cases[] = {
        {"rgb24.png", kTypePNG, 0, kColour, 0},
        {"rgb.jpg", kTypeJPEG, 32, kColour, 40},
        {"gray.jpg", kTypeJPEG, 32, kGrey, 8},
        {"rgb24.tif", kTypeTIFF, 32, kColour, 0},
        {"rgb24_big.tif", kTypeTIFF, 32, kColour, 0},
        {"rgba32.tif", kTypeTIFF, 32, kColour, 0},
        {"palette2.tif", kTypeTIFF, 2, kColour, 0},
        {"gray8.tif", kTypeTIFF, 8, kGrey, 1},
        {"gray16.tif", kTypeTIFF, 8, kGrey, 1},
        {"bw_minisblack.tif", kTypeTIFF, 1, kBilevel, 0},
        {"bw_miniswhite_g4.tif", kTypeTIFF, 1, kBilevel, 0},
        {"rgb24.bmp", kTypeBMP, 32, kColour, 0},
        {"palette4.bmp", kTypeBMP, 32, kColour, 0},
        {"bw1.bmp", kTypeBMP, 32, kBilevel, 0},
        {"rle8.bmp", kTypeBMP, 32, kColour, 0},
        {"rgba32_v5.bmp", kTypeBMP, 32, kColour, 0},
        {"plain.gif", kTypeGIF, 8, kColour, 0},
    };
    Converters converters;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        std::unique_ptr<CPixMap> image(converters.For(c.type).ReadImageFile(Fixture(c.file)));
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->Width(), 12);
        EXPECT_EQ(image->Height(), 10);
        if (c.depth) {
            EXPECT_EQ(image->Depth(), c.depth);
        }
        EXPECT_TRUE(Near(Rgb(*image, 0, 0), kWhite, c.tolerance)) << std::hex << Rgb(*image, 0, 0);
        // The corner of rgba32.tif is transparent, so its colour carries no meaning; or-ing with
        // white makes the check pass for that file alone, while or-ing with 0 leaves the others as
        // they are. Building a std::string makes the comparison look at the text instead of the
        // two pointers.
        EXPECT_TRUE(Near(Rgb(*image, 11, 0) | (c.file == std::string("rgba32.tif") ? kWhite : 0), kWhite,
                         c.tolerance));
        EXPECT_TRUE(Near(Rgb(*image, 0, 9), kBlack, c.tolerance));
        EXPECT_TRUE(Near(Rgb(*image, 11, 9), kBlack, c.tolerance));
        EXPECT_TRUE(Near(Rgb(*image, 5, 8), kWhite, c.tolerance));
        switch (c.kind) {
        case kColour:
            EXPECT_TRUE(Near(Rgb(*image, 2, 2), kRed, c.tolerance)) << std::hex << Rgb(*image, 2, 2);
            EXPECT_TRUE(Near(Rgb(*image, 7, 5), kBlue, c.tolerance)) << std::hex << Rgb(*image, 7, 5);
            EXPECT_TRUE(Near(Rgb(*image, 1, 4), kWhite, c.tolerance));
            break;
        case kGrey: {
            // Red weighs 0.299 or 0.2126, giving 76 or 54 of 255, and blue 0.114 or 0.0722, giving
            // 29 or 18. The windows 65 ± 25 and 24 ± 14 accept either weighting but still keep red
            // brighter than blue.
            const uint32_t red = Rgb(*image, 2, 2), blue = Rgb(*image, 7, 5);
            EXPECT_EQ(red & 0xFF, (red >> 16) & 0xFF);
            // The luminance of red and blue (Rec. 601 or 709 weights).
            EXPECT_TRUE(Near(red, 0x414141, 25)) << std::hex << red;
            EXPECT_TRUE(Near(blue, 0x181818, 14)) << std::hex << blue;
            break;
        }
        case kBilevel:
            EXPECT_EQ(Rgb(*image, 2, 2), kBlack);
            EXPECT_EQ(Rgb(*image, 7, 5), kBlack);
            EXPECT_EQ(Rgb(*image, 1, 4), kWhite);
            // bw1.bmp is bilevel yet expected at 32 bits, so raw pixel values are checked for
            // 1-bit results alone. The min-is-black and the min-is-white TIFF must both arrive
            // with the same meaning of 1 and 0, whichever way the file stores them.
            if (image->Depth() == 1) {
                EXPECT_EQ(image->GetPixel(2, 2), 1u); // ink is 1, paper 0
                EXPECT_EQ(image->GetPixel(0, 0), 0u);
            }
            break;
        }
    }
}

TEST(ImageConverterRead, RgbaTiffKeepsTransparency)
{
    Converters converters;
    std::unique_ptr<CPixMap> image(converters.For(kTypeTIFF).ReadImageFile(Fixture("rgba32.tif")));
    ASSERT_NE(image, nullptr);
    // The alpha sits in the top byte of the colour value: 0 for the transparent corner, and 0xFF
    // in front of pure red for the opaque pixel below.
    EXPECT_EQ(image->GetPixelColor(11, 0).value >> 24, 0u);
    EXPECT_EQ(image->GetPixelColor(2, 2).value, 0xFFFF0000u);
}

// Copies fixtures under chosen names, so that content and extension can disagree, then asks the
// manager which converter claims each file.
TEST(ImageConverterRead, ProbingByFirstBytes)
{
    TempDir dir;
    Converters converters;
    struct Case
    {
        const char* fixture;
        const char* savedAs;
        uint32_t want; // 0: nothing recognises it
    };
    const Case cases[] = {
        {"rgb24.png", "a.png", kTypePNG},
        {"rgb.jpg", "a.jpg", kTypeJPEG},
        {"plain.gif", "a.gif", kTypeGIF},
        {"rgb24.tif", "a.tif", kTypeTIFF},
        {"rgb24_big.tif", "b.tif", kTypeTIFF},
        {"rgb24.bmp", "a.bmp", kTypeBMP},
        {"rgb24.png", "png_named.bmp", kTypePNG}, // content wins
        {"rgb24.bmp", "a.dib", 0},                // BMP needs its extension
        {"rgb24.bmp", "A.BMP", kTypeBMP},
        {"rgb.jpg", "no_extension", kTypeJPEG},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.savedAs);
        const auto path = dir / c.savedAs;
        // Without overwrite_existing the copy throws if the target is there already, as a.bmp and
        // A.BMP would be on a file system that ignores case.
        std::filesystem::copy_file(Fixture(c.fixture), path, std::filesystem::copy_options::overwrite_existing);
        CDocumentStorage* found = converters.manager.FindStorageForFile(path);
        // A null result becomes 0, so the rows expecting no converter need no separate check.
        EXPECT_EQ(found ? found->GetTypeCode() : 0u, c.want);
    }
    // Too short, empty and missing files are recognised by nobody.
    const std::vector<std::vector<uint8_t>> shorts = {{}, {0x42}, {0xFF}, {'G', 'I'}, {0x49, 0x49, 0x2A}, {137, 80, 78}};
    // Each entry stops before its signature is complete: 0x42 lacks the M of BM, and 49 49 2A
    // lacks the fourth byte of a TIFF header. They are saved as .bmp so that the BMP converter
    // cannot turn them down for the extension.
    for (size_t i = 0; i < shorts.size(); ++i) {
        const auto path = dir / ("short" + std::to_string(i) + ".bmp");
        WriteBytes(path, shorts[i]);
        EXPECT_EQ(converters.manager.FindStorageForFile(path), nullptr) << i;
    }
    EXPECT_EQ(converters.manager.FindStorageForFile(dir / "missing.png"), nullptr);
    // A BMP file header needs all 14 bytes.
    const auto header = dir / "header.bmp";
    // Thirteen bytes with the right BM mark and the right extension, which leaves the length as
    // the only reason to refuse.
    WriteBytes(header, {0x42, 0x4D, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    EXPECT_FALSE(converters.For(kTypeBMP).RecognizeFile(header));
}

// Reading an indexed GIF keeps white at entry 0 where the table has white or room for it. Moving
// an entry must also renumber the pixels, so the tests look at raw indexes, resulting colours and
// table entries together; any one of them alone could be right while the picture is wrong.
TEST(ImageConverterRead, GifWhiteMovesToIndexZero)
{
    Converters converters;
    CImageFileConverter& gif = converters.For(kTypeGIF);
    {
        // White at index 5: index 0 becomes white, the former colour 0 (red) index 5.
        std::unique_ptr<CPixMap> image(gif.ReadImageFile(Fixture("white5.gif")));
        ASSERT_NE(image, nullptr);
        ASSERT_EQ(image->Depth(), 8);
        // The swap works both ways: the first pixel, stored as 0, now reads 5, and the last,
        // stored as 5, now reads 0. Indexes 1 to 4 must not shift.
        const uint32_t row0[6] = {5, 1, 2, 3, 4, 0};
        for (int32_t x = 0; x < 6; ++x)
            EXPECT_EQ(image->GetPixel(x, 0), row0[x]) << x;
        EXPECT_EQ(image->GetPixel(0, 1), 0u);
        EXPECT_EQ(Rgb(*image, 0, 0), kRed);
        EXPECT_EQ(Rgb(*image, 1, 0), kBlue);
        EXPECT_EQ(Rgb(*image, 5, 0), kWhite);
        const PixColorTable* table = image->ColorTable();
        ASSERT_NE(table, nullptr);
        // Table entries are 0xAARRGGBB with full alpha, unlike the Rgb() values above.
        EXPECT_EQ(table->EntryColor(0), 0xFFFFFFFFu);
        EXPECT_EQ(table->EntryColor(5), 0xFFFF0000u);
    }
    {
        // A full map without white keeps its order.
        std::unique_ptr<CPixMap> image(gif.ReadImageFile(Fixture("full256.gif")));
        ASSERT_NE(image, nullptr);
        // Eight pixels, four to a row: i = 5 is the pixel at (1,1). With 256 entries in use, an
        // 8-bit index has no number left for an added white.
        const uint32_t want[8] = {0, 1, 254, 255, 7, 7, 0, 128};
        for (int32_t i = 0; i < 8; ++i)
            EXPECT_EQ(image->GetPixel(i % 4, i / 4), want[i]) << i;
        const PixColorTable* table = image->ColorTable();
        ASSERT_NE(table, nullptr);
        EXPECT_EQ(table->EntryColor(0), 0xFF0000FFu);
        // The checked entries follow red = i, green = 0, blue = 255 - i, so entry 7 is 07 00 F8. A
        // moved entry would break the pattern.
        EXPECT_EQ(table->EntryColor(7), 0xFF0700F8u);
        EXPECT_EQ(table->EntryColor(255), 0xFFFF0000u);
    }
    {
        // Interlaced image with a local map placed on a larger screen; white is
        // appended and traded with entry 0 inside the image area only.
        std::unique_ptr<CPixMap> image(gif.ReadImageFile(Fixture("interlaced_local.gif")));
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->Width(), 7);
        EXPECT_EQ(image->Height(), 12);
        // The image covers x 2 to 4 and y 1 to 9 of the 7 x 12 screen. Its nine rows are stored in
        // the interlaced order 0, 8, 4, 2, 6, 1, 3, 5, 7, so a reader that kept the stored order
        // would fail here.
        for (int32_t r = 0; r < 9; ++r) {
            // The rows cycle through indexes 0 to 3. White, appended as entry 4, trades with entry
            // 0, so rows 0, 4 and 8 read 4 while row 5 still reads 1.
            const uint32_t want = r % 4 == 0 ? 4u : uint32_t(r % 4);
            for (int32_t x = 2; x < 5; ++x)
                EXPECT_EQ(image->GetPixel(x, 1 + r), want) << x << "," << r;
        }
        // Points outside the image area stay at 0, which is white after the trade. Renumbering the
        // whole screen would have turned them into 4, the former entry 0.
        EXPECT_EQ(image->GetPixel(0, 0), 0u);
        EXPECT_EQ(image->GetPixel(6, 11), 0u);
        EXPECT_EQ(image->GetPixel(1, 5), 0u);
        EXPECT_EQ(Rgb(*image, 2, 1), 0x0A141Eu);
        EXPECT_EQ(Rgb(*image, 2, 2), 0xC80000u);
        EXPECT_EQ(Rgb(*image, 0, 0), kWhite);
    }
}

TEST(ImageConverterRead, BmpPixelsAfterAGapFollowTheFileHeader)
{
    // The 24-bit fixture with 16 bytes inserted before its pixels and the
    // pixel offset moved over them.
    std::vector<uint8_t> bytes = ReadBytes(Fixture("rgb24.bmp"));
    ASSERT_GT(bytes.size(), 54u);
    // The pixel offset is a little-endian field at byte 10; its two low bytes are enough for a
    // fixture this small.
    const uint32_t offset = bytes[10] | (bytes[11] << 8);
    ASSERT_EQ(offset, 54u);
    // 54 is the 14-byte file header plus the 40-byte info header. A reader that assumed the pixels
    // follow the headers would pick up the 0xAB filler instead of white, red and black.
    bytes.insert(bytes.begin() + 54, 16, 0xAB);
    // 70 fits in one byte, and byte 11 is already 0 because the offset was just checked to be 54.
    bytes[10] = 54 + 16;
    std::unique_ptr<CPixMap> image(DecodeBmpFile(bytes.data(), bytes.size()));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(Rgb(*image, 0, 0), kWhite);
    EXPECT_EQ(Rgb(*image, 2, 2), kRed);
    EXPECT_EQ(Rgb(*image, 0, 9), kBlack);
}

// A damaged file may give a null result, a thrown int16_t or int32_t code, or a usable partial
// image. Another exception type is not caught here and fails the test.
TEST(ImageConverterRead, DamagedFilesFailCleanly)
{
    TempDir dir;
    Converters converters;
    const struct
    {
        const char* file;
        uint32_t type;
    } fixtures[] = {{"rgb24.png", kTypePNG}, {"rgb.jpg", kTypeJPEG}, {"rgb24.tif", kTypeTIFF},
                    {"rgb24_big.tif", kTypeTIFF}, {"bw_miniswhite_g4.tif", kTypeTIFF}, {"rgb24.bmp", kTypeBMP},
                    {"rle8.bmp", kTypeBMP}, {"palette4.bmp", kTypeBMP}, {"plain.gif", kTypeGIF},
                    {"interlaced_local.gif", kTypeGIF}};
    // Lives through the whole loop so that a message box shown while reading is answered at once
    // instead of waiting for a user.
    MessageRecorder messages;
    for (const auto& f : fixtures) {
        const std::vector<uint8_t> whole = ReadBytes(Fixture(f.file));
        ASSERT_FALSE(whole.empty());
        // The fixed cuts fall within the signature or the first header fields, half the size falls
        // further in, and the last one drops a single byte.
        for (size_t cut : {size_t(0), size_t(3), size_t(9), size_t(20), whole.size() / 2, whole.size() - 1}) {
            // A fixture may be shorter than a fixed cut; the iterator range below would then run
            // past its end.
            if (cut >= whole.size())
                continue;
            SCOPED_TRACE(std::string(f.file) + " cut at " + std::to_string(cut));
            const auto path = dir / (std::string("cut_") + f.file);
            WriteBytes(path, std::vector<uint8_t>(whole.begin(), whole.begin() + static_cast<long>(cut)));
            // Declared outside the try block so that an image which did come back can be examined
            // after the handlers. If the reader throws, it stays null.
            std::unique_ptr<CPixMap> image;
            try {
                image.reset(converters.For(f.type).ReadImageFile(path));
            } catch (int16_t) {
            } catch (int32_t) {
            }
            if (image) { // decoders may give what they could decode
                EXPECT_GT(image->Width(), 0);
                EXPECT_FALSE(image->IsEmpty());
            }
        }
        // Garbage after a valid signature.
        std::vector<uint8_t> garbage(whole.begin(), whole.begin() + std::min<size_t>(whole.size(), 8));
        // A fixed sequence, so a failure can be repeated: 11, 48, 85 and so on, wrapping at 256,
        // so i = 7 gives 270 - 256 = 14. Because 37 is odd, the 200 bytes are all different.
        for (int i = 0; i < 200; ++i)
            garbage.push_back(static_cast<uint8_t>(i * 37 + 11));
        const auto path = dir / (std::string("garbage_") + f.file);
        WriteBytes(path, garbage);
        // The outcome is not checked, since garbage may end in a code, in null or in an image;
        // what matters is that reading ends in one of these ways.
        try {
            std::unique_ptr<CPixMap> image(converters.For(f.type).ReadImageFile(path));
        } catch (int16_t) {
        } catch (int32_t) {
        }
    }
}

TEST(ImageConverterRead, HostileHeaders)
{
    // BMP headers claiming sizes, counts and offsets the file cannot hold.
    auto bmp = [](int32_t w, int32_t h, uint16_t bpp, uint32_t compression, uint32_t colours, uint32_t headerSize) {
        // 62 bytes: 14 of file header, 40 of info header and 8 left for a palette or pixels. The
        // array keeps this length whatever the fields claim, and that mismatch is what the cases
        // rely on.
        std::vector<uint8_t> b(14 + 40 + 8, 0);
        // BMP fields are little-endian, so the lowest byte goes first whatever the machine's own
        // order.
        auto put32 = [&b](size_t at, uint32_t v) {
            for (int i = 0; i < 4; ++i)
                b[at + i] = static_cast<uint8_t>(v >> (8 * i));
        };
        b[0] = 'B';
        b[1] = 'M';
        put32(2, static_cast<uint32_t>(b.size()));
        put32(10, 54);
        put32(14, headerSize);
        put32(18, static_cast<uint32_t>(w));
        put32(22, static_cast<uint32_t>(h));
        b[26] = 1;
        b[28] = static_cast<uint8_t>(bpp);
        put32(30, compression);
        put32(46, colours);
        return b;
    };
    // Entry 0 has to stay first, as the loop demands an image from it alone: one 24-bit pixel
    // takes 3 bytes, padded to 4, and 8 are there. INT32_MIN matters because a negative height
    // means rows stored top down, and its positive counterpart does not fit in 32 bits. A count of
    // 0xFFFFFFFF colours overflows 32 bits once multiplied by the entry size.
    const std::vector<std::vector<uint8_t>> cases = {
        bmp(1, 1, 24, 0, 0, 40) /* fits: 4 bytes of pixels */,
        bmp(100000, 100000, 24, 0, 0, 40),
        bmp(-5, 3, 24, 0, 0, 40),
        bmp(3, INT32_MIN, 24, 0, 0, 40),
        bmp(3, 3, 7, 0, 0, 40),
        bmp(3, 3, 8, 0, 0xFFFFFFFF, 40),
        bmp(3, 3, 8, 1, 0, 40),
        bmp(3, 3, 24, 9, 0, 40),
        bmp(3, 3, 24, 0, 0, 0xFFFFFFF0),
        bmp(3, 3, 32, 3, 0, 40),
        bmp(2, 2, 4, 2, 0, 40),
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        std::unique_ptr<CPixMap> image;
        try {
            image.reset(DecodeBmpFile(cases[i].data(), cases[i].size()));
        } catch (int16_t error) {
            // Only these two codes are accepted. A null result without a throw also passes, except
            // for entry 0.
            EXPECT_TRUE(error == kErrBadBitmap || error == kErrBitmapMemory) << i << " " << error;
        }
        if (i == 0) {
            EXPECT_NE(image, nullptr);
        }
    }
    // A GIF screen far beyond the limits.
    const uint8_t hugeGif[] = {'G', 'I', 'F', '8', '9', 'a', 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0,
                               0x2C, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 2, 2, 0x4C, 0x01, 0, 0x3B};
    // 65535 x 65535 pixels would need over 4 GB at one byte each. The GIF decoder answers null
    // here, where the BMP decoder may throw.
    EXPECT_EQ(DecodeGifBytes(hugeGif, sizeof hugeGif), nullptr);
    // An image descriptor larger than its screen decodes what lands on the screen.
    const uint8_t offGif[] = {'G', 'I', 'F', '8', '9', 'a', 2, 0, 2, 0, 0x80, 0, 0, 0, 0, 0, 255, 255, 255,
                              0x2C, 1, 0, 1, 0, 4, 0, 4, 0, 0, 2, 2, 0x4C, 0x01, 0, 0x3B};
    // A 4 x 4 image placed at (1,1) of a 2 x 2 screen, so just one of its 16 pixels lands on it.
    // Null is accepted; a decoded picture must have the size of the screen, not the 5 x 5 that
    // would hold the whole image.
    std::unique_ptr<CPixMap> off(DecodeGifBytes(offGif, sizeof offGif));
    if (off) {
        EXPECT_EQ(off->Width(), 2);
        EXPECT_EQ(off->Height(), 2);
    }
    // TIFF and JPEG headers alone.
    const uint8_t tiffHeader[] = {0x49, 0x49, 0x2A, 0x00, 8, 0, 0, 0, 0, 0};
    // The header points to a directory at offset 8, and the two bytes there give it zero entries,
    // so there is no picture to build.
    EXPECT_EQ(DecodeTiffBytes(tiffHeader, sizeof tiffHeader), nullptr);
    // A start marker followed directly by an end marker, with no frame between them to give a
    // size.
    const uint8_t jpegHeader[] = {0xFF, 0xD8, 0xFF, 0xD9};
    uint32_t w = 0, h = 0;
    MessageRecorder messages;
    void* rgb = JpegFile::DecodeRgbBuffer(jpegHeader, sizeof jpegHeader, w, h);
    EXPECT_EQ(rgb, nullptr);
    // Does nothing for the expected null, and releases the buffer should the decoder return one
    // after all.
    std::free(rgb);
}

TEST(ImageConverterRead, PictureSizesBeyondTheLimitsAreRefusedWithoutOverflow)
{
    // The memory check forms no product: sizes whose product overflows 64
    // bits are refused like any other that does not fit.
    const struct
    {
        // The rows close in on the limit: 65536 x 4096 x 1 is 268,435,456 bytes, or 2^28, and
        // fits, while 8192 x 8193 x 4 is 268,468,224 and does not. A zero width fits, a negative
        // one is refused.
        int64_t width, height, bytes;
        bool fits;
    } sizes[] = {
        {1300000000, 1900000000, 4, false}, {INT32_MAX, INT32_MAX, 4, false}, {INT64_MAX, 2, 1, false},
        {8191, 8191, 4, true},              {8192, 8193, 4, false},           {-1, 5, 1, false},
        {0, 5, 4, true},                    {65536, 4096, 1, true},           {65536, 4097, 1, false},
    };
    for (const auto& s : sizes)
        EXPECT_EQ(PictureFitsMemory(s.width, s.height, s.bytes), s.fits) << s.width << " x " << s.height;

    // A BMP of 1.3e9 x 1.9e9 pixels at 32 bits (the product x 4 wraps a
    // signed 64-bit value), and others past the 32-bit image's width, are
    // refused as too big before anything is allocated.
    auto bmp = [](int32_t w, int32_t h, uint16_t bpp, uint32_t compression) {
        // The 1024 bytes are room for 256 palette entries of 4 bytes and the last 16 for pixel
        // data, so the 8-bit cases are not short of a palette.
        std::vector<uint8_t> b(14 + 40 + 1024 + 16, 0);
        auto put32 = [&b](size_t at, uint32_t v) {
            for (int i = 0; i < 4; ++i)
                b[at + i] = static_cast<uint8_t>(v >> (8 * i));
        };
        b[0] = 'B';
        b[1] = 'M';
        put32(2, static_cast<uint32_t>(b.size()));
        put32(10, 54);
        put32(14, 40);
        put32(18, static_cast<uint32_t>(w));
        put32(22, static_cast<uint32_t>(h));
        b[26] = 1;
        b[28] = static_cast<uint8_t>(bpp);
        put32(30, compression);
        return b;
    };
    const struct
    {
        const char* what;
        std::vector<uint8_t> file;
    } tooBig[] = {
        {"1.3e9 x 1.9e9 at 32 bits", bmp(1300000000, 1900000000, 32, 0)},
        {"largest width and height", bmp(INT32_MAX, INT32_MAX, 24, 0)},
        {"one row wider than a 32-bit image", bmp(70000, 1, 8, 1)},
        {"taller than the height limit", bmp(1, 40000, 8, 1)},
    };
    // The last two rows would pass the memory check: 70000 x 1 at 4 bytes is only 280,000 bytes.
    // Their refusal has to come from the separate limits on width and height.
    for (const auto& c : tooBig) {
        // Set by the handler alone, so returning null without a throw leaves 0 and does not count
        // as the refusal wanted here.
        int16_t error = 0;
        try {
            std::unique_ptr<CPixMap> image(DecodeBmpFile(c.file.data(), c.file.size()));
        } catch (int16_t e) {
            error = e;
        }
        EXPECT_EQ(error, kErrBitmapMemory) << c.what;
    }
}
