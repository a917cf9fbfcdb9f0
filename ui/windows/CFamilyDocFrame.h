#pragma once
// The project window: a narrow MDI child with a small toolbar over the
// project list. It holds the project document and forwards the project
// commands to it; commands nobody else handled go to the list.
#include <cstdint>
#include <string>

#include "core/LListener.h"
#include "platform/CFrameWnd.h"
#include "ui/windows/UiMessages.h"

class CFamilyDocument;
class CFamilyView;
class QToolBar;
class QFrame;

class CFamilyDocFrame : public CMDIChildWnd, public LListener
{
public:
    static constexpr int kTitleStringId = 247;
    static constexpr UINT kToolBarId = 33000;
    static constexpr int kClientWidth = 230;
    // A framed, captioned child without maximise box.
    static constexpr DWORD kFrameStyle =
        WS_CHILD | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX;
    static constexpr UINT kCmdClose = 57602;
    static constexpr const char* kPlacementName = "CFamilyDocFrame";

    CFamilyDocFrame();
    ~CFamilyDocFrame() override;

    // Binds the document both ways and shows its project in the list.
    void AttachDocument(CFamilyDocument* document);
    CFamilyDocument* GetDocument() const { return m_pDocument; }
    CFamilyView* GetListView() const { return m_pListView; }
    QToolBar* GetToolBar() const { return m_pToolBar; }
    bool IsLocked() const { return m_locked != 0; }
    // Has the list rebuild its rows.
    void RefreshList();
    // "Project: " and the file name, "*" when modified (or about to be).
    void UpdateTitle(bool modifying = false);

    // The project document's commands.
    static bool IsDocumentCommand(UINT id);
    bool OnCmdMsg(UINT id, int code, CCmdUI* ui) override;
    bool DestroyWindow() override;
    void ListenToMessage(int32_t message, void* parameter) override;

    LRESULT OnCreateFrame(WPARAM, LPARAM);
    void OnClose();
    LRESULT OnDestroyFrame(WPARAM, LPARAM);
    LRESULT OnLockWindows(WPARAM lock, LPARAM dialog);
    // WM_GET_WINDOW_KIND: a project window.
    LRESULT OnGetWindowKind(WPARAM, LPARAM) { return kWindowKindProjectList; }
    LRESULT OnOptionsChanged(WPARAM, LPARAM);
    void OnFileClose();
    void OnUpdateFileClose(CCmdUI* ui);

private:
    CFamilyDocument* m_pDocument = nullptr;
    QToolBar* m_pToolBar = nullptr;
    CFamilyView* m_pListView = nullptr;
    int32_t m_locked = 0;
    QFrame* m_pLine = nullptr;
    bool m_closing = false;
    bool m_closePosted = false;

    DECLARE_MESSAGE_MAP()
};
