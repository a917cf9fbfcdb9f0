// Font-project files: a project of two families saved and reopened, also
// after its folder moved; header fields, property lines, texts with line
// breaks, long escaped locations and damaged files.
#include <gtest/gtest.h>

#include <algorithm>

#include "formats/CProjectConverter.h"
#include "tests/formats/FormatsTestUtil.h"

namespace
{

SProjectFileData TwoFamilies(const fs::path& folder)
{
    SProjectFileData d;
    d.comments = {"made by the tests"};
    d.project = "Two Families";
    d.copyright = "(c) Tests";
    d.notice = "A notice";
    d.foundry = "Pixmarque";
    d.version = "1.2";
    d.longVersion = "Version 1.2 beta";
    d.versMajor = 1;
    d.versMinor = 2;
    d.versFix = 3;
    d.versStage = 3;
    d.versBuild = 7;
    d.countryCode = 49;
    d.properties = {"COMMENT one", "FOUNDRY_URL https://example.org", "COMMENT two"};
    const char* families[] = {"Alpha", "Beta Sans"};
    int serial = 0;
    for (int f = 0; f < 2; ++f)
    {
        SProjectFamilyRecord fam;
        fam.name = families[f];
        fam.encoding = "cp1252";
        fam.msCharset = 0;
        fam.pclCharset = "0N";
        fam.fondId = 1000 + f;
        fam.expanded = f;
        for (int s : {0, 1, 2, 3})
        {
            if (f == 1 && s == 2)
                continue;
            SProjectStyleRecord style;
            style.style = s;
            style.expanded = s & 1;
            for (int size : {10, 12})
            {
                SProjectFontRecord font;
                font.name = std::string(families[f]) + " " + std::to_string(size);
                font.path = folder / (f == 0 ? "fonts" : "more fonts") / (font.name + std::to_string(s) + ".bdf");
                font.secondIndex = 128 + serial;
                font.index = 1000 + f;
                font.kind = serial % 2 ? -1 : 0;
                font.type = 0x42444620; // 'BDF '
                font.size = size;
                font.colors = 1;
                font.gray = size == 12;
                font.embedded = s == 3;
                style.fonts.push_back(font);
                ++serial;
            }
            fam.styles.push_back(style);
        }
        d.families.push_back(fam);
    }
    return d;
}

// The project a file holds; a read that stops fails the test.
SProjectFileData Read(CProjectConverter& converter, const fs::path& path)
{
    SProjectFileData data;
    EXPECT_EQ(converter.ReadProject(path, data), 0) << path;
    return data;
}

// Moves a folder with everything in it, making the folders above its new place.
void MoveFolder(const fs::path& from, const fs::path& to)
{
    fs::create_directories(to.parent_path());
    fs::rename(from, to);
}

} // namespace

TEST(CProjectConverter, TwoFamiliesSaveAndReopenIdenticallyAlsoAfterMovingTheFolder)
{
    const fs::path root = ScratchDir("project");
    const fs::path first = root / "first";
    fs::create_directories(first);
    const SProjectFileData data = TwoFamilies(first);
    CProjectConverter converter;
    ASSERT_EQ(converter.WriteProject(first / "two.fnp", data), 0);
    EXPECT_TRUE(converter.IdentifyFile(first / "two.fnp"));
    const std::string text = ReadFileBytes(first / "two.fnp");
    EXPECT_EQ(text.rfind("STARTPROJECT 1.0\r\n", 0), 0u);
    EXPECT_NE(text.find("VERSINFO 1.2.3b7\r\n"), std::string::npos);
    EXPECT_NE(text.find("STARTPROPERTIES 1\r\n"), std::string::npos);
    EXPECT_NE(text.find("FAMILIES 2 14\r\n"), std::string::npos);
    EXPECT_NE(text.find("LOCATION more%20fonts/Beta%20Sans%2010"), std::string::npos) << text;
    EXPECT_EQ(text.find(first.string()), std::string::npos); // no absolute paths

    EXPECT_EQ(Read(converter, first / "two.fnp"), data);

    // The project and its fonts move together: the links follow.
    const fs::path moved = root / "elsewhere" / "deeper";
    MoveFolder(first, moved);
    const SProjectFileData after = Read(converter, moved / "two.fnp");
    EXPECT_EQ(after, TwoFamilies(moved));
    // Saving again gives the same bytes.
    ASSERT_EQ(converter.WriteProject(moved / "again.fnp", after), 0);
    EXPECT_EQ(ReadFileBytes(moved / "again.fnp"), text);
    fs::remove_all(root);
}

TEST(CProjectConverter, DamagedFilesStopAtTheirLine)
{
    struct Case
    {
        const char* text;
        int16_t result;
        size_t families;
        size_t fonts;
    } cases[] = {
        {"PROJECT x\nFAMILIES 0 0\n", -1, 0, 0},
        {"STARTPROJECT 1.0\nBOGUS\n", -100, 0, 0},
        {"STARTPROJECT 1.0\nSTARTPROPERTIES 0\nENDPROPERTIES\nFAMILY A\n", -5, 0, 0},
        {"STARTPROJECT 1.0\nFAMILIES 1 1\nFAMILY A\nFONT x\n", -100, 1, 0},
        {"STARTPROJECT 1.0\nFAMILIES 1 1\nFAMILY A\nSTYLE 1\nFONT x\nLOCATION a.bdf\nENDFONT\n", 0, 1, 1},
        {"STARTPROJECT 1.0\nFAMILIES 1 0\nENCODING cp1252\n", -100, 0, 0},
    };
    for (const Case& c : cases)
    {
        CRecordingServices services;
        CProjectConverter converter;
        SProjectFileData d;
        EXPECT_EQ(converter.ReadProjectText(c.text, "/p/x.fnp", d), c.result) << c.text;
        EXPECT_EQ(d.families.size(), c.families) << c.text;
        if (!d.families.empty() && !d.families[0].styles.empty()) {
            EXPECT_EQ(d.families[0].styles[0].fonts.size(), c.fonts) << c.text;
        }
        // Every stop and every file without ENDPROJECT shows the message with its line.
        ASSERT_EQ(services.messages.size(), 1u) << c.text;
        EXPECT_EQ(services.messages[0].rfind("An error occured during loading (line ", 0), 0u);
    }
}

TEST(CProjectConverter, HeaderValuesAndFlags)
{
    CRecordingServices services;
    CProjectConverter converter;
    SProjectFileData d;
    const char* text = "STARTPROJECT 1.0\r\nVERSINFO 3.0.1r5\r\nPROJECT  Many   blanks \r\nSTARTPROPERTIES 3\r\n"
                       "COPYRIGHT a\r\nCOPYRIGHT b\r\nCOMMENT c\r\nCOMMENT d\r\nCOMMENTS e\r\nCOMMENTS f\r\n"
                       "ENDPROPERTIES\r\nFAMILIES 1 0\r\nFAMILY F\r\nEXPANDED 1\r\nSTYLE 2\r\nEXPANDED 5\r\n"
                       "ENDPROJECT\r\n";
    ASSERT_EQ(converter.ReadProjectText(text, "/p/x.fnp", d), 0);
    EXPECT_TRUE(services.messages.empty());
    EXPECT_EQ(d.versMajor, 3);
    EXPECT_EQ(d.versMinor, 0);
    EXPECT_EQ(d.versFix, 1);
    EXPECT_EQ(d.versStage, 4);
    EXPECT_EQ(d.versBuild, 5);
    EXPECT_EQ(d.project, "Many blanks");
    EXPECT_EQ(d.properties, (std::vector<std::string>{"COPYRIGHT b", "COMMENT c", "COMMENT d", "COMMENTS f"}));
    ASSERT_EQ(d.families.size(), 1u);
    EXPECT_EQ(d.families[0].expanded, 1);
    EXPECT_EQ(d.families[0].styles[0].expanded, 5);
}

TEST(CProjectConverter, FontFileNamesFromFamilyNamesAreSafe)
{
    struct Case
    {
        const char* in;
        const char* out;
    } cases[] = {{"Alpha Bold", "Alpha Bold"}, {"../../etc/passwd", "_.._etc_passwd"}, {"..", "Untitled"},
                 {"a\\b:c", "a_b_c"}, {"", "Untitled"}, {"x\ny", "x_y"}};
    for (const Case& c : cases)
        EXPECT_EQ(SanitizedFontFileName(c.in), c.out) << c.in;
}

// Texts as an sfnt's names and multi-line fields bring them: line breaks
// never split a line of the file, a comment of several lines becomes as many
// comment lines, and property lines keep their keys whole on the way back.
TEST(CProjectConverter, TextsWithLineBreaksAndPropertyKeysSurviveTheRoundTrip)
{
    const fs::path dir = ScratchDir("project_lines");
    fs::create_directories(dir);
    SProjectFileData d = TwoFamilies(dir);
    d.copyright = "Copyright (c) 2003 by Someone.\nAll rights reserved.\r\n\r\nChanges are in the public domain.";
    d.notice = "A notice\rof two lines";
    d.project = "FAMILIES 9 9\nENDPROJECT";
    d.comments = {"first line\nsecond line", "third"};
    d.properties = {"FOUNDRY_URL https://example.org", "FOUNDRY Acme", "_OWN_NOTE own\nnote", "COMMENT kept",
                    "FOUNDRY_URL https://example.com"};
    d.families[0].name = "Broken\nFamily";
    d.families[0].pclCharset = "0N\r\n";
    d.families[1].styles[0].fonts[0].name = "Beta\nENDFONT";

    CRecordingServices services;
    CProjectConverter converter;
    ASSERT_EQ(converter.WriteProject(dir / "lines.fnp", d), 0);
    const std::string text = ReadFileBytes(dir / "lines.fnp");
    // Line for line, the file is the plain project's.
    const std::string plain = CProjectConverter::FormatProjectText(TwoFamilies(dir), dir / "lines.fnp", "\r\n");
    const auto lines = [](const std::string& t) { return std::count(t.begin(), t.end(), '\n'); };
    // three comment lines for one, five property lines for three
    EXPECT_EQ(lines(text), lines(plain) - 1 + 3 - 3 + 5) << text;
    EXPECT_EQ(std::count(text.begin(), text.end(), '\r'), lines(text)) << text;
    EXPECT_NE(text.find("\r\nCOPYRIGHT Copyright (c) 2003 by Someone. All rights reserved. Changes are in the public "
                        "domain.\r\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("\r\nCOMMENT first line\r\nCOMMENT second line\r\nCOMMENT third\r\n"), std::string::npos)
        << text;
    EXPECT_NE(text.find("\r\nSTARTPROPERTIES 4\r\n"), std::string::npos) << text;

    SProjectFileData back;
    ASSERT_EQ(converter.ReadProject(dir / "lines.fnp", back), 0);
    EXPECT_TRUE(services.messages.empty()) << services.messages[0];
    EXPECT_EQ(back.copyright, "Copyright (c) 2003 by Someone. All rights reserved. Changes are in the public domain.");
    EXPECT_EQ(back.notice, "A notice of two lines");
    EXPECT_EQ(back.project, "FAMILIES 9 9 ENDPROJECT");
    EXPECT_EQ(back.comments, (std::vector<std::string>{"first line", "second line", "third"}));
    // The later FOUNDRY_URL replaces the earlier one; FOUNDRY is a key of its own.
    EXPECT_EQ(back.properties, (std::vector<std::string>{"FOUNDRY Acme", "_OWN_NOTE own note", "COMMENT kept",
                                                         "FOUNDRY_URL https://example.com"}));
    ASSERT_EQ(back.families.size(), 2u);
    EXPECT_EQ(back.families[0].name, "Broken Family");
    EXPECT_EQ(back.families[0].pclCharset, "0N");
    EXPECT_EQ(back.families[1].styles[0].fonts[0].name, "Beta ENDFONT");
    EXPECT_EQ(back.families[1].styles[0].fonts.size(), d.families[1].styles[0].fonts.size());
    EXPECT_EQ(back.families[1].styles[0].fonts[0].path, d.families[1].styles[0].fonts[0].path);
    // What was read is written and read again unchanged.
    ASSERT_EQ(converter.WriteProject(dir / "again.fnp", back), 0);
    EXPECT_EQ(Read(converter, dir / "again.fnp"), back);
    fs::remove_all(dir);
}

// Locations are escaped, three characters for every byte of a name that is
// not ASCII: a font in a folder of Cyrillic names still links from the
// project after a save, also after moving the folder that holds both.
TEST(CProjectConverter, LongEscapedLocationsLinkTheirFonts)
{
    const fs::path root = ScratchDir("project_long_locations");
    const fs::path first = root / "Проекты";
    fs::create_directories(first);
    SProjectFileData d = TwoFamilies(first);
    const fs::path fonts = first / "Растровые шрифты для экрана" / "Кириллица и латиница";
    d.families[0].styles[0].fonts[0].path = fonts / "Растровый шрифт Кириллица шестнадцать пикселей.bdf";
    d.families[0].styles[0].fonts[1].path = fs::path("/usr/share/fonts/X11/misc") / "Растровый шрифт.pcf.gz";
    CProjectConverter converter;
    ASSERT_EQ(converter.WriteProject(first / "long.fnp", d), 0);
    const std::string text = ReadFileBytes(first / "long.fnp");
    const size_t at = text.find("LOCATION %D0%A0");
    ASSERT_NE(at, std::string::npos) << text;
    EXPECT_GT(text.find("\r\n", at) - at, 300u) << text; // longer than a Windows path
    EXPECT_EQ(Read(converter, first / "long.fnp"), d);

    const fs::path moved = root / "Перенесено" / "глубже";
    MoveFolder(first, moved);
    const SProjectFileData after = Read(converter, moved / "long.fnp");
    ASSERT_EQ(after.families.size(), 2u);
    EXPECT_EQ(after.families[0].styles[0].fonts[0].path,
              moved / "Растровые шрифты для экрана" / "Кириллица и латиница" /
                  "Растровый шрифт Кириллица шестнадцать пикселей.bdf");
    fs::remove_all(root);
}
