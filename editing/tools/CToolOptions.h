#pragma once
// The process-wide values of the tool options panel, read by the tools: shape
// filling, pencil anti-aliasing, fill tolerance and the scale of the
// image-import view's scale tool. They live until the program ends; nothing
// stores them.
#include <cstdint>

// The tolerance (percent, 10 at start) is the one the magic wand uses:
// GetToolTolerance, SetToolTolerance and ToolToleranceLevel (0..128).
#include "editing/view/CEditViewSelection.h"

// Rectangle, ellipse and polygon tools fill their shapes (0 at start).
int32_t GetToolFillInterior();
void SetToolFillInterior(int32_t on);
// The pencil draws anti-aliased lines (0 at start).
int32_t GetToolAntialiased();
void SetToolAntialiased(int32_t on);
// The scale of the image-import view's scale tool (0.0 at start).
double GetToolScale();
void SetToolScale(double scale);
// Every value back to its value at program start (tests).
void ResetToolOptions();
