// The sample text exported as a picture (command 33001): laid out at 100 %
// from the unscrolled origin onto a 32-bit bitmap with a 30-pixel border and
// written through the picture writer the application installs.
#include <algorithm>
#include <memory>

#include "bmpfont/CBmpFont.h"
#include "bmpfont/CFontDimensions.h"
#include "core/AppServices.h"
#include "metrics/CFontSampleView.h"
#include "metrics/PreviewExportHooks.h"
#include "pixmap/CPixMap.h"
#include "pixmap/RGBAColor.h"
#include "platform/GDI.h"
#include "ui/canvas/CDrawCanvas.h"

// The hooks live in one function-local static, constructed on the first call. Because a reference
// is returned, whatever the application installs through it is seen by the export methods below.
SPreviewExportHooks& PreviewExportHooks()
{
    static SPreviewExportHooks hooks;
    return hooks;
}

std::unique_ptr<CPixMap> CFontSampleView::RenderPreview()
{
    CBmpFont* font = Font();
    if (!font || !IsWindow())
        return nullptr;
    const int zoom = m_zoom;
    const int32_t scrollX = m_scrollX, scrollY = m_scrollY;
    // Layout and DrawGlyph read zoom and scroll from these members, so the picture is rendered by
    // changing them for a while. Each exit below this point must put the saved values back.
    m_zoom = 5;
    m_scrollX = m_scrollY = 0;
    SIZE size{0, 0};
    Layout(nullptr, &size, nullptr);
    // Content 400 wide gives 430 unless a limit is lower. The limits keep a row of w * 4 bytes
    // within what the pixmap's row field can hold. Without any items the size stays 0 and the
    // picture is 30 by 30.
    const int32_t w = std::min<int32_t>(size.cx + 30, std::min<int32_t>(MaxPixmapWidthForDepth(32), kRowBytesMask / 4));
    const int32_t h = std::min<int32_t>(size.cy + 30, 32000);
    std::unique_ptr<CPixMap> picture;
    const BITMAPINFO info = TopDownInfo32(w, h);
    void* bits = nullptr;
    HBITMAP dib = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (dib && bits)
    {
        HDC memory = ::CreateCompatibleDC(nullptr);
        HGDIOBJ old = ::SelectObject(memory, dib);
        {
            CDrawCanvas canvas;
            canvas.AttachDC(memory);
            const CRect all(0, 0, w, h);
            canvas.FillSolidRect(all, m_background);
            // Second pass over the same items: the first only measured, this one draws those whose
            // ink meets the bitmap.
            Layout(&canvas, nullptr, &all);
        }
        ::SelectObject(memory, old);
        ::DeleteDC(memory);
        // The section's rows, top to bottom, copied into a picture of its own.
        const CPixMap view(PixRect{0, 0, w, h}, 32, nullptr, static_cast<uint16_t>(w * 4), bits, false);
        // The copy has to be made before the section is deleted below, since view merely points at
        // the section's bits.
        picture = std::make_unique<CPixMap>(view, true);
    }
    if (dib)
        DeleteObject(dib);
    m_zoom = zoom;
    m_scrollX = scrollX;
    m_scrollY = scrollY;
    // Both passes overwrote every item's cell with export coordinates, so the items are laid out
    // again for the window's own zoom and scroll.
    Relayout(false);
    return picture;
}

bool CFontSampleView::ExportPreview(const std::filesystem::path& path, uint32_t typeCode)
{
    std::unique_ptr<CPixMap> picture = RenderPreview();
    const SPreviewExportHooks& hooks = PreviewExportHooks();
    // The save hook reports success as 0; a missing picture or hook counts as failure.
    return picture && hooks.save && hooks.save(path, typeCode, *picture) == 0;
}

void CFontSampleView::ExportPreviewCommand()
{
    CBmpFont* font = Font();
    if (!font)
        return;
    std::filesystem::path path = font->GetNaming().FAMILY_NAME + " Preview";
    const SPreviewExportHooks& hooks = PreviewExportHooks();
    if (!hooks.Installed())
        return;
    uint32_t type = hooks.defaultType;
    int32_t flag = 0;
    if (!hooks.askFileName(type, path, flag, this))
        return;
    if (!ExportPreview(path, type))
        ShowMessageBox(0, "The preview could not be written to \"" + path.string() + "\".", kStrCaption,
                       kMbOk | kMbIconStop);
}
