#pragma once
// The soft brush that the brush, eraser and line tools paint with: an
// ellipse of a size, a hardness, an h-factor (height in percent of the
// width) and a rotation, stamped along a path into an 8-bit coverage mask.
// One program-wide brush, the current brush, is what every painting tool
// uses.
#include <cstdint>

#include "editing/tools/BRUSHPARAMS.h"
#include "outline/engine/Geometry.h"
#include "pixmap/PixRect.h"

class CPixMap;
class CAlphaChannel;

class CDrawBrush
{
public:
    CDrawBrush() = default;
    explicit CDrawBrush(const BRUSHPARAMS& params);
    virtual ~CDrawBrush() = default;

    void SetParams(const BRUSHPARAMS& params);
    BRUSHPARAMS GetParams() const;
    void SetSize(int32_t v) { m_size = v; }
    void SetHardness(int32_t v) { m_hardness = v; }
    void SetHFactor(int32_t v) { m_hFactor = v; }
    void SetRotation(int32_t v) { m_rotateDegree = v; }
    void SetPressure(int32_t v) { m_pressure = v; }
    int32_t GetSize() const { return m_size; }
    int32_t GetHardness() const { return m_hardness; }
    int32_t GetHFactor() const { return m_hFactor; }
    int32_t GetRotation() const { return m_rotateDegree; }
    int32_t GetPressure() const { return m_pressure; }

    // Stamps the brush along a segment into an 8-bit coverage mask, one
    // stamp per pixel of length, of which every stride-th is applied (the
    // counter is the caller's, so the spacing runs on across the segments
    // of one stroke). opacity 0..255; hardEdge paints full coverage up to
    // the rim. changed receives the mask pixels raised (empty when none).
    void StrokeSegment(PixRect& changed, const DPOINT& from, const DPOINT& to, CPixMap& mask, int32_t opacity,
                       bool skipFirst, int32_t& stampCounter, uint8_t hardEdge);
    void Stroke(PixRect& changed, const PixPoint& from, const PixPoint& to, CPixMap& mask, int32_t opacity,
                bool skipFirst, int32_t& stampCounter, uint8_t hardEdge);

    // Pen pressure options and the tablet, as the painting reads them. The
    // tablet record is kept by whoever reads the pen (the main frame).
    struct STabletState
    {
        bool contextOpen = false;
        bool penInUse = false;
        int32_t pressure = 255;
    };
    static STabletState& Tablet();
    // "Wacom"/"Hardness" and "Wacom"/"Diameter" of the options (on when
    // there are no options).
    static bool PressureDrivesHardness();
    static bool PressureDrivesDiameter();

private:
    int32_t m_size = 10;
    int32_t m_hardness = 50;
    int32_t m_hFactor = 100;
    int32_t m_rotateDegree = 0;
    int32_t m_pressure = 255;
};

// The brush tip for previews: a new alpha channel trimmed to its non-zero
// pixels and moved to start at (0, 0); the caller owns it. Throws 'nilP'
// when the tip cannot be made.
CAlphaChannel* CreateBrushTip(int32_t size, int32_t hardness, int32_t hFactor, int32_t rotateDegree,
                              int32_t opacity);

// The current brush.
CDrawBrush& CurrentDrawBrush();

// A brush size changed by delta steps: the step is 1 up to 10, 10 below 100,
// 25 below 200, 50 below 300, else 100; the result is kept within 1..1000.
int32_t NextBrushSize(int32_t size, int32_t delta);
