// TrueType outlines read into engine glyphs, checked against fontTools'
// reading of DejaVu Sans.
#include <gtest/gtest.h>

#include <cstring>

#include "OpenTypeTestSupport.h"
#include "OutlineDump.h"
#include "outline/font/FONT.h"
#include "outline/opentype/OpenTypeImport.h"
#include "sfnt/TTF_FILE.h"

using namespace ottest;

TEST(TrueTypeImport, EveryGlyphOfDejaVuSansEqualsFontTools)
{
    const std::vector<uint8_t> bytes = ReadFile(DejaVuSans());
    ASSERT_FALSE(bytes.empty()) << DejaVuSans() << " missing (fonts-dejavu-core)";
    TTF_FILE_RAM stream(static_cast<const void*>(bytes.data()), int64_t(bytes.size()));
    OTF_READER reader;
    FONT font(1);
    ASSERT_EQ(ImportOpenTypeFont(reader, &stream, &font, 0), 0);
    EXPECT_EQ(font.info.unitsPerEm, 2048);
    std::string expected;
    ASSERT_EQ(RunCommand(std::string(kPython) + " " + ToolScript("outline_dump.py") + " " + Quote(DejaVuSans()), &expected), 0);
    // A lower bound on the size keeps a dump that broke off early from passing as a full one.
    EXPECT_GT(expected.size(), 1000000u);
    // Names come from the expected text, so the comparison covers advances, outlines and character
    // codes but not names.
    const std::string ours = DumpGlyphs(font, NamesOf(expected));
    EXPECT_EQ(FirstDifference(ours, expected), "");
}

TEST(TrueTypeImport, FontsWithoutReadableOutlines)
{
    struct Case
    {
        const char* what;
        std::vector<uint8_t> bytes;
        int32_t result;
    };
    std::vector<uint8_t> noTables(12, 0);
    // The CFF fixture with its Name INDEX made empty.
    std::vector<uint8_t> noName = ReadFile(CffFixture());
    ASSERT_FALSE(noName.empty());
    // The table count is big-endian at offset 4, and records of 16 bytes follow from 12: tag
    // first, table offset at 8 within the record.
    const uint16_t n = uint16_t((noName[4] << 8) | noName[5]);
    for (uint16_t i = 0; i < n; ++i)
        if (std::memcmp(&noName[12 + 16 * size_t(i)], "CFF ", 4) == 0) {
            const uint32_t at = Get32(noName, 12 + 16 * size_t(i) + 8);
            const uint8_t hdrSize = noName[at + 2];
            // The Name INDEX begins right after the CFF header, whose length is its third byte,
            // and starts with a 16-bit count; two zero bytes make it empty.
            noName[at + hdrSize] = 0;
            noName[at + hdrSize + 1] = 0;
        }
    // A directory of one table and no 'maxp': the sfnt library reads none
    // of it, and no empty font is made of it.
    std::vector<uint8_t> noMaxp(12 + 16, 0);
    // These bytes make the version 0x00010000 and the table count 1.
    noMaxp[1] = 1;
    noMaxp[5] = 1;
    std::memcpy(&noMaxp[12], "abcd", 4);
    const std::vector<Case> cases = {
        {"empty", {}, kOTErrDirectory},
        {"no tables", noTables, kOTErrDirectory},
        {"no maxp", noMaxp, 1},
        {"CFF without a name", noName, -1},
    };
    // A fresh stream, reader and font for each case keep one failure from touching the next.
    for (const Case& c : cases) {
        TTF_FILE_RAM stream(static_cast<const void*>(c.bytes.data()), int64_t(c.bytes.size()));
        OTF_READER reader;
        FONT font(1);
        EXPECT_EQ(ImportOpenTypeFont(reader, &stream, &font, 0), c.result) << c.what;
    }
}
