// The dialog layer: template controls as control windows, child dialogs,
// replacing a template's control, control notifications, data exchange,
// modal runs driven by the hook, tooltips and the up-down control.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTreeWidget>

#include "platform/CButton.h"
#include "platform/CComboBox.h"
#include "platform/CDataExchange.h"
#include "platform/CDialog.h"
#include "platform/CEdit.h"
#include "platform/CListBox.h"
#include "platform/CScrollBar.h"
#include "platform/CSpinButtonCtrl.h"
#include "platform/CStatic.h"
#include "platform/CToolTipCtrl.h"
#include "platform/CTreeCtrl.h"

namespace {
// Hands out the process's one QApplication. If another test already made one, the cast finds it;
// otherwise the application is made here once and not deleted, so each test can call this first.
QApplication& KitApp()
{
    // QApplication keeps a reference to argc and the argv pointer for its whole life, so these
    // must be static rather than locals of the call.
    static int argc = 1;
    static char arg0[] = "test_platform";
    static char* argv[] = {arg0, nullptr};
    if (auto* existing = qobject_cast<QApplication*>(QCoreApplication::instance()))
        return *existing;
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

using K = DlgItemKind;

// The radio ids run on without a gap, from 206 to 209, because the message map takes both groups
// as one range. kEdit and kCheck are used again in the child template, so an id is only unique
// within one dialog.
enum : UINT
{
    kTplAll = 64101,
    kTplChild = 64102,
    kTplModal = 64103,
    kCheck = 201,
    kEdit = 202,
    kCombo = 203,
    kList = 204,
    kTree = 205,
    kRadioA1 = 206,
    kRadioA2 = 207,
    kRadioB1 = 208,
    kRadioB2 = 209,
    kBar = 210,
    kPush = 211,
    kNumber = 212,
    kReal = 213,
    kLabel = 214,
    kCustom = 215,
    kSpin = 216,
    kSpinBuddy = 217,
};

// Must run before a dialog with one of these template ids is created. Several tests call it, so
// the same ids are registered again within one process.
void RegisterKitTemplates()
{
    // The order of the items matters. DI_GROUP on A1, B1 and the scroll bar splits the radio
    // buttons into the groups A1-A2 and B1-B2, with the bar closing the second. The kSpinBuddy
    // edit stands directly before the spin because UDS_AUTOBUDDY takes the control listed before
    // it, whatever its id.
    RegisterDialogTemplate({kTplAll,
                            "All controls",
                            240,
                            200,
                            {{K::CheckBox, kCheck, "&Check", 5, 5, 60, 10, 0},
                             {K::Edit, kEdit, "", 5, 20, 60, 12, 0},
                             {K::ComboDropList, kCombo, "", 5, 36, 60, 80, 0},
                             {K::ListBox, kList, "", 5, 52, 60, 40, 0},
                             {K::Tree, kTree, "", 70, 5, 80, 80, 0, TVS_HASLINES},
                             {K::RadioButton, kRadioA1, "A1", 160, 5, 40, 10, DI_GROUP},
                             {K::RadioButton, kRadioA2, "A2", 160, 17, 40, 10, 0},
                             {K::RadioButton, kRadioB1, "B1", 160, 29, 40, 10, DI_GROUP},
                             {K::RadioButton, kRadioB2, "B2", 160, 41, 40, 10, 0},
                             {K::ScrollBar, kBar, "", 205, 5, 10, 80, DI_GROUP, SBS_VERT},
                             {K::Button, kPush, "Push", 5, 100, 50, 14, DI_DISABLED},
                             {K::Edit, kNumber, "", 60, 100, 40, 12, 0},
                             {K::Edit, kReal, "", 105, 100, 40, 12, 0},
                             {K::Static, kLabel, "Label", 5, 120, 60, 10, 0},
                             {K::Custom, kCustom, "custom", 70, 120, 40, 20, 0, 0, "OwnClass"},
                             {K::Edit, kSpinBuddy, "", 120, 120, 40, 12, 0},
                             {K::Spin, kSpin, "", 150, 120, 10, 12, 0, UDS_AUTOBUDDY | UDS_SETBUDDYINT},
                             {K::DefButton, IDOK, "OK", 130, 180, 50, 14, 0},
                             {K::Button, IDCANCEL, "Cancel", 185, 180, 50, 14, 0}}});
    // WS_CHILD makes this a page inside another window. It holds just an edit and a check box, so
    // code that expects the combo or the list must not run on it.
    RegisterDialogTemplate({kTplChild,
                            "",
                            100,
                            60,
                            {{K::Edit, kEdit, "inner", 5, 5, 60, 12, 0}, {K::CheckBox, kCheck, "C", 5, 20, 60, 10, 0}},
                            WS_CHILD});
}

// A dialog that records its notifications and exchanges its variables.
class KitDialog : public CDialog
{
public:
    explicit KitDialog(UINT id = kTplAll, CWnd* parent = nullptr) : CDialog(id, parent) {}

    // Handlers append here in the order they run, so comparing the whole vector also shows a
    // notification that came twice or by the wrong route.
    std::vector<std::string> events;
    std::string text = "hello";
    int number = 42;
    double real = 0.25;
    int check = 1;
    // Zero-based position within the group that starts at kRadioB1, not a control id: 0 is
    // kRadioB1 and 1 is kRadioB2.
    int radio = 1;
    int comboIndex = 2;
    int listIndex = 1;
    bool fillLists = true;
    int oks = 0;
    int cancels = 0;
    // While false, OnOK only counts the press: the variables are not read back and the dialog
    // stays open.
    bool plainOk = false;
    // Borrowed pointer to the bar passed to the last OnVScroll; the dialog's window or the test
    // owns it.
    CScrollBar* lastBar = nullptr;
    std::vector<UINT> scrollCodes;

    // The rows go in before the base call because that call loads the variables into the controls:
    // comboIndex 2 can only be selected once "zero", "one" and "two" exist.
    bool OnInitDialog() override
    {
        if (fillLists) {
            auto* combo = static_cast<CComboBox*>(GetDlgItem(kCombo));
            for (const char* s : {"zero", "one", "two"})
                combo->AddString(s);
            auto* list = static_cast<CListBox*>(GetDlgItem(kList));
            for (const char* s : {"a", "b", "c"})
                list->AddString(s);
        }
        return CDialog::OnInitDialog();
    }
    // Serves both directions, and the order is part of the tests: a value that cannot be read ends
    // the exchange at its own line. With a bad kNumber, text has already been taken, while real,
    // check, radio and the two indexes keep their old values.
    void DoDataExchange(CDataExchange* pDX) override
    {
        DDX_Text(pDX, kEdit, text);
        DDX_Text(pDX, kNumber, number);
        DDX_Text(pDX, kReal, real);
        DDX_Check(pDX, kCheck, check);
        DDX_Radio(pDX, kRadioB1, radio);
        DDX_CBIndex(pDX, kCombo, comboIndex);
        DDX_LBIndex(pDX, kList, listIndex);
    }
    void OnOK() override
    {
        ++oks;
        // The base method reads the controls back and ends the dialog only if that succeeds, which
        // is what the modal test relies on.
        if (plainOk)
            CDialog::OnOK();
    }
    void OnCancel() override
    {
        ++cancels;
        CDialog::OnCancel();
    }
    void OnCheckClicked() { events.push_back("check"); }
    // Reads the control rather than a passed value, so the event also proves that the new text is
    // in place when the notification arrives.
    void OnEditChange() { events.push_back("edit:" + GetDlgItemText(kEdit)); }
    // Expected not to run. CBN_SELCHANGE has code 1, the code a command from an accelerator also
    // carries, so routing by code alone would end up here; the extra event would then break the
    // comparison.
    void OnComboCommand() { events.push_back("combo as command"); }
    void OnComboSel() { events.push_back("combo:" + std::to_string(static_cast<CComboBox*>(GetDlgItem(kCombo))->GetCurSel())); }
    // One handler serves four buttons, and the id passed in tells which one was clicked.
    void OnRadio(UINT id) { events.push_back("radio:" + std::to_string(id)); }
    void OnTreeSel(NMHDR* hdr, LRESULT* result)
    {
        // The NMHDR is the first member of NMTREEVIEW, so the pointer can be cast back to the
        // larger structure. This holds only because the map binds the handler to TVN_SELCHANGED.
        auto* nm = reinterpret_cast<NMTREEVIEW*>(hdr);
        auto* tree = static_cast<CTreeCtrl*>(GetDlgItem(kTree));
        events.push_back("tree:" + tree->GetItemText(nm->itemNew.hItem) + ":" + std::to_string(nm->itemNew.lParam));
        *result = 0;
    }
    void OnVScroll(UINT code, UINT, CScrollBar* bar)
    {
        lastBar = bar;
        scrollCodes.push_back(code);
    }

    DECLARE_MESSAGE_MAP()
};

// ON_CONTROL_RANGE includes both ends, so kRadioA1 to kRadioB2 covers the two groups with one
// entry. The combo has a command entry as well as a selection entry, to show which of them fires.
BEGIN_MESSAGE_MAP(KitDialog, CDialog)
ON_BN_CLICKED(kCheck, OnCheckClicked)
ON_EN_CHANGE(kEdit, OnEditChange)
ON_COMMAND(kCombo, OnComboCommand)
ON_CBN_SELCHANGE(kCombo, OnComboSel)
ON_CONTROL_RANGE(BN_CLICKED, kRadioA1, kRadioB2, OnRadio)
ON_NOTIFY(TVN_SELCHANGED, kTree, OnTreeSel)
ON_WM_VSCROLL()
END_MESSAGE_MAP()

TEST(DialogKit, TemplateItemsAreControlWindowsOfTheirClass)
{
    KitApp();
    RegisterKitTemplates();
    KitDialog dlg;
    ASSERT_TRUE(dlg.Create(nullptr));
    // dynamic_cast checks the real class of each window object. The static_casts on GetDlgItem in
    // the other tests depend on these classes being right.
    EXPECT_NE(dynamic_cast<CButton*>(dlg.GetDlgItem(kCheck)), nullptr);
    EXPECT_NE(dynamic_cast<CEdit*>(dlg.GetDlgItem(kEdit)), nullptr);
    EXPECT_NE(dynamic_cast<CComboBox*>(dlg.GetDlgItem(kCombo)), nullptr);
    EXPECT_NE(dynamic_cast<CListBox*>(dlg.GetDlgItem(kList)), nullptr);
    EXPECT_NE(dynamic_cast<CTreeCtrl*>(dlg.GetDlgItem(kTree)), nullptr);
    EXPECT_NE(dynamic_cast<CScrollBar*>(dlg.GetDlgItem(kBar)), nullptr);
    EXPECT_NE(dynamic_cast<CStatic*>(dlg.GetDlgItem(kLabel)), nullptr);
    EXPECT_NE(dynamic_cast<CSpinButtonCtrl*>(dlg.GetDlgItem(kSpin)), nullptr);
    // The template's class name "OwnClass" belongs to no class defined here, so the test asks only
    // that some window stands in for the control.
    ASSERT_NE(dlg.GetDlgItem(kCustom), nullptr);
    EXPECT_EQ(dlg.GetDlgItem(999), nullptr);
    // Styles and states of the template reach the windows.
    auto* bar = static_cast<CScrollBar*>(dlg.GetDlgItem(kBar));
    EXPECT_EQ(bar->Bar()->orientation(), Qt::Vertical);
    EXPECT_FALSE(dlg.GetDlgItem(kPush)->IsWindowEnabled());
    // The template gives the check box no style of its own, so the tab stop and the automatic
    // check box type must come from its item kind.
    EXPECT_TRUE(dlg.GetDlgItem(kCheck)->GetStyle() & WS_TABSTOP);
    EXPECT_EQ(dlg.GetDlgItem(kCheck)->GetStyle() & BS_TYPEMASK, BS_AUTOCHECKBOX);
    // Texts through the window object and the dialog.
    dlg.GetDlgItem(kLabel)->SetWindowText("Changed");
    EXPECT_EQ(dlg.GetDlgItemText(kLabel), "Changed");
    dlg.SetDlgItemText(kPush, "Go");
    EXPECT_EQ(qobject_cast<QPushButton*>(dlg.GetDlgItemWidget(kPush))->text().toStdString(), "Go");
    // The parameter is unsigned, so -17 travels as its bit pattern and is cast back to int after
    // reading. The text in between is signed.
    dlg.SetDlgItemInt(kNumber, UINT(-17));
    BOOL ok = FALSE;
    EXPECT_EQ(int(dlg.GetDlgItemInt(kNumber, &ok)), -17);
    EXPECT_TRUE(ok);
    // Digits followed by other characters count as a failure, so the 12 at the front is not
    // accepted as a partial result.
    dlg.SetDlgItemText(kNumber, "12 x");
    dlg.GetDlgItemInt(kNumber, &ok);
    EXPECT_FALSE(ok);
    // The auto-buddy spin writes into the edit before it.
    auto* spin = static_cast<CSpinButtonCtrl*>(dlg.GetDlgItem(kSpin));
    EXPECT_EQ(spin->GetBuddy(), dlg.GetDlgItem(kSpinBuddy));
    dlg.DestroyWindow();
}

TEST(DialogKit, RadioGroupsFollowTheGroupStyle)
{
    KitApp();
    RegisterKitTemplates();
    KitDialog dlg;
    dlg.fillLists = false;
    ASSERT_TRUE(dlg.Create(nullptr));
    dlg.CheckRadioButton(kRadioA1, kRadioA2, kRadioA2);
    dlg.CheckRadioButton(kRadioB1, kRadioB2, kRadioB1);
    // Checking in the second group leaves the first alone.
    EXPECT_EQ(dlg.GetCheckedRadioButton(kRadioA1, kRadioA2), int(kRadioA2));
    EXPECT_EQ(dlg.GetCheckedRadioButton(kRadioB1, kRadioB2), int(kRadioB1));
    // Clicks the toolkit's button itself, so the check mark moves as it would for a user and the
    // notification runs through the message map.
    qobject_cast<QRadioButton*>(dlg.GetDlgItemWidget(kRadioB2))->click();
    EXPECT_EQ(dlg.GetCheckedRadioButton(kRadioB1, kRadioB2), int(kRadioB2));
    EXPECT_EQ(dlg.GetCheckedRadioButton(kRadioA1, kRadioA2), int(kRadioA2));
    EXPECT_EQ(dlg.events.back(), "radio:" + std::to_string(kRadioB2));
    // No button checked is possible too.
    dlg.CheckRadioButton(kRadioB1, kRadioB2, 0);
    // Passing 0 as the button to check clears the group, and the query answers 0 when nothing in
    // the range is checked.
    EXPECT_EQ(dlg.GetCheckedRadioButton(kRadioB1, kRadioB2), 0);
    dlg.DestroyWindow();
}

TEST(DialogKit, ControlNotificationsReachTheMessageMap)
{
    KitApp();
    RegisterKitTemplates();
    KitDialog dlg;
    ASSERT_TRUE(dlg.Create(nullptr));
    // Loading the controls during creation may have recorded events already; the comparison below
    // must start from an empty list.
    dlg.events.clear();
    qobject_cast<QCheckBox*>(dlg.GetDlgItemWidget(kCheck))->click();
    qobject_cast<QLineEdit*>(dlg.GetDlgItemWidget(kEdit))->setText("typed");
    auto* combo = qobject_cast<QComboBox*>(dlg.GetDlgItemWidget(kCombo));
    combo->setCurrentIndex(1);
    // setCurrentIndex does not emit activated, which Qt keeps for a choice by the user, so the
    // test emits it by hand. Exactly one "combo:1" is expected from the two calls together.
    emit combo->activated(1);
    auto* tree = static_cast<CTreeCtrl*>(dlg.GetDlgItem(kTree));
    HTREEITEM root = tree->InsertItem("root");
    HTREEITEM leaf = tree->InsertItem("leaf", root);
    // The data is set before the item is selected because the notification carries it in
    // itemNew.lParam; set afterwards, 77 would be missing from the event.
    tree->SetItemData(leaf, 77);
    tree->SelectItem(leaf);
    // A combo's selection change is no command (code 1 with a control).
    const std::vector<std::string> expected = {"check", "edit:typed", "combo:1", "tree:leaf:77"};
    EXPECT_EQ(dlg.events, expected);
    // A scroll-bar control reports to the dialog with itself.
    auto* bar = static_cast<CScrollBar*>(dlg.GetDlgItem(kBar));
    // Gives the bar room to move, so that the single step below changes its position.
    bar->SetScrollRange(0, 50);
    bar->Bar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(dlg.lastBar, bar);
    // Stops the test here if nothing was recorded, since front() on an empty vector is undefined.
    ASSERT_FALSE(dlg.scrollCodes.empty());
    EXPECT_EQ(dlg.scrollCodes.front(), UINT(SB_LINEDOWN));
    dlg.DestroyWindow();
}

TEST(DialogKit, TreeControlNavigatesItsItems)
{
    KitApp();
    RegisterKitTemplates();
    KitDialog dlg;
    ASSERT_TRUE(dlg.Create(nullptr));
    auto* tree = static_cast<CTreeCtrl*>(dlg.GetDlgItem(kTree));
    HTREEITEM b = tree->InsertItem("b");
    // TVI_FIRST puts "a" ahead of the existing "b". Next, "c" is inserted after the handle b,
    // which gives a, b, c at the root.
    HTREEITEM a = tree->InsertItem("a", TVI_ROOT, TVI_FIRST);
    HTREEITEM c = tree->InsertItem("c", TVI_ROOT, b);
    HTREEITEM child = tree->InsertItem("x", b);
    // TVI_SORT places the item by its text: "bb" falls between "b" and "c", so the root order
    // becomes a, b, bb, c.
    HTREEITEM sorted = tree->InsertItem("bb", TVI_ROOT, TVI_SORT);
    EXPECT_EQ(tree->GetRootItem(), a);
    EXPECT_EQ(tree->GetNextSiblingItem(a), b);
    EXPECT_EQ(tree->GetNextSiblingItem(b), sorted);
    EXPECT_EQ(tree->GetNextSiblingItem(sorted), c);
    EXPECT_EQ(tree->GetNextSiblingItem(c), nullptr);
    EXPECT_EQ(tree->GetChildItem(b), child);
    EXPECT_EQ(tree->GetParentItem(child), b);
    // The count covers the whole tree: four root items and the one child of b.
    EXPECT_EQ(tree->GetCount(), 5u);
    EXPECT_EQ(tree->GetItemState(b, TVIS_EXPANDED), 0u);
    tree->Expand(b, TVE_EXPAND);
    EXPECT_EQ(tree->GetItemState(b, TVIS_EXPANDED), UINT(TVIS_EXPANDED));
    tree->Expand(b, TVE_TOGGLE);
    EXPECT_EQ(tree->GetItemState(b, TVIS_EXPANDED), 0u);
    // b was collapsed by the toggle above, so showing its child has to expand it again.
    tree->EnsureVisible(child);
    EXPECT_EQ(tree->GetItemState(b, TVIS_EXPANDED), UINT(TVIS_EXPANDED));
    tree->SelectItem(child);
    EXPECT_EQ(tree->GetSelectedItem(), child);
    // Deleting b takes its child along, so five items become three: a, bb and c. The handles b and
    // child must not be used after this.
    tree->DeleteItem(b);
    EXPECT_EQ(tree->GetCount(), 3u);
    EXPECT_EQ(tree->GetItemText(tree->GetNextSiblingItem(a)), "bb");
    dlg.DestroyWindow();
}

TEST(DialogKit, DataExchangeRoundTrips)
{
    KitApp();
    RegisterKitTemplates();
    KitDialog dlg;
    ASSERT_TRUE(dlg.Create(nullptr)); // OnInitDialog loads the controls
    EXPECT_EQ(dlg.GetDlgItemText(kEdit), "hello");
    EXPECT_EQ(dlg.GetDlgItemText(kNumber), "42");
    EXPECT_EQ(dlg.GetDlgItemText(kReal), "0.25");
    EXPECT_EQ(dlg.IsDlgButtonChecked(kCheck), 1);
    EXPECT_EQ(dlg.GetCheckedRadioButton(kRadioB1, kRadioB2), int(kRadioB2));
    EXPECT_EQ(static_cast<CComboBox*>(dlg.GetDlgItem(kCombo))->GetCurSel(), 2);
    EXPECT_EQ(static_cast<CListBox*>(dlg.GetDlgItem(kList))->GetCurSel(), 1);

    dlg.SetDlgItemText(kEdit, "world");
    // Blanks around a number are accepted, unlike the trailing letters tried further down.
    dlg.SetDlgItemText(kNumber, " -7 ");
    dlg.SetDlgItemText(kReal, "1e-3");
    dlg.CheckDlgButton(kCheck, 0);
    dlg.CheckRadioButton(kRadioB1, kRadioB2, kRadioB1);
    static_cast<CComboBox*>(dlg.GetDlgItem(kCombo))->SetCurSel(0);
    static_cast<CListBox*>(dlg.GetDlgItem(kList))->SetCurSel(2);
    // TRUE copies from the controls into the variables; the load during creation went the other
    // way.
    ASSERT_TRUE(dlg.UpdateData(TRUE));
    EXPECT_EQ(dlg.text, "world");
    EXPECT_EQ(dlg.number, -7);
    EXPECT_DOUBLE_EQ(dlg.real, 0.001);
    EXPECT_EQ(dlg.check, 0);
    EXPECT_EQ(dlg.radio, 0);
    EXPECT_EQ(dlg.comboIndex, 0);
    EXPECT_EQ(dlg.listIndex, 2);

    // A bad number stops the exchange there: later variables keep their values.
    dlg.SetDlgItemText(kNumber, "12abc");
    dlg.SetDlgItemText(kEdit, "again");
    dlg.CheckDlgButton(kCheck, 1);
    // kNumber is exchanged second. The edit before it has therefore been read ("again"), while the
    // check box after it was not: check stays 0 although the box now shows 1.
    EXPECT_FALSE(dlg.UpdateData(TRUE));
    EXPECT_EQ(dlg.text, "again");
    EXPECT_EQ(dlg.number, -7);
    EXPECT_EQ(dlg.check, 0);
    // Well formed but larger than a 32-bit int can hold (at most 2147483647), so it is refused
    // rather than cut down, and number stays -7.
    dlg.SetDlgItemText(kNumber, "99999999999");
    EXPECT_FALSE(dlg.UpdateData(TRUE));
    EXPECT_EQ(dlg.number, -7);
    dlg.DestroyWindow();
}

TEST(DialogKit, ReplacedControlsTakeTheTemplatesPlace)
{
    KitApp();
    RegisterKitTemplates();
    KitDialog dlg;
    dlg.fillLists = false;
    ASSERT_TRUE(dlg.Create(nullptr));
    // Taken before the replacement, because the widget made from the template gives up its place
    // to the new one.
    const QRect barRect = dlg.GetDlgItemWidget(kBar)->geometry();
    CScrollBar bar;
    // The program's object replaces the one the template made. From here on GetDlgItem must return
    // this very object, with the old position and orientation.
    ASSERT_TRUE(bar.SubclassDlgItem(kBar, &dlg));
    EXPECT_EQ(dlg.GetDlgItem(kBar), &bar);
    EXPECT_EQ(bar.GetSafeHwnd()->geometry(), barRect);
    EXPECT_EQ(bar.Bar()->orientation(), Qt::Vertical);
    bar.SetScrollRange(0, 10);
    bar.Bar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(dlg.lastBar, &bar);

    // A window class of the program takes a custom control's place.
    class Owned : public CWnd
    {
    public:
        // Counts the calls, since the hook has to run exactly once for each window taken over.
        int preSubclass = 0;
        void PreSubclassWindow() override { ++preSubclass; }
    } owned;
    ASSERT_TRUE(owned.SubclassDlgItem(kCustom, &dlg));
    EXPECT_EQ(owned.preSubclass, 1);
    EXPECT_EQ(owned.GetDlgCtrlID(), int(kCustom));
    EXPECT_EQ(owned.GetWindowText(), "custom");
    EXPECT_EQ(dlg.GetDlgItem(kCustom), &owned);

    // A button keeps the disabled state and the text; its click still notifies.
    CButton push;
    ASSERT_TRUE(push.SubclassDlgItem(kPush, &dlg));
    EXPECT_FALSE(push.IsWindowEnabled());
    EXPECT_EQ(push.GetWindowText(), "Push");
    CButton check;
    ASSERT_TRUE(check.SubclassDlgItem(kCheck, &dlg));
    dlg.events.clear();
    check.Click();
    // One click ending at 1 means the new window started unchecked, although the dialog had loaded
    // 1 into the template's box: text and enabled state carry over here, the check mark does not.
    EXPECT_EQ(check.GetCheck(), 1);
    EXPECT_EQ(dlg.events, std::vector<std::string>{"check"});

    // No second window, no missing control, no control of another object.
    EXPECT_FALSE(bar.SubclassDlgItem(kBar, &dlg));
    CScrollBar other;
    EXPECT_FALSE(other.SubclassDlgItem(999, &dlg));
    EXPECT_FALSE(other.SubclassDlgItem(kBar, &dlg)); // now the program's own
    // Ends the windows while the control objects still exist. As locals declared after dlg, they
    // are destructed before it.
    dlg.DestroyWindow();
}

TEST(DialogKit, ChildDialogLivesInsideItsParent)
{
    KitApp();
    RegisterKitTemplates();
    CWnd host;
    ASSERT_TRUE(host.CreateEx(0, nullptr, "host", WS_OVERLAPPED, CRect(0, 0, 300, 200), nullptr, 0));
    // Template id 0 is a placeholder, because Create is given the template to use.
    KitDialog page(0);
    // Required with this template: GetDlgItem(kCombo) would return null, and OnInitDialog would
    // call AddString through it.
    page.fillLists = false;
    ASSERT_TRUE(page.Create(kTplChild, &host));
    QWidget* w = page.GetSafeHwnd();
    EXPECT_EQ(w->parentWidget(), host.GetSafeHwnd());
    EXPECT_FALSE(w->isWindow());
    EXPECT_TRUE(page.IsChildDialog());
    EXPECT_FALSE(page.IsWindowVisible());
    // The host has to be shown as well, because a child counts as visible only when its parents
    // are.
    host.ShowWindow(SW_SHOW);
    page.ShowWindow(SW_SHOW);
    EXPECT_TRUE(page.IsWindowVisible());
    page.MoveWindow(10, 20, 120, 70);
    EXPECT_EQ(w->geometry(), QRect(10, 20, 120, 70));
    // The host has no such control itself, so the lookup must have gone down into the child
    // dialog.
    EXPECT_EQ(host.GetDlgItem(kEdit), page.GetDlgItem(kEdit));
    // Enter and Escape inside the page reach the page.
    QWidget* edit = page.GetDlgItemWidget(kEdit);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    // sendEvent delivers the key before it returns, so the counter can be checked at once. plainOk
    // is false, so Enter is only counted and the page is still there for Escape.
    QApplication::sendEvent(edit, &enter);
    EXPECT_EQ(page.oks, 1);
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(edit, &escape);
    EXPECT_EQ(page.cancels, 1);
    EXPECT_TRUE(page.DestroyWindow());
    EXPECT_FALSE(page.IsWindow());
    host.DestroyWindow();
}

TEST(DialogKit, ModalDialogDrivenByTheHook)
{
    KitApp();
    RegisterKitTemplates();
    KitDialog dlg;
    dlg.plainOk = true;
    // DoModal calls the hook with the dialog already created, so the hook plays the user. It has
    // to end the dialog itself.
    CDialog::SetModalHook([](CDialog& d) {
        d.SetDlgItemText(kNumber, "5");
        // Enter in an edit presses the default button (OK).
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(d.GetDlgItemWidget(kEdit), &enter);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.number, 5);
    EXPECT_FALSE(dlg.IsWindow());

    // A bad value keeps the dialog open; Escape then cancels.
    KitDialog bad;
    bad.plainOk = true;
    CDialog::SetModalHook([](CDialog& d) {
        // "five" fails in the exchange, so the base OnOK leaves the dialog open. Escape then ends
        // it without reading anything back, and number keeps its 42.
        d.SetDlgItemText(kNumber, "five");
        qobject_cast<QPushButton*>(d.GetDlgItemWidget(IDOK))->click();
        EXPECT_FALSE(d.IsEnded());
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(d.GetSafeHwnd(), &escape);
    });
    EXPECT_EQ(bad.DoModal(), IDCANCEL);
    EXPECT_EQ(bad.number, 42);
    // The hook is shared by all dialogs, so one left in place would also drive the modal dialogs
    // of later tests.
    CDialog::SetModalHook(nullptr);
}

// A window of the program that asks for every key, as the cell chart does.
class KeyHungry : public CWnd
{
public:
    std::vector<UINT> keys;
    // This answer tells the dialog to pass Enter on as an ordinary key instead of pressing the
    // default button.
    UINT OnGetDlgCode() { return DLGC_WANTALLKEYS; }
    void OnKeyDown(UINT key, UINT, UINT) { keys.push_back(key); }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(KeyHungry, CWnd)
ON_WM_GETDLGCODE()
ON_WM_KEYDOWN()
END_MESSAGE_MAP()

// Enter presses the default button whichever control has the focus: a
// plain push button, a combo box, a list, a slider and a one-line edit
// alike. A multi-line edit keeps Enter as a line break, and so does a window
// that asks for every key.
TEST(DialogKit, EnterPressesTheDefaultButtonFromEveryControl)
{
    KitApp();
    constexpr UINT kTplEnter = 64104, kZoomOut = 301, kSlider = 302, kLines = 303, kDrop = 304, kHungry = 305;
    RegisterDialogTemplate({kTplEnter,
                            "Enter",
                            200,
                            120,
                            {{K::Button, kZoomOut, "-", 5, 5, 20, 14, 0},
                             {K::CheckBox, kCheck, "&Check", 30, 5, 60, 10, 0},
                             {K::Edit, kEdit, "", 5, 20, 60, 12, 0},
                             {K::ComboDropList, kCombo, "", 5, 36, 60, 80, 0},
                             {K::ComboDropDown, kDrop, "", 70, 36, 60, 80, 0},
                             {K::ListBox, kList, "", 5, 52, 60, 30, 0},
                             {K::Slider, kSlider, "", 70, 52, 80, 14, 0},
                             {K::MultiEdit, kLines, "", 70, 70, 80, 24, 0},
                             {K::Custom, kHungry, "", 5, 85, 40, 20, 0, 0, "KeyHungry"},
                             {K::DefButton, IDOK, "OK", 90, 100, 50, 14, 0},
                             {K::Button, IDCANCEL, "Cancel", 145, 100, 50, 14, 0}}});
    // Counts OK without ending, so that every control can be tried.
    struct CountingDialog : CDialog
    {
        using CDialog::CDialog;
        int oks = 0;
        bool ending = false;
        void OnOK() override
        {
            ++oks;
            if (ending)
                CDialog::OnOK();
        }
    } dlg(kTplEnter);
    int zoomClicks = 0;
    KeyHungry hungry;
    // The hook holds references to dlg, hungry and zoomClicks, all locals of this test, so it must
    // be removed before the test returns.
    CDialog::SetModalHook([&](CDialog& d) {
        // The template's custom control only becomes a KeyHungry once this object takes its place,
        // so this comes before any key is sent.
        ASSERT_TRUE(hungry.SubclassDlgItem(kHungry, &d));
        QObject::connect(qobject_cast<QPushButton*>(d.GetDlgItemWidget(kZoomOut)), &QPushButton::clicked,
                         [&] { ++zoomClicks; });
        // Focus needs a shown, active window. Without this and the event processing, focusWidget()
        // could be null and the keys would not take the real route.
        d.GetSafeHwnd()->show();
        d.GetSafeHwnd()->activateWindow();
        QApplication::processEvents();
        // The key goes where the application sends it: to the focus widget.
        auto enter = [&](UINT id) {
            QWidget* control = d.GetDlgItemWidget(id);
            EXPECT_NE(control, nullptr) << id;
            if (!control)
                return;
            control->setFocus();
            QApplication::processEvents();
            QWidget* focus = QApplication::focusWidget();
            EXPECT_TRUE(focus == control || (focus && control->isAncestorOf(focus))) << id;
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
            QApplication::sendEvent(focus ? focus : control, &press);
        };
        // The two controls that keep Enter come first, while oks is still 0, so a single stray
        // press of OK shows up below.
        enter(kLines);
        EXPECT_FALSE(d.IsEnded()) << "Enter in a multi-line edit ended the dialog";
        EXPECT_EQ(d.GetDlgItemText(kLines), "\n");
        enter(kHungry);
        EXPECT_FALSE(d.IsEnded());
        EXPECT_EQ(hungry.keys, std::vector<UINT>{UINT(VK_RETURN)});
        EXPECT_EQ(dlg.oks, 0);
        // The casts give the list one element type: kCheck and its neighbours are enumerators, and
        // an initializer list of mixed types would not compile. Even the focused Cancel button is
        // expected to yield to OK.
        for (UINT id : {kZoomOut, UINT(kCheck), UINT(kEdit), UINT(kCombo), kDrop, UINT(kList), kSlider, UINT(IDCANCEL)}) {
            const int before = dlg.oks;
            enter(id);
            EXPECT_EQ(dlg.oks, before + 1) << "Enter with the focus on control " << id;
        }
        EXPECT_EQ(zoomClicks, 0) << "Enter pressed the push button that had the focus";
        // The presses so far were only counted. With this set, the next Enter reaches the base
        // OnOK, which ends the dialog and lets DoModal return IDOK.
        dlg.ending = true;
        enter(kEdit);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    CDialog::SetModalHook(nullptr);
}

class TipOwner : public CWnd
{
public:
    std::vector<UINT_PTR> ids;
    std::vector<UINT> flags;
    BOOL OnNeedText(UINT, NMHDR* hdr, LRESULT* result)
    {
        auto* ttt = reinterpret_cast<TOOLTIPTEXTA*>(hdr);
        ids.push_back(hdr->idFrom);
        flags.push_back(ttt->uFlags);
        // The number in the text is the count of requests so far, so a tip's text also shows how
        // often the owner was asked.
        std::snprintf(ttt->szText, sizeof ttt->szText, "tip %d", int(ids.size()));
        *result = 0;
        return TRUE;
    }
    DECLARE_MESSAGE_MAP()
};

// The range accepts ids 0 to 0xFFFF, so one handler answers for whichever tool asks.
BEGIN_MESSAGE_MAP(TipOwner, CWnd)
ON_NOTIFY_EX_RANGE(TTN_NEEDTEXT, 0, 0xFFFF, OnNeedText)
END_MESSAGE_MAP()

TEST(DialogKit, TooltipsAskTheirOwnerForCallbackTexts)
{
    KitApp();
    TipOwner owner;
    ASSERT_TRUE(owner.CreateEx(0, nullptr, "owner", WS_OVERLAPPED, CRect(0, 0, 200, 100), nullptr, 0));
    CWnd tool;
    ASSERT_TRUE(tool.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 100, 50), &owner, 5));
    CToolTipCtrl tips;
    ASSERT_TRUE(tips.Create(&owner));
    // Added without a text, so the tip has to be fetched from the owner when it is needed.
    ASSERT_TRUE(tips.AddTool(&tool));
    CRect corner(50, 0, 100, 50);
    ASSERT_TRUE(tips.AddTool(&tool, "fixed", &corner, 9));
    // The point (60, 10) lies in both the corner (x from 50, y below 50) and the whole window, and
    // the corner's tool wins. At (10, 10) only the whole-window tool applies; "tip 1" there shows
    // that the fixed text did not ask the owner.
    EXPECT_EQ(tips.GetTipText(&tool, POINT{60, 10}), "fixed");
    EXPECT_EQ(tips.GetTipText(&tool, POINT{10, 10}), "tip 1");
    ASSERT_EQ(owner.ids.size(), 1u);
    // A whole-window tool is named by its window.
    EXPECT_EQ(owner.ids[0], UINT_PTR(tool.GetSafeHwnd()));
    EXPECT_TRUE(owner.flags[0] & TTF_IDISHWND);
    tips.Activate(FALSE);
    EXPECT_EQ(tips.GetTipText(&tool, POINT{10, 10}), "");
    tips.Activate(TRUE);
    // Without an id this removes the whole-window tool alone. The corner tool, added with id 9,
    // remains and makes the count 1.
    tips.DelTool(&tool);
    EXPECT_EQ(tips.GetTipText(&tool, POINT{10, 10}), "");
    EXPECT_EQ(tips.GetToolCount(), 1);
    owner.DestroyWindow();
}

class SpinParent : public CWnd
{
public:
    bool refuse = false;
    std::vector<int> deltas;
    // Takes WM_NOTIFY directly so that its return value reaches the spin: a nonzero answer to
    // UDN_DELTAPOS refuses the step, and 0 allows it. The delta is recorded in both cases.
    LRESULT OnNotify(WPARAM, LPARAM l)
    {
        auto* nm = reinterpret_cast<NMUPDOWN*>(l);
        if (nm->hdr.code != UDN_DELTAPOS)
            return 0;
        deltas.push_back(nm->iDelta);
        return refuse ? 1 : 0;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(SpinParent, CWnd)
ON_MESSAGE(WM_NOTIFY, OnNotify)
END_MESSAGE_MAP()

TEST(DialogKit, SpinStepsWithinItsRangeAndWritesTheBuddy)
{
    KitApp();
    SpinParent parent;
    ASSERT_TRUE(parent.CreateEx(0, nullptr, "p", WS_OVERLAPPED, CRect(0, 0, 200, 100), nullptr, 0));
    CEdit buddy;
    ASSERT_TRUE(buddy.Create(WS_VISIBLE, CRect(0, 0, 60, 20), &parent, 1));
    CSpinButtonCtrl spin;
    ASSERT_TRUE(spin.Create(WS_VISIBLE | UDS_SETBUDDYINT | UDS_ALIGNRIGHT, CRect(0, 0, 12, 20), &parent, 2));
    spin.SetBuddy(&buddy);
    spin.SetRange32(0, 3);
    spin.SetPos(2);
    EXPECT_EQ(buddy.GetWindowText(), "2");
    spin.Step(1);
    // The first step went from 2 to 3. This one is stopped before the parent is asked, which is
    // why deltas holds a single 1.
    spin.Step(1); // at the top: no step without UDS_WRAP
    EXPECT_EQ(spin.GetPos(), 3);
    EXPECT_EQ(parent.deltas, std::vector<int>{1});
    parent.refuse = true;
    spin.Step(-1);
    EXPECT_EQ(spin.GetPos(), 3);
    parent.refuse = false;
    // A step starts from the number in the buddy, not from the last position: 1 - 1 gives 0,
    // whereas the stored 3 would have given 2.
    buddy.SetWindowText("1");
    spin.Step(-1);
    EXPECT_EQ(buddy.GetWindowText(), "0");
    parent.DestroyWindow();
}

} // namespace
