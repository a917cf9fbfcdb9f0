/*
 * Turns what the clipboard holds and what the user enters into a pixmap, and hands that to a new
 * import document. The clipboard is read once, before the dialog opens, so the size it proposes
 * and the pixels used after OK come from the same snapshot. EPS data wins over a bitmap and is
 * rasterised; a bitmap is copied or resampled; without either the image stays white.
 */
#include "imageimport/NewImageCommand.h"

#include <new>
#include <vector>

#include <QImage>

#include "bmpfont/ColorTableArray.h"
#include "core/Errors.h"
#include "imageimport/CImgImportDocument.h"
#include "imageimport/CNewImageDlg.h"
#include "imageimport/EPSClipboard.h"
#include "outline/bridge/COutlineContour.h"
#include "pixmap/CPixMap.h"
#include "pixmap/RGBAColor.h"
#include "platform/Clipboard.h"
#include "platform/GDI.h"
#include "ui/canvas/PixMapDisplay.h"

std::unique_ptr<CPixMap> ClipboardBitmap()
{
    if (!IsClipboardFormatAvailable(CF_BITMAP))
        return nullptr;
    std::vector<uint8_t> bytes;
    // QImage takes the length as an int, so data above 0x7FFFFFFF bytes is refused before the cast
    // below could turn it negative.
    if (!GetClipboardData(CF_BITMAP, bytes) || bytes.empty() || bytes.size() > 0x7FFFFFFFu)
        return nullptr;
    QImage decoded;
    if (!decoded.loadFromData(bytes.data(), int(bytes.size()), "PNG") || decoded.isNull())
        return nullptr;
    HBITMAP bitmap = CreateBitmapFromImage(decoded.convertToFormat(QImage::Format_ARGB32));
    if (!bitmap)
        return nullptr;
    // The bitmap handle is only a step between the QImage and the pixmap; it belongs to this
    // function and is deleted once the pixmap is made.
    std::unique_ptr<CPixMap> pixmap(NewPixMapFromBitmap(bitmap, true, true));
    ::DeleteObject(bitmap);
    return pixmap;
}

CPixMap* MakeNewImage(uint32_t width, uint32_t height, int32_t depth, int32_t tableIndex, const CPixMap* clipboard)
{
    // The table stays null for depths outside 2 to 8 and for an index that names no table.
    PixColorTable* table = nullptr;
    if (depth >= 2 && depth <= 8)
        if (const ColorTableArray* tables = ColorTableArray::Global())
            if (const CColorTable* found = tables->FindTable(depth, tableIndex))
                table = found->entries;
    const PixRect bounds{0, 0, int32_t(width), int32_t(height)};
    CPixMap* image = nullptr;
    try {
        image = new CPixMap(bounds, depth, table, 0, nullptr, false);
    } catch (const std::bad_alloc&) {
        image = nullptr;
    }
    // A failed allocation and an image without pixels end the same way. The delete comes first, as
    // the throw leaves the function.
    if (!image || image->IsEmpty()) {
        delete image;
        ThrowNilPointer();
    }
    image->EraseToWhite();
    if (clipboard && !clipboard->IsEmpty()) {
        // Equal sizes need colour conversion but no resampling, so the pixels are taken over one
        // to one.
        if (clipboard->Width() == image->Width() && clipboard->Height() == image->Height())
            image->CopyConvertedFrom(*clipboard, RGBAColor(0xFFFFFFFFu));
        else
            clipboard->ScaleInto(*image, 1, 0);
    }
    return image;
}

SNewImageSource ClipboardImageSource()
{
    SNewImageSource source;
    std::string eps = ClipboardEPSData();
    int32_t width = 0, height = 0;
    // Returning here leaves the bitmap null, so a source filled by this function never carries
    // both kinds of data.
    if (ProposedEPSSize(eps, width, height)) {
        source.eps = std::move(eps);
        source.width = uint32_t(width);
        source.height = uint32_t(height);
        return source;
    }
    source.bitmap = ClipboardBitmap();
    // An empty pixmap is dropped, as Available() tests the pointer alone and would otherwise offer
    // a size of 0 by 0.
    if (source.bitmap && source.bitmap->IsEmpty())
        source.bitmap.reset();
    if (source.bitmap) {
        source.width = uint32_t(source.bitmap->Width());
        source.height = uint32_t(source.bitmap->Height());
    }
    return source;
}

CPixMap* MakeNewImageFromSource(const SNewImageSource& source, bool useSource, uint32_t width, uint32_t height,
                                int32_t depth, int32_t tableIndex, std::unique_ptr<COutlineContour>& outline,
                                int32_t& companion)
{
    // Both outputs are reset first, so a blank or bitmap image goes out with no outline and
    // companion 1.
    outline.reset();
    companion = 1;
    if (useSource && !source.eps.empty()) {
        CPixMap* image = nullptr;
        COutlineContour* read = nullptr;
        // The depth and table index are not used on this path; they count only when the call falls
        // through to MakeNewImage.
        const int32_t result = RasterizeEPSData(source.eps, int32_t(width), int32_t(height), image, read);
        outline.reset(read);
        if (image && !image->IsEmpty()) {
            companion = result;
            return image;
        }
        // A failed rasterising also gives up its outline, which would match no image. EPS data
        // from ClipboardImageSource comes without a bitmap, so the fallback is then a white image
        // of the chosen size.
        delete image;
        outline.reset();
    }
    return MakeNewImage(width, height, depth, tableIndex, useSource ? source.bitmap.get() : nullptr);
}

CImgImportDocument* RunNewImageCommand()
{
    CNewImageDlg dialog;
    const SNewImageSource source = ClipboardImageSource();
    // Without a source the dialog keeps the sizes it was constructed with.
    if (source.Available()) {
        dialog.m_clipboardAvailable = 1;
        dialog.m_clipboardWidth = source.width;
        dialog.m_clipboardHeight = source.height;
        dialog.m_newWidth = source.width;
        dialog.m_newHeight = source.height;
    }
    if (dialog.DoModal() != IDOK)
        return nullptr;
    std::unique_ptr<COutlineContour> outline;
    int32_t companion = 1;
    CPixMap* image = MakeNewImageFromSource(source, dialog.m_useClipboard != 0, dialog.m_newWidth,
                                            dialog.m_newHeight, dialog.Depth(), dialog.ColorTableIndex(), outline,
                                            companion);
    // The document keeps its own copy of the outline.
    return new CImgImportDocument(image, outline.get(), companion, nullptr, 0);
}
