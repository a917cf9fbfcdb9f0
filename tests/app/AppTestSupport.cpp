#include "AppTestSupport.h"

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QMainWindow>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMimeData>

#include "app/CSplashWnd.h"
#include "bmpfont/SFontModelCatalogues.h"
#include "core/LDocument.h"
#include "editing/zoom/CZoomView.h"
#include "fontdoc/CFamilyDocument.h"
#include "ui/windows/CFontDocView.h"
#include "fontviews/CGlyphDocView.h"
#include "formats/CBDFConverter.h"
#include "app/application/CMainFrame.h"
#include "app/application/WindowFactories.h"
#include "fontdoc/CFontHandler.h"
#include "metrics/CFontDocFrame.h"
#include "ui/canvas/CDrawResources.h"

QAction* FindMenuAction(QMenu* menu, UINT id)
{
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
    setenv("XDG_DATA_HOME", (mFolder.Path() / "data").c_str(), 1);
    mApp = std::make_unique<CPixmarque>();
    mApp->SetProfilePath(mProfile);
    CSplashWnd::EnableSplashScreen(false);
}

TestPixmarque::~TestPixmarque()
{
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
        std::ofstream out(t.ProfilePath(), std::ios::binary);
        out << text;
    }
    t.App().SetProfilePath(t.ProfilePath());
}

void PumpAppEvents()
{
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
    for (int32_t guard = 0; docs.GetCount() > 0 && guard < 20; ++guard)
        docs[docs.GetCount()]->AskSaveChanges(true, 0);
    PumpAppEvents();
}

void ClickGlyphPixel(CGlyphDocView& view, int dx, int dy, int inset)
{
    const PixPoint o = view.GetGlyphOrigin();
    const PixPoint p = view.ImageToViewPoint(PixPoint{o.x + dx, o.y + dy});
    const LPARAM at = MAKELPARAM(p.x + inset, p.y + inset);
    view.SendMessage(WM_MOUSEMOVE, 0, at);
    view.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at);
    view.SendMessage(WM_LBUTTONUP, 0, at);
    PumpAppEvents();
    view.SendMessage(WM_TIMER, kZoomDeferredTimer, 0);
}

bool RunningApp::StartApp(bool showWindow, IAppServices* services)
{
    TestApp();
    if (!t.Start(showWindow))
        return false;
    InstallWindowFactories(t.App());
    InstallDrawResources(nullptr);
    SetFontDocServices(&windows);
    previous = SetAppServices(services ? services : &this->services);
    mStarted = true;
    main = t.App().m_pMainFrame;
    return main != nullptr;
}

void RunningApp::StopApp()
{
    if (!mStarted)
        return;
    CloseAllDocuments();
    SetAppServices(previous);
    if (main)
        for (CMDIChildWnd* child : main->MDIChildren())
            child->DestroyWindow();
    PumpAppEvents();
    SetFontDocServices(nullptr);
    // The application's chart maker goes with it.
    CFontDocView::SetFontViewMaker(nullptr);
    mStarted = false;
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
    for (int i = 1; i <= LDocument::AllDocuments().GetCount(); ++i)
        if (auto* project = dynamic_cast<CFamilyDocument*>(LDocument::AllDocuments()[i]))
            return project;
    return nullptr;
}
