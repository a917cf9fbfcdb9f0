/*
 * Gives tools and commands one pixmap to draw in, chosen once at construction, and turns what they
 * touch into repaints and an undo record. A drawing step ends in MarkRect, which updates the view
 * and grows the changed rectangle by union. CCanvasTarget takes its record up front and hands it
 * over when destroyed; CBufferedCanvasTarget keeps a copy of the pixmap and builds its record from
 * the two in Commit. A buffered gesture therefore has to be ended by a call to Commit or Revert.
 */
#include "editing/view/CCanvasTarget.h"

#include <algorithm>

#include "editing/actions/CImageUndoOperations.h"
#include "editing/tools/CToolOptions.h"
#include "editing/view/CEditableZoomView.h"
#include "pixmap/CAlphaChannel.h"
#include "pixmap/CPixMap.h"

namespace {

RECT ToRECT(const PixRect& r) { return RECT{r.left, r.top, r.right, r.bottom}; }
PixRect FromRECT(const RECT& r) { return PixRect{r.left, r.top, r.right, r.bottom}; }
bool IsEmptyRECT(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

// The floating layer when there is a selection (lifted when needed), else
// the image; the colours set for drawing.
CPixMap* ChooseCanvas(CEditableZoomView* view, int32_t& useSelection, RECT& selectionRect)
{
    useSelection = 0;
    selectionRect = RECT{};
    if (!view)
        return nullptr;
    CPixMap* pixmap = nullptr;
    if (view->HasSelection()) {
        // This call lifts the selection if that has not happened yet. It can still give null, and
        // then the image is used and useSelection stays 0.
        pixmap = view->GetSelection().GetFloating();
        if (pixmap) {
            useSelection = 1;
            selectionRect = ToRECT(view->GetSelection().GetMask().Bounds());
        }
    }
    if (!pixmap)
        pixmap = view->GetImage();
    if (pixmap) {
        pixmap->fForeColor = view->GetCurrentColor();
        pixmap->fBackColor = kCanvasTargetBackground;
    }
    return pixmap;
}

// The common last step of every drawing operation.
void MarkRect(CEditableZoomView* view, bool useSelection, const PixRect& rect, RECT& changedRect, int32_t& changed)
{
    // With a selection the drawing went into the floating layer, which the image does not show
    // until Recompose lays it back in.
    if (useSelection)
        view->GetSelection().Recompose(&rect, true);
    else
        view->InvalidateImageRect(rect);
    view->SetImageDirty(1);
    changedRect = ToRECT(UnionPixRect(FromRECT(changedRect), rect));
    changed = 1;
}

void RepaintChanges(CEditableZoomView* view, bool useSelection, const RECT& selectionRect, const RECT& changedRect)
{
    if (useSelection) {
        const PixRect r = FromRECT(selectionRect);
        view->GetSelection().Invalidate(&r);
        view->GetSelection().Refresh();
    } else {
        view->InvalidateImageRect(FromRECT(changedRect));
    }
}

} // namespace

// ---------------------------------------------------------------- CCanvasTarget

CCanvasTarget::CCanvasTarget(CEditableZoomView* view) : m_view(view)
{
    m_pixmap = ChooseCanvas(view, m_useSelection, m_selectionRect);
    // The record is made after ChooseCanvas, so a selection lifted there is already lifted in the
    // recorded state.
    if (m_pixmap)
        m_undoOperation = new CFullImageOperation(view);
}

CCanvasTarget::~CCanvasTarget()
{
    if (m_changed && !m_finished)
        Finish();
    // The record goes in even when nothing was marked as changed; Discard prevents that by
    // clearing the pointer. The view takes the operation over, so it is not deleted here.
    if (m_undoOperation) {
        CFullImageOperation* operation = m_undoOperation;
        m_undoOperation = nullptr;
        m_view->AddUndoOperation(operation);
    }
}

void CCanvasTarget::MarkChanged(const PixRect& rect)
{
    if (m_pixmap)
        MarkRect(m_view, m_useSelection != 0, rect, m_changedRect, m_changed);
}

void CCanvasTarget::Invert()
{
    if (!m_pixmap)
        return;
    m_pixmap->Invert();
    MarkChanged(m_pixmap->Bounds());
}

void CCanvasTarget::Finish()
{
    if (!m_pixmap)
        return;
    // A change marked only with empty rectangles has no known extent, so the whole pixmap is taken
    // as changed.
    if (m_changed && IsEmptyRECT(m_changedRect))
        MarkChanged(m_pixmap->Bounds());
    RepaintChanges(m_view, m_useSelection != 0, m_selectionRect, m_changedRect);
    m_finished = 1;
}

void CCanvasTarget::Discard()
{
    // Pixels already drawn stay as they are. Setting the finished flag also keeps the destructor
    // from repainting.
    delete m_undoOperation;
    m_undoOperation = nullptr;
    m_finished = 1;
}

// ---------------------------------------------------------------- CBufferedCanvasTarget

CBufferedCanvasTarget::CBufferedCanvasTarget(CEditableZoomView* view) : m_view(view)
{
    m_pixmap = ChooseCanvas(view, m_useSelection, m_selectionRect);
    if (m_pixmap)
        m_snapshot = new CPixMap(*m_pixmap, true);
}

// Frees the copy and nothing more: it neither records the drawing nor puts the old pixels back.
CBufferedCanvasTarget::~CBufferedCanvasTarget() { delete m_snapshot; }

void CBufferedCanvasTarget::MarkChanged(const PixRect& rect)
{
    if (m_pixmap)
        MarkRect(m_view, m_useSelection != 0, rect, m_changedRect, m_changed);
}

void CBufferedCanvasTarget::ApplyCoverage(const CPixMap& coverage, const PixRect& rect)
{
    if (!m_pixmap || !m_snapshot)
        return;
    // The snapshot is the source, not the current pixels, so a gesture can apply its growing
    // coverage again and again without the paint building up where steps overlap.
    m_pixmap->CompositeMasked(*m_snapshot, coverage, rect);
    MarkChanged(rect);
}

void CBufferedCanvasTarget::EraseCoverage(const CPixMap& coverage, const PixRect& rect)
{
    if (!m_pixmap || !m_snapshot)
        return;
    m_pixmap->EraseByCoverage(*m_snapshot, coverage, rect);
    MarkChanged(rect);
}

void CBufferedCanvasTarget::DrawEllipse(const PixRect& rect, int outlineOnly)
{
    PixRect r = rect;
    // A shape dragged up or to the left arrives with its corners swapped; it has to be put in
    // order before the empty test, which would otherwise reject it.
    r.Normalize();
    if (!m_pixmap || r.IsEmpty())
        return;
    CAlphaChannel coverage(r, 0, nullptr, false, false);
    coverage.DrawEllipse(r.left, r.top, r.right, r.bottom, outlineOnly);
    ApplyCoverage(coverage, r);
}

void CBufferedCanvasTarget::FillRect(const PixRect& rect, int outlineOnly)
{
    PixRect r = rect;
    r.Normalize();
    if (!m_pixmap || r.IsEmpty())
        return;
    CAlphaChannel coverage(r, 0, nullptr, false, false);
    coverage.FillRectForeground(r.left, r.top, r.right, r.bottom, outlineOnly);
    ApplyCoverage(coverage, r);
}

void CBufferedCanvasTarget::FillPolygon(const PixPoint* points, int count)
{
    if (!m_pixmap || !points || count < 3)
        return;
    PixRect r{points[0].x, points[0].y, points[0].x, points[0].y};
    for (int i = 1; i < count; ++i) {
        r.left = std::min(r.left, points[i].x);
        r.top = std::min(r.top, points[i].y);
        r.right = std::max(r.right, points[i].x);
        r.bottom = std::max(r.bottom, points[i].y);
    }
    // The points are pixels inside the shape while a rectangle's right and bottom lie outside it,
    // hence the extra 1: x values from 2 to 5 give left 2 and right 6.
    r.right += 1;
    r.bottom += 1;
    PixRect inside;
    // Clipping before the coverage is made keeps its size within the pixmap, however far away the
    // points lie.
    if (!IntersectPixRect(r, m_pixmap->Bounds(), inside))
        return;
    CAlphaChannel coverage(inside, 0, nullptr, false, false);
    coverage.FillPolygon(points, count, 0, coverage.PixelValueForColor(coverage.fForeColor));
    ApplyCoverage(coverage, inside);
}

void CBufferedCanvasTarget::DrawLine(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t value)
{
    if (!m_pixmap)
        return;
    // Unlike the coverage steps, this draws on the current pixels, so successive segments of a
    // gesture add up.
    m_pixmap->DrawLine(x0, y0, x1, y1, value, GetToolAntialiased() ? 1 : 0);
    // A line from (7, 2) to (3, 2) marks left 3, top 2, right 8, bottom 3.
    MarkChanged(PixRect{std::min(x0, x1), std::min(y0, y1), std::max(x0, x1) + 1, std::max(y0, y1) + 1});
}

void CBufferedCanvasTarget::FloodFill(PixPoint point)
{
    if (!m_pixmap)
        return;
    PixRect filled;
    m_pixmap->FloodFill(point, ToolToleranceLevel(), filled);
    if (!filled.IsEmpty())
        MarkChanged(filled);
}

void CBufferedCanvasTarget::Revert()
{
    if (!m_pixmap || !m_snapshot)
        return;
    const PixRect b = m_snapshot->Bounds();
    // The changed rectangle is not consulted: the whole snapshot goes back, and so the whole
    // canvas is repainted below.
    m_pixmap->BlitRect(*m_snapshot, PixPoint{b.left, b.top}, b, nullptr, kTransferCopy);
    if (m_useSelection) {
        const PixRect r = FromRECT(m_selectionRect);
        m_view->GetSelection().Invalidate(&r);
        m_view->GetSelection().Refresh();
    } else {
        m_view->InvalidateImageRect(m_pixmap->Bounds());
    }
    m_finished = 1;
}

void CBufferedCanvasTarget::Commit()
{
    if (!m_pixmap || !m_snapshot)
        return;
    if (m_changed && IsEmptyRECT(m_changedRect))
        MarkChanged(m_pixmap->Bounds());
    // The record keeps the rectangle relative to the pixmap's corner, clipped to it.
    const PixRect b = m_pixmap->Bounds();
    PixRect part;
    // When the change lies wholly outside the pixmap, the record gets the empty rectangle (0, 0,
    // 0, 0).
    if (!IntersectPixRect(FromRECT(m_changedRect), b, part))
        part = PixRect{b.left, b.top, b.left, b.top};
    // For a pixmap whose corner is at (10, 20), a part starting at (12, 25) is recorded as
    // starting at (2, 5).
    const PixRect relative{part.left - b.left, part.top - b.top, part.right - b.left, part.bottom - b.top};
    m_view->AddUndoOperation(new CImageOperation(m_view, *m_snapshot, *m_pixmap, relative));
    m_finished = 1;
    RepaintChanges(m_view, m_useSelection != 0, m_selectionRect, m_changedRect);
}
