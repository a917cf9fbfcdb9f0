// Whole fonts: every DejaVu font read, written back and checked by fontTools.
#include "SfntTestUtil.h"

#include "sfnt/TTF.h"
#include "sfnt/cmapTABLE.h"
#include "sfnt/glyfTABLE.h"
#include "sfnt/headTABLE.h"

#include <gtest/gtest.h>

using namespace sfnttest;

TEST(SfntFontRoundTrip, EveryDejaVuFontWritesBackCleanForFontTools)
{
    auto fonts = DejaVuFonts();
    if (fonts.empty())
        GTEST_SKIP() << "fonts-dejavu-core not installed";
    if (!HavePythonFontTools())
        GTEST_SKIP() << "fontTools not available";
    auto dir = TempDir();
    for (const auto& path : fonts) {
        SCOPED_TRACE(path.filename().string());
        LoadedFont f = LoadFont(path);
        ASSERT_EQ(f.font->GetError(), 0);
        std::vector<uint8_t> out = WriteToBytes(*f.font);
        ASSERT_FALSE(out.empty());
        EXPECT_EQ(WholeFileSum(out), 0xB1B0AFBAu);
        auto written = dir / path.filename();
        ASSERT_TRUE(SaveFile(written, out.data(), out.size()));
        std::string report;
        int rc = RunCommand(std::string(kPython) + " " + ToolScript("sfnt_check.py") + " '" + written.string() +
                                "' '" + path.string() + "' 2>&1",
                            &report);
        EXPECT_EQ(rc, 0) << report;
        std::filesystem::remove(written);
    }
    std::filesystem::remove_all(dir);
}
