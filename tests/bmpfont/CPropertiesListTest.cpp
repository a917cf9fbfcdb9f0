/*
 * Tests how BDF property lines pass between text and a CBmpFont. AddPropertyLine on the font's own
 * list sets a field of the font when it knows the key and otherwise keeps the line as text;
 * WriteProperties turns both back into lines. The main check is therefore a round trip: write,
 * read into a fresh font, write again and compare. Two tests also send the lines through outside
 * readers, FreeType and the pair bdftopcf and pcf2bdf, for which MinimalBdf wraps them into a
 * complete font file.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_BDF_H

#include "bmpfont/CBmpFont.h"
#include "bmpfont/CFontDimensions.h"
#include "bmpfont/CPropertiesList.h"
#include "bmpfont/ColorTableArray.h"

namespace
{
std::vector<std::string> Lines(const CPropertiesList& list)
{
    std::vector<std::string> out;
    // Items are numbered from 1, so the loop includes GetCount itself.
    for (int32_t i = 1; i <= list.GetCount(); ++i)
        out.emplace_back(list.GetItem(i));
    return out;
}

std::vector<std::string> FontLines(const CBmpFont& font)
{
    // Writing into a separate list leaves the font's own list, with the lines it keeps as text,
    // untouched.
    CPropertiesList list;
    font.WriteProperties(list);
    return Lines(list);
}

// Compares whole lines, so a line that merely starts with the wanted text does not count.
bool Has(const std::vector<std::string>& lines, const std::string& line)
{
    for (const auto& l : lines)
        if (l == line)
            return true;
    return false;
}

// A font whose records hold a value in every kind of property.
std::unique_ptr<CBmpFont> RichFont()
{
    auto font = std::make_unique<CBmpFont>();
    // A quote inside a value is written doubled. SPACING and SLANT are given in lower case but
    // written in upper case, so tests compare with the lines the font writes, not with these. The
    // last two lines set no field and stay in the font's list.
    for (const char* line : {
             "FAMILY_NAME \"Test \"\"Quoted\"\" Sans\"",
             "FOUNDRY \"Pixmarque\"",
             "COPYRIGHT \"(c) 2026, \"\"Someone\"\"\"",
             "DEFAULT_CHAR 63",
             "CREATION_YEAR 2026",
             "ENC_MODE 1",
             "PCL_TYPEFACE_FAMILY 4101",
             "VENDOR \"PXMQ\"",
             "WEIGHT_NAME \"Bold\"",
             "SLANT \"ri\"",
             "SETWIDTH_NAME \"Condensed\"",
             "ADD_STYLE_NAME \"Sans Serif\"",
             "SPACING \"m\"",
             "WEIGHT 700",
             "FULL_NAME \"Test Sans Bold\"",
             "VERSION \"1.002\"",
             "HI_VERSION 3",
             "LO_VERSION 2",
             "MAC_FONT_STYLE 1",
             "CP_RANGE_1 -2147483647",
             "FONTNAME_REGISTRY \"+XFree86-\"",
             "CHARSET_REGISTRY \"ISO8859\"",
             "CHARSET_ENCODING \"1\"",
             "PITCH_AND_FAMILY 49",
             "BREAK_CHAR 32",
             "PIXEL_SIZE 16",
             "POINT_SIZE 120",
             "FONT_ASCENT 13",
             "FONT_DESCENT 3",
             "RESOLUTION_X 96",
             "RESOLUTION_Y 96",
             "CAP_HEIGHT 11",
             "COMMENT made by a test",
             "MY_OWN_KEY \"kept\"",
         })
        font->GetProperties().AddPropertyLine(line);
    return font;
}

// Returns what the command prints on standard output. An empty result can mean that it could not
// be started or that it printed nothing.
std::string RunCommand(const std::string& command)
{
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    if (!p)
        return out;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0)
        out.append(buf, n);
    pclose(p);
    return out;
}

// A minimal BDF file around property lines.
std::string MinimalBdf(const std::vector<std::string>& properties)
{
    std::ostringstream bdf;
    bdf << "STARTFONT 2.1\nFONT -Pixmarque-Test-Bold-RI-Condensed-Sans-16-120-96-96-M-80-ISO8859-1\n"
        << "SIZE 12 96 96\nFONTBOUNDINGBOX 8 16 0 -3\n";
    // The count comes from the vector itself, so it agrees with the number of property lines that
    // follow.
    bdf << "STARTPROPERTIES " << properties.size() << "\n";
    for (const auto& p : properties)
        bdf << p << "\n";
    bdf << "ENDPROPERTIES\nCHARS 1\nSTARTCHAR A\nENCODING 65\nSWIDTH 500 0\nDWIDTH 8 0\nBBX 8 16 0 -3\nBITMAP\n";
    // Sixteen rows match the height in "BBX 8 16 0 -3", and one byte per row matches the width of
    // 8. The rows alternate, starting with FF.
    for (int i = 0; i < 16; ++i)
        bdf << (i % 2 ? "81\n" : "FF\n");
    bdf << "ENDCHAR\nENDFONT\n";
    return bdf.str();
}

std::filesystem::path TempPath(const char* name)
{
    // The process id keeps test programs running at the same time apart. Within one process the
    // same suffix gives the same path, so each test removes its files at the end.
    return std::filesystem::temp_directory_path() / (std::string("pm_bmpfont_") + std::to_string(getpid()) + name);
}
} // namespace

TEST(CPropertiesList, LineGrammar)
{
    CBmpFont font;
    CPropertiesList& list = font.GetProperties();
    list.AddPropertyLine("FAMILY_NAME \"Courier\"");
    EXPECT_EQ(font.GetNaming().FAMILY_NAME, "Courier");
    // The first and last characters of a text value are taken off whether or not they are quotes,
    // so Courier without quotes becomes "ourie".
    list.AddPropertyLine("FAMILY_NAME Courier");
    EXPECT_EQ(font.GetNaming().FAMILY_NAME, "ourie");
    list.AddPropertyLine("FAMILY_NAME \"\"");
    EXPECT_EQ(font.GetNaming().FAMILY_NAME, "");
    // COMMENT lines may repeat, while another key replaces its earlier line. The replacing line
    // goes to the end, which is why FOO 4 is listed after FOO_BAR 3.
    list.AddPropertyLine("COMMENT one");
    list.AddPropertyLine("COMMENT two");
    list.AddPropertyLine("FOO 1");
    list.AddPropertyLine("FOO 2");
    list.AddPropertyLine("FOO_BAR 3");
    // Whole keys only: FOO replaces FOO, never FOO_BAR.
    list.AddPropertyLine("FOO 4");
    EXPECT_EQ(Lines(list), (std::vector<std::string>{"COMMENT one", "COMMENT two", "FOO_BAR 3", "FOO 4"}));
    EXPECT_EQ(list.FindLine("FOO"), 4);
    // 0 means not found, as lines are numbered from 1. The start of a key is not enough to match
    // it.
    EXPECT_EQ(list.FindLine("FO"), 0);
    list.AddPropertyLine("WEIGHT  700");
    EXPECT_EQ(font.GetStyle().WEIGHT, 700);
    // A blank line and a null pointer add nothing. WEIGHT is not counted either, because it went
    // into the style field, so the count is still 4.
    list.AddPropertyLine("   ");
    list.AddPropertyLine(nullptr);
    EXPECT_EQ(list.GetCount(), 4);
}

TEST(CPropertiesList, CodedValuesAndRegistry)
{
    struct Case
    {
        const char* line;
        const char* written;
    };
    // Known codes come back in upper case, and an unknown SPACING or SLANT code falls back to "P".
    // A value of -1 for DEFAULT_CHAR is written like any other number.
    const Case cases[] = {
        {"SPACING \"m\"", "SPACING \"M\""},
        {"SPACING \"c\"", "SPACING \"C\""},
        {"SPACING \"x\"", "SPACING \"P\""},
        {"SLANT \"ri\"", "SLANT \"RI\""},
        {"SLANT \"whatever\"", "SLANT \"P\""},
        {"DEFAULT_CHAR -1", "DEFAULT_CHAR -1"},
        {"DEFAULT_CHAR 65", "DEFAULT_CHAR 65"},
        {"FONTNAME_REGISTRY \"+ABC-\"", "FONTNAME_REGISTRY \"+ABC-\""},
        {"VENDOR \"say \"\"hi\"\"\"", "VENDOR \"say \"\"hi\"\"\""},
    };
    for (const auto& c : cases)
    {
        CBmpFont font;
        font.GetProperties().AddPropertyLine(c.line);
        // A line the font understands goes into its fields and leaves nothing in the list.
        EXPECT_EQ(font.GetProperties().GetCount(), 0) << c.line;
        EXPECT_TRUE(Has(FontLines(font), c.written)) << c.line;
    }
    // An empty font-name registry writes no line.
    for (const char* line : {"FONTNAME_REGISTRY \"-\"", "FONTNAME_REGISTRY \"\""})
    {
        CBmpFont empty;
        empty.GetProperties().AddPropertyLine(line);
        for (const std::string& l : FontLines(empty))
            EXPECT_EQ(l.find("FONTNAME_REGISTRY"), std::string::npos) << line;
    }
    CBmpFont font;
    font.GetProperties().AddPropertyLine("FONTNAME_REGISTRY \"+ABC-\"");
    // The plus and minus around the registry name are taken off for storing and put back for
    // writing. Doubled quotes are handled likewise: stored single, written double.
    EXPECT_EQ(font.GetFormat().FONTNAME_REGISTRY, "ABC");
    font.GetProperties().AddPropertyLine("VENDOR \"say \"\"hi\"\"\"");
    EXPECT_EQ(font.GetNaming().VENDOR, "say \"hi\"");
}

TEST(CPropertiesList, ColourTableLines)
{
    CBmpFont one;
    one.SetDepth(1);
    for (const auto& l : FontLines(one))
        EXPECT_EQ(l.find("COLOR"), std::string::npos) << l;

    CBmpFont custom;
    custom.SetDepth(8);
    // The argument is the last index, not the number of entries: 3 makes entries 0 to 3, and 0
    // makes a table of one.
    custom.CreateCustomColorTable(3);
    custom.SetCustomColorEntry(0, 0xFFFFFF);
    custom.SetCustomColorEntry(3, 0x102030);
    std::vector<std::string> lines = FontLines(custom);
    EXPECT_TRUE(Has(lines, "CUSTOM_COLOR_TABLE 3"));
    // An entry line holds the index twice, then red, green and blue in hexadecimal. Colour
    // 0x102030 at index 3 becomes "3 3 10 20 30".
    EXPECT_TRUE(Has(lines, "CT_ENTRY \"0 0 ff ff ff\""));
    EXPECT_TRUE(Has(lines, "CT_ENTRY \"3 3 10 20 30\""));

    // Read back into a font of the same depth.
    CBmpFont back;
    // The depth has to be set before the lines are read, because it limits which table sizes are
    // accepted.
    back.SetDepth(8);
    for (const auto& l : lines)
        back.GetProperties().AddPropertyLine(l.c_str());
    EXPECT_EQ(FontLines(back), lines);

    // A table larger than the depth allows is not made; entries outside it are ignored.
    CBmpFont bounded;
    bounded.SetDepth(2);
    // Depth 2 has four colours, so a last index of 3 is accepted below while this one leaves the
    // font without a table.
    bounded.GetProperties().AddPropertyLine("CUSTOM_COLOR_TABLE 2000000000");
    EXPECT_FALSE(bounded.HasCustomColorTable());
    bounded.GetProperties().AddPropertyLine("CUSTOM_COLOR_TABLE 3");
    EXPECT_TRUE(bounded.HasCustomColorTable());
    bounded.GetProperties().AddPropertyLine("CT_ENTRY \"9 9 ff ff ff\"");
    // Entry 3 is still black, which shows that index 9 was dropped and not moved to the last
    // entry.
    EXPECT_EQ(bounded.FormatColorTableEntry(3), "3 3 0 0 0");

    // A table of one entry says so, or its entry could not be read back.
    CBmpFont single;
    single.SetDepth(8);
    single.CreateCustomColorTable(0);
    single.SetCustomColorEntry(0, 0x102030);
    lines = FontLines(single);
    EXPECT_TRUE(Has(lines, "CUSTOM_COLOR_TABLE 0"));
    CBmpFont singleBack;
    singleBack.SetDepth(8);
    for (const auto& l : lines)
        singleBack.GetProperties().AddPropertyLine(l.c_str());
    EXPECT_EQ(FontLines(singleBack), lines);

    // A depth above 8 keeps no entries; the leak checker of the sanitizer
    // build sees the ones that were made for it and lost.
    CBmpFont deep;
    deep.SetDepth(32);
    deep.GetProperties().AddPropertyLine("CUSTOM_COLOR_TABLE 3");
    EXPECT_EQ(deep.GetPixColorTable(), nullptr);
}

TEST(CPropertiesList, KerningPairsByKey)
{
    // The pairs are read while the font has no glyphs yet. They wait until ApplyDeferredKerning,
    // which must run after the glyphs are appended. A glyph is named either by U and its
    // hexadecimal code or by N and its name, with the dot in "f.i" written as %2E.
    CBmpFont font;
    for (const char* line : {"KERNING_PAIR \"U0041 U0056 -2\"", "KERNING_PAIR \"Nf%2Ei U0041 3\"",
                             "KERNING_PAIR \"U0041 Nnowhere 5\"", "KERNING_PAIR \"U0041\""})
        font.GetProperties().AddPropertyLine(line);
    // A name of 5000 characters shows that a long key is matched whole and not cut to a fixed
    // length.
    std::string longKey = "KERNING_PAIR \"N" + std::string(5000, 'x') + " U0041 1\"";
    font.GetProperties().AddPropertyLine(longKey.c_str());
    auto* a = new CGlyph("A.uni0041");
    auto* v = new CGlyph("V.uni0056");
    auto* fi = new CGlyph("f.i");
    auto* x = new CGlyph();
    x->SetName(std::string(5000, 'x').c_str());
    font.AppendGlyph(a);
    font.AppendGlyph(v);
    font.AppendGlyph(fi);
    font.AppendGlyph(x);
    font.ApplyDeferredKerning();
    // Glyphs are numbered from 0 in the order they were appended: A is 0, V is 1, f.i is 2 and the
    // long name is 3.
    EXPECT_EQ(font.GetKerning(0, 1), -2);
    EXPECT_EQ(font.GetKerning(2, 0), 3);
    EXPECT_EQ(font.GetKerning(3, 0), 1);
    // Five lines give three pairs: one names a glyph the font lacks, and another has a single
    // field where three are needed.
    EXPECT_EQ(font.GetGlyphs().GetKerningList().GetCount(true), 3);
    std::vector<std::string> lines = FontLines(font);
    EXPECT_TRUE(Has(lines, "KERNING_PAIR \"U0041 U0056 -2\""));
    EXPECT_TRUE(Has(lines, "KERNING_PAIR \"Nf%2Ei U0041 3\""));
}

TEST(CPropertiesList, WrittenLinesReadBackTheSame)
{
    auto font = RichFont();
    std::vector<std::string> lines = FontLines(*font);
    CBmpFont back;
    for (const auto& l : lines)
        back.GetProperties().AddPropertyLine(l.c_str());
    EXPECT_EQ(FontLines(back), lines);
    // No line has the key FACE_NAME; the value arrives through FULL_NAME.
    EXPECT_EQ(back.GetStyle().FACE_NAME, "Test Sans Bold");
    EXPECT_EQ(font->GetProperties().GetCount(), 2); // the comment and the unknown key
}

TEST(CPropertiesList, FreeTypeReadsOurLines)
{
    auto font = RichFont();
    std::vector<std::string> lines = FontLines(*font);
    std::filesystem::path path = TempPath(".bdf");
    {
        // The inner block closes the stream, so the whole file is on disk before FreeType opens
        // it.
        std::ofstream out(path, std::ios::binary);
        out << MinimalBdf(lines);
    }
    FT_Library lib;
    ASSERT_EQ(FT_Init_FreeType(&lib), 0);
    FT_Face face;
    ASSERT_EQ(FT_New_Face(lib, path.c_str(), 0, &face), 0);
    // Each of our lines as FreeType sees it.
    for (const auto& line : lines)
    {
        std::string key = PropertyKeyOf(line.c_str());
        // The value starts one character after the key, past the single space the font writes
        // between them.
        std::string value = line.substr(key.size() + 1);
        BDF_PropertyRec prop;
        if (key == "KERNING_PAIR" || key == "CT_ENTRY")
            continue; // repeated keys: FreeType keeps one
        ASSERT_EQ(FT_Get_BDF_Property(face, key.c_str(), &prop), 0) << key;
        if (value.front() == '"')
        {
            // FreeType keeps doubled quotes as they are written.
            ASSERT_EQ(prop.type, BDF_PROPERTY_TYPE_ATOM) << key;
            EXPECT_EQ(std::string(prop.u.atom ? prop.u.atom : ""), value.substr(1, value.size() - 2)) << key;
            std::string undoubled = prop.u.atom;
            // The search goes on one character past the quote that was kept. Four quotes in a row
            // thus become two; searching again from the same place would reduce them to one.
            for (size_t at = undoubled.find("\"\""); at != std::string::npos; at = undoubled.find("\"\"", at + 1))
                undoubled.erase(at, 1);
            EXPECT_EQ(undoubled, SetQuotedString(value.c_str())) << key;
        }
        else if (prop.type == BDF_PROPERTY_TYPE_ATOM)
        {
            // Keys FreeType does not know come as text.
            EXPECT_EQ(ParseIntValue(prop.u.atom), ParseIntValue(value.c_str())) << key;
        }
        else
        {
            int32_t expect = ParseIntValue(value.c_str());
            // FreeType's cardinal is unsigned. The cast brings it to the signed type that
            // ParseIntValue's result is kept in, so the two can be compared.
            int32_t got = prop.type == BDF_PROPERTY_TYPE_CARDINAL ? static_cast<int32_t>(prop.u.cardinal)
                                                                  : prop.u.integer;
            EXPECT_EQ(got, expect) << key;
        }
    }
    FT_Done_Face(face);
    FT_Done_FreeType(lib);
    std::filesystem::remove(path);
}

TEST(CPropertiesList, LinesSurviveBdftopcfAndPcf2bdf)
{
    // Both tools must be on the path. If one is missing the test fails rather than being skipped,
    // so the round trip cannot go unchecked unnoticed.
    if (std::system("command -v bdftopcf >/dev/null 2>&1") != 0 ||
        std::system("command -v pcf2bdf >/dev/null 2>&1") != 0)
        GTEST_FAIL() << "bdftopcf or pcf2bdf missing";
    auto font = RichFont();
    std::vector<std::string> lines = FontLines(*font);
    std::filesystem::path bdf = TempPath(".bdf"), pcf = TempPath(".pcf");
    {
        std::ofstream out(bdf, std::ios::binary);
        out << MinimalBdf(lines);
    }
    ASSERT_EQ(std::system(("bdftopcf -o " + pcf.string() + " " + bdf.string()).c_str()), 0);
    // pcf2bdf prints the font on standard output, so no second BDF file is needed, and both
    // temporary files can go before the text is parsed.
    std::string text = RunCommand("pcf2bdf " + pcf.string());
    std::filesystem::remove(bdf);
    std::filesystem::remove(pcf);
    // The property section, parsed into a fresh font, writes our lines again.
    CBmpFont back;
    std::istringstream in(text);
    std::string line;
    bool inside = false;
    while (std::getline(in, line))
    {
        // rfind with position 0 tests for a prefix. The STARTPROPERTIES line only sets the flag
        // and is not passed on as a property itself.
        if (line.rfind("STARTPROPERTIES", 0) == 0)
            inside = true;
        else if (line.rfind("ENDPROPERTIES", 0) == 0)
            break;
        else if (inside)
            back.GetProperties().AddPropertyLine(line.c_str());
    }
    // Fails if the output had no property section, for example because it was empty.
    ASSERT_TRUE(inside);
    std::vector<std::string> again = FontLines(back);
    // Each written line has to be present, but further lines or a different order are accepted.
    for (const auto& l : lines)
        EXPECT_TRUE(Has(again, l)) << l;
}
