/*
 * Loads lists of glyph names from small data files and checks which files are accepted, in what
 * order they are kept and how they are found by name. NameRange reads a single file and says
 * whether it was usable; NameRangeList does this for a folder and also keeps messages about
 * problems. The expected texts mirror the files under PM_TEST_DATA, so the two must be changed
 * together.
 */
#include "core/NameRange.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// LoadFolder gets this parent folder and looks in "name ranges" below it; direct calls to ReadFile
// have to add that part themselves.
const std::string kData = std::string(PM_TEST_DATA) + "/core";

std::vector<std::string> Names(const NameRange& r)
{
    std::vector<std::string> v;
    for (int32_t i = 0; i < r.GetCount(); ++i)
        v.emplace_back(r.GetGlyphName(i));
    return v;
}

const NameRange* Find(const NameRangeList& list, const char* name)
{
    return list.GetAt(list.FindByName(name));
}

} // namespace

TEST(NameRange, LoadsTheFolderInNameOrder)
{
    NameRangeList list;
    list.LoadFolder(kData);
    std::vector<std::string> names;
    for (int32_t i = 0; i < list.GetCount(); ++i)
        names.emplace_back(list.GetAt(i)->GetName());
    const std::string longName(255, 'N');
    // The order is that of the file names, not of the range names, as the empty name in fourth
    // place shows.
    EXPECT_EQ(names, (std::vector<std::string>{"Basic Latin", "Edge  cases  ", "Upper Extension", "", "Exact", longName}));

    ASSERT_NE(Find(list, "Basic Latin"), nullptr);
    EXPECT_EQ(Names(*Find(list, "Basic Latin")), (std::vector<std::string>{"zero", "one", "two"}));
    // Trailing and double spaces belong to a name. The literal is split after \x81 because a hex
    // escape takes in every hex digit that follows, and b is one.
    EXPECT_EQ(Names(*Find(list, "Edge  cases  ")),
              (std::vector<std::string>{"%percent", "inner and trailing  ", "A\x81"
                                                                            "b",
                                        "last without feed"}));
    EXPECT_EQ(Find(list, "Exact")->GetCount(), 1);
    // 2046 characters is the longest line accepted; one more makes the file unusable.
    EXPECT_EQ(std::string(Find(list, "Exact")->GetGlyphName(0)), std::string(2046, 'm'));
    EXPECT_EQ(Names(*list.GetAt(5)), (std::vector<std::string>{"glyph"}));
    EXPECT_EQ(list.GetAt(5)->GetGlyphName(1), nullptr);
}

TEST(NameRange, OverlongLinesAreReportedNotHalfRead)
{
    NameRangeList list;
    list.LoadFolder(kData);
    // A file with an overlong line is left out as a whole, not kept with the names read so far.
    EXPECT_EQ(list.FindByName("Long"), -1);
    ASSERT_EQ(list.GetProblems().size(), 1u);
    EXPECT_EQ(list.GetProblems()[0], "g_longline.dat : line 3 is longer than 2046 characters");

    NameRange r;
    std::string error;
    EXPECT_FALSE(r.ReadFile(kData + "/name ranges/g_longline.dat", &error));
    EXPECT_FALSE(error.empty());
}

TEST(NameRange, SkippedFiles)
{
    struct Case { const char* file; bool ok; };
    const Case cases[] = {
        {"d_wrongcase.dat", false}, {"e_nofeed.dat", false}, {"j_empty.dat", false},
        {"missing.dat", false}, {"f_emptyname.dat", true}, {"a_basic.dat", true},
    };
    for (const auto& c : cases) {
        NameRange r;
        EXPECT_EQ(r.ReadFile(kData + "/name ranges/" + c.file), c.ok) << c.file;
    }
}

TEST(NameRange, FindByNameAndReloading)
{
    NameRangeList list;
    list.LoadFolder(kData);
    const int32_t count = list.GetCount();
    // Loading again replaces the ranges instead of adding them a second time.
    list.LoadFolder(kData);
    EXPECT_EQ(list.GetCount(), count);
    EXPECT_EQ(list.FindByName(nullptr), -1);
    // An empty search text finds nothing, although the range at index 3 has an empty name.
    EXPECT_EQ(list.FindByName(""), -1);
    EXPECT_EQ(list.FindByName("basic latin"), -1);
    // Only the first 255 characters are compared.
    const std::string longer = std::string(255, 'N') + "extra";
    EXPECT_EQ(list.FindByName(longer.c_str()), 5);

    NameRangeList none;
    none.LoadFolder(kData + "/no such folder");
    EXPECT_EQ(none.GetCount(), 0);
    EXPECT_EQ(&TheNameRangeList(), &TheNameRangeList());
}
