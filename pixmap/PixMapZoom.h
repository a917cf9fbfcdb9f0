#pragma once
// Integer zoom rendering of a pixmap region into a 32-bit destination:
// zoom n >= 2 enlarges by n, -n reduces by n, 1 (and -1) draws 1:1.
#include <cstdint>

#include "pixmap/CPixMap.h"

// Length conversions by a zoom (32-bit products, quotients truncated toward zero).
int32_t ZoomedLength(int32_t sourceLength, int32_t zoom);
int32_t SourceLength(int32_t zoomedLength, int32_t zoom);

// Copies the zoomed source into a 32-bit destination (alpha included, no compositing).
void ZoomPixMapInto(const CPixMap& source, CPixMap& destination32, const int32_t origin[2], int32_t zoom,
                    const PixRect& zoomRect);
// Composites the zoomed source over a 16 x 16 pattern (or over the destination's
// pixels when the pattern is null) inside clip; answers the rectangle drawn.
// The destination must be 32-bit (a display bitmap or any 32-bit pixmap).
PixRect ZoomCompositeIntoDIB(const CPixMap& source, CPixMap& destination32, const int32_t origin[2], int32_t zoom,
                             const PixRect& zoomRect, PixRect clip, const uint32_t* pattern);
// The same for a destination of any depth, through the row reader and writer.
void ZoomCompositeInto(const CPixMap& source, CPixMap& destination, const int32_t origin[2], int32_t zoom,
                       const PixRect& zoomRect, PixRect clip, const uint32_t* pattern);
// Draws a coverage map 1:1 in two colours.
void RenderCoverageInto(const CPixMap& coverage, CPixMap& destination, const int32_t origin[2], const PixRect& rect,
                        PixRect clip, RGBAColor background, RGBAColor foreground);
