// Writing pictures with each converter, checked with pngcheck, tiffinfo and
// ImageMagick and by reading them back.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/CStorageManager.h"
#include "core/Errors.h"
#include "imageimport/CImageFileConverter.h"
#include "imageimport/CPictFileConverter.h"
#include "imageimport/CTIFFFileConverter.h"
#include "imageimport/PictureFiles.h"
#include "pixmap/ColorTableMaking.h"
#include "tests/imageimport/ImageConverterTestSupport.h"

using namespace picture_test;

namespace {

// Looks converters up by both abilities, since the tests write a file and then read it back
// through the same For().
struct Converters
{
    CStorageManager manager;
    Converters() { RegisterImageConverters(manager); }
    CImageFileConverter& For(uint32_t type)
    {
        return *dynamic_cast<CImageFileConverter*>(manager.FindStorage(type, kCanWrite | kCanRead));
    }
};

// A 9 x 7 test image of a depth: a diagonal of value 1 on white, a 3 x 2 box
// of the last colour and, for direct depths, colours in 32 bits.
std::unique_ptr<CPixMap> MakeImage(int depth)
{
    // Stays null for 1, 16 and 32 bits; just the depths from 2 to 8 get a table made here.
    PixColorTable* table = nullptr;
    if (depth > 1 && depth <= 8) {
        const int n = 1 << depth;
        std::vector<uint32_t> colours(static_cast<size_t>(n));
        // Red falls and blue rises along the table while green jumps by 37, which keeps
        // neighbouring entries apart. Of 16 colours, entry 1 is EE 25 11 and entry 15 has red 0
        // and blue 255.
        for (int i = 0; i < n; ++i)
            colours[static_cast<size_t>(i)] = 0xFF000000u | (uint32_t(255 - i * 255 / (n - 1)) << 16) |
                                              (uint32_t(i * 37 % 256) << 8) | uint32_t(i * 255 / (n - 1));
        // White at entry 0 makes the untouched background white. It also suits the readers, which
        // move white to 0: indexes written here come back unchanged.
        colours[0] = 0xFFFFFFFFu;
        table = FindOrMakeColorTable(colours.data(), static_cast<int16_t>(n), static_cast<int16_t>(depth));
    }
    auto image = std::make_unique<CPixMap>(PixRect{0, 0, 9, 7}, depth, table, 0, nullptr, false);
    if (depth >= 16) {
        for (int32_t y = 0; y < 7; ++y)
            for (int32_t x = 0; x < 9; ++x) {
                // The largest values, 8 * 28 = 224 and 6 * 40 = 240, stay within a byte, so no
                // channel spills into the next.
                const uint32_t c = 0xFF000000u | (uint32_t(x * 28) << 16) | (uint32_t(y * 40) << 8) | 0x80;
                image->SetPixel(x, y, image->PixelValueForColor(RGBAColor{c}));
            }
        return image;
    }
    // The highest index of the depth: 1 for 1 bit, 15 for 4 bits. Direct depths have returned
    // already, so the shift stays small.
    const uint32_t last = (1u << depth) - 1;
    for (int32_t i = 0; i < 7; ++i)
        image->SetPixel(i, i, 1);
    // Drawn after the diagonal, so (5,5) ends with the last index instead of 1.
    for (int32_t y = 4; y < 6; ++y)
        for (int32_t x = 5; x < 8; ++x)
            image->SetPixel(x, y, last);
    return image;
}

// Alpha is not compared, because Rgb() drops it. A failed ASSERT leaves only this helper; the
// calling test goes on.
void ExpectSameColours(const CPixMap& a, const CPixMap& b, int tolerance = 0)
{
    ASSERT_EQ(a.Width(), b.Width());
    ASSERT_EQ(a.Height(), b.Height());
    for (int32_t y = 0; y < a.Height(); ++y)
        for (int32_t x = 0; x < a.Width(); ++x) {
            const uint32_t ca = Rgb(a, x, y), cb = Rgb(b, x, y);
            for (int shift : {0, 8, 16}) {
                const int d = int((ca >> shift) & 0xFF) - int((cb >> shift) & 0xFF);
                ASSERT_LE(std::abs(d), tolerance) << x << "," << y << std::hex << " " << ca << " " << cb;
            }
        }
}

// Lossy copies: the mean difference of the channels stays small.
void ExpectSimilarColours(const CPixMap& a, const CPixMap& b, double meanTolerance)
{
    ASSERT_EQ(a.Width(), b.Width());
    ASSERT_EQ(a.Height(), b.Height());
    double sum = 0;
    for (int32_t y = 0; y < a.Height(); ++y)
        for (int32_t x = 0; x < a.Width(); ++x) {
            const uint32_t ca = Rgb(a, x, y), cb = Rgb(b, x, y);
            for (int shift : {0, 8, 16})
                sum += std::abs(int((ca >> shift) & 0xFF) - int((cb >> shift) & 0xFF));
        }
    // A 9 x 7 image gives 189 channel differences, so a mean of 30 allows a sum of 5670. Single
    // pixels at hard edges may be far off as long as the whole stays close.
    EXPECT_LE(sum / (a.Width() * a.Height() * 3), meanTolerance);
}

// Reading a file back with our own converter would miss a mistake shared by writer and reader; an
// outside program does not share it.
void ExpectImageMagickSees(const std::filesystem::path& path, const CPixMap& image, int tolerance = 0)
{
    ASSERT_TRUE(ToolExists("/usr/bin/convert")) << "ImageMagick (imagemagick) is needed";
    int32_t w = 0, h = 0;
    std::vector<uint8_t> rgba;
    ASSERT_TRUE(ReadWithImageMagick(path, w, h, rgba)) << path;
    ASSERT_EQ(w, image.Width());
    ASSERT_EQ(h, image.Height());
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            // Rows run from the top with 4 bytes a pixel: at width 9, pixel (2,1) starts at (9 +
            // 2) * 4 = 44. The fourth byte, alpha, is not compared.
            const uint8_t* p = &rgba[(static_cast<size_t>(y) * w + x) * 4];
            const uint32_t want = Rgb(image, x, y);
            const int got[3] = {p[0], p[1], p[2]};
            const int exp[3] = {int(want >> 16) & 0xFF, int(want >> 8) & 0xFF, int(want) & 0xFF};
            for (int k = 0; k < 3; ++k)
                ASSERT_LE(std::abs(got[k] - exp[k]), tolerance) << path << " " << x << "," << y << " channel " << k;
        }
}

std::string TiffInfo(const std::filesystem::path& path)
{
    std::string out;
    // Error output is merged in so that warnings show up in the failure messages. The exit status
    // is dropped; a failed run shows as missing text.
    RunCommand("/usr/bin/tiffinfo '" + path.string() + "' 2>&1", out);
    return out;
}

} // namespace

// Checks each file three ways: the tags as tiffinfo prints them, the image read back, and the
// pixels ImageMagick sees. The text searched for must match tiffinfo's wording exactly.
TEST(ImageConverterWrite, TiffOfEachDepth)
{
    if (!ToolExists("/usr/bin/tiffinfo"))
        GTEST_FAIL() << "tiffinfo missing";
    struct Case
    {
        int depth;
        const char* photometric;
        const char* compression;
        const char* bits;
    };
    const Case cases[] = {
        {1, "min-is-white", "CCITT Group 4", "Bits/Sample: 1"},
        {2, "palette color", "None", "Bits/Sample: 2"},
        {4, "palette color", "None", "Bits/Sample: 4"},
        {8, "palette color", "None", "Bits/Sample: 8"},
        {16, "RGB color", "None", "Samples/Pixel: 3"},
        {32, "RGB color", "None", "Samples/Pixel: 4"},
    };
    TempDir dir;
    Converters converters;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.depth);
        auto image = MakeImage(c.depth);
        const auto path = dir / ("out" + std::to_string(c.depth) + ".tif");
        ASSERT_EQ(converters.For(kTypeTIFF).WriteImageFile(path, *image), 0);
        const std::string info = TiffInfo(path);
        EXPECT_NE(info.find(c.photometric), std::string::npos) << info;
        EXPECT_NE(info.find(c.compression), std::string::npos) << info;
        EXPECT_NE(info.find(c.bits), std::string::npos) << info;
        EXPECT_NE(info.find("lsb-to-msb"), std::string::npos) << info;
        if (c.depth == 32) {
            EXPECT_NE(info.find("assoc-alpha"), std::string::npos) << info;
        }
        std::unique_ptr<CPixMap> back(converters.For(kTypeTIFF).ReadImageFile(path));
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->Depth(), c.depth == 16 ? 32 : c.depth);
        // A 16-bit pixel cannot hold three full 8-bit channels, and the file comes back at 32
        // bits, so 8 levels are allowed for rounding. The other depths must match exactly.
        ExpectSameColours(*image, *back, c.depth == 16 ? 8 : 0);
        // Equal colours could hide renumbered pixels; for indexed depths the raw value 1 must
        // survive as well.
        if (c.depth <= 8) {
            for (int32_t i = 0; i < 5; ++i) // (5,5) and (6,6) lie in the box
                EXPECT_EQ(back->GetPixel(i, i), 1u);
        }
        ExpectImageMagickSees(path, *image, c.depth == 16 ? 8 : 1);
    }
}

TEST(ImageConverterWrite, TiffColorMapOfFourBitImage)
{
    if (!ToolExists("/usr/bin/tiffinfo"))
        GTEST_FAIL() << "tiffinfo missing";
    TempDir dir;
    Converters converters;
    auto image = MakeImage(4);
    const auto path = dir / "four.tif";
    ASSERT_EQ(converters.For(kTypeTIFF).WriteImageFile(path, *image), 0);
    std::string out;
    ASSERT_EQ(RunCommand("/usr/bin/tiffinfo -c '" + path.string() + "' 2>&1", out), 0);
    // 16 entries; each 8-bit value v is stored as v * 257, whose low byte is v.
    EXPECT_NE(out.find("Color Map:"), std::string::npos) << out;
    EXPECT_NE(out.find("   0: 65535 65535 65535"), std::string::npos) << out;
    // Entry 15 is the last of MakeImage's 16 colours, where red is 255 - 15 * 255 / 15 = 0.
    // Together with the missing entry 16 below, this fixes the length of the map.
    EXPECT_NE(out.find("  15:     0 "), std::string::npos) << out;
    EXPECT_EQ(out.find("  16:"), std::string::npos) << out;
}

TEST(ImageConverterWrite, PngJpegAndBmp)
{
    TempDir dir;
    Converters converters;
    // One depth each for bilevel, palette and direct colour.
    for (int depth : {1, 8, 32}) {
        SCOPED_TRACE(depth);
        auto image = MakeImage(depth);
        // PNG: passes pngcheck and reads back the same.
        const auto png = dir / ("out" + std::to_string(depth) + ".png");
        ASSERT_EQ(converters.For(kTypePNG).WriteImageFile(png, *image), 0);
        // A missing tool counts as a failure, but the if below lets the remaining checks run.
        EXPECT_TRUE(ToolExists("/usr/bin/pngcheck")) << "pngcheck is needed";
        if (ToolExists("/usr/bin/pngcheck")) {
            std::string out;
            EXPECT_EQ(RunCommand("/usr/bin/pngcheck -q '" + png.string() + "' 2>&1", out), 0) << out;
        }
        std::unique_ptr<CPixMap> back(converters.For(kTypePNG).ReadImageFile(png));
        ASSERT_NE(back, nullptr);
        ExpectSameColours(*image, *back);
        ExpectImageMagickSees(png, *image);

        // JPEG: a colour JPEG of quality 75 whatever the image.
        const auto jpg = dir / ("out" + std::to_string(depth) + ".jpg");
        ASSERT_EQ(converters.For(kTypeJPEG).WriteImageFile(jpg, *image), 0);
        EXPECT_TRUE(ToolExists("/usr/bin/identify")) << "ImageMagick (imagemagick) is needed";
        if (ToolExists("/usr/bin/identify")) {
            std::string out;
            ASSERT_EQ(RunCommand("/usr/bin/identify -format '%m %Q %[colorspace] %[channels]' '" + jpg.string() + "'", out), 0);
            EXPECT_EQ(out.substr(0, 8), "JPEG 75 ") << out;
            EXPECT_NE(out.find("sRGB"), std::string::npos) << out;
        }
        back.reset(converters.For(kTypeJPEG).ReadImageFile(jpg));
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->Depth(), 32);
        // The small image is full of hard edges that JPEG blurs, so only the mean difference is
        // limited.
        ExpectSimilarColours(*image, *back, 30);

        // BMP: 32 bits, opaque, read back the same by both readers.
        const auto bmp = dir / ("out" + std::to_string(depth) + ".bmp");
        ASSERT_EQ(converters.For(kTypeBMP).WriteImageFile(bmp, *image), 0);
        const std::vector<uint8_t> bytes = ReadBytes(bmp);
        // 58 bytes come before the pixels: 14 and 40 of headers and 4 more. Rows of 9 * 4 = 36
        // bytes need no padding, so the file has 58 + 252 = 310 bytes.
        ASSERT_EQ(bytes.size(), 58u + 9 * 7 * 4);
        EXPECT_EQ(bytes[0], 'B');
        EXPECT_EQ(bytes[10], 58);
        EXPECT_EQ(bytes[14], 40);
        EXPECT_EQ(bytes[28], 32);
        // The size field is little-endian: 310 is 0x136, stored as 0x36 and then 0x01.
        EXPECT_EQ(bytes[2] | (bytes[3] << 8), 58 + 9 * 7 * 4);
        back.reset(converters.For(kTypeBMP).ReadImageFile(bmp));
        ASSERT_NE(back, nullptr);
        ExpectSameColours(*image, *back);
        ExpectImageMagickSees(bmp, *image);
    }
}

TEST(ImageConverterWrite, BmpFlattensTransparencyOverWhite)
{
    CPixMap image(PixRect{0, 0, 3, 1}, 32, nullptr, 0, nullptr, false);
    image.SetPixel(0, 0, 0x00000000u);  // transparent black
    image.SetPixel(1, 0, 0x80000000u);  // half black
    image.SetPixel(2, 0, 0xFF102030u);  // opaque
    const std::vector<uint8_t> bytes = EncodeBmpFile(image);
    ASSERT_EQ(bytes.size(), 58u + 12);
    // Pixels are stored as blue, green, red, alpha, so 0x102030 appears as 30 20 10. With a single
    // row, the row order plays no part.
    const uint8_t* p = bytes.data() + 58;
    EXPECT_EQ(p[0], 255);
    EXPECT_EQ(p[3], 255);
    // Black at alpha 128 over white leaves 255 - 128 = 127; the margin of 1 allows for rounding.
    // The alpha byte itself is written as 255.
    EXPECT_NEAR(p[4], 127, 1);
    EXPECT_EQ(p[7], 255);
    EXPECT_EQ(p[8], 0x30);
    EXPECT_EQ(p[9], 0x20);
    EXPECT_EQ(p[10], 0x10);
}

// The four converters get an image without pixels and the same existing path. Each must report
// kErrWrite and leave the old three bytes in place, so the target may not be truncated before the
// new content is ready.
TEST(ImageConverterWrite, FailedWriteKeepsTheOldFile)
{
    TempDir dir;
    Converters converters;
    const auto path = dir / "keep.bmp";
    WriteBytes(path, {'o', 'l', 'd'});
    CPixMap empty;
    for (uint32_t type : {kTypeBMP, kTypeTIFF, kTypeJPEG, kTypePNG}) {
        EXPECT_EQ(converters.For(type).WriteImageFile(path, empty), kErrWrite) << type;
        EXPECT_EQ(ReadBytes(path), (std::vector<uint8_t>{'o', 'l', 'd'}));
    }
    // A folder that does not exist.
    auto image = MakeImage(8);
    EXPECT_EQ(converters.For(kTypeBMP).WriteImageFile(dir / "no" / "such.bmp", *image), kErrWrite);
    EXPECT_EQ(converters.For(kTypeTIFF).WriteImageFile(dir / "no" / "such.tif", *image), kErrWrite);
    size_t files = 0;
    // Counts folders too, so it also shows that the failed writes did not create the folder "no".
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
        (void)entry;
        ++files;
    }
    EXPECT_EQ(files, 1u); // no temporary files left behind
}

TEST(ImageConverterWrite, TiffPaletteWithWhiteElsewhereReadsWithWhiteAtZero)
{
    // A 2-bit palette of black, red, white, blue: white trades places with
    // entry 0 on reading, and the pixels follow.
    const uint32_t colours[4] = {0xFF000000u, 0xFFFF0000u, 0xFFFFFFFFu, 0xFF0000FFu};
    PixColorTable* table = FindOrMakeColorTable(colours, 4, 2);
    CPixMap image(PixRect{0, 0, 4, 1}, 2, table, 0, nullptr, false);
    // Pixel x holds index x, so the row uses each palette entry once.
    for (int32_t x = 0; x < 4; ++x)
        image.SetPixel(x, 0, static_cast<uint32_t>(x));
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(EncodeTiffBytes(image, bytes));
    std::unique_ptr<CPixMap> back(DecodeTiffBytes(bytes.data(), bytes.size()));
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->Depth(), 2);
    // Entries 0 and 2 trade places, so pixels 0 and 2 swap their numbers while 1 and 3 keep
    // theirs.
    const uint32_t want[4] = {2, 1, 0, 3};
    for (int32_t x = 0; x < 4; ++x)
        EXPECT_EQ(back->GetPixel(x, 0), want[x]) << x;
    ASSERT_NE(back->ColorTable(), nullptr);
    EXPECT_EQ(back->ColorTable()->EntryColor(0), 0xFFFFFFFFu);
    EXPECT_EQ(back->ColorTable()->EntryColor(2), 0xFF000000u);
    EXPECT_EQ(Rgb(*back, 1, 0), 0xFF0000u);
    // Pixel 0 now has index 2 but is still black: the trade changes numbers, not colours.
    EXPECT_EQ(Rgb(*back, 0, 0), 0x000000u);
}
