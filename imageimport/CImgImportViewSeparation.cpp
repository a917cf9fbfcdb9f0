// The separation commands of the image-import view: Separate Shapes, the
// knife's cut, saving and loading the separation info, Place into Font.
#include <memory>

#include "core/AppServices.h"
#include "imageimport/CGlyphImportDialog.h"
#include "imageimport/CImgImportDocument.h"
#include "fontdoc/CFontDocument.h"
#include "imageimport/PlaceIntoFont.h"
#include "imageimport/CImgImportView.h"
#include "imageimport/CSeparateShapesDialogs.h"
#include "imageimport/CSeparateShapesImageAction.h"
#include "imageimport/separation/SeparationStream.h"
#include "pixmap/CPixMap.h"
#include "platform/FileDialogs.h"

namespace
{
// Runs the commands that create, cut, store and use the cells of the image-import view. They work
// on m_shapes, the view's cell list, and after a change redraw the view, refresh the scale tool
// and mark the view modified. Cutting and loading record an undo step before they touch the list,
// while Separate Shapes leaves that to its action object. File names come from a dialog or from a
// chooser function installed beforehand, and an empty path means that nothing is to be done.
constexpr const char* kSeparationFilter = "SEP files (*.sep)|*.sep||";

// The function-local static is built on first use, so a chooser can be installed at any point of
// program start. While it is empty, the file dialogs are used.
SeparationFileChooser& Chooser()
{
    static SeparationFileChooser chooser;
    return chooser;
}

std::filesystem::path ChooseSeparationFile(bool save, const std::string& proposedName)
{
    if (Chooser())
        return Chooser()(save, proposedName);
    if (save) {
        std::filesystem::path path = RunSaveFileDialog(nullptr, "Save As", kSeparationFilter, proposedName);
        // A typed "scan" becomes "scan.sep", while a name that already has an extension, such as
        // "scan.txt", is kept. A path from an installed chooser does not pass through here.
        if (!path.empty() && !path.has_extension())
            path += ".sep";
        return path;
    }
    const std::vector<std::filesystem::path> paths = RunOpenFileDialog(nullptr, "Open", kSeparationFilter, false);
    return paths.empty() ? std::filesystem::path() : paths.front();
}

void ReportSeparationFileError(const char* what, int16_t error)
{
    ShowImageWindowMessage(std::string(what) + " (error " + std::to_string(error) + ").", false);
}
} // namespace

void SetSeparationFileChooser(SeparationFileChooser chooser) { Chooser() = std::move(chooser); }

void CImgImportView::SeparateShapes()
{
    CPixMap* image = GetImage();
    if (!image)
        return;
    // The action asks for the options, draws the dialog's preview and
    // separates the whole image into the cells with one undo step.
    CImageActionTarget target(image, nullptr, HasOutline() ? GetOutline() : nullptr, GetOutlinePixelsPerEm(), 0, 0,
                              0);
    CSeparateShapesImageAction action(this, &target, &m_shapes);
    // When the action ends without changed cells, the view, the current tool and the modified mark
    // all stay as they were.
    if (!action.Execute() || !action.ChangedCells())
        return;
    InvalidateView();
    RefreshScaleTool();
    SetModified(true);
    SelectTool(kCellSelectToolId);
    if (action.GetOutcome().limitReached)
        ShowImageWindowMessage("The separation stopped at 1,000 cells: the rest of the table has no cells.", false);
}

void CImgImportView::CutCellsAlong(const std::vector<PixPoint>& line, bool undo)
{
    const CPixMap* image = GetImage();
    if (!image || line.size() < 2)
        return;
    // With undo false no step is recorded, so a caller that wants the cut to be undoable must have
    // pushed one already. The push comes before CutCells because it has to capture the uncut
    // cells.
    if (undo)
        PushCellsUndo();
    m_shapes.CutCells(line.data(), int32_t(line.size()), *image);
    // Cutting can change the set of cells, so the rows are assigned again before the view is
    // redrawn.
    m_shapes.AssignRows(1);
    InvalidateView();
    RefreshScaleTool();
    SetModified(true);
}

void CImgImportView::SaveSeparationInfo()
{
    if (m_shapes.IsEmpty())
        return;
    std::string name = "Untitled";
    if (m_document)
        m_document->GetDocumentName(name);
    name = std::filesystem::path(name).filename().string();
    // Cuts at the first dot, not the last: "page.v2.tif" proposes "page".
    name = name.substr(0, name.find('.'));
    const std::filesystem::path path = ChooseSeparationFile(true, name);
    if (path.empty())
        return;
    if (const int16_t error = SaveSeparationFile(m_shapes, path))
        ReportSeparationFileError("The separation info could not be saved", error);
}

void CImgImportView::LoadSeparationInfo()
{
    if (!GetImage())
        return;
    const std::filesystem::path path = ChooseSeparationFile(false, {});
    if (path.empty())
        return;
    // Read aside first: a damaged file leaves the cells as they are.
    CShapesList loaded(false);
    if (const int16_t error = LoadSeparationFile(loaded, path)) {
        ReportSeparationFileError("The separation info could not be read", error);
        return;
    }
    // Reached only after a complete read, so a cancelled or failed load adds no undo step.
    PushCellsUndo();
    m_shapes.Assign(loaded);
    InvalidateView();
    RefreshScaleTool();
    SetModified(true);
}

void CImgImportView::PlaceIntoFont()
{
    CPixMap* image = GetImage();
    if (!image)
        return;
    CFontDocGlyphImportDialog dialog;
    const bool anySelected = m_shapes.CountSelected() > 0;
    // With nothing selected, "place all" is the only choice, so it is set and its control
    // disabled. With a selection it starts off but can be switched on.
    dialog.m_placeAll = anySelected ? 0 : 1;
    dialog.m_placeAllEnabled = anySelected ? 1 : 0;
    if (dialog.DoModal() != IDOK)
        return;
    CShapesList placed(false);
    double meanScale = 0;
    const std::vector<SPlacedCell> records =
        m_shapes.GetPlacementRecords(*image, dialog.m_placeAll != 0, -1, placed, meanScale);
    const SGlyphImportOptions options = SGlyphImportOptions::Load();
    CFontDocument* target = dialog.GetTargetDocument();
    // A new font is made only when there is something to put in it. The cancelled flag tells a
    // user's refusal, which ends silently, from a failure, which is reported.
    if (!records.empty() && !target) {
        bool cancelled = false;
        target = MakeNewFontDocument(*image, meanScale, cancelled);
        if (cancelled)
            return;
        if (!target) {
            ShowImageWindowMessage("The new font could not be created.", true);
            return;
        }
    }
    // The target can be null here only when records is empty, and the || then stops before it is
    // dereferenced.
    if (records.empty() || PlaceRecordsIntoDocument(*target, records, *image, options, GetOutline(),
                                                     GetOutlinePixelsPerEm()) < 0)
    {
        ShowImageWindowMessage("No glyphs were placed: the cells hold no pixels.", false);
        return;
    }
    // The font that took the glyphs comes to the front, its first new glyph chosen.
    target->BringToFront();
}
