#pragma once
// Colour-table rules shared by the picture readers.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "pixmap/RGBAColor.h"

class CPixMap;

// Puts pure white at index 0 of a palette of opaque 0xAARRGGBB colours: when
// entry 0 is not white, the last white entry (searched from the end down to
// 1) or, failing that, a white entry appended while the palette holds fewer
// than capacity entries trades places with entry 0. Answers the index that
// traded places with 0, 0 when no trade was needed, -1 when the palette has
// no white and no room.
int32_t MoveWhiteToIndexZero(std::vector<uint32_t>& colours, size_t capacity);

// Swaps the values 0 and index of the pixels inside rect (bounds coordinates).
void SwapPixelValues(CPixMap& pixmap, uint32_t index, int32_t left, int32_t top, int32_t right, int32_t bottom);

// A grey table of a depth with white at index 0 (the standard one when installed).
PixColorTable* GrayTableForDepth(int depth);
// The standard colour table of a depth, else the grey one.
PixColorTable* ColorTableForDepth(int depth);
