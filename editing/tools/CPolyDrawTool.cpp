/*
 * Turns the finished vertex list into a coverage mask the size of its bounding box and applies
 * that mask to the canvas in one commit. CPolygonTool runs the gesture and calls ApplyPolygon with
 * the flags it kept; an empty list draws nothing.
 */
#include "editing/tools/CPolyDrawTool.h"

#include <algorithm>
#include <vector>

#include "editing/tools/CToolOptions.h"
#include "editing/view/CCanvasTarget.h"
#include "pixmap/CAlphaChannel.h"

CPolyDrawTool::CPolyDrawTool(CEditableZoomView* editView, int32_t flags) : CPolygonTool(editView, flags)
{
    SetToolId(kPolyToolId);
    SetToolCursor(kPolyToolCursor, true);
}

void CPolyDrawTool::ApplyPolygon(CContour& vertices, uint16_t flags)
{
    if (!m_editView)
        return;
    CBufferedCanvasTarget target(m_editView);
    const int32_t count = vertices.m_points.GetCount();
    if (count > 0) {
        // The bounds from the points themselves: the contour's cache may be
        // older than its last vertices.
        std::vector<PixPoint> points;
        points.reserve(size_t(count));
        PixRect bounds{vertices.m_points[0].x, vertices.m_points[0].y, vertices.m_points[0].x,
                       vertices.m_points[0].y};
        for (int32_t i = 0; i < count; ++i) {
            const PixPoint p{vertices.m_points[i].x, vertices.m_points[i].y};
            points.push_back(p);
            bounds.left = std::min(bounds.left, p.x);
            bounds.top = std::min(bounds.top, p.y);
            bounds.right = std::max(bounds.right, p.x);
            bounds.bottom = std::max(bounds.bottom, p.y);
        }
        // Right and bottom are exclusive, so the box grows by one to hold the last pixels:
        // vertices (2,3) and (5,7) give 2,3 to 6,8, a mask of 4 by 5.
        bounds.right += 1;
        bounds.bottom += 1;
        CAlphaChannel mask(bounds, 0, nullptr, false, false);
        const bool ctrl = (flags & kToolCtrl) != 0;
        const bool fill = GetToolFillInterior() != 0;
        // Equal means outline only: both off, or Ctrl cancelling the option. Otherwise the inside
        // is filled first, which takes three vertices; two still give a line.
        if (fill == ctrl) {
            mask.DrawPolygon(points.data(), count, 255, 0);
        } else {
            if (count >= 3)
                mask.FillPolygon(points.data(), count, 0, 255);
            mask.DrawPolygon(points.data(), count, 255, 0);
        }
        target.ApplyCoverage(mask, bounds);
    }
    target.Commit();
}
