// Names, metrics and encoding slots of sfnt fonts against fontTools' reading.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <sstream>

#include "OpenTypeTestSupport.h"
#include "outline/engine/GLYPH.h"
#include "outline/font/FONT.h"
#include "outline/opentype/OpenTypeImport.h"
#include "sfnt/TTF_FILE.h"

using namespace ottest;

namespace {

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
    std::string out;
    for (char c : s)
        out += c == '\\' ? "\\\\" : c == '\n' ? "\\n" : c == '\r' ? "\\r" : std::string(1, c);
    return out;
}

// The tool's "key value" lines; slots under "slot N".
std::map<std::string, std::string> FontToolsValues(const std::filesystem::path& path)
{
    std::string out;
    EXPECT_EQ(RunCommand(std::string(kPython) + " " + ToolScript("outline_font_values.py") + " values " + Quote(path), &out), 0);
    std::map<std::string, std::string> values;
    std::istringstream in(out);
    std::string line;
    while (std::getline(in, line)) {
        size_t space = line.find(' ');
        if (line.rfind("slot ", 0) == 0)
            space = line.find(' ', 5);
        values[line.substr(0, space)] = space == std::string::npos ? "" : line.substr(space + 1);
    }
    return values;
}

} // namespace

TEST(FontValues, NamesMetricsAndSlotsEqualFontTools)
{
    const std::filesystem::path fonts[] = {
        DejaVuSans(),
        "/usr/share/fonts/truetype/dejavu/DejaVuSerif-Italic.ttf",
        "/usr/share/fonts/opentype/urw-base35/NimbusSans-Italic.otf",
        "/usr/share/fonts/opentype/urw-base35/URWBookman-Demi.otf",
    };
    for (const auto& path : fonts) {
        SCOPED_TRACE(path.string());
        auto theirs = FontToolsValues(path);
        ASSERT_GT(theirs.size(), 256u);
        const auto font = ImportFile(path);
        const FONTINFO& info = font->info;
        const std::pair<int, const std::string*> names[] = {
            {0, &info.copyright},       {1, &info.familyName},        {2, &info.styleName},    {3, &info.uniqueFontId},
            {4, &info.fullName},        {5, &info.versionString},     {6, &info.fontName},     {7, &info.trademark},
            {8, &info.manufacturer},    {9, &info.designer},          {10, &info.notice},      {11, &info.vendorUrl},
            {12, &info.designerUrl},    {13, &info.license},          {14, &info.licenseUrl},  {16, &info.preferredFamily},
            {17, &info.preferredStyle}, {18, &info.compatibleFullName}, {19, &info.sampleText},
        };
        for (const auto& [id, field] : names)
            EXPECT_EQ(Escaped(*field), theirs["name" + std::to_string(id)]) << "name id " << id;
        EXPECT_EQ(std::to_string(info.weightClass), theirs["weight"]);
        EXPECT_EQ(std::to_string(info.styleFlags), theirs["fsSelection"]);
        std::string panose;
        for (uint8_t b : info.panose)
            panose += (panose.empty() ? "" : " ") + std::to_string(b);
        EXPECT_EQ(panose, theirs["panose"]);
        char italic[32];
        std::snprintf(italic, sizeof italic, "%.6f", info.italicAngle);
        EXPECT_EQ(italic, theirs["italic"]);
        EXPECT_EQ(std::to_string(info.underlineThickness), theirs["uthick"]);
        EXPECT_EQ(std::to_string(info.underlinePosition), theirs["upos"]);
        const MASTERVALUES& v = font->masterValues[0];
        EXPECT_EQ(std::to_string(v.ascender), theirs["typoAsc"]);
        EXPECT_EQ(std::to_string(v.descender), theirs["typoDesc"]);
        if (theirs.count("xheight")) {
            EXPECT_EQ(std::to_string(v.xHeight), theirs["xheight"]);
            EXPECT_EQ(std::to_string(v.capHeight), theirs["capheight"]);
        }
        ASSERT_TRUE(font->encoding);
        for (int32_t slot = 0; slot < 256; ++slot) {
            const std::string& expected = theirs["slot " + std::to_string(slot)];
            char empty[16];
            std::snprintf(empty, sizeof empty, "_%04i", slot);
            const char* ours = font->encoding->GetName(slot);
            EXPECT_EQ(ours ? ours : "", expected == "-" ? std::string(empty) : expected) << "slot " << slot;
        }
    }
}

TEST(FontValues, SymbolAndMacintoshOnlyCharacterMaps)
{
    const auto dir = TempDir();
    struct Case
    {
        const char* kind;
        int32_t slot;     // of glyph "A"
        int32_t unicode;  // of glyph "A"
        int32_t quoteUnicode;
    };
    const Case cases[] = {
        {"symbol", 0x41, 0xF041, -1},
        {"mac", 0x41, 0x41, 0x201C},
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
        const GLYPH* quote = font->GetGlyph(2);
        ASSERT_NE(quote, nullptr);
        if (c.quoteUnicode < 0) {
            EXPECT_EQ(quote->GetUnicodeCount(), 0);
        } else {
            EXPECT_EQ(quote->GetUnicode(0), c.quoteUnicode);
            EXPECT_STREQ(font->encoding->GetName(0xD2), "quotedblleft");
        }
    }
}
