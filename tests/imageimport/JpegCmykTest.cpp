// CMYK and YCCK JPEG files open in their colours: the inks are turned into
// RGB (Adobe's inverted form and the plain form), never into a black image.
#include <gtest/gtest.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "imageimport/JpegFile.h"
#include "tests/imageimport/ImageConverterTestSupport.h"

namespace
{
struct Rgb
{
    int r, g, b;
};

// A flat w x h JPEG of four-ink samples, stored as CMYK or YCCK, with or
// without Adobe's marker.
std::vector<uint8_t> EncodeInks(const uint8_t ink[4], bool ycck, bool adobeMarker, int w = 8, int h = 8)
{
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* block = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &block, &size);
    info.image_width = w;
    info.image_height = h;
    info.input_components = 4;
    info.in_color_space = JCS_CMYK;
    jpeg_set_defaults(&info);
    jpeg_set_colorspace(&info, ycck ? JCS_YCCK : JCS_CMYK);
    info.write_Adobe_marker = adobeMarker ? TRUE : FALSE;
    jpeg_set_quality(&info, 100, TRUE);
    jpeg_start_compress(&info, TRUE);
    std::vector<uint8_t> row(size_t(w) * 4);
    for (int x = 0; x < w; ++x)
        std::memcpy(&row[size_t(x) * 4], ink, 4);
    while (info.next_scanline < info.image_height) {
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&info, &r, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::vector<uint8_t> out(block, block + size);
    std::free(block);
    return out;
}

void ExpectFlat(const std::vector<uint8_t>& jpeg, Rgb want, const char* what)
{
    uint32_t w = 0, h = 0;
    uint8_t* rgb = JpegFile::DecodeRgbBuffer(jpeg.data(), jpeg.size(), w, h);
    ASSERT_NE(rgb, nullptr) << what;
    ASSERT_GT(w * h, 0u);
    for (uint32_t i = 0; i < w * h; ++i) {
        EXPECT_NEAR(rgb[3 * i], want.r, 3) << what << " pixel " << i;
        EXPECT_NEAR(rgb[3 * i + 1], want.g, 3) << what << " pixel " << i;
        EXPECT_NEAR(rgb[3 * i + 2], want.b, 3) << what << " pixel " << i;
        if (::testing::Test::HasFailure())
            break;
    }
    std::free(rgb);
}
} // namespace

TEST(JpegCmyk, InksBecomeRgbInEachForm)
{
    picture_test::MessageRecorder messages;
    // Adobe's inverted form: the samples hold 1 - ink; (200, 100, 50) with no
    // black and (200, 100, 50) at half black.
    const uint8_t adobe[4] = {200, 100, 50, 255};
    const uint8_t adobeHalf[4] = {200, 100, 50, 128};
    // The plain form: the samples are the inks.
    const uint8_t plain[4] = {55, 155, 205, 0};
    for (bool ycck : {false, true}) {
        const char* kind = ycck ? "YCCK" : "CMYK";
        ExpectFlat(EncodeInks(adobe, ycck, true), Rgb{200, 100, 50}, kind);
        ExpectFlat(EncodeInks(adobeHalf, ycck, true), Rgb{100, 50, 25}, kind);
    }
    ExpectFlat(EncodeInks(plain, false, false), Rgb{200, 100, 50}, "plain CMYK");
    EXPECT_TRUE(messages.texts.empty());
}

// A CMYK file made by ImageMagick reads with the colours ImageMagick itself
// gives it back in RGB.
TEST(JpegCmyk, AgreesWithImageMagick)
{
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "pm_jpeg_cmyk";
    std::filesystem::create_directories(dir);
    const std::string jpg = (dir / "cmyk.jpg").string(), ppm = (dir / "back.ppm").string();
    const std::string make = "/usr/bin/convert -size 6x4 xc:'rgb(30,160,220)' -colorspace CMYK -quality 100 '" +
                             jpg + "' && /usr/bin/convert '" + jpg + "' -colorspace sRGB -compress none '" + ppm +
                             "'";
    ASSERT_EQ(std::system(make.c_str()), 0) << "ImageMagick (imagemagick) is needed";
    std::ifstream in(jpg, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::ifstream text(ppm);
    std::string magic;
    int w = 0, h = 0, max = 0, r = 0, g = 0, b = 0;
    text >> magic >> w >> h >> max >> r >> g >> b;
    ASSERT_EQ(magic, "P3");
    ASSERT_EQ(max, 255);
    ExpectFlat(bytes, Rgb{r, g, b}, "ImageMagick CMYK");
    std::filesystem::remove_all(dir);
}
