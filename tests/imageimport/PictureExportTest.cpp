// Export > Image through the picture converters: the grid picture of the
// X11 misc font 4x6 in every format our converters write, checked with
// pngcheck and with ImageMagick against a bitmap the test lays out itself.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "bmpfont/CBmpFont.h"
#include "bmpfont/CFontDimensions.h"
#include "bmpfont/CGlyph.h"
#include "bmpfont/CGlyphsList.h"
#include "core/CStorageManager.h"
#include "fontdoc/CPNGExportAction.h"
#include "fontdoc/CPictureExportAction.h"
#include "fontdoc/PictureFileHooks.h"
#include "formats/CBDFConverter.h"
#include "imageimport/CImageFileConverter.h"
#include "imageimport/PictureFiles.h"
#include "tests/fontdoc/FontDocTestSupport.h"
#include "tests/imageimport/ImageConverterTestSupport.h"

using namespace picture_test;
namespace fs = std::filesystem;

namespace {

std::unique_ptr<CBmpFont> Misc(int32_t keep)
{
    CBDFConverter bdf;
    std::unique_ptr<CBmpFont> font(bdf.ImportPath(fs::path(PM_TEST_DATA) / "formats" / "sfnt" / "misc4x6.bdf"));
    if (font && keep < font->GetGlyphCount())
        font->DeleteGlyphs(GlyphIndexesArray(keep, font->GetGlyphCount() - keep));
    return font;
}

// The picture the grid gives, laid out here from the glyph bitmaps: c columns
// of the font box plus padding, glyph k in cell k, as a plain PBM file.
void WriteExpectedPbm(CBmpFont& font, const fs::path& path, int32_t& width, int32_t& height)
{
    const int32_t n = font.GetGlyphCount();
    const int32_t columns = int32_t(std::ceil(std::sqrt(double(n + 1)) - 0.5));
    const int32_t rows = (n + columns - 1) / columns;
    const SFontBounds box = font.GetGlyphs().GetBounds();
    const int32_t pad = font.GetDimensions().GetPixelSize(false) / 2 + 1;
    width = (pad + box.width) * columns;
    height = (pad + box.height) * rows;
    std::vector<char> ink(size_t(width) * size_t(height), 0);
    for (int32_t k = 0; k < n; ++k) {
        const CGlyph& glyph = *font.GetGlyph(k);
        if (!glyph.HasBitmap())
            continue;
        const SGlyphRect r = glyph.GetBoundsRect();
        const int32_t dx = (k % columns) * (box.width + pad) - box.xOffset + pad / 2;
        const int32_t dy = box.height + box.yOffset + (k / columns) * (box.height + pad) + pad / 2;
        for (int32_t y = 0; y < glyph.GetHeight(); ++y)
            for (int32_t x = 0; x < glyph.GetWidth(); ++x) {
                uint32_t maximum = 0;
                if (glyph.GetInkLevel(x, y, maximum) != 0)
                    ink[size_t(r.top + dy + y) * size_t(width) + size_t(r.left + dx + x)] = 1;
            }
    }
    std::ofstream out(path);
    out << "P1\n" << width << " " << height << "\n";
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x)
            out << (ink[size_t(y) * size_t(width) + size_t(x)] ? "1 " : "0 ");
        out << "\n";
    }
}

// The pixels that differ between two pictures by ImageMagick's count.
long DifferingPixels(const fs::path& a, const fs::path& b, const char* fuzz)
{
    std::string out;
    RunCommand(std::string("/usr/bin/compare -fuzz ") + fuzz + " -metric AE '" + a.string() + "' '" + b.string() +
                   "' null: 2>&1",
               out);
    try {
        return std::stol(out);
    } catch (...) {
        ADD_FAILURE() << "compare said: " << out;
        return -1;
    }
}

class PictureExport : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterImageConverters(mManager);
        mOldManager = SetPictureStorageManager(&mManager);
        mOldHooks = PictureFileHooks();
        PictureFileHooks().save = SavePixMapToImageFile;
        PictureFileHooks().askFileName = [this](uint32_t& type, fs::path& path, int32_t& flag,
                                                const std::string& proposed) {
            mProposed = proposed;
            mOffered = type;
            if (mCancel)
                return false;
            type = mType;
            path = mPath;
            flag = 1;
            return true;
        };
    }
    void TearDown() override
    {
        PictureFileHooks() = mOldHooks;
        SetPictureStorageManager(mOldManager);
    }

    // Exports the font as the test's type and path; the action's save result.
    int16_t Export(CBmpFont& font, uint32_t type, const fs::path& path)
    {
        mType = type;
        mPath = path;
        CPictureExportAction action(true, &font);
        action.Run();
        return action.GetSaveResult();
    }

    StBuiltInCodePages mPages;
    CStorageManager mManager;
    CStorageManager* mOldManager = nullptr;
    SPictureFileHooks mOldHooks;
    TempDir mDir;
    uint32_t mType = 0;
    uint32_t mOffered = 0;
    fs::path mPath;
    std::string mProposed;
    bool mCancel = false;
};

TEST_F(PictureExport, EveryWritableFormatHoldsTheGridPicture)
{
    ASSERT_TRUE(ToolExists("/usr/bin/compare")) << "ImageMagick (imagemagick) is needed";
    ASSERT_TRUE(ToolExists("/usr/bin/pngcheck")) << "pngcheck is needed";
    std::unique_ptr<CBmpFont> font = Misc(8);
    ASSERT_NE(font, nullptr);
    font->GetNaming().FAMILY_NAME = "Misc/Fixed";
    int32_t width = 0, height = 0;
    const fs::path expected = mDir / "expected.pbm";
    WriteExpectedPbm(*font, expected, width, height);
    // The converters that write pictures, each with its extension; JPEG is lossy.
    struct Case
    {
        uint32_t type;
        const char* name;
        const char* fuzz;
    };
    const Case cases[] = {{kTypePNG, "grid.png", "0"},
                          {kTypeBMP, "grid.bmp", "0"},
                          {kTypeTIFF, "grid.tif", "0"},
                          {kTypeJPEG, "grid.jpg", "40%"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(mManager.FindStorage(c.type, kCanWrite), nullptr);
        EXPECT_EQ(0, Export(*font, c.type, mDir / c.name));
        // The Save dialog offers BMP first and proposes a safe family name.
        EXPECT_EQ(kTypeBMP, mOffered);
        EXPECT_EQ("MiscFixed", mProposed);
        ASSERT_TRUE(fs::exists(mDir / c.name));
        int32_t w = 0, h = 0;
        std::vector<uint8_t> rgba;
        ASSERT_TRUE(ReadWithImageMagick(mDir / c.name, w, h, rgba));
        // 8 glyphs: round(sqrt(9)) = 3 columns, 3 rows.
        EXPECT_EQ(width, w);
        EXPECT_EQ(height, h);
        EXPECT_EQ(0, DifferingPixels(expected, mDir / c.name, c.fuzz));
    }
    std::string out;
    EXPECT_EQ(0, RunCommand("/usr/bin/pngcheck '" + (mDir / "grid.png").string() + "' 2>&1", out)) << out;
    // The comparison sees ink: a blank picture of that size differs.
    ASSERT_EQ(0, RunCommand("/usr/bin/convert -size " + std::to_string(width) + "x" + std::to_string(height) +
                                " xc:white '" + (mDir / "blank.pbm").string() + "'",
                            out));
    EXPECT_GT(DifferingPixels(mDir / "blank.pbm", mDir / "grid.png", "0"), 20);
    fs::remove(mDir / "blank.pbm");
    // No temporary files of the safe writer are left behind.
    int files = 0;
    for (const auto& entry : fs::directory_iterator(mDir.Path()))
        files += entry.is_regular_file() ? 1 : 0;
    EXPECT_EQ(5, files);
}

TEST_F(PictureExport, AnExistingFileIsReplacedWhole)
{
    ASSERT_TRUE(ToolExists("/usr/bin/pngcheck")) << "pngcheck is needed";
    std::unique_ptr<CBmpFont> font = Misc(95);
    ASSERT_NE(font, nullptr);
    const fs::path path = mDir / "font.png";
    WriteBytes(path, std::vector<uint8_t>(100000, 0x55));
    EXPECT_EQ(0, Export(*font, kTypePNG, path));
    std::string out;
    EXPECT_EQ(0, RunCommand("/usr/bin/pngcheck '" + path.string() + "' 2>&1", out)) << out;
    int32_t width = 0, height = 0;
    WriteExpectedPbm(*font, mDir / "expected.pbm", width, height);
    EXPECT_EQ(0, DifferingPixels(mDir / "expected.pbm", path, "0"));
}

TEST_F(PictureExport, CancelWritesNothingAndAFailedWriteIsShown)
{
    std::unique_ptr<CBmpFont> font = Misc(8);
    ASSERT_NE(font, nullptr);
    mCancel = true;
    EXPECT_EQ(-1, Export(*font, kTypePNG, mDir / "cancelled.png"));
    EXPECT_FALSE(fs::exists(mDir / "cancelled.png"));
    mCancel = false;
    // A folder that does not exist: the writer says so and leaves nothing.
    MessageRecorder messages;
    const fs::path missing = mDir / "no such folder" / "grid.png";
    EXPECT_NE(0, Export(*font, kTypePNG, missing));
    ASSERT_EQ(1u, messages.texts.size());
    EXPECT_NE(std::string::npos, messages.texts[0].find("grid.png")) << messages.texts[0];
    EXPECT_FALSE(fs::exists(missing.parent_path()));
}

TEST_F(PictureExport, WithoutAWriterNothingRuns)
{
    std::unique_ptr<CBmpFont> font = Misc(8);
    ASSERT_NE(font, nullptr);
    PictureFileHooks() = SPictureFileHooks();
    CPictureExportAction action(true, font.get());
    action.Run();
    EXPECT_EQ(nullptr, action.GetPicture());
    EXPECT_EQ(-1, action.GetSaveResult());
}

} // namespace

namespace {

// Set of Images as BMP goes through the installed writer: one file a glyph,
// the same pixels as the PNG set of the same glyphs.
TEST_F(PictureExport, ASetOfBmpImagesHoldsThePixelsOfThePngSet)
{
    ASSERT_TRUE(ToolExists("/usr/bin/compare")) << "ImageMagick (imagemagick) is needed";
    std::unique_ptr<CBmpFont> font = Misc(6);
    ASSERT_NE(font, nullptr);
    font->GetNaming().FAMILY_NAME = "Sets";
    const SExportImagesOptions saved = ExportImagesOptions();
    ExportImagesOptions().baseFolder = mDir.Path();
    ExportImagesOptions().naming = 1;
    for (int32_t format : {1, 2}) {
        ExportImagesOptions().format = format;
        CPNGExportAction action(true, font.get());
        action.Run();
    }
    ExportImagesOptions() = saved;
    // The second run found the folder taken and numbered its own.
    const fs::path bmps = mDir / "Sets", pngs = mDir / "Sets1";
    int compared = 0;
    for (const auto& entry : fs::directory_iterator(pngs)) {
        SCOPED_TRACE(entry.path().filename().string());
        fs::path bmp = bmps / entry.path().filename();
        bmp.replace_extension(".bmp");
        ASSERT_TRUE(fs::exists(bmp));
        EXPECT_EQ(0, DifferingPixels(entry.path(), bmp, "0"));
        ++compared;
    }
    EXPECT_EQ(6, compared);
    EXPECT_EQ(6, std::distance(fs::directory_iterator(bmps), fs::directory_iterator()));
}

} // namespace
