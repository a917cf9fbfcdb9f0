#pragma once
// Reads the painted view back: the colours a zoom view shows inside the
// zoomed pixels of the image's fully transparent pixels (the grid lines at
// their edges left out).
#include <QApplication>
#include <QImage>

#include <set>

#include "editing/view/CEditableZoomView.h"
#include "pixmap/CPixMap.h"

namespace transparency_test
{
inline std::set<uint32_t> ColoursBehindTransparentPixels(CEditableZoomView& view, int* blocks = nullptr)
{
    view.RedrawWindow();
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
    std::set<uint32_t> colours;
    const CPixMap* image = view.GetImage();
    if (!image)
        return colours;
    const QImage& surface = view.GetSurface();
    const PixRect b = image->Bounds();
    int counted = 0;
    for (int32_t y = b.top; y < b.bottom; ++y)
        for (int32_t x = b.left; x < b.right; ++x) {
            if ((image->GetPixel(x, y) >> 24) != 0)
                continue;
            const CRect r = view.ImageToViewRect(PixRect{x, y, x + 1, y + 1});
            if (r.left < 0 || r.top < 0 || r.right > surface.width() || r.bottom > surface.height() ||
                r.Width() < 8)
                continue;
            ++counted;
            for (int vy = r.top + 1; vy < r.bottom - 1; ++vy)
                for (int vx = r.left + 1; vx < r.right - 1; ++vx)
                    colours.insert(surface.pixel(vx, vy) & 0xFFFFFFu);
        }
    if (blocks)
        *blocks = counted;
    return colours;
}
} // namespace transparency_test
