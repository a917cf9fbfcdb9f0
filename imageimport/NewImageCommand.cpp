#include "imageimport/NewImageCommand.h"

#include <new>
#include <vector>

#include <QImage>

#include "bmpfont/ColorTableArray.h"
#include "core/Errors.h"
#include "editing/view/CEditViewSelection.h"
#include "imageimport/CImgImportDocument.h"
#include "imageimport/CNewImageDlg.h"
#include "pixmap/CPixMap.h"
#include "pixmap/RGBAColor.h"
#include "platform/Clipboard.h"
#include "platform/GDI.h"

std::unique_ptr<CPixMap> ClipboardBitmap()
{
    if (!IsClipboardFormatAvailable(CF_BITMAP))
        return nullptr;
    std::vector<uint8_t> bytes;
    if (!GetClipboardData(CF_BITMAP, bytes) || bytes.empty() || bytes.size() > 0x7FFFFFFFu)
        return nullptr;
    QImage decoded;
    if (!decoded.loadFromData(bytes.data(), int(bytes.size()), "PNG") || decoded.isNull())
        return nullptr;
    HBITMAP bitmap = CreateBitmapFromImage(decoded.convertToFormat(QImage::Format_ARGB32));
    if (!bitmap)
        return nullptr;
    std::unique_ptr<CPixMap> pixmap(NewPixMapFromBitmap(bitmap));
    ::DeleteObject(bitmap);
    return pixmap;
}

CPixMap* MakeNewImage(uint32_t width, uint32_t height, int32_t depth, int32_t tableIndex, const CPixMap* clipboard)
{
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
    if (!image || image->IsEmpty()) {
        delete image;
        ThrowNilPointer();
    }
    image->EraseToWhite();
    if (clipboard && !clipboard->IsEmpty()) {
        if (clipboard->Width() == image->Width() && clipboard->Height() == image->Height())
            image->CopyConvertedFrom(*clipboard, RGBAColor(0xFFFFFFFFu));
        else
            clipboard->ScaleInto(*image, 1, 0);
    }
    return image;
}

CImgImportDocument* RunNewImageCommand()
{
    CNewImageDlg dialog;
    std::unique_ptr<CPixMap> clipboard = ClipboardBitmap();
    if (clipboard && !clipboard->IsEmpty()) {
        dialog.m_clipboardAvailable = 1;
        dialog.m_clipboardWidth = uint32_t(clipboard->Width());
        dialog.m_clipboardHeight = uint32_t(clipboard->Height());
        dialog.m_newWidth = dialog.m_clipboardWidth;
        dialog.m_newHeight = dialog.m_clipboardHeight;
    }
    if (dialog.DoModal() != IDOK)
        return nullptr;
    CPixMap* image = MakeNewImage(dialog.m_newWidth, dialog.m_newHeight, dialog.Depth(), dialog.ColorTableIndex(),
                                  dialog.m_useClipboard ? clipboard.get() : nullptr);
    return new CImgImportDocument(image, nullptr, 1, nullptr, 0);
}
