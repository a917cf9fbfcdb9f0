// The panel dialog base and the dialog utilities: typed numeric exchange with
// expressions, Enter and Escape in a panel, tooltip texts of command ids,
// remembered folders and the folder picker.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QKeyEvent>
#include <QPushButton>

#include "app/StringTable.h"
#include "platform/CDataExchange.h"
#include "platform/CDialog.h"
#include "platform/CToolTipCtrl.h"
#include "tests/app/AppTestSupport.h"
#include "ui/controls/CDirDialog.h"
#include "ui/controls/CPanelDlg.h"
#include "ui/controls/DialogUtilities.h"

namespace {
using K = DlgItemKind;

// Exercises the dialog classes directly and checks the value, text or window state each one leaves
// behind. The dialog tests register two templates, create a HostDialog and, where a panel is
// needed, make a TestPanel its child. Exchange passes numbers through the one edit box in either
// direction. A browse hook answers the folder picker, so it needs no user. The id kBox occurs in
// both templates, so a lookup must go through the dialog that is meant.
enum : UINT
{
    kTplHost = 64201,
    kTplPanel = 64202,
    kBox = 301,
    kTipButton = 64550,
    kTipNoBreak = 64551,
};

// Has to run before a dialog is created, since Create finds its layout by template id. The host
// has a default OK button, which gives Enter something to press; the panel has neither OK nor
// Cancel.
void RegisterPanelTemplates()
{
    RegisterDialogTemplate({kTplHost,
                            "Host",
                            200,
                            120,
                            {{K::DefButton, IDOK, "OK", 100, 100, 40, 14, 0},
                             {K::Button, IDCANCEL, "Cancel", 150, 100, 40, 14, 0},
                             {K::Edit, kBox, "", 5, 100, 40, 12, 0}}});
    RegisterDialogTemplate({kTplPanel,
                            "",
                            150,
                            80,
                            {{K::Edit, kBox, "", 5, 5, 60, 12, 0},
                             {K::Button, kTipButton, "Save", 5, 20, 40, 14, 0},
                             {K::Button, kTipNoBreak, "Other", 50, 20, 40, 14, 0}},
                            WS_CHILD | WS_VISIBLE});
}

// Counts OnOK instead of passing it to the base class, so Enter leaves the host open and shows up
// in oks.
class HostDialog : public CDialog
{
public:
    HostDialog() : CDialog(kTplHost) {}
    int oks = 0;
    void OnOK() override { ++oks; }
};

// One exchange of one box in one direction.
struct Exchange
{
    CDialog& dlg;
    // Runs the exchange from box to variable. The variable begins as start, so a function that
    // refuses the text is recognised by start coming back.
    template <typename T, typename F>
    T Save(const char* text, T start, F ddx)
    {
        dlg.SetDlgItemText(kBox, text);
        CDataExchange dx(&dlg, TRUE);
        T value = start;
        ddx(&dx, int(kBox), value);
        return value;
    }
    template <typename T, typename F>
    std::string Load(T value, F ddx)
    {
        // A filler text that no expected result equals, so a function that writes nothing into the
        // box is noticed.
        dlg.SetDlgItemText(kBox, "unchanged?");
        CDataExchange dx(&dlg, FALSE);
        ddx(&dx, int(kBox), value);
        return dlg.GetDlgItemText(kBox);
    }
};

TEST(PanelDlg, IntegerBoxesTakeExpressionsAndKeepTheirValueOnBadText)
{
    TestApp();
    RegisterPanelTemplates();
    HostDialog dlg;
    ASSERT_TRUE(dlg.Create(nullptr));
    Exchange ex{dlg};
    // The exchange starts from -1, so an expected -1 means the text was refused. "2*(3+4)" stores
    // 14, while "10/4" is 2.5, not a whole number, and leaves -1. "-0" is refused as well,
    // although "0" is taken.
    struct Case
    {
        const char* text;
        int32_t expected;
    } ints[] = {
        {"2*(3+4)", 14}, {" 7 ", 7},   {"7 8", -1},      {"12*4", 48}, {"10/4", -1}, {"letters", -1},
        {"-0", -1},      {"0", 0},     {"+12", 12},      {"", -1},     {"9\t", 9},   {"2^10", 1024},
        {"5!", 120},     {"1.5", -1},  {"-2147483648", INT32_MIN},
    };
    for (const Case& c : ints)
        EXPECT_EQ(ex.Save(c.text, int32_t(-1), DDX_TextInt), c.expected) << c.text;
    // The 32-bit long kind shares the body.
    EXPECT_EQ(ex.Save("3*3", int32_t(0), [](CDataExchange* d, int id, int32_t& v) { DDX_TextLong(d, id, v); }), 9);

    // Here 77 marks a refusal. "3-8" comes to -5 and is refused, "8-3" stores 5, and 4000000000 is
    // taken although it lies above the signed 32-bit limit.
    struct UCase
    {
        const char* text;
        uint32_t expected;
    } uints[] = {{"-5", 77u}, {"3-8", 77u}, {"4000000000", 4000000000u}, {"8-3", 5u}, {"0", 0u}};
    for (const UCase& c : uints)
        EXPECT_EQ(ex.Save(c.text, uint32_t(77), DDX_TextUInt), c.expected) << c.text;

    // The range check applies to the result, not only to typed digits: "100*400" is 40000, above
    // 32767, so the starting 5 stays.
    struct SCase
    {
        const char* text;
        int16_t expected;
    } shorts[] = {{"40000", 5}, {"-32768", -32768}, {"32767", 32767}, {"100*400", 5}};
    for (const SCase& c : shorts)
        EXPECT_EQ(ex.Save(c.text, int16_t(5), DDX_TextShort), c.expected) << c.text;
    dlg.DestroyWindow();
}

TEST(PanelDlg, RealBoxesStoreTheConvertedPrefix)
{
    TestApp();
    RegisterPanelTemplates();
    HostDialog dlg;
    ASSERT_TRUE(dlg.Create(nullptr));
    Exchange ex{dlg};
    // Unlike the integer boxes, these store 0 for empty or unreadable text instead of keeping the
    // starting 99. The comma is a decimal sign only within an expression: "1,5*2" gives 3, but
    // "1,5" alone stops at the comma and gives 1.
    struct Case
    {
        const char* text;
        double expected;
    } cases[] = {
        {"1,5*2", 3.0}, {"1,5", 1.0}, {"", 0.0},     {"3.5abc", 3.5}, {"abc", 0.0},
        {" -2.25", -2.25}, {"1e3", 1000.0}, {"10/4", 2.5}, {"+.5", 0.5},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(ex.Save(c.text, 99.0, DDX_TextDouble), c.expected) << c.text;
        EXPECT_FLOAT_EQ(ex.Save(c.text, 99.0f, DDX_TextFloat), float(c.expected)) << c.text;
    }
    // Loading: 15 (double) or 6 (float) significant digits, no trailing zeros.
    EXPECT_EQ(ex.Load(0.1, DDX_TextDouble), "0.1");
    EXPECT_EQ(ex.Load(1.0 / 3.0, DDX_TextDouble), "0.333333333333333");
    // 0.1f widened to double is about 0.10000000149, so printing it with the 15 digits of the
    // double kind would not give "0.1".
    EXPECT_EQ(ex.Load(0.1f, DDX_TextFloat), "0.1");
    EXPECT_EQ(ex.Load(2.0f / 3.0f, DDX_TextFloat), "0.666667");
    EXPECT_EQ(ex.Load(int32_t(-5), DDX_TextInt), "-5");
    EXPECT_EQ(ex.Load(int16_t(-32768), DDX_TextShort), "-32768");
    EXPECT_EQ(ex.Load(uint32_t(4000000000u), DDX_TextUInt), "4000000000");
    dlg.DestroyWindow();
}

class TestPanel : public CPanelDlg
{
public:
    TestPanel() : CPanelDlg(kTplPanel) {}
};

TEST(PanelDlg, EnterAndEscapeInsideAPanelCloseNothing)
{
    TestApp();
    RegisterPanelTemplates();
    HostDialog host;
    ASSERT_TRUE(host.Create(nullptr));
    TestPanel panel;
    EXPECT_EQ(panel.m_initialised, 0);
    ASSERT_TRUE(panel.Create(kTplPanel, &host));
    EXPECT_EQ(panel.m_initialised, 1);
    // A child window counts as visible only while its parent is shown, so the host must be shown
    // before the panel is checked.
    host.ShowWindow(SW_SHOW);
    ASSERT_TRUE(panel.IsWindowVisible());
    // Return and Enter are separate Qt keys, the main one and the keypad's. sendEvent delivers at
    // once, so the checks below need no event loop.
    for (int key : {int(Qt::Key_Return), int(Qt::Key_Enter), int(Qt::Key_Escape)}) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(panel.GetDlgItemWidget(kBox), &press);
    }
    EXPECT_TRUE(panel.IsWindow());
    EXPECT_TRUE(panel.IsWindowVisible());
    EXPECT_FALSE(panel.IsEnded());
    EXPECT_FALSE(host.IsEnded());
    EXPECT_EQ(host.oks, 0);
    // The host's own Enter still reaches the host.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    // Proves that the zero above means something: the same key in the host's own box does press
    // its default button.
    QApplication::sendEvent(host.GetDlgItemWidget(kBox), &press);
    EXPECT_EQ(host.oks, 1);
    host.DestroyWindow();
    EXPECT_FALSE(panel.IsWindow());
}

TEST(PanelDlg, TooltipTextIsTheCommandStringAfterTheLineBreak)
{
    TestApp();
    RegisterPanelTemplates();
    // The doubled backslash puts a literal backslash and n inside the entry, while the plain \n
    // ends the entry's line.
    ParseStringTable("64550\tSaves the document\\nSave\n64551\tNo line break here\n");
    HostDialog host;
    ASSERT_TRUE(host.Create(nullptr));
    TestPanel panel;
    ASSERT_TRUE(panel.Create(kTplPanel, &host));

    // Sends the request a tooltip would send, in either character width, and returns the text the
    // panel wrote into the structure.
    auto ask = [&](UINT code, UINT_PTR id, UINT flags) {
        TOOLTIPTEXTW wide;
        TOOLTIPTEXTA ansi;
        NMHDR* hdr = code == TTN_NEEDTEXTW ? &wide.hdr : &ansi.hdr;
        hdr->code = code;
        hdr->idFrom = id;
        wide.uFlags = flags;
        ansi.uFlags = flags;
        // Old contents in both buffers make sure that an expected empty text was really written by
        // the panel.
        std::strcpy(ansi.szText, "stale");
        wide.szText[0] = u'x';
        const LRESULT r = panel.SendMessage(WM_NOTIFY, WPARAM(id), reinterpret_cast<LPARAM>(hdr));
        EXPECT_EQ(r, 0);
        return code == TTN_NEEDTEXTW ? QString::fromStdU16String(wide.szText).toStdString() : std::string(ansi.szText);
    };
    EXPECT_EQ(ask(TTN_NEEDTEXTA, kTipButton, 0), "Save");
    EXPECT_EQ(ask(TTN_NEEDTEXTW, kTipButton, 0), "Save");
    EXPECT_EQ(ask(TTN_NEEDTEXTA, kTipNoBreak, 0), "");
    EXPECT_EQ(ask(TTN_NEEDTEXTA, 0, 0), "");
    // A tool named by its window: the window's control id.
    const UINT_PTR hwnd = UINT_PTR(panel.GetDlgItemWidget(kTipButton));
    EXPECT_EQ(ask(TTN_NEEDTEXTA, hwnd, TTF_IDISHWND), "Save");
    EXPECT_EQ(ask(TTN_NEEDTEXTW, hwnd, TTF_IDISHWND), "Save");
    EXPECT_EQ(CPanelDlg::ToolTipOfCommand(kTipButton), "Save");

    // A tooltip control owned by the panel shows the same text.
    CToolTipCtrl tips;
    ASSERT_TRUE(tips.Create(&panel));
    ASSERT_TRUE(tips.AddTool(panel.GetDlgItem(kTipButton)));
    EXPECT_EQ(tips.GetTipText(panel.GetDlgItem(kTipButton), POINT{2, 2}), "Save");
    host.DestroyWindow();
}

TEST(PanelDlg, RememberedFoldersRoundTrip)
{
    TestPixmarque t;
    const std::filesystem::path base = t.Folder().Path();
    EXPECT_EQ(GetProfileDirectory("NeverSaved"), nullptr);
    // The file name is dropped and the folder is kept with a closing slash. The test creates none
    // of these folders, so saving does not depend on their existence.
    SaveProfileDirectory(base / "fonts" / "a.pqb", "MetricsOpen");
    const char* got = GetProfileDirectory("MetricsOpen");
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(std::string(got), (base / "fonts").string() + "/");
    // A folder path with its separator stays that folder; without it, the
    // last name counts as a file's.
    SaveProfileDirectory(base / "fonts" / "sub" / "", "Preferences");
    EXPECT_EQ(std::string(GetProfileDirectory("Preferences")), (base / "fonts" / "sub").string() + "/");
    // The path is tidied before it is stored: "x/../y/z.txt" becomes "y/".
    SaveProfileDirectory(base / "x" / ".." / "y" / "z.txt", "PreviewText");
    EXPECT_EQ(std::string(GetProfileDirectory("PreviewText")), (base / "y").string() + "/");
    EXPECT_EQ(std::string(GetProfileDirectory("MetricsOpen")), (base / "fonts").string() + "/");
}

class PickyDirDialog : public CDirDialog
{
public:
    // The return value decides whether the folder may be chosen, and status becomes the text shown
    // with it.
    bool OnSelectionChanged(const std::string& path, std::string& status) override
    {
        status = "at " + path;
        return path.find("locked") == std::string::npos;
    }
};

TEST(PanelDlg, FolderPickerStartsAtTheInitialFolderAndReportsTheChoice)
{
    TestApp();
    TempFolder temp;
    std::filesystem::create_directories(temp.Path() / "fonts");
    std::filesystem::create_directories(temp.Path() / "locked");
    PickyDirDialog dir;
    // The slash and blank at the end must be stripped, because the selection is compared with the
    // bare folder path below.
    dir.m_initialFolder = (temp.Path() / "fonts").string() + "/ ";
    dir.m_windowCaption = "Choose";
    dir.m_showStatusText = 1;
    std::string selectedAtStart;
    bool okAfterLocked = true;
    CDirDialog::SetBrowseHook([&](QFileDialog& d, CDirDialog& self) {
        EXPECT_EQ(d.windowTitle().toStdString(), "Choose");
        selectedAtStart = d.selectedFiles().value(0).toStdString();
        // Reports a folder as if the user had moved to it. The dialog's real selection stays on
        // "fonts", which is why the result path is still "fonts" afterwards.
        self.SelectionChanged(d, (temp.Path() / "locked").string());
        auto* box = d.findChild<QDialogButtonBox*>();
        okAfterLocked = box && box->button(QDialogButtonBox::Open) && box->button(QDialogButtonBox::Open)->isEnabled();
        return true;
    });
    EXPECT_EQ(dir.DoBrowse(nullptr), 1);
    EXPECT_EQ(selectedAtStart, (temp.Path() / "fonts").string());
    EXPECT_FALSE(okAfterLocked);
    EXPECT_EQ(dir.m_statusText, "at " + (temp.Path() / "locked").string());
    EXPECT_EQ(dir.m_resultPath, (temp.Path() / "fonts").string());

    CDirDialog::SetBrowseHook([](QFileDialog&, CDirDialog&) { return false; });
    CDirDialog cancelled;
    EXPECT_EQ(cancelled.DoBrowse(nullptr), 0);
    CDirDialog badRoot;
    badRoot.m_rootFolder = (temp.Path() / "missing").string();
    EXPECT_EQ(badRoot.DoBrowse(nullptr), 0);
    // The hook is static and would otherwise answer pickers opened by later tests.
    CDirDialog::SetBrowseHook(nullptr);
}

TEST(PanelDlg, CodeRangesReadAndWritten)
{
    // Commas, semicolons and blanks all separate. 300, the reversed 5-3 and 255-256 are dropped
    // whole, so not even 255 remains. The single 7, 9 and 8 come back sorted and are written as
    // 7-9.
    const auto codes = ParseCodeRanges("32-34, 160;  7 9,300,5-3, 255-256, 8");
    const std::vector<uint8_t> expected = {7, 8, 9, 32, 33, 34, 160};
    EXPECT_EQ(codes, expected);
    EXPECT_EQ(FormatCodeRanges(codes), "7-9, 32-34, 160");
    EXPECT_TRUE(ParseCodeRanges("none").empty());
    EXPECT_EQ(FormatCodeRanges({}), "");
    EXPECT_EQ(FormatCodeRanges({5}), "5");
}

} // namespace
