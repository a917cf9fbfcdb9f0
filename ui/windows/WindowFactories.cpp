#include "ui/windows/WindowFactories.h"

#include "app/CPixmarque.h"
#include "fontdoc/CFamilyDocument.h"
#include "ui/windows/CFamilyDocFrame.h"
#include "ui/windows/CFamilyListView.h"
#include "ui/canvas/CDrawResources.h"
#include "ui/controls/CListBoxCS.h"

namespace
{
// The project window: created hidden; the project shows it when asked.
CMDIChildWnd* MakeFamilyWindow(CPixmarque& app, CFamilyDocument* document)
{
    auto* frame = new CFamilyDocFrame;
    if (!app.CreateFrameWindow(frame, CFamilyDocFrame::kTitleStringId))
    {
        delete frame;
        return nullptr;
    }
    frame->AttachDocument(document);
    if (CFamilyView* view = frame->GetListView())
        view->HideFrame();
    return frame;
}
} // namespace

void InstallWindowFactories(CPixmarque& app)
{
    app.m_windowFactories.family = [&app](CFamilyDocument* document) { return MakeFamilyWindow(app, document); };
    app.m_windowFactories.createDrawResources = [] { InstallDrawResources(nullptr); };
    app.m_windowFactories.deleteDrawResources = [] { DeleteDrawResources(); };
    // Name lists of the program tell upper from lower case.
    CListBoxCS::SetDefaultCaseSensitive(TRUE);
    // The project list redraws when its document asks.
    CFamilyDocument::SetViewHook([](CFamilyDocument& document) {
        if (auto* frame = dynamic_cast<CFamilyDocFrame*>(static_cast<CWnd*>(document.GetDocumentWindow())))
            if (CFamilyView* view = frame->GetListView())
                view->InvalidateList();
    });
}
