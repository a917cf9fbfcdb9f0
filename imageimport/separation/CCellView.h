#pragma once
// What the shapes list needs of the view that shows its cells: the zoom code
// (for the size of the handles) and repainting a part of the image. The
// image-import view provides it; without a view the list skips both.
#include <cstdint>

#include "pixmap/PixRect.h"

class CCellView
{
public:
    virtual ~CCellView() = default;
    // The view's zoom code: 1 to 16 magnify, negative values reduce, never 0.
    virtual int32_t CellViewZoom() const = 0;
    // Repaints the part of the view that shows the image rectangle.
    virtual void InvalidateCellArea(const PixRect& imageRect) = 0;
};
