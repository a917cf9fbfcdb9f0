// Windows font sets and resource files: the resource table layout, what
// wrestool and FreeType find in the sets we write, sets and DLLs made by
// FontForge and mingw windres, and damaged executables.
#include <gtest/gtest.h>

#include <regex>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_WINFONTS_H

#include "formats/CFNTConverter.h"
#include "formats/CFONConverter.h"
#include "formats/CWinFontResource.h"
#include "formats/CWinResTable.h"
#include "tests/formats/FormatsTestUtil.h"
#include "tests/formats/WinFontsTestSupport.h"

using namespace winfonts;

namespace
{

fs::path Fixture(const std::string& name) { return fs::path(PM_TEST_DATA) / "formats" / name; }

// The iterator copy turns each char into a uint8_t modulo 256, so a byte 0xAB comes out as 0xAB
// even where char is signed and held it as -85.
std::vector<uint8_t> Bytes(const fs::path& p)
{
    const std::string s = ReadFileBytes(p);
    return std::vector<uint8_t>(s.begin(), s.end());
}

// A code the font lacks gives a default SInk rather than a failure, so two fonts that both lack it
// compare equal. The FontForge test therefore checks FindByUnicode itself before it compares.
SInk InkOfCode(const CBmpFont& font, uint16_t unicode)
{
    const GlyphIndexEx at = font.FindByUnicode(unicode);
    return at.glyph >= 0 ? InkOf(*font.GetGlyph(at.glyph)) : SInk{};
}

// Returns what the command prints on standard output. Its error output and exit status are
// dropped, and a pipe that cannot be opened gives an empty string, so a failed command shows up
// only as missing text.
std::string Capture(const std::string& cmd)
{
    std::string out;
    if (FILE* p = popen((cmd + " 2>/dev/null").c_str(), "r"))
    {
        char buffer[512];
        // fgets takes at most 511 characters at a time; a longer line arrives in pieces that the
        // appends join again.
        while (fgets(buffer, sizeof buffer, p))
            out += buffer;
        pclose(p);
    }
    return out;
}

// "type/name" of each resource wrestool lists.
std::vector<std::string> WrestoolList(const fs::path& file)
{
    std::vector<std::string> out;
    const std::string text = Capture("wrestool -l '" + file.string() + "'");
    // Group 2 is an optional opening quote and the back-reference asks for the same at the end, so
    // quoted names and bare numbers both lose their decoration: --type=7 --name='FONTDIR' gives
    // "7/FONTDIR" and --type=8 --name=1 gives "8/1".
    static const std::regex line("--type=(\\d+) --name=('?)([^' ]+)\\2");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), line); it != std::sregex_iterator(); ++it)
        out.push_back((*it)[1].str() + "/" + (*it)[3].str());
    return out;
}

// The members hold plain pointers into the other three vectors, so the struct must outlive every
// use of them, and namings and styles must not grow once members is filled.
struct SThreeFonts
{
    std::vector<std::unique_ptr<CBmpFont>> fonts;
    std::vector<SFontNamingInfo> namings;
    std::vector<CStyleInfo> styles;
    std::vector<SFonMember> members;
};

// Three fonts of two families; the family and style records differ from the fonts' own.
void MakeThree(SThreeFonts& s)
{
    const char* families[] = {"Alpha", "Alpha", "Beta"};
    for (int i = 0; i < 3; ++i)
    {
        // The font's own family is "unused", so any reader that reports this name has taken it
        // from the font and not from the member's naming record.
        auto font = SampleFont("unused");
        // Each font gets its own resolution and ascent, so a mix-up in their order shows: font 2
        // has 92 by 102 and an ascent of 9.
        font->GetDimensions().SetResolution(static_cast<int16_t>(90 + i), static_cast<int16_t>(100 + i));
        font->GetDimensions().FONT_ASCENT = 7 + i;
        s.fonts.push_back(std::move(font));
        SFontNamingInfo naming = s.fonts.back()->GetNaming();
        naming.FAMILY_NAME = families[i];
        s.namings.push_back(naming);
        CStyleInfo style;
        // The relative weight is a tenth of the weight in the font header: 70 is read back by
        // FreeType as 700, and 40 as 400.
        style.SetRelativeWeight(i == 1 ? 70 : 40);
        s.styles.push_back(style);
    }
    // A second loop, because push_back in the first may move the namings and styles; an address
    // taken there could dangle after the next font is added.
    for (int i = 0; i < 3; ++i)
    {
        SFonMember m;
        m.name = std::string("font ") + std::to_string(i);
        m.font = s.fonts[static_cast<size_t>(i)].get();
        m.naming = &s.namings[static_cast<size_t>(i)];
        m.style = &s.styles[static_cast<size_t>(i)];
        s.members.push_back(m);
    }
}


} // namespace

// The sums spell out the layout: 2 bytes of alignment shift, 8 for each type, 12 for each
// resource, 2 that end the types, then the strings. The high bit in 0x8007 and 0x8008 marks a
// numeric type, so reading back asks for 7 and 8.
TEST(CWinResTable, ResourceTableSizesFollowTheLayout)
{
    CWinResTable table;
    table.AddNamedResource(0x8007, "FONTDIR", 0x0C50, std::make_unique<CWinFontDirResource>(3));
    for (uint16_t id = 1; id <= 3; ++id)
        table.AddNumberedResource(0x8008, id, 0x1C30, std::make_unique<CWinUnknownResource>());
    uint32_t names = 0;
    EXPECT_EQ(table.ComputeResourceTableSize(names), 2u + 8 + 12 + 8 + 3 * 12 + 2 + 8);
    EXPECT_EQ(table.ComputeResourceTableSize(names), 76u);
    // The argument returns where the strings start inside the table. Here that is 68, and
    // "FONTDIR" with its length byte fills the remaining 8 of the 76 bytes.
    EXPECT_EQ(names, 2u + 8 + 12 + 8 + 36 + 2);

    // A resident name of 8 characters takes 10 bytes; a resource of 100 bytes
    // has length 7 and 12 bytes of padding after it.
    CWinResTable one;
    std::vector<uint8_t> hundred(100, 0xAB);
    one.AddNumberedResource(0x8008, 1, 0x1C30, std::make_unique<CWinUnknownResource>(hundred.data(), hundred.size()));
    one.AddResidentName("FONMAKER");
    one.AddNonResidentName("x");
    const std::vector<uint8_t> file = one.WriteNeFile();
    const uint32_t r = one.ComputeResourceTableSize(names);
    EXPECT_EQ(r, 2u + 8 + 12 + 2 + 1 + 1);
    // These header fields count from the NE header at 128, and the resource table lies 64 bytes
    // after it, at 192. With r = 26 the resident names are at 90 and the entry table at 100.
    EXPECT_EQ(LE16(file, 128 + 38), 64 + r);          // resident names
    EXPECT_EQ(LE16(file, 128 + 4), 64 + r + 10);      // entry table after 10 bytes of names
    EXPECT_EQ(LE16(file, 192 + 2 + 8 + 2), 7);        // length in units of 16
    // The entry holds its offset in units of 16 bytes, like the length, so the shift by 4 gives
    // the position in the file. The entry itself follows the 2-byte shift and the 8-byte type
    // record.
    const uint32_t dataAt = static_cast<uint32_t>(LE16(file, 192 + 2 + 8)) << 4;
    ASSERT_EQ(file.size(), dataAt + 112u);
    EXPECT_EQ(file[dataAt + 99], 0xAB);
    EXPECT_EQ(std::count(file.begin() + dataAt + 100, file.end(), 0), 12);

    // Read back: one FONT entry where it was written.
    CWinResTable back(file.data(), file.size());
    ASSERT_TRUE(back.IsValid());
    ASSERT_EQ(back.CountResources(8), 1);
    EXPECT_EQ(back.GetTypes()[0].entries[0].offset, dataAt);
    std::string name;
    EXPECT_TRUE(back.GetNonResidentName(1, name));
    EXPECT_EQ(name, "x");
    EXPECT_EQ(back.GetResidentNames(), std::vector<std::string>{"FONMAKER"});
}

// One set is checked by three readers in turn: wrestool for the raw resources, FreeType for the
// header fields, and ReadFonts for the way back. Family and weight must come from the members'
// records, resolution and ascent from the fonts.
TEST(CFONConverter, WrestoolAndFreeTypeReadTheSetsWeWrite)
{
    SThreeFonts three;
    MakeThree(three);
    const fs::path dir = ScratchDir("fon_write");
    const fs::path file = dir / "set.fon";
    CFONConverter converter;
    ASSERT_EQ(converter.WriteFonts(file, "Sample", three.members), 0) << converter.GetLastError();

    // FONT resources numbered 1..3 and the named directory.
    EXPECT_TRUE(HaveTool("wrestool")) << "wrestool (icoutils) is needed";
    // A machine without wrestool fails the test here but does not end it, so the FreeType and
    // read-back checks below still run.
    if (HaveTool("wrestool"))
    {
        EXPECT_EQ(WrestoolList(file), (std::vector<std::string>{"7/FONTDIR", "8/1", "8/2", "8/3"}));
        // The second FONT resource holds exactly the second font's resource.
        const fs::path extracted = dir / "two.fnt";
        ASSERT_TRUE(RunCommand("wrestool -x --raw --type=8 --name=2 -o '" + extracted.string() + "' '" +
                               file.string() + "'"));
        std::vector<uint8_t> expected;
        BuildFntResource(*three.fonts[1], &three.namings[1], &three.styles[1])->Write(expected);
        std::vector<uint8_t> got = Bytes(extracted);
        // Checked before the resize, which would otherwise fill a short result with zeros and
        // could hide a missing tail.
        ASSERT_GE(got.size(), expected.size());
        got.resize(expected.size()); // the resource is padded to 16 bytes in the file
        EXPECT_EQ(got, expected);
    }
    else
        ADD_FAILURE() << "wrestool (icoutils) is not installed";

    FT_Face face = nullptr;
    ASSERT_EQ(FT_New_Face(FreeTypeLibrary(), file.c_str(), 0, &face), 0);
    EXPECT_EQ(face->num_faces, 3);
    FT_Done_Face(face);
    const char* families[] = {"Alpha", "Alpha", "Beta"};
    for (int i = 0; i < 3; ++i)
    {
        ASSERT_EQ(FT_New_Face(FreeTypeLibrary(), file.c_str(), i, &face), 0);
        FT_WinFNT_HeaderRec h;
        ASSERT_EQ(FT_Get_WinFNT_Header(face, &h), 0);
        EXPECT_STREQ(face->family_name, families[i]);
        EXPECT_EQ(h.weight, i == 1 ? 700 : 400);
        EXPECT_EQ(h.ascent, 7 + i);
        EXPECT_EQ(h.vertical_resolution, 100 + i);
        FT_Done_Face(face);
    }
    // The fonts themselves are not changed by the family records.
    EXPECT_EQ(three.fonts[0]->GetNaming().FAMILY_NAME, "unused");

    // Read back: the project name and the three fonts.
    std::string project = "before";
    std::vector<SFonFont> fonts;
    ASSERT_EQ(converter.ReadFonts(file, project, fonts), 0);
    EXPECT_EQ(project, "Sample");
    ASSERT_EQ(fonts.size(), 3u);
    for (int i = 0; i < 3; ++i)
    {
        const SFonFont& f = fonts[static_cast<size_t>(i)];
        EXPECT_EQ(f.index, i);
        EXPECT_EQ(f.naming.FAMILY_NAME, families[i]);
        // The weight of 700 comes back as style value 1, the weight of 400 as 0.
        EXPECT_EQ(f.style.MAC_FONT_STYLE, i == 1 ? 1 : 0);
        ASSERT_TRUE(f.font);
        for (uint16_t code : {0x41, 0x58, 0x67})
            EXPECT_EQ(InkOfCode(*f.font, code), InkOfCode(*three.fonts[static_cast<size_t>(i)], code));
    }
    fs::remove_all(dir);
}

// Skipped members must leave no gap in the numbering. The list becomes Alpha, Vector, Alpha, Beta,
// Gone; "Beta" stands fourth in it but is resource 3, because only members that are written count.
TEST(CFONConverter, OutlineAndUnloadableFontsAreSkippedWithAMessage)
{
    SThreeFonts three;
    MakeThree(three);
    SFonMember outline;
    outline.name = "Vector";
    outline.outline = true;
    three.members.insert(three.members.begin() + 1, outline);
    SFonMember missing;
    missing.name = "Gone";
    three.members.push_back(missing);
    CRecordingServices services;
    CFONConverter converter;
    const std::vector<uint8_t> set = converter.BuildFontSet("P", three.members);
    CWinResTable table(set.data(), set.size());
    ASSERT_TRUE(table.IsValid());
    EXPECT_EQ(table.CountResources(8), 3);
    std::unique_ptr<CWinResource> dir = table.LoadResource(7, 0);
    auto* fontDir = dynamic_cast<CWinFontDirResource*>(dir.get());
    ASSERT_TRUE(fontDir);
    ASSERT_EQ(fontDir->mEntries.size(), 3u);
    EXPECT_EQ(fontDir->mEntries[2].number, 3);
    EXPECT_EQ(fontDir->mEntries[2].faceName, "Beta");
    // Nothing to write gives an empty set.
    EXPECT_TRUE(converter.BuildFontSet("P", {outline}).empty());
    const fs::path dir2 = ScratchDir("fon_empty");
    // With no font left to write, WriteFonts returns -50 and creates no file, rather than leaving
    // an empty one behind.
    EXPECT_EQ(converter.WriteFonts(dir2 / "none.fon", "P", {outline}), -50);
    EXPECT_FALSE(fs::exists(dir2 / "none.fon"));
    fs::remove_all(dir2);
}

// The project name is the text after the first colon without its leading spaces, so "Big: Set"
// keeps its own colon. A description without a colon is taken whole.
TEST(CFONConverter, DescriptionsGiveTheProjectName)
{
    struct Case
    {
        const char* description;
        const char* project;
    } cases[] = {
        {"FONTRES 100, 96, 96 :   Sample", "Sample"},
        {"FONTRES 100, 120, 120 : Big: Set", "Big: Set"},
        {"FONTRES 100 no colon", "FONTRES 100 no colon"},
        {"Bitmap fonts made elsewhere", "Bitmap fonts made elsewhere"},
    };
    auto font = SampleFont();
    for (const Case& c : cases)
    {
        CWinResTable table;
        table.AddNumberedResource(0x8008, 1, 0x1C30, BuildFntResource(*font));
        table.AddNonResidentName(c.description);
        table.AddResidentName("FONMAKER");
        const std::vector<uint8_t> file = table.WriteNeFile();
        CFONConverter converter;
        std::string project = "unchanged";
        std::vector<SFonFont> fonts;
        ASSERT_EQ(converter.ReadFontsFromMemory(file.data(), file.size(), project, fonts), 0) << c.description;
        EXPECT_EQ(project, c.project);
        EXPECT_EQ(fonts.size(), 1u);
    }
}

// Every character both readers know must have the same ink. The set goes through CFONConverter and
// the bare .fnt files through CFNTConverter, and both end in the same comparison.
TEST(CFONConverter, FontForgeSetsAndFilesReadAsFreeTypeReadsThem)
{
    struct Case
    {
        const char* file;
        bool set;
    } cases[] = {{"fon/ff-5x7.fon", true}, {"fnt/ff-5x7.fnt", false}, {"fnt/ff-6x10.fnt", false}};
    for (const Case& c : cases)
    {
        const fs::path path = Fixture(c.file);
        std::unique_ptr<CBmpFont> ours;
        if (c.set)
        {
            CFONConverter converter;
            EXPECT_TRUE(converter.IdentifyFile(path));
            std::string project;
            std::vector<SFonFont> fonts;
            ASSERT_EQ(converter.ReadFonts(path, project, fonts), 0);
            ASSERT_EQ(fonts.size(), 1u);
            ours = std::move(fonts[0].font);
        }
        else
        {
            CFNTConverter converter;
            EXPECT_TRUE(converter.RecognizeFile(path));
            ours.reset(converter.ImportPath(path));
        }
        ASSERT_TRUE(ours) << c.file;
        FT_Face face = nullptr;
        ASSERT_EQ(FT_New_Face(FreeTypeLibrary(), path.c_str(), 0, &face), 0);
        FT_WinFNT_HeaderRec h;
        ASSERT_EQ(FT_Get_WinFNT_Header(face, &h), 0);
        // The header was copied into h, so the face can be released before the loop uses the
        // character range.
        FT_Done_Face(face);
        SFreeTypeFont ft;
        ASSERT_TRUE(LoadWithFreeType(path, ft));
        int compared = 0;
        for (int code = h.first_char; code <= h.last_char; ++code)
        {
            // FreeType keeps glyph 0 for the default character, so the font's first character is
            // glyph 1: with a first_char of 32, code 65 is glyph 34.
            const size_t gi = static_cast<size_t>(code - h.first_char + 1);
            const uint16_t unicode = ours->GetNaming().CodeToUnicode(code);
            if (gi >= ft.glyphs.size() || ours->FindByUnicode(unicode).glyph < 0)
                continue;
            EXPECT_EQ(InkOfCode(*ours, unicode), ft.glyphs[gi]) << c.file << " code " << code;
            ++compared;
        }
        // The loop skips codes that either side lacks. Without this floor a reader that found
        // hardly any glyphs would pass.
        EXPECT_GT(compared, 150) << c.file;
    }
}

// The fonts must come back in the order of the two source files, each equal to what CFNTConverter
// reads from its .fnt. Code 0xE9 also covers the half of the code page above ASCII.
TEST(CFONConverter, WindresResourceDllReadsItsTwoFonts)
{
    const fs::path dll = Fixture("fon/windres-fonts.dll");
    CFONConverter converter;
    EXPECT_TRUE(converter.IdentifyFile(dll));
    std::string project = "kept";
    std::vector<SFonFont> fonts;
    ASSERT_EQ(converter.ReadFonts(dll, project, fonts), 0);
    EXPECT_EQ(project, "kept"); // a DLL has no description
    ASSERT_EQ(fonts.size(), 2u);
    const char* sources[] = {"fnt/ff-5x7.fnt", "fnt/ff-6x10.fnt"};
    for (size_t i = 0; i < 2; ++i)
    {
        CFNTConverter fnt;
        std::unique_ptr<CBmpFont> direct(fnt.ImportPath(Fixture(sources[i])));
        ASSERT_TRUE(direct && fonts[i].font);
        EXPECT_EQ(fonts[i].font->GetGlyphCount(), direct->GetGlyphCount());
        for (uint16_t code : {0x41, 0x67, 0xE9})
            EXPECT_EQ(InkOfCode(*fonts[i].font, code), InkOfCode(*direct, code)) << i << " " << code;
    }
}

TEST(CWinResTable, DamagedExecutablesAreNotValid)
{
    auto font = SampleFont();
    CWinResTable table;
    table.AddNamedResource(0x8007, "FONTDIR", 0x0C50, std::make_unique<CWinFontDirResource>(1));
    table.AddNumberedResource(0x8008, 1, 0x1C30, BuildFntResource(*font));
    table.AddNonResidentName("FONTRES 100, 96, 96 : T");
    table.AddResidentName("FONMAKER");
    const std::vector<uint8_t> good = table.WriteNeFile();
    const std::vector<uint8_t> pe = Bytes(Fixture("fon/windres-fonts.dll"));
    // Offset 0x3C of the DOS header holds the position of the PE header, from which the PE cases
    // below count.
    const uint32_t peAt = LE32(pe, 0x3C);
    // Each case overwrites one 16-bit little-endian value. The "as written" and "PE as made" rows
    // put back the MZ mark that is already there and serve as controls. Type 0x0007 lacks the
    // numeric bit, so it is a named type and the directory is no longer counted. Resources are
    // directory 2 of a PE file, so a count of 2 leaves them out; the last row changes the high
    // half of the third section's virtual address.
    struct Case
    {
        const char* what;
        bool usePe;
        size_t at;
        uint16_t value;
        bool valid;
        int fonts;
        int dirs;
    } cases[] = {
        {"as written", false, 0, 0x5A4D, true, 1, 1},
        {"no MZ", false, 0, 0x4142, false, 0, 0},
        {"other signature", false, 128, 0x5858, false, 0, 0},
        {"LE read as NE", false, 128, 0x454C, true, 1, 1},
        {"resource table past the file", false, 128 + 36, 0xFFF0, false, 0, 0},
        {"alignment shift 40", false, 192, 40, false, 0, 0},
        {"named type skipped", false, 194, 0x0007, true, 1, 0},
        {"record count beyond the table", false, 194 + 2, 0xFFFF, false, 0, 0},
        {"PE as made", true, 0, 0x5A4D, true, 2, 1},
        {"PE with two directories", true, peAt + 24 + 108, 2, false, 0, 0},
        {"PE resource section moved away", true, peAt + 24 + 240 + 2 * 40 + 14, 0xFFFF, false, 0, 0},
    };
    for (const Case& c : cases)
    {
        // A fresh copy for each case, so that no damage carries over to the next. Counting must
        // also work on a table that is not valid, and gives 0 there.
        std::vector<uint8_t> bytes = c.usePe ? pe : good;
        Put16(bytes, c.at, c.value);
        CWinResTable read(bytes.data(), bytes.size());
        EXPECT_EQ(read.IsValid(), c.valid) << c.what;
        EXPECT_EQ(read.CountResources(8), c.fonts) << c.what;
        EXPECT_EQ(read.CountResources(7), c.dirs) << c.what;
    }
    // A FONT entry reaching past the file gives no resource.
    std::vector<uint8_t> cut = good;
    // The font was added last, so its data ends the file. Padding is at most 15 bytes, so cutting
    // 40 takes real data while the resource table stays whole and the file still counts as valid.
    cut.resize(cut.size() - 40);
    CWinResTable shorter(cut.data(), cut.size());
    ASSERT_TRUE(shorter.IsValid());
    EXPECT_EQ(shorter.LoadResource(8, 0), nullptr);
    // An index past the last FONT entry gives null too, just like an entry whose data is cut off.
    EXPECT_EQ(shorter.LoadResource(8, 5), nullptr);
}
