// Export Metrics: a bitmap font's metrics written as AFM (read back by
// afmLib) and as PFM (read back by our reader), through the command.
#include "tests/fontdoc/FontDocumentTestFixture.h"

#include <cmath>
#include <cstdio>
#include <sstream>
#include <sys/wait.h>

#include "bmpfont/CFontDimensions.h"
#include "fontdoc/MetricsFileCommands.h"
#include "outline/files/PfmFile.h"
#include "outline/font/METRICSFILE.h"
#include "outline/font/NAMETABLE.h"
#include "tests/common/RunCommand.h"

using namespace fontdoctest;

namespace
{

int32_t Round(double x) { return static_cast<int32_t>(std::ceil(x - 0.5)); }

// Pixel size 20: the scale to 1000 units is 50.
CBmpFont* KernedFont()
{
    auto* font = new CBmpFont();
    font->SetDepth(1);
    font->GetDimensions().SetPixelSize(20, 0);
    const struct
    {
        const char* name;
        int16_t width;
    } glyphs[] = {{"A", 667}, {"V", 640}, {"space", 250}};
    for (const auto& g : glyphs) {
        auto* glyph = new CGlyph(g.name);
        glyph->SetDepth(1);
        glyph->SetBBox(8, 10, 1, 0);
        glyph->SetXOffset(1);
        glyph->SetWidths(g.width, static_cast<int16_t>(Round(g.width / 50.0)));
        font->AppendGlyph(glyph);
    }
    font->GetGlyphs().SetKerning(0, 1, -2);
    return font;
}

class MetricsExportFixture : public DocumentFixture
{
};

} // namespace

// The glyph-name table the program loads at start-up names the code page.
static void LoadGlyphNames()
{
    static NAMETABLE names;
    if (GlobalNameTable == nullptr) {
        ASSERT_TRUE(names.ReadFile(std::filesystem::path(PM_SOURCE_DIR) / "data" / "mapping" / "STANDARD.NAM"));
        GlobalNameTable = &names;
    }
}

TEST_F(MetricsExportFixture, AfmAndPfmOfABitmapFont)
{
    LoadGlyphNames();
    std::unique_ptr<CBmpFont> font(KernedFont());
    const auto dir = std::filesystem::temp_directory_path() / ("pm_metrics_export_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::string error;
    ASSERT_TRUE(ExportMetricsFile(*font, dir / "font.afm", error)) << error;
    const std::string afm =
        pmtest::CommandOutput(std::string("/usr/bin/python3 ") + PM_SOURCE_DIR +
                              "/tools/outline_afm_metrics.py " + (dir / "font.afm").string());
    // Widths as the glyphs' scalable widths; the pair scaled by 50; the
    // glyph box left 1 x 50, right 9 x 50.
    EXPECT_NE(afm.find("W A 667\n"), std::string::npos) << afm;
    EXPECT_NE(afm.find("W V 640\n"), std::string::npos) << afm;
    EXPECT_NE(afm.find("W space 250\n"), std::string::npos) << afm;
    EXPECT_NE(afm.find("K A V -100\n"), std::string::npos) << afm;
    std::unique_ptr<METRICSFILE> built(font->BuildMetricsFile());
    EXPECT_EQ(built->characters[0].box.xMin, 50);
    EXPECT_EQ(built->characters[0].box.xMax, 450);
    EXPECT_EQ(built->defaultCharacter, ".notdef");

    ASSERT_TRUE(ExportMetricsFile(*font, dir / "font.PFM", error)) << error;
    // A PFM names its characters by code: read it with the code page's names.
    METRICSFILE pfm(false);
    ENCODING::FromCodePage(1, &pfm.encoding, nullptr);
    ASSERT_EQ(ReadPFM(pfm, dir / "font.PFM"), 0);
    int32_t a = -1, v = -1;
    ASSERT_TRUE(pfm.FindCharMetric("A", a));
    ASSERT_TRUE(pfm.FindCharMetric("V", v));
    EXPECT_EQ(pfm.characters[static_cast<size_t>(a)].width, 667);
    EXPECT_EQ(pfm.characters[static_cast<size_t>(a)].GetKern(v), -100);

    // A folder that does not exist: a failure with a message, not a success.
    EXPECT_FALSE(ExportMetricsFile(*font, dir / "missing" / "x.afm", error));
    EXPECT_FALSE(error.empty());
    std::filesystem::remove_all(dir);
}

// The font's version fields, Macintosh script and PCL symbol set go into the
// metrics file; an exported AFM carries the version text, as afmLib reads it.
TEST_F(MetricsExportFixture, VersionScriptAndSymbolSetReachTheMetricsFile)
{
    LoadGlyphNames();
    std::unique_ptr<CBmpFont> font(KernedFont());
    font->GetStyle().HI_VERSION = 2;
    font->GetStyle().LO_VERSION = 5;
    font->GetStyle().VERSION = "002.005";
    font->GetNaming().macFamilyId = 0x4000 + (6 << 9); // a family id of script 7 (Cyrillic)
    font->GetNaming().PCL_CHARSET = " 8U";
    std::unique_ptr<METRICSFILE> built(font->BuildMetricsFile());
    EXPECT_EQ(built->info.versionMajor, 2);
    EXPECT_EQ(built->info.versionMinor, 5);
    EXPECT_EQ(built->info.versionText, "002.005");
    EXPECT_EQ(built->info.macFondId, 7);
    EXPECT_EQ(built->info.extraText, " 8U");

    const auto dir = std::filesystem::temp_directory_path() / ("pm_metrics_version_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::string error;
    ASSERT_TRUE(ExportMetricsFile(*font, dir / "font.afm", error)) << error;
    const std::string version =
        pmtest::CommandOutput("/usr/bin/python3 -c \"import sys; from fontTools import afmLib; "
                              "print(afmLib.AFM(sys.argv[1]).Version)\" " +
                              (dir / "font.afm").string());
    EXPECT_EQ(version, "002.005\n");
    std::filesystem::remove_all(dir);
}

// Names in the code page's upper half and with line breaks: the exported AFM
// is ASCII, and afmLib reads each text on the line of its key.
TEST_F(MetricsExportFixture, AfmOfAFontWithNamesOutsideAscii)
{
    LoadGlyphNames();
    std::unique_ptr<CBmpFont> font(KernedFont());
    font->GetNaming().COPYRIGHT = "\xA9 2026 Fonderie \xC9t\xE9\r\nAll rights reserved";
    font->GetNaming().NOTICE = "Fonderie\x99 is a mark";
    font->GetNaming().SetFamilyName("Caf\xE9");
    font->GetStyle().FACE_NAME = "Caf\xE9 Gr\xFCn";
    const auto dir = std::filesystem::temp_directory_path() / ("pm_metrics_ascii_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::string error;
    ASSERT_TRUE(ExportMetricsFile(*font, dir / "font.afm", error)) << error;
    const std::string texts = pmtest::CommandOutput(
        "/usr/bin/python3 -c \"import sys; from fontTools import afmLib; m = afmLib.AFM(sys.argv[1]); "
        "print([x for x in m._comments if x.startswith('Copyright ')][0]); print(m.Notice); "
        "print(m.FamilyName); "
        "print(m.FullName)\" " +
        (dir / "font.afm").string() + " 2>&1");
    EXPECT_EQ(texts, "Copyright (C) 2026 Fonderie Ete All rights reserved\nFonderie(TM) is a mark\nCafe\nCafe Grun\n");
    std::filesystem::remove_all(dir);
}

// A font whose glyphs are named by number (as a CID-keyed font's are) and
// carry no character values has no character a PFM can hold: Export Metrics
// to a PFM writes nothing and tells the user why; an AFM holds them all,
// uncoded.
TEST_F(MetricsExportFixture, PfmOfAFontWithoutNamedCharacters)
{
    LoadGlyphNames();
    auto* font = new CBmpFont();
    font->SetDepth(1);
    font->GetDimensions().SetPixelSize(16, 0);
    for (int32_t cid = 1; cid <= 300; ++cid) {
        auto* glyph = new CGlyph(("cid" + std::to_string(cid)).c_str());
        glyph->SetDepth(1);
        glyph->SetWidths(500, 8);
        font->AppendGlyph(glyph);
    }
    CFontDocument* doc = OpenNew(font);
    ASSERT_NE(doc, nullptr);
    const fs::path pfm = mDir / "font.pfm";
    mDialogAnswers.push_back(pfm);
    EXPECT_TRUE(doc->ExecuteCommand(kCmdExportMetrics, 0));
    ASSERT_EQ(mApp.messages.size(), 1u);
    EXPECT_EQ(mApp.messages[0], "The PFM file is not written: a PFM file holds only characters of codes 0 to 255, "
                                "found by their glyph names, and no glyph of this font has the name of one of them.");
    EXPECT_FALSE(fs::exists(pfm));

    const fs::path afm = mDir / "font.afm";
    mDialogAnswers.push_back(afm);
    EXPECT_TRUE(doc->ExecuteCommand(kCmdExportMetrics, 0));
    EXPECT_EQ(mApp.messages.size(), 1u) << mApp.messages.back();
    const std::string metrics = pmtest::CommandOutput(std::string("/usr/bin/python3 ") + PM_SOURCE_DIR +
                                                      "/tools/outline_afm_metrics.py " + afm.string());
    EXPECT_NE(metrics.find("W cid300 500\n"), std::string::npos) << metrics.substr(0, 200);
}

// Every metrics file names its font's PostScript name, which the format
// requires: the font's own, else one made of its family name, else
// "Untitled"; and Export Metrics proposes that name for the file. afmLib
// reads the AFM's, our reader the PFM's.
TEST_F(MetricsExportFixture, EveryMetricsFileNamesItsFont)
{
    LoadGlyphNames();
    struct Case
    {
        const char* fontName;
        const char* family;
        const char* expected;
    } cases[] = {
        {"", "", "Untitled"},
        {"", "My Font", "MyFont"},
        {"", "Caf\xE9 (Old)", "CafeOld"},
        {"Own-Bold", "My Font", "Own-Bold"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        CBmpFont* font = KernedFont();
        font->GetStyle().FONT_NAME = c.fontName;
        font->GetNaming().SetFamilyName(c.family);
        CFontDocument* doc = OpenNew(font);
        ASSERT_NE(doc, nullptr);
        const fs::path afm = mDir / (std::string(c.expected) + ".afm");
        mDialogAnswers.push_back(afm);
        ASSERT_TRUE(doc->ExecuteCommand(kCmdExportMetrics, 0));
        ASSERT_FALSE(mDialogNames.empty());
        EXPECT_EQ(mDialogNames.back(), c.expected);
        const std::string name = pmtest::CommandOutput(
            "/usr/bin/python3 -c \"import sys; from fontTools import afmLib; print(afmLib.AFM(sys.argv[1]).FontName)\" " +
            afm.string() + " 2>&1");
        EXPECT_EQ(name, std::string(c.expected) + "\n");

        const fs::path pfm = mDir / (std::string(c.expected) + ".pfm");
        mDialogAnswers.push_back(pfm);
        ASSERT_TRUE(doc->ExecuteCommand(kCmdExportMetrics, 0));
        METRICSFILE back(false);
        ASSERT_EQ(ReadPFM(back, pfm), 0);
        EXPECT_EQ(back.info.fontName, c.expected);
    }
    EXPECT_TRUE(mApp.messages.empty()) << mApp.messages.front();
}
