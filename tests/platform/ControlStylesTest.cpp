// Window styles that mean something else for a control: WS_VSCROLL and
// WS_HSCROLL on a control whose widget scrolls by itself (a combo box's
// drop-down list, a list box, an edit, a tree) give it no window scroll bar
// beside its own, whether made directly, from a template, by a later style
// change or by scroll calls; the client area stays the whole control and a
// combo box's arrow stays uncovered. A multi-line edit wraps its lines
// unless it scrolls sideways. A window that draws itself keeps its bars.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include <QApplication>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionComboBox>

#include "platform/CCheckListBox.h"
#include "platform/CComboBox.h"
#include "platform/CDialog.h"
#include "platform/CEdit.h"
#include "platform/CListBox.h"
#include "platform/CTreeCtrl.h"
#include "tests/platform/PlatformTestApp.h"

namespace {

using K = DlgItemKind;

enum : UINT
{
    kTplScrolling = 64301,
    kControl = 301,
};

// A window bar: a plain scroll bar on the window's own widget.
int WindowBars(CWnd& wnd)
{
    int bars = 0;
    for (QScrollBar* bar : wnd.GetSafeHwnd()->findChildren<QScrollBar*>(Qt::FindDirectChildrenOnly))
        bars += CWnd::FromHandlePermanent(bar) ? 0 : 1;
    return bars + (wnd.GetScrollBarWidget(SB_HORZ) ? 1 : 0) + (wnd.GetScrollBarWidget(SB_VERT) ? 1 : 0);
}

struct SControl
{
    const char* name;
    K kind;
    DWORD style;
    std::function<std::unique_ptr<CWnd>(DWORD style, CWnd& parent)> make;
};

template <class T>
std::unique_ptr<CWnd> Make(DWORD style, CWnd& parent)
{
    auto wnd = std::make_unique<T>();
    if (!wnd->Create(WS_CHILD | WS_VISIBLE | style, CRect(10, 10, 210, 110), &parent, kControl))
        return nullptr;
    return wnd;
}

const SControl kControls[] = {
    {"drop-down list", K::ComboDropList, CBS_DROPDOWNLIST, Make<CComboBox>},
    {"drop-down combo box", K::ComboDropDown, CBS_DROPDOWN, Make<CComboBox>},
    {"list box", K::ListBox, 0, Make<CListBox>},
    {"check list box", K::ListBox, 0, Make<CCheckListBox>},
    {"edit", K::Edit, ES_AUTOHSCROLL | ES_AUTOVSCROLL, Make<CEdit>},
    {"multi-line edit", K::MultiEdit, ES_MULTILINE | ES_AUTOVSCROLL, Make<CEdit>},
    {"tree", K::Tree, 0, Make<CTreeCtrl>},
};

const DWORD kScrollStyles[] = {WS_VSCROLL, WS_HSCROLL, WS_VSCROLL | WS_HSCROLL};

void ExpectNoWindowBars(CWnd& wnd, const std::string& how)
{
    SCOPED_TRACE(how);
    EXPECT_EQ(WindowBars(wnd), 0);
    const QSize size = wnd.GetSafeHwnd()->size();
    const CRect client = wnd.GetClientRect();
    EXPECT_EQ(client.Width(), size.width());
    EXPECT_EQ(client.Height(), size.height());
    if (auto* combo = qobject_cast<QComboBox*>(wnd.GetSafeHwnd())) {
        // Nothing lies over the drop-down arrow.
        QStyleOptionComboBox option;
        option.initFrom(combo);
        option.editable = combo->isEditable();
        const QRect arrow =
            combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, combo);
        ASSERT_TRUE(arrow.isValid());
        QWidget* over = combo->childAt(arrow.center());
        EXPECT_TRUE(!over || over == combo->lineEdit()) << over->metaObject()->className();
    }
}

} // namespace

TEST(ControlStyles, ScrollStylesOfSelfScrollingControlsAddNoWindowBars)
{
    EnsureApp();
    CWnd host;
    ASSERT_TRUE(host.CreateEx(0, "", "", WS_OVERLAPPED, CRect(0, 0, 400, 300), nullptr, 0));
    for (const SControl& c : kControls)
        for (DWORD scroll : kScrollStyles) {
            SCOPED_TRACE(std::string(c.name) + " with style " + std::to_string(scroll));
            // Made directly.
            std::unique_ptr<CWnd> made = c.make(c.style | scroll, host);
            ASSERT_TRUE(made);
            ExpectNoWindowBars(*made, "made with the style");
            made->DestroyWindow();
            made = c.make(c.style, host);
            ASSERT_TRUE(made);
            made->ModifyStyle(0, scroll);
            ExpectNoWindowBars(*made, "the style added later");
            made->ShowScrollBar(SB_BOTH, TRUE);
            made->SetScrollRange(SB_VERT, 0, 500);
            made->SetScrollRange(SB_HORZ, 0, 500);
            ExpectNoWindowBars(*made, "scroll calls");
            made->DestroyWindow();

            // Made from a template.
            RegisterDialogTemplate({kTplScrolling, "", 200, 100,
                                    {{c.kind, kControl, "", 5, 5, 150, 60, 0, c.style | scroll}}, WS_CHILD});
            CDialog dialog(kTplScrolling, &host);
            ASSERT_TRUE(dialog.Create(&host));
            CWnd* control = dialog.GetDlgItem(kControl);
            ASSERT_NE(control, nullptr);
            ExpectNoWindowBars(*control, "made from a template");
            dialog.DestroyWindow();
        }
    host.DestroyWindow();
}

TEST(ControlStyles, AWindowThatDrawsItselfKeepsItsScrollBars)
{
    EnsureApp();
    CWnd host;
    ASSERT_TRUE(host.CreateEx(0, "", "", WS_OVERLAPPED, CRect(0, 0, 400, 300), nullptr, 0));
    CWnd own;
    ASSERT_TRUE(own.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL, CRect(0, 0, 100, 80),
                           &host, 1));
    EXPECT_TRUE(own.HasWindowScrollBars());
    EXPECT_NE(own.GetScrollBarWidget(SB_VERT), nullptr);
    EXPECT_NE(own.GetScrollBarWidget(SB_HORZ), nullptr);
    EXPECT_LT(own.GetClientRect().Width(), 100);
    EXPECT_LT(own.GetClientRect().Height(), 80);
    own.DestroyWindow();
    host.DestroyWindow();
}

// Lines wrap at the edge of a multi-line edit unless it scrolls sideways.
TEST(ControlStyles, AMultiLineEditWrapsUnlessItScrollsSideways)
{
    EnsureApp();
    CWnd host;
    ASSERT_TRUE(host.CreateEx(0, "", "", WS_OVERLAPPED, CRect(0, 0, 400, 300), nullptr, 0));
    struct SCase
    {
        DWORD style;
        bool wraps;
    };
    const SCase cases[] = {{0, true},
                           {ES_AUTOVSCROLL | WS_VSCROLL, true},
                           {ES_AUTOHSCROLL, false},
                           {WS_HSCROLL, false},
                           {ES_AUTOHSCROLL | ES_AUTOVSCROLL | ES_WANTRETURN, false}};
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.style);
        CEdit edit;
        ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE | ES_MULTILINE | c.style, CRect(0, 0, 100, 60), &host, 1));
        auto* text = qobject_cast<QPlainTextEdit*>(edit.GetSafeHwnd());
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->lineWrapMode() == QPlainTextEdit::WidgetWidth, c.wraps);
        edit.DestroyWindow();
        // The same edit from a template.
        RegisterDialogTemplate({kTplScrolling, "", 200, 100,
                                {{K::MultiEdit, kControl, "", 5, 5, 100, 40, 0, c.style}}, WS_CHILD});
        CDialog dialog(kTplScrolling, &host);
        ASSERT_TRUE(dialog.Create(&host));
        auto* fromTemplate = qobject_cast<QPlainTextEdit*>(dialog.GetDlgItemWidget(kControl));
        ASSERT_NE(fromTemplate, nullptr);
        EXPECT_EQ(fromTemplate->lineWrapMode() == QPlainTextEdit::WidgetWidth, c.wraps);
        dialog.DestroyWindow();
    }
    host.DestroyWindow();
}
