#pragma once
// The root of the tools that a zoom view drives: registered with the view,
// told where the pointer is (zoomed-image coordinates), and asked to draw
// their transient feedback over the image.
#include <cstdint>

#include "editing/zoom/CZoomViewGeometry.h"

class CZoomView;
class CDrawCanvas;

class CViewTool
{
public:
    // Registers the tool with the view (when one is given).
    CViewTool(CZoomView* view, int32_t kindBits);
    CViewTool(const CViewTool&) = delete;
    CViewTool& operator=(const CViewTool&) = delete;

    // 1. Draws the feedback (on the canvas, or on the view's window).
    virtual void DrawFeedback(int mode, CDrawCanvas* canvas);
    // 2. Drawn under the feedback while the view paints.
    virtual void PaintUnderlay(CDrawCanvas& canvas);
    // 3. Changes the position: hook, set, hook.
    virtual void MoveTo(const PixPoint& point, uint16_t flags);
    // 4. MoveTo when the point or the flags differ.
    virtual void TrackTo(const PixPoint& point, uint16_t flags);
    // 5. The view's zoom changed.
    virtual void OnZoomChanged();
    // 6.
    virtual bool PointDiffers(const PixPoint& point, uint16_t flags);
    // 7. The view hides the system cursor while an enabled tool answers true.
    virtual bool HidesCursor();
    // 8.
    virtual bool IsFeedbackVisible();
    // 9.
    virtual void PaintFeedback(CDrawCanvas& canvas);
    // 10. Called before and after the position changes.
    virtual void OnPointChange();
    // 11.
    virtual int32_t SnapCoordinate(int32_t value);
    // 12. True when the position or the flags changed.
    virtual bool SetPoint(const PixPoint& point, uint16_t flags);
    // 13. Leaves the view's list.
    virtual ~CViewTool();

    CZoomView* GetView() const { return m_view; }
    int32_t GetKindBits() const { return m_kindBits; }
    PixPoint GetLastPoint() const { return {m_lastX, m_lastY}; }
    uint16_t GetKeyFlags() const { return m_keyFlags; }
    // The view forgets its tools before it goes.
    void DetachView() { m_view = nullptr; }

protected:
    int32_t m_lastX = kNoPointCoordinate;
    int32_t m_lastY = kNoPointCoordinate;
    uint16_t m_keyFlags = 0;
    CZoomView* m_view = nullptr;
    int32_t m_kindBits = 0;
};
