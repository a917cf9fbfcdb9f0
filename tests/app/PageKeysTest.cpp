// Enter and Escape pressed inside a page of a dialog act on the whole
// dialog, on every page of every dialog made of pages (Options, Project
// Info, Font Info), opened from the menus of the running program: Enter
// closes the dialog with OK, Escape with Cancel.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QWidget>

#include "app/Resources.h"
#include "app/application/CMainFrame.h"
#include "fontdoc/CFamilyDocument.h"
#include "formats/CProjectConverter.h"
#include "metrics/CFontDocFrame.h"
#include "metrics/CProjectInfoDialog.h"
#include "metrics/fontinfo/CNewFontInfoDlg.h"
#include "metrics/fontinfo/CTTO_PQ_Core.h"
#include "platform/CDialog.h"
#include "platform/CTreeCtrl.h"
#include "tests/app/AppTestSupport.h"
#include "ui/options/COptionsBaseDlg.h"
#include "ui/options/COptionsPage.h"

namespace {

constexpr UINT kCmdFontInfo = 40553;
constexpr UINT kCmdProjectInfo = 3410;

// Where a key pressed inside the page lands: the first control of the page
// that passes keys it has no use for on (a line, a list, a button, a
// slider), else the page itself.
QWidget* KeyTarget(CWnd& page)
{
    for (QWidget* w : page.GetSafeHwnd()->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(page.GetSafeHwnd()) || !w->isEnabled())
            continue;
        if (qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w) || qobject_cast<QAbstractButton*>(w) ||
            qobject_cast<QAbstractSpinBox*>(w) || qobject_cast<QAbstractSlider*>(w))
            return w;
    }
    return page.GetSafeHwnd();
}

struct SKey
{
    int key;
    int result;
    const char* name;
};
const SKey kKeys[] = {{Qt::Key_Return, IDOK, "Enter"}, {Qt::Key_Escape, IDCANCEL, "Escape"}};

class PageKeys : public ::testing::Test, protected RunningApp
{
protected:
    static void SetUpTestSuite() { LoadTestCatalogues(); }
    void SetUp() override
    {
        ASSERT_TRUE(StartApp(kAsTheProgram));
        CNewFontInfoDlg::ResetRememberedState();
    }
    void TearDown() override
    {
        CDialog::SetModalHook(nullptr);
        StopApp();
        CNewFontInfoDlg::ResetRememberedState();
        gLastProjectInfoPage = 0;
    }

    // Opens the dialog from the menu; show(dialog) puts a page in front and
    // answers it; the key goes into the page, and the dialog must end with
    // the key's answer.
    void PressInPage(UINT command, const SKey& key, const std::function<CWnd*(CDialog&)>& show)
    {
        bool ran = false;
        CDialog::SetModalHook([&](CDialog& d) {
            // The dialog's own questions (a page's check) are not expected.
            if (ran) {
                ADD_FAILURE() << "a second dialog, template " << d.GetTemplateId();
                d.EndDialog(IDCANCEL);
                return;
            }
            ran = true;
            d.ShowWindow(SW_SHOW);
            PumpAppEvents();
            CWnd* page = show(d);
            if (!page) {
                ADD_FAILURE() << "no page";
                d.EndDialog(IDCANCEL);
                return;
            }
            ASSERT_TRUE(page->IsWindowVisible());
            QWidget* target = KeyTarget(*page);
            QKeyEvent press(QEvent::KeyPress, key.key, Qt::NoModifier);
            QApplication::sendEvent(target, &press);
            EXPECT_TRUE(d.IsEnded()) << target->metaObject()->className() << " in the page";
            EXPECT_EQ(d.GetResult(), key.result);
            if (!d.IsEnded())
                d.EndDialog(IDCANCEL);
        });
        Choose(command);
        CDialog::SetModalHook(nullptr);
        EXPECT_TRUE(ran);
    }

    // Each key on each page of the dialog the command opens: page(dialog,
    // index) puts page index in front and answers it, and tells the number
    // of pages the dialog has. Answers that number.
    int PressOnEveryPage(UINT command, const std::function<CWnd*(CDialog&, int index, int& count)>& page)
    {
        int count = 0;
        for (int index = 0; count == 0 || index < count; ++index)
            for (const SKey& key : kKeys) {
                SCOPED_TRACE(std::string(key.name) + " on page " + std::to_string(index));
                PressInPage(command, key, [&](CDialog& d) { return page(d, index, count); });
                if (HasFatalFailure() || count == 0)
                    return count;
            }
        return count;
    }
};

} // namespace

TEST_F(PageKeys, OptionsPages)
{
    const int count = PressOnEveryPage(ID_OPTIONS, [](CDialog& d, int index, int& pages) -> CWnd* {
        auto* options = dynamic_cast<COptionsBaseDlg*>(&d);
        if (!options)
            return nullptr;
        pages = options->GetPageCount();
        if (index >= pages)
            return nullptr;
        options->Tree()->SelectItem(options->GetPageItem(index));
        PumpAppEvents();
        return options->GetPage(index);
    });
    EXPECT_GE(count, 10);
}

TEST_F(PageKeys, ProjectInfoPages)
{
    auto* project = new CFamilyDocument(&t.App().m_fontStorage, t.Folder().Path() / "Keys.fnp", kTypeProject);
    auto* frame = dynamic_cast<CMDIChildWnd*>(static_cast<CWnd*>(project->GetDocumentWindow()));
    ASSERT_NE(frame, nullptr);
    frame->ShowWindow(SW_SHOWNORMAL);
    frame->MDIActivate();
    PumpAppEvents();
    const int count = PressOnEveryPage(kCmdProjectInfo, [](CDialog& d, int index, int& pages) -> CWnd* {
        auto* info = dynamic_cast<CProjectInfoBaseDlg*>(&d);
        if (!info)
            return nullptr;
        pages = info->GetPageCount();
        // The Next page button, from the page shown last, round to the page.
        for (int turns = 0; info->GetCurrentPage() != index && turns < pages; ++turns)
            info->OnNextPage();
        PumpAppEvents();
        return info->GetCurrentPage() == index ? info->GetPage(index) : nullptr;
    });
    EXPECT_EQ(count, 4);
}

TEST_F(PageKeys, FontInfoPages)
{
    ASSERT_NE(OpenFontFile(), nullptr);
    fontFrame->MDIActivate();
    PumpAppEvents();
    const int count = PressOnEveryPage(kCmdFontInfo, [](CDialog& d, int index, int& pages) -> CWnd* {
        auto* info = dynamic_cast<CNewFontInfoDlg*>(&d);
        if (!info)
            return nullptr;
        pages = info->GetPageCount();
        if (index >= pages || !info->SwitchToPage(index))
            return nullptr;
        PumpAppEvents();
        return info->GetPage(index);
    });
    EXPECT_GE(count, 15);
}
