// A file of several fonts (a Palm database of records, a font set, a font
// collection of faces) that gives the same warning for many of them gives
// it once, counted and naming them, as it opens into a project.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bmpfont/CBmpFont.h"
#include "core/CDocumentStorage.h"
#include "fontdoc/CProjectStorage.h"
#include "formats/CFONConverter.h"
#include "formats/CNFNTPalmMultiConverter.h"
#include "formats/CTTFConverter.h"
#include "formats/CWinFontResource.h"
#include "formats/CWinResTable.h"
#include "FontDocTestSupport.h"
#include "tests/common/GlyphFromRows.h"

namespace fs = std::filesystem;

namespace
{
// The lines of the converter's log after it read the file into a project.
std::vector<std::string> ReadFamilyLines(CFamilyFileConverter& converter, const fs::path& path, uint32_t type)
{
    CProjectStorage storage(path, type);
    converter.ReadFamily(path, storage);
    std::vector<std::string> lines;
    if (!converter.GetErrorLog())
        return lines;
    const std::string& text = converter.GetErrorLog()->GetText();
    for (size_t at = 0; at < text.size();)
    {
        const size_t end = text.find("\r\n", at);
        lines.push_back(text.substr(at, end - at));
        at = end == std::string::npos ? text.size() : end + 2;
    }
    return lines;
}
} // namespace

TEST(FamilyReadMessages, ADamagedPalmDatabaseCountsItsRecords)
{
    const fs::path dir = ScratchFolder("palm_messages");
    // Two whole records among fifteen cut short of their header.
    std::vector<std::vector<uint8_t>> records(17, std::vector<uint8_t>(10, 0));
    CBmpFont font;
    font.SetDepth(1);
    font.AppendGlyph(GlyphFromRows(font, "A", 'A', 0, 0, 9, {"########", "#......#", "########"}));
    records[3] = BuildNfntRecord(font);
    records[9] = records[3];
    const fs::path path = dir / "damaged.pdb";
    {
        const std::vector<uint8_t> bytes = BuildPalmDatabase("Damaged", records, 0);
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                    static_cast<std::streamsize>(bytes.size()));
    }
    CNFNTPalmMultiConverter converter;
    EXPECT_EQ(ReadFamilyLines(converter, path, kTypePalmDB),
              (std::vector<std::string>{"damaged.pdb : Font record skipped: it is shorter than its header. (15 "
                                        "records: 0 to 2, 4 to 8 and 10 to 16)"}));
    fs::remove_all(dir);
}

TEST(FamilyReadMessages, ACollectionGivesAWarningOfEveryFaceOnce)
{
    const fs::path dir = ScratchFolder("collection_messages");
    const fs::path path = dir / "faces.ttc";
    // Three faces whose header ends before the outlines' offset format.
    ASSERT_EQ(std::system(("/usr/bin/python3 '" + std::string(PM_SOURCE_DIR) +
                           "/tools/make_short_table_font.py' '" + path.string() + "' head:50 3")
                              .c_str()),
              0);
    CTTFConverter converter;
    EXPECT_EQ(ReadFamilyLines(converter, path, kTypeSfnt),
              (std::vector<std::string>{"faces.ttc : The outline tables ('loca', 'glyf') are damaged; they were "
                                        "dropped and the bitmaps were read. (3 faces: 1 to 3)"}));
    fs::remove_all(dir);
}

TEST(FamilyReadMessages, AFontSetNamesTheFontsOfAGlyphWarning)
{
    const fs::path dir = ScratchFolder("fon_messages");
    // Three fonts; in the first and the third the entry of "B" is 3000
    // pixels wide, in the second the entry of "A".
    CBmpFont font;
    font.SetDepth(1);
    font.GetNaming().SetMsCharset(0, false, -1);
    font.AppendGlyph(GlyphFromRows(font, "A", 'A', 0, 0, 5, {"####", "#..#"}));
    font.AppendGlyph(GlyphFromRows(font, "B", 'B', 0, 0, 5, {"###.", "####"}));
    CWinResTable table;
    for (uint16_t number = 1; number <= 3; ++number)
    {
        std::unique_ptr<CWinFontResource> resource = BuildFntResource(font);
        resource->glyphs[number == 2 ? 0 : 1].width = 3000;
        table.AddNumberedResource(0x8008, number, 0x1C30, std::move(resource));
    }
    const std::vector<uint8_t> bytes = table.WriteNeFile();
    const fs::path path = dir / "set.fon";
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
    CFONConverter converter;
    EXPECT_EQ(ReadFamilyLines(converter, path, kTypeFON),
              (std::vector<std::string>{"set.fon : Glyph 66 skipped: invalid bitmap width (3000). (2 fonts: 1 and 3)",
                                        "set.fon : Glyph 65 skipped: invalid bitmap width (3000). (font 2)"}));
    fs::remove_all(dir);
}
