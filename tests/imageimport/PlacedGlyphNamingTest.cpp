// Names of glyphs made from image cells by the "ImageImport" assign mode:
// entries of the chosen name range (none past its end), template names and
// Unicode indexes.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

#include "bmpfont/CBmpFont.h"
#include "bmpfont/CFontDimensions.h"
#include "bmpfont/CGlyph.h"
#include "bmpfont/CNameTable.h"
#include "core/NameRange.h"
#include "imageimport/PlaceIntoFont.h"
#include "pixmap/CPixMap.h"
#include "tests/fontdoc/FontDocTestSupport.h"
#include "tests/imageimport/ImageConverterTestSupport.h"

using namespace picture_test;

namespace {

class PlacedGlyphNaming : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::filesystem::create_directories(mDir / "name ranges");
        std::ofstream(mDir / "name ranges" / "greek.dat") << "%%KEROVIA NAMERANGE Greek\nalpha\nbeta\n";
        TheNameRangeList().LoadFolder(mDir.Path());
        mFont.SetDepth(1);
        mFont.GetDimensions().SetPixelSize(12, 0);
        mFont.SetupPixMap(mWork);
        for (int32_t y = 2; y < 8; ++y)
            mPicture.SetPixel(3, y, 1);
    }
    void TearDown() override { TheNameRangeList().DeleteAll(); }

    // The glyph of cell index i (the cell holds a bar of ink).
    std::unique_ptr<CGlyph> Make(const SGlyphImportOptions& options, int16_t index)
    {
        SPlacedCell cell;
        cell.left = 0, cell.top = 0, cell.right = 10, cell.bottom = 10;
        cell.ascent = 8, cell.width = 6, cell.index = index;
        return std::unique_ptr<CGlyph>(MakePlacedGlyph(mFont, mWork, mPicture, cell, options));
    }
    static std::string Name(const CGlyph& g) { return g.HasName() ? g.GetRawName() : std::string(); }

    StBuiltInCodePages mPages;
    TempDir mDir;
    CBmpFont mFont;
    CPixMap mWork;
    CPixMap mPicture{PixRect{0, 0, 10, 10}, 1, nullptr, 0, nullptr, false};
};

TEST_F(PlacedGlyphNaming, EachModeNamesTheCells)
{
    SGlyphImportOptions options;
    options.assignMode = 1;
    options.nameRange = "Greek";
    struct Case
    {
        int32_t mode;
        const char* range;
        int16_t index;
        const char* name;
        uint16_t unicode; // 0: none
    };
    const Case cases[] = {
        {1, "Greek", 0, "alpha", 0},  {1, "Greek", 1, "beta", 0},    {1, "Greek", 2, "", 0},
        {1, "Latin", 0, "", 0},       {3, "", 2, "uni0003", 0},      {2, "", 2, "", 0x43},
        {4, "Greek", 0, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.mode) + " " + c.range + " " + std::to_string(c.index));
        options.assignMode = c.mode;
        options.nameRange = c.range;
        const std::unique_ptr<CGlyph> glyph = Make(options, c.index);
        ASSERT_NE(glyph, nullptr);
        // A Unicode index is named from the glyph-name table when one is loaded.
        const bool fromTable = c.mode == 2 && CNameTable::Global();
        EXPECT_EQ(fromTable ? CNameTable::Global()->GetGlyphName(c.unicode) : std::string(c.name), Name(*glyph));
        EXPECT_EQ(c.unicode != 0, glyph->HasUnicode());
        if (c.unicode)
        {
            EXPECT_EQ(c.unicode, glyph->GetFirstUnicode());
        }
        // The cell's bar of ink is the glyph.
        EXPECT_EQ(1, glyph->GetWidth());
        EXPECT_EQ(6, glyph->GetHeight());
    }
}

} // namespace
