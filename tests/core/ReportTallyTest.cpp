// A converter's messages over the records of one file: a text of several
// records is reported once, counted and naming them; a file of one record
// gets its texts as they are.
#include <gtest/gtest.h>

#include "core/CDocumentStorage.h"
#include "core/StReportTally.h"

TEST(ReportTally, ATextOfSeveralRecordsIsOneCountedLine)
{
    struct Case
    {
        std::vector<int32_t> subjects;
        const char* line;
    } cases[] = {
        {{3}, "Skipped. (record 3)"},
        {{1, 2}, "Skipped. (2 records: 1 and 2)"},
        {{0, 1, 2, 3, 4}, "Skipped. (5 records: 0 to 4)"},
        {{9, 1, 2, 3, 5, 6}, "Skipped. (6 records: 1 to 3, 5, 6 and 9)"},
        {{0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22}, "Skipped. (12 records: 0, 2, 4, 6, 8, 10, 12, 14, 16, 18 and 2 "
                                                      "more)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StReportTally::Line("Skipped.", c.subjects, "record", "records"), c.line);
}

TEST(ReportTally, TheConverterLogsEachTextOnceWhenTheTallyEnds)
{
    CDocumentStorage converter("Test", 0x54455354, ".tst", 1);
    converter.SetFileNameFromPath("/tmp/set.fon");
    {
        StReportTally tally(converter, "font", "fonts");
        for (int32_t font = 1; font <= 4; ++font)
        {
            tally.SetSubject(font);
            converter.ReportError("Glyph 65 skipped: invalid bitmap width (3000).");
            if (font == 2)
                converter.ReportError("Glyph 66 skipped: invalid bitmap height (3000).\n");
        }
        EXPECT_EQ(converter.GetErrorLog(), nullptr) << "nothing is logged before the tally ends";
    }
    ASSERT_NE(converter.GetErrorLog(), nullptr);
    EXPECT_EQ(converter.GetErrorLog()->GetText(),
              "set.fon : Glyph 65 skipped: invalid bitmap width (3000). (4 fonts: 1 to 4)\r\n"
              "set.fon : Glyph 66 skipped: invalid bitmap height (3000). (font 2)\r\n");
    // After the tally, lines go as they come; a file of one record names none.
    converter.ReportError("Later.");
    {
        StReportTally tally(converter, "font", "fonts");
        tally.SetSubject(1);
        converter.ReportError("Only one font.");
        converter.ReportError("Only one font.");
    }
    EXPECT_NE(converter.GetErrorLog()->GetText().find("set.fon : Later.\r\nset.fon : Only one font.\r\n"),
              std::string::npos);
    EXPECT_EQ(converter.GetErrorLog()->GetText().find("Only one font.\r\nset.fon : Only one font."), std::string::npos);
}
