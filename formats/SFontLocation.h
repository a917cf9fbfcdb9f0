#pragma once
// The font-location record lives with the font model.
#include "bmpfont/SFontLocation.h"
