/*
 * Supplies a bare glyph view on top of CCurrGlyphView. Creation, keys and the timer are passed to
 * the base class, while painting, zoom and view options are empty or return a fixed answer.
 */
#include "ui/windows/CGlyphDocView.h"

IMPLEMENT_DYNCREATE(CGlyphDocView, CWnd)

BEGIN_MESSAGE_MAP(CGlyphDocView, CCurrGlyphView)
    ON_WM_CREATE()
    ON_WM_PAINT()
    ON_WM_ERASEBKGND()
    ON_WM_TIMER()
    ON_WM_DESTROY()
    ON_WM_MOUSEWHEEL()
END_MESSAGE_MAP()

CGlyphDocView::CGlyphDocView() {}
CGlyphDocView::~CGlyphDocView() {}

int CGlyphDocView::OnViewKey(UINT key, UINT repeat, UINT flags) { return CCurrGlyphView::OnViewKey(key, repeat, flags); }
int CGlyphDocView::TypeToFind(char, uint32_t) { return 0; }
CGlyphViewWindow* CGlyphDocView::GetGlyphWindow() { return nullptr; }
int CGlyphDocView::OnCreate(LPCREATESTRUCT cs) { return CCurrGlyphView::OnCreate(cs); }
void CGlyphDocView::OnPaint() {}
// TRUE reports the background as already erased, so Windows does not fill it with the class brush.
BOOL CGlyphDocView::OnEraseBkgnd(CDC*) { return TRUE; }
void CGlyphDocView::OnTimer(UINT id) { CCurrGlyphView::OnTimer(id); }
void CGlyphDocView::OnDestroy() {}
BOOL CGlyphDocView::OnMouseWheel(UINT, short, CPoint) { return FALSE; }
void CGlyphDocView::OnZoomMenuRange(UINT) {}
BOOL CGlyphDocView::OnViewOptionCommand(UINT) { return FALSE; }
void CGlyphDocView::OnUpdateViewOption(CCmdUI*) {}
LRESULT CGlyphDocView::OnGetWindowKind(WPARAM, LPARAM) { return kWindowKind; }
