#pragma once
// Clicks add vertices, a drag adds them continuously; a double click, or the
// release of a drag, ends the polygon, which goes to ApplyPolygon. The tool
// stays pressed between clicks.
#include "editing/tools/CLineTool.h"
#include "ui/canvas/CContour.h"

// A polygon holds at most this many vertices.
constexpr int32_t kMaxPolygonVertices = 500;

class CPolygonTool : public CLineTool
{
public:
    CPolygonTool(CEditableZoomView* editView, int32_t flags) : CLineTool(editView, flags) {}

    bool ShowsHoverFeedback() override;
    void PaintFeedback(CDrawCanvas& canvas) override;
    void OnButtonDown(uint16_t flags, const PixPoint& point) override;
    void OnButtonUp(uint16_t flags, const PixPoint& point) override;
    void OnDoubleClick(uint16_t flags, const PixPoint& point) override;
    void OnMouseMove(uint16_t flags, const PixPoint& point) override;
    void Cancel() override;

    // ---- operations added, in slot order ----
    // False when the polygon is full or the point repeats the last vertex.
    virtual bool AddVertex(const PixPoint& point);                                                      // 49
    virtual void DrawRubberBand(CDrawCanvas& canvas, const PixPoint& anchor, const PixPoint& current,
                                const PixPoint& start);                                                  // 50
    virtual void ApplyPolygon(CContour& vertices, uint16_t flags);                                       // 51

    CContour& GetVertices() { return m_vertices; }
    PixPoint GetAnchor() const { return m_anchor; }
    PixPoint GetCurrentVertex() const { return m_currentVertex; }
    bool IsAddingByDrag() const { return m_addingByDrag != 0; }

protected:
    PixPoint m_anchor;
    PixPoint m_currentVertex;
    CContour m_vertices;
    int32_t m_addingByDrag = 0;
    int32_t m_checkFirstSegment = 1;
};
