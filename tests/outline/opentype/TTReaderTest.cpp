// The TrueType reader over a file of its own: whole-font import, the full
// name as fontTools reads it, and embedded bitmaps attached to another
// font's glyphs through the character map.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>

#include "OpenTypeTestSupport.h"
#include "outline/engine/GLYPH.h"
#include "outline/engine/IMAGELIST.h"
#include "outline/font/FONT.h"
#include "outline/opentype/OpenTypeImport.h"
#include "outline/opentype/TTReader.h"
#include "outline/opentype/TTReaderOptions.h"
#include "sfnt/TTF_FILE.h"

using namespace ottest;

namespace {

// Name 4 as fontTools decodes the records: English on Windows, then
// English on the Macintosh, then any language on either; "-" for none.
std::string FontToolsFullName(const std::filesystem::path& font)
{
    // The lowest rank wins: English Windows records rank 0 to 4 in the order of the list,
    // Macintosh English 10, other Windows languages 20, other Macintosh ones 30, and 99 is
    // dropped. Control characters at the end are stripped first, and a name that is then empty
    // does not count. The bytes go out in cp1252, so that they can be compared with the reader's
    // char buffer.
    const char* script = "import sys\n"
                         "from fontTools.ttLib import TTFont\n"
                         "f = TTFont(sys.argv[1])\n"
                         "records = [r for r in f['name'].names if r.nameID == 4] if 'name' in f else []\n"
                         "english = [0x409, 0x809, 0xC09, 0x1009, 0x1409]\n"
                         "def rank(r):\n"
                         "    if r.platformID == 3 and r.langID in english: return english.index(r.langID)\n"
                         "    if r.platformID == 1 and r.langID == 0: return 10\n"
                         "    return 20 if r.platformID == 3 else 30 if r.platformID == 1 else 99\n"
                         "texts = [(rank(r), r.toUnicode().rstrip(''.join(map(chr, range(32))))) for r in records]\n"
                         "texts = sorted(t for t in texts if t[0] < 99 and t[1])\n"
                         "sys.stdout.buffer.write(texts[0][1].encode('cp1252', 'replace') if texts else b'-')\n";
    const auto path = TempDir() / "fullname.py";
    std::ofstream(path) << script;
    std::string out;
    EXPECT_EQ(RunCommand(std::string(kPython) + " " + Quote(path) + " " + Quote(font), &out), 0);
    return out;
}

// Has the script write a changed font under a name made from kind, so variants share one directory
// without overwriting each other. When the script fails, the test is marked failed but the path is
// returned all the same.
std::filesystem::path Variant(const std::filesystem::path& dir, const char* kind)
{
    const auto path = dir / (std::string("variant-") + kind + ".ttf");
    EXPECT_EQ(RunCommand(std::string(kPython) + " " + ToolScript("outline_font_values.py") + " variant " + Quote(path) +
                         " " + kind),
              0);
    return path;
}

// Every image of the font's glyphs as "glyph ppem width height bearings advance rows".
std::map<std::string, std::vector<std::string>> ImagesByGlyph(const FONT& font)
{
    // Keyed by glyph name and not by index, so that fonts with the same glyphs in another order
    // compare equal. Glyphs without a name share the empty key.
    std::map<std::string, std::vector<std::string>> out;
    for (const GLYPH* g : font.glyphs) {
        if (!g)
            continue;
        for (const IMAGEITEM& item : g->imageList.items) {
            const IMAGE& image = *item.image;
            std::string line = std::to_string(item.identifier) + " " + std::to_string(image.width) + " " +
                               std::to_string(image.height) + " " + std::to_string(item.value1) + " " +
                               std::to_string(item.value2) + " " + std::to_string(item.value3) + " ";
            for (int32_t r = 0; r < image.height; ++r)
                for (int32_t b = 0; b < (image.width + 7) / 8; ++b) {
                    // Only the bytes the width needs are written, 2 for a width of 9; further
                    // bytes up to rowBytes stay out.
                    char hex[4];
                    std::snprintf(hex, sizeof hex, "%02x", image.data[size_t(r) * size_t(image.rowBytes) + size_t(b)]);
                    line += hex;
                }
            out[g->name ? g->name : ""].push_back(line);
        }
    }
    return out;
}

} // namespace

// Runs the same checks on one file below kWholeFileLimit and one above it. The two size assertions
// guard that choice: should the small font grow past the limit, the test would cover one side
// only.
TEST(TTReader, OpensSmallAndLargeFilesAndImportsThem)
{
    const auto dir = TempDir();
    const auto small = Variant(dir, "post");
    ASSERT_LT(std::filesystem::file_size(small), uintmax_t(TT_READER::kWholeFileLimit));
    ASSERT_GT(std::filesystem::file_size(DejaVuSans()), uintmax_t(TT_READER::kWholeFileLimit));
    for (const auto& path : {small, DejaVuSans()}) {
        SCOPED_TRACE(path.string());
        TT_READER reader;
        ASSERT_EQ(reader.OpenFile(path), 0);
        FONT* font = nullptr;
        ASSERT_EQ(reader.ImportTrueTypeFont(font, 0), 0);
        ASSERT_NE(font, nullptr);
        // The reader made this font because a null pointer went in, so the test takes ownership
        // and frees it.
        std::unique_ptr<FONT> owned(font);
        // The same font as the import over the file's bytes.
        const std::vector<uint8_t> bytes = ReadFile(path);
        TTF_FILE_RAM stream(static_cast<const void*>(bytes.data()), int64_t(bytes.size()));
        OTF_READER plain;
        FONT expected(1);
        ASSERT_EQ(ImportOpenTypeFont(plain, &stream, &expected, 0), 0);
        ASSERT_EQ(font->GetGlyphCount(), expected.GetGlyphCount());
        for (int32_t i = 0; i < font->GetGlyphCount(); ++i)
            if (expected.GetGlyph(i)) {
                EXPECT_STREQ(font->GetGlyph(i)->name, expected.GetGlyph(i)->name) << i;
                EXPECT_EQ(font->GetGlyph(i)->count, expected.GetGlyph(i)->count) << i;
            }
        EXPECT_EQ(font->info.fullName, expected.info.fullName);
    }
    std::filesystem::remove_all(dir);
}

// Tests three states without a font: a file that cannot be opened, a reader built on a null
// argument, and files that open but hold no font. After a failed open the later calls must still
// answer with their own failure values.
TEST(TTReader, FilesThatHoldNoFont)
{
    const auto dir = TempDir();
    const auto empty = dir / "empty.ttf", text = dir / "text.ttf";
    std::ofstream(empty).close();
    std::ofstream(text) << "not a font at all, only text";
    // The starting text shows that GetFullName empties the buffer even when it returns false.
    char name[32] = "unchanged";
    {
        TT_READER reader;
        EXPECT_EQ(reader.OpenFile(dir / "missing.ttf"), TT_READER::kNotOpen);
        FONT* font = nullptr;
        EXPECT_EQ(reader.ImportTrueTypeFont(font, 0), 1);
        EXPECT_EQ(font, nullptr);
        EXPECT_FALSE(reader.GetFullName(name, sizeof name));
        EXPECT_STREQ(name, "");
        FONT target(1);
        EXPECT_EQ(reader.ImportBitmapImages(target, 0), -1);
    }
    {
        TT_READER reader(nullptr);
        EXPECT_EQ(reader.GetError(), TT_READER::kNotOpen);
    }
    for (const auto& path : {empty, text}) {
        SCOPED_TRACE(path.string());
        TT_READER reader;
        // Opening gives 0 even for an empty file; that there is no font in it shows only at the
        // import.
        EXPECT_EQ(reader.OpenFile(path), 0);
        FONT* font = nullptr;
        EXPECT_EQ(reader.ImportTrueTypeFont(font, 0), 1);
        EXPECT_EQ(font, nullptr);
        // A font passed in stays the caller's.
        FONT mine(1);
        // The pointer goes in by reference. mine lives on the stack, so a failed import must
        // neither delete it nor set given to null.
        FONT* given = &mine;
        EXPECT_EQ(reader.ImportTrueTypeFont(given, 0), 1);
        EXPECT_EQ(given, &mine);
        EXPECT_FALSE(reader.GetFullName(name, sizeof name));
        EXPECT_EQ(reader.ImportBitmapImages(mine, 0), -1);
    }
    std::filesystem::remove_all(dir);
}

// Windows English first, then the Macintosh; none without a name table or
// a full name; the text cut to the buffer.
TEST(TTReader, FullNameAsFontToolsReadsIt)
{
    const auto dir = TempDir();
    // The order matters: the checks after the loop take the third and fourth entries by index.
    const std::vector<std::filesystem::path> fonts = {
        DejaVuSans(), "/usr/share/fonts/truetype/dejavu/DejaVuSerif-BoldItalic.ttf",
        "/usr/share/fonts/opentype/urw-base35/NimbusSans-Regular.otf", Variant(dir, "macnames"),
        Variant(dir, "german"), Variant(dir, "noname")};
    for (const auto& path : fonts) {
        SCOPED_TRACE(path.string());
        TT_READER reader;
        ASSERT_EQ(reader.OpenFile(path), 0);
        char name[256];
        const std::string expected = FontToolsFullName(path);
        // "-" from the script means no name, for which the reader returns false and leaves an
        // empty string.
        EXPECT_EQ(reader.GetFullName(name, sizeof name), expected != "-");
        EXPECT_EQ(std::string(name), expected == "-" ? "" : expected);
    }
    // E9 is the accented e in cp1252. The space after it ends the hex escape, which would
    // otherwise take in following hex digits.
    EXPECT_EQ(FontToolsFullName(fonts[3]), "Caf\xE9 Sans Roman");
    // Windows comes first, where fontTools' debug name takes the record that comes first.
    EXPECT_EQ(FontToolsFullName(fonts[2]), "NimbusSans-Regular");
    TT_READER reader;
    ASSERT_EQ(reader.OpenFile(DejaVuSans()), 0);
    // Six bytes hold five characters and the terminator; a name that had to be cut still counts as
    // found.
    char cut[6];
    EXPECT_TRUE(reader.GetFullName(cut, sizeof cut));
    EXPECT_STREQ(cut, "DejaV");
    std::filesystem::remove_all(dir);
}

// The strikes of a font whose glyphs cmap maps from A on (all but the last)
// land on the glyphs of another font that have those codes, wherever they
// stand in it: the same images the import attaches to its own glyphs.
TEST(TTReader, BitmapImagesGoToTheGlyphsOfTheirCodes)
{
    const auto dir = TempDir();
    const auto path = dir / "eb-mapped.ttf";
    // order[1:-1] leaves out the first and the last glyph: glyph 1 gets code 0x41, glyph 2 gets
    // 0x42 and so on. The list of subtables is replaced, so this is the font's only mapping.
    const std::string script = "import sys\n"
                               "from fontTools.ttLib import TTFont\n"
                               "from fontTools.ttLib.tables._c_m_a_p import cmap_format_4\n"
                               "f = TTFont(sys.argv[1])\n"
                               "s = cmap_format_4(4)\n"
                               "s.platformID, s.platEncID, s.language = 3, 1, 0\n"
                               "order = f.getGlyphOrder()\n"
                               "s.cmap = {0x41 + i: n for i, n in enumerate(order[1:-1])}\n"
                               "f['cmap'].tables = [s]\n"
                               "f.save(sys.argv[2])\n";
    const auto scriptPath = dir / "map.py";
    std::ofstream(scriptPath) << script;
    const std::filesystem::path source = std::filesystem::path(PM_TEST_DATA) / "sfnt" / "eb_formats.ttf";
    ASSERT_EQ(RunCommand(std::string(kPython) + " " + Quote(scriptPath) + " " + Quote(source) + " " + Quote(path)), 0);
    const std::vector<uint8_t> bytes = ReadFile(path);
    ASSERT_FALSE(bytes.empty());
    // ASSERT inside the lambda ends the lambda only, which has to return nothing for it to
    // compile. Each call gets a fresh stream and reader over the same bytes.
    auto import = [&](FONT& font, int32_t options) {
        TTF_FILE_RAM stream(static_cast<const void*>(bytes.data()), int64_t(bytes.size()));
        OTF_READER reader;
        ASSERT_EQ(ImportOpenTypeFont(reader, &stream, &font, options), 0);
    };
    FONT withImages(1);
    import(withImages, kTTBitmaps);
    auto expected = ImagesByGlyph(withImages);
    // The glyph cmap does not map gets nothing.
    const std::string last = withImages.GetGlyph(withImages.GetGlyphCount() - 1)->name;
    // The import over its own file did give the last glyph images, so erasing it leaves a real
    // difference to test.
    ASSERT_EQ(expected.count(last), 1u);
    expected.erase(last);
    ASSERT_GE(expected.size(), 5u);
    FONT target(1);
    import(target, 0);
    ASSERT_TRUE(ImagesByGlyph(target).empty());
    // With glyph 0 left in place and the rest reversed, images matched by glyph index would land
    // on the wrong glyphs; matching by code gives the expected map.
    std::reverse(target.glyphs.begin() + 1, target.glyphs.end());
    TT_READER reader;
    ASSERT_EQ(reader.OpenFile(path), 0);
    int32_t images = 0;
    for (const auto& [glyph, list] : expected)
        images += int32_t(list.size());
    EXPECT_EQ(reader.ImportBitmapImages(target, 0), images);
    EXPECT_EQ(ImagesByGlyph(target), expected);
    // Again: each glyph has its images twice; with the replacing flag once.
    EXPECT_EQ(reader.ImportBitmapImages(target, 0), images);
    for (const auto& [glyph, list] : ImagesByGlyph(target))
        EXPECT_EQ(list.size(), 2 * expected[glyph].size()) << glyph;
    // The flag must clear what both earlier calls attached, or the lists would be longer than
    // expected.
    EXPECT_EQ(reader.ImportBitmapImages(target, TT_READER::kReplaceImages), images);
    EXPECT_EQ(ImagesByGlyph(target), expected);
    std::filesystem::remove_all(dir);
}
