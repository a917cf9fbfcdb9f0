// The saved brushes: comparator order, the brushes file written and read
// back, hostile and odd files, and the current brush in "DrawingState".
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "editing/tools/CBrushesInfoArray.h"
#include "editing/tools/CDrawBrush.h"
#include "editing/tools/DrawingState.h"
#include "platform/CWinApp.h"
#include "tests/common/WindowTestSupport.h"

namespace {

std::string Describe(const CBrushesInfoArray& list)
{
    std::string out;
    for (int32_t i = 1; i <= list.GetCount(); ++i) {
        const BRUSHPARAMS& b = *list.GetBrush(i);
        out += std::to_string(b.size) + " " + std::to_string(b.hardness) + " " + std::to_string(b.hFactor) + " " +
               std::to_string(b.rotateDegree) + ";";
    }
    return out;
}

std::string LoadText(CBrushesInfoArray& list, const std::string& text)
{
    std::istringstream in(text);
    list.LoadFromStream(in);
    return Describe(list);
}

} // namespace

TEST(BrushFileTest, ListKeepsComparatorOrder)
{
    CBrushesInfoArray list;
    list.AddBrush({10, 50, 100, 0});
    list.AddBrush({20, 50, 50, 0});
    list.AddBrush({10, 40, 100, 0});
    list.AddBrush({10, 40, 100, -5});
    EXPECT_EQ(Describe(list), "20 50 50 0;10 40 100 -5;10 40 100 0;10 50 100 0;");
    EXPECT_EQ(list.FindBrush({10, 40, 100, 0}), 3);
    EXPECT_EQ(list.FindBrush({10, 40, 100, 1}), 0);
    EXPECT_EQ(list.MakeFileText(),
              "%%PIXMARQUE BRUSHES\r\n20 50 50 0\r\n10 40 100 -5\r\n10 40 100 0\r\n10 50 100 0\r\n");
    // Extreme values order by sign, not by a wrapped difference.
    EXPECT_LT(CBrushComparator::CompareParams({0, 0, INT32_MIN, 0}, {0, 0, INT32_MAX, 0}), 0);
    EXPECT_GT(CBrushComparator::CompareParams({INT32_MAX, 0, 0, 0}, {INT32_MIN, 0, 0, 0}), 0);
}

TEST(BrushFileTest, SaveAndLoadRoundTrip)
{
    TempFolder folder;
    const auto path = folder.Path() / "brushes.dat";
    CBrushesInfoArray list;
    list.AddBrush({10, 50, 100, 0});
    list.AddBrush({20, 50, 50, 0});
    list.AddBrush({1000, 100, 0, -360});
    list.AddBrush({1, 0, 1000, 360});
    ASSERT_TRUE(list.Save(path));
    EXPECT_EQ(ReadFile(path), "%%PIXMARQUE BRUSHES\r\n1000 100 0 -360\r\n20 50 50 0\r\n10 50 100 0\r\n1 0 1000 360\r\n");

    CBrushesInfoArray back;
    back.AddBrush({1, 1, 1, 1});
    back.Load(path);
    EXPECT_EQ(Describe(back), Describe(list));

    // A missing file empties the list; a folder that is not there gets no file.
    back.Load(folder.Path() / "none.dat");
    EXPECT_EQ(back.GetCount(), 0);
    EXPECT_FALSE(list.Save(folder.Path() / "missing" / "brushes.dat"));
    EXPECT_FALSE(std::filesystem::exists(folder.Path() / "missing"));
}

TEST(BrushFileTest, LinesOfTheFile)
{
    struct Case
    {
        const char* text;
        const char* loaded;
    };
    const Case cases[] = {
        {"%%PIXMARQUE BRUSHES\r\n10 50 100 0\r\n", "10 50 100 0;"},
        // The header is a prefix; anything else first loads nothing.
        {"%%PIXMARQUE BRUSHES v2 and more\n10 50 100 0\n", "10 50 100 0;"},
        {"%%PIXMARQUE BRUSHE\n10 50 100 0\n", ""},
        {"10 50 100 0\n%%PIXMARQUE BRUSHES\n10 50 100 0\n", ""},
        {"", ""},
        // Repeats in a row load once; apart, twice, side by side in order.
        {"%%PIXMARQUE BRUSHES\n5 5 5 5\n5 5 5 5\n", "5 5 5 5;"},
        {"%%PIXMARQUE BRUSHES\n5 5 5 5\n1 1 1 1\n5 5 5 5\n", "1 1 1 1;5 5 5 5;5 5 5 5;"},
        // Nothing was added yet: a first line of zeros is taken for a repeat.
        {"%%PIXMARQUE BRUSHES\n0 0 0 0\n", ""},
        // Comments, short lines, trailing text, other line ends, spacing.
        {"%%PIXMARQUE BRUSHES\n% 1 2 3 4\n7 8\n1 2 3 4 and more\r9 9 9 9", "1 2 3 4;9 9 9 9;"},
        {"%%PIXMARQUE BRUSHES\n  +3\t+4   5 -6\n3,4,5,6\n", "3 4 5 -6;"},
        // A number beyond 32 bits is refused; a truncated last line is skipped.
        {"%%PIXMARQUE BRUSHES\n4294967297 1 1 1\n1 2 3", ""},
        {"%%PIXMARQUE BRUSHES\n1 2 3 4\n", "1 2 3 4;"},
    };
    for (const Case& c : cases) {
        CBrushesInfoArray list;
        EXPECT_EQ(LoadText(list, std::string(c.text)), c.loaded) << c.text;
    }
}

// Each value has its range; a line with one value outside it is refused
// whole, and the lines around it still load.
TEST(BrushFileTest, ValuesOutOfRangeRefuseTheirLine)
{
    const char* refused[] = {
        "0 50 100 0",    "1001 50 100 0",  "-5 50 100 0",   "10 -1 100 0",         "10 101 100 0",
        "10 50 -1 100",  "10 50 1001 0",   "10 50 100 361", "10 50 100 -361",      "2147483647 50 100 0",
        "10 50 100 -2147483648", "99999999999999999999 50 100 0",
    };
    for (const char* line : refused) {
        CBrushesInfoArray list;
        EXPECT_EQ(LoadText(list, std::string("%%PIXMARQUE BRUSHES\n3 3 3 3\n") + line + "\n4 4 4 4\n"),
                  "3 3 3 3;4 4 4 4;")
            << line;
    }
    CBrushesInfoArray edges;
    EXPECT_EQ(LoadText(edges, "%%PIXMARQUE BRUSHES\n1 0 0 -360\n1000 100 1000 360\n"),
              "1 0 0 -360;1000 100 1000 360;");
}

TEST(BrushFileTest, HostileFiles)
{
    CBrushesInfoArray list;
    // A line longer than the reader takes comes in parts: "1 2 " ends the
    // first 254 characters, "3 4 5 6 7 8" is the next line.
    std::string longLine = "%%PIXMARQUE BRUSHES\n" + std::string(250, ' ') + "1 2 3 4 5 6 7 8\n";
    EXPECT_EQ(LoadText(list, longLine), "3 4 5 6;");

    // Bytes of every kind, NULs included.
    std::string junk = "%%PIXMARQUE BRUSHES\n";
    for (int i = 0; i < 4096; ++i)
        junk += char((i * 131 + 7) & 0xFF);
    LoadText(list, junk);

    // Many brushes, alternating so that no line repeats the one before.
    std::string many = "%%PIXMARQUE BRUSHES\n";
    for (int i = 0; i < 60000; ++i)
        many += (i % 3 == 0) ? "1 1 1 1\n" : (i % 3 == 1) ? "2 2 2 2\n" : "3 3 3 3\n";
    std::istringstream in(many);
    list.LoadFromStream(in);
    ASSERT_EQ(list.GetCount(), 60000);
    for (int32_t i = 2; i <= list.GetCount(); ++i)
        ASSERT_LE(CBrushComparator::CompareParams(*list.GetBrush(i - 1), *list.GetBrush(i)), 0);
    EXPECT_EQ(list.GetBrush(1)->size, 1);
    EXPECT_EQ(list.GetBrush(60000)->size, 3);
    // Sorted insertion still works after a bulk load.
    list.AddBrush({0, 0, 0, 0});
    EXPECT_EQ(list.GetBrush(1)->size, 0);
}

namespace {

// An application whose profile is a map.
class ProfileApp : public CWinApp
{
public:
    ProfileApp() : CWinApp("ProfileApp") {}
    int32_t GetProfileInt(const std::string& section, const std::string& entry, int32_t def) override
    {
        ++reads;
        auto it = values.find(section + "/" + entry);
        return it == values.end() ? def : it->second;
    }
    bool WriteProfileInt(const std::string& section, const std::string& entry, int32_t value) override
    {
        values[section + "/" + entry] = value;
        return true;
    }
    std::map<std::string, int32_t> values;
    int reads = 0;
};

} // namespace

TEST(BrushFileTest, DrawingStateIsReadOnceAndWrittenBack)
{
    ASSERT_EQ(CWinApp::Current(), nullptr) << "another application object exists";
    ProfileApp app;
    app.values["DrawingState/BrushSize"] = 33;
    app.values["DrawingState/BrushRotateDegree"] = 15;
    const BRUSHPARAMS saved = CurrentDrawBrush().GetParams();
    ResetDrawingStateLoaded();
    LoadDrawingState();
    EXPECT_TRUE(BrushParamsEqual(CurrentDrawBrush().GetParams(), BRUSHPARAMS{33, 50, 100, 15}));
    CurrentDrawBrush().SetHardness(70);
    LoadDrawingState();
    EXPECT_EQ(app.reads, 4);
    EXPECT_EQ(CurrentDrawBrush().GetHardness(), 70);
    SaveDrawingState();
    EXPECT_EQ(app.values["DrawingState/BrushHardness"], 70);
    EXPECT_EQ(app.values["DrawingState/BrushHFactor"], 100);
    EXPECT_EQ(app.values["DrawingState/BrushSize"], 33);
    CurrentDrawBrush().SetParams(saved);
}

TEST(BrushFileTest, BrushesPanelNotifier)
{
    int calls = 0;
    NotifyBrushesPanel();
    SetBrushesPanelNotifier([&] { ++calls; });
    NotifyBrushesPanel();
    SetBrushesPanelNotifier(nullptr);
    NotifyBrushesPanel();
    EXPECT_EQ(calls, 1);
}
