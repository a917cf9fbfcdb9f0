/*
 * Checks the records that make up a bitmap font's header: naming, style, format-specific texts,
 * code page bits and the location of its file. The tests build records directly, set public fields
 * and compare derived values with literals; one goes through a CBmpFont and a memory stream
 * instead. Naming records look up their code page in the global CodePageArray, so tests that
 * create one first hold a Pages object. The code page threshold test works out its own input from
 * the range table, so it follows the table's contents.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "bmpfont/CBmpFont.h"
#include "bmpfont/CFontDimensions.h"
#include "bmpfont/CFormatSpecificInfo.h"
#include "bmpfont/CStyleInfo.h"
#include "bmpfont/CUnicodeMap.h"
#include "bmpfont/CodePageArray.h"
#include "core/BitSet.h"
#include "bmpfont/SFontNamingInfo.h"
#include "core/LHandleStream.h"

// A row as the threshold test reads it: element 0 is the bit number, followed by 256 code points
// for the codes 0 to 255.
const uint32_t* FontCodePageRangeTable(int32_t index);

namespace
{
// Declare it before any naming record in a test, so that it is destroyed after them. A filled
// global array is reused and own stays null; otherwise own holds the built-in pages until the test
// ends.
struct Pages
{
    Pages()
    {
        if (CodePageArray::Global() && CodePageArray::Global()->GetCount() > 0)
            return;
        own = std::make_unique<CodePageArray>();
        own->AddBuiltInCodePages();
        own->ResolveDefaults();
        own->RecomputeScripts();
    }
    std::unique_ptr<CodePageArray> own;
};
} // namespace

TEST(SFontNamingInfo, FreshRecordAndCodePages)
{
    Pages pages;
    SFontNamingInfo n;
    EXPECT_EQ(n.ENC_MODE, 2);
    EXPECT_EQ(n.CREATION_YEAR, 2001);
    EXPECT_EQ(n.DEFAULT_CHAR, 0xFFFF);
    EXPECT_TRUE(n.FAMILY_NAME.empty());
    ASSERT_NE(n.codePage, nullptr);
    EXPECT_EQ(n.codePageIndex, CodePageArray::Global()->GetDefaultIndex(false));
    // A family id in the lower half of the Roman block.
    EXPECT_GE(n.macFamilyId, 513);
    EXPECT_LE(n.macFamilyId, 8448);
    // A recognisable fallback: codes outside 0 to 255, tried just past both ends with -1 and 256,
    // must give DEFAULT_CHAR, while 0x41 maps through the page.
    n.DEFAULT_CHAR = 0x3F;
    EXPECT_EQ(n.CodeToUnicode(-1), 0x3F);
    EXPECT_EQ(n.CodeToUnicode(256), 0x3F);
    EXPECT_EQ(n.CodeToUnicode(0x41), 0x41);
    EXPECT_EQ(n.UnicodeToCode(0xFFFF), -1);
    int32_t def = n.codePageIndex;
    // An unknown name, a null name and "default" must all leave the record on the default page.
    n.SetCodePageByName("no such page", true);
    EXPECT_EQ(n.codePageIndex, def);
    n.SetCodePageByName(nullptr, false);
    EXPECT_EQ(n.codePageIndex, def);
    n.SetCodePageByName("default", false);
    EXPECT_EQ(n.codePageIndex, def);
}

TEST(SFontNamingInfo, UniqueFamilyIds)
{
    Pages pages;
    SFontNamingInfo n;
    BitSet used(32768);
    used.SetBit(600);
    // With 600 taken and 641 to 700 blocked as well, the expected id is 701, although 601 to 640
    // are free: the replacement is not simply the next free number. The call also marks 701 in the
    // set, so a later request sees it as used.
    for (int32_t id = 641; id <= 700; ++id)
        used.SetBit(id);
    EXPECT_EQ(n.SetUniqueFondId(600, &used), 1);
    EXPECT_EQ(n.macFamilyId, 701);
    EXPECT_TRUE(used.TestBit(701));
    EXPECT_EQ(n.SetUniqueFondId(5000, &used), 1);
    EXPECT_EQ(n.macFamilyId, 5000);
    // Without a set there is nothing to collide with, so the requested id is taken as it is.
    EXPECT_EQ(n.SetUniqueFondId(17, nullptr), 1);
    EXPECT_EQ(n.macFamilyId, 17);
}

TEST(CStyleInfo, DerivedValues)
{
    CStyleInfo s;
    s.MAC_FONT_STYLE = 1;
    EXPECT_EQ(s.GetRelativeWeight(), 70);
    s.MAC_FONT_STYLE = 0;
    EXPECT_EQ(s.GetRelativeWeight(), 40);
    EXPECT_EQ(s.GetRelativeSetwidth(), 50);
    s.SetSpacing(true, false);
    EXPECT_EQ(s.SPACING, 16);
    s.SetSpacing(false, true);
    EXPECT_EQ(s.SPACING, 8);
    // Reset must leave the code page ranges alone, hence the 5 that is still there afterwards.
    s.codePageRanges.CP_RANGE_1 = 5;
    s.Reset();
    EXPECT_EQ(s.codePageRanges.CP_RANGE_1, 5u);
    EXPECT_EQ(CCodepageRange::GetOrderedName(0), "1252\tLatin 1");
    // The argument is a position in the ordered list, not a bit number: position 34 holds reserved
    // bit 9.
    EXPECT_EQ(CCodepageRange::GetOrderedName(34), "Reserved bit 09");
}

TEST(CCodepageRange, ThresholdCountsControlCodes)
{
    const uint32_t* table = FontCodePageRangeTable(0);
    ASSERT_NE(table, nullptr);
    // 85 per cent of 256 codes is 217.6, so 217 covered codes must leave the bit clear and 218
    // must set it.
    for (int32_t target : {217, 218})
    {
        CUnicodeMap set;
        // The 32 control codes count as covered from the start, so only 185 or 186 further slots
        // have to come from the table.
        int32_t count = 32;
        for (int32_t c = 0; c < 256 && count < target; ++c)
        {
            uint32_t u = table[1 + c];
            if (u > 31 && u < 0xFFFF && !set.Test(u))
            {
                set.Set(u);
                // Recounted over the whole table after each addition, because a code point that
                // stands in several slots covers them all at once. If such a jump passed the
                // target, the assertion below would stop the test.
                count = 32;
                for (int32_t k = 0; k < 256; ++k)
                    count += table[1 + k] > 31 && table[1 + k] < 0xFFFF && set.Test(table[1 + k]);
            }
        }
        ASSERT_EQ(count, target);
        CCodepageRange r;
        r.ComputeFromUnicodes(set, 85);
        EXPECT_EQ(r.IsBitSet(static_cast<int32_t>(table[0])), target == 218) << target;
    }
}

TEST(CFormatSpecificInfo, XlfdNameAndTexts)
{
    Pages pages;
    SFontNamingInfo n;
    n.FOUNDRY = "misc";
    n.FAMILY_NAME = "fixed";
    CStyleInfo s;
    s.SPACING = 32;
    CFontDimensions d;
    d.PIXEL_SIZE = 16;
    d.POINT_SIZE = 120;
    d.RESOLUTION_X = d.RESOLUTION_Y = 96;
    d.AVERAGE_WIDTH = 80;
    CFormatSpecificInfo f;
    f.CHARSET_REGISTRY = "ISO8859";
    f.CHARSET_ENCODING = "1";
    f.BuildXlfdName(n, s, d);
    EXPECT_EQ(f.xlfdName, "-misc-fixed-Normal-R-Normal--16-120-96-96-C-80-ISO8859-1");
    // A registry puts "+1.0" in front of the name, and the fourth argument receives the result.
    f.FONTNAME_REGISTRY = "1.0";
    std::string out;
    f.BuildXlfdName(n, s, d, &out);
    EXPECT_EQ(out, "+1.0-misc-fixed-Normal-R-Normal--16-120-96-96-C-80-ISO8859-1");

    std::string a, b;
    // Leading dashes are skipped, a run of dashes separates only once, and what follows the second
    // part is dropped.
    SplitAtDash("--ISO8859--1-extra", a, b);
    EXPECT_EQ(a, "ISO8859");
    EXPECT_EQ(b, "1");
    std::string name = "My \"Font\"/Name\x81";
    StripNameChars(name, true);
    EXPECT_EQ(name, "MyFontName");
    name = "a b\tc";
    StripNameChars(name, false);
    EXPECT_EQ(name, "abc");

    CCommentsList comments;
    comments.AddLine("one");
    // Lines are numbered from 1; numbers off either end give an empty string, not a null pointer.
    EXPECT_STREQ(comments.GetLine(0), "");
    EXPECT_STREQ(comments.GetLine(1), "one");
    EXPECT_STREQ(comments.GetLine(2), "");
}

TEST(SFontNamingInfo, RecordsRoundTripThroughTheirStreams)
{
    Pages pages;
    CBmpFont font;
    // The lines are spread over all three records, so each has something to carry through the
    // stream. BREAK_CHAR 0 checks that an explicit zero survives.
    for (const char* line : {"FAMILY_NAME \"Fam\"", "NOTICE \"n\"", "WEIGHT_NAME \"Bold\"", "SLANT \"O\"",
                             "UNIQUE_FONT_ID \"id\"", "FCS_NAME \"fcs\"", "BREAK_CHAR 0", "CP_RANGE_2 7"})
        font.GetProperties().AddPropertyLine(line);
    LHandleStream s;
    font.GetNaming().Write(s);
    font.GetStyle().Write(s);
    font.GetFormat().Write(s);
    s.SetPosition(0);
    SFontNamingInfo n;
    CStyleInfo st;
    CFormatSpecificInfo f;
    n.Read(s);
    st.Read(s);
    f.Read(s);
    // The records follow one another in one stream and must be read in the order they were
    // written. Ending exactly at the length shows that together they consumed all that was
    // written.
    EXPECT_EQ(s.GetPosition(), s.GetLength());
    EXPECT_EQ(n.FAMILY_NAME, "Fam");
    EXPECT_EQ(n.NOTICE, "n");
    EXPECT_EQ(st.SLANT, 2);
    EXPECT_EQ(st.UNIQUE_FONT_ID, "id");
    EXPECT_EQ(st.codePageRanges.CP_RANGE_2, 7u);
    EXPECT_EQ(f.FCS_NAME, "fcs");
    EXPECT_EQ(f.BREAK_CHAR, 0);
}

#include "bmpfont/SFontLocation.h"

TEST(SFontLocation, AvailabilityAndRenaming)
{
    SFontLocation loc;
    loc.Set(nullptr, 1, 2, 3);
    EXPECT_FALSE(loc.IsAvailable());
    loc.Set(std::filesystem::path(PM_SOURCE_DIR) / "data/mapping/STANDARD.NAM", 1, 2, 3);
    EXPECT_TRUE(loc.IsAvailable());
    // Only the last path component changes. Availability follows the disk, so the new name, which
    // has no file behind it, turns it off.
    loc.ReplaceFileName("nothing.here");
    EXPECT_EQ(loc.path.string(), std::string(PM_SOURCE_DIR) + "/data/mapping/nothing.here");
    EXPECT_FALSE(loc.IsAvailable());
    loc.Set(std::filesystem::path(PM_SOURCE_DIR) / "data/mapping", 0, 0, 0); // a folder does not count
    EXPECT_FALSE(loc.IsAvailable());
    // A path without a folder must stay without one.
    loc.Set("plain", 0, 0, 0);
    loc.ReplaceFileName("other");
    EXPECT_EQ(loc.path.string(), "other");
}
