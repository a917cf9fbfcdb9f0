// The error log file, window placements and the profile helpers.
#include <fstream>
#include <memory>
#include <sstream>

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>

#include "AppTestSupport.h"
#include "app/ErrorLog.h"
#include "app/KeyboardState.h"
#include "core/LArray.h"
#include "core/LArrayIterator.h"
#include "platform/CListCtrl.h"

namespace {
std::tm Oct9th2007()
{
    std::tm t{};
    t.tm_year = 107;
    t.tm_mon = 9;
    t.tm_mday = 9;
    t.tm_hour = 14;
    t.tm_min = 5;
    t.tm_sec = 3;
    return t;
}
} // namespace

TEST(ErrorLog, EntryFormat)
{
    EXPECT_EQ(FormatErrorLogStamp(Oct9th2007()), "\r\n09.10.07 14:05:03  ");
    std::tm t = Oct9th2007();
    t.tm_year = 99; // 1999
    EXPECT_EQ(FormatErrorLogStamp(t).substr(2, 8), "09.10.99");
}

TEST(ErrorLog, SizeLimitAndRecreation)
{
    TempFolder dir;
    struct Case
    {
        int32_t limitKB;
        size_t existing; // bytes already in the log; npos: no file
        bool written;
        bool recreated;
    };
    const Case cases[] = {
        {0, std::string::npos, false, false},
        {-5, std::string::npos, false, false},
        {1, std::string::npos, true, false},
        {1, 1024, true, false},
        {1, 1025, true, true},
        {200000, 1025, true, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        auto path = dir.Path() / ("log" + std::to_string(n++) + ".log");
        if (c.existing != std::string::npos)
            std::ofstream(path, std::ios::binary) << std::string(c.existing, 'a');
        AppendErrorLogTo(path, c.limitKB, "text", Oct9th2007());
        std::string entry = "\r\n09.10.07 14:05:03  text";
        if (!c.written) {
            EXPECT_FALSE(std::filesystem::exists(path)) << c.limitKB;
            continue;
        }
        std::string content = ReadFile(path);
        if (c.recreated)
            EXPECT_EQ(content, entry);
        else
            EXPECT_EQ(content, std::string(c.existing == std::string::npos ? 0 : c.existing, 'a') + entry);
    }
}

TEST(ErrorLog, ProfileDrivenLog)
{
    TestPixmarque app;
    auto path = app.Folder().Path() / "PQLOG.log";
    app.App().WriteProfileString("Log", "ErrLogPath", path.string());
    AppendErrorLog("not written"); // ErrFileSize absent
    EXPECT_FALSE(std::filesystem::exists(path));
    app.App().WriteProfileInt("Log", "ErrFileSize", 4);
    LogStringResource(51566);
    LogStringResource(4242);
    std::string content = ReadFile(path);
    EXPECT_NE(content.find("  Pixmarque 3"), std::string::npos);
    EXPECT_NE(content.find("  Can't load string from resource: 4242"), std::string::npos);
    EXPECT_EQ(FormatLastErrorText(2).rfind("Error: 2 (0x2) ", 0), 0u);
}

TEST(WindowPlacement, RecordAndRestoredRectangles)
{
    SWindowPlacement wp;
    wp.showCmd = 1;
    wp.normal = {10, 20, 410, 320};
    std::vector<uint8_t> b = wp.ToBytes();
    ASSERT_EQ(b.size(), 44u);
    EXPECT_EQ(b[0], 44);
    SWindowPlacement back;
    ASSERT_TRUE(back.FromBytes(b));
    EXPECT_EQ(back.normal, wp.normal);
    EXPECT_FALSE(back.FromBytes(std::vector<uint8_t>(43)));

    struct Case
    {
        int showCmd;
        CRect current;
        CRect expected;
    };
    const CRect bounding{0, 0, 800, 600};
    const Case cases[] = {
        {1, {50, 60, 150, 160}, {50, 60, 450, 360}},   // stored size, own position
        {1, {600, 400, 700, 500}, {600, 400, 800, 600}}, // cut at the bounding right and bottom
        {3, {50, 60, 150, 160}, {0, 0, 800 - 8, 600 - 4 - 20}}, // maximised: fills the area
    };
    for (const Case& c : cases) {
        SWindowPlacement s = wp;
        s.showCmd = c.showCmd;
        EXPECT_EQ(RestoredWindowRect(c.current, s, bounding, 4, 4, 20), c.expected) << c.showCmd;
    }
}

TEST(ProfileHelpers, FontsArraysAndStamps)
{
    TestPixmarque app;
    LOGFONTA f;
    f.lfHeight = -13;
    f.lfWeight = 700;
    f.lfItalic = 1;
    f.SetFace("DejaVu Sans");
    SaveFontToProfile("Chart", f);
    LOGFONTA g;
    EXPECT_EQ(LoadFontFromProfile("Chart", g, true), 1);
    EXPECT_EQ(g.lfHeight, -13);
    EXPECT_STREQ(g.lfFaceName, "DejaVu Sans");
    EXPECT_EQ(g.lfPitchAndFamily & 0x30, 0x30);
    LOGFONTA sys;
    LoadFontFromProfile("Missing", sys, false);
    EXPECT_NE(sys.lfFaceName[0], 0);

    SaveLongArrayToProfile("Columns", {100, -1, 70000});
    std::vector<int32_t> v{5};
    LoadLongArrayFromProfile("Columns", v);
    EXPECT_EQ(v, (std::vector<int32_t>{100, -1, 70000}));
    uint8_t odd[5] = {1, 2, 3, 4, 5};
    app.App().WriteProfileBinary("TempLongArrays", "Odd", odd, 5);
    LoadLongArrayFromProfile("Odd", v);
    EXPECT_TRUE(v.empty());

    EXPECT_EQ(FormatTimeStampText("20071009140503xxxxxxxxxx"), "09.10.2007  14:05:03");
    EXPECT_EQ(FormatTimeStampText("2007100914"), "");
    EXPECT_EQ(FormatIntString(-42), "-42");
}

TEST(KeyboardState, FlagsAndCharacterCodes)
{
    TestApp();
    EXPECT_TRUE(IsControlDown(0x08));
    EXPECT_FALSE(IsControlDown(0x04));
    EXPECT_TRUE(IsShiftDown(0x04));
    EXPECT_EQ(ModifierKeysFromMouseFlags(0x08), 0x1100);
    EXPECT_EQ(ModifierKeysFromMouseFlags(0x04 | 0x20), 0x0200 | 0x0800);
    EXPECT_EQ(ModifierKeysFromMouseFlags(0), 0);
    struct Case
    {
        int code;
        bool printable;
    };
    for (Case c : {Case{0, false}, {31, false}, {32, true}, {126, true}, {127, false}, {128, true}, {255, true}})
        EXPECT_EQ(IsPrintableCharCode(c.code), c.printable) << c.code;
}

// Ending an iteration takes the iterator off its array: changes and the
// array's end no longer reach it, and it can outlive the array.
TEST(KeyboardState, CallIteratorNextDetachesTheIterator)
{
    auto array = std::make_unique<LArray>();
    for (int32_t v : {10, 20, 30})
        array->Append(&v);
    auto ended = std::make_unique<LArrayIterator>(*array, 1);
    LArrayIterator running(*array, 1);
    CallIteratorNext(*ended);
    EXPECT_EQ(ended->GetArray(), nullptr);
    int32_t v = 0;
    EXPECT_FALSE(ended->Next(&v));
    // An insertion before the current item moves only the running iterator.
    const int32_t five = 5;
    array->InsertItems(1, 1, &five);
    EXPECT_EQ(running.GetCurrentIndex(), 2);
    EXPECT_EQ(ended->GetCurrentIndex(), LArrayIterator::kArrayGone);
    // The array goes first, then the ended iterator: nothing touches the array.
    CallIteratorNext(running);
    array.reset();
    ended.reset();
    // An iterator whose array is gone is left alone.
    auto other = std::make_unique<LArray>();
    LArrayIterator orphan(*other, 0);
    other.reset();
    CallIteratorNext(orphan);
    EXPECT_EQ(orphan.GetArray(), nullptr);
}

// Every key answers, not only the modifiers: a letter, a digit and a
// function key are down between their press and release messages.
TEST(KeyboardState, IsKeyDownForAnyKey)
{
    TestApp();
    CWnd wnd;
    ASSERT_TRUE(wnd.Create("", "", WS_VISIBLE, CRect(0, 0, 50, 50), nullptr, 0));
    struct Case {
        Qt::Key key;
        int vk;
    } cases[] = {{Qt::Key_A, 'A'}, {Qt::Key_7, '7'}, {Qt::Key_F5, 0x74}, {Qt::Key_Space, 0x20}};
    for (const Case& c : cases) {
        EXPECT_FALSE(IsKeyDown(c.vk)) << c.vk;
        QKeyEvent press(QEvent::KeyPress, c.key, Qt::NoModifier);
        QApplication::sendEvent(wnd.GetSafeHwnd(), &press);
        EXPECT_TRUE(IsKeyDown(c.vk)) << c.vk;
        QKeyEvent release(QEvent::KeyRelease, c.key, Qt::NoModifier);
        QApplication::sendEvent(wnd.GetSafeHwnd(), &release);
        EXPECT_FALSE(IsKeyDown(c.vk)) << c.vk;
    }
    wnd.DestroyWindow();
}

// A list's column widths go to the profile and come back on another list;
// columns without a stored width get 100, stored ones are clamped.
TEST(ProfileHelpers, ListColumnWidthsAreRememberedPerList)
{
    TestPixmarque app;
    CWnd parent;
    ASSERT_TRUE(parent.Create("", "", WS_VISIBLE, CRect(0, 0, 300, 200), nullptr, 0));
    CListCtrl first;
    ASSERT_TRUE(first.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, CRect(0, 0, 280, 180), &parent, 1));
    for (int i = 0; i < 3; ++i)
        first.InsertColumn(i, "c" + std::to_string(i), LVCFMT_LEFT, 40);
    first.SetColumnWidth(0, 77);
    first.SetColumnWidth(1, 3);
    SaveListColumnWidths(first, "TestList");
    std::vector<int32_t> stored;
    LoadLongArrayFromProfile("TestList", stored);
    EXPECT_EQ(stored, (std::vector<int32_t>{77, first.GetColumnWidth(1), 40}));

    CListCtrl second;
    ASSERT_TRUE(second.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, CRect(0, 0, 280, 180), &parent, 2));
    for (int i = 0; i < 4; ++i)
        second.InsertColumn(i, "c" + std::to_string(i), LVCFMT_LEFT, 55);
    RestoreListColumnWidths(second, "TestList");
    EXPECT_EQ(second.GetColumnWidth(0), 77);
    EXPECT_GE(second.GetColumnWidth(1), 10);
    EXPECT_EQ(second.GetColumnWidth(2), 40);
    EXPECT_EQ(second.GetColumnWidth(3), 100);
    RestoreListColumnWidths(second, "NoSuchList");
    EXPECT_EQ(second.GetColumnWidth(0), 100);
    parent.DestroyWindow();
}

TEST(ProfileHelpers, StoredColumnWidthsAreClamped)
{
    const std::vector<int32_t> widths{5, 200, 5000};
    struct Case
    {
        int index;
        int32_t expected;
    };
    for (Case c : {Case{0, 10}, {1, 200}, {2, 1920}, {3, 100}, {-1, 100}})
        EXPECT_EQ(GetStoredColumnWidth(c.index, widths, 100, 1920), c.expected) << c.index;
    EXPECT_EQ(GetStoredColumnWidth(5, widths, 100, 60), 60); // default cut to a narrow screen
}

// A list set up by the helper: button-face colours, report view showing its
// selection with a header that does not sort, full rows and grid lines; the
// selection helpers find and set the one selected row.
TEST(ProfileHelpers, ListViewSetupAndSelection)
{
    TestPixmarque app;
    CWnd parent;
    ASSERT_TRUE(parent.Create("", "", WS_VISIBLE, CRect(0, 0, 300, 200), nullptr, 0));
    CListCtrl list;
    ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LVS_LIST, CRect(0, 0, 280, 180), &parent, 1));
    SetupListView(list, 0);
    EXPECT_EQ(list.GetBkColor(), GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(list.GetTextBkColor(), GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(list.GetListStyle() & LVS_TYPEMASK, LVS_REPORT);
    EXPECT_TRUE(list.GetListStyle() & LVS_SHOWSELALWAYS);
    EXPECT_TRUE(list.GetListStyle() & LVS_NOSORTHEADER);
    EXPECT_EQ(list.GetExtendedStyle() & (LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES),
              LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
    SetupListView(list, LVS_SMALLICON);
    EXPECT_EQ(list.GetListStyle() & LVS_TYPEMASK, LVS_SMALLICON);

    EXPECT_EQ(GetSelectedListItem(list), -1);
    SelectListItem(list, 3); // no rows: nothing
    EXPECT_EQ(GetSelectedListItem(list), -1);
    for (int i = 0; i < 30; ++i)
        list.InsertItem(i, "row " + std::to_string(i));
    list.SetItemState(2, LVIS_SELECTED, LVIS_SELECTED);
    list.SetItemState(5, LVIS_SELECTED, LVIS_SELECTED);
    EXPECT_EQ(GetSelectedListItem(list), 2);
    SelectListItem(list, 99); // clamped to the last row
    EXPECT_EQ(GetSelectedListItem(list), 29);
    EXPECT_EQ(list.GetSelectedCount(), 1u);
    EXPECT_EQ(list.GetNextItem(-1, LVNI_FOCUSED), 29);
    EXPECT_GE(29, list.GetTopIndex());
    EXPECT_LT(29, list.GetTopIndex() + list.GetCountPerPage() + 1);
    parent.DestroyWindow();
}

// Integer arrays in any section of the profile; a value whose size is not a
// multiple of 4 reads as nothing.
TEST(ProfileHelpers, IntegerArraysInAnySection)
{
    TestPixmarque app;
    WriteProfileLongArray("Some Section", "Widths", {1, -2, 70000});
    std::vector<int32_t> read;
    ASSERT_TRUE(GetProfileLongArray("Some Section", "Widths", read));
    EXPECT_EQ(read, (std::vector<int32_t>{1, -2, 70000}));
    const uint8_t odd[] = {1, 2, 3};
    app.App().WriteProfileBinary("Some Section", "Odd", odd, sizeof odd);
    EXPECT_FALSE(GetProfileLongArray("Some Section", "Odd", read));
    EXPECT_TRUE(read.empty());
    EXPECT_FALSE(GetProfileLongArray("Some Section", "Missing", read));
}
