// No control of the running program shows a window scroll bar beside its
// own: the windows a user opens (font, glyph and Metrics windows with their
// panels, Glyph Properties, Outline Pixelfont, Options, Project Info), and
// every dialog template the program has registered by then.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include <QComboBox>
#include <QMainWindow>

#include "app/Resources.h"
#include "app/application/CMainFrame.h"
#include "fontdoc/CFamilyDocument.h"
#include "fontdoc/CFontDocumentEditing.h"
#include "fontdoc/CKVExportFFAction.h"
#include "formats/CProjectConverter.h"
#include "metrics/CDlgFontSampleBottom.h"
#include "platform/CDialog.h"
#include "tests/app/AppTestSupport.h"

namespace {

constexpr UINT kCmdProperties = 3410;

class ControlScrollBars : public ::testing::Test, protected RunningApp
{
protected:
    static void SetUpTestSuite() { LoadTestCatalogues(); }
    void SetUp() override
    {
        ASSERT_TRUE(StartApp(kAsTheProgram));
        // Each dialog is looked over where it stands and cancelled.
        CDialog::SetModalHook([this](CDialog& d) {
            d.ShowWindow(SW_SHOW);
            PumpAppEvents();
            Look(d.GetSafeHwnd(), "dialog " + std::to_string(d.GetTemplateId()));
            opened.insert(d.GetTemplateId());
            d.EndDialog(IDCANCEL);
        });
    }
    void TearDown() override
    {
        CDialog::SetModalHook(nullptr);
        StopApp();
    }

    void Look(QWidget* root, const std::string& what)
    {
        const std::string stray = StrayScrollBars(root);
        if (!stray.empty())
            faults += what + ":\n" + stray;
    }

    // A command routed from the main frame to the active window, as its
    // key or menu item sends it.
    void Command(UINT id)
    {
        EXPECT_TRUE(main->OnCmdMsg(id, CN_COMMAND, nullptr)) << id;
        PumpAppEvents();
    }

    std::set<UINT> opened;
    std::string faults;
};

} // namespace

TEST_F(ControlScrollBars, NoControlShowsAWindowScrollBarBesideItsOwn)
{
    // A glyph window with its panels, the font window and a Metrics window.
    ASSERT_NE(OpenGlyphWindow(), nullptr);
    for (UINT panel : {ID_PALETTE_PANEL, ID_INFO_PANEL, ID_BRUSHES_PANEL, ID_TOOLOPTIONS_PANEL})
        Choose(panel);
    Command(kCmdProperties); // Glyph Properties
    ASSERT_NE(OpenFontInFront(), nullptr);
    Command(kCmdProperties);
    Command(kCmdExportOutlinePixelFont);
    Command(kCmdMetricsWindow);
    PumpAppEvents();
    Choose(ID_OPTIONS);
    auto* project = new CFamilyDocument(&t.App().m_fontStorage, t.Folder().Path() / "bars.fnp", kTypeProject);
    auto* projectFrame = dynamic_cast<CMDIChildWnd*>(static_cast<CWnd*>(project->GetDocumentWindow()));
    ASSERT_NE(projectFrame, nullptr);
    projectFrame->ShowWindow(SW_SHOWNORMAL);
    projectFrame->MDIActivate();
    Command(kCmdProperties); // Project Info
    for (UINT shown : {27431u /* Glyph Properties */, 27438u /* Outline Pixelfont */, 354u /* Project Info */})
        EXPECT_TRUE(opened.count(shown)) << shown << " did not open";
    // The Metrics window and its preview list.
    bool preview = false;
    for (QComboBox* combo : main->MainWindow()->findChildren<QComboBox*>())
        if (auto* bar = dynamic_cast<CDlgFontSampleBottom*>(CWnd::FromHandlePermanent(combo->parentWidget())))
            preview = preview || &bar->GetPreviewCombo() == CWnd::FromHandlePermanent(combo);
    EXPECT_TRUE(preview) << "no Metrics window with its preview list";

    // The main window with everything in it, the floating panels included.
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->isVisible())
            Look(top, std::string("window ") + top->metaObject()->className());

    // Every template registered so far, made as the program makes it.
    const std::vector<UINT> ids = RegisteredDialogTemplateIds();
    EXPECT_GT(ids.size(), 40u);
    CWnd host;
    ASSERT_TRUE(host.CreateEx(0, "", "", WS_OVERLAPPED, CRect(0, 0, 800, 600), nullptr, 0));
    for (UINT id : ids) {
        CDialog dialog(id, &host);
        ASSERT_TRUE(dialog.Create(&host)) << "template " << id;
        Look(dialog.GetSafeHwnd(), "template " + std::to_string(id));
        dialog.DestroyWindow();
    }
    host.DestroyWindow();
    EXPECT_EQ(faults, "");
}
