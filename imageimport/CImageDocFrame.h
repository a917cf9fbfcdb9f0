#pragma once
// CImageDocFrame: the MDI child window of an imported image. Its only child
// is a zoom scroller that hosts the image view; it forwards the document's
// save commands to the document, posts the image commands to the view, and
// asks the document before it closes.
#include <cstdint>

#include "ui/windows/CFontSubWindow.h"
#include "ui/windows/UiMessages.h"

class CImgImportDocument;
class CImageDocView;
class IAppShell;
class CZoomScroller;
class LDocument;

class CImageDocFrame : public CFontSubWindow
{
public:
    DECLARE_DYNCREATE(CImageDocFrame)

    static constexpr int kTitleStringId = 245;
    static constexpr int kAcceleratorTable = 425;
    static constexpr int kIconId = 327;
    static constexpr UINT kScrollerId = 59650;
    static constexpr const char* kPlacementName = "CImageDocFrame";
    static constexpr UINT kCmdClose = 57602;
    static constexpr UINT kCmdSaveCopyAs = 32887;

    CImageDocFrame();
    ~CImageDocFrame() override;

    // The commands the frame posts to its view.
    static bool IsViewCommand(UINT id);
    // The tool keys of the image window (accelerator table 425).
    static const SToolKey* ToolKeys();

    void SetImageDocument(LDocument* document) { m_document = document; }
    LDocument* GetImageDocument() const { return m_document; }
    CZoomScroller* GetScroller() const { return m_scroller; }
    CImageDocView* GetView() const;
    bool IsLocked() const { return m_locked != 0; }
    // The document is going away on its own: the window closes after it.
    void ReleaseImageDocument();

    bool OnCmdMsg(UINT id, int code, CCmdUI* ui) override;
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    virtual void RecalcLayout();
    // Asks the view to update a command's item.
    virtual void UpdateViewCommandUI(CCmdUI* ui);
    bool DestroyWindow() override;

    int OnCreate(LPCREATESTRUCT createStruct);
    void OnSize(UINT type, int cx, int cy);
    BOOL OnEraseBkgnd(CDC* dc);
    void OnClose();
    void OnDestroy();
    void OnMDIActivate(BOOL activate, CWnd* activated, CWnd* deactivated);
    void OnSetFocus(CWnd* oldWnd);
    LRESULT OnGetWindowKind(WPARAM, LPARAM);
    LRESULT OnOptionsChanged(WPARAM, LPARAM);
    LRESULT OnLockWindows(WPARAM lock, LPARAM);
    void OnFileClose();
    void OnUpdateFileClose(CCmdUI* ui);
    void OnUpdateSaveCopyAs(CCmdUI* ui);

    DECLARE_MESSAGE_MAP()

private:
    void FocusView();

    LDocument* m_document = nullptr;
    CZoomScroller* m_scroller = nullptr;
    int32_t m_locked = 0;
    bool m_closing = false;
    bool m_closePosted = false;
};

// The window of an image document: the frame, its scroller and a new image
// view bound to the document. Answers the scroller (null when no window
// could be made).
CZoomScroller* MakeImageWindow(IAppShell& app, CImgImportDocument* document);
