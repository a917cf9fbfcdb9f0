/*
 * Runs the window of one font: a sample pane and a glyph pane side by side on top, the character
 * chart below, and two draggable bars between them. MakeFontWindow creates the frame, WM_CREATE
 * builds the panes, and AttachFontDocument then links frame, panes and document. Relayout places
 * the panes from the flags for a collapsed top and a hidden glyph pane, the stored glyph width and
 * the sample pane's present height. Commands pass from the focused sample pane to the active pane,
 * the document and the base class. Closing takes two rounds: the document lets go first, and a
 * second WM_CLOSE then destroys the window.
 */
#include "metrics/CFontDocFrame.h"
#include "core/CommandFailure.h"

#include <algorithm>

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>

#include "app/AppShell.h"
#include "app/ErrorLog.h"
#include "editing/zoom/CDlgViewBottom.h"
#include "editing/zoom/CZoomScroller.h"
#include "fontdoc/CFontDocument.h"
#include "fontviews/CFontView.h"
#include "metrics/CFontSampleViewMM.h"
#include "platform/CWinApp.h"
#include "ui/windows/CFontBottomDlg.h"
#include "ui/windows/CFontCellChart.h"
#include "ui/windows/CFontViewLink.h"
#include "fontviews/CGlyphDocView.h"
#include "ui/windows/UiMessages.h"

namespace {

// The font commands of menus, toolbars and accelerators that go to the
// document, as inclusive ranges.
constexpr struct
{
    UINT first, last;
} kForwardedCommands[] = {
    {40501, 40552}, // image and font commands, Next, Previous
    {40553, 40553}, // Font Info
    {3408, 3408},   // Find Glyph
    {57643, 57644}, // Undo, Redo
    {57603, 57604}, // Save, Save As
    {32887, 32888}, // Save Copy As, Revert
    {32867, 32867}, // Metrics Window
    {32896, 32899}, // image and outline exports
    {33002, 33005}, // 8, 16, 24 and 32 cells per row
    {35004, 35005}, // Import and Export Metrics
    {33080, 33080}, // Open Project Window
};

constexpr DWORD kPaneStyle = WS_CHILD | WS_VISIBLE | WS_BORDER;

// Skips a pane that is missing or has no window, and turns a negative size into 0, so callers can
// subtract without checking first.
void Place(CWnd* wnd, int x, int y, int cx, int cy)
{
    if (wnd && wnd->IsWindow())
        wnd->MoveWindow(x, y, std::max(0, cx), std::max(0, cy), TRUE);
}

} // namespace

BEGIN_MESSAGE_MAP(CFontDocFrame, CFontSubWindow)
ON_MESSAGE(WM_CREATE, OnCreateFrame)
ON_WM_SIZE()
ON_WM_CLOSE()
ON_WM_DESTROY()
ON_WM_ERASEBKGND()
ON_WM_MDIACTIVATE()
ON_WM_SETFOCUS()
ON_COMMAND(CFontDocFrame::kCmdClose, OnFileClose)
ON_UPDATE_COMMAND_UI(CFontDocFrame::kCmdClose, OnUpdateFileClose)
ON_MESSAGE(WM_LOCK_WINDOWS, OnLockWindows)
ON_MESSAGE(WM_GET_WINDOW_KIND, OnGetWindowKind)
END_MESSAGE_MAP()

CFontDocFrame::CFontDocFrame() = default;

CFontDocFrame::~CFontDocFrame()
{
    // Cleared first: destroying the window leads to PostNcDestroy, which would otherwise schedule
    // a second delete of this object.
    m_autoDelete = false;
    if (IsWindow())
        DestroyWindow();
    // Needed for panes of a frame whose window is already gone or was never finished. After
    // OnDestroy the pointers are null and this does nothing.
    DestroyPanes();
    DetachFontDocument();
}

// Both ends of a range belong to it: 40552 is forwarded by the first range, while 32889 lies
// between ranges and is not.
bool CFontDocFrame::IsForwardedCommand(UINT id)
{
    for (const auto& range : kForwardedCommands)
        if (id >= range.first && id <= range.last)
            return true;
    return false;
}

// ---------------------------------------------------------------- creation

BOOL CFontDocFrame::PreCreateWindow(CREATESTRUCT& cs)
{
    if (!CFontSubWindow::PreCreateWindow(cs))
        return FALSE;
    // Comes after the base class so that a client edge set there is removed too.
    cs.dwExStyle &= ~DWORD(WS_EX_CLIENTEDGE);
    return TRUE;
}

// Builds the panes and bars when the window is created; −1 makes the creation fail. Panes made
// before a failure stay in their members, where DestroyPanes finds and frees them.
LRESULT CFontDocFrame::OnCreateFrame(WPARAM, LPARAM)
{
    if (!Content())
        return -1;

    // Without stored values both sizes are 0, and the chart pane gets the whole client area.
    int topHeight = 0;
    if (CWinApp* app = CWinApp::Current()) {
        topHeight = app->GetProfileInt(kSizesSection, kTopHeightValue, 0);
        m_glyphPaneWidth = app->GetProfileInt(kSizesSection, kGlyphWidthValue, 0);
    }
    // Stored values from another screen never make panes of negative size.
    topHeight = std::max(0, topHeight);
    m_glyphPaneWidth = std::max(0, m_glyphPaneWidth);
    const CRect client = GetClientRect();
    const int cx = client.Width();
    const int cy = client.Height();
    // With a client width of 900 and a stored glyph width of 300, the sample pane spans 0 to 600
    // and the glyph pane 600 to 900. A stored width beyond the client width puts the edge at 0.
    const int left = std::max(0, cx - m_glyphPaneWidth);

    m_pSampleView = new CFontSampleViewMM;
    // The flags and callbacks are in place before Create, so whatever the pane builds while it is
    // being created can use them. The callbacks hold this frame's pointer; DestroyPanes deletes
    // the pane before the frame goes.
    m_pSampleView->m_fontWindow = 1;
    m_pSampleView->m_pOwnerFrame = this;
    m_pSampleView->m_onTogglePane = [this] { ToggleGlyphPane(); };
    m_pSampleView->m_paneShown = [this] { return !m_glyphPaneHidden; };
    m_pSampleView->m_onShowPaneAt = [this](int x) {
        // The pane reports x in its own coordinates, while ShowGlyphPane expects the frame's.
        POINT p{x, 0};
        m_pSampleView->MapWindowPoints(this, &p, 1);
        ShowGlyphPane(p.x);
    };
    if (!m_pSampleView->Create(kPaneStyle, CRect(0, 0, left, topHeight), this, kSampleViewId))
        return -1;

    m_pGlyphScroller = new CZoomScroller;
    if (!m_pGlyphScroller->Create(nullptr, "", kPaneStyle, CRect(left, 0, cx, topHeight), this, kGlyphPaneId))
        return -1;
    m_pGlyphScroller->AttachView(new CGlyphDocView, 0);

    m_pChartView = new CFontDocView;
    if (!m_pChartView->Create(nullptr, "", kPaneStyle, CRect(0, topHeight, cx, std::max(topHeight, cy)), this,
                              kChartViewId))
        return -1;

    // The bars are created with an empty rectangle; Relayout tells them through SetPanes which
    // panes they lie between.
    m_horizontalBar.m_pOwner = this;
    m_horizontalBar.m_nMarginBefore = 0;
    m_horizontalBar.m_nMarginAfter = kBarMargin;
    m_verticalBar.m_pOwner = this;
    m_verticalBar.m_bHorizontal = 0;
    m_verticalBar.m_nMarginBefore = kBarMargin;
    m_verticalBar.m_nMarginAfter = 0;
    m_horizontalBar.m_pJointPartner = &m_verticalBar;
    m_verticalBar.m_pWndToRepaint = &m_horizontalBar;
    const CRect none(0, 0, 0, 0);
    if (!m_horizontalBar.Create(WS_CHILD | WS_VISIBLE, none, this, kSplitterBarId) ||
        !m_verticalBar.Create(WS_CHILD | WS_VISIBLE, none, this, kSplitterBarId))
        return -1;

    for (CWnd* pane : {static_cast<CWnd*>(m_pSampleView), static_cast<CWnd*>(m_pGlyphScroller),
                       static_cast<CWnd*>(m_pChartView)})
        pane->ModifyStyleEx(WS_EX_CLIENTEDGE, 0);
    // Left until the end: a resize it causes reaches Relayout, which does nothing until the three
    // panes exist.
    RestoreWindowPlacement(this, kPlacementName);
    return 0;
}

// Links a document to the frame and its panes. The conditions are checked before anything is
// changed, so a false result leaves both sides as they were. A frame that already has a document
// refuses another.
bool CFontDocFrame::AttachFontDocument(CFontDocument* document)
{
    CFontViewLink* link = m_pChartView ? m_pChartView->GetFontView() : nullptr;
    CFontCellChart* chart = link ? link->GetChart() : nullptr;
    CGlyphDocView* glyphView = GetGlyphView();
    if (!document || !chart || !glyphView || m_pDocument)
        return false;
    document->SetWindow(this);
    glyphView->SetSubWindow(this);
    glyphView->SetDocument(document);
    if (m_pSampleView)
        m_pSampleView->GetView()->LoadViewState(document);
    // Both members are set before AttachDocument, so it and the steps after it find the frame with
    // its document and chart.
    m_pDocument = document;
    m_pOwnedView = chart;
    AttachDocument();
    if (CFontView* view = GetFontView()) {
        view->SetFrame(this);
        if (CFontBottomDlg* bar = m_pChartView->GetBottomBar())
            view->SetArrangementButton(&bar->m_btnTemplate);
    }
    // The document reaches the chart through this link and not directly. DetachFontDocument
    // recognizes the link by its address.
    document->SetChart(&m_chartLink);
    document->SetActiveSubView(chart);
    return true;
}

void CFontDocFrame::DetachFontDocument()
{
    CFontDocument* document = m_pDocument;
    if (!document)
        return;
    // The document's window and chart are cleared only while they still are this frame's; if
    // another window has taken them over, they stay.
    if (document->GetWindow() == this)
        document->SetWindow(nullptr);
    if (document->GetChart() == &m_chartLink)
        document->SetChart(nullptr);
    // The base class's version is named on purpose: this class's own ReleaseDocument calls
    // OnFontReleased, which calls this method again.
    CFontSubWindow::ReleaseDocument();
}

// Gives a frame with a window, or null on failure. A null document is allowed and leaves the frame
// without one.
CFontDocFrame* MakeFontWindow(IAppShell& app, CFontDocument* document)
{
    auto* frame = new CFontDocFrame;
    if (!app.CreateFrameWindow(frame, CFontDocFrame::kTitleStringId)) {
        if (frame->IsWindow())
            frame->DestroyWindow();
        // Until SetAutoDelete the frame is deleted by hand.
        delete frame;
        return nullptr;
    }
    frame->SetAutoDelete(true);
    // The glyph pane of a font window has no keyboard lock.
    if (CZoomScroller* scroller = frame->GetGlyphScroller())
        if (CDlgViewBottom* bottom = scroller->GetBottomPanel())
            bottom->HideKeyLockButton();
    if (document && !frame->AttachFontDocument(document)) {
        // From here on, destroying the window is enough: PostNcDestroy arranges the delete, and
        // deleting here as well would free the frame twice.
        frame->DestroyWindow();
        return nullptr;
    }
    return frame;
}

// ---------------------------------------------------------------- layout

CRect CFontDocFrame::PaneRect(CWnd* pane)
{
    // A missing pane counts as an empty rectangle, so its height and width read as 0 in the size
    // tests.
    if (!pane || !pane->IsWindow())
        return CRect(0, 0, 0, 0);
    CRect r = pane->GetWindowRect();
    // Window rectangles are in screen coordinates; MoveWindow needs those of the parent's client
    // area.
    if (CWnd* parent = pane->GetParent())
        parent->ScreenToClient(&r);
    return r;
}

void CFontDocFrame::OnSize(UINT type, int cx, int cy)
{
    DefWindowProc(WM_SIZE, type, MAKELPARAM(cx, cy));
    // A size of 0 by 0, as when the window is minimized, is ignored. Laying out for it would
    // squeeze the panes, whose measured sizes are later stored and used for the next layout.
    if (cx != 0 || cy != 0)
        Relayout(cx, cy);
}

// Fits the panes to a client size. The top panes keep their height and the chart takes the rest;
// the glyph pane keeps its width and the sample pane takes the rest. For 900 by 700 with the
// sample pane ending at 200 and a glyph width of 300, the sample pane gets 600 by 200, the glyph
// pane 300 by 200 and the chart 900 by 500.
void CFontDocFrame::Relayout(int cx, int cy)
{
    if (!m_pChartView || !m_pSampleView || !m_pGlyphScroller)
        return;
    if (m_topCollapsed) {
        Place(m_pChartView, 0, 0, cx, cy);
        return;
    }
    const CRect s = PaneRect(m_pSampleView);
    // A sample pane without height has no edge to go by, so the height set by ShowTopPanes
    // applies.
    const int bottom = s.Height() > 0 ? int(s.bottom) : m_topHeightToRestore;
    const int height = bottom - s.top;
    if (m_glyphPaneHidden) {
        Place(m_pSampleView, s.left, s.top, cx - s.left, height);
        Place(m_pChartView, 0, bottom, cx, cy - bottom);
        m_layoutGuard = 1;
        m_horizontalBar.SetPanes(m_pSampleView, m_pChartView);
    } else {
        const int w = m_glyphPaneWidth;
        Place(m_pGlyphScroller, cx - w, s.top, w, height);
        Place(m_pSampleView, s.left, s.top, cx - w - s.left, height);
        Place(m_pChartView, 0, bottom, cx, cy - bottom);
        m_layoutGuard = 1;
        m_verticalBar.SetPanes(m_pSampleView, m_pGlyphScroller);
        m_horizontalBar.SetPanes(m_pSampleView, m_pChartView);
    }
    m_layoutGuard = 0;
}

// With the client's right edge at 900 and the bar's left edge at 596 the width becomes 304, the
// bar's own width included.
void CFontDocFrame::TakeGlyphPaneWidthFromBar()
{
    // The pane counts from the bar's left edge, as Relayout places it: the
    // width survives the next layout and the next window unchanged.
    if (m_verticalBar.IsWindow())
        m_glyphPaneWidth = std::max(0, int(GetClientRect().right - PaneRect(&m_verticalBar).left));
}

void CFontDocFrame::SetSampleGlyphPaneHidden(bool hidden)
{
    if (!m_pSampleView || m_pSampleView->m_glyphPaneHidden == hidden)
        return;
    m_pSampleView->m_glyphPaneHidden = hidden;
    if (m_pSampleView->IsWindow()) {
        const CRect r = m_pSampleView->GetClientRect();
        // Laid out at once, because the flag changes the pane's inside without changing its size,
        // so no resize would do it.
        m_pSampleView->Layout(r.Width(), r.Height());
    }
}

void CFontDocFrame::UpdateSamplePaneButton()
{
    if (m_pSampleView && m_pSampleView->IsWindow())
        m_pSampleView->GetBottomBar()->UpdateTableButton();
}

// Decides from the measured sizes which panes are too small to stay, then stores the sizes. The
// limit is three scroll bar widths, for example 51 pixels for bars of 17. The top height is tested
// first, so the glyph pane's width matters only while the top is high enough. The toggles use this
// as well: they shrink a pane to nothing and let the test hide it.
void CFontDocFrame::UpdatePaneVisibility()
{
    if (!m_pChartView || !m_pSampleView || !m_pGlyphScroller)
        return;
    // Both marks start as "shown" and are set again below if a pane proves too small. A glyph pane
    // that is already hidden measures 0 wide and is hidden anew.
    SetSampleGlyphPaneHidden(false);
    m_pChartView->SetGripShown(false);
    const CRect client = GetClientRect();
    const CRect sample = PaneRect(m_pSampleView);
    if (sample.Height() < 3 * GetSystemMetrics(SM_CXHSCROLL)) {
        m_horizontalBar.ShowWindow(SW_HIDE);
        m_verticalBar.ShowWindow(SW_HIDE);
        m_topCollapsed = 1;
        m_pChartView->SetGripShown(true);
        Place(m_pChartView, 0, 0, client.Width(), client.Height());
        CFontCellChart* chart = m_pChartView->GetFontView() ? m_pChartView->GetFontView()->GetChart() : nullptr;
        // Commands follow the active view, so it must not remain one of the panes that have just
        // disappeared.
        if (m_pDocument && chart)
            m_pDocument->SetActiveSubView(chart);
        m_pChartView->SetFocus();
    } else if (PaneRect(m_pGlyphScroller).Width() < 3 * GetSystemMetrics(SM_CYVSCROLL)) {
        m_verticalBar.ShowWindow(SW_HIDE);
        m_glyphPaneHidden = 1;
        SetSampleGlyphPaneHidden(true);
        const CRect glyph = PaneRect(m_pGlyphScroller);
        // The pane shrinks to zero width at its right edge, and the sample pane then takes the
        // freed room up to the client's right edge.
        Place(m_pGlyphScroller, glyph.right, glyph.top, 0, glyph.Height());
        Place(m_pSampleView, sample.left, sample.top, client.right - sample.left, sample.Height());
        const CRect r = m_pSampleView->GetClientRect();
        // Laid out a second time: SetSampleGlyphPaneHidden did it while the pane still had its old
        // width.
        m_pSampleView->Layout(r.Width(), r.Height());
        UpdateSamplePaneButton();
    }
    SavePaneSizes();
}

void CFontDocFrame::ToggleGlyphPane()
{
    if (!m_pGlyphScroller)
        return;
    const CRect client = GetClientRect();
    if (m_glyphPaneHidden) {
        // Without a remembered width, or with one wider than the window, the pane gets a third: a
        // client width of 900 gives 300, so its left edge goes to 600.
        if (m_rememberedGlyphWidth == 0 || m_rememberedGlyphWidth > client.Width())
            m_rememberedGlyphWidth = client.Width() / 3;
        ShowGlyphPane(client.right - m_rememberedGlyphWidth);
    } else {
        // The pane's width as Relayout counts it, so that showing it again
        // gives it back unchanged.
        m_rememberedGlyphWidth = m_glyphPaneWidth;
        // With no width left, the pane falls under the limit that UpdatePaneVisibility tests.
        Place(m_pGlyphScroller, 0, 0, 0, 0);
        UpdatePaneVisibility();
    }
    UpdateSamplePaneButton();
}

// x is the pane's new left edge in the frame's client coordinates: 600 in a client width of 900
// gives a width of 300. Nothing happens when the pane is already shown or x would leave it no
// width.
void CFontDocFrame::ShowGlyphPane(int x)
{
    const CRect client = GetClientRect();
    if (!m_glyphPaneHidden || x >= client.right)
        return;
    m_verticalBar.ShowWindow(SW_SHOW);
    m_glyphPaneWidth = client.right - x;
    // Cleared before Relayout, which chooses its arrangement by this flag.
    m_glyphPaneHidden = 0;
    SetSampleGlyphPaneHidden(false);
    Relayout(client.Width(), client.Height());
    UpdateSamplePaneButton();
}

void CFontDocFrame::ToggleTopPanes()
{
    if (!m_pSampleView)
        return;
    const CRect client = GetClientRect();
    if (m_topCollapsed) {
        // The same rule as for the glyph pane, with the height: nothing remembered in a client
        // height of 600 gives 200.
        if (m_rememberedTopHeight == 0 || m_rememberedTopHeight > client.Height())
            m_rememberedTopHeight = client.Height() / 3;
        ShowTopPanes(client.top + m_rememberedTopHeight);
    } else {
        m_rememberedTopHeight = PaneRect(m_pSampleView).Height();
        // Leaves the sample pane without height, so that UpdatePaneVisibility collapses the top.
        Place(m_pSampleView, 0, 0, 0, 0);
        UpdatePaneVisibility();
    }
}

// y is the wanted lower edge of the top panes. A value under kMinTopHeight, or a top that is
// already shown, changes nothing.
void CFontDocFrame::ShowTopPanes(int y)
{
    if (!m_topCollapsed || y < kMinTopHeight || !m_pSampleView)
        return;
    m_horizontalBar.ShowWindow(SW_SHOW);
    m_topCollapsed = 0;
    // A glyph pane hidden before the top collapsed stays hidden, and so does its bar.
    if (!m_glyphPaneHidden)
        m_verticalBar.ShowWindow(SW_SHOW);
    // Relayout reads this height only when the sample pane has none, which the zero height given
    // below makes sure of.
    m_topHeightToRestore = y;
    if (m_pChartView)
        m_pChartView->SetGripShown(false);
    // A bar dragged nearly to the top left the sample view a few pixels
    // high: it gives them up so that the asked height applies.
    const CRect s = PaneRect(m_pSampleView);
    if (s.Height() > 0)
        Place(m_pSampleView, s.left, s.top, s.Width(), 0);
    const CRect client = GetClientRect();
    Relayout(client.Width(), client.Height());
}

HCURSOR CFontDocFrame::GetSplitterCursor() { return m_horizontalBar.m_hHorzCursor; }

// Needs the panes, since the top height is measured from the sample pane; after DestroyPanes it
// writes nothing and the last stored sizes remain.
void CFontDocFrame::SavePaneSizes()
{
    CWinApp* app = CWinApp::Current();
    if (!app || !m_pSampleView || !m_pGlyphScroller)
        return;
    app->WriteProfileInt(kSizesSection, kTopHeightValue, PaneRect(m_pSampleView).Height());
    // A shown pane is kept at the width Relayout gives it back.
    const int width = m_glyphPaneHidden ? int(PaneRect(m_pGlyphScroller).Width()) : m_glyphPaneWidth;
    app->WriteProfileInt(kSizesSection, kGlyphWidthValue, width);
}

void CFontDocFrame::RefreshPanes()
{
    if (m_pChartView && m_pChartView->IsWindow())
        m_pChartView->Refresh();
    if (m_pSampleView && m_pSampleView->IsWindow())
        m_pSampleView->Refresh();
    if (m_pGlyphScroller && m_pGlyphScroller->IsWindow())
        m_pGlyphScroller->RefreshView();
}

// ---------------------------------------------------------------- the document's window

void CFontDocFrame::SetTitle(const std::string& text) { SetWindowText(text); }

// When the chart pane holds no CFontView, a refresh of the pane stands in for the rebuild.
void CFontDocFrame::RebuildCells(bool resetSelection)
{
    if (CFontView* view = GetFontView())
        view->RebuildCells(resetSelection);
    else if (m_pChartView && m_pChartView->IsWindow())
        m_pChartView->Refresh();
}

void CFontDocFrame::BringToFront()
{
    if (!IsWindow())
        return;
    ShowWindow(SW_SHOW);
    MDIActivate();
}

void* CFontDocFrame::GetWindowHandle() const
{
    // The pointer is turned into a CWnd pointer before its type is lost, so the receiver must cast
    // it back to CWnd and not to the frame's class.
    return static_cast<CWnd*>(const_cast<CFontDocFrame*>(this));
}

int32_t CFontDocFrame::GetChartColumns() const
{
    const CFontView* chart = GetFontView();
    return chart ? chart->GetColumns() : 0;
}

namespace {

// The size of the area the main window leaves for its child windows.
QSize ChildAreaSize(const CMDIChildWnd& frame)
{
    // The viewport leaves out the area's scroll bars. Without a main window the result is QSize(),
    // whose width is −1, so no column count fits.
    const CMDIFrameWnd* main = frame.GetMDIFrame();
    const QMdiArea* area = main ? main->MDIClient() : nullptr;
    return area ? area->viewport()->size() : QSize();
}

} // namespace

bool CFontDocFrame::ColumnsFit(int32_t columns) const
{
    const CFontView* view = GetFontView();
    if (!view || !SubWindow() || columns <= 0)
        return false;
    // Multiplied in 64 bits, so a large column count cannot overflow. The product must be smaller
    // than the area: 16 columns of 40 pixels need 640 and do not fit in exactly 640.
    return int64_t(columns) * view->GetCellWidth() < ChildAreaSize(*this).width();
}

bool CFontDocFrame::SetWidthForColumns(int32_t columns)
{
    CFontView* view = GetFontView();
    QMdiSubWindow* sub = SubWindow();
    if (!view || !sub || columns <= 0)
        return false;
    // Restored first, because a maximized window's width and position are not those it is to get.
    if (sub->isMaximized())
        MDIRestore();
    // The frame keeps what lies around the chart: borders, scroll bar, panes' edges.
    const int64_t around = int64_t(sub->width()) - view->GetClientRect().Width();
    // A window 700 wide around a chart of 640 has 60 to add, so 32 columns of 40 make 1280 + 60 =
    // 1340. The upper limit keeps the 64-bit result within an int.
    const int newWidth = int(std::clamp<int64_t>(int64_t(columns) * view->GetCellWidth() + around, 1, 1 << 20));
    const int areaWidth = ChildAreaSize(*this).width();
    int left = sub->x();
    // Moves the window left just as far as needed: 1340 wide at x 100 in an area of 1400 goes to
    // 60. A window wider than the area starts at 0.
    if (left + newWidth > areaWidth)
        left = std::max(0, areaWidth - newWidth);
    sub->setGeometry(left, sub->y(), newWidth, sub->height());
    return true;
}

// Null before the pane exists, after DestroyPanes, or when the scroller holds another kind of
// view, so callers have to test it.
CGlyphDocView* CFontDocFrame::GetGlyphView() const
{
    return m_pGlyphScroller ? dynamic_cast<CGlyphDocView*>(m_pGlyphScroller->GetView()) : nullptr;
}

CFontView* CFontDocFrame::GetFontView() const
{
    return m_pChartView ? dynamic_cast<CFontView*>(m_pChartView->GetFontView()) : nullptr;
}

// The link looks the chart up anew on each call and keeps no pointer to it. Once the panes are
// gone it reports false and leaves the set as it was.
bool CFontDocFrame::ChartLink::GetSelectedCells(BitSet& set)
{
    CFontViewLink* link = m_frame.m_pChartView ? m_frame.m_pChartView->GetFontView() : nullptr;
    CFontCellChart* chart = link ? link->GetChart() : nullptr;
    return chart && chart->GetSelectedCells(set);
}

GlyphIndexEx CFontDocFrame::ChartLink::GetChartEntry()
{
    CFontViewLink* link = m_frame.m_pChartView ? m_frame.m_pChartView->GetFontView() : nullptr;
    CFontCellChart* chart = link ? link->GetChart() : nullptr;
    // Without a chart the caller gets a default-constructed entry.
    return chart ? chart->GetCurrentEntry() : GlyphIndexEx{};
}

void CFontDocFrame::ChartLink::SelectCell(int32_t cell)
{
    if (CFontView* view = m_frame.GetFontView()) {
        // A range with equal ends selects the one cell, which is then scrolled into view.
        view->SelectCellRange(cell, cell, false, false, true);
        view->EnsureCellVisible(cell);
    }
}

void CFontDocFrame::ChartLink::SetCurrentCell(int32_t cell)
{
    if (CFontView* view = m_frame.GetFontView())
        view->SetCurrentCell(cell);
}

void CFontDocFrame::ChartLink::RepaintSelectedCells()
{
    CFontViewLink* link = m_frame.m_pChartView ? m_frame.m_pChartView->GetFontView() : nullptr;
    if (CFontCellChart* chart = link ? link->GetChart() : nullptr; chart && chart->IsWindow())
        chart->RedrawSelectedVisible();
}

// ---------------------------------------------------------------- commands

bool CFontDocFrame::OnCmdMsg(UINT id, int code, CCmdUI* ui)
{
    // Offers a command to the focused sample pane, this frame's active view, the document for
    // forwarded ids and finally the base class; the first to return true ends the search.
    // Exceptions stop here, so that a failing command does not break out into the message
    // handling.
    try {
        // The sample pane with the focus edits its own text (its clipboard,
        // selection, modes and switches).
        if (CFontSampleView* sample = FocusedSampleView(); sample && sample->OnCmdMsg(id, code, ui))
            return true;
        // Only a pane of this frame sees the commands first: a glyph window's
        // view that had the focus last would run them on its one glyph.
        if (CWnd* wnd = OwnActiveSubView())
            if (wnd->OnCmdMsg(id, code, ui))
                return true;
        if (IsForwardedCommand(id)) {
            // A command the document does not carry out still goes to the base class. A state
            // query ends here even without a document: the item then keeps the state its sender
            // gave it, which is disabled for the sample bar's menus.
            switch (code) {
            case CN_COMMAND:
                if (OnExecuteCommand(id))
                    return true;
                break;
            case CN_UPDATE_COMMAND_UI:
                if (ui)
                    OnUpdateCommand(ui);
                return ui != nullptr;
            default:
                if (m_pDocument)
                    return true;
                break;
            }
        }
        return CFontSubWindow::OnCmdMsg(id, code, ui);
    } catch (...) {
        // The command is abandoned: the user sees why (and the log keeps it).
        if (code == CN_COMMAND)
            ReportCommandFailure("The command could not be completed", std::current_exception());
        return true;
    }
}

bool CFontDocFrame::OnExecuteCommand(UINT id)
{
    return m_pDocument && m_pDocument->ExecuteCommand(id, 0);
}

void CFontDocFrame::OnUpdateCommand(CCmdUI* ui)
{
    if (m_pDocument && ui)
        m_pDocument->UpdateCommandUI(*ui);
}

// Posted, so that OnClose runs from the message queue after the menu command has returned.
void CFontDocFrame::OnFileClose() { PostMessage(WM_CLOSE, 0, 0); }

void CFontDocFrame::OnUpdateFileClose(CCmdUI* ui)
{
    ui->Enable(true);
    ui->SetCheck(0);
}

// ---------------------------------------------------------------- messages

BOOL CFontDocFrame::OnEraseBkgnd(CDC*) { return TRUE; }

LRESULT CFontDocFrame::OnGetWindowKind(WPARAM, LPARAM) { return kWindowKindFontFrame; }

LRESULT CFontDocFrame::OnLockWindows(WPARAM lock, LPARAM)
{
    // While this is set, OnClose refuses to close the window. It is a switch and not a count: one
    // unlock ends the lock however often it was set.
    m_busy = lock ? 1 : 0;
    EnableWindow(!m_busy);
    for (CWnd* pane : {static_cast<CWnd*>(m_pChartView), static_cast<CWnd*>(m_pSampleView),
                       static_cast<CWnd*>(m_pGlyphScroller)})
        if (pane && pane->IsWindow())
            pane->EnableWindow(!m_busy);
    return 0;
}

// Gives the document's active view when it is one of this frame's three, else null. The result
// comes from the frame's own panes, so the document's pointer is never followed.
CWnd* CFontDocFrame::OwnActiveSubView() const
{
    // Compared by address only: the active view of another window may be
    // going away while this frame is activated in its place.
    const CFontSelectionSource* active = m_pDocument ? m_pDocument->GetActiveSubView() : nullptr;
    if (!active)
        return nullptr;
    CFontViewLink* link = m_pChartView ? m_pChartView->GetFontView() : nullptr;
    CWnd* own = nullptr;
    if (CFontCellChart* chart = link ? link->GetChart() : nullptr; chart && active == chart)
        own = chart;
    else if (CGlyphDocView* glyph = GetGlyphView(); glyph && active == glyph)
        own = glyph;
    else if (CFontSampleView* sample = m_pSampleView ? m_pSampleView->GetView() : nullptr; sample && active == sample)
        own = sample;
    // A view without a window can take neither focus nor commands, so it counts as none.
    return own && own->IsWindow() ? own : nullptr;
}

CFontSampleView* CFontDocFrame::FocusedSampleView() const
{
    // A collapsed top is hidden behind the chart, so its sample view gets no commands even if the
    // focus was left there.
    if (!m_pSampleView || !m_pSampleView->IsWindow() || m_topCollapsed)
        return nullptr;
    QWidget* focusWidget = QApplication::focusWidget();
    // A menu opened from the keyboard holds the focus while it shows: the
    // pane that had it before is the frame's last focus.
    if (qobject_cast<QMenuBar*>(focusWidget) || qobject_cast<QMenu*>(focusWidget))
        if (QWidget* frame = GetSafeHwnd())
            focusWidget = frame->focusWidget();
    CWnd* focus = CWnd::FromHandle(focusWidget);
    // Focus in a child of the pane counts as well, for example in the combo box of its bottom bar.
    if (!focus || (focus != m_pSampleView && !m_pSampleView->IsChild(focus)))
        return nullptr;
    CFontSampleView* view = m_pSampleView->GetView();
    return view->IsWindow() ? view : nullptr;
}

// Makes the chart the document's active view unless one of this frame's views already is, so a
// choice the user made in this window survives.
void CFontDocFrame::ClaimActiveSubView()
{
    if (!m_pDocument || OwnActiveSubView())
        return;
    CFontViewLink* link = m_pChartView ? m_pChartView->GetFontView() : nullptr;
    if (CFontCellChart* chart = link ? link->GetChart() : nullptr)
        m_pDocument->SetActiveSubView(chart);
}

// Prefers the active view and falls back to the chart; null means that the focus stays where it
// is.
CWnd* CFontDocFrame::FocusTarget() const
{
    if (CWnd* wnd = OwnActiveSubView())
        return wnd;
    CFontViewLink* link = m_pChartView ? m_pChartView->GetFontView() : nullptr;
    CWnd* chart = link ? link->GetViewWnd() : nullptr;
    return chart && chart->IsWindow() ? chart : nullptr;
}

void CFontDocFrame::OnSetFocus(CWnd*)
{
    // The frame takes no input itself and passes the focus on to a pane.
    if (CWnd* target = FocusTarget())
        target->SetFocus();
}

void CFontDocFrame::OnMDIActivate(BOOL activate, CWnd* activated, CWnd*)
{
    CWnd* main = GetMDIFrame();
    if (activate) {
        // The cast to CWnd comes before the one to LPARAM, because the receiver sees just a number
        // and must know which pointer type to turn it back into.
        if (main)
            main->SendMessage(WM_ACTIVE_CHILD_CHANGED, 0, reinterpret_cast<LPARAM>(static_cast<CWnd*>(this)));
        // Focusing a view of another window would bring that window back.
        ClaimActiveSubView();
        if (CWnd* target = FocusTarget())
            target->SetFocus();
        SavePaneSizes();
        return;
    }
    if (m_pGlyphScroller && m_pGlyphScroller->IsWindow())
        m_pGlyphScroller->SuspendView();
    // Sent only when no other child window takes over; a font window that does reports itself in
    // the branch above.
    if (!activated && main)
        main->SendMessage(WM_ACTIVE_CHILD_CHANGED, 1, 0);
}

// With a document, the first WM_CLOSE asks it to save and close; when SaveModified returns false,
// the window stays open. Once the document has been released, m_pDocument is null and the posted
// second WM_CLOSE reaches DestroyWindow.
void CFontDocFrame::OnClose()
{
    if (m_busy)
        return;
    if (m_pDocument) {
        // A document that closes releases the frame ('FtKl'), which posts
        // the close that ends the window.
        const bool closed = m_pDocument->SaveModified();
        // Tested again, because SaveModified can lead to ReleaseDocument, which has then already
        // detached the document.
        if (closed && m_pDocument)
            DetachFontDocument();
        return;
    }
    DestroyWindow();
}

void CFontDocFrame::ReleaseDocument() { OnFontReleased(); }

// Called when the document goes away: the panes' views forget it before the frame drops its own
// link. The close is posted, as this can run inside SaveModified, called from OnClose, and the
// window must outlive that call.
void CFontDocFrame::OnFontReleased()
{
    // The panes' own views let go of the closing document too.
    if (CGlyphDocView* view = GetGlyphView(); view && view->GetDocument())
        static_cast<CFontSubView*>(view)->ForgetDocument();
    if (m_pSampleView && m_pSampleView->GetView()->GetDocument())
        m_pSampleView->GetView()->ForgetDocument();
    DetachFontDocument();
    if (IsWindow())
        PostMessage(WM_CLOSE, 0, 0);
}

void CFontDocFrame::OnDestroy()
{
    // The document must not keep a pointer to a view that DestroyPanes is about to delete.
    if (m_pDocument)
        m_pDocument->SetActiveSubView(nullptr);
    // Sizes and placement are read from live windows, so both are stored before the panes go.
    SavePaneSizes();
    SaveWindowPlacement(this, kPlacementName);
    DestroyPanes();
    // A frame destroyed while its document lives lets go of it.
    DetachFontDocument();
}

void CFontDocFrame::DestroyPanes()
{
    // Cleared first, since it points to the chart inside a pane that is deleted below.
    m_pOwnedView = nullptr;
    if (m_pGlyphScroller) {
        if (m_pGlyphScroller->IsWindow())
            m_pGlyphScroller->DestroyWindow();
        // Deleted after its window is destroyed, and the pointer is nulled so that the other
        // methods and a second call find no pane.
        delete m_pGlyphScroller;
        m_pGlyphScroller = nullptr;
    }
    if (m_pSampleView) {
        if (m_pSampleView->IsWindow())
            m_pSampleView->DestroyWindow();
        delete m_pSampleView;
        m_pSampleView = nullptr;
    }
    if (m_pChartView) {
        if (m_pChartView->IsWindow())
            m_pChartView->DestroyWindow();
        delete m_pChartView;
        m_pChartView = nullptr;
    }
}

void CFontDocFrame::PostNcDestroy()
{
    // Without this flag the object belongs to whoever created it and is not deleted here.
    if (!m_autoDelete)
        return;
    // Cleared so that the delete is scheduled once, however often this is called.
    m_autoDelete = false;
    // The frame object goes with its window, once the destroying call returned.
    QTimer::singleShot(0, [this]() { delete this; });
}
