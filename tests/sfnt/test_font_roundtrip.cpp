// Whole fonts: every DejaVu font read, written back and checked by fontTools.
#include "SfntTestUtil.h"

#include "sfnt/TTF.h"
#include "sfnt/cmapTABLE.h"
#include "sfnt/glyfTABLE.h"
#include "sfnt/headTABLE.h"
#include "sfnt/kernTABLE.h"

#include <gtest/gtest.h>

using namespace sfnttest;

// Sends fonts from disk through the library and back out to bytes, then has a separate Python
// process judge the result, so a reader and a writer that share one mistake cannot pass by
// agreeing with each other. The first test does this with the fonts as loaded, the second after
// swapping the kerning for a much larger set. Both fail, instead of skipping, when the fonts or
// fontTools are absent.
TEST(SfntFontRoundTrip, EveryDejaVuFontWritesBackCleanForFontTools)
{
    auto fonts = DejaVuFonts();
    if (fonts.empty())
        GTEST_FAIL() << "fonts-dejavu-core not installed";
    if (!HavePythonFontTools())
        GTEST_FAIL() << "fontTools not available";
    auto dir = TempDir();
    for (const auto& path : fonts) {
        SCOPED_TRACE(path.filename().string());
        LoadedFont f = LoadFont(path);
        ASSERT_EQ(f.font->GetError(), 0);
        std::vector<uint8_t> out = WriteToBytes(*f.font);
        ASSERT_FALSE(out.empty());
        // The checkSumAdjustment field in head is chosen so that the 32-bit words of a whole font
        // file add up to this constant; a table changed after that field was worked out would show
        // here.
        EXPECT_EQ(WholeFileSum(out), 0xB1B0AFBAu);
        auto written = dir / path.filename();
        ASSERT_TRUE(SaveFile(written, out.data(), out.size()));
        std::string report;
        // With stderr folded into the output, a Python traceback ends up in the failure message.
        int rc = RunCommand(std::string(kPython) + " " + ToolScript("sfnt_check.py") + " '" + written.string() +
                                "' '" + path.string() + "' 2>&1",
                            &report);
        EXPECT_EQ(rc, 0) << report;
        std::filesystem::remove(written);
    }
    std::filesystem::remove_all(dir);
}

TEST(SfntFontRoundTrip, KerningBeyondTheSixteenBitLengthReadsInFontTools)
{
    auto path = DejaVuDir() / "DejaVuSans.ttf";
    if (!std::filesystem::exists(path) || !HavePythonFontTools())
        GTEST_FAIL() << "DejaVu or fontTools missing";
    LoadedFont f = LoadFont(path);
    ASSERT_EQ(f.font->GetError(), 0);
    auto* sub = f.font->GetKern()->GetSubtable(0);
    sub->pairs.clear();
    // Pairs come out unique and ascending by left, then right glyph: i = 257 gives (3, 58) with
    // value -7. At 6 bytes each they take 72000 bytes, more than the subtable's 16-bit length can
    // express.
    for (int i = 0; i < 12000; ++i)
        sub->pairs.push_back({static_cast<uint16_t>(1 + i / 100), static_cast<uint16_t>(1 + i % 100), static_cast<int16_t>(-(i % 50))});
    auto out = WriteToBytes(*f.font);
    ASSERT_FALSE(out.empty());
    LoadedFont back = LoadBytes(out);
    ASSERT_EQ(back.font->GetError(), 0);
    EXPECT_EQ(back.font->GetKern()->GetSubtable(0)->pairs.size(), 12000u);
    auto written = TempDir() / "kern12000.ttf";
    ASSERT_TRUE(SaveFile(written, out.data(), out.size()));
    std::string count;
    RunCommand(std::string(kPython) + " -c \"from fontTools.ttLib import TTFont; import sys; "
                                      "print(len(TTFont(sys.argv[1])['kern'].kernTables[0].kernTable))\" '" +
                   written.string() + "' 2>/dev/null",
               &count);
    // The newline comes from Python's print. fontTools keeps the pairs in a dictionary, so a pair
    // written twice would lower the count.
    EXPECT_EQ(count, "12000\n");
    std::string report;
    EXPECT_EQ(RunCommand(std::string(kPython) + " " + ToolScript("sfnt_check.py") + " '" + written.string() + "' 2>&1", &report), 0)
        << report;
    std::filesystem::remove(written);
}
