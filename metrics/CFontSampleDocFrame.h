#pragma once
// The Metrics window: an MDI child showing one font document's sample text
// (the sample container: ruler, sample view, bottom bar). It forwards the
// font commands to its document, keeps its placement in the profile and
// closes when its document goes away.
#include <cstdint>

#include "ui/windows/CFontSubWindow.h"

class CFontDocument;
class CFontSampleView;
class CFontSampleViewMM;
class IAppShell;

class CFontSampleDocFrame : public CFontSubWindow
{
public:
    static constexpr int kTitleStringId = 246;
    static constexpr UINT kContainerId = 0xE901;
    static constexpr const char* kPlacementName = "CFontSampleDocFrame";

    CFontSampleDocFrame();
    ~CFontSampleDocFrame() override;

    // The font document's commands the frame hands to its document.
    static bool IsForwardedCommand(UINT id);

    CFontSampleViewMM* GetContainer() const { return m_pContainer; }
    CFontSampleView* GetSampleView() const;
    bool IsLocked() const { return m_locked != 0; }

    void RecalcLayout(int cx, int cy);

    // CFontSubWindow: lets go of the document, then closes.
    void ReleaseDocument() override;

    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    bool OnCmdMsg(UINT id, int code, CCmdUI* ui) override;
    bool DestroyWindow() override;

    LRESULT OnCreateFrame(WPARAM, LPARAM);
    void OnSize(UINT type, int cx, int cy);
    void OnClose();
    void OnDestroy();
    BOOL OnEraseBkgnd(CDC* dc);
    void OnMDIActivate(BOOL activate, CWnd* activated, CWnd* deactivated);
    void OnSetFocus(CWnd* oldWindow);
    LRESULT OnLockWindows(WPARAM lock, LPARAM);
    LRESULT OnRedraw(WPARAM, LPARAM);

    DECLARE_MESSAGE_MAP()

private:
    void ForgetActiveSubView();

    CFontSampleViewMM* m_pContainer = nullptr;
    int32_t m_locked = 0;
    bool m_closePosted = false;
    bool m_deletePending = false;
};

// Command 32867 of a font document: a new Metrics window on the document,
// titled "Metrics: " and the document's name; unless Ctrl is held the
// selected glyphs become its sample text. Null when no window could be made.
CFontSampleDocFrame* OpenMetricsWindow(IAppShell& app, CFontDocument& document, bool sendSelection);
// Installs OpenMetricsWindow as the font documents' command 32867.
void InstallMetricsWindows();
