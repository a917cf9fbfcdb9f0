/*
 * Routes the window messages of the hosted image view to the code that does the work. Painting
 * goes to an offscreen canvas first, zoom menu commands go to the scroller, and panel commands
 * reach the view's listener as plain message numbers. The message map picks the handler, so a new
 * panel command needs an entry there.
 */
#include "imageimport/CImageDocView.h"

#include "editing/zoom/CZoomScroller.h"
#include "platform/CDC.h"
#include "ui/canvas/CDrawCanvas.h"
#include "ui/windows/UiMessages.h"

namespace {
// Commands of the side panels that the view's listener handles.
constexpr UINT kCmdAsSmallGrid = 32968;
// The map uses kCmdAsSmallGrid and this id as the ends of one range, so ids 32968 to 32972 reach
// OnPanelCommand.
constexpr UINT kCmdSelectColor = 32972;
constexpr UINT kCmdTransparencyAsGrids = 51501;
} // namespace

IMPLEMENT_DYNCREATE(CImageDocView, CWnd)

BEGIN_MESSAGE_MAP(CImageDocView, CImgImportView)
    ON_WM_CREATE()
    ON_WM_PAINT()
    ON_WM_ERASEBKGND()
    ON_WM_TIMER()
    ON_WM_DESTROY()
    ON_WM_MOUSEWHEEL()
    ON_COMMAND_RANGE(ID_ZOOM_MENU_FIT, ID_ZOOM_MENU_LAST, OnZoomMenuRange)
    ON_COMMAND_RANGE(kMsgColorWellChanged, kMsgColorWellChanged, OnPanelCommand)
    ON_COMMAND_RANGE(kCmdShowGrid, kCmdShowGrid, OnPanelCommand)
    ON_COMMAND_RANGE(kCmdShowOutline, kCmdShowOutline, OnPanelCommand)
    ON_COMMAND_RANGE(kCmdAsSmallGrid, kCmdSelectColor, OnPanelCommand)
    ON_COMMAND_RANGE(kCmdPaletteFirst, kCmdPaletteLast, OnPanelCommand)
    ON_COMMAND_RANGE(kCmdLockKeyboard, kCmdLockKeyboard, OnPanelCommand)
    ON_COMMAND_RANGE(kCmdTransparencyAsGrids, kCmdTransparencyAsGrids, OnPanelCommand)
    ON_MESSAGE(WM_GET_WINDOW_KIND, OnGetWindowKind)
END_MESSAGE_MAP()

CImageDocView::CImageDocView() = default;

CImageDocView::~CImageDocView() = default;

int CImageDocView::OnCreate(LPCREATESTRUCT createStruct)
{
    if (CZoomView::OnCreate(createStruct) == -1)
        return -1;
    // Runs only once the base has created the view; the -1 above makes Windows give up the window.
    CopyPanelsFromScroller();
    return 0;
}

void CImageDocView::OnPaint()
{
    CPaintDC dc(this);
    CDrawCanvas canvas;
    canvas.SetPaintStruct(dc.m_ps);
    // Drawing stays offscreen until the flush, so a half-drawn view is not shown.
    canvas.BeginOffscreen();
    PaintView(canvas);
    canvas.FlushOffscreen(1);
}

// TRUE tells Windows the background is dealt with; erasing it before OnPaint would flicker.
BOOL CImageDocView::OnEraseBkgnd(CDC*) { return TRUE; }

void CImageDocView::OnTimer(UINT id) { CEditableZoomView::OnTimer(id); }

void CImageDocView::OnDestroy()
{
    StopTracking();
    OnDestroyView();
}

BOOL CImageDocView::OnMouseWheel(UINT flags, short delta, CPoint point) { return HandleMouseWheel(flags, delta, point); }

void CImageDocView::OnZoomMenuRange(UINT id)
{
    if (CZoomScroller* scroller = GetScroller())
        scroller->OnZoomMenuCommand(id);
}

void CImageDocView::OnPanelCommand(UINT id) { ListenToMessage(int32_t(id), nullptr); }

LRESULT CImageDocView::OnGetWindowKind(WPARAM, LPARAM) { return kWindowKind; }
