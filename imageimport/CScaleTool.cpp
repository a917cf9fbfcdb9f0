#include "imageimport/CScaleTool.h"

#include <algorithm>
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
constexpr COLORREF kBarColour = 0x00000000;
constexpr COLORREF kBarTickColour = 0x000000FF;

double Distance(SBarPoint a, SBarPoint b) { return std::hypot(b.x - a.x, b.y - a.y); }

// Distance from p to the segment a-b.
double SegmentDistance(SBarPoint p, SBarPoint a, SBarPoint b)
{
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
    SetBarStart(corner.x, corner.y, true);
    PlaceBar();
}

CScaleTool::~CScaleTool() { InvalidateBar(); }

double CScaleTool::BarLength() const { return Distance(m_start, m_end); }

SBarPoint CScaleTool::ToView(SBarPoint p) const
{
    const PixPoint origin = m_cellView->ImageToViewPoint(PixPoint{0, 0});
    return SBarPoint{origin.x + m_cellView->ImageToViewLengthF(p.x), origin.y + m_cellView->ImageToViewLengthF(p.y)};
}

void CScaleTool::InvalidateBar() const
{
    if (!m_cellView)
        return;
    const double grow = 12;
    PixRect r{int32_t(std::floor(std::min(m_start.x, m_end.x) - grow)),
              int32_t(std::floor(std::min(m_start.y, m_end.y) - grow)),
              int32_t(std::ceil(std::max(m_start.x, m_end.x) + grow)),
              int32_t(std::ceil(std::max(m_start.y, m_end.y) + grow))};
    m_cellView->InvalidateCellArea(r);
}

void CScaleTool::SetBarStart(double x, double y, bool upright)
{
    InvalidateBar();
    const double length = m_cellView ? m_cellView->GetShapesList().CommonScale() : 0;
    const double old = BarLength();
    if (upright || old == 0) {
        m_end = SBarPoint{x, y - length};
    } else {
        m_end = SBarPoint{x + (m_end.x - m_start.x) / old * length, y + (m_end.y - m_start.y) / old * length};
    }
    m_start = SBarPoint{x, y};
    if (m_end.x == m_start.x && m_end.y == m_start.y)
        m_end.y = m_start.y + 1;
    InvalidateBar();
}

void CScaleTool::FitBarLength()
{
    const double length = m_cellView ? m_cellView->GetShapesList().CommonScale() : 0;
    if (std::fabs(BarLength() - length) > 1e-9)
        SetBarStart(m_start.x, m_start.y, false);
}

void CScaleTool::PlaceBar(uint16_t flags)
{
    if (!m_cellView || ((flags & kToolCtrl) && !(flags & kToolShift)))
        return;
    const CShapesList& shapes = m_cellView->GetShapesList();
    bool any = false;
    PixRect box{};
    double baseline = 0;
    for (int32_t i = 1; i <= shapes.GetCount(); ++i)
        if (shapes.IsCellSelected(i)) {
            const CShapesInfo* cell = shapes.GetCell(i);
            box = any ? UnionPixRect(box, cell->GetRect()) : cell->GetRect();
            baseline = any ? std::max(baseline, cell->baseline) : cell->baseline;
            any = true;
        }
    if (!any)
        return;
    const bool bottom = (flags & kToolCtrl) && (flags & kToolShift);
    SetBarStart(box.left, bottom ? box.bottom : baseline, true);
}

int32_t CScaleTool::BarPartAt(const PixPoint& point) const
{
    if (!m_cellView)
        return 0;
    const SBarPoint p = ToView(SBarPoint{double(point.x), double(point.y)});
    const SBarPoint a = ToView(m_start), b = ToView(m_end);
    auto near = [&p](SBarPoint c) { return p.x >= c.x - 5 && p.x < c.x + 6 && p.y >= c.y - 5 && p.y < c.y + 6; };
    if (near(a))
        return 1;
    if (near(b))
        return 2;
    return SegmentDistance(p, a, b) <= 5 ? 3 : 0;
}

int32_t CScaleTool::SelectionModeFromFlags(uint16_t flags)
{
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
    std::vector<bool> before;
    for (int32_t i = 1; i <= shapes.GetCount(); ++i)
        before.push_back(shapes.IsCellSelected(i));
    CCellSelectTool::SelectInRect(rect, mode);
    for (int32_t i = 1; i <= shapes.GetCount(); ++i)
        if (before[size_t(i - 1)] != shapes.IsCellSelected(i)) {
            PlaceBar(uint16_t(m_downFlags));
            break;
        }
}

void CScaleTool::UpdateCursor()
{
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
    CStEditTool::OnButtonDown(flags, point);
    m_pressStart = m_start;
    m_pressEnd = m_end;
    m_pressPointer = point;
    m_pending = std::make_unique<CShapesInfoOperation>(m_cellView);
    m_pendingUsed = 0;
}

void CScaleTool::ApplyBarLength()
{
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
    const bool lock = (options && options->VerticalScaleBar != 0) != ((flags & kToolShift) != 0);
    InvalidateBar();
    const SBarPoint p{double(point.x), double(point.y)};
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
    if (d == 0)
        return;
    auto round = [](double v) { return int32_t(std::ceil(v - 0.5)); };
    canvas.SelectNewPen(kBarColour);
    canvas.MoveTo(round(a.x), round(a.y));
    canvas.LineTo(round(b.x), round(b.y));
    // Ticks across the bar at the tenths; 7 marks the height above the baseline.
    const double ux = (b.x - a.x) / d, uy = (b.y - a.y) / d;
    for (int tenth = 0; tenth <= 10; ++tenth) {
        const bool ends = tenth == 0 || tenth == 10;
        const bool major = ends || tenth == 7;
        if ((!major && d <= 56) || (!ends && d <= 7 / 0.3))
            continue;
        const double length = major ? 6 : 3;
        const double x = a.x + ux * d * tenth / 10, y = a.y + uy * d * tenth / 10;
        canvas.DrawSmoothLine(round(x), round(y), round(x - uy * length), round(y + ux * length), kBarTickColour, 100);
    }
}
