#pragma once
// CGlyphDocFrame: the MDI child window that edits one glyph of a font
// document. Its only child is a zoom scroller hosting a CGlyphDocView; it
// loads the tool keys, forwards the document's commands to the font
// document and closes when the document goes away.
#include <cstdint>

#include "fontviews/CGlyphViewWindow.h"
#include "ui/windows/UiMessages.h"

class IAppShell;
class CZoomScroller;
class CGlyphDocView;
class CFontDocument;
class QAction;

class CGlyphDocFrame : public CGlyphViewWindow
{
public:
    DECLARE_DYNCREATE(CGlyphDocFrame)

    static constexpr int kTitleStringId = 244;
    static constexpr UINT kScrollerId = 59650;
    static constexpr UINT kAcceleratorTable = 424;
    static constexpr const char* kPlacementName = "CGlyphDocFrame";

    CGlyphDocFrame();
    ~CGlyphDocFrame() override;

    // The font document's commands the frame forwards.
    static bool IsDocumentCommand(UINT id);
    // The tool keys of the glyph window (accelerator table 424).
    static const SToolKey* ToolKeys();

    CZoomScroller* GetScroller() const { return m_scroller; }
    CGlyphDocView* GetDocView() const;
    bool IsLocked() const { return m_locked != 0; }

    // The scroller fills the client area and lays out its children.
    virtual void RecalcLayout();
    // Asks the scroller (and so the view and its panels) for a command's state.
    virtual void UpdateViewCommandUI(CCmdUI* cmdUI);

    // CFontSubWindow: lets go of the document, then closes.
    void ReleaseDocument() override;
    void ListenToMessage(int32_t message, void* parameter) override;

    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    bool OnCmdMsg(UINT id, int code, CCmdUI* ui) override;
    bool DestroyWindow() override;

    // The glyph window last activated for each document (its view's
    // sub-view part), or null.
    static CFontSubView* GetLastActiveGlyphView(CFontDocument* document);
    static void SetLastActiveGlyphView(CFontDocument* document, CFontSubView* view);

    // Message handlers.
    int OnCreate(LPCREATESTRUCT createStruct);
    void OnSize(UINT type, int cx, int cy);
    BOOL OnEraseBkgnd(CDC* dc);
    void OnClose();
    void OnDestroy();
    void OnMDIActivate(BOOL activate, CWnd* activated, CWnd* deactivated);
    void OnSetFocus(CWnd* oldWindow);
    LRESULT OnGetWindowKind(WPARAM, LPARAM);
    LRESULT OnOptionsChanged(WPARAM, LPARAM);
    LRESULT OnLockWindows(WPARAM lock, LPARAM);

    DECLARE_MESSAGE_MAP()

private:
    void FocusView();
    // Forgets this window as its document's last active glyph window.
    void ForgetAsLastActive();

    CZoomScroller* m_scroller = nullptr;
    int32_t m_locked = 0;
    bool m_closePosted = false;
    bool m_deletePending = false;
};

// The glyph window maker: a glyph window of the document, created, attached
// and focused; answers its zoom scroller (null when it could not be made).
CZoomScroller* MakeGlyphWindow(IAppShell& app, CFontDocument* document);
// The first glyph window of the document, from the active child on.
CGlyphViewWindow* FindGlyphWindowOf(CFontDocument& document);
// Shows a glyph of the document in a glyph window: one that shows it
// already, else (without newWindow) the document's first one, else a new one.
void EditGlyphInWindow(CFontDocument& document, int32_t glyph, int32_t code, bool newWindow);
// Installs the document's glyph window hooks (open a glyph, find a glyph
// window); the application installs MakeGlyphWindow as its maker.
void InstallGlyphWindows();
