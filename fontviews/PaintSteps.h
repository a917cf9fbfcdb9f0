#pragma once
// Names the painter steps of a window's paint in the canvas's call log, so
// that tests see the order of the painters among the canvas operations.
#include "ui/canvas/CDrawCanvas.h"
#include "ui/canvas/CanvasRecorder.h"

inline void NotePaintStep(CDrawCanvas& canvas, const char* name)
{
    if (canvas.m_recorder && canvas.m_recorder->depth == 0)
        canvas.m_recorder->Add(name, {});
}
