#pragma once
// The font window: an MDI child showing one font document in three panes,
// the sample view upper left, the glyph pane (a zoom scroller hosting the
// glyph view) upper right and the chart view across the width below them,
// with a splitter bar between each. The upper panes can collapse together
// and the glyph pane can hide on its own. The frame forwards the font
// commands to its document, keeps its pane sizes and placement in the
// profile and closes when its document goes away.
#include <cstdint>
#include <string>

#include "fontdoc/CFontDocumentEditing.h"
#include "fontdoc/CFontDocumentWindow.h"
#include "metrics/CFontDocFrameBars.h"
#include "ui/windows/CFontDocView.h"
#include "ui/windows/CFontSubWindow.h"

class CFontDocument;
class CFontSampleView;
class CFontSampleViewMM;
class CFontView;
class CGlyphDocView;
class IAppShell;
class CZoomScroller;

class CFontDocFrame : public CFontSubWindow, public CFontDocViewOwner, public CFontDocumentWindow
{
public:
    static constexpr int kTitleStringId = 243;
    static constexpr int kIconId = 325;
    static constexpr UINT kSampleViewId = 59649;
    static constexpr UINT kGlyphPaneId = 59650;
    static constexpr UINT kChartViewId = 59651;
    static constexpr UINT kSplitterBarId = 999;
    static constexpr UINT kCmdClose = 57602;
    static constexpr const char* kPlacementName = "CFontDocFrame";
    static constexpr const char* kSizesSection = "Temp";
    static constexpr const char* kTopHeightValue = "CFontDocFrame_GlyphWndH";
    static constexpr const char* kGlyphWidthValue = "CFontDocFrame_GlyphWndW";
    // The margins of the bars towards the far edges of their panes.
    static constexpr int kBarMargin = 50;
    // Restore heights closer than this to the top are ignored.
    static constexpr int kMinTopHeight = 5;

    CFontDocFrame();
    ~CFontDocFrame() override;

    // The commands the frame hands to its document.
    static bool IsForwardedCommand(UINT id);

    // Binds the document both ways: the document's window, its chart and
    // active sub-view, the panes' views; false when the window lacks its
    // chart or glyph pane.
    bool AttachFontDocument(CFontDocument* document);
    // A frame made by the window factory deletes itself when destroyed.
    void SetAutoDelete(bool autoDelete) { m_autoDelete = autoDelete; }

    // ---- panes --------------------------------------------------------------------
    // Places the panes and the bars for a client size.
    void Relayout(int cx, int cy);
    // Collapses the upper panes or hides the glyph pane when a bar left
    // them too small, then saves the pane sizes.
    void UpdatePaneVisibility();
    void ToggleGlyphPane();
    // Shows a hidden glyph pane from x (client coordinates) to the right edge.
    void ShowGlyphPane(int x);
    // CFontDocViewOwner
    void ToggleTopPanes() override;
    // Restores collapsed upper panes with their bottom edge at y.
    void ShowTopPanes(int y) override;
    HCURSOR GetSplitterCursor() override;
    void SavePaneSizes();

    // ---- CFontDocumentWindow ---------------------------------------------------------
    // The chart view, the sample view and the glyph pane lay out and repaint.
    void RefreshPanes() override;
    void SetTitle(const std::string& text) override;
    void RebuildCells(bool resetSelection) override;
    void BringToFront() override;
    void* GetWindowHandle() const override;
    int32_t GetChartColumns() const override;
    bool ColumnsFit(int32_t columns) const override;
    bool SetWidthForColumns(int32_t columns) override;

    // 'FtKl': the document has closed; the frame lets go of it and closes.
    void ReleaseDocument() override;
    void OnFontReleased();

    // The sample pane's view while the pane has the focus, then the active
    // sub-view's window; then the frame's routing, whose exceptions count
    // as handled.
    bool OnCmdMsg(UINT id, int code, CCmdUI* ui) override;
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    void PostNcDestroy() override;

    // ---- parts and state ------------------------------------------------------------
    CFontDocView* GetChartView() const { return m_pChartView; }
    CFontSampleViewMM* GetSampleView() const { return m_pSampleView; }
    CZoomScroller* GetGlyphScroller() const { return m_pGlyphScroller; }
    CGlyphDocView* GetGlyphView() const;
    CFontView* GetFontView() const;
    CClassFontDocHorizontalSplitterBar& GetHorizontalBar() { return m_horizontalBar; }
    CClassFontDocVerticalSplitterBar& GetVerticalBar() { return m_verticalBar; }
    bool IsLayoutGuardSet() const { return m_layoutGuard != 0; }
    bool IsTopCollapsed() const { return m_topCollapsed != 0; }
    bool IsGlyphPaneHidden() const { return m_glyphPaneHidden != 0; }
    bool IsBusy() const { return m_busy != 0; }
    int GetGlyphPaneWidth() const { return m_glyphPaneWidth; }
    // The vertical bar moved: the glyph pane reaches from the bar to the right edge.
    void TakeGlyphPaneWidthFromBar();

    // ---- message handlers -------------------------------------------------------------
    LRESULT OnCreateFrame(WPARAM, LPARAM);
    void OnSize(UINT type, int cx, int cy);
    void OnClose();
    void OnDestroy();
    BOOL OnEraseBkgnd(CDC* dc);
    void OnMDIActivate(BOOL activate, CWnd* activated, CWnd* deactivated);
    void OnSetFocus(CWnd* oldWnd);
    void OnFileClose();
    void OnUpdateFileClose(CCmdUI* ui);
    // Forwarded commands: the document's answer tells whether the command
    // was handled; without a document it was not.
    bool OnExecuteCommand(UINT id);
    void OnUpdateCommand(CCmdUI* ui);
    LRESULT OnLockWindows(WPARAM lock, LPARAM);
    LRESULT OnGetWindowKind(WPARAM, LPARAM);

private:
    // A pane's rectangle in client coordinates.
    static CRect PaneRect(CWnd* pane);
    // The window of the document's active sub-view when it is one of this
    // frame's panes (a glyph window's view is not), else null.
    CWnd* OwnActiveSubView() const;
    // The window of the document's active sub-view in this frame, else the cell chart.
    CWnd* FocusTarget() const;
    // The sample pane's view when the keyboard focus is in the pane (its
    // context menu takes the focus first), else null. The pane sees the
    // commands first then, as in the Metrics window, but does not become
    // the document's active sub-view: font actions keep the chart's glyphs.
    CFontSampleView* FocusedSampleView() const;
    // The chart becomes the document's active sub-view when the active one
    // lives in another window.
    void ClaimActiveSubView();
    void UpdateSamplePaneButton();
    void SetSampleGlyphPaneHidden(bool hidden);
    void DetachFontDocument();
    void DestroyPanes();

    // The chart as the document's editing services use it.
    class ChartLink : public CFontChartLink
    {
    public:
        explicit ChartLink(CFontDocFrame& frame) : m_frame(frame) {}
        bool GetSelectedCells(BitSet& set) override;
        GlyphIndexEx GetChartEntry() override;
        void SelectCell(int32_t cell) override;
        void SetCurrentCell(int32_t cell) override;
        void RepaintSelectedCells() override;

    private:
        CFontDocFrame& m_frame;
    };

    int32_t m_layoutGuard = 0;
    int32_t m_topCollapsed = 0;
    int32_t m_glyphPaneHidden = 0;
    CClassFontDocHorizontalSplitterBar m_horizontalBar;
    CClassFontDocVerticalSplitterBar m_verticalBar;
    CFontDocView* m_pChartView = nullptr;
    CFontSampleViewMM* m_pSampleView = nullptr;
    CZoomScroller* m_pGlyphScroller = nullptr;
    int32_t m_glyphPaneWidth = 0;
    int32_t m_topHeightToRestore = 0;
    int32_t m_busy = 0;
    int32_t m_rememberedGlyphWidth = 0;
    int32_t m_rememberedTopHeight = 0;

    ChartLink m_chartLink{*this};
    bool m_autoDelete = false;

    DECLARE_MESSAGE_MAP()
};

// The window factory of font documents: creates the font window in the
// application's main frame, hides the glyph pane's key-lock button and binds
// the document; null when the window could not be made.
CFontDocFrame* MakeFontWindow(IAppShell& app, CFontDocument* document);
