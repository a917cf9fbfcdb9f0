/*
 * Samples the image pixel under the pointer on press, on moves while pressed and on release, and
 * makes it the view's current colour. The mouse handlers share Pick, and m_pressed decides whether
 * they sample.
 */
#include "editing/tools/CThermometerTool.h"

#include "editing/view/CEditableZoomView.h"
#include "editing/zoom/CColorMeterMixIn.h"
#include "pixmap/CPixMap.h"

CThermometerTool::CThermometerTool(CEditableZoomView* editView, int32_t flags) : CStEditTool(editView, flags)
{
    SetToolId(kThermometerToolId);
    SetToolCursor(kThermometerToolCursor, true);
}

void CThermometerTool::DrawFeedback(int, CDrawCanvas*) {}

void CThermometerTool::Pick(const PixPoint& point)
{
    if (!m_editView)
        return;
    const CPixMap* image = m_editView->GetImage();
    // Opaque white stands when there is no image or the point lies outside it. The right and
    // bottom edges are exclusive: bounds from 0 to 100 accept 99 but not 100.
    uint32_t colour = 0xFFFFFFFFu;
    if (image) {
        const PixRect b = image->Bounds();
        if (point.x >= b.left && point.x < b.right && point.y >= b.top && point.y < b.bottom)
            colour = uint32_t(GetPixelColor(*image, point.x, point.y));
    }
    m_editView->SetCurrentColor(colour, false);
}

void CThermometerTool::OnButtonDown(uint16_t flags, const PixPoint& point)
{
    if (m_pressed)
        return;
    CStEditTool::OnButtonDown(flags, point);
    Pick(point);
}

void CThermometerTool::OnMouseMove(uint16_t flags, const PixPoint& point)
{
    CStEditTool::OnMouseMove(flags, point);
    if (m_pressed)
        Pick(point);
}

void CThermometerTool::OnButtonUp(uint16_t flags, const PixPoint& point)
{
    if (!m_pressed)
        return;
    CStEditTool::OnButtonUp(flags, point);
    Pick(point);
}
