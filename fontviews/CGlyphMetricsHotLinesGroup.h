#pragma once
// The three groups of metric lines of a glyph view: the glyph's advance and
// horizontal origin, its baseline, and the font's vertical metrics. Each is
// visible while the view shows it and takes its colour from the options.
#include "editing/zoom/CHotLine.h"

class CGlyphView;

class CGlyphMetricsHotLinesGroup : public CHotLinesGroup
{
public:
    explicit CGlyphMetricsHotLinesGroup(CGlyphView* view);
    int IsVisible() override;
    void GetColor(uint8_t rgb[3]) override;

private:
    CGlyphView* m_glyphView;
};

class CGlyphBaselineHotLinesGroup : public CHotLinesGroup
{
public:
    explicit CGlyphBaselineHotLinesGroup(CGlyphView* view);
    int IsVisible() override;
    void GetColor(uint8_t rgb[3]) override;

private:
    CGlyphView* m_glyphView;
};

class CFontMetricsHotLinesGroup : public CHotLinesGroup
{
public:
    explicit CFontMetricsHotLinesGroup(CGlyphView* view);
    int IsVisible() override;
    void GetColor(uint8_t rgb[3]) override;

private:
    CGlyphView* m_glyphView;
};

// The red, green and blue bytes of a Win32 colour value.
void ColorRefToRgb(uint32_t colorRef, uint8_t rgb[3]);
