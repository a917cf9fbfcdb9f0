// Walks every menu and toolbar command of the main window and of each kind of
// document window (font, glyph, image, project, metrics) in the real
// application: a command that is enabled must reach a handler that does its
// job (something the user can see changes: a document, the windows, the
// screen, the check marks, the clipboard) or shows a dialog; a command that
// works through a parameter dialog shows that dialog. Grey commands are
// honest, and none is grey where its enabling rule says it applies.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QDialog>
#include <QFileDialog>
#include <QHashFunctions>
#include <QImage>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QTimer>
#include <QToolBar>

#include "app/CSplashWnd.h"
#include "app/Resources.h"
#include "app/application/CFontDocDialogs.h"
#include "app/application/CMainFrame.h"
#include "app/application/CPixmarque.h"
#include "app/application/WindowFactories.h"
#include "bmpfont/CBmpFont.h"
#include "core/CStorageManager.h"
#include "core/LDocument.h"
#include "core/LHandleStream.h"
#include "editing/actions/CImageActions.h"
#include "editing/view/CEditableZoomView.h"
#include "fontdoc/CFamilyDocument.h"
#include "fontdoc/TOperationList.h"
#include "outline/bridge/COutlineContour.h"
#include "pixmap/CPixMap.h"
#include "fontdoc/CFontDocument.h"
#include "fontdoc/FontCommandDialogs.h"
#include "fontviews/CGlyphDocFrame.h"
#include "metrics/CFontDocFrame.h"
#include "ui/windows/CFontCellChart.h"
#include "ui/windows/CFontDocView.h"
#include "ui/windows/CFontViewLink.h"
#include "formats/CProjectConverter.h"
#include "platform/CDialog.h"
#include "platform/CFrameWnd.h"
#include "tests/app/AppTestSupport.h"

namespace fs = std::filesystem;

namespace
{
uint64_t Mix(uint64_t h, uint64_t v) { return (h ^ v) * 1099511628211ull; }

uint64_t HashBytes(uint64_t h, const void* data, size_t size)
{
    return Mix(h, qHashBits(data, size, static_cast<size_t>(h)));
}

// The kinds of window the walk visits.
enum class EKind
{
    Main,
    Font,
    Glyph,
    Image,
    Project,
    Metrics
};

const char* KindName(EKind kind)
{
    switch (kind)
    {
    case EKind::Main: return "main window";
    case EKind::Font: return "font window";
    case EKind::Glyph: return "glyph window";
    case EKind::Image: return "image window";
    case EKind::Project: return "project window";
    case EKind::Metrics: return "metrics window";
    }
    return "";
}

// Enabled commands that the walk does not judge, with the reason. Kinds
// listed: the windows where it applies (Main stands for every kind).
struct SException
{
    UINT id;
    std::vector<EKind> kinds;
    const char* reason;
};

const SException kExceptions[] = {
    {ID_APP_EXIT, {EKind::Main}, "ends the program the walk runs in (the shell tests quit through it)"},
    {ID_FILE_CLOSE, {EKind::Main}, "closes the window the walk needs (the window tests close through it)"},
    {ID_FILE_CLOSE_ALL, {EKind::Main}, "closes the windows the walk needs (the shell tests cover it)"},
    {ID_FILE_MRU_FILE1, {EKind::Font, EKind::Glyph, EKind::Image, EKind::Metrics},
     "the recent file is the one the walk has open: its window only comes to the top"},
    {ID_WINDOW_CASCADE, {EKind::Font, EKind::Glyph, EKind::Image, EKind::Project},
     "the walk's one window already stands where cascading puts it"},
    {32971, {EKind::Font}, "transparency shown as a colour: the walk's 1-bit font has no transparent pixels"},
    {40511, {EKind::Font},
     "empties the walk's glyph, which the bitmap commands after it need (the fontdoc tests clear and undo it)"},
    {ID_EDIT_UNDO, {EKind::Font},
     "the steps before it change names, values and metrics, which the chart does not show (the fontdoc tests "
     "undo each byte for byte)"},
    {ID_EDIT_REDO, {EKind::Font}, "as Undo"},
    {ID_EDIT_PASTE, {EKind::Font},
     "pastes the glyph just copied from the selected cell back onto it (the glyph clipboard tests paste "
     "into other cells and fonts)"},
    {40532, {EKind::Font},
     "the edges of the walk's one-pixel strokes are the strokes themselves (the filter tests check Find Edges "
     "against ImageMagick)"},
    {40544, {EKind::Glyph}, "the walk's glyph already has the value its name gives"},
    {40549, {EKind::Glyph}, "copies metrics into the program's own metrics clipboard, which the walk does not see"},
    {40550, {EKind::Glyph}, "pastes the metrics just copied from the same glyph"},
};

bool IsException(UINT id, EKind kind)
{
    for (const SException& e : kExceptions)
        if (e.id == id && (std::find(e.kinds.begin(), e.kinds.end(), kind) != e.kinds.end() ||
                           std::find(e.kinds.begin(), e.kinds.end(), EKind::Main) != e.kinds.end()))
            return true;
    return false;
}

// What the user can see of the program, as one number per part.
struct SState
{
    int documents = 0;
    int windows = 0;
    uint64_t content = 0;
    uint64_t screen = 0;
    uint64_t marks = 0;
    uint64_t clipboard = 0;
    bool operator==(const SState& o) const
    {
        return documents == o.documents && windows == o.windows && content == o.content && screen == o.screen &&
               marks == o.marks && clipboard == o.clipboard;
    }
};


class CommandWalk : public ::testing::Test, protected RunningApp
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(StartApp(kAsTheProgram));
        Main()->resize(1100, 760);
        // Help > About shows the splash window, which the test set-up turns off.
        CSplashWnd::EnableSplashScreen(true);
        CDialog::SetModalHook([this](CDialog& dialog) {
            ++dialogs;
            templates.push_back(dialog.GetTemplateId());
            dialog.EndDialog(dialog.GetTemplateId() == IDD_SAVECLOSE ? 1 : IDCANCEL);
        });
        CLinkFileDialog::SetRunHook([this](CLinkFileDialog& dialog) {
            ++dialogs;
            dialog.Dialog()->reject();
        });
        // Windows of Qt's own (file dialogs, popup menus) are closed as they open.
        watchdog.setInterval(5);
        QObject::connect(&watchdog, &QTimer::timeout, [this] {
            if (QWidget* modal = QApplication::activeModalWidget())
            {
                ++dialogs;
                if (auto* dialog = qobject_cast<QDialog*>(modal))
                    dialog->reject();
                else
                    modal->close();
            }
            if (QWidget* popup = QApplication::activePopupWidget())
            {
                ++dialogs;
                popup->close();
            }
        });
        watchdog.start();
    }
    void TearDown() override
    {
        watchdog.stop();
        CSplashWnd::HideSplashScreen();
        CSplashWnd::EnableSplashScreen(false);
        StopApp();
        CLinkFileDialog::SetRunHook(nullptr);
    }

    QMainWindow* Main() { return t.App().m_pMainFrame->MainWindow(); }

    // Lets the menus and bars take their enabled states, as the idle time does.
    void Settle()
    {
        PumpAppEvents();
        t.App().m_pMainFrame->UpdateCmdUI();
        t.App().m_pMainFrame->SendMessageToDescendants(WM_IDLEUPDATECMDUI, TRUE, 0, TRUE);
        PumpAppEvents();
    }

    // The screen part is left 0 without withScreen: grabbing the window is
    // the costly part, needed only when nothing else tells a change.
    SState State(bool withScreen = true)
    {
        SState s;
        TArray<LDocument*>& docs = LDocument::AllDocuments();
        s.documents = docs.GetCount();
        uint64_t h = 14695981039346656037ull;
        for (int32_t i = 1; i <= docs.GetCount(); ++i)
        {
            h = Mix(h, docs[i]->IsModified() ? 1 : 2);
            if (auto* font = dynamic_cast<CFontDocument*>(docs[i]); font && font->GetFont())
            {
                LHandleStream stream;
                font->GetFont()->Write(stream);
                std::string bytes(static_cast<size_t>(stream.GetLength()), '\0');
                stream.SetPosition(0);
                if (!bytes.empty())
                    stream.ReadBlock(bytes.data(), static_cast<int32_t>(bytes.size()));
                h = HashBytes(h, bytes.data(), bytes.size());
            }
        }
        // The editable views of glyph and image windows: their bitmap,
        // outline, selection and undo position.
        for (QWidget* w : Main()->findChildren<QWidget*>())
        {
            auto* view = dynamic_cast<CEditableZoomView*>(CWnd::FromHandlePermanent(w));
            if (!view)
                continue;
            if (const CPixMap* image = view->GetImage(); image && image->Data())
                h = HashBytes(Mix(h, static_cast<uint64_t>(image->Depth())), image->Data(),
                              static_cast<size_t>(image->RowBytes()) *
                                  static_cast<size_t>(image->Bounds().bottom - image->Bounds().top));
            if (const COutlineContour* outline = view->HasOutline() ? view->GetOutline() : nullptr)
                h = Mix(h, static_cast<uint64_t>(outline->GetPointCount()) + 19);
            h = Mix(Mix(h, view->HasSelection() ? 23 : 29), view->GetUndoList() ? view->GetUndoList()->GetPosition() : 0);
            if (view->HasSelection())
                if (const CPixMap* floating = view->GetSelection().GetFloating(); floating && floating->Data())
                    h = HashBytes(h, floating->Data(),
                                  static_cast<size_t>(floating->RowBytes()) *
                                      static_cast<size_t>(floating->Bounds().bottom - floating->Bounds().top));
        }
        s.content = h;
        QMdiArea* area = t.App().m_pMainFrame->MDIClient();
        s.windows = area ? static_cast<int>(area->subWindowList().size()) : 0;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->isVisible())
                ++s.windows;
        if (withScreen)
            s.screen = Screen();
        uint64_t m = 14695981039346656037ull;
        for (QAction* a : Main()->findChildren<QAction*>())
            m = Mix(Mix(m, a->isChecked() ? 3 : 5), a->isVisible() ? 7 : 11);
        for (QWidget* w : Main()->findChildren<QWidget*>())
            m = Mix(m, w->isVisible() ? 13 : 17);
        s.marks = m;
        uint64_t c = 14695981039346656037ull;
        if (const QMimeData* data = QApplication::clipboard()->mimeData())
            for (const QString& format : data->formats())
            {
                const QByteArray bytes = data->data(format);
                c = HashBytes(Mix(c, qHash(format)), bytes.constData(), static_cast<size_t>(bytes.size()));
            }
        s.clipboard = c;
        return s;
    }

    uint64_t Screen()
    {
        const QImage shot = Main()->grab().toImage().convertToFormat(QImage::Format_ARGB32);
        return HashBytes(14695981039346656037ull, shot.constBits(), static_cast<size_t>(shot.sizeInBytes()));
    }

    // The menu and toolbar commands that the user sees now, by id (first one wins).
    std::map<UINT, QAction*> VisibleCommands()
    {
        std::map<UINT, QAction*> found;
        std::function<void(QMenu*)> walkMenu = [&](QMenu* menu) {
            for (QAction* a : menu->actions())
            {
                if (!a->isVisible() || a->isSeparator())
                    continue;
                if (a->menu())
                    walkMenu(a->menu());
                else if (const UINT id = a->data().toUInt())
                    found.emplace(id, a);
            }
        };
        for (QAction* top : Main()->menuBar()->actions())
            if (top->isVisible() && top->menu())
                walkMenu(top->menu());
        for (QToolBar* bar : Main()->findChildren<QToolBar*>())
        {
            if (!bar->isVisibleTo(Main()))
                continue;
            for (QAction* a : bar->actions())
                if (a->isVisible() && !a->isSeparator() && !a->menu())
                    if (const UINT id = a->data().toUInt())
                        found.emplace(id, a);
        }
        return found;
    }

    // The parameter dialog a command of the window kind works through (null: none).
    static const char* DialogOf(EKind kind, UINT id)
    {
        switch (kind)
        {
        case EKind::Font: return FontCommandDialogName(id);
        case EKind::Glyph:
        case EKind::Image: return id == 40514 ? nullptr : ImageActionDialogName(id);
        default: return nullptr;
        }
    }

    // Runs every enabled command once; the problems found, one a line. The
    // commands of mustEnable are to be offered, enabled.
    std::string Walk(EKind kind, const std::function<void()>& activate, const std::set<UINT>& mustEnable = {})
    {
        std::ostringstream problems;
        activate();
        Settle();
        const std::map<UINT, QAction*> commands = VisibleCommands();
        EXPECT_FALSE(commands.empty());
        for (UINT id : mustEnable)
        {
            const auto found = commands.find(id);
            if (found == commands.end())
                problems << KindName(kind) << ": " << id << " is not offered\n";
            else if (!found->second->isEnabled())
                problems << KindName(kind) << ": " << id << " \"" << found->second->text().toStdString()
                         << "\" is grey where its rule says it applies\n";
        }
        for (const auto& [id, action] : commands)
        {
            activate();
            Settle();
            const QString text = action->text();
            if (!action->isEnabled() || IsException(id, kind))
                continue;
            const SState before = State();
            const int dialogsBefore = dialogs;
            action->trigger();
            Settle();
            PumpAppEvents();
            SState after = State(false);
            after.screen = before.screen;
            if (dialogs == dialogsBefore && after == before)
                after.screen = Screen();
            if (dialogs == dialogsBefore && after == before)
                problems << KindName(kind) << ": " << id << " \"" << text.toStdString()
                         << "\" is enabled and did nothing\n";
            else if (DialogOf(kind, id) && dialogs == dialogsBefore)
                problems << KindName(kind) << ": " << id << " \"" << text.toStdString()
                         << "\" works without showing its dialog " << DialogOf(kind, id) << "\n";
            shownBy[id] = dialogs > dialogsBefore ? templates.back() : 0;
        }
        return problems.str();
    }

    CFontDocument* OpenFont()
    {
        // A, B and a glyph without a code, in a copy the walk may save over.
        const fs::path path = t.Folder().Path() / "three-glyphs.bdf";
        std::error_code ec;
        fs::copy_file(fs::path(PM_TEST_DATA) / "app" / "three-glyphs.bdf", path, fs::copy_options::overwrite_existing, ec);
        if (!t.App().OpenPath(path.string()))
            return nullptr;
        PumpAppEvents();
        TArray<LDocument*>& docs = LDocument::AllDocuments();
        return docs.GetCount() ? dynamic_cast<CFontDocument*>(docs[docs.GetCount()]) : nullptr;
    }
    static void Activate(void* window)
    {
        if (auto* child = dynamic_cast<CMDIChildWnd*>(static_cast<CWnd*>(window)))
        {
            child->ShowWindow(SW_SHOWNORMAL);
            child->MDIActivate();
        }
    }

    int dialogs = 0;
    // The template of every dialog shown, in order, and per command the last one it showed.
    std::vector<UINT> templates;
    std::map<UINT, UINT> shownBy;
    QTimer watchdog;
};
} // namespace

TEST_F(CommandWalk, MainWindowAlone)
{
    EXPECT_EQ(Walk(EKind::Main, [] {}), "");
}

TEST_F(CommandWalk, FontWindow)
{
    CFontDocument* document = OpenFont();
    ASSERT_NE(document, nullptr);
    auto* frame = dynamic_cast<CFontDocFrame*>(static_cast<CWnd*>(document->GetDocumentWindow()));
    ASSERT_NE(frame, nullptr);
    CFontCellChart* chart = frame->GetChartView()->GetFontView()->GetChart();
    const int32_t cellOfA = document->GetIndex().FindCellByText("A");
    ASSERT_GE(cellOfA, 0);
    // Enabled by the font document's rules for a 1-bit font with a cell
    // selected: always, Trace Pixels at depth 1, Export Set of Images with a
    // selected cell.
    std::set<UINT> always{3408, 32867, 35004, 35005, 40513, 40514, 40515, 40520, 40521, 40553, 32898};
    for (UINT id = 40501; id <= 40511; ++id)
        always.insert(id);
    for (UINT id = 40526; id <= 40536; ++id)
        always.insert(id);
    for (UINT id = 40539; id <= 40549; ++id)
        always.insert(id);
    // Each command finds "A" alone selected (the glyph without a code is a
    // solid block that no flip or turn changes).
    EXPECT_EQ(Walk(EKind::Font,
                   [&] {
                       Activate(frame);
                       if (chart->GetSelectedCount() != 1 || !chart->IsCellSelected(cellOfA))
                       {
                           chart->ClearSelection();
                           chart->SelectRange(cellOfA, cellOfA);
                       }
                   },
                   always),
              "");
    EXPECT_EQ(shownBy[40531], 306u) << "Custom Filter showed no Custom Filter dialog";
}

TEST_F(CommandWalk, GlyphWindow)
{
    CFontDocument* document = OpenFont();
    ASSERT_NE(document, nullptr);
    CWnd* glyph = t.App().CreateGlyphWindow(document);
    ASSERT_NE(glyph, nullptr);
    CWnd* frame = glyph;
    while (frame && !dynamic_cast<CGlyphDocFrame*>(frame))
        frame = frame->GetParent();
    ASSERT_NE(frame, nullptr);
    // "B": no flip or turn leaves it as it was.
    static_cast<CGlyphDocFrame*>(frame)->ShowGlyph(1);
    // The image commands the editable view always enables, and the tracing
    // ones of a 1-bit glyph with an outline layer.
    std::set<UINT> always{40514, 40515, 40520};
    for (UINT id = 40501; id <= 40511; ++id)
        always.insert(id);
    for (UINT id = 40526; id <= 40532; ++id)
        always.insert(id);
    EXPECT_EQ(Walk(EKind::Glyph, [&] { Activate(frame); }, always), "");
    EXPECT_EQ(shownBy[40531], 306u) << "Custom Filter showed no Custom Filter dialog";
}

TEST_F(CommandWalk, ImageWindow)
{
    // A copy the walk may save over (and save beside, under other names).
    const fs::path picture = t.Folder().Path() / "rgb24.bmp";
    fs::copy_file(fs::path(PM_TEST_DATA) / "imageimport" / "rgb24.bmp", picture, fs::copy_options::overwrite_existing);
    ASSERT_EQ(t.App().OpenPath(picture.string()), 1);
    PumpAppEvents();
    QMdiArea* area = t.App().m_pMainFrame->MDIClient();
    ASSERT_NE(area, nullptr);
    QMdiSubWindow* sub = area->activeSubWindow();
    ASSERT_NE(sub, nullptr);
    // A picture of more than 1 bit: every image command but those of an
    // outline it does not have, and the image window's own.
    std::set<UINT> always{40514, 32992, 32993, 32994};
    for (UINT id = 40501; id <= 40511; ++id)
        always.insert(id);
    for (UINT id = 40517; id <= 40532; ++id)
        always.insert(id);
    EXPECT_EQ(Walk(EKind::Image, [&] { area->setActiveSubWindow(sub); }, always), "");
    EXPECT_EQ(shownBy[40531], 306u) << "Custom Filter showed no Custom Filter dialog";
}

TEST_F(CommandWalk, ProjectWindow)
{
    auto* project = new CFamilyDocument(&t.App().m_fontStorage, t.Folder().Path() / "walk.fnp", kTypeProject);
    ASSERT_NE(project->GetDocumentWindow(), nullptr);
    EXPECT_EQ(Walk(EKind::Project, [&] { Activate(project->GetDocumentWindow()); }), "");
}

TEST_F(CommandWalk, MetricsWindow)
{
    CFontDocument* document = OpenFont();
    ASSERT_NE(document, nullptr);
    ASSERT_TRUE(document->ExecuteCommand(32867, 0));
    PumpAppEvents();
    QMdiArea* area = t.App().m_pMainFrame->MDIClient();
    ASSERT_NE(area, nullptr);
    QMdiSubWindow* sub = area->activeSubWindow();
    ASSERT_NE(sub, nullptr);
    ASSERT_NE(sub->windowTitle().indexOf("Metrics"), -1) << sub->windowTitle().toStdString();
    EXPECT_EQ(Walk(EKind::Metrics, [&] { area->setActiveSubWindow(sub); }), "");
}
