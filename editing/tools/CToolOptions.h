#pragma once
// The process-wide values of the tool options panel, read by the tools: shape
// filling, pencil anti-aliasing, fill tolerance (percent) and the scale of the
// image-import view's scale tool. They live until the program ends.
#include <cstdint>

namespace ToolOptions {
int32_t FillInterior();
void SetFillInterior(int32_t on);
int32_t Antialiased();
void SetAntialiased(int32_t on);
// Percent, 10 at start (shared with the selection's magic wand).
int32_t Tolerance();
void SetTolerance(int32_t percent);
// Tolerance as 0..128 (percent x 128 / 100, truncated).
int16_t ToleranceLevel();
double Scale();
void SetScale(double scale);
// Back to the values at program start (tests).
void Reset();
} // namespace ToolOptions
