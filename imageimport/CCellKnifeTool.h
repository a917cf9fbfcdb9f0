#pragma once
// The Cell Knife tool of the image window: an open polyline drawn across
// cells cuts them into their pieces, as one undo step.
#include "editing/tools/CPolygonTool.h"

class CImgImportView;

class CCellKnifeTool : public CPolygonTool
{
public:
    explicit CCellKnifeTool(CImgImportView* view);

    // The polyline stays open: no closing segment back to the start.
    void DrawRubberBand(CDrawCanvas& canvas, const PixPoint& anchor, const PixPoint& current,
                        const PixPoint& start) override;
    void ApplyPolygon(CContour& vertices, uint16_t flags) override;

private:
    CImgImportView* m_cellView = nullptr;
};
