/*
 * Turns a finished polyline of the polygon tool into a cut: the vertices are copied to pixel
 * points and handed to the view, which cuts the cells along them. While drawing, the band is a
 * single segment from the anchor to the pointer.
 */
#include "imageimport/CCellKnifeTool.h"

#include <vector>

#include "imageimport/CImgImportView.h"
#include "ui/canvas/CDrawCanvas.h"

namespace {
constexpr int32_t kKnifeCursor = 330;
} // namespace

CCellKnifeTool::CCellKnifeTool(CImgImportView* view) : CPolygonTool(view, 0), m_cellView(view)
{
    SetToolId(kCellKnifeToolId);
    SetToolCursor(kKnifeCursor, true);
}

void CCellKnifeTool::DrawRubberBand(CDrawCanvas& canvas, const PixPoint& anchor, const PixPoint& current,
                                    const PixPoint&)
{
    const CPoint a = PixelCentre(anchor), c = PixelCentre(current);
    canvas.MoveTo(a.x, a.y);
    canvas.LineTo(c.x, c.y);
}

void CCellKnifeTool::ApplyPolygon(CContour& vertices, uint16_t)
{
    std::vector<PixPoint> line;
    for (int32_t i = 0; i < vertices.m_points.GetCount(); ++i)
        line.push_back(PixPoint{vertices.m_points[i].x, vertices.m_points[i].y});
    if (m_cellView)
        m_cellView->CutCellsAlong(line, true);
    // Emptied even without a view, so that these vertices do not carry over into the next
    // polyline.
    vertices.Empty();
}
