/*
 * Shows the parameter dialog that suits the image's depth and carries out the separation. Run
 * serves two callers, told apart by IsBusy: for the preview it draws the mask into a work pixmap,
 * otherwise it separates into a copy of the cells and takes that over at the end. Both read the
 * stored options, so the dialogs must store their values first.
 */
#include "imageimport/CSeparateShapesImageAction.h"

#include <new>

#include "imageimport/CImgImportView.h"
#include "imageimport/CSeparateShapesDialogs.h"
#include "imageimport/CShapesList.h"
#include "pixmap/CPixMap.h"

CSeparateShapesImageAction::CSeparateShapesImageAction(CImgImportView* view, CImageActionTarget* target,
                                                       CShapesList* shapes)
    : CImageAction(target, 0, 0, 0, 0), m_view(view), m_shapes(shapes)
{
}

int CSeparateShapesImageAction::RunDialog()
{
    // Without a target or an image the answer is 0, the same as for a cancelled dialog.
    const CPixMap* image = m_target ? m_target->GetPixMap() : nullptr;
    if (!image)
        return 0;
    if (image->Depth() == 1) {
        CSeparateShapesDialogBW dialog;
        return dialog.DoModal() == IDOK ? 1 : 0;
    }
    CSeparateShapesDialog dialog(this, nullptr);
    return dialog.DoModal() == IDOK ? 1 : 0;
}

CPixMap* CSeparateShapesImageAction::CreateWorkPixMap(const CPixMap& /*source*/, const PixRect& rect)
{
    if (rect.IsEmpty())
        return nullptr;
    try {
        auto* sample = new CPixMap(rect, 1, nullptr, 0, nullptr, false);
        sample->EraseToWhite();
        return sample;
    } catch (const std::bad_alloc&) {
        // Either kind of failure becomes null, which Run accepts as nothing to draw.
        return nullptr;
    } catch (int16_t) {
        return nullptr;
    }
}

void CSeparateShapesImageAction::Run(CPixMap* pixmap, const CPixMap* source)
{
    if (!pixmap)
        return;
    AutosplitOptions options = LoadAutosplitOptions();
    options.Sanitize();
    if (!IsBusy()) {
        // The call goes from source to pixmap: the constant source is read and its argument is
        // written.
        if (!source)
            return;
        // The same steps as the mask of the real run, over the sample only.
        source->CopyMappedFrom(*pixmap, options.Threshold());
        // Inverted before the spots are removed, so that spots are judged in the final polarity.
        if (options.adjustScale)
            pixmap->Invert();
        if (options.skipNoise)
            RemoveSmallSpots(*pixmap, options.MinimumSpotArea());
        return;
    }
    if (!m_shapes)
        return;
    // Separated aside: a run that throws leaves the cells and the undo list
    // as they were.
    CShapesList separated(false);
    separated.Assign(*m_shapes);
    // Kept even when the run changes nothing, so that GetOutcome can report it.
    m_outcome = RunSeparation(*pixmap, options, separated);
    const bool outlineBaselines = options.createBaselines && m_target->HasOutline() && m_target->GetOutline() &&
                                  m_target->GetPixelsPerEm() > 0;
    if (outlineBaselines)
        separated.CreateGlobalBaselines(*m_target->GetOutline(), m_target->GetPixelsPerEm());
    // A method without a separator changes nothing: no undo step.
    if (!m_outcome.separated && !outlineBaselines)
        return;
    separated.activeCell = 0;
    // The undo record must be taken before Assign, or it would hold the new cells.
    if (m_view)
        m_view->PushCellsUndo();
    m_shapes->Assign(separated);
    m_changedCells = true;
}
