#pragma once
// CRuler: the ruler above (horizontal) or at the left (vertical) of a zoom
// view. It numbers image pixels from the view's ruler origin, with labelled
// major ticks and minor ticks whose spacing follows the zoom, and can mark
// one position with an inverted line.
#include <cstdint>

#include "platform/CWnd.h"

class CDrawCanvas;
class CZoomScroller;
class CZoomView;

// No marker on the ruler.
constexpr int32_t kRulerNoMarker = 0x7FFFFFFF;
// Thickness of the rulers and of the panels that carry them.
constexpr int32_t kRulerThickness = 18;

// Tick spacing of a ruler, in image pixels.
struct SRulerSteps
{
    int32_t major = 1;
    int32_t minor = 1;
};

class CRuler : public CWnd
{
public:
    explicit CRuler(bool horizontal);
    ~CRuler() override;

    // ---- virtual operations, in slot order ----
    virtual void DrawLabel(CDrawCanvas& canvas, int32_t x, int32_t y, int32_t value, int32_t horizontal);
    virtual void Paint(CDrawCanvas& canvas);
    // The least distance between labels, in view pixels.
    virtual int32_t GetLabelMargin();

    // Moves the marker line (client coordinate along the ruler, or
    // kRulerNoMarker); the old line is inverted away and the new one drawn.
    void SetMarker(int32_t position);
    int32_t GetMarker() const { return m_marker; }

    void SetScroller(CZoomScroller* scroller) { m_scroller = scroller; }
    CZoomScroller* GetScroller() const { return m_scroller; }
    bool IsHorizontal() const { return m_horizontal != 0; }
    int32_t GetBase() const { return m_base; }
    int32_t GetMajorStep() const { return m_majorStep; }
    int32_t GetMinorStep() const { return m_minorStep; }
    int32_t GetLastZoom() const { return m_lastZoom; }

    // The steps for a zoom code: labels at least margin image pixels apart,
    // on round numbers of the base (1, 2 or 5 times a power of it).
    static SRulerSteps ComputeSteps(int32_t zoom, int32_t base, int32_t margin);

    void OnPaint();

    DECLARE_MESSAGE_MAP()

protected:
    // The view the ruler follows (through its scroller), or null.
    CZoomView* View() const;
    // The client rectangle inside the border line.
    CRect InnerRect(const CRect& client) const;
    CRect MarkerRect(const CRect& inner, int32_t marker) const;
    // Ruler client coordinate <-> view client coordinate along the axis.
    int32_t RulerToViewClient(CZoomView* view, int32_t p) const;
    int32_t ViewClientToRuler(CZoomView* view, int32_t p) const;

    int32_t m_marker = kRulerNoMarker;
    int32_t m_base = 10;
    int32_t m_lastZoom = 0;
    int32_t m_horizontal = 1;
    int32_t m_majorStep = 1;
    int32_t m_minorStep = 1;
    CZoomScroller* m_scroller = nullptr;
};
