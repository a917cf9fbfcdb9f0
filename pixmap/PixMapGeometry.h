#pragma once
// Free functions of the raster library's geometry and kernels.
#include <cstdint>

#include "pixmap/PixRect.h"

// Moves or sets a rectangle inside an area by a placement 0-10.
void PlaceRect(const PixRect& area, PixRect& rect, int placement);
// Odd widths of one- and two-dimensional Gaussian kernels.
int GaussianKernelWidth(double radius, double sigma);
int GaussianKernelWidth2D(double radius, double sigma);
// One directional grey step over two byte planes of (w + 2) bytes a row with a one-byte border.
void StepTowardNeighbours(int dx, int dy, int direction, int32_t w, int32_t rows, uint8_t* planeA, uint8_t* planeB);
