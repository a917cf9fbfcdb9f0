// Names, metrics and encoding slots of sfnt fonts against fontTools' reading.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <sstream>
#include <vector>

#include "OpenTypeTestSupport.h"
#include "outline/engine/GLYPH.h"
#include "outline/font/CODEPAGE.h"
#include "outline/files/PfmFile.h"
#include "outline/font/FONT.h"
#include "outline/font/METRICSFILE.h"
#include "outline/opentype/OpenTypeImport.h"
#include "outline/opentype/TTFontValues.h"
#include "sfnt/TTF.h"
#include "sfnt/TTF_FILE.h"
#include "sfnt/kernTABLE.h"

using namespace ottest;

namespace {

// Reads the whole file and imports it from memory. Failures are recorded with EXPECT and the font
// is returned regardless, so a caller gets a non-null pointer even after a failed import. The
// bytes and the stream end with this call, while the font lives on.
std::unique_ptr<FONT> ImportFile(const std::filesystem::path& path, int32_t options = 0)
{
    const std::vector<uint8_t> bytes = ReadFile(path);
    EXPECT_FALSE(bytes.empty()) << path;
    TTF_FILE_RAM stream(static_cast<const void*>(bytes.data()), int64_t(bytes.size()));
    OTF_READER reader;
    auto font = std::make_unique<FONT>(1);
    EXPECT_EQ(ImportOpenTypeFont(reader, &stream, font.get(), options), 0) << path;
    return font;
}

// Backslashes, line feeds and carriage returns as the values tool writes them.
std::string Escaped(const std::string& s)
{
    // The tool prints one value per line, so a line feed inside a name has to become two
    // characters, a backslash and an n. The backslash itself is doubled to keep the two cases
    // apart.
    std::string out;
    for (char c : s)
        out += c == '\\' ? "\\\\" : c == '\n' ? "\\n" : c == '\r' ? "\\r" : std::string(1, c);
    return out;
}

using Values = std::map<std::string, std::string>;

// The tool's "key value" lines per font; slots under "slot N".
std::map<std::string, Values> FontToolsValues(const std::vector<std::filesystem::path>& paths)
{
    // One process reads all the fonts given. Its "font" lines carry the paths back, and callers
    // look their fonts up by the same path strings.
    std::string command = std::string(kPython) + " " + ToolScript("outline_font_values.py") + " values";
    for (const auto& path : paths)
        command += " " + Quote(path);
    std::string out;
    EXPECT_EQ(RunCommand(command, &out), 0);
    std::map<std::string, Values> fonts;
    // Points at the entry of the font being read. std::map keeps its elements in place while
    // others are added, so the pointer stays valid. Lines before the first "font" line are
    // dropped.
    Values* values = nullptr;
    std::istringstream in(out);
    std::string line;
    while (std::getline(in, line)) {
        // The key ends at the first space, except that a slot's key includes its number: "slot 65
        // A" is split at the second space into key "slot 65" and value "A". A line without a space
        // is a key with an empty value.
        size_t space = line.find(' ');
        if (line.rfind("slot ", 0) == 0)
            space = line.find(' ', 5);
        const std::string key = line.substr(0, space), value = space == std::string::npos ? "" : line.substr(space + 1);
        if (key == "font")
            values = &fonts[value];
        else if (values)
            (*values)[key] = value;
    }
    return fonts;
}

// Writes decimal numbers with one space between them: {2, 11, 6} gives "2 11 6". std::to_string
// takes byte elements as integers, so they come out as numbers and not as characters.
template <class Array>
std::string Joined(const Array& values)
{
    std::string out;
    for (const auto& v : values)
        out += (out.empty() ? "" : " ") + std::to_string(v);
    return out;
}

std::string Hex(const uint8_t* bytes, size_t n)
{
    std::string out;
    // Room for two digits and the terminating zero that snprintf adds.
    char two[3];
    for (size_t i = 0; i < n; ++i) {
        std::snprintf(two, sizeof two, "%02x", bytes[i]);
        out += two;
    }
    return out;
}

// The DejaVu Sans and Serif faces and every URW base font.
std::vector<std::filesystem::path> RealFonts()
{
    std::vector<std::filesystem::path> fonts;
    for (const char* dir : {"/usr/share/fonts/truetype/dejavu", "/usr/share/fonts/opentype/urw-base35"}) {
        // With an error code passed in, a directory that cannot be opened does not throw: the
        // iterator starts at its end, the loop body is skipped, and the check after the loop
        // reports the directory.
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(dir, error)) {
            const std::string file = entry.path().filename().string();
            // The prefix "DejaVuSans" also fits the Mono faces, so those are taken out by name.
            if (file.rfind("DejaVuSerif", 0) == 0 || (file.rfind("DejaVuSans", 0) == 0 && file.find("Mono") == std::string::npos) ||
                entry.path().extension() == ".otf")
                fonts.push_back(entry.path());
        }
        EXPECT_FALSE(error) << dir;
    }
    // Directory order is unspecified; sorting gives the fonts the same order in every run.
    std::sort(fonts.begin(), fonts.end());
    return fonts;
}

// Compares an imported font with the tool's values for it, mostly as text. The map is not const
// because operator[] adds an empty string for a missing key, so a name the tool did not print is
// expected to be empty in the font too. An ASSERT that fails in here ends this function alone, and
// the caller goes on to its next font.
void ExpectValuesEqual(const FONT& font, Values& theirs)
{
    const FONTINFO& info = font.info;
    const TTINFO& tt = font.tt;
    // Name table ids beside the fields that hold them. Id 15 is reserved in the format, hence the
    // gap.
    const std::pair<int, const std::string*> names[] = {
        {0, &info.copyright},       {1, &info.familyName},          {2, &info.styleName},   {3, &info.uniqueFontId},
        {4, &info.fullName},        {5, &info.versionString},       {6, &info.fontName},    {7, &info.trademark},
        {8, &info.manufacturer},    {9, &info.designer},            {10, &info.notice},     {11, &info.vendorUrl},
        {12, &info.designerUrl},    {13, &info.license},            {14, &info.licenseUrl}, {16, &info.preferredFamily},
        {17, &info.preferredStyle}, {18, &info.compatibleFullName}, {19, &info.sampleText},
    };
    for (const auto& [id, field] : names)
        EXPECT_EQ(Escaped(*field), theirs["name" + std::to_string(id)]) << "name id " << id;
    EXPECT_EQ(info.menuName, info.familyName);
    EXPECT_EQ(std::to_string(info.weightClass), theirs["weight"]);
    EXPECT_EQ(std::to_string(tt.weightClass), theirs["weight"]);
    EXPECT_EQ(std::to_string(tt.widthClass), theirs["width"]);
    EXPECT_EQ(std::to_string(info.styleFlags), theirs["fsSelection"]);
    EXPECT_EQ(std::to_string(tt.extraValue), theirs["fsSelection"]);
    EXPECT_EQ(Joined(info.panose), theirs["panose"]);
    EXPECT_EQ(Joined(tt.panose), theirs["panose"]);
    char italic[32];
    // The comparison is of text, so the angle needs the same six decimals as the tool's, such as
    // "-12.000000".
    std::snprintf(italic, sizeof italic, "%.6f", info.italicAngle);
    EXPECT_EQ(italic, theirs["italic"]);
    EXPECT_EQ(std::to_string(info.underlineThickness), theirs["uthick"]);
    EXPECT_EQ(std::to_string(info.underlinePosition), theirs["upos"]);
    const MASTERVALUES& v = font.masterValues[0];
    EXPECT_EQ(std::to_string(v.ascender), theirs["typoAsc"]);
    EXPECT_EQ(std::to_string(v.descender), theirs["typoDesc"]);
    EXPECT_EQ(Joined(std::array<int32_t, 3>{tt.typoAscender, tt.typoDescender, tt.typoLineGap}),
              theirs["typoAsc"] + " " + theirs["typoDesc"] + " " + theirs["typoGap"]);
    EXPECT_EQ(std::to_string(tt.winAscent), theirs["winAsc"]);
    EXPECT_EQ(std::to_string(tt.winDescent), theirs["winDesc"]);
    // scaledValue holds the average width with its sign turned: a width of 1038 is kept as -1038.
    EXPECT_EQ(std::to_string(-tt.scaledValue), theirs["avgWidth"]);
    EXPECT_EQ(Joined(tt.os2), theirs["os2"]);
    // The font keeps the Unicode ranges as 16 bytes, low byte first in each group of four. They
    // are put back into four 32-bit words here: byte 5, for example, goes into ranges[1] shifted
    // left by 8.
    std::array<uint32_t, 4> ranges{};
    for (size_t i = 0; i < 16; ++i)
        ranges[i / 4] |= uint32_t{tt.unicodeRanges[i]} << (8 * (i % 4));
    EXPECT_EQ(Joined(ranges), theirs["unicodeRanges"]);
    EXPECT_EQ(Joined(std::array<uint32_t, 2>{uint32_t(tt.codePageRanges[0]), uint32_t(tt.codePageRanges[1])}),
              theirs["codePageRanges"]);
    // The id may fill its four characters with no zero after them, so strnlen bounds the length at
    // four.
    EXPECT_EQ(std::string(info.vendorId.data(), strnlen(info.vendorId.data(), 4)), theirs["vendor"]);
    EXPECT_EQ(std::to_string(tt.ascender) + " " + std::to_string(tt.descender) + " " + std::to_string(tt.lineGap),
              theirs["hheaAsc"] + " " + theirs["hheaDesc"] + " " + theirs["hheaGap"]);
    EXPECT_EQ(std::to_string(tt.macStyle), theirs["macStyle"]);
    // The font is bold when fsSelection says so.
    EXPECT_EQ(font.masterValues[0].forceBold, (std::stoi(theirs["fsSelection"]) >> 5) & 1);
    EXPECT_EQ(std::to_string(info.versionMajor) + " " + std::to_string(info.versionMinor), theirs["revision"]);
    EXPECT_EQ(std::to_string(info.copyrightYear), theirs["year"]);
    // count looks the key up without adding it, as operator[] would. The presence of "xheight"
    // decides for both heights.
    if (theirs.count("xheight")) {
        EXPECT_EQ(std::to_string(v.xHeight), theirs["xheight"]);
        EXPECT_EQ(std::to_string(v.capHeight), theirs["capheight"]);
    } else {
        // Measured from the glyphs when OS/2 does not give them.
        EXPECT_GT(v.xHeight, 0);
        // The tool gives no value to compare with here, so the checks are just that the heights
        // are positive and that capitals stand higher than the x.
        EXPECT_GT(v.capHeight, v.xHeight);
    }
    if (theirs["pclt"] == "none") {
        EXPECT_EQ(font.extraByte, 0);
    } else {
        // extraByte says whether font.extra is filled. Its fields are joined into one line in the
        // tool's order: the number, the shorts, three byte blocks in hex and then the single
        // bytes.
        EXPECT_EQ(font.extraByte, 1);
        const FONTEXTRA& e = font.extra;
        EXPECT_EQ(std::to_string(uint32_t(e.value)) + " " + Joined(e.shorts) + " " + Hex(e.block16.data(), 16) + " " +
                      Hex(e.block8.data(), 8) + " " + Hex(e.block6.data(), 6) + " " + Joined(e.bytes),
                  theirs["pclt"]);
    }
    // Glyph names: post's (the format's standard names included), else the CFF charset's.
    std::istringstream order(theirs["glyphs"]);
    int32_t index = 0;
    // The tool's list is in glyph order. A glyph missing from our font stops at the ASSERT, and a
    // surplus one shows when index is compared with the glyph count after the loop.
    for (std::string name; order >> name; ++index) {
        const GLYPH* g = font.GetGlyph(index);
        ASSERT_NE(g, nullptr) << index;
        EXPECT_STREQ(g->name, name.c_str()) << "glyph " << index;
    }
    EXPECT_EQ(index, font.GetGlyphCount());
    EXPECT_EQ(font.defaultGlyphName.empty() ? "-" : font.defaultGlyphName, theirs["default"]);
    ASSERT_TRUE(font.encoding);
    for (int32_t slot = 0; slot < 256; ++slot) {
        const std::string& expected = theirs["slot " + std::to_string(slot)];
        char empty[16];
        // An empty slot still has a name, an underscore and the slot number in four digits,
        // "_0065" for slot 65, where the tool prints "-".
        std::snprintf(empty, sizeof empty, "_%04i", slot);
        const char* ours = font.encoding->GetName(slot);
        EXPECT_EQ(ours ? ours : "", expected == "-" ? std::string(empty) : expected) << "slot " << slot;
    }
}

} // namespace

TEST(FontValues, NamesMetricsAndSlotsEqualFontTools)
{
    const std::vector<std::filesystem::path> fonts = RealFonts();
    // An exact count, so that a machine lacking some of these fonts fails here instead of passing
    // with fewer fonts compared.
    ASSERT_EQ(fonts.size(), 17u + 35u);
    auto theirs = FontToolsValues(fonts);
    ASSERT_EQ(theirs.size(), fonts.size());
    for (const auto& path : fonts) {
        SCOPED_TRACE(path.string());
        Values& values = theirs[path.string()];
        // The slots alone make 256 keys, so a smaller map means that the tool's output is
        // incomplete. Without this check the missing keys would be read as empty strings.
        ASSERT_GT(values.size(), 256u);
        const auto font = ImportFile(path);
        ExpectValuesEqual(*font, values);
    }
}

// Liberation Serif names a glyph "null" in its post table (besides ".null"):
// it keeps that name, as every other glyph keeps its own.
TEST(FontValues, GlyphsNamedNullKeepTheirNames)
{
    const std::vector<std::filesystem::path> fonts = {"/usr/share/fonts/truetype/liberation2/LiberationSerif-Regular.ttf",
                                                      "/usr/share/fonts/truetype/liberation2/LiberationSerif-Italic.ttf"};
    auto theirs = FontToolsValues(fonts);
    ASSERT_EQ(theirs.size(), fonts.size());
    for (const auto& path : fonts) {
        SCOPED_TRACE(path.string());
        const auto font = ImportFile(path);
        std::istringstream order(theirs[path.string()]["glyphs"]);
        int32_t index = 0, named = 0;
        for (std::string name; order >> name; ++index) {
            const GLYPH* g = font->GetGlyph(index);
            ASSERT_NE(g, nullptr) << index;
            // A name the font repeats is made unique each side's own way.
            if (name.find('#') == std::string::npos)
                EXPECT_STREQ(g->name, name.c_str()) << "glyph " << index;
            // Compares the whole name, so ".null" does not count and the total has to be one.
            named += name == "null";
        }
        EXPECT_EQ(index, font->GetGlyphCount());
        EXPECT_EQ(named, 1);
    }
}

TEST(FontValues, SymbolAndMacintoshOnlyCharacterMaps)
{
    const auto dir = TempDir();
    // The application's code pages, for the font's code-page reference.
    ASSERT_EQ(LoadCodePages(std::filesystem::path(PM_SOURCE_DIR) / "data"), 1);
    // Both indices serve as expected values below and must be real ones, because -1 is what a font
    // that refers to no code page holds.
    ASSERT_GE(GetSymbolCodePage(), 0);
    ASSERT_GE(GetMacRomanCodePage(), 0);
    struct Case
    {
        const char* kind;
        int32_t slot;     // of glyph "A"
        int32_t unicode;  // of glyph "A"
        // Negative when the quote glyph is to have no Unicode value; this also picks the branch
        // that checks the PFM.
        int32_t quoteUnicode;
        int32_t codePage;
    };
    // The symbol font maps "A" at 0xF041, in the private use area, and its slot is the low byte,
    // 0x41. In Mac OS Roman the byte 0xD2 is U+201C, the left double quotation mark, which is why
    // that slot is checked for the "mac" font.
    const Case cases[] = {
        {"symbol", 0x41, 0xF041, -1, GetSymbolCodePage()},
        {"mac", 0x41, 0x41, 0x201C, GetMacRomanCodePage()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        const auto path = dir / (std::string(c.kind) + ".ttf");
        ASSERT_EQ(RunCommand(std::string(kPython) + " " + ToolScript("outline_font_values.py") + " " + c.kind + " " +
                                 Quote(path),
                             nullptr),
                  0);
        const auto font = ImportFile(path);
        ASSERT_EQ(font->GetGlyphCount(), 3);
        const GLYPH* a = font->GetGlyph(1);
        ASSERT_NE(a, nullptr);
        EXPECT_STREQ(a->name, "A");
        EXPECT_EQ(a->GetUnicode(0), c.unicode);
        EXPECT_STREQ(font->encoding->GetName(c.slot), "A");
        EXPECT_EQ(font->codePage, c.codePage);
        const GLYPH* quote = font->GetGlyph(2);
        ASSERT_NE(quote, nullptr);
        if (c.quoteUnicode < 0) {
            EXPECT_EQ(quote->GetUnicodeCount(), 0);
            // The font's own slots make its PFM: "A" is its one character.
            EXPECT_EQ(font->codePageMode, 0);
            METRICSFILE metrics(font.get(), nullptr, 1);
            const auto pfm = dir / "symbol.pfm";
            ASSERT_EQ(WritePFM(metrics, pfm, 0, nullptr), 0);
            const std::vector<uint8_t> bytes = ReadFile(pfm);
            // Covers the reads of bytes 95 and 96 below.
            ASSERT_GT(bytes.size(), 97u);
            EXPECT_EQ(bytes[95], 0x41); // dfFirstChar
            EXPECT_EQ(bytes[96], 0x41); // dfLastChar
        } else {
            EXPECT_EQ(quote->GetUnicode(0), c.quoteUnicode);
            EXPECT_STREQ(font->encoding->GetName(0xD2), "quotedblleft");
        }
    }
    {
        // A Unicode font refers to no code page; one without a character map
        // has only empty slots, whatever its glyphs are named.
        const auto unicode = ImportFile(DejaVuSans());
        EXPECT_EQ(unicode->codePage, -1);
        const auto path = dir / "nocmap.ttf";
        ASSERT_EQ(RunCommand(std::string(kPython) + " " + ToolScript("outline_font_values.py") + " variant " +
                                 Quote(path) + " nocmap",
                             nullptr),
                  0);
        const auto font = ImportFile(path);
        ASSERT_EQ(font->GetGlyphCount(), 3);
        // The glyph is still named "A" although slot 0x41 is empty, which shows that slots are
        // filled from the character map and not by looking up glyph names.
        EXPECT_STREQ(font->GetGlyph(1)->name, "A");
        EXPECT_EQ(font->GetGlyph(1)->GetUnicodeCount(), 0);
        char empty[16];
        for (int32_t slot = 0; slot < 256; ++slot) {
            std::snprintf(empty, sizeof empty, "_%04i", slot);
            EXPECT_STREQ(font->encoding->GetName(slot), empty) << slot;
        }
    }
    // Code pages are shared by the whole process. They are freed here because the Shift-JIS test
    // begins with a case that needs none loaded.
    FreeCodePages();
}

TEST(FontValues, NamesAndMetricsOfUnusualFonts)
{
    const auto dir = TempDir();
    // Has the tool build one variant font and imports it. After "variant" the tool takes the path
    // first and then the kind.
    auto make = [&](const char* kind) {
        const auto path = dir / (std::string("variant-") + kind + ".ttf");
        EXPECT_EQ(RunCommand(std::string(kPython) + " " + ToolScript("outline_font_values.py") + " variant " +
                                 Quote(path) + " " + kind,
                             nullptr),
                  0);
        return ImportFile(path);
    };
    {
        // The post table's standard names as the format lists them, beside
        // names of its own such as "overscore" and "null".
        SCOPED_TRACE("post");
        const auto font = make("post");
        // Signs glyph names cannot hold become "_"; a leading digit gets one in front.
        const char* const names[] = {".notdef",    ".null",     "nonmarkingreturn", "A",       "periodcentered",
                                     "macron",     "overscore", "Idotaccent",       "dcroat",  "Delta",
                                     "nonbreakingspace", "middot", "one.alt", "a_b_", "_9lives", "semi_colon_x",
                                     "null", "quotedblleft"};
        // Ends the test if the counts differ, since names[i] could otherwise run past the array in
        // the loop below.
        ASSERT_EQ(font->GetGlyphCount(), int32_t(std::size(names)));
        for (int32_t i = 0; i < font->GetGlyphCount(); ++i)
            EXPECT_STREQ(font->GetGlyph(i)->name, names[i]) << i;
    }
    {
        // A glyph mapped only beyond the 16-bit codes is named "u" and its
        // code; it takes no slot.
        SCOPED_TRACE("emoji");
        const auto font = make("emoji");
        ASSERT_EQ(font->GetGlyphCount(), 3);
        const GLYPH* smile = font->GetGlyph(2);
        EXPECT_STREQ(smile->name, "u1F600");
        ASSERT_EQ(smile->GetUnicodeCount(), 1);
        EXPECT_EQ(smile->GetUnicode(0), 0x1F600);
        EXPECT_EQ(font->GetGlyph(1)->GetUnicodeCount(), 1);
        // Slot 0x41 belongs to the other glyph. The rest must still bear their placeholder names,
        // which begin with an underscore, so the first character is enough to look at.
        for (int32_t slot = 0; slot < 256; ++slot) {
            if (slot != 0x41) {
                EXPECT_EQ(font->encoding->GetName(slot)[0], '_') << slot;
            }
        }
        EXPECT_STREQ(font->encoding->GetName(0x41), font->GetGlyph(1)->name);
    }
    {
        // Macintosh names are Mac OS Roman in the file and Windows Latin 1 in the font.
        SCOPED_TRACE("macnames");
        const auto font = make("macnames");
        EXPECT_EQ(font->info.familyName, "Caf\xE9 Sans");
        EXPECT_EQ(font->info.styleName, "Roman");
        EXPECT_EQ(font->info.fullName, "Caf\xE9 Sans Roman");
        EXPECT_EQ(font->info.copyright, "\xA9 2020 Somebody");
        // Made of family and style, printable ASCII only.
        EXPECT_EQ(font->info.fontName, "CafSans-Roman");
        EXPECT_EQ(font->info.macName, "Caf\xE9 Sans");
    }
    {
        // No English names: the first language on Windows; every record is kept.
        SCOPED_TRACE("german");
        const auto font = make("german");
        EXPECT_EQ(font->info.familyName, "Beispiel");
        EXPECT_EQ(font->info.fontName, "Beispiel-Normal");
        EXPECT_EQ(font->tt.nameRecords.size(), 4u);
    }
    {
        SCOPED_TRACE("noname");
        const auto font = make("noname");
        // Without a name in the file, the family, font and menu names share one default, so none
        // of the three is left empty.
        EXPECT_EQ(font->info.familyName, "UntitledTrueType");
        EXPECT_EQ(font->info.fontName, "UntitledTrueType");
        EXPECT_EQ(font->info.menuName, "UntitledTrueType");
    }
    {
        // A descent stored negative and an ascent far above the glyphs' box.
        SCOPED_TRACE("metrics");
        const auto font = make("metrics");
        // The sign is turned: the negative stored descent comes out as a positive distance.
        EXPECT_EQ(font->tt.winDescent, 500);
        EXPECT_EQ(font->tt.winAscent, 700);
        EXPECT_EQ(font->tt.fsType, 8);
        EXPECT_EQ(font->defaultGlyphName, "quotedblleft");
        EXPECT_EQ(font->info.versionMajor, 2);
        EXPECT_EQ(font->info.versionMinor, 5);
    }
    {
        SCOPED_TRACE("italic without OS/2");
        const auto font = make("italic");
        // With no OS/2 table there is no fsSelection to mark the font as italic, so the angle has
        // to be found without it.
        EXPECT_EQ(font->info.italicAngle, -12.0);
    }
}

TEST(FontValues, KernTablePairsBecomeTheGlyphsKerning)
{
    // DejaVu Sans's 'kern' pairs, scaled from 2048 to 1000 units per em
    // with halves going down.
    std::string out;
    ASSERT_EQ(RunCommand(std::string(kPython) + " " + ToolScript("outline_kerning_expand.py") + " kern " +
                             Quote(DejaVuSans()),
                         &out),
              0);
    // Option 0x0008 makes the import scale the font to 1000 units per em, as the next check
    // confirms; with options 0 the collection test sees 2048 kept.
    const auto font = ImportFile(DejaVuSans(), 0x0008);
    ASSERT_EQ(font->info.unitsPerEm, 1000);
    std::istringstream expected(out);
    std::map<int32_t, size_t> pairsOf;
    size_t n = 0;
    // The tool's lines hold the left glyph's index, the right glyph's index and the value in the
    // font's own units.
    for (int32_t l, r, v; expected >> l >> r >> v; ++n) {
        const GLYPH* left = font->GetGlyph(l);
        ASSERT_NE(left, nullptr) << l;
        // Kerning is kept on the left glyph and keyed by the right glyph's index. The lookup gives
        // a row, negative when the pair is absent, and the value is then read by that row.
        const int32_t row = left->FindKeyedValue(r);
        ASSERT_GE(row, 0) << l << " " << r;
        // Taking off a half and rounding up sends halves down: 128 scales to 62.5 and gives
        // ceil(62.0) = 62, while -128 scales to -62.5 and gives ceil(-63.0) = -63.
        EXPECT_EQ(left->GetKeyedValue(row, 0, nullptr), int32_t(std::ceil(v * 1000.0 / 2048.0 - 0.5))) << l << " " << r;
        // Counts the nonzero pairs of each left glyph, for the comparison with the number of its
        // keys below.
        pairsOf[l] += v != 0 ? 1 : 0;
    }
    // Empty or cut-off tool output would let the loop above pass with little or nothing checked.
    EXPECT_GT(n, 2000u);
    // No pair beyond the table's.
    for (int32_t i = 0; i < font->GetGlyphCount(); ++i) {
        if (const GLYPH* g = font->GetGlyph(i)) {
            // A glyph that starts no pair must have no keys. Asking count first keeps operator[]
            // from adding entries for such glyphs.
            EXPECT_EQ(g->keys.size(), pairsOf.count(i) ? pairsOf[i] : 0u) << i;
        }
    }
}

TEST(FontValues, KernPairsInAnyOrderEqualThemSetOneByOne)
{
    // Subtables of pairs: sorted, unsorted with a left glyph in two runs,
    // a pair twice in a run, a later subtable over an earlier one's pairs,
    // zero values, a left glyph beyond the font and a glyph that is missing.
    using Pairs = std::vector<TTKernPair>;
    struct Case
    {
        const char* what;
        // Each inner list becomes one subtable of the 'kern' table, in this order.
        std::vector<Pairs> subtables;
    };
    // A pair is left glyph, right glyph, value. In "rounding to zero" 1 gives ceil(0.488 - 0.5) =
    // 0 and -1 gives ceil(-0.488 - 0.5) = 0, while 2 gives ceil(0.977 - 0.5) = 1. In "a later
    // subtable" the pair 1, 3 is first 6, scaled to 3, and then 8, scaled to 4.
    const std::vector<Case> cases = {
        {"sorted", {{{1, 2, -50}, {1, 3, 40}, {2, 1, 7}, {4, 0, 2049}}}},
        {"left glyph in two runs", {{{2, 5, 10}, {2, 6, 11}, {1, 2, 3}, {2, 1, 12}, {2, 5, 99}}}},
        {"falling rights", {{{3, 6, 10}, {3, 4, 20}, {3, 5, 30}}}},
        {"a pair twice", {{{3, 4, 10}, {3, 4, -20}, {3, 5, 30}}}},
        {"a later subtable", {{{1, 2, 5}, {1, 3, 6}}, {{1, 1, 7}, {1, 3, 8}, {2, 2, 9}}}},
        {"zero values", {{{1, 2, 0}, {1, 3, 6}, {1, 4, 0}, {2, 1, 0}}}},
        {"beyond the font and missing", {{{9, 1, 5}, {5, 1, 4}, {1, 9, 3}}}},
        {"rounding to zero", {{{1, 2, 1}, {1, 3, -1}, {1, 4, 2}}}},
    };
    // Glyphs 0 to 4 exist, 5 is a null entry and 9 lies outside the font, which provides the
    // missing glyph and the one beyond the end.
    constexpr int32_t kGlyphs = 6;
    constexpr double kScale = 1000.0 / 2048.0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TTF ttf;
        auto* kern = new kernTABLE(&ttf, 0, 0, 0);
        for (const Pairs& pairs : c.subtables)
            kern->AddSubtable(0, 0, 1, 0)->pairs = pairs;
        ttf.AddTable(kTTIdkern, kern);
        // Both fonts start with the same bare glyphs, so a difference found later comes from how
        // the kerning was set.
        auto glyphsOf = [](FONT& font) {
            for (int32_t i = 0; i < kGlyphs; ++i)
                font.glyphs.push_back(i == 5 ? nullptr : new GLYPH(1));
        };
        FONT font(1), expected(1);
        glyphsOf(font);
        glyphsOf(expected);
        // The reader under test fills font in one call. The loops below fill expected with one
        // SetKeyedValue call per pair in file order, so a repeated pair is set again with its
        // later value.
        ReadTrueTypeKernPairs(ttf, font, kScale);
        // A pair is passed over when its value is zero or its left glyph is null or outside the
        // font. The right glyph is not tested, so the pair 1, 9 is set although glyph 9 does not
        // exist.
        for (const Pairs& pairs : c.subtables)
            for (const TTKernPair& p : pairs)
                if (p.value != 0 && p.left < kGlyphs && expected.glyphs[p.left])
                    expected.glyphs[p.left]->SetKeyedValue(
                        p.right, int16_t(std::ceil(p.value * kScale - 0.5)), 0, false, nullptr);
        for (int32_t i = 0; i < kGlyphs; ++i) {
            const GLYPH* ours = font.glyphs[size_t(i)];
            const GLYPH* theirs = expected.glyphs[size_t(i)];
            ASSERT_EQ(ours == nullptr, theirs == nullptr);
            if (!ours)
                continue;
            EXPECT_EQ(ours->keys, theirs->keys) << "glyph " << i;
            // keyedValues may be null. Both glyphs must agree on that before the contents are
            // compared, which also catches a table created for a glyph in one font and not in the
            // other.
            ASSERT_EQ(ours->keyedValues == nullptr, theirs->keyedValues == nullptr) << "glyph " << i;
            if (ours->keyedValues)
                EXPECT_EQ(*ours->keyedValues, *theirs->keyedValues) << "glyph " << i;
        }
    }
}

TEST(FontValues, ShiftJisSubtablesThroughTheJapaneseCodePage)
{
    const auto dir = TempDir();
    // A whole Shift-JIS code page from Python's codec; the shipped one holds
    // only the single bytes.
    const auto whole = dir / "pages";
    // The page goes into a "codepage" folder, and LoadCodePages is later given the folder above
    // it.
    std::filesystem::create_directories(whole / "codepage");
    ASSERT_EQ(RunCommand(std::string(kPython) + " " + ToolScript("outline_font_values.py") + " sjis-codepage " +
                             Quote(whole / "codepage" / "cp932.cpg"),
                         nullptr),
              0);
    for (const char* kind : {"sjis", "macjapanese"}) {
        SCOPED_TRACE(kind);
        const auto path = dir / (std::string(kind) + ".ttf");
        std::string out;
        ASSERT_EQ(RunCommand(std::string(kPython) + " " + ToolScript("outline_font_values.py") + " variant " +
                                 Quote(path) + " " + kind,
                             &out),
                  0);
        // The tool prints glyph names, each followed by the Unicode value it should get. Reading
        // into expected[name] adds the name and fills in its value in one step.
        std::map<std::string, int32_t> expected;
        std::istringstream lines(out);
        for (std::string name; lines >> name;)
            lines >> expected[name];
        ASSERT_EQ(expected.size(), 4u);
        // Gives -1 for a glyph that is not found and for one that does not have exactly one
        // Unicode value, so the checks below can use -1 for a glyph left without a code.
        auto unicodeOf = [](FONT& font, const std::string& name) {
            int32_t index = -1;
            EXPECT_TRUE(font.FindGlyph(name.c_str(), index, 0)) << name;
            const GLYPH* g = font.GetGlyph(index);
            return g && g->GetUnicodeCount() == 1 ? g->GetUnicode(0) : -1;
        };
        {
            // Without the application's code pages the subtable cannot be read.
            const auto font = ImportFile(path);
            for (const auto& [name, unicode] : expected)
                EXPECT_EQ(unicodeOf(*font, name), -1) << name;
        }
        {
            // The shipped page: the single-byte codes.
            ASSERT_EQ(LoadCodePages(std::filesystem::path(PM_SOURCE_DIR) / "data"), 1);
            // The pages have to be loaded before the import, since that is when the subtable's
            // codes are turned into Unicode values.
            const auto font = ImportFile(path);
            // Shift-JIS has single bytes for ASCII and for the halfwidth katakana, which start at
            // U+FF61. Values between 0x100 and 0xFF60 stand for two-byte codes here, so with the
            // shipped page they are expected to be missing.
            for (const auto& [name, unicode] : expected)
                EXPECT_EQ(unicodeOf(*font, name), unicode < 0x100 || unicode >= 0xFF61 ? unicode : -1) << name;
            EXPECT_STREQ(font->encoding->GetName(0x41), "A");
            // The shipped page is unloaded before the whole one is loaded, so the next import
            // depends on the whole page alone.
            FreeCodePages();
        }
        ASSERT_EQ(LoadCodePages(whole), 1);
        const auto font = ImportFile(path);
        for (const auto& [name, unicode] : expected)
            EXPECT_EQ(unicodeOf(*font, name), unicode) << name;
        EXPECT_STREQ(font->encoding->GetName(0x41), "A");
        // Leaves no pages loaded for the next kind, whose first block relies on that.
        FreeCodePages();
    }
}
