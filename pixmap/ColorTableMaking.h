#pragma once
// Finding or making the colour table of a set of colours.
#include <cstdint>

#include "pixmap/RGBAColor.h"


// The standard table of the depth when it holds exactly these colours (grey
// kind first), otherwise a table holding them. Tables made here are kept in a
// process-wide store, shared between equal requests and freed at exit: the
// caller never frees the result. Null for depth 1 and depths above 8; depth 0
// skips the standard tables. Without colours a new table of n unset entries
// is made for the caller to fill.
PixColorTable* FindOrMakeColorTable(const uint32_t* colours, int16_t n, int16_t depth);

// Writes red, green, blue, 0 into entry index limited to 0..count - 1; answers the index used.
int SetColorTableEntryClamped(PixColorTable* table, int index, const uint8_t rgb[3]);
