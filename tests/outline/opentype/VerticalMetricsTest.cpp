// Vertical metrics of CFF glyphs from vhea and vmtx, the tables written by
// fontTools; a vmtx cut inside a record fails the import.
#include <gtest/gtest.h>

#include <sstream>

#include "OpenTypeTestSupport.h"
#include "outline/engine/COMPONENT.h"
#include "outline/engine/GLYPH.h"
#include "outline/font/FONT.h"
#include "outline/opentype/OpenTypeImport.h"
#include "sfnt/TTF_FILE.h"

using namespace ottest;

namespace {

// Runs a tool that writes an OpenType font with vertical tables and prints the metrics it gave
// them, imports that font and compares the drawn glyphs with the printed numbers. The text holds
// the count of long metrics first, then one advance and bearing pair per glyph in glyph order. The
// same bytes are then patched in the table directory to shorten vmtx and imported again into new
// fonts.
int32_t Import(const std::vector<uint8_t>& bytes, FONT& font)
{
    TTF_FILE_RAM stream(static_cast<const void*>(bytes.data()), int64_t(bytes.size()));
    OTF_READER reader;
    return ImportOpenTypeFont(reader, &stream, &font, 0x2FF);
}

// Returns the offset of the directory record, not of the table itself. The table count is the
// big-endian value at byte 4 and records of 16 bytes start at byte 12, so 0 can stand for "not
// found".
size_t EntryOf(const std::vector<uint8_t>& file, const char* tag)
{
    const size_t tables = (size_t{file[4]} << 8) | file[5];
    for (size_t i = 0; i < tables; ++i)
        if (std::equal(tag, tag + 4, file.begin() + long(12 + 16 * i)))
            return 12 + 16 * i;
    return 0;
}

} // namespace

TEST(VerticalMetrics, CffGlyphsTakeVmtxAsFontToolsWroteIt)
{
    const auto dir = TempDir();
    const auto font = dir / "vertical.otf";
    std::string printed;
    ASSERT_EQ(RunCommand(std::string(kPython) + " " + ToolScript("outline_vertical_fixture.py") + " " +
                             Quote(CffFixture()) + " " + Quote(font),
                         &printed),
              0)
        << printed;
    std::istringstream in(printed);
    size_t longMetrics = 0;
    in >> longMetrics;
    std::vector<std::pair<int32_t, int32_t>> metrics;
    for (int32_t a, t; in >> a >> t;)
        metrics.emplace_back(a, t);
    const std::vector<uint8_t> bytes = ReadFile(font);
    FONT imported(1);
    ASSERT_EQ(Import(bytes, imported), 0);
    ASSERT_EQ(metrics.size(), imported.glyphs.size());
    ASSERT_LT(longMetrics, metrics.size()); // the last advance stands for the rest
    const GLYPHLIST list(imported.glyphs.data(), int32_t(imported.glyphs.size()));
    int32_t drawn = 0;
    for (size_t g = 0; g < metrics.size(); ++g) {
        const GLYPH* glyph = imported.glyphs[g];
        ASSERT_TRUE(glyph) << g;
        const auto [advance, bearing] = metrics[g];
        if (!glyph->HasParts(0x21)) {
            EXPECT_EQ(glyph->advances[0].y, 0) << g;
            continue;
        }
        ++drawn;
        const int32_t yMax = glyph->GetMasterBounds(0, &list, 0.0).yMax;
        // With yMax 700, bearing 100 and advance 1000, the vertical origin is 800 and the lower
        // end of the advance is -200.
        EXPECT_EQ(glyph->advances[0].y, yMax + bearing) << g;
        EXPECT_EQ(glyph->masterValues[0], yMax - advance + bearing) << g;
    }
    EXPECT_GT(drawn, 800);

    // A vmtx ending at a record boundary stops there; inside a record it fails.
    const size_t entry = EntryOf(bytes, "vmtx");
    ASSERT_NE(entry, 0u);
    std::vector<uint8_t> cut = bytes;
    // The length field sits 12 bytes into the record. Twenty bytes keep the metrics of glyphs 0 to
    // 4.
    Put32(cut, entry + 12, 4 * 5);
    FONT shorter(1);
    ASSERT_EQ(Import(cut, shorter), 0);
    for (size_t g = 5; g < shorter.glyphs.size(); ++g)
        ASSERT_EQ(shorter.glyphs[g]->advances[0].y, 0) << g;
    EXPECT_NE(shorter.glyphs[2]->advances[0].y, 0);
    // 22 bytes end in the middle of the sixth record.
    Put32(cut, entry + 12, 4 * 5 + 2);
    FONT broken(1);
    EXPECT_EQ(Import(cut, broken), -1);
    std::filesystem::remove_all(dir);
}
