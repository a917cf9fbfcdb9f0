// The cells of the image-import view through the clipboard (the "Pixmarque
// Separated Cells" form) and by drops on font windows; EPS data on the
// clipboard pasted as pixels.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "core/AppServices.h"
#include "core/CCmdUI.h"
#include "fontdoc/CFontDocument.h"
#include "fontviews/CFontView.h"
#include "imageimport/CEPSConverter.h"
#include "imageimport/CImageFileConverter.h"
#include "imageimport/CImgImportView.h"
#include "imageimport/CNewImageDimDlg.h"
#include "imageimport/CShapesInfo.h"
#include "imageimport/EPSClipboard.h"
#include "imageimport/PlaceIntoFont.h"
#include "imageimport/separation/SeparationStream.h"
#include "outline/bridge/COutlineContour.h"
#include "pixmap/CPixMap.h"
#include "platform/Clipboard.h"
#include "ui/windows/UiMessages.h"

namespace {

// Moves cells and EPS artwork in and out of the image-import view. Copy and Cut gather the
// selected cells in a temporary list, turn it into bytes and hand those to the clipboard under one
// registered format; Paste reverses this and cuts the cells to the current image. When no cells
// are offered, Paste tries EPS data and then the base view. A drop on a font window runs through
// OnCellDragInfo to PlaceCellsIntoFont, which writes glyphs into that window's document.
// Registering the same format name again returns the same number, so it need not be stored.
UINT SeparatedCellsFormat() { return RegisterClipboardFormat(kSeparatedCellsFormat); }

// Puts the cells on the clipboard; false when it did not take them.
bool PutCellsOnClipboard(const CShapesList& list)
{
    // An empty result ends here, before the clipboard is opened, so its present contents survive.
    const std::vector<uint8_t> bytes = SeparatedCellsToBytes(list);
    if (bytes.empty() || !::OpenClipboard())
        return false;
    // The clipboard has to be emptied before new data is set, so the old contents are gone even
    // when SetClipboardData then fails. The result is kept in a variable because the clipboard
    // must be closed on either outcome.
    const bool put = ::EmptyClipboard() && ::SetClipboardData(SeparatedCellsFormat(), bytes.data(), bytes.size());
    ::CloseClipboard();
    return put;
}

void ReportClipboardRefusal() { ShowImageWindowMessage("The cells could not be put on the clipboard.", true); }

// The editable view pastes these before EPS data.
bool ClipboardHasPixels()
{
    return IsClipboardFormatAvailable(CF_BITMAP) || IsClipboardFormatAvailable(RegisterClipboardFormat("CPixMap Data"));
}

// The part of a cell inside the image (its mask cut to it); false when
// nothing of it is inside.
bool ClipCellToImage(CShapesInfo& cell, const PixRect& image)
{
    // In an image 100 pixels wide, a cell from x 90 to 120 is cut to 90 to 100, and one starting
    // at 150 is refused.
    PixRect inside;
    if (!IntersectPixRect(cell.GetRect(), image, inside))
        return false;
    if (inside == cell.GetRect())
        return true;
    cell.SetBounds(inside);
    if (cell.mask) {
        cell.mask->CropTo(inside);
        if (cell.mask->IsEmpty())
            cell.DropMask();
    }
    return true;
}

} // namespace

void CImgImportView::Copy()
{
    if (!IsCellToolActive()) {
        CEditableZoomView::Copy();
        return;
    }
    CShapesList copied(false);
    CopySelectedCells(copied);
    if (!copied.IsEmpty() && !PutCellsOnClipboard(copied))
        ReportClipboardRefusal();
}

void CImgImportView::Cut()
{
    if (!IsCellToolActive()) {
        CEditableZoomView::Cut();
        return;
    }
    // The cells go only once the clipboard holds them.
    CShapesList copied(false);
    CopySelectedCells(copied);
    if (copied.IsEmpty())
        return;
    if (!PutCellsOnClipboard(copied)) {
        ReportClipboardRefusal();
        return;
    }
    DeleteSelectedCells(true);
}

void CImgImportView::Paste()
{
    const UINT format = SeparatedCellsFormat();
    if (!IsClipboardFormatAvailable(format)) {
        // PasteEPS also returns true after showing an error message, which keeps the base paste
        // from running after it.
        if (!PasteEPS())
            CEditableZoomView::Paste();
        return;
    }
    std::vector<uint8_t> bytes;
    if (!GetClipboardData(format, bytes) || bytes.empty()) {
        CEditableZoomView::Paste();
        return;
    }
    CShapesList pasted(false);
    // The bytes are read into a separate list, so damaged data leaves the view's cells and undo
    // history alone.
    if (SeparatedCellsFromBytes(bytes.data(), bytes.size(), pasted) != 0) {
        ShowImageWindowMessage("The cells on the clipboard are damaged.", true);
        return;
    }
    const CPixMap* image = GetImage();
    if (!image || pasted.IsEmpty())
        return;
    PushCellsUndo();
    // Cells keep their image coordinates; what lies outside this image goes.
    while (!pasted.IsEmpty()) {
        // Taking cell 1 each time empties the list from the front, so the cells are appended in
        // their copied order. A cell wholly outside the image is freed by the unique_ptr; release
        // hands a kept one to m_shapes.
        std::unique_ptr<CShapesInfo> cell(pasted.TakeCell(1));
        if (cell && ClipCellToImage(*cell, image->Bounds()))
            m_shapes.AppendCell(cell.release());
    }
    m_shapes.SetModified();
    RefreshScaleTool();
    SetModified(true);
    InvalidateView();
}

bool CImgImportView::PasteEPS()
{
    if (!GetImage() || ClipboardHasPixels() || !ClipboardHasEPS())
        return false;
    const std::string data = ClipboardEPSData();
    int32_t width = 0, height = 0;
    CPixMap* read = nullptr;
    COutlineContour* outline = nullptr;
    // Without a proposed size nothing is rasterised: the image stays null and the unreadable-data
    // message follows.
    const int32_t result =
        ProposedEPSSize(data, width, height) ? RasterizeEPSData(data, width, height, read, outline) : -1;
    std::unique_ptr<CPixMap> image(read);
    delete outline;
    // Tested before the image itself, so that an oversized picture gets the message naming the
    // limit and not the general one.
    if (result == kEPSTooLarge) {
        ShowPictureError(kStrImageWidthLimit, kTextImageWidthLimit, {std::to_string(kEPSLargestSide + 1)});
        return true;
    }
    if (!image || image->IsEmpty()) {
        ShowImageWindowMessage("The PostScript data on the clipboard could not be read.", true);
        return true;
    }
    // At the top left of the visible part of the image.
    PixPoint point{0, 0};
    if (IsWindow())
        point = ViewToImageSize(ClientToZoomed(PixPoint{0, 0}));
    PixRect bounds = image->Bounds();
    AdjustPastePosition(bounds, point);
    PasteImage(*image, point, nullptr);
    SetImageDirty(1);
    return true;
}

void CImgImportView::OnUpdatePaste(CCmdUI* cmdUI)
{
    // Follows the order of Paste: cells first, then EPS when no pixels are present. Both need an
    // open image to land in.
    if (IsClipboardFormatAvailable(SeparatedCellsFormat()) || (!ClipboardHasPixels() && ClipboardHasEPS()))
        cmdUI->Enable(GetImage() != nullptr);
    else
        CEditableZoomView::OnUpdatePaste(cmdUI);
}

// ---------------------------------------------------------------- drops on font windows

LRESULT CImgImportView::OnCellDragInfo(WPARAM query, LPARAM parameter)
{
    if (query != kDragQueryPlaceCells)
        return OnDragGetData(query, parameter);
    // The parameter carries a window pointer. A window that is not a font view gives null here,
    // and the drop places nothing.
    auto* chart = dynamic_cast<CFontView*>(reinterpret_cast<CWnd*>(parameter));
    const int32_t first = chart ? chart->GetDropFirst() : -1;
    CFontDocument* document = chart ? chart->GetDocument() : nullptr;
    if (first < 0 || !document)
        return 0;
    const int32_t placed = PlaceCellsIntoFont(*document, first);
    // The end of the range is included: three glyphs dropped at cell 10 select 10 to 12.
    if (placed > 0)
        chart->SelectCellRange(first, first + placed - 1, false, false, true);
    return placed;
}

int32_t CImgImportView::PlaceCellsIntoFont(CFontDocument& document, int32_t firstCell)
{
    CPixMap* image = GetImage();
    if (!image || firstCell < 0)
        return 0;
    CShapesList placed(false);
    double meanScale = 0;
    // With no cell selected the second argument is true, and the whole table is placed.
    const std::vector<SPlacedCell> records =
        m_shapes.GetPlacementRecords(*image, m_shapes.CountSelected() == 0, firstCell, placed, meanScale);
    if (records.empty() || PlaceRecordsIntoDocument(document, records, *image, SGlyphImportOptions::Load(),
                                                         GetOutline(), GetOutlinePixelsPerEm()) < 0)
        return 0;
    return int32_t(records.size());
}
