// The options record: defaults, load rules, the options file and the
// engine preferences.
#include <fstream>
#include <map>
#include <sstream>

#include <gtest/gtest.h>

#include "AppTestSupport.h"
#include "app/SAppOptions.h"
#include "app/SEnginePreferences.h"

namespace {

// A row matches one option by key and carries either a number or a text. A non-null text makes the
// row a text row, whose number is then not compared, so the 0 in such rows is filler.
struct Expected
{
    // Section and name joined by "::", the same form the tests build from SOptionValue, so the two
    // can be compared as plain strings.
    const char* key;
    // Numbers are given in their stored form. The CurveFit rows hold 10 because that option is
    // kept in tenths, where 12 stands for 1.2.
    int32_t number;
    const char* text; // non-null for text values
};

// The defaults as the settings tables list them, section by section.
const Expected kDefaults[] = {
    {"General::VerticalScaleBar", 0, nullptr}, {"General::ImgConvertersMode", 0, nullptr},
    {"General::MultiPointSizes", 0, "9 12 18"}, {"General::CreateAtStartup", 0, nullptr},
    {"General::EnableToolTips", 1, nullptr}, {"General::UndoLevels", 101, nullptr},
    {"General::ColorMode", 1, nullptr}, {"General::Quality", 2, nullptr}, {"General::THR_Mode", 0, nullptr},
    {"General::UseTEC", 0, nullptr}, {"General::HideInactiveWindows", 0, nullptr},
    {"General::HideInactiveFontWindows", 1, nullptr}, {"General::HideInactiveGlyphWindows", 1, nullptr},
    {"General::TTShape", 2, nullptr}, {"General::GenerateEncoding", 0, nullptr},
    {"General::TTMinEBSCBounds", 7, nullptr}, {"General::TTMaxEBSCBounds", 0, nullptr},
    {"General::TTAppendToExisting", 1, nullptr}, {"General::TTExportByGlyphOrder", 0, nullptr},
    {"General::TTAlwaysGenerate", 0, nullptr}, {"General::DefaultFontFormat", 0x50514220, nullptr},
    {"General::MakeDFont", 0, nullptr}, {"General::ForceEmbedded", 0, nullptr},
    {"FileList::AutoMark", 1, nullptr}, {"FileList::Sizes", 0, nullptr}, {"FileList::Styles", 7, nullptr},
    {"FileList::DefaultCP", 0, "MS Windows 1252 Western (ANSI)"},
    {"Pasting::Position", 0, nullptr}, {"Pasting::Size", 0, nullptr}, {"Pasting::Tool", 0, nullptr},
    {"Pasting::Color", 0, nullptr}, {"Pasting::AllowDepthSwitch", 1, nullptr}, {"Pasting::Method", 0, nullptr},
    {"Pasting::Quality", 10, nullptr},
    {"Lumiglyph::Embedded", 1, nullptr}, {"Lumiglyph::Separated", 1, nullptr}, {"Lumiglyph::BBX", 2, nullptr},
    {"Lumiglyph::ExtraSpace", 50, nullptr},
    {"Wacom::Transparency", 1, nullptr}, {"Wacom::Hardness", 1, nullptr}, {"Wacom::Diameter", 1, nullptr},
    {"Wacom::Color", 0, nullptr}, {"Wacom::Palette", 1, nullptr},
    {"Editor::ShowGrid", 1, nullptr}, {"Editor::GridZoom", 5, nullptr},
    {"Editor::LastTextFont", 0, "Arial, 24, 0, 0, 0, 0, 0"}, {"Editor::CanvasSizeMode", 1, nullptr},
    {"Editor::CanvasSizeWidth", 128, nullptr}, {"Editor::CanvasSizeHeight", 128, nullptr},
    {"Editor::FontBBX", 1, nullptr}, {"Editor::TemplateBBX", 0, nullptr}, {"Editor::Ascent", 1, nullptr},
    {"Editor::OnePixelWideLine", 1, nullptr}, {"Editor::GlyphMetrics", 1, nullptr},
    {"Editor::GlyphBaseline", 1, nullptr}, {"Editor::LeftBorder", 0, nullptr}, {"Editor::RightBorder", 1, nullptr},
    {"Editor::ShowOutline", 1, nullptr}, {"Editor::ShowNodes", 0, nullptr}, {"Editor::OutlineStyle", 1, nullptr},
    {"Editor::FitAscender", 85, nullptr}, {"Editor::FitDescender", -25, nullptr},
    {"Editor::EncodingVector", 0, "MS Windows 1252 Western (ANSI)"}, {"Editor::ColorTable", 0, nullptr},
    {"ImageImport::AutoAssign", 1, nullptr}, {"ImageImport::Replace", 0, nullptr},
    {"ImageImport::SkipEmpty", 0, nullptr}, {"ImageImport::ShowCells", 1, nullptr},
    {"ImageImport::ShowMask", 1, nullptr}, {"ImageImport::Prefix", 0, "uni"}, {"ImageImport::Suffix", 0, ""},
    {"ImageImport::NameRange", 0, ""}, {"ImageImport::NameIndexStartFrom", 1, nullptr},
    {"ImageImport::NameIndexNumericBase", 3, nullptr}, {"ImageImport::NameIndexDigits", 4, nullptr},
    {"ImageImport::AssignMode", 2, nullptr}, {"ImageImport::StartUnicodesFrom", 65, nullptr},
    {"ImageImport::DontAskAgain", 0, nullptr}, {"ImageImport::AskEachTime", 1, nullptr},
    {"ImageImport::OutlineMode", 0, nullptr}, {"ImageImport::MetricsGenerationMode", 0, nullptr},
    {"ImageImport::MetricsLSB", 0, nullptr}, {"ImageImport::MetricsRSB", 0, nullptr},
    {"ImageImport::MetricsDontScaleBitmaps", 0, nullptr},
    {"Autosplit::SkipNoise", 1, nullptr}, {"Autosplit::NoiseArea", 16, nullptr},
    {"Autosplit::SmartSplit", 1, nullptr}, {"Autosplit::MergeCells", 1, nullptr},
    {"Autosplit::MergeUnderlaying", 1, nullptr}, {"Autosplit::IntersectionArea", 50, nullptr},
    {"Autosplit::UnderlayingArea", 50, nullptr}, {"Autosplit::CreateBaselines", 1, nullptr},
    {"Autosplit::AdjustScale", 0, nullptr}, {"Autosplit::Threshold", 50, nullptr},
    {"Autosplit::ThrMode", 1, nullptr}, {"Autosplit::ThrColor", 0, nullptr}, {"Autosplit::Method", 4, nullptr},
    {"KVServer::ActivateKV", 1, nullptr}, {"KVServer::ServerMode", 0, nullptr}, {"KVServer::SaveZNB", 0, nullptr},
    {"FontChart::SampleSize", 2, nullptr}, {"FontChart::CaptionContentForMode1", 1, nullptr},
    {"FontChart::CaptionContentForMode2", 2, nullptr}, {"FontChart::CaptionContentForMode3", 2, nullptr},
    {"FontChart::CaptionContentForMode4", 3, nullptr}, {"FontChart::CaptionContentForMode5", 2, nullptr},
    {"FontChart::sCaptionFont", 0, "Arial"}, {"FontChart::CaptionFontSize", 7, nullptr},
    {"FontChart::FontMode", 3, nullptr}, {"FontChart::ShowTemplate", 1, nullptr},
    {"FontChart::ShowOutline", 0, nullptr}, {"FontChart::SmallZoom", 1, nullptr},
    {"FontChart::SmallZoomLimit", 2, nullptr}, {"FontChart::KeepReplaced", 1, nullptr},
    {"FontChart::OpenInNewWindow", 1, nullptr}, {"FontChart::GenerateEmptyGlyphFirst", 0, nullptr},
    {"FontChart::ResampleGlyphs", 1, nullptr}, {"FontChart::ResampleMethod", 2, nullptr},
    {"Tracer::Curves", 1, nullptr}, {"Tracer::ExtremePoints", 1, nullptr}, {"Tracer::Tolerance", 1, nullptr},
    {"Tracer::StraightenAngle", 3, nullptr}, {"Tracer::CurveFit", 10, nullptr}, {"Tracer::PresetMode", 2, nullptr},
    {"Tracer::CurveDegree", 3, nullptr}, {"Tracer::Threshold", 50, nullptr}, {"Tracer::ThrMode", 1, nullptr},
    {"Tracer::ThrColor", 0, nullptr},
    {"AutoTracer::Curves", 1, nullptr}, {"AutoTracer::ExtremePoints", 1, nullptr},
    {"AutoTracer::Tolerance", 1, nullptr}, {"AutoTracer::StraightenAngle", 3, nullptr},
    {"AutoTracer::CurveFit", 10, nullptr}, {"AutoTracer::PresetMode", 2, nullptr},
    {"AutoTracer::CurveDegree", 3, nullptr}, {"AutoTracer::Threshold", 50, nullptr},
    {"AutoTracer::ThrMode", 1, nullptr}, {"AutoTracer::ThrColor", 0, nullptr},
    {"BDF::Defaults", 0, "1, 1, 1, 0, 8, 12, 72, 72, 1, 1, 0"}, {"HPSF::Defaults", 0, "64, 0, 2, 0, 4, 14"},
    {"Transparency::Mode", 1, nullptr}, {"Transparency::Background", 0xFFFFFF, nullptr},
    {"Transparency::SampleBackground", 0xFFFFFF, nullptr}, {"Transparency::ChartBackground", 0xFFFFFF, nullptr},
    {"Transparency::Size", 2, nullptr},
    {"Colors::Metrics", 0x8C8C8C, nullptr}, {"Colors::BBX", 0x801010, nullptr}, {"Colors::Ascent", 0x808080, nullptr},
    {"Colors::Grids", 0xF0CAA6, nullptr}, {"Colors::Cell", 0xFF0000, nullptr}, {"Colors::SelCell", 0x0000FF, nullptr},
    {"Colors::Contour", 0x0000AF, nullptr}, {"Colors::CellMask", 0x00AF00, nullptr},
};

// Binary mode keeps the "\r\n" pairs as written. In text mode Windows would expand each "\n" again
// and the imported file would hold "\r\r\n".
void WriteFile(const std::filesystem::path& p, const std::string& s)
{
    std::ofstream out(p, std::ios::binary);
    out << s;
}

// The start that an exported file must have byte for byte. The import cases put it before their
// own entries, so a change to the export header has to be made here as well.
const std::string kHeader = "Windows Registry Editor Version 5.00\r\n\r\n"
                            "[HKEY_CURRENT_USER\\Software\\Kerovia\\PMarque3\\Options]\r\n";

} // namespace

// Checks the table and the record against each other: the table rows must all be found in the
// listed values, and the counts leave room for just one more value, OptionsVersion.
TEST(Options, DefaultsMatchTheSettingsTables)
{
    TestApp();
    SAppOptions options;
    TestPixmarque app;
    options.Load(app.App()); // an empty profile: the defaults, LastTextFont from Load
    std::vector<SOptionValue> values = ListOptionValues(options);
    // The 153 table rows plus OptionsVersion, which has no row and is checked by its position at
    // the front. A new option changes this count and the table count below together.
    ASSERT_EQ(values.size(), 154u);
    EXPECT_EQ(values.front().name, "OptionsVersion");
    EXPECT_EQ(values.front().number, 1);
    std::map<std::string, SOptionValue> byKey;
    // emplace reports false in second when the key is already present, so two options sharing a
    // section and name fail here instead of one hiding the other.
    for (const auto& v : values)
        EXPECT_TRUE(byKey.emplace(v.section + "::" + v.name, v).second) << v.section << "::" << v.name;
    ASSERT_EQ(std::size(kDefaults), 153u);
    for (const Expected& e : kDefaults) {
        auto it = byKey.find(e.key);
        // A fatal assertion, because the lines below dereference the iterator and must not run on
        // end().
        ASSERT_NE(it, byKey.end()) << e.key;
        // An empty expected text such as ImageImport::Suffix is still a non-null pointer, so it
        // takes this branch. The isText checks also catch an option that changed its kind while
        // its value still looks plausible.
        if (e.text) {
            EXPECT_TRUE(it->second.isText) << e.key;
            EXPECT_EQ(it->second.text, e.text) << e.key;
        } else {
            EXPECT_FALSE(it->second.isText) << e.key;
            EXPECT_EQ(it->second.number, e.number) << e.key;
        }
    }
}

// Pins the save order at chosen points instead of repeating the whole sequence. Freshly built
// options are enough, as the order is checked and not the values.
TEST(Options, SaveOrderFollowsTheDesignedSequence)
{
    SAppOptions options;
    std::vector<SOptionValue> v = ListOptionValues(options);
    std::vector<std::string> keys;
    for (const auto& x : v)
        keys.push_back(x.section + "::" + x.name);
    // Gives the index of a key in the saved sequence. A key that is not found yields keys.size(),
    // one past the last real index.
    auto at = [&](const std::string& k) { return std::find(keys.begin(), keys.end(), k) - keys.begin(); };
    EXPECT_EQ(keys[1], "FileList::AutoMark");
    EXPECT_LT(at("Lumiglyph::ExtraSpace"), at("General::VerticalScaleBar"));
    EXPECT_LT(at("General::ImgConvertersMode"), at("Wacom::Transparency"));
    // The font directly follows the zoom, so an option inserted between the two fails here, which
    // a plain less-than check would let through.
    EXPECT_EQ(at("Editor::LastTextFont"), at("Editor::GridZoom") + 1);
    EXPECT_EQ(at("AutoTracer::PresetMode"), at("BDF::Defaults") - 1);
    EXPECT_EQ(keys.back(), "Colors::CellMask");
    EXPECT_EQ(at("Editor::EncodingVector"), at("HPSF::Defaults") + 1);
}

// Each case stores one raw number, loads a record and reads the field back. GridZoom is held to
// 2..8 and both PresetMode values to -1..4, so a stored 12 loads as zoom 8 and a stored -5 as
// preset -1. Values inside the range, such as zoom 6, come through unchanged.
TEST(Options, LoadRulesAndClamps)
{
    struct Case
    {
        const char* section;
        const char* name;
        int32_t stored;
        // A pointer to member lets one loop check different fields. It cannot reach into the
        // nested AutosplitOptions, which is why NoiseArea has its own loop below.
        int32_t SAppOptions::*field;
        int32_t expected;
    };
    const Case cases[] = {
        {"Editor", "GridZoom", 1, &SAppOptions::GridZoom, 2},
        {"Editor", "GridZoom", 12, &SAppOptions::GridZoom, 8},
        {"Editor", "GridZoom", 6, &SAppOptions::GridZoom, 6},
        {"Tracer", "PresetMode", -5, &SAppOptions::TracerPresetMode, -1},
        {"Tracer", "PresetMode", 9, &SAppOptions::TracerPresetMode, 4},
        {"AutoTracer", "PresetMode", -5, &SAppOptions::AutoTracerPresetMode, -1},
        {"AutoTracer", "PresetMode", 9, &SAppOptions::AutoTracerPresetMode, 4},
        {"General", "UndoLevels", 32, &SAppOptions::UndoLevels, 32},
    };
    for (const Case& c : cases) {
        // A new application per case starts from an empty profile, so a number stored by one case
        // cannot influence the next.
        TestPixmarque app;
        // Without a stored OptionsVersion, Load ignores the saved numbers and keeps the defaults,
        // so the limits would never be exercised.
        app.App().WriteProfileInt("General", "OptionsVersion", 1);
        app.App().WriteProfileInt(c.section, c.name, c.stored);
        SAppOptions o;
        o.Load(app.App());
        EXPECT_EQ(o.*(c.field), c.expected) << c.section << "::" << c.name << " " << c.stored;
    }
    // NoiseArea has a lower limit of 1: zero and negative values are both raised to it.
    for (int32_t noise : {0, -3}) {
        TestPixmarque app;
        app.App().WriteProfileInt("General", "OptionsVersion", 1);
        app.App().WriteProfileInt("Autosplit", "NoiseArea", noise);
        SAppOptions o;
        o.Load(app.App());
        EXPECT_EQ(o.AutosplitOptions.NoiseArea, 1);
    }
}

// Covers the values that Load does not take over as they stand: empty texts, number lists of the
// wrong length, and fractions stored as whole tenths.
TEST(Options, TextRulesListsAndCurveFit)
{
    TestPixmarque app;
    CPixmarque& a = app.App();
    a.WriteProfileInt("General", "OptionsVersion", 1);
    // The key exists but its text is empty. Load has to treat this like a missing value and fall
    // back to the default code page name.
    a.WriteProfileString("FileList", "DefaultCP", "");
    a.WriteProfileString("Editor", "EncodingVector", "");
    // The BDF list needs eleven numbers. A shorter one is refused as a whole: had it been applied
    // in part, the second element would be 2 instead of the default 1.
    a.WriteProfileString("BDF", "Defaults", "1, 2, 3, 4, 5, 6, 7, 8, 9, 10"); // ten numbers
    // Six numbers is the full length for this list, so it replaces the defaults.
    a.WriteProfileString("HPSF", "Defaults", "20, 1, 1, 1, 5, 15");
    // CurveFit is stored as an integer number of tenths: 12 loads as 1.2 and 7 as 0.7. The two
    // tracers get different numbers so that a mix-up of their sections shows.
    a.WriteProfileInt("Tracer", "CurveFit", 12);
    a.WriteProfileInt("AutoTracer", "CurveFit", 7);
    a.WriteProfileInt("AutoTracer", "Threshold", 77);
    SAppOptions o;
    o.Load(a);
    EXPECT_EQ(o.DefaultCP, "MS Windows 1252 Western (ANSI)");
    EXPECT_EQ(o.EncodingVector, "MS Windows 1252 Western (ANSI)");
    const int32_t bdf[11] = {1, 1, 1, 0, 8, 12, 72, 72, 1, 1, 0};
    EXPECT_TRUE(std::equal(std::begin(bdf), std::end(bdf), o.BDFDefaults));
    const int32_t hpsf[6] = {20, 1, 1, 1, 5, 15};
    EXPECT_TRUE(std::equal(std::begin(hpsf), std::end(hpsf), o.HPSFDefaults));
    EXPECT_FLOAT_EQ(o.TracerCurveFit, 1.2f);
    EXPECT_FLOAT_EQ(o.AutoTracerCurveFit, 0.7f);
    EXPECT_EQ(o.AutoTracerThreshold, 77);
    EXPECT_EQ(o.TracerThreshold, 50); // independent of the AutoTracer values
    // 1.25 is stored as 12; 0.7 keeps 7 through a save.
    o.TracerCurveFit = 1.25f;
    std::map<std::string, int32_t> saved;
    for (const auto& v : ListOptionValues(o))
        saved[v.section + "::" + v.name] = v.number;
    // 1.25 times ten is 12.5, and the half is dropped, not rounded up to 13.
    EXPECT_EQ(saved["Tracer::CurveFit"], 12);
    // As a float, 0.7 lies slightly below its decimal value. Its exact product with ten is just
    // under 7, so cutting that off without rounding to float first would save 6 and the value
    // would shrink on a load and save.
    EXPECT_EQ(saved["AutoTracer::CurveFit"], 7);
}

// No OptionsVersion is stored here, which marks the profile as never saved. The stored UndoLevels
// of 5 is therefore ignored and 101 stays, while LastTextFont is read regardless.
TEST(Options, UnsavedRecordLoadsOnlyTheTextFont)
{
    TestPixmarque app;
    app.App().WriteProfileInt("General", "UndoLevels", 5);
    // The face name comes first, then height 30, weight 700 and italic 1. Strikeout and character
    // set are the last two numbers, 1 and 2.
    app.App().WriteProfileString("Editor", "LastTextFont", "Courier, 30, 700, 1, 0, 1, 2");
    SAppOptions o;
    o.Load(app.App());
    EXPECT_EQ(o.UndoLevels, 101);
    EXPECT_STREQ(o.LastTextFont.lfFaceName, "Courier");
    EXPECT_EQ(o.LastTextFont.lfHeight, 30);
    EXPECT_EQ(o.LastTextFont.lfWeight, 700);
    EXPECT_EQ(o.LastTextFont.lfItalic, 1);
    EXPECT_EQ(o.LastTextFont.lfStrikeOut, 1);
    EXPECT_EQ(o.LastTextFont.lfCharSet, 2);
}

// ParseIntList changes a font in place, so each case starts from Arial at height 24 and shows
// which fields the text replaced and which survived.
TEST(Options, TextFontParsing)
{
    struct Case
    {
        const char* text;
        const char* face;
        int32_t height, weight;
        uint8_t charset;
    };
    // The face name field holds 32 characters including the terminator. The long name is therefore
    // cut after 31, which falls right behind "runs".
    const Case cases[] = {
        {"", "Arial", 24, 0, 0},                           // empty: unchanged
        {"Verdana", "Arial", 24, 0, 0},                    // no comma: unchanged
        {"Verdana, 12", "Verdana", 12, 0, 0},              // partial list keeps the rest
        {"Tahoma, 9, 400, 0, 0, 0, 0", "Tahoma", 9, 400, 0}, // charset 0 is not taken
        {"Tahoma, 9, 400, 0, 0, 0, 204", "Tahoma", 9, 400, 204},
        {"A very long face name that runs past the limit, 8", "A very long face name that runs", 8, 0, 0},
    };
    for (const Case& c : cases) {
        LOGFONTA f;
        f.lfHeight = 24;
        f.SetFace("Arial");
        f.lfOutPrecision = 3;
        ParseIntList(c.text, f);
        EXPECT_STREQ(f.lfFaceName, c.face) << c.text;
        EXPECT_EQ(f.lfHeight, c.height) << c.text;
        EXPECT_EQ(f.lfWeight, c.weight) << c.text;
        EXPECT_EQ(f.lfCharSet, c.charset) << c.text;
    }
}

// A round trip: save to a file, load it into a second record, save that to another file and
// compare the bytes. The order matters, since Save and Load go through the application and reach a
// file only while an export or import is active.
TEST(OptionsFile, ExportImportExportIsIdentical)
{
    TestPixmarque app;
    CPixmarque& a = app.App();
    SAppOptions o;
    // Quotes and backslashes both need escaping. The trailing backslash is the hard case: written
    // bare, it would merge with the closing quote into an escaped quote and the text would not
    // end.
    o.Prefix = "say \"hi\" C:\\fonts\\";
    o.MultiPointSizes = "9 \\ 12";
    o.UndoLevels = 32;
    o.FitDescender = -30;
    o.TracerCurveFit = 0.7f;
    auto file1 = app.Folder().Path() / "one.reg";
    auto file2 = app.Folder().Path() / "two.reg";
    // Must come before Save, which then writes its values into this file instead of the settings
    // store.
    ASSERT_TRUE(a.ExportSettingsFile(file1));
    o.Save(a);
    // Ends the export before the same file is read back below.
    ASSERT_TRUE(a.CloseSettingsExport());

    ASSERT_TRUE(a.LoadSettingsFile(file1));
    SAppOptions back;
    back.Load(a);
    // Ends the import, so later profile reads go to the settings store again.
    a.FreeSettingsCache();
    EXPECT_EQ(back.Prefix, o.Prefix);
    EXPECT_EQ(back.MultiPointSizes, o.MultiPointSizes);
    EXPECT_EQ(back.UndoLevels, 32);
    EXPECT_EQ(back.FitDescender, -30);

    ASSERT_TRUE(a.ExportSettingsFile(file2));
    back.Save(a);
    ASSERT_TRUE(a.CloseSettingsExport());
    std::string t1 = ReadFile(file1), t2 = ReadFile(file2);
    // Comparing the files also covers fields not checked one by one above, such as TracerCurveFit,
    // which must again be saved as 7 tenths.
    EXPECT_EQ(t1, t2);
    EXPECT_EQ(t1.compare(0, kHeader.size(), kHeader), 0);
    // Numbers are written as eight hexadecimal digits, so 32 becomes 00000020.
    EXPECT_NE(t1.find("\"General::UndoLevels\"=dword:00000020\r\n"), std::string::npos);
    // Negative numbers are written as their 32-bit two's complement: 2^32 - 30 is FFFFFFE2.
    EXPECT_NE(t1.find("\"Editor::FitDescender\"=dword:FFFFFFE2\r\n"), std::string::npos);
    EXPECT_NE(t1.find("\"ImageImport::Prefix\"=\"say \\\"hi\\\" C:\\\\fonts\\\\\"\r\n"), std::string::npos);
    // The export went to the file, not to the settings store.
    EXPECT_EQ(a.CWinApp::GetProfileInt("General", "UndoLevels", -1), -1);
}

// A file is accepted when its version line and registry key match and at least one entry can be
// read. Bad entries are dropped singly, so a file with one good line still loads, while a bare
// header or nothing but broken lines is refused.
TEST(OptionsFile, ImportCases)
{
    TestPixmarque app;
    CPixmarque& a = app.App();
    struct Case
    {
        std::string body;
        bool ok;
        int32_t undo; // UndoLevels after loading with the file active
    };
    // The accepted files carry OptionsVersion so that Load looks at the numbers. Hexadecimal 20
    // gives 32, and 101 in the other two cases is the UndoLevels default taking over.
    const Case cases[] = {
        {kHeader + "\"General::OptionsVersion\"=dword:00000001\r\n\"General::UndoLevels\"=dword:00000020\r\n", true, 32},
        // A number without ':' is dropped; the rest stays.
        {kHeader + "\"General::OptionsVersion\"=dword:00000001\r\n\"General::UndoLevels\"=00000020\r\n", true, 101},
        // A text where a number is asked for reads as the default.
        {kHeader + "\"General::OptionsVersion\"=dword:00000001\r\n\"General::UndoLevels\"=\"20\"\r\n", true, 101},
        {"REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Kerovia\\PMarque3\\Options]\r\n\"General::UndoLevels\"=dword:00000020\r\n",
         false, 0},
        {"Windows Registry Editor Version 5.00\r\n\r\n[HKEY_LOCAL_MACHINE\\x]\r\n\"a\"=dword:1\r\n", false, 0},
        {kHeader, false, 0},
        {kHeader + "\"General::UndoLevels\"=dword:zz\r\n\"unterminated=\r\n", false, 0},
        {"", false, 0},
    };
    for (const Case& c : cases) {
        // The same name serves each case. Opening it for output empties it first, so no text is
        // left over from the case before.
        auto path = app.Folder().Path() / "in.reg";
        WriteFile(path, c.body);
        bool ok = a.LoadSettingsFile(path);
        EXPECT_EQ(ok, c.ok) << c.body;
        // After a refused file there is nothing to load, so the undo value of 0 in those rows is
        // not compared.
        if (ok) {
            SAppOptions o;
            o.Load(a);
            EXPECT_EQ(o.UndoLevels, c.undo) << c.body;
        }
        // Runs after refused files too, so each case begins with no import active.
        a.FreeSettingsCache();
    }
    // During an import, values absent from the file read as the caller's default.
    a.CWinApp::WriteProfileInt("General", "ColorMode", 3);
    WriteFile(app.Folder().Path() / "in.reg", kHeader + "\"General::UndoLevels\"=dword:00000020\r\n");
    ASSERT_TRUE(a.LoadSettingsFile(app.Folder().Path() / "in.reg"));
    // The store holds 3 for this key, but the active import hides it: the file lacks the key, so
    // the caller's 9 comes back and not the stored number.
    EXPECT_EQ(a.GetProfileInt("General", "ColorMode", 9), 9);
    a.FreeSettingsCache();
    // With the import ended, the same call finds the stored 3 again.
    EXPECT_EQ(a.GetProfileInt("General", "ColorMode", 9), 3);
}

// The parent folder does not exist and the export does not create it, so opening fails.
TEST(OptionsFile, ExportToAnUnwritablePlaceFailsAndLeavesNothing)
{
    TestPixmarque app;
    EXPECT_FALSE(app.App().ExportSettingsFile(app.Folder().Path() / "missing" / "x.reg"));
    // No export was started, so closing reports failure as well.
    EXPECT_FALSE(app.App().CloseSettingsExport());
}

// The engine preferences sit behind one global pointer that InitEnginePreferences fills from the
// options. The second half checks how copying treats the owned text.
TEST(EnginePreferences, StartValuesAndCopies)
{
    SAppOptions o;
    // Clears whatever an earlier test left, so that the non-null check below proves
    // InitEnginePreferences set the pointer.
    SetEnginePreferences(nullptr);
    InitEnginePreferences(o);
    ASSERT_NE(EnginePreferences(), nullptr);
    // The fit options are scaled by ten: 85 becomes 850 and -25 becomes -250.
    EXPECT_EQ(EnginePreferences()->visualAscender, 850);
    EXPECT_EQ(EnginePreferences()->visualDescender, -250);
    o.FitAscender = 80;
    // A second call with a record already in place must still carry over changed options, here 80
    // to 800.
    InitEnginePreferences(o);
    EXPECT_EQ(EnginePreferences()->visualAscender, 800);
    EXPECT_EQ(EnginePreferences()->flags, 0x9F3u);
    EXPECT_STREQ(EnginePreferences()->fonts[1].face, "Arial");
    // Sizes are in tenths of a point, so 180 is 18 points.
    EXPECT_EQ(EnginePreferences()->fonts[1].tenthsOfPoint, 180);
    EXPECT_EQ(EnginePreferences()->colours[18], 0x0000FFu);
    EXPECT_EQ(EnginePreferences()->sampleText, "ABRaeg123");

    SEnginePreferences a;
    // The text exists but is empty. A copy does not reproduce that state: it gets a null pointer,
    // so code that reads ownedText from a copy has to allow for null.
    a.ownedText = std::make_unique<std::string>();
    SEnginePreferences b(a);
    EXPECT_EQ(b.ownedText, nullptr);
    a.ownedText = std::make_unique<std::string>("x");
    SEnginePreferences c(a);
    ASSERT_NE(c.ownedText, nullptr);
    EXPECT_EQ(*c.ownedText, "x");
    // The copy needs a string of its own. Two owners of one address would both delete it.
    EXPECT_NE(c.ownedText.get(), a.ownedText.get());
    // The global is a plain pointer that does not free its record, so the test deletes it and then
    // clears the pointer, leaving no freed address for later tests.
    delete EnginePreferences();
    SetEnginePreferences(nullptr);
}
