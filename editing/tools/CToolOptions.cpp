/*
 * Holds plain process-wide values behind getters and setters; the two switches are stored as 0 or
 * 1, so any non-zero argument reads back as 1.
 */
#include "editing/tools/CToolOptions.h"

namespace {
int32_t s_fillInterior = 0;
int32_t s_antialiased = 0;
double s_scale = 0.0;
} // namespace

int32_t GetToolFillInterior() { return s_fillInterior; }
void SetToolFillInterior(int32_t on) { s_fillInterior = on ? 1 : 0; }
int32_t GetToolAntialiased() { return s_antialiased; }
void SetToolAntialiased(int32_t on) { s_antialiased = on ? 1 : 0; }
double GetToolScale() { return s_scale; }
void SetToolScale(double scale) { s_scale = scale; }

void ResetToolOptions()
{
    s_fillInterior = 0;
    s_antialiased = 0;
    s_scale = 0.0;
    SetToolTolerance(10);
}
