#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <QApplication>
#include <QWidget>

#include "platform/CWnd.h"
#include "tests/common/WindowTestSupport.h"
#include "ui/windows/CFontBottomDlg.h"
#include "ui/windows/CFontViewLink.h"

namespace {

// A font view that records what the bar asks and calls the bar back the way
// the font view does.
class RecordingFontView : public CFontViewLink
{
public:
    CWnd* GetViewWnd() override { return &wnd; }
    CFontCellChart* GetChart() override { return nullptr; }
    int GetCellSizeIndex() const override { return sizeIndex; }
    // The index is stored before the bar is called back, so the view already reports the new size
    // if asked during the callback. The bar pointer is null until SetBottomBar has run.
    void SetCellSize(int index) override
    {
        sizes.push_back(index);
        sizeIndex = index;
        if (bar)
            bar->CheckCellSize(index);
    }
    void SetCaptionMode(int mode) override { captions.push_back(mode); }
    int GetIndexMode() const override { return mode; }
    // There is no callback here, unlike SetCellSize, so a new label or check mark after a mode
    // command is the bar's own doing.
    void SetIndexMode(int m) override
    {
        modes.push_back(m);
        mode = m;
    }
    void SelectTemplateItem(UINT id) override { templates.push_back(id); }
    void RecalcLayout() override {}
    void SetLayoutWidth(int) override {}
    void SetBottomBar(CFontBottomDlg* b) override { bar = b; }

    CWnd wnd;
    // Not owned; it points at the fixture's bar.
    CFontBottomDlg* bar = nullptr;
    // The starting size is the third of seven and the starting mode is 3. Tests also write these
    // directly to change what the view reports without a callback.
    int sizeIndex = 2;
    int mode = 3;
    std::vector<int> sizes, captions, modes;
    std::vector<UINT> templates;
};

// A base class listed before the test class, so its constructor runs before the fixture's window
// members are built. Qt needs its application object before any widget exists.
struct AppFirst
{
    AppFirst() { TestApp(); }
};

// A bottom bar in a window, driving a recording view.
struct BarFixture : AppFirst, ::testing::Test
{
    BarFixture()
    {
        parent.CreateEx(0, "", "", WS_OVERLAPPED, CRect(0, 0, 900, 200), nullptr, 0);
        view.wnd.Create("", "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 300, 100), &parent, 59648);
        parent.ShowWindow(SW_SHOW);
        view.SetBottomBar(&bar);
        bar.SetFontView(&view);
        // EXPECT and not ASSERT, because the fatal form returns from the function and cannot be
        // used in a constructor.
        EXPECT_TRUE(bar.Create(CFontBottomDlg::IDD, &parent));
        bar.ShowWindow(SW_SHOW);
        bar.MoveWindow(0, 150, 900, 18);
    }

    // SendMessage returns only after the handler has run, so the results can be checked straight
    // away.
    void Command(UINT id) { bar.SendMessage(WM_COMMAND, id, 0); }
    // The focus moves to a button of the bar, so that a handler's focus
    // change to the view shows.
    void FocusElsewhere()
    {
        bar.m_btnSize.SetFocus();
        // Lets pending focus events be handled before the command under test is sent.
        QApplication::processEvents();
    }
    bool ViewHasFocus() { return view.wnd.GetSafeHwnd()->hasFocus(); }

    // Members are destroyed in reverse order: the bar goes first, while the view it points to and
    // the parent window still exist.
    CWnd parent;
    RecordingFontView view;
    CFontBottomDlg bar;
};

TEST_F(BarFixture, CreationChecksTheViewsCellSizeAndLoadsTheThreeMenus)
{
    EXPECT_EQ(7u, bar.GetSizeMenu().size());
    EXPECT_EQ(2, CFontBottomDlg::CheckedPosition(bar.GetSizeMenu()));
    // Fifteen captions and the separator at position 1.
    ASSERT_EQ(16u, bar.GetCaptionMenu().size());
    EXPECT_TRUE(bar.GetCaptionMenu()[1].flags & CBevelButton::MF_SEPARATOR);
    ASSERT_EQ(4u, bar.GetModeMenu().size());
    EXPECT_EQ("Glyph Index", bar.GetModeMenu()[3].text);
    // The buttons show the same popups.
    EXPECT_EQ(7, bar.m_btnSize.GetMenuItemCount());
    EXPECT_TRUE(bar.m_btnSize.GetMenuItems()[2].flags & CBevelButton::MF_CHECKED);
    EXPECT_EQ(16, bar.m_btnCaption.GetMenuItemCount());
    EXPECT_EQ(4, bar.m_btnMode.GetMenuItemCount());
    EXPECT_EQ("Size", bar.m_btnSize.GetWindowText());
    EXPECT_EQ("Caption", bar.m_btnCaption.GetWindowText());
    // The view reports mode 3, yet the button starts as "Name"; labels such as "Pages mode" appear
    // with the mode commands.
    EXPECT_EQ("Name", bar.m_btnMode.GetWindowText());
    EXPECT_EQ("Choose cell size", bar.m_btnSize.GetSafeHwnd()->toolTip().toStdString());
    EXPECT_EQ("Increase text size", bar.m_btnLarger.GetSafeHwnd()->toolTip().toStdString());
    EXPECT_EQ("Decrease text size", bar.m_btnSmaller.GetSafeHwnd()->toolTip().toStdString());
    EXPECT_EQ("Select mapping mode", bar.m_btnMode.GetSafeHwnd()->toolTip().toStdString());
    EXPECT_EQ("Choose encoding or codepage", bar.m_btnTemplate.GetSafeHwnd()->toolTip().toStdString());
    ASSERT_NE(nullptr, bar.GetDlgItem(CFontBottomDlg::IDC_INFO));
    EXPECT_EQ("", bar.GetDlgItem(CFontBottomDlg::IDC_INFO)->GetWindowText());
}

TEST_F(BarFixture, SizeButtonsStepTheCellSizeWithinTheSevenSizes)
{
    struct Case
    {
        int start;
        UINT button;
        // The sizes the view should be asked for; empty when the step would leave the range 0 to
        // 6.
        std::vector<int> expected;
    };
    const Case cases[] = {
        {2, CFontBottomDlg::IDC_LARGER, {3}},
        {2, CFontBottomDlg::IDC_SMALLER, {1}},
        {6, CFontBottomDlg::IDC_LARGER, {}}, // 128 by 128 is the largest
        {0, CFontBottomDlg::IDC_SMALLER, {}}, // 16 by 16 is the smallest
        {5, CFontBottomDlg::IDC_LARGER, {6}},
    };
    for (const Case& c : cases) {
        view.sizes.clear();
        // Set behind the bar's back, so the step has to start from what the view reports and not
        // from the item checked in the menu.
        view.sizeIndex = c.start;
        FocusElsewhere();
        Command(c.button);
        EXPECT_EQ(c.expected, view.sizes) << c.start << " " << c.button;
        // The focus returns to the view even when nothing changed.
        EXPECT_TRUE(ViewHasFocus()) << c.start << " " << c.button;
    }
    // The view called back: the size popup shows the new size.
    view.sizeIndex = 3;
    Command(CFontBottomDlg::IDC_LARGER);
    EXPECT_EQ(4, CFontBottomDlg::CheckedPosition(bar.GetSizeMenu()));
}

TEST_F(BarFixture, SizeMenuChoosesASizeOnlyWhenItDiffers)
{
    for (int i = 0; i < 7; ++i) {
        view.sizes.clear();
        // Adding 3 modulo 7 never gives i itself, so each command is a real change; for i = 5 the
        // view starts at 1.
        view.sizeIndex = (i + 3) % 7;
        Command(CFontBottomDlg::ID_CELLSIZE_FIRST + UINT(i));
        EXPECT_EQ(std::vector<int>{i}, view.sizes);
        EXPECT_EQ(i, CFontBottomDlg::CheckedPosition(bar.GetSizeMenu()));
    }
    // The size shown already: nothing is set and the focus stays.
    view.sizes.clear();
    FocusElsewhere();
    // The last round of the loop left the view at size 6, so this asks for the size it already
    // has.
    Command(CFontBottomDlg::ID_CELLSIZE_FIRST + 6);
    EXPECT_TRUE(view.sizes.empty());
    EXPECT_FALSE(ViewHasFocus());
}

TEST_F(BarFixture, CaptionCommandsSetTheCaptionAndLabelTheButton)
{
    const char* names[15] = {"None",
                             "Name",
                             "Unicode",
                             "Index",
                             "ASCII",
                             "Decimal Code",
                             "Octal Code",
                             "Hex Code",
                             "Width",
                             "Left Sidebearing",
                             "Right Sidebearing",
                             "Bottom Sidebearing",
                             "Body Width",
                             "Body Height",
                             "Unicodes Count"};
    // Paired with the names by index, which is also the caption mode. The ids do not rise with the
    // mode, as 32908, 32797 and 32906 for modes 3, 4 and 5 show, so the mode cannot be worked out
    // from the id.
    const UINT ids[15] = {32902, 32903, 32904, 32908, 32797, 32906, 32911, 32907,
                          32912, 32913, 32914, 32808, 32809, 32806, 32807};
    for (int i = 0; i < 15; ++i) {
        view.captions.clear();
        FocusElsewhere();
        Command(ids[i]);
        EXPECT_EQ(std::vector<int>{i}, view.captions) << names[i];
        EXPECT_EQ(names[i], bar.m_btnCaption.GetWindowText());
        // "None" is the first item; the separator after it has no caption.
        EXPECT_EQ(i == 0 ? 0 : i + 1, CFontBottomDlg::CheckedPosition(bar.GetCaptionMenu())) << names[i];
        EXPECT_TRUE(ViewHasFocus()) << names[i];
    }
    // The last caption has mode 14 and sits at position 15, because the separator shifts every
    // item after "None" by one.
    EXPECT_EQ(15, CFontBottomDlg::CheckedPosition(bar.GetCaptionMenu()));
}

TEST_F(BarFixture, ShowCaptionModeDropsAmpersandsAndIgnoresIndexesOutOfRange)
{
    bar.ShowCaptionMode(3);
    EXPECT_EQ("Index", bar.m_btnCaption.GetWindowText());
    // Modes run from 0 to 14, so 15 is the first beyond the end. The check mark is cleared, but
    // the button keeps its last label.
    bar.ShowCaptionMode(15);
    EXPECT_EQ(-1, CFontBottomDlg::CheckedPosition(bar.GetCaptionMenu()));
    EXPECT_EQ("Index", bar.m_btnCaption.GetWindowText());
    bar.ShowCaptionMode(-3);
    EXPECT_EQ("Index", bar.m_btnCaption.GetWindowText());
}

TEST_F(BarFixture, ArrangementCommandsSwitchTheModeUnlessItIsShownAlready)
{
    struct Case
    {
        UINT id;
        int mode;
        const char* label;
    };
    const Case cases[] = {
        {CFontBottomDlg::ID_MODE_NAMES, 1, "Names mode"},
        {CFontBottomDlg::ID_MODE_RANGES, 2, "Ranges mode"},
        {CFontBottomDlg::ID_MODE_PAGES, 3, "Pages mode"},
        {CFontBottomDlg::ID_MODE_INDEX, 4, "Index mode"},
    };
    for (const Case& c : cases) {
        // Starts each round in the mode before, with 4 standing before 1, so that the command
        // always changes something.
        view.mode = c.mode == 1 ? 4 : c.mode - 1;
        view.modes.clear();
        Command(c.id);
        EXPECT_EQ(std::vector<int>{c.mode}, view.modes);
        EXPECT_EQ(c.label, bar.m_btnMode.GetWindowText());
        // Modes count from 1 and menu positions from 0.
        EXPECT_EQ(c.mode - 1, CFontBottomDlg::CheckedPosition(bar.GetModeMenu()));
    }
    // The mode shown already: nothing happens, not even the focus.
    view.modes.clear();
    FocusElsewhere();
    // The loop ended with Index mode, which the recording view still reports.
    Command(CFontBottomDlg::ID_MODE_INDEX);
    EXPECT_TRUE(view.modes.empty());
    EXPECT_FALSE(ViewHasFocus());
}

TEST_F(BarFixture, TemplateItemsGoToTheView)
{
    // 52001 and 53900 reach the view, while their outer neighbours 52000 and 53901 do not, which
    // pins both ends of the range.
    Command(52001);
    Command(53900);
    Command(52000);
    Command(53901);
    EXPECT_EQ((std::vector<UINT>{52001, 53900}), view.templates);
}

// In an ordinary dialog these two commands close it. The bar is a dialog that lives inside a
// window, so it has to survive them.
TEST_F(BarFixture, EnterAndEscapeDoNotEndTheBar)
{
    Command(IDOK);
    Command(IDCANCEL);
    EXPECT_TRUE(bar.IsWindow());
    EXPECT_FALSE(bar.IsEnded());
}

TEST_F(BarFixture, ResizingGivesTheButtonsTheBarsHeightAndStretchesTheInfoText)
{
    // Both dimensions differ from the 900 by 18 the fixture set, so sizes left over from creation
    // would fail.
    bar.MoveWindow(0, 150, 880, 23);
    const UINT ids[] = {CFontBottomDlg::IDC_SIZE,    CFontBottomDlg::IDC_SMALLER,  CFontBottomDlg::IDC_LARGER,
                        CFontBottomDlg::IDC_CAPTION, CFontBottomDlg::IDC_TEMPLATE, CFontBottomDlg::IDC_MODE};
    // Below any valid position, so the first button may start at 0.
    int lastRight = -1;
    for (UINT id : ids) {
        CWnd* control = bar.CWnd::GetDlgItem(int(id));
        ASSERT_NE(nullptr, control) << id;
        CRect r = control->GetWindowRect();
        // GetWindowRect gives screen coordinates, while the checks are relative to the bar.
        bar.ScreenToClient(&r);
        EXPECT_EQ(0, r.top) << id;
        EXPECT_EQ(23, r.Height()) << id;
        EXPECT_GT(r.Width(), 0) << id;
        // The ids are listed from left to right, and each button must start at or after the right
        // edge of the one before, so none overlap.
        EXPECT_GE(r.left, lastRight) << id;
        lastRight = r.right;
    }
    CRect info = bar.GetDlgItem(CFontBottomDlg::IDC_INFO)->GetWindowRect();
    bar.ScreenToClient(&info);
    // The info text takes the space left after the last button, up to the bar's right edge at 880.
    EXPECT_EQ(880, info.right);
    EXPECT_EQ(23, info.Height());
    EXPECT_GE(info.left, lastRight);
}

} // namespace
