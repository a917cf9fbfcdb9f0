#include "imageimport/CSeparateShapesImageAction.h"

#include <new>

#include "imageimport/CSeparateShapesDialogs.h"
#include "imageimport/separation/SeparationRun.h"
#include "pixmap/CPixMap.h"

CSeparateShapesImageAction::CSeparateShapesImageAction(CImageActionTarget* target)
    : CImageAction(target, 0, 0, 0, 0)
{
}

int CSeparateShapesImageAction::RunDialog()
{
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
        return nullptr;
    } catch (int16_t) {
        return nullptr;
    }
}

void CSeparateShapesImageAction::ApplyToPixMap(CPixMap* pixmap, const CPixMap* source)
{
    if (!pixmap || !source)
        return;
    AutosplitOptions options = LoadAutosplitOptions();
    options.Sanitize();
    // The same steps as the mask of the real run, over the sample only.
    source->CopyMappedFrom(*pixmap, options.Threshold());
    if (options.adjustScale)
        pixmap->Invert();
    if (options.skipNoise)
        RemoveSmallSpots(*pixmap, options.MinimumSpotArea());
}
