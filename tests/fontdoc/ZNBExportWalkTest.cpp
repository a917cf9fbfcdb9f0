// The ZNB files the two exports to the outline editor save (Export > Outline
// Font and the pixel-font export), walked record by record by the
// independent walker of the file format (tools/znb_walk.py): every byte in
// a record, every payload of its layout.
#include <filesystem>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "bmpfont/CBmpFont.h"
#include "bmpfont/CFontDimensions.h"
#include "bmpfont/CGlyph.h"
#include "bmpfont/CStyleInfo.h"
#include "core/AppServices.h"
#include "fontdoc/ActionDialogs.h"
#include "fontdoc/CFontAction.h"
#include "fontdoc/CKVExportAction.h"
#include "fontdoc/CKVExportFFAction.h"
#include "fontdoc/KeroviaExport.h"
#include "pixmap/CPixMap.h"
#include "sfnt/headTABLE.h"
#include "tests/common/RunCommand.h"
#include "tests/fontdoc/FontDocTestSupport.h"
#include "tests/fontdoc/FontIndexTestSupport.h"
#include "tests/fontdoc/KeroviaExportFixture.h"

namespace fs = std::filesystem;
using namespace fontindex_test;

namespace
{
using ZNBExportWalk = KeroviaExportTest;

// Two inked glyphs and a blank one, at 16 pixels.
std::unique_ptr<CBmpFont> InkedFont()
{
    auto font = BuildFont({SGlyphSpec("A", {0x41}, 7, 5, 4, 1, 0), SGlyphSpec("B", {0x42}, 8, 6, 5, 0, 0),
                           SGlyphSpec("space", {0x20}, 4, 0, 0, 0, 0)});
    font->GetDimensions().SetPixelSize(16, 0);
    font->GetStyle().WEIGHT_NAME = "Bold";
    CPixMap work;
    font->SetupPixMap(work);
    for (int32_t g = 0; g < 2; ++g)
    {
        font->GetGlyph(g)->GetPixMap(work, false);
        const PixRect b = work.Bounds();
        for (int32_t y = b.top; y < b.bottom; ++y)
            for (int32_t x = b.left; x < b.right; ++x)
                work.SetPixel(x, y, (x + y) % 3 != 0 ? 1 : 0);
        work.SetData(nullptr, 0, 0, 0, 0, 0, false);
    }
    return font;
}
} // namespace

TEST_F(ZNBExportWalk, BothExportsSaveFilesFramedWhole)
{
    std::unique_ptr<CBmpFont> font = InkedFont();
    std::vector<fs::path> files;
    // Export > Outline Font: outlines traced, outlines of the pixels, and images.
    for (const int32_t mode : {0, 1, 2})
    {
        traceMode = mode;
        CKVExportAction outline(true, font.get(), nullptr, &traceMode);
        outline.Run();
        ASSERT_FALSE(outline.GetSavedPath().empty()) << mode;
        files.push_back(outline.GetSavedPath());
    }
    // The pixel-font export, whose file is also the block the link sends.
    CKVExportFFAction pixels(true, font.get(), 1);
    pixels.Run();
    ASSERT_FALSE(pixels.GetSavedPath().empty());
    files.push_back(pixels.GetSavedPath());

    std::string args;
    for (const fs::path& f : files)
        args += " " + Quote(f);
    std::string out;
    EXPECT_EQ(pmtest::RunCommand("/usr/bin/python3 " + Quote(fs::path(PM_SOURCE_DIR) / "tools" / "znb_walk.py") +
                                     args + " 2>&1",
                                 &out),
              0)
        << out;
    std::vector<std::string> lines;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    ASSERT_EQ(lines.size(), files.size()) << out;
    for (const std::string& line : lines)
        EXPECT_EQ(line.rfind("ok ", 0), 0u) << line;
    // Glyph records in every file, images in the export of images, and the
    // pixel font's note with its grid step.
    auto keys = [&](size_t i) { return "," + lines[i].substr(lines[i].rfind(' ') + 1) + ","; };
    // No encodings block in what the outline editor gets.
    for (size_t i = 0; i < lines.size(); ++i) {
        EXPECT_NE(keys(i).find(",2001,"), std::string::npos) << lines[i];
        EXPECT_EQ(keys(i).find(",262,"), std::string::npos) << lines[i];
    }
    EXPECT_NE(keys(2).find(",2007,"), std::string::npos) << lines[2];
    EXPECT_NE(keys(3).find(",2025,"), std::string::npos) << lines[3];
}
