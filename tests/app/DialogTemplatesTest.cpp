// The dialog templates as the running program registers and shows them.
// The program is walked as a user walks it: every command of every kind of
// window, the panels, the tools, the pages of the paged dialogs and the
// states of the dialogs that show other controls or pictures. Then every
// registered template has exactly one control table (tests/data/
// dialog-templates) and every table names a registered template; each
// template's controls are those of its table (ids, kinds, captions, hidden
// and disabled); each dialog, panel and page the walk opened shows every
// control of its table with its picture; and every picture and cursor the
// program asked for by number, and every picture a table names, is one of
// the program's own. Each template also makes each of its controls, and a
// label with a mnemonic never shows its '&'.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QTimer>
#include <QToolBar>
#include <QWidget>

#include "app/CMsgDlg.h"
#include "app/CStatusDlg.h"
#include "app/CTTFrame.h"
#include "app/ProgramPictures.h"
#include "app/Resources.h"
#include "app/application/CFontDocDialogs.h"
#include "app/application/CMainFrame.h"
#include "app/application/CPixmarque.h"
#include "app/application/MetricsImportDialogs.h"
#include "core/AppServices.h"
#include "core/CStorageManager.h"
#include "core/StatusViewer.h"
#include "editing/tools/CBrushesPanel.h"
#include "editing/tools/CTextTool.h"
#include "editing/tools/CTextToolDlg.h"
#include "editing/view/CEditableZoomView.h"
#include "editing/zoom/CDlgViewBottom.h"
#include "editing/zoom/CZoomScroller.h"
#include "fontviews/CGlyphDocView.h"
#include "fontdoc/CFamilyDocument.h"
#include "fontdoc/CFontDocument.h"
#include "fontdoc/CFontHandler.h"
#include "fontdoc/CProjectStorage.h"
#include "fontviews/CGlyphDocFrame.h"
#include "formats/CFONConverter.h"
#include "imageimport/CGlyphImportDialog.h"
#include "imageimport/CNewImageDimDlg.h"
#include "imageimport/CTwainSourceDlg.h"
#include "imageimport/CSeparateShapesDialogs.h"
#include "formats/CProjectConverter.h"
#include "metrics/CProjectInfoDialog.h"
#include "fontdoc/CFontMetricsImportAction.h"
#include "metrics/CDlgFontSampleBottom.h"
#include "metrics/CFontDocFrame.h"
#include "metrics/CFontSampleDocFrame.h"
#include "metrics/CFontSampleViewMM.h"
#include "metrics/fontinfo/CNewFontInfoDlg.h"
#include "metrics/fontinfo/CTTO_PQ_Core.h"
#include "platform/CComboBox.h"
#include "platform/CDialog.h"
#include "platform/CToolbarCustomizeDlg.h"
#include "platform/CTreeCtrl.h"
#include "tests/app/AppTestSupport.h"
#include "ui/controls/CBevelButton.h"
#include "tests/app/DialogTemplateTables.h"
#include "tests/app/ShownPictures.h"
#include "tests/common/SaneTestDevice.h"
#include "tests/fontdoc/FontDocTestSupport.h"
#include "ui/canvas/CDrawResources.h"
#include "ui/options/COptionsBaseDlg.h"
#include "ui/options/COptionsPage.h"

namespace fs = std::filesystem;

namespace {

// The combo boxes whose choices show other controls: each choice is a state
// the walk inspects.
const std::map<UINT, std::vector<UINT>> kModeCombos = {
    {291, {1233, 1243}}, // Color Mode: the colour modes, threshold by
    {285, {1243}},       // Trace Options: threshold by
    {301, {245}},        // Remove Background: by colour among the modes
    {302, {245}},        // Threshold: by colour
    {311, {1344}},       // Reduce Noise: by colour
    {327, {1416, 257}},  // Colorize: by colour, the ways to colour
    {27423, {1243}},     // Separate Shapes: threshold by
    {27438, {1221}},     // Outline Pixelfont Export: the pixel primitives
    {27482, {253}},      // Font Info's black and white conversion: threshold by
};

// Templates no command of the program shows, and why.
const std::map<UINT, const char*> kNeverShown = {
    {287, "the parameter dialogs' default frame: every parameter dialog has a template of its own"},
};

// Commands the walk leaves alone.
const std::set<UINT> kNotChosen = {
    ID_APP_EXIT,       // ends the program the walk runs in
    ID_FILE_CLOSE,     // closes the window the walk is in
    ID_FILE_CLOSE_ALL, // the same for every window
    ID_FILE_MRU_FILE1, // brings the walk's own file to the front
    32866,             // the products picture takes the mouse until a click
};

// What the walk found, kept for the tests of the suite.
struct SWalk
{
    STemplateTables tables;
    std::vector<UINT> registered;
    // The templates shown, and per template what its shown dialogs lack.
    std::set<UINT> shown;
    std::map<UINT, std::string> faults;
    // Every look-up of a picture or cursor by number, and whether it found one.
    std::map<std::pair<EPictureKind, int32_t>, bool> lookups;
    std::string walkFaults;
};

std::string KindName(EPictureKind kind) { return kind == EPictureKind::Cursor ? "cursor" : "picture"; }

class TemplateWalk : public ::testing::Test
{
public:
    static void SetUpTestSuite()
    {
        walk = std::make_unique<SWalk>();
        walk->tables = ReadTemplateTables(fs::path(PM_TEST_DATA) / "dialog-templates");
        app = std::make_unique<Walker>();
        app->Run();
        walk->registered = RegisteredDialogTemplateIds();
    }
    static void TearDownTestSuite()
    {
        if (app)
            app->Finish();
        app.reset();
    }

protected:
    // The application under the walk.
    class Walker : public RunningApp
    {
    public:
        void Run();
        void Finish();

    private:
        void Hook();
        void Inspect(CDialog* dialog, const std::string& state = {}, const std::map<int, unsigned>& pictures = {});
        void InspectOpenDialogs();
        void InspectModal(CDialog& dialog);
        void InspectStates(CDialog* dialog);
        void InspectAnchors(CDialog& dialog);
        std::string ShownFaults(CDialog* dialog, const STemplateTable& table, const std::map<int, unsigned>& pictures);
        void Step(const std::function<void()>& action);
        void ChooseEvery(const std::function<void()>& activate);
        void ChooseIfOffered(UINT id);
        void Activate(CWnd* window);
        void WalkMainWindow();
        void WalkFontWindow();
        void WalkGlyphWindow();
        void WalkImageWindows();
        void WalkProjectWindow();
        void WalkSaving();
        void WalkMessages();
        void WalkGreyFont();
        void WalkMetricsWindow();
        void WalkOutlineProject();
        void WalkOtherImages();

        // What the walk does in a dialog of a template before cancelling
        // it: answers it, or opens the dialogs it leads to.
        std::map<UINT, std::function<void(CDialog&)>> mScripts;
        std::unique_ptr<pmtest::SaneTestConfig> mScanner;

        QTimer mWatchdog;
        CGlyphDocFrame* mGlyph = nullptr;
    };

    static std::unique_ptr<SWalk> walk;
    static std::unique_ptr<Walker> app;
};

std::unique_ptr<SWalk> TemplateWalk::walk;
std::unique_ptr<TemplateWalk::Walker> TemplateWalk::app;

// ---------------------------------------------------------------- inspection

// What a dialog the program shows lacks against its table (empty when
// nothing): every named control exists, and each control of a picture shows
// it (a hidden one as it would show, a disabled one greyed).
std::string TemplateWalk::Walker::ShownFaults(CDialog* dialog, const STemplateTable& table,
                                             const std::map<int, unsigned>& pictures)
{
    std::string faults;
    for (const SControlRow& row : table.controls) {
        if (IsUnnamed(row.id))
            continue;
        CWnd* control = dialog->GetDlgItem(row.id);
        const std::string at = "control " + std::to_string(row.id) + ": ";
        QWidget* w = control ? control->GetSafeHwnd() : nullptr;
        if (!w) {
            faults += at + "missing\n";
            continue;
        }
        unsigned picture = row.picture;
        // A message shows the icon of its kind; a state may show another picture.
        if (auto* message = dynamic_cast<CMsgDlg*>(dialog); message && row.id == 1317)
            picture = unsigned(message->iconId);
        unsigned disabledPicture = row.disabledPicture;
        if (const auto other = pictures.find(row.id); other != pictures.end())
            picture = other->second, disabledPicture = 0;
        // A control the window laid out to nothing shows nothing.
        if ((!picture && !disabledPicture) || w->width() == 0 || w->height() == 0)
            continue;
        const bool hidden = !w->isVisible();
        if (hidden)
            w->show();
        // A disabled control with a disabled picture of its own shows that one.
        const bool enabled = w->isEnabled();
        if (picture && (enabled || !disabledPicture))
            if (const std::string fault = ShowsPicture(w, picture); !fault.empty())
                faults += at + fault + "\n";
        if (disabledPicture) {
            w->setEnabled(false);
            if (const std::string fault = ShowsPicture(w, disabledPicture); !fault.empty())
                faults += at + "disabled: " + fault + "\n";
            w->setEnabled(enabled);
        }
        if (hidden)
            w->hide();
    }
    return faults;
}

// Holds a dialog the program shows against its table, once per template
// and state.
void TemplateWalk::Walker::Inspect(CDialog* dialog, const std::string& state, const std::map<int, unsigned>& pictures)
{
    if (!dialog || !dialog->GetSafeHwnd())
        return;
    const UINT id = dialog->GetTemplateId();
    if (id == 0)
        return;
    static std::set<std::pair<UINT, std::string>> seen;
    if (!seen.emplace(id, state).second)
        return;
    walk->shown.insert(id);
    const auto table = walk->tables.tables.find(id);
    if (table == walk->tables.tables.end())
        return;
    const std::string faults = ShownFaults(dialog, table->second, pictures);
    if (!faults.empty())
        walk->faults[id] += (state.empty() ? std::string() : "(" + state + ") ") + faults;
}

// Every dialog, panel and page on the screen that has not been held
// against its table yet; the windows of their own are closed afterwards.
void TemplateWalk::Walker::InspectOpenDialogs()
{
    std::vector<CDialog*> own;
    for (QWidget* w : QApplication::allWidgets()) {
        if (!w->isVisible())
            continue;
        auto* dialog = dynamic_cast<CDialog*>(CWnd::FromHandlePermanent(w));
        if (!dialog || dialog->GetTemplateId() == 0)
            continue;
        Inspect(dialog);
        if (w->isWindow())
            own.push_back(dialog);
    }
    for (CDialog* dialog : own)
        if (QWidget* w = dialog->GetSafeHwnd(); w && w->isVisible())
            dialog->SendMessage(WM_CLOSE);
    PumpAppEvents();
}

// A modal dialog: held against its table, its pages and states opened one
// after the other, then cancelled.
void TemplateWalk::Walker::InspectModal(CDialog& d)
{
    if (QWidget* w = d.GetSafeHwnd())
        w->show();
    PumpAppEvents();
    Inspect(&d);
    if (auto* options = dynamic_cast<COptionsBaseDlg*>(&d)) {
        for (int i = 0; i < options->GetPageCount(); ++i) {
            options->Tree()->SelectItem(options->GetPageItem(i));
            PumpAppEvents();
            Inspect(options->GetPage(i));
        }
        // The pages the dialog builds but never lists.
        for (int stringId : {1210, 1213, 1215, 1220}) {
            std::unique_ptr<COptionsPage> page(COptionsBaseDlg::CreatePage(stringId));
            if (!page || !page->Create(page->GetTemplateId(), &d))
                continue;
            page->ShowWindow(SW_SHOW);
            PumpAppEvents();
            Inspect(page.get());
            page->DestroyWindow();
        }
    }
    if (auto* info = dynamic_cast<CProjectInfoBaseDlg*>(&d))
        for (int i = 0; i < info->GetPageCount(); ++i) {
            info->ShowPage(i);
            PumpAppEvents();
            Inspect(info->GetPage(i));
        }
    if (auto* info = dynamic_cast<CNewFontInfoDlg*>(&d))
        for (int32_t i = 0; i < info->GetPageCount(); ++i) {
            info->SwitchToPage(i);
            PumpAppEvents();
            Inspect(info->GetCurrentPage());
            InspectStates(info->GetCurrentPage());
        }
    InspectStates(&d);
    if (d.GetTemplateId() == 319)
        InspectAnchors(d);
    if (const auto script = mScripts.find(d.GetTemplateId()); script != mScripts.end() && !d.IsEnded())
        script->second(d);
    if (!d.IsEnded())
        d.EndDialog(IDCANCEL);
}

// Each choice of the dialog's mode combo boxes, one after the other, then
// the first again.
void TemplateWalk::Walker::InspectStates(CDialog* dialog)
{
    const auto combos = dialog ? kModeCombos.find(dialog->GetTemplateId()) : kModeCombos.end();
    if (combos == kModeCombos.end())
        return;
    for (UINT id : combos->second) {
        auto* combo = dynamic_cast<CComboBox*>(dialog->GetDlgItem(int(id)));
        if (!combo || !combo->IsWindowEnabled())
            continue;
        const int first = combo->GetCurSel();
        const int count = combo->GetCount();
        for (int k = 0; k <= count; ++k) {
            const int choice = k < count ? k : first;
            combo->SetCurSel(choice);
            dialog->SendMessage(WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), LPARAM(combo->GetSafeHwnd()));
            PumpAppEvents();
            if (k < count)
                Inspect(dialog, "combo " + std::to_string(id) + " choice " + std::to_string(k));
        }
    }
}

// Canvas Size's anchors: with each one chosen, it shows a dot and its eight
// neighbours the arrows away from it.
void TemplateWalk::Walker::InspectAnchors(CDialog& d)
{
    // The arrows by the step from the anchor, rows then columns.
    const std::map<std::pair<int, int>, unsigned> arrows = {
        {{-1, -1}, 800}, {{1, 1}, 801},  {{-1, 1}, 802}, {{1, -1}, 803}, {{0, -1}, 804},
        {{0, 1}, 805},   {{-1, 0}, 806}, {{1, 0}, 807},  {{0, 0}, 808}};
    for (int anchor = 0; anchor < 9; ++anchor) {
        const UINT id = 40000 + UINT(anchor);
        CWnd* button = d.GetDlgItem(int(id));
        if (!button)
            continue;
        d.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), LPARAM(button->GetSafeHwnd()));
        PumpAppEvents();
        std::map<int, unsigned> pictures;
        for (int k = 0; k < 9; ++k) {
            const auto arrow = arrows.find({k / 3 - anchor / 3, k % 3 - anchor % 3});
            pictures[int(40000 + k)] = arrow == arrows.end() ? 0u : arrow->second;
        }
        Inspect(&d, "anchor " + std::to_string(anchor), pictures);
    }
    d.SendMessage(WM_COMMAND, MAKEWPARAM(40004, BN_CLICKED), LPARAM(d.GetDlgItemWidget(40004)));
}

void TemplateWalk::Walker::Hook()
{
    CDialog::SetModalHook([this](CDialog& d) { InspectModal(d); });
    SetPictureLookupHook([](EPictureKind kind, int32_t id, bool found) {
        auto [it, added] = walk->lookups.emplace(std::make_pair(kind, id), found);
        if (!added)
            it->second = it->second && found;
    });
    // The file choosers and Qt's own windows are closed as they open.
    CLinkFileDialog::SetRunHook([](CLinkFileDialog& dialog) { dialog.Dialog()->reject(); });
    mWatchdog.setInterval(5);
    QObject::connect(&mWatchdog, &QTimer::timeout, [] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            if (auto* dialog = qobject_cast<QDialog*>(modal))
                dialog->reject();
            else
                modal->close();
        }
        if (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
    });
    mWatchdog.start();
}

void TemplateWalk::Walker::Finish()
{
    StopApp();
    mWatchdog.stop();
    CDialog::SetModalHook(nullptr);
    SetPictureLookupHook(nullptr);
    CLinkFileDialog::SetRunHook(nullptr);
}

// ---------------------------------------------------------------- the walk

void TemplateWalk::Walker::Step(const std::function<void()>& action)
{
    action();
    Settle();
    InspectOpenDialogs();
}

void TemplateWalk::Walker::Activate(CWnd* window)
{
    if (auto* child = dynamic_cast<CMDIChildWnd*>(window)) {
        child->ShowWindow(SW_SHOWNORMAL);
        child->MDIActivate();
    }
    Settle();
}

// A command of the menus or the bars, when it is offered and enabled.
void TemplateWalk::Walker::ChooseIfOffered(UINT id)
{
    QAction* item = MenuItem(id);
    for (QToolBar* bar : main->MainWindow()->findChildren<QToolBar*>())
        for (QAction* a : bar->actions())
            if (!item && a->data().toUInt() == id && a->isVisible())
                item = a;
    if (item && item->isEnabled())
        Step([item] { item->trigger(); });
}

// Every enabled command of the menus and bars, each after the window was
// brought back to the front.
void TemplateWalk::Walker::ChooseEvery(const std::function<void()>& activate)
{
    activate();
    Settle();
    std::vector<UINT> ids;
    std::function<void(QMenu*)> collect = [&](QMenu* menu) {
        for (QAction* a : menu->actions()) {
            if (!a->isVisible() || a->isSeparator())
                continue;
            if (a->menu())
                collect(a->menu());
            else if (const UINT id = a->data().toUInt(); id && !kNotChosen.count(id))
                ids.push_back(id);
        }
    };
    for (QAction* top : main->MainWindow()->menuBar()->actions())
        if (top->isVisible() && top->menu())
            collect(top->menu());
    for (QToolBar* bar : main->MainWindow()->findChildren<QToolBar*>())
        if (bar->isVisibleTo(main->MainWindow()))
            for (QAction* a : bar->actions())
                if (const UINT id = a->data().toUInt(); id && a->isVisible() && !a->menu() && !kNotChosen.count(id))
                    ids.push_back(id);
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    for (UINT id : ids) {
        activate();
        ChooseIfOffered(id);
    }
}

void TemplateWalk::Walker::Run()
{
    // The scanner is SANE's test backend, offering options of every kind.
    mScanner = std::make_unique<pmtest::SaneTestConfig>("enable-test-options true\n");
    ASSERT_TRUE(StartApp(kAsTheProgram));
    main->MainWindow()->resize(1100, 760);
    Hook();
    // Trace Options goes on to the export's next question; Separate Shapes
    // first opens its options, then makes the cells that Place into Font
    // places into a new font.
    mScripts[285] = [](CDialog& d) { d.EndDialog(IDOK); };
    mScripts[27423] = [](CDialog& d) {
        if (auto* method = dynamic_cast<CComboBox*>(d.GetDlgItem(int(kIdSepMethod))))
            for (int k = 0; k < method->GetCount(); ++k) {
                method->SetCurSel(k);
                d.SendMessage(WM_COMMAND, MAKEWPARAM(kIdSepMethod, CBN_SELCHANGE), LPARAM(method->GetSafeHwnd()));
                if (d.GetDlgItem(int(kIdSepMoreOptions))->IsWindowEnabled())
                    break;
            }
        d.SendMessage(WM_COMMAND, MAKEWPARAM(kIdSepMoreOptions, BN_CLICKED), LPARAM(d.GetDlgItemWidget(kIdSepMoreOptions)));
        d.EndDialog(IDOK);
    };
    mScripts[kGlyphImportTemplate] = [](CDialog& d) { d.EndDialog(IDOK); };
    // The scanner chosen, so that Acquire shows its settings.
    mScripts[IDD_TWAIN_SOURCE] = [](CDialog& d) { d.SendMessage(WM_COMMAND, IDOK); };
    WalkMainWindow();
    WalkFontWindow();
    WalkGlyphWindow();
    WalkImageWindows();
    WalkOtherImages();
    WalkProjectWindow();
    WalkOutlineProject();
    WalkGreyFont();
    WalkMetricsWindow();
    WalkSaving();
    WalkMessages();
}

void TemplateWalk::Walker::WalkMainWindow()
{
    ChooseEvery([] {});
    // Customize's User Tools.
    Step([this] {
        Choose(ID_VIEW_CUSTOMIZE);
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* customize = dynamic_cast<CToolbarCustomizeDlg*>(CWnd::FromHandlePermanent(w)))
                customize->SendMessage(WM_COMMAND, CToolbarCustomizeDlg::IDC_USER_TOOLS);
    });
    // The About box, which no menu offers.
    Step([this] { t.App().OnCmdMsg(ID_APP_ABOUT, CN_COMMAND, nullptr); });
}

void TemplateWalk::Walker::WalkFontWindow()
{
    CFontDocFrame* frame = OpenFontInFront();
    ASSERT_NE(frame, nullptr);
    ChooseEvery([this, frame] { Activate(frame); });
}

void TemplateWalk::Walker::WalkGlyphWindow()
{
    CGlyphDocFrame* glyph = mGlyph = OpenGlyphWindow();
    ASSERT_NE(glyph, nullptr);
    for (UINT command : {ID_PALETTE_PANEL, ID_INFO_PANEL, ID_BRUSHES_PANEL, ID_TOOLOPTIONS_PANEL})
        Step([this, command] { Choose(command); });
    // Every tool, with its options.
    CTTFrame* options = main->GetPanelFrame(CMainFrame::kToolOptions);
    ASSERT_NE(options, nullptr);
    for (UINT tool : {1435u, 1436u, 1437u, 1438u, 3305u, 3306u, 3307u, 3308u, 3309u, 3310u, 3311u, 3312u, 3347u,
                      3348u, 3313u}) {
        ChooseIfOffered(tool);
        Inspect(options->m_panel, "tool " + std::to_string(tool));
    }
    // The text tool's window opens at a click.
    Step([glyph] { ClickGlyphPixel(*glyph->GetDocView(), 1, 1, 1); });
    // Its Font button opens the font dialog.
    Step([glyph] {
        if (auto* tool = dynamic_cast<CTextTool*>(glyph->GetDocView()->GetCurrentTool()))
            if (CTextToolDlg* panel = tool->GetOptionsDialog())
                panel->OnFont();
    });
    // The glyph view's keyboard lock, open and shut.
    CEditableZoomView* view = glyph->GetDocView();
    CZoomScroller* scroller = view->GetScroller();
    ASSERT_NE(scroller->GetBottomPanel(), nullptr);
    Inspect(scroller->GetBottomPanel(), "glyph window");
    view->SendMessage(WM_COMMAND, kCmdLockKeyboard);
    PumpAppEvents();
    Inspect(scroller->GetBottomPanel(), "keyboard locked", {{kCmdLockKeyboard, 613u}});
    view->SendMessage(WM_COMMAND, kCmdLockKeyboard);
    PumpAppEvents();
    // The brushes panel expanded.
    CTTFrame* brushesFrame = main->GetPanelFrame(CMainFrame::kBrushes);
    ASSERT_NE(brushesFrame, nullptr);
    if (auto* brushes = dynamic_cast<CBrushesPanel*>(brushesFrame->m_panel)) {
        const bool expanded = brushes->IsExpanded();
        brushes->SetExpanded(!expanded);
        PumpAppEvents();
        Inspect(brushes, expanded ? "collapsed" : "expanded", {{1309, expanded ? 604u : 605u}});
        brushes->SetExpanded(expanded);
    }
    ChooseEvery([this, glyph] { Activate(glyph); });
}

void TemplateWalk::Walker::WalkImageWindows()
{
    for (const char* name : {"rgb24.bmp"}) {
        const fs::path picture = t.Folder().Path() / name;
        fs::copy_file(fs::path(PM_TEST_DATA) / "imageimport" / name, picture, fs::copy_options::overwrite_existing);
        ASSERT_EQ(t.App().OpenPath(picture.string()), 1);
        PumpAppEvents();
        QMdiArea* area = main->MDIClient();
        ASSERT_NE(area, nullptr);
        QMdiSubWindow* sub = area->activeSubWindow();
        ASSERT_NE(sub, nullptr);
        ChooseEvery([area, sub] {
            area->setActiveSubWindow(sub);
            PumpAppEvents();
        });
    }
}

void TemplateWalk::Walker::WalkProjectWindow()
{
    // A font set of two families, one without a name: Verify Project lists
    // the problem, Save offers to save what is possible.
    auto* project = new CFamilyDocument(&t.App().m_fontStorage, t.Folder().Path() / "walk.fon", kTypeFON);
    ASSERT_NE(project->GetDocumentWindow(), nullptr);
    for (const char* family : {"Alpha", "Beta"}) {
        SFontNamingInfo naming;
        naming.FAMILY_NAME = family;
        naming.macFamilyId = int16_t(family[0]);
        project->GetStorage().AddFont(naming, CStyleInfo(),
                                      CFontHandler::CreateForFont(OneGlyphFont(family).release(), false), false, false);
    }
    CProjectStorage& storage = project->GetStorage();
    storage.GetFamily(storage.FindFamily("Beta"))->GetNaming().FAMILY_NAME.clear();
    project->MarkChanged(true);
    auto* frame = static_cast<CWnd*>(project->GetDocumentWindow());
    ChooseEvery([this, frame] { Activate(frame); });
}

// A font of 8 bits a pixel: its Font Info has the black and white
// conversion, Trace Options converts to black and white first.
void TemplateWalk::Walker::WalkGreyFont()
{
    const fs::path path = t.Folder().Path() / "grey.bdf";
    std::ofstream(path) << "STARTFONT 2.1\nFONT grey\nSIZE 8 72 72 8\nFONTBOUNDINGBOX 2 2 0 0\n"
                           "CHARS 1\nSTARTCHAR A\nENCODING 65\nSWIDTH 500 0\nDWIDTH 3 0\nBBX 2 2 0 0\n"
                           "BITMAP\nFF80\n40C0\nENDCHAR\nENDFONT\n";
    ASSERT_EQ(t.App().OpenPath(path.string()), 1);
    PumpAppEvents();
    TArray<LDocument*>& docs = LDocument::AllDocuments();
    auto* grey = dynamic_cast<CFontDocument*>(docs[docs.GetCount()]);
    ASSERT_NE(grey, nullptr);
    ASSERT_GT(grey->GetFont()->GetDepth(), 1);
    auto* frame = static_cast<CWnd*>(grey->GetDocumentWindow());
    ChooseEvery([this, frame] { Activate(frame); });
    // Its outlines traced: the export asks how to treat them when the user
    // asked to be asked every time.
    t.App().m_options.AskEachTime = 1;
    Step([this, frame] {
        Activate(frame);
        Choose(40514);
    });
    Step([this, frame] {
        Activate(frame);
        Choose(32897);
    });
}

// The metrics window of the walk's first font, and the commands it offers.
void TemplateWalk::Walker::WalkMetricsWindow()
{
    CFontDocFrame* frame = OpenFontInFront();
    ASSERT_NE(frame, nullptr);
    Step([this, frame] {
        Activate(frame);
        Choose(32867);
    });
    QMdiArea* area = main->MDIClient();
    QMdiSubWindow* sub = area->activeSubWindow();
    ASSERT_NE(sub, nullptr);
    auto activate = [area, sub] {
        area->setActiveSubWindow(sub);
        PumpAppEvents();
    };
    ChooseEvery(activate);
    // The commands of its bar's menus, and the sample lines' editor.
    CFontSampleDocFrame* metrics = nullptr;
    for (CMDIChildWnd* child : main->MDIChildren())
        if (auto* frame = dynamic_cast<CFontSampleDocFrame*>(child))
            metrics = frame;
    ASSERT_NE(metrics, nullptr);
    CDlgFontSampleBottom* bar = metrics->GetContainer()->GetBottomBar();
    for (CBevelButton* button : {static_cast<CBevelButton*>(&bar->GetOptionsButton()),
                                 static_cast<CBevelButton*>(&bar->GetToolsButton())}) {
        bar->UpdateMenuItems(*button);
        for (const SBevelMenuItem& item : button->GetMenuItems())
            if (item.id && !(item.flags & (CBevelButton::MF_GRAYED | CBevelButton::MF_SEPARATOR)))
                Step([&] {
                    activate();
                    bar->RunMenuCommand(item.id);
                });
    }
    Step([bar] { bar->OnCommand(CDlgFontSampleBottom::IDC_LOAD); });
    // Import > Metrics with a metrics file chosen.
    const fs::path afm = t.Folder().Path() / "walk.afm";
    std::ofstream(afm) << "StartFontMetrics 2.0\nFontName Walk\nStartCharMetrics 1\n"
                          "C 65 ; WX 600 ; N A ; B 0 0 500 700 ;\nEndCharMetrics\nEndFontMetrics\n";
    SetMetricsOpenRunner([afm](const SMetricsOpenRequest&, fs::path& chosen, int32_t& kind) {
        chosen = afm;
        kind = 1;
        return true;
    });
    Step([this, frame] {
        Activate(frame);
        Choose(35004);
    });
    InstallMetricsImportDialogs(true);
}

// An outline font opened as a project: opening its item asks how to make a
// bitmap font of it. A font window then offers to add its font to a project.
void TemplateWalk::Walker::WalkOutlineProject()
{
    const fs::path path = t.Folder().Path() / "outline.ttf";
    fs::copy_file(fs::path(PM_TEST_DATA) / "sfnt" / "cmap_f4.ttf", path, fs::copy_options::overwrite_existing);
    ASSERT_EQ(t.App().OpenPath(path.string()), 1);
    PumpAppEvents();
    TArray<LDocument*>& docs = LDocument::AllDocuments();
    auto* project = dynamic_cast<CFamilyDocument*>(docs[docs.GetCount()]);
    ASSERT_NE(project, nullptr);
    Step([project] { project->OpenItem(SProjectPosition{1, 1, 1}); });
    CFontDocFrame* font = OpenFontInFront();
    ASSERT_NE(font, nullptr);
    Step([this, font] {
        Activate(font);
        Choose(40537);
    });
}

// A PostScript picture, measured before it opens as a 1-bit image, whose
// shapes are separated by the 1-bit picture's own dialog.
void TemplateWalk::Walker::WalkOtherImages()
{
    const fs::path eps = t.Folder().Path() / "picture.eps";
    std::ofstream(eps) << "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 120 60\n%%EndProlog\n"
                          "0 0 m 120 0 l 120 12 l 0 12 l f\n0 0 m 12 0 l 12 60 l 0 60 l f\n%%EOF\n";
    mScripts[kNewImageDimTemplate] = [](CDialog& d) { d.SendMessage(WM_COMMAND, IDOK); };
    Step([this, eps] { t.App().OpenPath(eps.string()); });
    mScripts.erase(kNewImageDimTemplate);
    ChooseIfOffered(32974);
}

void TemplateWalk::Walker::WalkSaving()
{
    // A font with a glyph without a code, which an HP soft font cannot
    // hold, saved as one.
    const fs::path path = t.Folder().Path() / "unencoded.bdf";
    fs::copy_file(fs::path(PM_TEST_DATA) / "app" / "three-glyphs.bdf", path, fs::copy_options::overwrite_existing);
    ASSERT_EQ(t.App().OpenPath(path.string()), 1);
    PumpAppEvents();
    TArray<LDocument*>& docs = LDocument::AllDocuments();
    auto* font = dynamic_cast<CFontDocument*>(docs[docs.GetCount()]);
    ASSERT_NE(font, nullptr);
    auto* fontWindow = static_cast<CWnd*>(font->GetDocumentWindow());
    ASSERT_NE(fontWindow, nullptr);
    const fs::path target = t.Folder().Path() / "walk.sfp";
    SetSaveDialogRunner([target](const SSaveDialogRequest&, fs::path& chosen) {
        chosen = target;
        return true;
    });
    Step([this, fontWindow] {
        Activate(fontWindow);
        Choose(ID_FILE_SAVE_AS);
    });
    SetSaveDialogRunner(nullptr);
    // Closing it changed: the save prompt.
    font->SetModified(true);
    Step([this, fontWindow] {
        Activate(fontWindow);
        Choose(ID_FILE_CLOSE);
    });
}

void TemplateWalk::Walker::WalkMessages()
{
    // A long operation's progress.
    {
        StatusViewer progress(0, 10, "Walking");
        PumpAppEvents();
        Inspect(StatusDialog);
    }
    // The message dialog with each icon, and the one with a check box that
    // no command of the program shows.
    for (int style : {kMbIconExclamation, kMbIconStop, kMbIconQuestion, kMbIconInformation})
        ShowMessageBox(0, "A statement. A question?", kStrCaption, kMbYesNoCancel | style);
    ShowMessageBox(IDD_MSGDLG_CHECK, "A statement.", kStrCaption, kMbYesNoCancel);
}

} // namespace

// The tables are well formed, every registered template has one and every
// table names a registered template.
TEST_F(TemplateWalk, EveryRegisteredTemplateHasOneTable)
{
    EXPECT_EQ(walk->tables.errors, "");
    EXPECT_EQ(ConflictingDialogTemplateIds(), std::vector<UINT>{}) << "templates claimed by two dialogs";
    ASSERT_GT(walk->registered.size(), 100u);
    for (UINT id : walk->registered)
        EXPECT_TRUE(walk->tables.tables.count(id)) << "template " << id << " has no table";
    for (const auto& [id, table] : walk->tables.tables)
        EXPECT_NE(FindDialogTemplate(id), nullptr) << "the table of " << table.where << " names no registered template";
}

// Each registered template holds the controls of its table.
TEST_F(TemplateWalk, EveryTemplateHoldsTheControlsOfItsTable)
{
    std::string faults;
    for (UINT id : walk->registered)
        if (const auto table = walk->tables.tables.find(id); table != walk->tables.tables.end())
            faults += CompareWithTable(*FindDialogTemplate(id), table->second);
    EXPECT_EQ(faults, "");
}

// Every registered template was shown by the walk, and each showed the
// controls of its table with their pictures.
TEST_F(TemplateWalk, EveryDialogShowsTheControlsAndPicturesOfItsTable)
{
    for (UINT id : walk->registered)
        EXPECT_TRUE(walk->shown.count(id) || kNeverShown.count(id)) << "template " << id << " was not shown";
    std::string faults;
    for (const auto& [id, fault] : walk->faults)
        faults += "template " + std::to_string(id) + ":\n" + fault;
    EXPECT_EQ(faults, "");
}

// Every picture and cursor the program asked for by number during the walk,
// and every picture a table names, is one of the program's own.
TEST_F(TemplateWalk, EveryPictureAskedForOrNamedIsTheProgramsOwn)
{
    EXPECT_GT(walk->lookups.size(), 20u);
    // The colour picker's and the straightening button's drag cursors, and
    // the splitter bars' cursors, among them.
    for (int32_t cursor : {161, 422, 310, 5140})
        EXPECT_TRUE(walk->lookups.count({EPictureKind::Cursor, cursor})) << "cursor " << cursor << " was not asked for";
    for (const auto& [key, found] : walk->lookups)
        EXPECT_TRUE(found) << "the program asked for " << KindName(key.first) << " " << key.second
                           << " and has none";
    for (const auto& [id, table] : walk->tables.tables)
        for (const SControlRow& row : table.controls)
            for (unsigned picture : {row.picture, row.disabledPicture})
                if (picture)
                    EXPECT_FALSE(ProgramPicture(picture).isNull())
                        << table.where << " names picture " << picture << ", which is not in the program";
}

// Every registered template makes each of its controls, and a label with a
// mnemonic shows it underlined, never as '&'.
TEST_F(TemplateWalk, EveryRegisteredTemplateMakesEachOfItsControls)
{
    CWnd host;
    ASSERT_TRUE(host.CreateEx(0, "", "", WS_OVERLAPPED, CRect(0, 0, 800, 600), nullptr, 0));
    for (UINT id : walk->registered) {
        const DLGTEMPLATEDEF* def = FindDialogTemplate(id);
        ASSERT_NE(def, nullptr);
        CDialog dialog(id, &host);
        ASSERT_TRUE(dialog.Create(&host)) << "template " << id;
        for (const DLGITEMDEF& item : def->items)
            if (!IsUnnamed(int(item.id)))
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
