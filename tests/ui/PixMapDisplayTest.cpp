// The display path of pixmaps: display bitmaps in DIB sections, rendering
// over what a context shows or over a pattern, drawing onto contexts, the
// clipboard's device bitmap (flattened over white, compared with ImageMagick)
// and pixmaps of device bitmaps.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include <QImage>

#include "pixmap/CPixMap.h"
#include "pixmap/RGBAColor.h"
#include "tests/common/RunCommand.h"
#include "tests/common/WindowTestSupport.h"
#include "tests/ui/FilledMemoryDC.h"
#include "ui/canvas/PixMapDisplay.h"

namespace
{
CPixMap* Image32(int32_t w, int32_t h, std::initializer_list<uint32_t> pixels)
{
    auto* image = new CPixMap(PixRect{0, 0, w, h}, 32, nullptr, 0, nullptr, false);
    int32_t i = 0;
    for (uint32_t p : pixels) {
        image->SetPixel(i % w, i / w, p);
        ++i;
    }
    return image;
}

int Channel(uint32_t colour, int shift) { return int((colour >> shift) & 0xFF); }
} // namespace

// Without a pattern the transparent pixels show what the context shows under
// them (here red); the bitmap is a DIB section the GDI layer blits.
TEST(PixMapDisplay, RenderingOverWhatTheContextShows)
{
    FilledMemoryDC red(8, 8, RGB(255, 0, 0));
    std::unique_ptr<CPixMap> image(Image32(2, 1, {0x00000000u, 0x80000000u}));
    const int32_t origin[2] = {0, 0};
    PixRect rect{2, 3, 4, 4};
    std::unique_ptr<CPixMapDIB> dib(RenderToDIB(*image, origin, red.dc, 1, rect, nullptr, nullptr, nullptr));
    ASSERT_NE(dib, nullptr);
    EXPECT_NE(DIBSectionOf(*dib), nullptr);
    EXPECT_EQ(dib->Bounds(), (PixRect{2, 3, 4, 4}));
    EXPECT_EQ(dib->GetPixel(2, 3) & 0xFFFFFFu, 0xFF0000u);
    const uint32_t half = dib->GetPixel(3, 3);
    EXPECT_NEAR(Channel(half, 16), 127, 1);
    EXPECT_EQ(Channel(half, 8), 0);
    // Blitted, the pixels land at the bitmap's bounds.
    FilledMemoryDC target(8, 8, RGB(0, 0, 255));
    BlitDIB(*dib, target.dc);
    EXPECT_EQ(target.At(2, 3), RGB(255, 0, 0));
    EXPECT_EQ(target.At(1, 3), RGB(0, 0, 255));
    // A section handed over leaves the pixmap empty.
    HBITMAP section = ReleaseDIBSection(*dib);
    ASSERT_NE(section, nullptr);
    EXPECT_TRUE(dib->IsEmpty());
    DeleteObject(section);
}

// Drawn at zoom 2 onto a context: each pixel a 2 x 2 block inside the
// rectangle, nothing outside it; reduced by 2, a block averages.
TEST(PixMapDisplay, DrawingOntoAContextAtAZoom)
{
    std::unique_ptr<CPixMap> image(Image32(2, 2, {0xFF000000u, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFF000000u}));
    FilledMemoryDC green(8, 8, RGB(0, 255, 0));
    const int32_t origin[2] = {0, 0};
    DrawOnDC(*image, origin, green.dc, 2, PixRect{1, 1, 5, 5}, nullptr, nullptr);
    EXPECT_EQ(green.At(1, 1), RGB(0, 0, 0));
    EXPECT_EQ(green.At(2, 2), RGB(0, 0, 0));
    EXPECT_EQ(green.At(3, 1), RGB(255, 255, 255));
    EXPECT_EQ(green.At(4, 4), RGB(0, 0, 0));
    EXPECT_EQ(green.At(0, 0), RGB(0, 255, 0));
    EXPECT_EQ(green.At(5, 5), RGB(0, 255, 0));
    FilledMemoryDC small(4, 4, RGB(0, 255, 0));
    DrawOnDC(*image, origin, small.dc, -2, PixRect{0, 0, 1, 1}, nullptr, nullptr);
    EXPECT_NEAR(int(GetRValue(small.At(0, 0))), 127, 1);
    EXPECT_EQ(small.At(1, 1), RGB(0, 255, 0));
}

// Through a DIB: transparent pixels over the pattern (the 2-pixel
// checkerboard), copied to the destination rectangle.
TEST(PixMapDisplay, ThroughADIBOverThePattern)
{
    std::unique_ptr<CPixMap> image(Image32(4, 1, {0x00000000u, 0x00000000u, 0x00000000u, 0xFF0000FFu}));
    image->Offset(10, 20);
    FilledMemoryDC target(6, 2, RGB(0, 255, 0));
    const RECT to{1, 1, 5, 2};
    DrawOnCDCThroughDIB(*image, target.dc, PixRect{10, 20, 14, 21}, true, &to, GetTransparencyPattern(1, 0, 0, 0, 0));
    // The pattern is laid in the pixmap's bounds coordinates: at (10, 20)
    // its square is white, at (12, 20) grey.
    EXPECT_EQ(target.At(1, 1), RGB(255, 255, 255));
    EXPECT_EQ(target.At(3, 1), RGB(192, 192, 192));
    EXPECT_EQ(target.At(4, 1), RGB(0, 0, 255));
    EXPECT_EQ(target.At(0, 1), RGB(0, 255, 0));
    // An empty source draws nothing.
    DrawOnCDCThroughDIB(*image, target.dc, PixRect{}, true, nullptr, nullptr);
    EXPECT_EQ(target.At(3, 1), RGB(192, 192, 192));
}

// The clipboard's bitmap holds the pixels flattened over white, as ImageMagick
// flattens the same pixels (within one level).
TEST(PixMapDisplay, ClipboardBitmapIsFlattenedOverWhiteAsImageMagickDoes)
{
    TempFolder folder;
    const int32_t w = 16, h = 4;
    CPixMap image(PixRect{0, 0, w, h}, 32, nullptr, 0, nullptr, false);
    QImage source(w, h, QImage::Format_ARGB32);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            const uint32_t alpha = uint32_t(x * 17), red = uint32_t(255 - x * 13), green = uint32_t(y * 60),
                           blue = uint32_t((x * 7 + y * 31) & 0xFF);
            const uint32_t colour = RGBAColor::Make(alpha, red, green, blue);
            image.SetPixel(x, y, colour);
            source.setPixel(x, y, colour);
        }
    const std::string in = (folder.Path() / "rgba.png").string(), out = (folder.Path() / "flat.png").string();
    ASSERT_TRUE(source.save(QString::fromStdString(in), "PNG"));
    ASSERT_EQ(pmtest::RunCommand("convert '" + in + "' -background white -flatten '" + out + "'"), 0)
        << "ImageMagick's convert is needed";
    const QImage flat = QImage(QString::fromStdString(out)).convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(flat.size(), QSize(w, h));

    HBITMAP bitmap = CreatePixMapBitmap(image);
    ASSERT_NE(bitmap, nullptr);
    const QImage ours = ImageFromBitmap(bitmap);
    DeleteObject(bitmap);
    ASSERT_EQ(ours.size(), QSize(w, h));
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            const QRgb a = ours.pixel(x, y), b = flat.pixel(x, y);
            ASSERT_LE(std::abs(qRed(a) - qRed(b)), 1) << x << "," << y;
            ASSERT_LE(std::abs(qGreen(a) - qGreen(b)), 1) << x << "," << y;
            ASSERT_LE(std::abs(qBlue(a) - qBlue(b)), 1) << x << "," << y;
            // Exactly the program's own flattening.
            RGBAColor c(image.GetPixel(x, y));
            c.FlattenOverWhite();
            ASSERT_EQ(a & 0xFFFFFFu, c.value & 0xFFFFFFu) << x << "," << y;
        }
    EXPECT_EQ(CreatePixMapBitmap(CPixMap()), nullptr);
}

// A device bitmap's pixmap: 32-bit and opaque with makeOpaque; a monochrome
// bitmap read with neither flag keeps one bit.
TEST(PixMapDisplay, PixMapsOfDeviceBitmaps)
{
    FilledMemoryDC blue(3, 2, RGB(0, 0, 255));
    SetPixel(blue.dc, 1, 1, RGB(10, 20, 30));
    SelectObject(blue.dc, blue.previous);
    std::unique_ptr<CPixMap> colour(NewPixMapFromBitmap(blue.bitmap, true, true));
    blue.previous = SelectObject(blue.dc, blue.bitmap);
    ASSERT_NE(colour, nullptr);
    EXPECT_EQ(colour->Depth(), 32);
    EXPECT_EQ(colour->Bounds(), (PixRect{0, 0, 3, 2}));
    EXPECT_EQ(colour->GetPixel(0, 0), 0xFF0000FFu);
    EXPECT_EQ(colour->GetPixel(1, 1), 0xFF0A141Eu);

    const uint8_t rows[] = {0x40, 0, 0xFF, 0}; // 8 x 2, word-aligned rows: one ink bit, then all ink
    HBITMAP mono = CreateBitmap(8, 2, 1, 1, rows);
    std::unique_ptr<CPixMap> bits(NewPixMapFromBitmap(mono, false, false));
    ASSERT_NE(bits, nullptr);
    EXPECT_EQ(bits->Depth(), 1);
    std::unique_ptr<CPixMap> opaque(NewPixMapFromBitmap(mono, false, true));
    ASSERT_NE(opaque, nullptr);
    EXPECT_EQ(opaque->Depth(), 32);
    // Ink where the device bitmap is black.
    for (int32_t x : {0, 1})
        EXPECT_EQ(bits->GetPixel(x, 0) != 0, opaque->GetPixel(x, 0) == 0xFF000000u) << x;
    EXPECT_NE(bits->GetPixel(0, 0), bits->GetPixel(1, 0));
    DeleteObject(mono);
    EXPECT_EQ(NewPixMapFromBitmap(nullptr, true, true), nullptr);
}
