// The picture file functions and the converter base: loading, saving with the
// extension rule, the messages, opening a picture as a document, the size
// limit and what a converter may write.
#include <gtest/gtest.h>

#include <memory>

#include <tiffio.h>

#include "core/CStorageManager.h"
#include "core/Errors.h"
#include "imageimport/CImageFileConverter.h"
#include "imageimport/PictureFiles.h"
#include "tests/imageimport/ImageConverterTestSupport.h"

using namespace picture_test;

namespace {

// The picture converters in a manager of their own, used by the functions.
struct PictureManager
{
    CStorageManager manager;
    CStorageManager* old;
    PictureManager() : old(SetPictureStorageManager(&manager)) { RegisterImageConverters(manager); }
    ~PictureManager() { SetPictureStorageManager(old); }
    CImageFileConverter& For(uint32_t type)
    {
        return *dynamic_cast<CImageFileConverter*>(manager.FindStorage(type, kCanRead));
    }
};

bool Contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// A 1-bit TIFF of the given size, written with libtiff (a few bytes a row).
void WriteWideTiff(const std::filesystem::path& path, uint32_t width, uint32_t height)
{
    TIFF* tif = TIFFOpen(path.c_str(), "w");
    ASSERT_NE(tif, nullptr);
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, height);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 1);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_PACKBITS);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, height);
    std::vector<uint8_t> row((width + 7) / 8, 0);
    for (uint32_t y = 0; y < height; ++y)
        TIFFWriteScanline(tif, row.data(), y, 0);
    TIFFClose(tif);
}

} // namespace

TEST(PictureFile, LoadPicture)
{
    PictureManager pictures;
    MessageRecorder messages;
    TempDir dir;
    {
        std::unique_ptr<CPixMap> image(LoadPixMapFromImageFile(Fixture("rgb24.tif")));
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(Rgb(*image, 2, 2), 0xFF0000u);
        EXPECT_TRUE(messages.texts.empty());
    }
    // A missing file goes to the PNG reader, which cannot open it.
    EXPECT_EQ(LoadPixMapFromImageFile(dir / "missing.gif"), nullptr);
    ASSERT_EQ(messages.texts.size(), 1u);
    EXPECT_TRUE(Contains(messages.texts[0], "Cannot read the picture file")) << messages.texts[0];
    EXPECT_TRUE(Contains(messages.texts[0], "missing.gif"));
    // A JPEG named .png reads nothing through the PNG reader.
    messages.texts.clear();
    std::filesystem::copy_file(Fixture("rgb.jpg"), dir / "photo.png");
    EXPECT_EQ(LoadPixMapFromImageFile(dir / "photo.png"), nullptr);
    ASSERT_EQ(messages.texts.size(), 1u);
    EXPECT_TRUE(Contains(messages.texts[0], "isn't a picture")) << messages.texts[0];
    // An extension no picture converter has.
    messages.texts.clear();
    WriteBytes(dir / "text.xyz", {'h', 'i'});
    EXPECT_EQ(LoadPixMapFromImageFile(dir / "text.xyz"), nullptr);
    EXPECT_EQ(messages.texts.size(), 1u);
}

TEST(PictureFile, SaveAddsTheExtensionOnlyWithoutAnyDot)
{
    PictureManager pictures;
    MessageRecorder messages;
    TempDir dir;
    CPixMap image(PixRect{0, 0, 5, 4}, 32, nullptr, 0, nullptr, false);
    image.SetPixel(1, 1, 0xFF00FF00u);
    struct Case
    {
        std::string given;
        std::string written;
        uint32_t type;
    };
    std::filesystem::create_directories(dir / "folder.d");
    const Case cases[] = {
        {"plain", "plain.jpg", kTypeJPEG},
        {"other.name", "other.name", kTypeJPEG},
        {"folder.d/inside", "folder.d/inside", kTypeTIFF},
        {"picture", "picture.tif", kTypeTIFF},
        {"image", "image.bmp", kTypeBMP},
        {"pic", "pic.png", kTypePNG},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given);
        EXPECT_EQ(SavePixMapToImageFile(dir / c.given, c.type, image), 0);
        EXPECT_TRUE(std::filesystem::exists(dir / c.written));
        if (c.given != c.written) {
            EXPECT_FALSE(std::filesystem::exists(dir / c.given));
        }
    }
    EXPECT_TRUE(messages.texts.empty());
    // The written files open as the format they were written in.
    std::unique_ptr<CPixMap> back(LoadPixMapFromImageFile(dir / "picture.tif"));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(Rgb(*back, 1, 1), 0x00FF00u);

    // No writer: GIF reads only; '????' names no format.
    for (uint32_t type : {kTypeGIF, kTypeNone, uint32_t(0x12345678)}) {
        messages.texts.clear();
        EXPECT_EQ(SavePixMapToImageFile(dir / "x.gif", type, image), kErrHeaderMismatch);
        ASSERT_EQ(messages.texts.size(), 1u);
        EXPECT_TRUE(Contains(messages.texts[0], "isn't a picture"));
    }
    // A folder that does not exist.
    messages.texts.clear();
    EXPECT_EQ(SavePixMapToImageFile(dir / "none" / "x.png", kTypePNG, image), kErrWrite);
    ASSERT_EQ(messages.texts.size(), 1u);
    EXPECT_TRUE(Contains(messages.texts[0], "Cannot write the picture file"));
}

TEST(PictureFile, OpenAsDocument)
{
    PictureManager pictures;
    MessageRecorder messages;
    FakeDocumentHooks hooks;
    TempDir dir;
    LDocument* doc = pictures.For(kTypeGIF).OpenFile(pictures.manager, Fixture("plain.gif"));
    ASSERT_NE(doc, nullptr);
    ASSERT_EQ(hooks.calls.size(), 1u);
    EXPECT_EQ(hooks.calls[0].first, Fixture("plain.gif"));
    EXPECT_EQ(hooks.calls[0].second, kTypeGIF);
    EXPECT_EQ(hooks.made[0]->image->Width(), 12);
    EXPECT_EQ(pictures.For(kTypeGIF).GetCurrentFileName(), "plain.gif");

    // A .bmp file without the BMP header fails with the damaged-file message.
    WriteBytes(dir / "fake.bmp", {'X', 'Y', 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});
    EXPECT_EQ(pictures.For(kTypeBMP).OpenFile(pictures.manager, dir / "fake.bmp"), nullptr);
    ASSERT_EQ(messages.texts.size(), 1u);
    EXPECT_TRUE(Contains(messages.texts[0], "Cannot read from the file")) << messages.texts[0];
    EXPECT_TRUE(Contains(messages.texts[0], "fake.bmp"));
    EXPECT_EQ(hooks.calls.size(), 1u);

    // The manager opens by type.
    messages.texts.clear();
    std::filesystem::copy_file(Fixture("rgb24.bmp"), dir / "ok.bmp");
    EXPECT_NE(pictures.manager.OpenFileByType(dir / "ok.bmp"), nullptr);
    EXPECT_TRUE(messages.texts.empty());
}

TEST(PictureFile, TooWideTiffShowsTheSizeMessageOnce)
{
    PictureManager pictures;
    MessageRecorder messages;
    FakeDocumentHooks hooks;
    TempDir dir;
    const auto path = dir / "wide.tif";
    WriteWideTiff(path, 40000, 2);
    EXPECT_EQ(pictures.For(kTypeTIFF).OpenFile(pictures.manager, path), nullptr);
    ASSERT_EQ(messages.texts.size(), 1u);
    EXPECT_TRUE(Contains(messages.texts[0], "32768")) << messages.texts[0];
    EXPECT_TRUE(Contains(messages.texts[0], "32767")) << messages.texts[0];
    EXPECT_TRUE(Contains(messages.texts[0], "wide.tif"));
    EXPECT_TRUE(hooks.calls.empty());
    // The width limits of the depths.
    EXPECT_EQ(PictureWidthLimit(1), 32767);
    EXPECT_EQ(PictureWidthLimit(8), 32767);
    EXPECT_EQ(PictureWidthLimit(16), 16383);
    EXPECT_EQ(PictureWidthLimit(32), 8191);
    // Loading shows the same single message.
    messages.texts.clear();
    EXPECT_EQ(LoadPixMapFromImageFile(path), nullptr);
    EXPECT_EQ(messages.texts.size(), 1u);
}

TEST(PictureFile, WhatConvertersMayWrite)
{
    PictureManager pictures;
    CImageFileConverter& png = pictures.For(kTypePNG);
    EXPECT_EQ(png.GetKind(), kKindImage);
    EXPECT_TRUE(png.IsImageConverter());
    LDocument other;
    EXPECT_TRUE(png.CanPerform(kCanRead, &other));
    EXPECT_FALSE(png.CanPerform(kCanWrite, &other));
    {
        FakeDocumentHooks hooks;
        FakeImageDocument doc;
        doc.image = std::make_unique<CPixMap>(PixRect{0, 0, 2, 2}, 32, nullptr, 0, nullptr, false);
        EXPECT_TRUE(png.CanPerform(kCanWrite, &doc));
        doc.cells = true;
        EXPECT_FALSE(png.CanPerform(kCanWrite, &doc));
        EXPECT_FALSE(png.CanPerform(kCanWrite, &other));
        // Saving writes the document's image; another document is refused.
        TempDir dir;
        EXPECT_EQ(png.SaveDocument(dir / "doc.png", &doc), 0);
        EXPECT_TRUE(std::filesystem::exists(dir / "doc.png"));
        EXPECT_THROW(png.SaveDocument(dir / "other.png", &other), int32_t);
    }
    // Registration order and records.
    const uint32_t order[] = {kTypePNG, kTypeJPEG, kTypeGIF, kTypeTIFF, kTypeBMP};
    ASSERT_EQ(pictures.manager.GetCount(), 5);
    for (int32_t i = 0; i < 5; ++i)
        EXPECT_EQ(pictures.manager.GetStorage(i)->GetTypeCode(), order[i]) << i;
    EXPECT_EQ(pictures.For(kTypeGIF).GetFlags(), 1u);
    EXPECT_EQ(pictures.For(kTypeBMP).GetExtension(), ".bmp");
    EXPECT_TRUE(pictures.For(kTypeBMP).RequiresExtensionMatch());
    EXPECT_FALSE(pictures.For(kTypeTIFF).RequiresExtensionMatch());
    EXPECT_EQ(pictures.For(kTypeJPEG).GetFormatName(), "JPEG Image");
}

TEST(PictureFile, AskSaveImageFileName)
{
    PictureManager pictures;
    SSaveDialogRequest seen;
    SetSaveDialogRunner([&seen](const SSaveDialogRequest& request, std::filesystem::path& chosen) {
        seen = request;
        chosen = "/tmp/chosen.tif";
        return true;
    });
    uint32_t type = kTypeTIFF;
    std::filesystem::path path;
    int32_t flag = -1;
    const bool ok = AskSaveImageFileName(type, path, flag, nullptr);
    SetSaveDialogRunner(nullptr);
    ASSERT_TRUE(ok);
    EXPECT_EQ(path, "/tmp/chosen.tif");
    EXPECT_EQ(type, kTypeTIFF);
    EXPECT_TRUE(Contains(seen.title, "Save File As")) << seen.title;
    EXPECT_FALSE(Contains(seen.filter, "GIF")) << seen.filter; // GIF cannot be written
    EXPECT_TRUE(Contains(seen.filter, ".tif")) << seen.filter;
    // Cancelled.
    EXPECT_FALSE(AskSaveImageFileName(type, path, flag, nullptr));
}
