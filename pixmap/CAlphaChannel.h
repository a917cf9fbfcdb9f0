#pragma once
// An 8-bit pixmap of coverage levels 0..255 over the shared alpha grey table.
#include "pixmap/CPixMap.h"


class CAlphaChannel : public CPixMap
{
public:
    CAlphaChannel(const PixRect& bounds, uint16_t rowBytes, const void* pixels, bool copy, bool invert);
    CAlphaChannel(const CPixMap& pixmap, bool fill, bool fromIndexes);
    ~CAlphaChannel() override;

    void InitAlpha(const PixRect& bounds, uint16_t rowBytes, const void* pixels, bool copy, bool invert);
};
