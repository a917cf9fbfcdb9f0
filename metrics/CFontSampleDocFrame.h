#pragma once
// The Metrics window: an MDI child showing one font document's sample text
// (the sample container: ruler, sample view, bottom bar). It forwards the
// font commands to its document, keeps its placement in the profile and
// closes when its document goes away.
#include <cstdint>

#include "platform/CDC.h"
#include "ui/windows/CFontSubWindow.h"
#include "ui/windows/CSmartSplitterBar.h"

class CFontDocument;
class CFontSampleView;
class CFontSampleViewMM;
class CFontSampleDocFrame;
class CKerningViewMM;
class IAppShell;
class QAction;

// The bar between the sample container and the table.
class CClassMetricsDocVerticalSplitterBar : public CSmartSplitterBar
{
public:
    void OnBarMoved() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    CFontSampleDocFrame* m_pFrame = nullptr;
};

class CFontSampleDocFrame : public CFontSubWindow
{
public:
    static constexpr int kTitleStringId = 246;
    static constexpr UINT kContainerId = 0xE901;
    static constexpr UINT kTableId = 0xE902;
    static constexpr UINT kSplitterId = 999;
    static constexpr UINT ID_TOGGLE_TABLE = 33016;
    static constexpr int kDefaultTableWidth = 200;
    static constexpr const char* kPlacementName = "CFontSampleDocFrame";
    // The table's font: face and size in tenths of a point.
    static constexpr const char* kTableFontFace = "Microsoft Sans Serif";
    static constexpr int kTableFontSize = 70;

    CFontSampleDocFrame();
    ~CFontSampleDocFrame() override;

    // The font document's commands the frame hands to its document.
    static bool IsForwardedCommand(UINT id);

    CFontSampleViewMM* GetContainer() const { return m_pContainer; }
    CFontSampleView* GetSampleView() const;
    bool IsLocked() const { return m_locked != 0; }

    void RecalcLayout(int cx, int cy);

    // ---- the table beside the sample ----------------------------------------------
    CKerningViewMM* GetTable() const { return m_pTable; }
    CClassMetricsDocVerticalSplitterBar& GetSplitter() { return m_splitter; }
    bool IsTableHidden() const { return m_tableHidden != 0; }
    int GetTableWidth() const { return m_tableWidth; }
    // The table's width in a client cx wide: the stored width, leaving the
    // sample its least width and the splitter.
    int TableWidthFor(int cx) const;
    // Shows a hidden table with the kept width (a third of the window when
    // none fits), or hides a shown one.
    void ToggleTable();
    // Shows a hidden table from x to the right edge.
    void ShowTableAt(int x);
    // A table narrower than three scroll bars is hidden.
    void CheckTableCollapse();
    // The user moved the splitter.
    void OnSplitterMoved();

    // The window's own key of a command (zoom, next and previous glyph and
    // sample line, Select All); null for another command.
    QAction* FindWindowKey(UINT command) const;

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

    void UpdateTableButton();
    // Each key runs its command when the command is on.
    void LoadWindowKeys();


    CFontSampleViewMM* m_pContainer = nullptr;
    CKerningViewMM* m_pTable = nullptr;
    CFont m_tableFont;
    CClassMetricsDocVerticalSplitterBar m_splitter;
    int32_t m_inLayout = 0;
    int32_t m_tableHidden = 0;
    int32_t m_tableWidth = kDefaultTableWidth;
    int32_t m_keptWidth = 0;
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
