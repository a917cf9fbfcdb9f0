/*
 * Starts the application in a temporary folder for a test, drives its menus, documents and glyph
 * view, and takes it down again. TestPixmarque owns the application object, and RunningApp puts
 * window factories and services around it. StartApp has to succeed before the menu helpers run,
 * since they go through `main`. StopApp closes the documents while something is still installed to
 * answer their prompts, and only then gives the services back. Posted and deferred Qt work is
 * delivered by PumpAppEvents, so helpers call it before results are looked at.
 */
#include "AppTestSupport.h"

#include <atomic>
#include <system_error>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QMainWindow>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMimeData>

#include "app/CSplashWnd.h"
#include "app/Resources.h"
#include "bmpfont/SFontModelCatalogues.h"
#include "core/LDocument.h"
#include "editing/zoom/CZoomView.h"
#include "fontdoc/CFamilyDocument.h"
#include "ui/windows/CFontDocView.h"
#include "fontviews/CGlyphDocFrame.h"
#include "fontviews/CGlyphDocView.h"
#include "platform/CDialog.h"
#include "formats/CBDFConverter.h"
#include "app/application/CMainFrame.h"
#include "app/application/WindowFactories.h"
#include "fontdoc/CFontHandler.h"
#include "metrics/CFontDocFrame.h"
#include "ui/canvas/CDrawResources.h"

QAction* FindMenuAction(QMenu* menu, UINT id)
{
    // Depth first, and the first match wins. An action that opens a submenu is searched but never
    // matched itself. An action without data reads as 0, so an id of 0 would match the first such
    // item.
    for (QAction* a : menu->actions()) {
        if (a->menu()) {
            if (QAction* found = FindMenuAction(a->menu(), id))
                return found;
        } else if (!a->isSeparator() && a->data().toUInt() == id) {
            return a;
        }
    }
    return nullptr;
}

TestPixmarque::TestPixmarque()
{
    TestApp();
    mProfile = mFolder.Path() / "config" / "PMarque3.conf";
    // The variable belongs to the whole process and is set before the application object exists,
    // so a data folder looked up during construction already lies in the temporary folder.
    setenv("XDG_DATA_HOME", (mFolder.Path() / "data").c_str(), 1);
    mApp = std::make_unique<CPixmarque>();
    mApp->SetProfilePath(mProfile);
    CSplashWnd::EnableSplashScreen(false);
}

TestPixmarque::~TestPixmarque()
{
    // The main window goes while the application object is still alive; the events left over are
    // processed after the reset.
    if (mApp->m_pMainWnd && mApp->m_pMainWnd->GetSafeHwnd())
        mApp->m_pMainWnd->DestroyWindow();
    mApp.reset();
    QApplication::processEvents();
}

bool TestPixmarque::Start(bool showWindow)
{
    mApp->m_showWindow = showWindow;
    return mApp->InitInstance();
}

void UseSettings(TestPixmarque& t, const std::string& text)
{
    std::filesystem::create_directories(t.ProfilePath().parent_path());
    {
        // The inner block closes the stream, so the whole text is on disk before the application
        // is given the path again.
        std::ofstream out(t.ProfilePath(), std::ios::binary);
        out << text;
    }
    t.App().SetProfilePath(t.ProfilePath());
}

void PumpAppEvents()
{
    // Handling one event can post another or schedule a deletion, hence several rounds. Deferred
    // deletions are sent explicitly because processEvents() alone does not deliver them outside a
    // running event loop.
    for (int i = 0; i < 4; ++i)
    {
        QApplication::processEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

QImage ClipboardImage()
{
    QImage image;
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (data && data->hasFormat("image/png"))
        image.loadFromData(data->data("image/png"), "PNG");
    return image;
}

void CloseAllDocuments()
{
    TArray<LDocument*>& docs = LDocument::AllDocuments();
    // The list counts from 1, so the index GetCount() is the last document. One that refuses to
    // close stays in the list and would be asked forever; the guard ends the loop after 20
    // questions.
    for (int32_t guard = 0; docs.GetCount() > 0 && guard < 20; ++guard)
        docs[docs.GetCount()]->AskSaveChanges(true, 0);
    PumpAppEvents();
}

void ClickGlyphPixel(CGlyphDocView& view, int dx, int dy, int inset)
{
    const PixPoint o = view.GetGlyphOrigin();
    // With the origin at (10, 20), dx = 2 and dy = 3 name image pixel (12, 23), which is then
    // converted to view coordinates.
    const PixPoint p = view.ImageToViewPoint(PixPoint{o.x + dx, o.y + dy});
    const LPARAM at = MAKELPARAM(p.x + inset, p.y + inset);
    view.SendMessage(WM_MOUSEMOVE, 0, at);
    view.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at);
    view.SendMessage(WM_LBUTTONUP, 0, at);
    PumpAppEvents();
    // The timer message is sent by hand, so the test need not wait for the timer to run out.
    view.SendMessage(WM_TIMER, kZoomDeferredTimer, 0);
}

bool RunningApp::StartApp(const AppStart& how)
{
    TestApp();
    // The factories come before Start(), so the start-up can already use them.
    InstallWindowFactories(t.App());
    if (!t.Start(how.showWindow))
        return false;
    // Set before `main` is checked: a start that yields no main window returns false but is still
    // cleaned up by StopApp.
    mStarted = true;
    mAppServices = how.appServices;
    mAppFontDocServices = how.appFontDocServices;
    if (!mAppFontDocServices)
        SetFontDocServices(how.fontDocServices ? how.fontDocServices : &windows);
    if (!mAppServices)
        previous = SetAppServices(how.services ? how.services : &services);
    main = t.App().m_pMainFrame;
    return main != nullptr;
}

void RunningApp::StopApp()
{
    // The destructor calls this again after a fixture's own TearDown, so a second call, or one
    // after a failed start, does nothing.
    if (!mStarted)
        return;
    if (mAppServices) {
        // Changed documents close without being saved.
        CDialog::SetModalHook([](CDialog& d) { d.EndDialog(d.GetTemplateId() == IDD_SAVECLOSE ? 1 : IDCANCEL); });
        CloseAllDocuments();
        CDialog::SetModalHook(nullptr);
    } else {
        // The test's services must answer the close prompts, so the earlier ones return only after
        // the documents are closed.
        CloseAllDocuments();
        SetAppServices(previous);
    }
    if (main)
        for (CMDIChildWnd* child : main->MDIChildren())
            child->DestroyWindow();
    PumpAppEvents();
    if (!mAppFontDocServices)
        SetFontDocServices(nullptr);
    // The application's chart maker goes with it.
    CFontDocView::SetFontViewMaker(nullptr);
    mStarted = false;
}

void RunningApp::Settle()
{
    // The first round lets finished work count in the command states; the second delivers what the
    // update itself posts.
    PumpAppEvents();
    main->UpdateCmdUI();
    PumpAppEvents();
}

QAction* RunningApp::MenuItem(UINT id)
{
    Settle();
    // Hidden top-level menus are skipped here, while MenuAction searches them too and does not
    // settle the states first.
    for (QAction* top : main->MainWindow()->menuBar()->actions())
        if (top->menu() && top->isVisible())
            if (QAction* item = FindMenuAction(top->menu(), id))
                return item;
    return nullptr;
}

void RunningApp::Choose(UINT id)
{
    // A failed ASSERT leaves only this function, so a caller that must stop as well has to check
    // for fatal failures.
    QAction* item = MenuItem(id);
    ASSERT_NE(item, nullptr) << "no menu item " << id;
    ASSERT_TRUE(item->isEnabled()) << "menu item " << id << " is grey";
    item->trigger();
    PumpAppEvents();
}

CGlyphDocFrame* RunningApp::OpenGlyphWindow()
{
    const std::filesystem::path path = t.Folder().Path() / "three-glyphs.bdf";
    std::error_code ec;
    std::filesystem::copy_file(std::filesystem::path(PM_TEST_DATA) / "app" / "three-glyphs.bdf", path,
                               std::filesystem::copy_options::overwrite_existing, ec);
    if (!t.App().OpenPath(path.string()))
        return nullptr;
    PumpAppEvents();
    TArray<LDocument*>& docs = LDocument::AllDocuments();
    doc = docs.GetCount() ? dynamic_cast<CFontDocument*>(docs[docs.GetCount()]) : nullptr;
    CWnd* w = doc ? t.App().CreateGlyphWindow(doc) : nullptr;
    // The window made may lie inside the frame, so the parents are climbed until the frame is
    // found; w ends as null if there is none.
    while (w && !dynamic_cast<CGlyphDocFrame*>(w))
        w = w->GetParent();
    auto* frame = dynamic_cast<CGlyphDocFrame*>(w);
    if (frame) {
        frame->ShowGlyph(0);
        frame->ShowWindow(SW_SHOWNORMAL);
        frame->MDIActivate();
        Settle();
    }
    return frame;
}

std::filesystem::path RunningApp::MiscFontPath()
{
    return std::filesystem::path(PM_TEST_DATA) / "formats" / "sfnt" / "misc4x6.bdf";
}

CFontDocFrame* RunningApp::OpenFontFile(const std::filesystem::path& bdf)
{
    CBDFConverter converter;
    CBmpFont* font = converter.ImportPath(bdf);
    if (!font)
        return nullptr;
    doc = CFontDocument::Create(*CFontHandler::CreateForFont(font, false));
    if (!doc)
        return nullptr;
    fontFrame = dynamic_cast<CFontDocFrame*>(static_cast<CWnd*>(doc->GetDocumentWindow()));
    return fontFrame;
}

QAction* RunningApp::MenuAction(UINT id)
{
    for (QAction* top : main->MainWindow()->menuBar()->actions())
        if (top->menu())
            if (QAction* a = FindMenuAction(top->menu(), id))
                return a;
    return nullptr;
}

CFontDocFrame* RunningApp::OpenFontInFront()
{
    if (OpenFontFile())
    {
        fontFrame->SubWindow()->resize(700, 520);
        fontFrame->MDIActivate();
    }
    PumpAppEvents();
    return fontFrame;
}

CFamilyDocument* OpenProjectFile(TestPixmarque& t, const std::filesystem::path& path)
{
    if (t.App().OpenPath(path.string()) != 1)
        return nullptr;
    PumpAppEvents();
    // Indexes run from 1 up to and including GetCount(); documents of other kinds are passed over.
    for (int i = 1; i <= LDocument::AllDocuments().GetCount(); ++i)
        if (auto* project = dynamic_cast<CFamilyDocument*>(LDocument::AllDocuments()[i]))
            return project;
    return nullptr;
}
