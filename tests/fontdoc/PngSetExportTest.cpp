// Export > Set of Images on the X11 misc font 4x6 (95 glyphs, family
// "Fixed"): one PNG a glyph that pngcheck accepts, sized by the glyph's
// bitmap, the side bearings and the font's bounding box; safe file and folder
// names; a new numbered folder when the folder exists.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>
#include <string>

#include "bmpfont/CBmpFont.h"
#include "bmpfont/CGlyph.h"
#include "fontdoc/CPNGExportAction.h"
#include "formats/CBDFConverter.h"
#include "tests/common/RunCommand.h"
#include "FontDocTestSupport.h"

namespace
{
namespace fs = std::filesystem;

class PngSetExportTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mBase = fs::temp_directory_path() / ("pm-pngset-" + std::to_string(::getpid()));
        fs::remove_all(mBase);
        fs::create_directories(mBase);
        mSaved = ExportImagesOptions();
        ExportImagesOptions() = SExportImagesOptions{};
        ExportImagesOptions().baseFolder = mBase;
        CBDFConverter bdf;
        mFont.reset(bdf.ImportPath(fs::path(PM_TEST_DATA) / "formats" / "sfnt" / "misc4x6.bdf"));
        ASSERT_NE(mFont, nullptr);
    }
    void TearDown() override
    {
        ExportImagesOptions() = mSaved;
        fs::remove_all(mBase);
    }
    // Runs the export on the bare font (every glyph, the options as set).
    fs::path Export()
    {
        CPNGExportAction action(true, mFont.get());
        action.Run();
        return action.GetOutputFolder();
    }
    // Width and height as ImageMagick reads them.
    static std::string SizeOf(const fs::path& png)
    {
        std::string out;
        EXPECT_EQ(0, pmtest::RunCommand("identify -format '%w %h' '" + png.string() + "'", &out));
        return out;
    }
    CGlyph& Named(const char* name) { return *mFont->GetGlyph(mFont->FindGlyphByName(name, false).glyph); }

    StBuiltInCodePages mPages;
    fs::path mBase;
    SExportImagesOptions mSaved;
    std::unique_ptr<CBmpFont> mFont;
};

TEST_F(PngSetExportTest, EveryGlyphBecomesAPngOfItsBitmapWithTheSideBearings)
{
    ExportImagesOptions().leftBearing = 2;
    ExportImagesOptions().rightBearing = 1;
    const fs::path folder = Export();
    EXPECT_EQ(mBase / "Fixed", folder);
    size_t files = 0;
    for (const auto& entry : fs::directory_iterator(folder)) {
        ++files;
        EXPECT_EQ(".png", entry.path().extension());
    }
    EXPECT_EQ(size_t(mFont->GetGlyphCount()), files);
    EXPECT_EQ(0, pmtest::RunCommand("pngcheck -q '" + folder.string() + "'/*.png > /dev/null"));
    const SGlyphRect box = mFont->GetBoundsRect();
    const int32_t height = box.bottom - box.top;
    for (const char* name : {"A", "W", "i", "space"}) {
        SCOPED_TRACE(name);
        const CGlyph& glyph = Named(name);
        const std::string expected =
            std::to_string(std::max(glyph.GetWidth() + 2 + 1, 1)) + " " + std::to_string(height);
        EXPECT_EQ(expected, SizeOf(folder / (std::string(name) + ".png")));
    }
    // The pixels of A: the bitmap at the left bearing, on the baseline of the box.
    const fs::path gray = mBase / "A.gray";
    ASSERT_EQ(0, pmtest::RunCommand("convert '" + (folder / "A.png").string() + "' -depth 8 gray:'" +
                                    gray.string() + "'"));
    std::string pixels;
    ASSERT_EQ(0, pmtest::RunCommand("cat '" + gray.string() + "'", &pixels));
    fs::remove(gray);
    const CGlyph& a = Named("A");
    const int32_t width = a.GetWidth() + 3;
    ASSERT_EQ(size_t(width * height), pixels.size());
    const SGlyphRect bitmap = a.GetBoundsRect();
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            uint32_t maximum = 0;
            const bool ink = a.GetInkLevel(x - 2, y + box.top - bitmap.top, maximum) != 0 && x >= 2 &&
                             y + box.top >= bitmap.top;
            EXPECT_EQ(ink, uint8_t(pixels[size_t(y * width + x)]) < 128) << x << "," << y;
        }
}

TEST_F(PngSetExportTest, FileNamesAreMadeSafeAndNeverReplaceEachOther)
{
    Named("A").SetName("a/b");
    Named("B").SetName("a\\b");
    Named("C").SetName("../..");
    Named("D").SetName("\x01\x1f");
    const fs::path folder = Export();
    EXPECT_TRUE(fs::exists(folder / "ab.png"));
    EXPECT_TRUE(fs::exists(folder / "ab_1.png"));
    EXPECT_TRUE(fs::exists(folder / "Untitled 1.png"));
    EXPECT_TRUE(fs::exists(folder / "Untitled 2.png"));
    // Nothing was written outside the output folder.
    std::set<fs::path> outside;
    for (const auto& entry : fs::directory_iterator(mBase))
        outside.insert(entry.path());
    EXPECT_EQ(std::set<fs::path>{folder}, outside);
}

TEST_F(PngSetExportTest, NamingByUnicodeAndANumberedFolderWhenTheFolderExists)
{
    ExportImagesOptions().naming = 2;
    EXPECT_EQ(mBase / "Fixed", Export());
    EXPECT_TRUE(fs::exists(mBase / "Fixed" / "41.png"));
    EXPECT_EQ(mBase / "Fixed1", Export());
    EXPECT_EQ(mBase / "Fixed2", Export());
    // A family name that would leave the base folder stays inside it.
    mFont->GetNaming().FAMILY_NAME = "../../up";
    EXPECT_EQ(mBase / "up", Export());
}

TEST(SafeFileNameTest, Cases)
{
    const struct
    {
        const char* in;
        const char* out;
    } cases[] = {
        {"A", "A"}, {"a/b", "ab"}, {"..hidden", "hidden"}, {" . x ", "x"}, {"c:\\x", "cx"},
        {"tab\there", "tabhere"}, {"...", ""}, {"uni0041.alt", "uni0041.alt"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.out, SafeFileName(c.in)) << c.in;
}
} // namespace
