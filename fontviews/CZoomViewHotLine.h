#pragma once
// The metric lines of the glyph views: hot lines over a zoom view whose
// values are image pixels. Each line stands for one metric of the glyph or
// the font; dragging it with the metrics tool changes that metric through an
// undoable CChangeMetricsOperation.
#include <cstdint>

#include "editing/zoom/CHotLine.h"
#include "pixmap/PixRect.h"

class CGlyphView;

// Metric kinds (as the font model shifts them).
constexpr int32_t kMetricBaseline = 0;
constexpr int32_t kMetricAscent = 1;
constexpr int32_t kMetricDescent = 2;
constexpr int32_t kMetricAdvance = 3;
constexpr int32_t kMetricHOrigin = 4;
constexpr int32_t kMetricCapsHeight = 5;
constexpr int32_t kMetricXHeight = 6;

class CZoomViewHotLine : public CHotLine
{
public:
    CZoomViewHotLine(CGlyphView* view, int16_t legendIndex, int32_t vertical);

    // CHotLine
    int GetZoom() override;
    void ViewToValue(POINT& point) override;
    void ValueToView(POINT& point) override;
    void OnDragEnded() override;
    // The position, or the drag position while the line is dragged.
    int GetValue() override;
    // out = 1 for a vertical line, 0 for a horizontal one; answers 1.
    int QueryLineFlag(int32_t& out) override;
    void ApplyMove(int32_t delta, int ctrlHeld) override { MoveBy(delta, ctrlHeld != 0); }
    void OnShiftPress(POINT point, uint16_t keyFlags) override { SnapToInk(point, keyFlags); }

    // The line's place in image pixels.
    virtual int32_t GetPosition() = 0;
    // The metric the line changes and the value of a move by delta.
    virtual int32_t GetMetricKind() const = 0;
    virtual int32_t ValueForMove(int32_t delta) const = 0;
    // The target of a snap within the ink bounds of the image.
    virtual int32_t SnapTarget(const PixRect& ink) = 0;

    // Records (and applies) the change of a move by delta; nothing for 0.
    void MoveBy(int32_t delta, bool allGlyphs);
    // Moves the line at once to the edge of the image's ink.
    void SnapToInk(POINT point, uint16_t keyFlags);

    CGlyphView* GetGlyphView() const { return m_glyphView; }

protected:
    // The glyph origin, the font's dimensions (0 without a font).
    PixPoint Origin() const;
    int32_t FontAscent() const;
    int32_t FontDescent() const;
    int32_t FontCapsHeight() const;
    int32_t FontXHeight() const;

    CGlyphView* m_glyphView = nullptr;
};

class CGlyphXHeightLine : public CZoomViewHotLine
{
public:
    explicit CGlyphXHeightLine(CGlyphView* view) : CZoomViewHotLine(view, 0, 0) {}
    int32_t GetPosition() override { return Origin().y - FontXHeight(); }
    int32_t GetMetricKind() const override { return kMetricXHeight; }
    int32_t ValueForMove(int32_t d) const override { return -d; }
    int32_t SnapTarget(const PixRect& ink) override { return ink.top; }
};

class CGlyphAscenderLine : public CZoomViewHotLine
{
public:
    explicit CGlyphAscenderLine(CGlyphView* view) : CZoomViewHotLine(view, 1, 0) {}
    int32_t GetPosition() override { return Origin().y - FontAscent(); }
    int32_t GetMetricKind() const override { return kMetricAscent; }
    int32_t ValueForMove(int32_t d) const override { return -d; }
    int32_t SnapTarget(const PixRect& ink) override { return ink.top; }
};

class CGlyphDescenderLine : public CZoomViewHotLine
{
public:
    explicit CGlyphDescenderLine(CGlyphView* view) : CZoomViewHotLine(view, 2, 0) {}
    int32_t GetPosition() override { return Origin().y + FontDescent(); }
    int32_t GetMetricKind() const override { return kMetricDescent; }
    int32_t ValueForMove(int32_t d) const override { return d; }
    int32_t SnapTarget(const PixRect& ink) override { return ink.bottom; }
};

class CGlyphCapsHeightLine : public CZoomViewHotLine
{
public:
    explicit CGlyphCapsHeightLine(CGlyphView* view) : CZoomViewHotLine(view, 3, 0) {}
    int32_t GetPosition() override { return Origin().y - FontCapsHeight(); }
    int32_t GetMetricKind() const override { return kMetricCapsHeight; }
    int32_t ValueForMove(int32_t d) const override { return -d; }
    int32_t SnapTarget(const PixRect& ink) override { return ink.top; }
};

class CGlyphHOriginLine : public CZoomViewHotLine
{
public:
    explicit CGlyphHOriginLine(CGlyphView* view) : CZoomViewHotLine(view, 4, 1) {}
    int32_t GetPosition() override { return Origin().x; }
    int32_t GetMetricKind() const override { return kMetricHOrigin; }
    int32_t ValueForMove(int32_t d) const override { return -d; }
    int32_t SnapTarget(const PixRect& ink) override { return ink.left; }
};

class CGlyphDWidthLine : public CZoomViewHotLine
{
public:
    explicit CGlyphDWidthLine(CGlyphView* view) : CZoomViewHotLine(view, 5, 1) {}
    int32_t GetPosition() override;
    int32_t GetMetricKind() const override { return kMetricAdvance; }
    int32_t ValueForMove(int32_t d) const override { return d; }
    int32_t SnapTarget(const PixRect& ink) override { return ink.right; }
};

class CGlyphVOriginLine : public CZoomViewHotLine
{
public:
    explicit CGlyphVOriginLine(CGlyphView* view) : CZoomViewHotLine(view, 6, 0) {}
    int32_t GetPosition() override { return Origin().y; }
    int32_t GetMetricKind() const override { return kMetricBaseline; }
    int32_t ValueForMove(int32_t d) const override { return d; }
    int32_t SnapTarget(const PixRect& ink) override;
};
