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
#include "bmpfont/CFontDimensions.h"
#include "bmpfont/CGlyph.h"
#include "core/CDocumentStorage.h"
#include "fontdoc/CProjectStorage.h"
#include "formats/CNFNTPalmMultiConverter.h"
#include "formats/CTTFConverter.h"
#include "FontDocTestSupport.h"

namespace fs = std::filesystem;

namespace
{
fs::path Scratch(const std::string& name)
{
    fs::path p = fs::temp_directory_path() / ("pm_fontdoc_" + name + "_" + std::to_string(::getpid()));
    fs::remove_all(p);
    fs::create_directories(p);
    return p;
}

std::vector<std::string> Lines(const CDocumentStorage& converter)
{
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
    const fs::path dir = Scratch("palm_messages");
    // Two whole records among fifteen cut short of their header.
    std::vector<std::vector<uint8_t>> records(17, std::vector<uint8_t>(10, 0));
    CBmpFont font;
    font.SetDepth(1);
    font.GetDimensions().FONT_ASCENT = 3;
    SGlyphBox box;
    box.width = 8;
    box.height = 3;
    const uint8_t bits[] = {0xFF, 0x81, 0xFF};
    auto* glyph = new CGlyph(box, 1, 1, bits, sizeof bits, 0);
    glyph->SetAdvance(font, 9);
    glyph->AddUnicode('A');
    font.AppendGlyph(glyph);
    records[3] = BuildNfntRecord(font);
    records[9] = records[3];
    const fs::path path = dir / "damaged.pdb";
    {
        const std::vector<uint8_t> bytes = BuildPalmDatabase("Damaged", records, 0);
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                    static_cast<std::streamsize>(bytes.size()));
    }
    CNFNTPalmMultiConverter converter;
    CProjectStorage storage(path, kTypePalmDB);
    converter.ReadFamily(path, storage);
    EXPECT_EQ(Lines(converter),
              (std::vector<std::string>{"damaged.pdb : Font record skipped: it is shorter than its header. (15 "
                                        "records: 0 to 2, 4 to 8 and 10 to 16)"}));
    fs::remove_all(dir);
}

TEST(FamilyReadMessages, ACollectionGivesAWarningOfEveryFaceOnce)
{
    const fs::path dir = Scratch("collection_messages");
    const fs::path path = dir / "faces.ttc";
    // Three faces whose header ends before the outlines' offset format.
    ASSERT_EQ(std::system(("/usr/bin/python3 '" + std::string(PM_SOURCE_DIR) +
                           "/tools/make_short_table_font.py' '" + path.string() + "' head:50 3")
                              .c_str()),
              0);
    CTTFConverter converter;
    CProjectStorage storage(path, kTypeSfnt);
    converter.ReadFamily(path, storage);
    EXPECT_EQ(Lines(converter),
              (std::vector<std::string>{"faces.ttc : The outline tables ('loca', 'glyf') are damaged; they were "
                                        "dropped and the bitmaps were read. (3 faces: 1 to 3)"}));
    fs::remove_all(dir);
}
