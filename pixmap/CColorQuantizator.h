#pragma once
// Interface of a colour quantiser: learn from pixmaps, then build a colour
// table of n entries whose entry 0 is the background colour.
#include <cstdint>

#include "pixmap/RGBAColor.h"

class CPixMap;


class CColorQuantizator
{
public:
    virtual ~CColorQuantizator() = default;
    virtual void LearnFromPixMap(const CPixMap& pixmap, const RGBAColor& background) = 0;
    // A new table (the caller frees it with FreeColorTable).
    virtual PixColorTable* BuildColorTable(int16_t n, int16_t quality, const RGBAColor& background) = 0;
};
