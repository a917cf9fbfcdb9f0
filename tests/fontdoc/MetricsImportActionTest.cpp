// Import Metrics from a URW AFM into a bitmap font: widths and side bearings
// scaled to the font's pixel size, kerning, the report, undo, and files of no
// metrics kind.
#include "tests/fontdoc/FontDocumentTestFixture.h"

#include <cmath>
#include <filesystem>
#include <fstream>

#include "bmpfont/CFontDimensions.h"
#include "fontdoc/ActionDialogs.h"
#include "fontdoc/CFontMetricsImportAction.h"
#include "outline/files/AfmFile.h"
#include "outline/font/METRICSFILE.h"

using namespace fontdoctest;

namespace
{

// The tests parse this installed file themselves with ReadAFM and take their expected values from
// it, so they depend on the font package being present.
const char* kAfm = "/usr/share/fonts/type1/urw-base35/NimbusSans-Regular.afm";
const int16_t kPixels = 20;

// Halves round towards minus infinity: 2.5 gives ceil(2.0) = 2 and -2.5 gives ceil(-3.0) = -3. The
// expected pixel values rely on this, and std::lround would differ at exact halves.
int32_t Round(double x) { return static_cast<int32_t>(std::ceil(x - 0.5)); }

// A font of pixel size 20 with glyphs named A, V, a, quoteright and one name
// the file lacks; every glyph 500 units wide.
CBmpFont* NamedFont()
{
    auto* font = new CBmpFont();
    font->SetDepth(1);
    font->GetDimensions().SetPixelSize(kPixels, 0);
    // The order matters, because the tests address A as glyph 0 and V as glyph 1, for widths and
    // for the kerning pair.
    for (const char* name : {"A", "V", "a", "quoteright", "notInTheFile"}) {
        auto* g = new CGlyph(name);
        g->SetBBox(3, 3, 3, 0);
        g->SetDepth(1);
        // The advance agrees with the width: 500 * 20 / 1000 = 10 pixels. A width still at 500
        // after an import shows that the glyph was left alone.
        g->SetWidths(500, 10);
        font->AppendGlyph(g);
    }
    return font;
}

// The "Import Metrics File" dialog answers OK with the options each test set.
class MetricsImportFixture : public DocumentFixture
{
protected:
    void SetUp() override
    {
        DocumentFixture::SetUp();
        // The handler only returns OK and touches no option, so what a test passed to SetOptions
        // stays in force through Run.
        RegisterActionDialog(kMetricsImportDialogName, [](const SActionDialogRequest&) { return kIdOk; });
    }
    void TearDown() override
    {
        UnregisterActionDialog(kMetricsImportDialogName);
        DocumentFixture::TearDown();
    }
};

} // namespace

TEST_F(MetricsImportFixture, WidthsKerningReportAndUndo)
{
    ASSERT_TRUE(std::filesystem::exists(kAfm)) << "fonts-urw-base35 is not installed";
    METRICSFILE afm;
    ASSERT_EQ(ReadAFM(afm, kAfm), 0);
    CFontDocument* doc = OpenNew(NamedFont());
    ASSERT_NE(doc, nullptr);
    CBmpFont* font = doc->GetFont();
    // Counted before the import, so that the check below measures only what Run adds.
    const auto before = doc->GetUndoList().GetCount();

    CFontMetricsImportAction action(false, font);
    action.SetFile(kAfm);
    // 250 percent would be a fraction of 2.5, which the cap brings down to 1.0.
    action.SetOptions(kImportReplaceAllWidths | kImportAddKerning, 250);
    EXPECT_DOUBLE_EQ(action.GetTolerance(), 1.0) << "the allowed difference is capped at 100 %";
    action.Run();
    // With a start position of 0, rfind can match only at the beginning, so this is a prefix test.
    EXPECT_EQ(action.GetResultsText().rfind(std::string("Import of metrics file ") + kAfm + " was successful", 0), 0u)
        << action.GetResultsText();
    EXPECT_NE(action.GetResultsText().find("Glyphs found in the file: 4"), std::string::npos) << action.GetResultsText();

    for (int32_t g = 0; g < font->GetGlyphCount(); ++g) {
        const CGlyph* glyph = font->GetGlyph(g);
        // Receives the index into afm.characters when the name is found. A glyph whose name is
        // missing from the file must keep its 500.
        int32_t at = -1;
        if (!afm.FindCharMetric(glyph->GetName().c_str(), at)) {
            EXPECT_EQ(glyph->GetScalableWidth(), 500) << glyph->GetName();
            continue;
        }
        const CHARMETRIC& c = afm.characters[static_cast<size_t>(at)];
        EXPECT_EQ(glyph->GetScalableWidth(), c.width) << glyph->GetName();
        // File metrics are in thousandths of the em: a width of 667 gives 667 * 20 / 1000 = 13.34,
        // so 13 pixels.
        EXPECT_EQ(glyph->GetAdvance(), Round(c.width * kPixels / 1000.0)) << glyph->GetName();
        EXPECT_EQ(glyph->GetXOffset(), Round(c.box.xMin * kPixels / 1000.0)) << glyph->GetName();
    }
    // A V kerns in the file: its value in pixels.
    int32_t a = -1, v = -1;
    ASSERT_TRUE(afm.FindCharMetric("A", a));
    ASSERT_TRUE(afm.FindCharMetric("V", v));
    // GetKern is asked on the left character and takes the index of the right one, not its name.
    const int32_t av = afm.characters[static_cast<size_t>(a)].GetKern(v);
    // With a zero pair the kerning checks below would pass even if nothing had been imported.
    ASSERT_NE(av, 0);
    EXPECT_EQ(font->GetKerning(0, 1), Round(av * kPixels / 1000.0));

    // One undo record restores the widths and the kerning.
    ASSERT_EQ(doc->GetUndoList().GetCount(), before + 1);
    ASSERT_TRUE(doc->GetUndoList().Undo());
    // The font is fetched from the document again instead of relying on the pointer obtained
    // before the undo.
    font = doc->GetFont();
    for (int32_t g = 0; g < font->GetGlyphCount(); ++g)
        EXPECT_EQ(font->GetGlyph(g)->GetScalableWidth(), 500);
    EXPECT_EQ(font->GetKerning(0, 1), 0);
}

TEST_F(MetricsImportFixture, OptionsChooseWhatIsReplaced)
{
    METRICSFILE afm;
    ASSERT_EQ(ReadAFM(afm, kAfm), 0);
    int32_t at = -1;
    ASSERT_TRUE(afm.FindCharMetric("A", at));
    const int32_t fileA = afm.characters[static_cast<size_t>(at)].width; // 667
    int32_t v = -1;
    ASSERT_TRUE(afm.FindCharMetric("V", v));
    // Replacing the kerning takes the file's pairs in place of the font's.
    const int32_t fileAV = Round(afm.characters[static_cast<size_t>(at)].GetKern(v) * kPixels / 1000.0);
    // With 667 in the file, "narrower" changes 800 but not 500, and "wider" changes 500. The
    // difference of 167 is about 33 % of 500 or 25 % of 667, so by either measure it lies outside
    // 10 % and inside 40 %.
    const struct
    {
        int32_t options;
        double percent;
        int16_t width;
        int16_t expected;
    } cases[] = {
        {0, 10, 500, 500},
        {kImportReplaceAllWidths, 10, 500, static_cast<int16_t>(fileA)},
        {kImportReplaceNarrower, 10, 500, 500},
        {kImportReplaceNarrower, 10, 800, static_cast<int16_t>(fileA)},
        {kImportReplaceWider, 10, 500, static_cast<int16_t>(fileA)},
        {kImportReplaceClose, 10, 500, 500},
        {kImportReplaceClose, 40, 500, static_cast<int16_t>(fileA)},
        {kImportReplaceKerning, 10, 500, 500},
    };
    for (const auto& c : cases) {
        // Each case starts from a fresh font, so no result carries over to the next.
        std::unique_ptr<CBmpFont> font(NamedFont());
        font->GetGlyph(0)->SetWidths(c.width, 10);
        // The pair is preset so that options concerning widths can be seen to leave kerning at -3.
        font->GetGlyphs().SetKerning(0, 1, -3);
        CFontMetricsImportAction action(true, font.get());
        action.SetFile(kAfm);
        action.SetOptions(c.options, c.percent);
        action.Run();
        EXPECT_EQ(font->GetGlyph(0)->GetScalableWidth(), c.expected) << c.options << " " << c.width;
        EXPECT_EQ(font->GetKerning(0, 1), c.options == kImportReplaceKerning ? fileAV : -3) << c.options;
    }
}

TEST_F(MetricsImportFixture, APfmOrJunkIsReadByItsContent)
{
    // The process id keeps test runs going on at the same time out of each other's directory.
    const auto dir = std::filesystem::temp_directory_path() / ("pm_import_kind_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    {
        // The explicit length keeps the two trailing NUL bytes, where a plain literal would end
        // after eight. The temporary stream closes at the end of the statement, so the file is
        // complete before Run reads it.
        std::ofstream(dir / "junk.afm", std::ios::binary) << std::string("\x89PNG\r\n\x1a\n\0\0", 10);
    }
    std::unique_ptr<CBmpFont> font(NamedFont());
    CFontMetricsImportAction junk(true, font.get());
    junk.SetFile((dir / "junk.afm").string());
    junk.SetOptions(kImportReplaceAllWidths, 10);
    junk.Run();
    EXPECT_FALSE(junk.GetError().empty());
    EXPECT_EQ(font->GetGlyph(0)->GetScalableWidth(), 500);
    std::filesystem::remove_all(dir);
}

TEST_F(MetricsImportFixture, HugeWidthsAreHeldToTheGlyphsRange)
{
    const auto dir = std::filesystem::temp_directory_path() / ("pm_import_huge_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    {
        // Widths at the edges of 32 bits must be clamped, not truncated: the low 16 bits of
        // 2147483647 would read as -1, and those of -2147483647 as 1.
        std::ofstream(dir / "huge.afm", std::ios::binary)
            << "StartFontMetrics 2.0\r\nFontName Huge\r\nStartCharMetrics 2\r\n"
               "C 65 ; WX 2147483647 ; N A ; B -2147483648 0 2147483647 700 ;\r\n"
               "C 86 ; WX -2147483647 ; N V ; B 0 0 500 700 ;\r\nEndCharMetrics\r\nEndFontMetrics\r\n";
    }
    std::unique_ptr<CBmpFont> font(NamedFont());
    CFontMetricsImportAction action(true, font.get());
    action.SetFile((dir / "huge.afm").string());
    action.SetOptions(kImportReplaceAllWidths, 10);
    action.Run();
    // A width out of range is no failure: the import succeeds and stores the nearest 16-bit limit.
    EXPECT_TRUE(action.GetError().empty()) << action.GetError();
    EXPECT_EQ(32767, font->GetGlyph(0)->GetScalableWidth());
    EXPECT_EQ(-32768, font->GetGlyph(1)->GetScalableWidth());
    std::filesystem::remove_all(dir);
}
