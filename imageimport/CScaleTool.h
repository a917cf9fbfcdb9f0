#pragma once
// The Scale tool of the image window: a bar over the image as long as the
// cells' common scale. Dragging an end sets a new scale (one undo step),
// dragging the bar moves it; elsewhere the tool selects cells as the Cell
// Select tool does, without handles and without making cells.
#include <cstdint>
#include <memory>

#include "imageimport/CCellSelectTool.h"
#include "imageimport/ScaleBarArt.h"

class CDrawCanvas;
class CShapesInfoOperation;

class CScaleTool : public CCellSelectTool
{
public:
    explicit CScaleTool(CImgImportView* view);
    ~CScaleTool() override;

    void OnButtonDown(uint16_t flags, const PixPoint& point) override;
    void OnButtonUp(uint16_t flags, const PixPoint& point) override;
    void OnMouseMove(uint16_t flags, const PixPoint& point) override;
    void Cancel() override;
    bool ShowsActiveCell() override { return false; }
    int32_t SelectionModeFromFlags(uint16_t flags) override;
    void SelectInRect(const PixRect& rect, int32_t mode) override;
    void UpdateCursor() override;

    // The bar starts at (x, y); upright (or from a zero-length bar) it
    // points up, otherwise it keeps its direction, at the common scale's length.
    void SetBarStart(double x, double y, bool upright);
    // Makes the bar as long as the common scale again.
    void FitBarLength();
    // Puts the bar at the left of the selected cells, on their lowest
    // baseline (the bottom of their box with Ctrl and Shift); Ctrl alone keeps it.
    void PlaceBar(uint16_t flags = 0);
    // 1 the start, 2 the end, 3 the bar, 0 none (measured in view pixels).
    int32_t BarPartAt(const PixPoint& point) const;
    void DrawBar(CDrawCanvas& canvas) const;
    // The view was scrolled, zoomed or resized: the bar is repainted, and
    // when it left the inner part of the view (40 pixels in), or was brought
    // back before, it moves to start at that part's bottom-left corner.
    void KeepBarVisible();
    // The quadrilateral around the bar in view pixels.
    std::array<SBarPoint, 4> BarRegion() const;

    SBarPoint GetBarStart() const { return m_start; }
    SBarPoint GetBarEnd() const { return m_end; }
    double BarLength() const;

private:
    void ApplyBarLength();
    void InvalidateBar() const;
    SBarPoint ToView(SBarPoint image) const;

    SBarPoint m_start;
    SBarPoint m_end;
    std::unique_ptr<CShapesInfoOperation> m_pending;
    int32_t m_pendingUsed = 0;
    int32_t m_barPart = 0;
    SBarPoint m_pressStart;
    SBarPoint m_pressEnd;
    PixPoint m_pressPointer{0, 0};
    int32_t m_movedOnce = 0;
};
