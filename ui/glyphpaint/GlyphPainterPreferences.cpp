/*
 * Gives the painters one preferences record, built on first use, and the canvas's smoothing
 * switch.
 */
#include "ui/glyphpaint/GlyphPainterPreferences.h"

#include "ui/canvas/CDrawCanvasPreferences.h"

SGlyphPainterPreferences& GlyphPainterPreferences()
{
    static SGlyphPainterPreferences prefs;
    return prefs;
}

int32_t& SmoothOutlines() { return CanvasSwitches().smoothOutlines; }
