// The dialog templates as the running program registers and shows them:
// every registered template makes each of its controls, and a mnemonic label
// never shows its '&'; the dialogs and panels of the table show the controls
// of their design, with their pictures, in the windows the program opens.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QTimer>
#include <QWidget>

#include "app/CTTFrame.h"
#include "app/Resources.h"
#include "app/application/CFontDocDialogs.h"
#include "app/application/CMainFrame.h"
#include "app/application/CPixmarque.h"
#include "editing/zoom/CDlgViewBottom.h"
#include "editing/zoom/CZoomScroller.h"
#include "fontdoc/CFamilyDocument.h"
#include "fontdoc/CFontDocument.h"
#include "fontviews/CGlyphDocFrame.h"
#include "fontviews/CGlyphDocView.h"
#include "formats/CProjectConverter.h"
#include "metrics/CProjectInfoDialog.h"
#include "platform/CDialog.h"
#include "platform/CTreeCtrl.h"
#include "tests/app/AppTestSupport.h"
#include "tests/app/ShownPictures.h"
#include "ui/options/COptionsBaseDlg.h"
#include "ui/options/COptionsPage.h"

namespace fs = std::filesystem;

namespace {

// A control of a design's table and the picture it carries (0: none), and
// the one it shows disabled where that differs.
struct SDesignControl
{
    UINT id;
    UINT picture;
    UINT disabledPicture = 0;
};

struct SDesign
{
    UINT templateId;
    const char* name;
    std::vector<SDesignControl> controls;
};

// The designs the walk holds the program's dialogs against.
const SDesign kDesigns[] = {
    {27428, "Palette panel", {{1215, 0}, {1221, 0}, {1222, 0}, {1203, 0}}},
    {27429,
     "Info panel",
     {{1204, 792}, {1205, 788}, {1206, 789}, {1207, 790}, {1216, 0},   {1217, 0},   {1218, 0},
      {1214, 792}, {1215, 791}, {1223, 0},   {1224, 792}, {1225, 799}, {1226, 0},   {1208, 793},
      {1209, 794}, {1210, 795}, {1219, 0},   {1220, 0},   {1211, 796}, {1212, 797}, {1213, 798},
      {1221, 0},   {1222, 0}}},
    {27430,
     "Brushes panel",
     {{1238, 0}, {1235, 360}, {1222, 362}, {1236, 809}, {1237, 0}, {1309, 604}, {1310, 0}, {1315, 0},
      {1264, 0}, {1319, 0}, {1318, 0}, {1312, 0}, {1316, 0}, {1265, 0}, {1313, 0}, {1311, 0}}},
    {27476,
     "Tool Options panel",
     {{3500, 781},  {3501, 780},  {1296, 810},  {1297, 811},  {1298, 813}, {1299, 812}, {32869, 814},
      {32870, 815}, {32871, 816}, {32872, 817}, {1227, 476},  {1291, 0},   {1292, 0},   {1304, 0},
      {32865, 818}, {1287, 0},    {1288, 0},    {1305, 0},    {1290, 0},   {1289, 0}}},
    {IDD_VIEW_BOTTOM, "glyph window's bottom bar", {{IDC_BUTTON_ACC_LOCKER, 614}}},
    {136,
     "Image to Font Conversion options",
     {{1086, 0}, {1091, 0}, {290, 290}, {288, 288}, {1078, 0}, {1080, 0}, {1082, 0}, {1094, 0}, {1084, 0},
      {1088, 0}}},
    // The straightening button's own picture is drawn at its image list's 16 pixels.
    {310, "Rotate", {{1221, 0, 420}, {1393, 0}, {1341, 0}}},
    {354, "Project Info", {{1920, 0}, {1474, 0}, {1921, 0}, {1950, 0}, {1949, 0}, {1947, 0}, {1, 0}, {2, 0}, {3, 0}}},
};

// What is wrong with a dialog the program shows, held against its design
// (empty when nothing). Hidden controls are drawn as they would show.
std::string CheckDesign(CWnd* dialog, const SDesign& design)
{
    std::string faults;
    for (const SDesignControl& c : design.controls) {
        CWnd* control = dialog->GetDlgItem(int(c.id));
        const std::string at = std::string(design.name) + " " + std::to_string(c.id) + ": ";
        if (!control || !control->GetSafeHwnd()) {
            faults += at + "missing\n";
            continue;
        }
        QWidget* w = control->GetSafeHwnd();
        const bool hidden = !w->isVisible();
        if (hidden)
            w->show();
        if (c.picture)
            if (const std::string fault = ShowsPicture(w, c.picture); !fault.empty())
                faults += at + fault + "\n";
        if (c.disabledPicture && control->IsWindowEnabled()) {
            control->EnableWindow(FALSE);
            if (const std::string fault = ShowsPicture(w, c.disabledPicture); !fault.empty())
                faults += at + "disabled: " + fault + "\n";
            control->EnableWindow(TRUE);
        }
        if (hidden)
            w->hide();
    }
    return faults;
}

// Templates without controls by design: the zoom views' left and top side
// panels, whose rulers are made in code.
const std::set<UINT> kEmptyByDesign = {339, 346};

const SDesign* DesignOf(UINT templateId)
{
    for (const SDesign& d : kDesigns)
        if (d.templateId == templateId)
            return &d;
    return nullptr;
}

class RegisteredTemplates : public ::testing::Test, protected RunningApp
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(StartApp(kAsTheProgram));
        // Every modal dialog the walk opens is held against its design, then cancelled.
        CDialog::SetModalHook([this](CDialog& d) {
            if (QWidget* w = d.GetSafeHwnd())
                w->show();
            PumpAppEvents();
            Inspect(&d, d.GetTemplateId());
            if (auto* options = dynamic_cast<COptionsBaseDlg*>(&d))
                for (int i = 0; i < options->GetPageCount(); ++i) {
                    options->Tree()->SelectItem(options->GetPageItem(i));
                    PumpAppEvents();
                    Inspect(options->GetPage(i), options->GetPage(i)->GetTemplateId());
                }
            if (auto* info = dynamic_cast<CProjectInfoBaseDlg*>(&d))
                for (int i = 0; i < info->GetPageCount(); ++i) {
                    info->ShowPage(i);
                    PumpAppEvents();
                    Inspect(info->GetPage(i), info->GetPage(i)->GetTemplateId());
                }
            if (!d.IsEnded())
                d.EndDialog(IDCANCEL);
        });
        // The file choosers and Qt's own windows are closed as they open.
        CLinkFileDialog::SetRunHook([](CLinkFileDialog& dialog) { dialog.Dialog()->reject(); });
        watchdog.setInterval(5);
        QObject::connect(&watchdog, &QTimer::timeout, [] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                if (auto* dialog = qobject_cast<QDialog*>(modal))
                    dialog->reject();
                else
                    modal->close();
            }
            if (QWidget* popup = QApplication::activePopupWidget())
                popup->close();
        });
        watchdog.start();
    }
    void TearDown() override
    {
        StopApp();
        watchdog.stop();
        CLinkFileDialog::SetRunHook(nullptr);
    }

    void Inspect(CWnd* dialog, UINT templateId)
    {
        if (!dialog)
            return;
        shown.insert(templateId);
        if (const SDesign* design = DesignOf(templateId))
            faults += CheckDesign(dialog, *design);
    }

    // Opens the program's windows and dialogs as the user does: a glyph
    // window with the four panels from View and every command of its Tools
    // menu, an image window's Tools and Image menus (the dialogs are held
    // against their designs and cancelled), Options with every page, and a
    // project window's Project Info.
    void OpenEverything()
    {
        CGlyphDocFrame* glyph = OpenGlyphWindow();
        ASSERT_NE(glyph, nullptr);
        for (UINT command : {ID_PALETTE_PANEL, ID_INFO_PANEL, ID_BRUSHES_PANEL, ID_TOOLOPTIONS_PANEL})
            Choose(command);
        for (int p = 0; p < CMainFrame::kPanelCount; ++p) {
            CTTFrame* frame = main->GetPanelFrame(CMainFrame::Panel(p));
            ASSERT_NE(frame, nullptr);
            EXPECT_TRUE(frame->IsWindowVisible()) << frame->GetWindowText();
            Inspect(frame->m_panel, frame->m_panel->GetTemplateId());
        }
        CZoomScroller* scroller = glyph->GetDocView()->GetScroller();
        ASSERT_NE(scroller->GetBottomPanel(), nullptr);
        Inspect(scroller->GetBottomPanel(), scroller->GetBottomPanel()->GetTemplateId());

        ChooseEveryCommandOf({"&Tools"});
        // A picture of 24 bits in an image window: its Tools and Image menus,
        // the filters that a 1-bit glyph greys among them.
        const fs::path picture = t.Folder().Path() / "rgb24.bmp";
        fs::copy_file(fs::path(PM_TEST_DATA) / "imageimport" / "rgb24.bmp", picture,
                      fs::copy_options::overwrite_existing);
        ASSERT_EQ(t.App().OpenPath(picture.string()), 1);
        PumpAppEvents();
        ChooseEveryCommandOf({"&Tools", "&Image"});
        Choose(ID_OPTIONS);

        auto* project = new CFamilyDocument(&t.App().m_fontStorage, t.Folder().Path() / "walk.fnp", kTypeProject);
        ASSERT_NE(project->GetDocumentWindow(), nullptr);
        auto* projectFrame = dynamic_cast<CMDIChildWnd*>(static_cast<CWnd*>(project->GetDocumentWindow()));
        ASSERT_NE(projectFrame, nullptr);
        projectFrame->ShowWindow(SW_SHOWNORMAL);
        projectFrame->MDIActivate();
        Choose(3410);
    }
    // Every enabled command of the menus of these titles, one after the other.
    void ChooseEveryCommandOf(const std::vector<QString>& titles)
    {
        Settle();
        std::vector<UINT> commands;
        for (QAction* top : main->MainWindow()->menuBar()->actions())
            if (top->menu() && top->isVisible() && std::find(titles.begin(), titles.end(), top->text()) != titles.end())
                CollectCommands(top->menu(), commands);
        ASSERT_GT(commands.size(), 20u);
        for (UINT command : commands)
            ChooseIfEnabled(command);
    }
    static void CollectCommands(QMenu* menu, std::vector<UINT>& ids)
    {
        for (QAction* a : menu->actions()) {
            if (a->menu())
                CollectCommands(a->menu(), ids);
            else if (!a->isSeparator() && a->data().toUInt() != 0)
                ids.push_back(a->data().toUInt());
        }
    }
    void ChooseIfEnabled(UINT id)
    {
        if (QAction* item = MenuItem(id); item && item->isEnabled()) {
            item->trigger();
            PumpAppEvents();
        }
    }

    QTimer watchdog;
    std::set<UINT> shown;
    std::string faults;
};

} // namespace

// The designs' dialogs and panels, opened as the user opens them, show the
// controls of their designs with their pictures.
TEST_F(RegisteredTemplates, ProgramDialogsShowTheirDesignsControlsAndPictures)
{
    ASSERT_NO_FATAL_FAILURE(OpenEverything());
    for (const SDesign& d : kDesigns) {
        EXPECT_NE(FindDialogTemplate(d.templateId), nullptr) << d.name << " is not registered";
        EXPECT_TRUE(shown.count(d.templateId)) << d.name << " was not shown";
    }
    EXPECT_EQ(faults, "");
}

// Every template the program has registered once its windows and dialogs
// were opened: each control of the template is made, and a label with a
// mnemonic shows it underlined, never as '&'. A template without controls
// is a stand-in that hides its dialog's own.
TEST_F(RegisteredTemplates, EveryRegisteredTemplateMakesEachOfItsControls)
{
    ASSERT_NO_FATAL_FAILURE(OpenEverything());
    // Remove Background among the dialogs the Tools menu opened.
    ASSERT_TRUE(shown.count(301));
    const std::vector<UINT> ids = RegisteredDialogTemplateIds();
    ASSERT_GT(ids.size(), 60u);
    CWnd host;
    ASSERT_TRUE(host.CreateEx(0, "", "", WS_OVERLAPPED, CRect(0, 0, 800, 600), nullptr, 0));
    for (UINT id : ids) {
        const DLGTEMPLATEDEF* def = FindDialogTemplate(id);
        ASSERT_NE(def, nullptr);
        EXPECT_TRUE(!def->items.empty() || kEmptyByDesign.count(id)) << "template " << id << " has no controls";
        CDialog dialog(id, &host);
        ASSERT_TRUE(dialog.Create(&host)) << "template " << id;
        for (const DLGITEMDEF& item : def->items)
            if (item.id != 0xFFFF && item.id != UINT(-1))
                EXPECT_NE(dialog.GetDlgItemWidget(item.id), nullptr) << "template " << id << " control " << item.id;
        for (QLabel* label : dialog.GetSafeHwnd()->findChildren<QLabel*>()) {
            const QString text = label->text();
            const bool mnemonic = text.contains(QRegularExpression(QStringLiteral("(^|[^&])&[^&]")));
            EXPECT_TRUE(!mnemonic || label->buddy())
                << "template " << id << " shows \"" << text.toStdString() << "\" with its '&'";
        }
        dialog.DestroyWindow();
    }
}
