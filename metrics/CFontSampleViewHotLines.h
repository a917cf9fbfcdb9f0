#pragma once
// The font's vertical metrics as draggable lines of the sample view: the
// baseline of the caret's line, the ascender, descender, caps height and
// x-height. Moving a line changes that metric of the font, with undo.
#include "editing/zoom/CHotLine.h"

class CFontSampleView;

class CFS_HotLine : public CHotLine
{
public:
    CFS_HotLine(CFontSampleView* view, int16_t legend);
    int GetZoom() override;
    void ViewToValue(POINT& point) override;
    void ValueToView(POINT& point) override;
    int IsCtrl(uint16_t) override { return 0; }
    int IsShift(uint16_t) override { return 0; }
    void BeginDrag(POINT point, uint16_t keyFlags) override;
    void EndDrag(POINT point, uint16_t keyFlags) override;
    int GetValue() override;
    void ApplyMove(int32_t delta, int ctrlHeld) override;

protected:
    // The line's position (font pixels, y downward) when not dragged.
    virtual int32_t Position() = 0;
    // The metric kind of the document and the sign of the change.
    virtual int32_t MetricKind() const = 0;
    virtual int32_t MoveSign() const { return -1; }
    CFontSampleView* m_sampleView = nullptr;
};

class CFS_GlyphVOriginLine : public CFS_HotLine
{
public:
    explicit CFS_GlyphVOriginLine(CFontSampleView* view) : CFS_HotLine(view, 6) {}

protected:
    int32_t Position() override;
    int32_t MetricKind() const override { return 0; }
    int32_t MoveSign() const override { return 1; }
};

class CFS_GlyphAscenderLine : public CFS_HotLine
{
public:
    explicit CFS_GlyphAscenderLine(CFontSampleView* view) : CFS_HotLine(view, 1) {}

protected:
    int32_t Position() override;
    int32_t MetricKind() const override { return 1; }
};

class CFS_GlyphDescenderLine : public CFS_HotLine
{
public:
    explicit CFS_GlyphDescenderLine(CFontSampleView* view) : CFS_HotLine(view, 2) {}

protected:
    int32_t Position() override;
    int32_t MetricKind() const override { return 2; }
    int32_t MoveSign() const override { return 1; }
};

class CFS_GlyphCapsHeightLine : public CFS_HotLine
{
public:
    explicit CFS_GlyphCapsHeightLine(CFontSampleView* view) : CFS_HotLine(view, 3) {}

protected:
    int32_t Position() override;
    int32_t MetricKind() const override { return 5; }
};

class CFS_GlyphXHeightLine : public CFS_HotLine
{
public:
    explicit CFS_GlyphXHeightLine(CFontSampleView* view) : CFS_HotLine(view, 0) {}

protected:
    int32_t Position() override;
    int32_t MetricKind() const override { return 6; }
};

class CFSHL_FontMetricsGroup : public CHotLinesGroup
{
public:
    explicit CFSHL_FontMetricsGroup(CFontSampleView* view);
    int IsVisible() override { return 1; }
    void GetColor(uint8_t rgb[3]) override;
};

class CFSHL_GlyphMetricsGroup : public CHotLinesGroup
{
public:
    explicit CFSHL_GlyphMetricsGroup(CFontSampleView* view);
    int IsVisible() override { return 1; }
    void GetColor(uint8_t rgb[3]) override;
};
