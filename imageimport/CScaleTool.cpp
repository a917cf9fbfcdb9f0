/*
 * Runs a scale bar that the user drags over the image, its length in image pixels standing for the
 * scale of the shapes list. The two ends are kept in image coordinates and converted to view
 * coordinates for hit testing, repainting and drawing. A press on the bar opens a pending undo
 * operation, dragging an end applies the new length through SetScale, and release hands the
 * operation to the view while Cancel undoes it. Presses elsewhere go to the cell selection, whose
 * changes place the bar anew. Code that moves the ends repaints before and after, so that both
 * places are refreshed.
 */
#include "imageimport/CScaleTool.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "app/SAppOptions.h"
#include "core/Rounding.h"
#include "imageimport/CImgImportUndoOperations.h"
#include "imageimport/CImgImportView.h"
#include "imageimport/CShapesList.h"
#include "ui/canvas/CDrawCanvas.h"

namespace {

constexpr int32_t kScaleCursor = 20025;
constexpr int32_t kBarEndCursor = 349;
constexpr int32_t kBarCursor = 350;
// The two strips of the bar's body, band by band.
constexpr COLORREF kStripDark = RGB(0, 0, 0);
constexpr COLORREF kStripLight = RGB(255, 255, 255);
constexpr COLORREF kTickColour = RGB(0, 0, 0);
constexpr double kStripWidth = 4.5;
constexpr int32_t kLongTick = 6;
constexpr int32_t kShortTick = 3;
// Pixels beyond the bar's region that a blitted mark may reach.
constexpr int32_t kMarkSlack = 4;
// How far in from the view's edges the bar is kept.
constexpr int32_t kBarInset = 40;
// How far in from the view's edges selected cells count as visible.
constexpr int32_t kVisibleCellsInset = 10;

int32_t Nearest(double v) { return RoundHalfDownToInt(v); }

double Distance(SBarPoint a, SBarPoint b) { return std::hypot(b.x - a.x, b.y - a.y); }

// Distance from p to the segment a-b.
double SegmentDistance(SBarPoint p, SBarPoint a, SBarPoint b)
{
    // Projects p onto the line and clamps to the segment. For a (0,0), b (10,0) and p (12,3), t is
    // 1.2, clamped to 1, and the distance is that from (12,3) to (10,0), about 3.6. Coinciding
    // ends give t = 0 and thus the distance to a.
    const double dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
    double t = len2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    return Distance(p, SBarPoint{a.x + t * dx, a.y + t * dy});
}

} // namespace

CScaleTool::CScaleTool(CImgImportView* view) : CCellSelectTool(view, kScaleToolId)
{
    SetToolCursor(kScaleCursor, true);
    // 40 pixels in from the bottom-left corner of the window, or at the
    // selected cells.
    PixPoint corner{0, 0};
    if (m_cellView && m_cellView->IsWindow()) {
        const CRect client = m_cellView->GetClientRect();
        corner = m_cellView->ViewToImagePoint(PixPoint{client.left + 40, client.bottom - 40});
    }
    // PlaceBar leaves the bar alone when no selected cell qualifies, so it needs a valid position
    // first.
    SetBarStart(corner.x, corner.y, true);
    PlaceBar();
}

// Requests a repaint of the bar's area, so the bar does not linger on screen once the tool is
// gone.
CScaleTool::~CScaleTool() { InvalidateBar(); }

double CScaleTool::BarLength() const { return Distance(m_start, m_end); }

// Needs a non-null m_cellView, which the callers check. The offsets keep their fractions; rounding
// waits until drawing.
SBarPoint CScaleTool::ToView(SBarPoint p) const
{
    const PixPoint origin = m_cellView->ImageToViewPoint(PixPoint{0, 0});
    return SBarPoint{origin.x + m_cellView->ImageToViewLengthF(p.x), origin.y + m_cellView->ImageToViewLengthF(p.y)};
}

// The style, and with it the width, follows from the length on screen, so the region changes with
// the zoom as well as with the ends.
std::array<SBarPoint, 4> CScaleTool::BarRegion() const
{
    const SBarPoint a = ToView(m_start), b = ToView(m_end);
    return BarQuad(a, b, BarHalfWidth(BarStyleFor(Distance(a, b))));
}

void CScaleTool::InvalidateBar() const
{
    if (!m_cellView || !m_cellView->IsWindow())
        return;
    // The region's box, with room for the marks blitted square at its edge.
    const std::array<SBarPoint, 4> quad = BarRegion();
    double left = quad[0].x, top = quad[0].y, right = left, bottom = top;
    for (const SBarPoint& p : quad) {
        left = std::min(left, p.x);
        top = std::min(top, p.y);
        right = std::max(right, p.x);
        bottom = std::max(bottom, p.y);
    }
    // Rounds outwards before adding the slack: a region from 10.3 to 20.2 becomes 6 to 25.
    const RECT r{int32_t(std::floor(left)) - kMarkSlack, int32_t(std::floor(top)) - kMarkSlack,
                 int32_t(std::ceil(right)) + kMarkSlack, int32_t(std::ceil(bottom)) + kMarkSlack};
    m_cellView->InvalidateRect(&r, FALSE);
}

// Moves the start to (x, y) and gives the bar the length of the current common scale, either
// straight up or in its present direction.
void CScaleTool::SetBarStart(double x, double y, bool upright)
{
    InvalidateBar();
    const double length = m_cellView ? m_cellView->GetShapesList().CommonScale() : 0;
    const double old = BarLength();
    // y grows downwards, so subtracting puts the end above the start. A bar of no length has no
    // direction to keep and is set upright too.
    if (upright || old == 0) {
        m_end = SBarPoint{x, y - length};
    } else {
        // Must run before m_start changes, as the direction comes from the old ends. A bar from
        // (0,0) to (3,-4) with new length 10 ends at (x + 6, y - 8).
        m_end = SBarPoint{x + (m_end.x - m_start.x) / old * length, y + (m_end.y - m_start.y) / old * length};
    }
    m_start = SBarPoint{x, y};
    // A scale of 0 would make the ends coincide; one pixel apart, the bar keeps a direction and
    // can still be drawn and grabbed.
    if (m_end.x == m_start.x && m_end.y == m_start.y)
        m_end.y = m_start.y + 1;
    InvalidateBar();
}

void CScaleTool::FitBarLength()
{
    const double length = m_cellView ? m_cellView->GetShapesList().CommonScale() : 0;
    // The tolerance ignores rounding noise, so an unchanged scale causes no needless repaint.
    if (std::fabs(BarLength() - length) > 1e-9)
        SetBarStart(m_start.x, m_start.y, false);
}

void CScaleTool::PlaceBar(uint16_t flags)
{
    // Ctrl alone leaves the bar where it is. Any Ctrl that gets past this line comes with Shift,
    // which selects the bottom of the cells instead of the baseline.
    if (!m_cellView || ((flags & kToolCtrl) && !(flags & kToolShift)))
        return;
    const CShapesList& shapes = m_cellView->GetShapesList();
    // The parts of the selected cells inside the view, 10 pixels in.
    bool visibleOnly = false;
    PixRect visible{};
    if (m_cellView->IsWindow()) {
        const CRect client = m_cellView->GetClientRect();
        const PixPoint a = m_cellView->ViewToImagePoint(
            PixPoint{client.left + kVisibleCellsInset, client.top + kVisibleCellsInset});
        const PixPoint b = m_cellView->ViewToImagePoint(
            PixPoint{client.right - kVisibleCellsInset, client.bottom - kVisibleCellsInset});
        visible = PixRect{a.x, a.y, b.x, b.y};
        // In a window too small for the insets this rectangle is empty or inverted, and the
        // selected cells are then taken whole.
        visibleOnly = visible.right > visible.left && visible.bottom > visible.top;
    }
    bool any = false;
    PixRect box{};
    double baseline = 0;
    // Cells are numbered from 1.
    for (int32_t i = 1; i <= shapes.GetCount(); ++i) {
        if (!shapes.IsCellSelected(i))
            continue;
        const CShapesInfo* cell = shapes.GetCell(i);
        PixRect part = cell->GetRect();
        if (visibleOnly && !IntersectPixRect(cell->GetRect(), visible, part))
            continue;
        box = any ? UnionPixRect(box, part) : part;
        // Takes the lowest baseline of the cells that count. It is not clipped, unlike the box,
        // which holds only visible parts.
        baseline = any ? std::max(baseline, cell->baseline) : cell->baseline;
        any = true;
    }
    if (!any)
        return;
    const bool bottom = (flags & kToolCtrl) && (flags & kToolShift);
    SetBarStart(box.left, bottom ? box.bottom : baseline, true);
}

void CScaleTool::KeepBarVisible()
{
    if (!m_cellView || !m_cellView->IsWindow())
        return;
    const CRect client = m_cellView->GetClientRect();
    const RECT clientRect{client.left, client.top, client.right, client.bottom};
    if (QuadMeetsRect(BarRegion(), clientRect))
        InvalidateBar();
    // The part of the image the view shows, program-wide, as last seen.
    static PixRect lastSeen{};
    static int32_t lastZoom = 0;
    const PixPoint seenFrom = m_cellView->ClientToZoomed(PixPoint{client.left, client.top});
    const PixRect seen{seenFrom.x, seenFrom.y, seenFrom.x + client.Width(), seenFrom.y + client.Height()};
    // Goes on only when the view has scrolled, resized or zoomed since the last call, and not
    // during a press, when the bar would slip from under the pointer.
    if (m_pressed || (seen == lastSeen && m_cellView->GetZoom() == lastZoom))
        return;
    lastSeen = seen;
    lastZoom = m_cellView->GetZoom();
    const RECT inner{client.left + kBarInset, client.top + kBarInset, client.right - kBarInset,
                     client.bottom - kBarInset};
    // A bar still in sight stays put, unless m_movedOnce tells that this method moved it before.
    // From then on it follows each change of view, until the user drags its start or its body.
    if (QuadMeetsRect(BarRegion(), inner) && !m_movedOnce)
        return;
    // Brings the start to the inset bottom-left corner; both ends shift by the same amount, so
    // length and direction stay.
    const PixPoint corner = m_cellView->ViewToImagePoint(PixPoint{inner.left, inner.bottom});
    const double dx = corner.x - m_start.x, dy = corner.y - m_start.y;
    InvalidateBar();
    m_start = SBarPoint{m_start.x + dx, m_start.y + dy};
    m_end = SBarPoint{m_end.x + dx, m_end.y + dy};
    InvalidateBar();
    m_movedOnce = 1;
}

// Returns 1 for the start, 2 for the end, 3 for the body between them and 0 for a miss.
int32_t CScaleTool::BarPartAt(const PixPoint& point) const
{
    if (!m_cellView)
        return 0;
    const SBarPoint p = ToView(SBarPoint{double(point.x), double(point.y)});
    const SBarPoint a = ToView(m_start), b = ToView(m_end);
    // Measured in view pixels, so the grab area does not shrink with the zoom. Around 100 it
    // covers 95 up to, but not including, 106.
    auto near = [&p](SBarPoint c) { return p.x >= c.x - 5 && p.x < c.x + 6 && p.y >= c.y - 5 && p.y < c.y + 6; };
    // The ends are tried before the body, which would match there too; where they overlap, the
    // start wins.
    if (near(a))
        return 1;
    if (near(b))
        return 2;
    return SegmentDistance(p, a, b) <= 5 ? 3 : 0;
}

int32_t CScaleTool::SelectionModeFromFlags(uint16_t flags)
{
    // Ctrl is tested first and gives the same mode as no key, even together with Shift or Alt,
    // because PlaceBar reads the Ctrl combinations for its own purpose.
    if (flags & kToolCtrl)
        return 0;
    if (flags & kToolShift)
        return 1;
    if (flags & kToolAlt)
        return 2;
    return 0;
}

void CScaleTool::SelectInRect(const PixRect& rect, int32_t mode)
{
    const CShapesList& shapes = m_cellView->GetShapesList();
    // Remembers the selection so that the bar moves only if the base call really changed it. That
    // call must leave the number of cells as it was, since the list is indexed by cell afterwards.
    std::vector<bool> before;
    for (int32_t i = 1; i <= shapes.GetCount(); ++i)
        before.push_back(shapes.IsCellSelected(i));
    CCellSelectTool::SelectInRect(rect, mode);
    for (int32_t i = 1; i <= shapes.GetCount(); ++i)
        if (before[size_t(i - 1)] != shapes.IsCellSelected(i)) {
            // Uses the keys held at the press, not those at the release.
            PlaceBar(uint16_t(m_downFlags));
            break;
        }
}

void CScaleTool::UpdateCursor()
{
    // During a press the part grabbed decides, even when the pointer has run ahead of the bar.
    const int32_t part = m_pressed ? m_barPart : BarPartAt(m_currentPoint);
    if (part == 1 || part == 2)
        SetToolCursor(kBarEndCursor, true);
    else if (part == 3)
        SetToolCursor(kBarCursor, true);
    else
        SetToolCursor(kScaleCursor, true);
}

void CScaleTool::OnButtonDown(uint16_t flags, const PixPoint& point)
{
    if (m_pressed || !m_cellView)
        return;
    m_barPart = BarPartAt(point);
    if (m_barPart == 0) {
        CCellSelectTool::OnButtonDown(flags, point);
        return;
    }
    // Calls CStEditTool directly, bypassing CCellSelectTool, so that dragging the bar starts no
    // cell selection.
    CStEditTool::OnButtonDown(flags, point);
    m_pressStart = m_start;
    m_pressEnd = m_end;
    m_pressPointer = point;
    // Created before any SetScale call, because Cancel relies on its Undo to bring back the scale
    // of the press.
    m_pending = std::make_unique<CShapesInfoOperation>(m_cellView);
    // Stays 0 until ApplyBarLength runs, so a mere click or a drag of the whole bar adds no undo
    // step.
    m_pendingUsed = 0;
}

void CScaleTool::ApplyBarLength()
{
    // The scale is kept to hundredths: a length of 12.346 becomes 12.35.
    const double scale = RoundHalfDown(BarLength() * 100) * 0.01;
    m_cellView->SetScale(scale, false);
    m_pendingUsed = 1;
}

void CScaleTool::OnMouseMove(uint16_t flags, const PixPoint& point)
{
    if (!m_pressed || m_barPart == 0 || !m_cellView) {
        CCellSelectTool::OnMouseMove(flags, point);
        if (!m_pressed)
            UpdateCursor();
        return;
    }
    m_currentPoint = point;
    m_currentFlags = flags;
    const SAppOptions* options = SAppOptions::Current();
    // Shift reverses the option: with VerticalScaleBar on, it frees the angle, and with it off, it
    // locks the bar to an axis.
    const bool lock = (options && options->VerticalScaleBar != 0) != ((flags & kToolShift) != 0);
    InvalidateBar();
    const SBarPoint p{double(point.x), double(point.y)};
    if (m_barPart != 2)
        m_movedOnce = 0;
    // Moving the body leaves the scale alone. Offsets are taken from the press rather than the
    // last move, so no error builds up.
    if (m_barPart == 3) {
        const double dx = point.x - m_pressPointer.x, dy = point.y - m_pressPointer.y;
        m_start = SBarPoint{m_pressStart.x + dx, m_pressStart.y + dy};
        m_end = SBarPoint{m_pressEnd.x + dx, m_pressEnd.y + dy};
        InvalidateBar();
        return;
    }
    SBarPoint& moved = m_barPart == 1 ? m_start : m_end;
    SBarPoint& other = m_barPart == 1 ? m_end : m_start;
    moved = p;
    if (lock) {
        // Locks to the axis with the larger difference. The dragged end stays under the pointer
        // and the other gives way: with the other at (0,0) and the pointer at (3,-40), the other
        // moves to (3,0).
        if (std::fabs(other.y - moved.y) >= std::fabs(other.x - moved.x))
            other.x = moved.x;
        else
            other.y = moved.y;
    }
    if (m_end.x == m_start.x && m_end.y == m_start.y)
        m_end.y = m_start.y + 1;
    InvalidateBar();
    ApplyBarLength();
}

void CScaleTool::OnButtonUp(uint16_t flags, const PixPoint& point)
{
    if (m_barPart == 0 || !m_pressed) {
        CCellSelectTool::OnButtonUp(flags, point);
        return;
    }
    CStEditTool::OnButtonUp(flags, point);
    m_barPart = 0;
    if (m_pendingUsed && m_pending && m_cellView) {
        // release gives up the pointer to the view, so the reset below frees only an operation
        // that was not handed over.
        m_cellView->AddUndoOperation(m_pending.release());
        m_cellView->SetModified(true);
    }
    m_pending.reset();
    m_pendingUsed = 0;
}

void CScaleTool::Cancel()
{
    if (m_barPart == 0) {
        CCellSelectTool::Cancel();
        return;
    }
    CStEditTool::Cancel();
    m_barPart = 0;
    if (m_pendingUsed && m_pending) {
        // The scale goes back to what it was at the press.
        m_pending->Undo();
        // Undo restores the scale but not the bar, whose ends are put back separately.
        InvalidateBar();
        m_start = m_pressStart;
        m_end = m_pressEnd;
        InvalidateBar();
    }
    m_pending.reset();
    m_pendingUsed = 0;
}

void CScaleTool::DrawBar(CDrawCanvas& canvas) const
{
    if (!m_cellView)
        return;
    const SBarPoint a = ToView(m_start), b = ToView(m_end);
    const double d = Distance(a, b);
    // Coinciding ends would cause a division by zero in the unit vector.
    if (d == 0)
        return;
    const SBarStyle style = BarStyleFor(d);
    const double ux = (b.x - a.x) / d, uy = (b.y - a.y) / d;
    // The normal on the tick side.
    const double nx = -uy, ny = ux;
    // Turns a distance along the bar and one across it into whole view pixels, so the drawing
    // below works the same at any angle.
    auto at = [&](double along, double across) {
        return POINT{Nearest(a.x + ux * along + nx * across), Nearest(a.y + uy * along + ny * across)};
    };
    // Body: a strip on each side, the two alternating band by band.
    const int32_t bands = std::max(style.bands, 1);
    for (int32_t band = 0; band < bands; ++band) {
        // With a length of 70 and 7 bands, band 2 runs from 20 to 30. Neighbouring bands compute
        // their shared edge alike and leave no gap.
        const double from = d * band / bands, to = d * (band + 1) / bands;
        for (int side = 0; side < 2; ++side) {
            const bool dark = ((band + side) % 2) == 0;
            const double across = side == 0 ? kStripWidth : -kStripWidth;
            const POINT corners[4] = {at(from, 0), at(to, 0), at(to, across), at(from, across)};
            canvas.SelectNewBrush(dark ? kStripDark : kStripLight);
            // The pen matches the brush, so no outline of another colour is left selected.
            canvas.SelectNewPen(dark ? kStripDark : kStripLight);
            canvas.BeginPath();
            canvas.MoveTo(corners[0].x, corners[0].y);
            for (int k = 1; k < 4; ++k)
                canvas.LineTo(corners[k].x, corners[k].y);
            canvas.LineTo(corners[0].x, corners[0].y);
            canvas.FillPath();
        }
    }
    // Ticks from the segment outwards, with a square marker at each; the
    // long ones at 0, 7 (the glyph height: the scale is 10/7 of it) and 10.
    HBITMAP markers = ScaleBarMarkers();
    for (int32_t tenth = 0; tenth <= 10; ++tenth) {
        if (!style.tickAt[tenth])
            continue;
        const bool isLong = tenth == 0 || tenth == 7 || tenth == 10;
        const double along = d * tenth / 10;
        const POINT base = at(along, 0);
        const POINT tip = at(along, isLong ? kLongTick : kShortTick);
        canvas.DrawSmoothLine(base.x, base.y, tip.x, tip.y, kTickColour, 100);
        if (markers) {
            const int32_t side = isLong ? kLongTickSquare : kShortTickSquare;
            // In the marker bitmap the short square lies right after the long one, hence the
            // source column.
            canvas.BlitBitmap(markers, base.x - side / 2, base.y - side / 2, side, side, isLong ? 0 : kLongTickSquare,
                              kSquareMarkRow, kRopMarkers);
        }
    }
    // End marks beside the bar on the other side.
    if (style.markSize > 0 && markers) {
        // Negative, thus opposite the ticks: a mark of size 8 is centred at -(4.5 + 4 + 1) = -9.5,
        // one pixel clear of the strip.
        const double across = -(kStripWidth + style.markSize / 2.0 + 1);
        for (int32_t tenth = 0; tenth <= 10; ++tenth) {
            if (!style.markAt[tenth])
                continue;
            const POINT centre = at(d * tenth / 10, across);
            // The marks of a style lie side by side in one row of the bitmap, a slot for each
            // tenth: at size 8, tenth 7 is copied from column 56.
            canvas.BlitBitmap(markers, centre.x - style.markSize / 2, centre.y - style.markSize / 2, style.markSize,
                              style.markSize, tenth * style.markSize, style.markRow, kRopMarkers);
        }
    }
}
