/*
 * Draws draggable guide lines over a view and turns mouse input into value changes. Calls go from
 * the list to its groups and on to their lines; the list keeps the active group, and the group its
 * active line, from a successful press until the release. During a drag the line changes only its
 * own m_dragValue, and EndDrag hands the difference to ApplyMove unless Shift was held at the
 * press. Moves and releases without a press before them are answered with 0.
 */
#include "editing/zoom/CHotLine.h"

#include "app/SAppOptions.h"
#include "editing/zoom/CZoomView.h"
#include "platform/CWnd.h"
#include "ui/canvas/CDrawCanvas.h"
#include "ui/canvas/StSmallLegend.h"

namespace {

constexpr COLORREF kDotGrey = 0x808080;
constexpr int32_t kDotOpacity = 50;

bool InRect(const RECT& r, POINT p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

bool OnePixelLines()
{
    const SAppOptions* options = SAppOptions::Current();
    return options && options->OnePixelWideLine != 0;
}

} // namespace

// Both keys are tested together before either alone, or Shift with Ctrl would get the Shift
// cursor. A vertical line with only Ctrl (0x1000) gives 195, a horizontal one 190.
int HotLineCursorId(bool vertical, uint16_t keyFlags, bool onLine)
{
    if (!onLine)
        return 0;
    const int k = vertical ? 0 : 1;
    const bool shift = (keyFlags & 0x0200) != 0, ctrl = (keyFlags & 0x1000) != 0;
    if (shift && ctrl)
        return kHotLineCursorShiftCtrl[k];
    if (shift)
        return kHotLineCursorShift[k];
    if (ctrl)
        return kHotLineCursorCtrl[k];
    return kHotLineCursorPlain[k];
}

// ---------------------------------------------------------------- CHotLine

CHotLine::CHotLine(CWnd* view, int16_t legendIndex, int32_t vertical)
    : m_view(view), m_vertical(vertical), m_legendIndex(legendIndex)
{
    m_legend = new StSmallLegend(kHotLineLegendCell, kHotLineLegendBitmap, -1);
}

CHotLine::~CHotLine() { delete m_legend; }

int CHotLine::GetZoom() { return 1; }
void CHotLine::ViewToValue(POINT&) {}
void CHotLine::ValueToView(POINT&) {}
void CHotLine::OnDragEnded() {}
int CHotLine::QueryLineFlag(int32_t&) { return 0; }
void CHotLine::OnShiftPress(POINT, uint16_t) {}
void CHotLine::OnPress(POINT, uint16_t) {}

// Half a zoom step is added so that the conversion rounds to the nearest value instead of down.
// With an override that divides by a zoom of 8, x 3 becomes 7 and gives 0, while x 4 becomes 8 and
// gives 1.
int CHotLine::ViewToLineValue(POINT point, uint16_t)
{
    const int zoom = GetZoom();
    if (zoom >= 2) {
        if (m_vertical)
            point.x += zoom / 2;
        else
            point.y += zoom / 2;
    }
    ViewToValue(point);
    return m_vertical ? point.x : point.y;
}

int CHotLine::IsCtrl(uint16_t keyFlags) { return (keyFlags & 0x1000) != 0 ? 1 : 0; }
int CHotLine::IsShift(uint16_t keyFlags) { return (keyFlags & 0x0200) != 0 ? 1 : 0; }

// Start and drag value begin equal, so a press without a move commits a delta of 0. The keys of
// the press hold for the whole drag. With Shift the line doesn't follow the mouse; OnShiftPress
// runs between two invalidations so that the places before and after it are both repainted.
void CHotLine::BeginDrag(POINT point, uint16_t keyFlags)
{
    m_startValue = m_dragValue = GetValue();
    m_dragging = 1;
    m_dragKeys = keyFlags;
    if (IsShift(keyFlags)) {
        Invalidate();
        OnShiftPress(point, keyFlags);
        Invalidate();
    } else {
        OnPress(point, m_dragKeys);
    }
}

void CHotLine::EndDrag(POINT, uint16_t)
{
    // The move is committed while the drag state still stands, because the delta is built from it;
    // OnDragEnded runs once it is cleared. A drag from 20 to 35 passes 15.
    if (!IsShift(m_dragKeys))
        ApplyMove(m_dragValue - m_startValue, IsCtrl(m_dragKeys));
    m_dragging = 0;
    m_dragValue = 0;
    m_dragKeys = 0;
    OnDragEnded();
}

// Zooms up to 2, or the one-pixel setting, give thickness 1; otherwise a zoom of 8 gives 8 / 5 + 1
// = 2. The value goes into both coordinates because ValueToView takes a point, and only the one
// across the line is read back.
int16_t CHotLine::GetViewPosition(int32_t& thickness)
{
    const int zoom = GetZoom();
    thickness = (zoom <= 2 || OnePixelLines()) ? 1 : zoom / 5 + 1;
    const int value = GetValue();
    POINT p{value, value};
    ValueToView(p);
    return static_cast<int16_t>(m_vertical ? p.x : p.y);
}

// The right and bottom edges are exclusive: position 100 with thickness 3 gives 99 to 102. An even
// thickness takes one pixel more, so 2 gives the same band. Inflating adds 2 pixels on both sides.
void CHotLine::GetBandRect(const RECT& clientRect, RECT& rect, int inflate)
{
    int32_t thickness = 1;
    const int32_t p = GetViewPosition(thickness);
    const int32_t low = p - thickness / 2, high = p + thickness / 2 + 1;
    const int32_t grow = inflate ? 2 : 0;
    if (m_vertical)
        rect = RECT{low - grow, clientRect.top, high + grow, clientRect.bottom};
    else
        rect = RECT{clientRect.left, low - grow, clientRect.right, high + grow};
}

void CHotLine::GetLegendRect(const RECT& clientRect, RECT& rect)
{
    int32_t thickness = 1;
    const int32_t p = GetViewPosition(thickness);
    const int32_t x = m_vertical ? p : clientRect.left + kHotLineLegendInset;
    const int32_t y = m_vertical ? clientRect.top + kHotLineLegendInset : p;
    m_legend->GetRectAt(x, y, rect);
}

// The rectangles come from the current position, so a change of place needs one call before it and
// one after it.
void CHotLine::Invalidate()
{
    if (!m_view || !m_view->IsWindow())
        return;
    const CRect client = m_view->GetClientRect();
    RECT band, legend;
    GetBandRect(client, band, 0);
    GetLegendRect(client, legend);
    m_view->InvalidateRect(&band, TRUE);
    m_view->InvalidateRect(&legend, TRUE);
}

void CHotLine::DragTo(POINT point, uint16_t)
{
    if (IsShift(m_dragKeys))
        return;
    Invalidate();
    m_dragValue = ViewToLineValue(point, m_dragKeys);
    Invalidate();
}

void CHotLine::SetCursor(POINT, uint16_t keyFlags, int onLine)
{
    if (m_dragging)
        keyFlags = m_dragKeys;
    m_shownCursorId = HotLineCursorId(m_vertical != 0, keyFlags, onLine != 0);
    if (m_shownCursorId)
        ::SetCursor(LoadViewCursor(m_shownCursorId));
    else
        ::SetCursor(::LoadCursor(nullptr, IDC_ARROW));
}

void CHotLine::Draw(CDrawCanvas& canvas, const uint8_t rgb[3], const RECT& clientRect, const RECT& clipRect,
                    int useBuffer, int parts)
{
    int32_t thickness = 1;
    const int32_t p = GetViewPosition(thickness);
    const int32_t e = p - thickness / 2;
    const COLORREF colour = RGB(rgb[0], rgb[1], rgb[2]);
    if (parts & kHotLinePartLine) {
        if (m_vertical) {
            if (e + thickness >= clipRect.left && e < clipRect.right) {
                if (useBuffer)
                    canvas.BlendDottedVLine(e, clipRect.top, clipRect.bottom, colour, kDotGrey, kDotOpacity);
                else
                    canvas.DrawDottedVLine(e, clipRect.top, clipRect.bottom, colour, kDotGrey, kDotOpacity);
            }
        } else if (e + thickness >= clipRect.top && e < clipRect.bottom) {
            if (useBuffer)
                canvas.BlendDottedHLine(e, clipRect.left, clipRect.right, colour, kDotGrey, kDotOpacity);
            else
                canvas.DrawDottedHLine(e, clipRect.left, clipRect.right, colour, kDotGrey, kDotOpacity);
        }
    }
    // When the clip starts inside the client area, the line part leaves a gap up to the edge. With
    // the clip starting at 20 this draws the piece from 0 to 20, before the legend so that the
    // picture lies on top.
    if (parts & kHotLinePartLegend) {
        if (m_vertical) {
            if (clientRect.top < clipRect.top)
                canvas.DrawDottedVLine(e, clientRect.top, clipRect.top, colour, kDotGrey, kDotOpacity);
            m_legend->Draw(&canvas, clientRect, m_legendIndex, p, clientRect.top + kHotLineLegendInset, SRCCOPY);
        } else {
            if (clientRect.left < clipRect.left)
                canvas.DrawDottedHLine(e, clientRect.left, clipRect.left, colour, kDotGrey, kDotOpacity);
            m_legend->Draw(&canvas, clientRect, m_legendIndex, clientRect.left + kHotLineLegendInset, p, SRCCOPY);
        }
    }
}

// A dragged line is hit wherever the pointer is. The band counts only while a tool is set; without
// one the line can be caught by its legend alone, widened by 2 pixels on both sides across the
// line. The band is tested first and wins where both overlap.
int CHotLine::HitTest(const RECT& clientRect, POINT point)
{
    if (m_dragging)
        return 1;
    RECT r;
    if (m_tool) {
        GetBandRect(clientRect, r, 1);
        if (InRect(r, point))
            return 1;
    }
    GetLegendRect(clientRect, r);
    if (m_vertical) {
        r.left -= 2;
        r.right += 2;
    } else {
        r.top -= 2;
        r.bottom += 2;
    }
    return InRect(r, point) ? 2 : 0;
}

// ---------------------------------------------------------------- CHotLinesGroup

CHotLinesGroup::CHotLinesGroup(CWnd* view) : m_view(view) {}

// The group owns its lines: the array holds bare pointers, so the objects are deleted here before
// the entries go. Indexes run from 1 to GetCount().
CHotLinesGroup::~CHotLinesGroup()
{
    for (int32_t i = GetCount(); i >= 1; --i)
        delete ItemAt(i);
    RemoveItems(GetCount(), 1);
}

// Runs against the order of Draw, so of overlapping lines the one painted last is found first. The
// line is null whenever the answer is 0.
int CHotLinesGroup::HitTest(POINT point, uint16_t, CHotLine*& line)
{
    line = nullptr;
    if (!IsVisible())
        return 0;
    const CRect client = m_view && m_view->IsWindow() ? m_view->GetClientRect() : CRect();
    for (int32_t i = GetCount(); i >= 1; --i) {
        CHotLine* candidate = ItemAt(i);
        const int hit = candidate->HitTest(client, point);
        if (hit) {
            line = candidate;
            return hit;
        }
    }
    return 0;
}

void CHotLinesGroup::Draw(CDrawCanvas& canvas, const RECT& clientRect, const RECT& clipRect, int useBuffer,
                          int parts)
{
    if (!IsVisible())
        return;
    uint8_t rgb[3] = {0, 0, 0};
    GetColor(rgb);
    for (int32_t i = 1; i <= GetCount(); ++i)
        ItemAt(i)->Draw(canvas, rgb, clientRect, clipRect, useBuffer, parts);
}

int CHotLinesGroup::SetCursor(POINT point, uint16_t keyFlags)
{
    if (!IsVisible())
        return 0;
    // The active line sets the cursor even when the pointer has left it, so the drag cursor stays
    // until the release.
    if (m_activeLine) {
        m_activeLine->SetCursor(point, keyFlags, 1);
        return 1;
    }
    CHotLine* line = nullptr;
    if (HitTest(point, keyFlags, line) && line) {
        line->SetCursor(point, keyFlags, 1);
        return 1;
    }
    return 0;
}

void CHotLinesGroup::SetTool(CViewTool* tool)
{
    m_tool = tool;
    for (int32_t i = 1; i <= GetCount(); ++i)
        ItemAt(i)->SetTool(tool);
}

// ---------------------------------------------------------------- CHotLinesList

CHotLinesList::CHotLinesList(CWnd* view) : m_view(view) {}

CHotLinesList::~CHotLinesList()
{
    for (int32_t i = GetCount(); i >= 1; --i)
        delete ItemAt(i);
    RemoveItems(GetCount(), 1);
}

void CHotLinesList::Draw(CDrawCanvas& canvas, const RECT& clientRect, const RECT& clipRect, int useBuffer, int parts)
{
    for (int32_t i = 1; i <= GetCount(); ++i)
        if (ItemAt(i)->IsVisible())
            ItemAt(i)->Draw(canvas, clientRect, clipRect, useBuffer, parts);
}

// The answer 1 means that the cursor has been set here, by a line or as the arrow when a tool is
// set; 0 leaves it to the caller.
int CHotLinesList::SetCursor(POINT point, uint16_t keyFlags)
{
    if (m_activeGroup)
        return m_activeGroup->SetCursor(point, keyFlags);
    for (int32_t i = 1; i <= GetCount(); ++i)
        if (ItemAt(i)->IsVisible() && ItemAt(i)->SetCursor(point, keyFlags) == 1)
            return 1;
    if (m_tool) {
        ::SetCursor(::LoadCursor(nullptr, IDC_ARROW));
        return 1;
    }
    return 0;
}

// The last visible group with a line under the point takes the press. A second press during a drag
// is answered with 1 and changes nothing. The press point is stored for the comparison in EndDrag.
int CHotLinesList::BeginDrag(POINT point, uint16_t keyFlags)
{
    if (m_activeGroup)
        return 1;
    for (int32_t i = GetCount(); i >= 1; --i) {
        CHotLinesGroup* group = ItemAt(i);
        if (!group->IsVisible())
            continue;
        if (!group->m_activeLine) {
            CHotLine* line = nullptr;
            if (group->HitTest(point, keyFlags, line) && line) {
                group->m_activeLine = line;
                line->BeginDrag(point, keyFlags);
            }
        }
        if (group->m_activeLine) {
            m_activeGroup = group;
            m_dragPoint = point;
            return 1;
        }
    }
    return 0;
}

int CHotLinesList::DragTo(POINT point, uint16_t keyFlags)
{
    if (!m_activeGroup)
        return 0;
    m_dragPoint = point;
    if (m_activeGroup->IsVisible() && m_activeGroup->m_activeLine)
        m_activeGroup->m_activeLine->DragTo(point, keyFlags);
    return 1;
}

int CHotLinesList::EndDrag(POINT point, uint16_t keyFlags)
{
    if (!m_activeGroup)
        return 0;
    if (m_activeGroup->IsVisible() && m_activeGroup->m_activeLine) {
        // The line ends where the button is let go; a release where the
        // press was, without a move, stays a click.
        if (point.x != m_dragPoint.x || point.y != m_dragPoint.y)
            m_activeGroup->m_activeLine->DragTo(point, keyFlags);
        // The last DragTo has to come first, because EndDrag commits m_dragValue and then clears
        // it.
        m_activeGroup->m_activeLine->EndDrag(point, keyFlags);
        m_activeGroup->m_activeLine = nullptr;
    }
    m_activeGroup = nullptr;
    return 1;
}

// Reaches the groups and lines present now; CHotLine::HitTest reads the tool to decide whether the
// band can be hit.
void CHotLinesList::SetTool(CViewTool* tool)
{
    m_tool = tool;
    for (int32_t i = 1; i <= GetCount(); ++i)
        ItemAt(i)->SetTool(tool);
}
