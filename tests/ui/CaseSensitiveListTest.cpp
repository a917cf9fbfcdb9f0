/*
 * Checks that list boxes and combo boxes can tell "a" from "A" when searching, and that a combo
 * box finds its inner list window in order to search there. Each control copies a program-wide
 * default flag when it is built, so the fixture sets that flag before a test body creates
 * controls. The combo box tests then take different ways to the list: the information function, a
 * drop-down made during the search, and colour requests sent by the child windows. A parent window
 * records the commands it gets, which lets the tests check the notifications as well. The flag and
 * the information function are static state shared by all controls, so the fixture puts them back
 * after each test.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QAbstractItemView>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>

#include "platform/CWinApp.h"
#include "tests/common/WindowTestSupport.h"
#include "ui/controls/CComboBoxCS.h"
#include "ui/controls/CListBoxCS.h"

namespace {

// A parent that records the notifications and commands it receives.
class RecordingWnd : public CWnd
{
public:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // The command is noted first and the message still goes on to CWnd, so the recording does
        // not change how the parent answers.
        if (message == WM_COMMAND)
            commands.push_back(wParam);
        return CWnd::WindowProc(message, wParam, lParam);
    }
    std::vector<WPARAM> commands;
};

// A combo box whose list never asks for colours, so that the trick cannot reach it.
class UnreachableListCombo : public CComboBoxCS
{
public:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // Answering here keeps CComboBoxCS from seeing the list's handle in lParam, which it would
        // otherwise use to bind m_list.
        if (message == WM_CTLCOLORLISTBOX)
            return 0;
        return CComboBoxCS::WindowProc(message, wParam, lParam);
    }
};

// Controls are locals of the test bodies while the parent is a member here, so the controls are
// destroyed before their parent. The two aliases below only give the tests separate suite names.
struct Fixture : ::testing::Test
{
    void SetUp() override
    {
        TestApp();
        CListBoxCS::SetDefaultCaseSensitive(TRUE);
        CComboBoxCS::SetComboBoxInfoFunction(&GetComboBoxInfo);
        parent.CreateEx(0, "", "", WS_OVERLAPPED, CRect(0, 0, 300, 200), nullptr, 0);
        parent.ShowWindow(SW_SHOW);
    }
    void TearDown() override
    {
        // Some tests leave the function null or the flag changed. Both are static, so without this
        // step the next test in the same program would inherit them.
        CListBoxCS::SetDefaultCaseSensitive(FALSE);
        CComboBoxCS::SetComboBoxInfoFunction(&GetComboBoxInfo);
    }
    void Fill(CListBox& list, std::initializer_list<const char*> items)
    {
        for (const char* item : items)
            list.AddString(item);
    }
    void Fill(CComboBox& combo, std::initializer_list<const char*> items)
    {
        for (const char* item : items)
            combo.AddString(item);
    }
    RecordingWnd parent;
};

using CaseSensitiveList = Fixture;
using CaseSensitiveCombo = Fixture;

} // namespace

TEST_F(CaseSensitiveList, ExactSearchTellsCaseApart)
{
    CListBoxCS list;
    EXPECT_EQ(list.GetCaseSensitive(), TRUE); // from the program-wide default
    ASSERT_TRUE(list.Create(WS_VISIBLE, CRect(0, 0, 100, 100), &parent, 10));
    Fill(list, {"a", "A"});
    // Index -1 starts the search before item 0. The item "a" at 0 is passed over because its case
    // differs, and "A" is found at 1.
    EXPECT_EQ(list.FindStringExact(-1, "A"), 1);
    EXPECT_EQ(list.FindStringExact(-1, "a"), 0);
    // The flag is read at search time, not when items are added: the same two items now give 0 for
    // "A".
    list.SetCaseSensitive(FALSE);
    EXPECT_EQ(list.FindStringExact(-1, "A"), 0);
    EXPECT_EQ(list.FindStringExact(-1, "b"), LB_ERR);

    CListBox plain;
    plain.Create(WS_VISIBLE, CRect(0, 100, 100, 200), &parent, 11);
    Fill(plain, {"a", "A"});
    EXPECT_EQ(plain.FindStringExact(-1, "A"), 0); // the standard search ignores case
}

TEST_F(CaseSensitiveList, PrefixSearchAndWrapAround)
{
    CListBoxCS list;
    list.Create(WS_VISIBLE, CRect(0, 0, 100, 100), &parent, 10);
    Fill(list, {"xab", "abc", "Abd", "abx"});
    EXPECT_EQ(list.FindString(-1, "ab"), 1);
    EXPECT_EQ(list.FindString(-1, ""), LB_ERR); // an empty text is never a prefix
    EXPECT_EQ(list.FindString(-1, nullptr), LB_ERR);
    // The search begins after the given index: from 1 it looks at "Abd" (wrong case) and then
    // finds "abx" at 3.
    EXPECT_EQ(list.FindString(1, "ab"), 3);
    EXPECT_EQ(list.FindString(3, "ab"), 1); // from the last item the search starts again at the first
    EXPECT_EQ(list.FindString(-1, "Ab"), 2);
    EXPECT_EQ(list.FindString(-1, "xab"), 0);
    EXPECT_EQ(list.FindString(-1, "xabc"), LB_ERR);
    // An index beyond the four items is no error: the search runs from the first item and finds
    // "abc" at 1.
    EXPECT_EQ(list.FindString(99, "abc"), 1);
    list.SetCaseSensitive(FALSE);
    // Without case, "Abd" at 2 now counts as a match, where the same start gave 3 before.
    EXPECT_EQ(list.FindString(1, "AB"), 2);
}

TEST_F(CaseSensitiveList, SelectString)
{
    CListBoxCS list;
    list.Create(WS_VISIBLE, CRect(0, 0, 100, 100), &parent, 10);
    Fill(list, {"one", "Two", "two"});
    list.SetCurSel(0);
    // A failed search returns LB_ERR and must not move or clear the current selection.
    EXPECT_EQ(list.SelectString(-1, "TWO"), LB_ERR);
    EXPECT_EQ(list.GetCurSel(), 0); // unchanged
    // Selecting works on prefixes and obeys the flag: "tw" skips "Two" at 1 and selects "two" at
    // 2.
    EXPECT_EQ(list.SelectString(-1, "tw"), 2);
    EXPECT_EQ(list.GetCurSel(), 2);
}

TEST_F(CaseSensitiveList, DefaultFlagIsTakenAtConstruction)
{
    CListBoxCS::SetDefaultCaseSensitive(FALSE);
    EXPECT_EQ(CListBoxCS::GetDefaultCaseSensitive(), FALSE);
    CListBoxCS off;
    CListBoxCS::SetDefaultCaseSensitive(TRUE);
    CListBoxCS on;
    // The object built while the default was off keeps FALSE although the default changed
    // afterwards, so a later change never reaches existing controls.
    EXPECT_EQ(off.GetCaseSensitive(), FALSE);
    EXPECT_EQ(on.GetCaseSensitive(), TRUE);
    CComboBoxCS combo;
    EXPECT_EQ(combo.GetCaseSensitive(), TRUE);
}

TEST_F(CaseSensitiveCombo, SearchesRunInTheList)
{
    CComboBoxCS combo;
    ASSERT_TRUE(combo.Create(WS_VISIBLE | CBS_DROPDOWN, CRect(0, 0, 120, 24), &parent, 20));
    Fill(combo, {"a", "A", "ab"});
    // Creating and filling the combo box does not bind the list. The first search does it, so this
    // check has to come before any search.
    EXPECT_FALSE(combo.m_list.IsWindow());
    EXPECT_EQ(combo.FindStringExact(-1, "A"), 1);
    EXPECT_TRUE(combo.m_list.IsWindow()); // reached through the combo-box information
    EXPECT_EQ(combo.FindStringExact(-1, "a"), 0);
    // The start index is excluded as in the list box: after item 0, "A" fails on case and "ab"
    // matches at 2.
    EXPECT_EQ(combo.FindString(0, "a"), 2);
    EXPECT_EQ(combo.FindString(-1, "B"), CB_ERR);
    EXPECT_EQ(combo.SelectString(-1, "A"), 1);
    EXPECT_EQ(combo.GetCurSel(), 1);
    EXPECT_EQ(combo.SelectString(-1, "x"), CB_ERR);
    EXPECT_EQ(combo.GetCurSel(), 1);

    // The list is already bound here, so this shows that a change of the flag on the combo box
    // still reaches its searches.
    combo.SetCaseSensitive(FALSE);
    EXPECT_EQ(combo.FindStringExact(-1, "A"), 0);
    EXPECT_EQ(combo.FindString(-1, "AB"), 2);
}

TEST_F(CaseSensitiveCombo, DropDownTrickReachesTheListWithoutTheInformation)
{
    // With no information function the search has to open the list for a moment to get its handle.
    // The checks after the search make sure this leaves no trace: the refresh mark is 0 again, the
    // list is closed and the widget repaints as usual.
    CComboBoxCS::SetComboBoxInfoFunction(nullptr);
    CComboBoxCS combo;
    combo.Create(WS_VISIBLE | CBS_DROPDOWNLIST, CRect(0, 0, 120, 24), &parent, 20);
    Fill(combo, {"Name", "name"});
    EXPECT_EQ(combo.FindStringExact(-1, "name"), 1);
    EXPECT_TRUE(combo.m_list.IsWindow());
    EXPECT_EQ(combo.m_bRefreshing, 0);
    EXPECT_FALSE(combo.GetDroppedState());
    EXPECT_TRUE(combo.GetSafeHwnd()->updatesEnabled());
}

TEST_F(CaseSensitiveCombo, UnreachableListFallsBackToEqualItemsOnly)
{
    // Both ways to the list are closed, so only the standard search, which ignores case, is left,
    // and its hit is then compared exactly. Looking for "Abc" hits "abc" at 0, the comparison
    // fails, and the result is CB_ERR even though item 1 is equal.
    CComboBoxCS::SetComboBoxInfoFunction(nullptr);
    UnreachableListCombo combo;
    combo.Create(WS_VISIBLE | CBS_DROPDOWN, CRect(0, 0, 120, 24), &parent, 20);
    Fill(combo, {"abc", "Abc"});
    EXPECT_EQ(combo.FindStringExact(-1, "abc"), 0);
    EXPECT_EQ(combo.FindStringExact(-1, "Abc"), CB_ERR); // the standard search stops at "abc"
    EXPECT_EQ(combo.FindString(-1, "ab"), CB_ERR);       // a prefix finds only an equal item
    EXPECT_EQ(combo.FindString(-1, "abc"), 0);
    EXPECT_FALSE(combo.m_list.IsWindow());
}

TEST_F(CaseSensitiveCombo, EditChangeAndDropDownNotifyThePartsAndTheParent)
{
    CComboBoxCS combo;
    combo.Create(WS_VISIBLE | CBS_DROPDOWN, CRect(0, 0, 120, 24), &parent, 20);
    Fill(combo, {"abc", "ABC"});
    auto* qcombo = qobject_cast<QComboBox*>(combo.GetSafeHwnd());
    ASSERT_NE(qcombo, nullptr);
    QLineEdit* edit = qcombo->lineEdit();
    ASSERT_NE(edit, nullptr);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_B, Qt::NoModifier, "B");
    // The key goes straight to the inner edit field, as typing would. The change of text alone is
    // enough to bind the list, without a search.
    QApplication::sendEvent(edit, &press);
    EXPECT_TRUE(combo.m_list.IsWindow());
    ASSERT_FALSE(parent.commands.empty());
    // The low word holds the control's id and the high word the notification, so the parent can
    // tell which combo box changed.
    EXPECT_EQ(parent.commands.back(), MAKEWPARAM(20, CBN_EDITCHANGE));

    // The first drop-down before the list is bound selects the exact match
    // and keeps the typed text.
    CComboBoxCS second;
    second.Create(WS_VISIBLE | CBS_DROPDOWN, CRect(0, 30, 120, 54), &parent, 21);
    Fill(second, {"abc", "ABC", "AB"});
    // The text is set while the list is still unbound. "ABC" must select item 1, neither the
    // differently cased item 0 nor the shorter "AB" at 2.
    second.SetWindowText("ABC");
    second.ShowDropDown(TRUE);
    EXPECT_EQ(second.GetCurSel(), 1);
    EXPECT_EQ(second.GetWindowText(), "ABC");
    // The low word is the start of the selection: 3 puts it after the last of the three typed
    // letters.
    EXPECT_EQ(LOWORD(second.GetEditSel()), 3);
    EXPECT_EQ(second.m_bBusy, 0);
    EXPECT_EQ(parent.commands.back(), MAKEWPARAM(21, CBN_DROPDOWN));
    second.ShowDropDown(FALSE);
}

TEST_F(CaseSensitiveCombo, ColourRequestsBindThePartsUntilDestroyed)
{
    CComboBoxCS::SetComboBoxInfoFunction(nullptr);
    auto combo = std::make_unique<CComboBoxCS>();
    combo->Create(WS_VISIBLE | CBS_DROPDOWN, CRect(0, 0, 120, 24), &parent, 20);
    auto* qcombo = qobject_cast<QComboBox*>(combo->GetSafeHwnd());
    QWidget* edit = qcombo->lineEdit();
    QWidget* list = qcombo->view();
    // A colour request carries the child's handle in lParam, and that handle is what gets bound to
    // m_edit.
    combo->SendMessage(WM_CTLCOLOREDIT, 0, LPARAM(edit));
    EXPECT_EQ(combo->m_edit.GetSafeHwnd(), edit);
    // The mark is set by hand to imitate a search that has the list open. The first request then
    // both binds the list and gets the null brush as its answer.
    combo->m_bRefreshing = 1;
    EXPECT_EQ(combo->SendMessage(WM_CTLCOLORLISTBOX, 0, LPARAM(list)), LRESULT(GetStockObject(NULL_BRUSH)));
    combo->m_bRefreshing = 0;
    EXPECT_EQ(combo->m_list.GetSafeHwnd(), list);
    // A second request is answered by the default colours.
    EXPECT_EQ(combo->SendMessage(WM_CTLCOLORLISTBOX, 0, LPARAM(list)), 0);
    // The bound list answers with the combo box's items.
    combo->AddString("Glyph");
    EXPECT_EQ(combo->m_list.GetCount(), 1);
    // Both parts must let go of their handles here, or they would point to widgets that no longer
    // exist.
    combo->DestroyWindow();
    EXPECT_FALSE(combo->m_edit.IsWindow());
    EXPECT_FALSE(combo->m_list.IsWindow());
    combo.reset();

    // Destroying the object with its window still there leaves the parts to the widget.
    auto other = std::make_unique<CComboBoxCS>();
    other->Create(WS_VISIBLE | CBS_DROPDOWN, CRect(0, 0, 120, 24), &parent, 22);
    // The search is only there to bind the list, so that the object has a part to give up when it
    // is destroyed.
    other->FindStringExact(-1, "x");
    EXPECT_TRUE(other->m_list.IsWindow());
    other.reset();
    // Runs the events still pending once the object is gone. There is nothing to compare: the test
    // passes by getting through.
    QApplication::processEvents();
}

TEST_F(CaseSensitiveCombo, TabGoesToTheMainWindowAsACommand)
{
    // An application object is made only if the program has none, and ownApp keeps it alive until
    // the test ends.
    std::unique_ptr<CWinApp> ownApp;
    if (!CWinApp::Current())
        ownApp = std::make_unique<CWinApp>("kit-test");
    CWinApp* app = CWinApp::Current();
    RecordingWnd main;
    main.CreateEx(0, "", "", WS_OVERLAPPED, CRect(0, 0, 50, 50), nullptr, 0);
    CWnd* savedMain = app->m_pMainWnd;
    app->m_pMainWnd = &main;

    CComboBoxCS combo;
    combo.Create(WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWN, CRect(0, 0, 120, 24), &parent, 20);
    // A second tab stop gives Tab somewhere to go, so the key arriving as a command is a real
    // choice of the combo box.
    CComboBox next;
    next.Create(WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWN, CRect(0, 30, 120, 54), &parent, 21);
    auto* qcombo = qobject_cast<QComboBox*>(combo.GetSafeHwnd());
    QLineEdit* edit = qcombo->lineEdit();
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    EXPECT_TRUE(QApplication::sendEvent(edit, &tab));
    EXPECT_TRUE(tab.isAccepted());
    ASSERT_EQ(main.commands.size(), 1u);
    EXPECT_EQ(main.commands[0], WPARAM(CComboBoxCS::kTabCommand));
    QKeyEvent backtab(QEvent::KeyPress, Qt::Key_Backtab, Qt::ShiftModifier);
    // Shift+Tab is sent to the combo box itself instead of its edit field, and is turned into a
    // command there too.
    QApplication::sendEvent(qcombo, &backtab);
    EXPECT_EQ(main.commands.size(), 2u);
    // Other keys reach the edit field.
    QKeyEvent letter(QEvent::KeyPress, Qt::Key_Q, Qt::NoModifier, "q");
    QApplication::sendEvent(edit, &letter);
    EXPECT_EQ(edit->text().toStdString(), "q");
    EXPECT_EQ(main.commands.size(), 2u);

    // The main window is a local of this test, so the application must not keep its address.
    app->m_pMainWnd = savedMain;
}

TEST_F(CaseSensitiveCombo, EditControlTextAndSelection)
{
    CEdit edit;
    ASSERT_TRUE(edit.Create(WS_VISIBLE, CRect(0, 0, 100, 20), &parent, 30));
    edit.SetWindowText("glyph");
    EXPECT_EQ(edit.GetWindowText(), "glyph");
    EXPECT_EQ(parent.GetWindowText(), ""); // the text is the field's, not a title
    char small[4] = {'x', 'x', 'x', 'x'};
    // The size counts the closing zero: four bytes hold "gly" plus the zero, and the result 3
    // leaves the zero out. The buffer starts full of 'x' so that a missing zero would show.
    EXPECT_EQ(edit.SendMessage(WM_GETTEXT, sizeof small, LPARAM(small)), 3);
    EXPECT_STREQ(small, "gly");
    // An end of -1 means the end of the text, here 5 for "glyph". An end beyond the text, such as
    // 99 below, is cut to 5 as well.
    edit.SetSel(2, -1);
    int start = 0, end = 0;
    edit.GetSel(start, end);
    EXPECT_EQ(start, 2);
    EXPECT_EQ(end, 5);
    edit.SetSel(1, 99);
    edit.GetSel(start, end);
    EXPECT_EQ(end, 5);
}
