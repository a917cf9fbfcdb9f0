/*
 * Runs one whole separation: makes a 1-bit mask of the image, clears small spots from it, lets the
 * chosen method fill the list and has the list finish the cells. The mask must live until the end,
 * since both the separator and FinishSeparation are given it.
 */
#include "imageimport/separation/SeparationRun.h"

#include "imageimport/CShapesList.h"
#include "imageimport/separation/CShapesSeparator.h"
#include "pixmap/CPixMap.h"
#include "pixmap/CPixMapFiller.h"

std::unique_ptr<CPixMap> MakeThresholdMask(const CPixMap& image, const ThresholdSettings& settings, bool invert)
{
    std::unique_ptr<CPixMap> mask;
    // A 1-bit image is taken as it is, so the threshold settings have no effect on it.
    if (image.Depth() == 1) {
        mask = std::make_unique<CPixMap>(image, true);
    } else {
        mask = std::make_unique<CPixMap>(image.Bounds(), 1, nullptr, 0, nullptr, false);
        image.CopyMappedFrom(*mask, settings);
    }
    if (invert)
        mask->Invert();
    return mask;
}

std::unique_ptr<CPixMap> MakeSeparationMask(const CPixMap& image, const AutosplitOptions& options)
{
    // Inversion comes before the spot removal, so spots are judged on the ink the separator will
    // see.
    std::unique_ptr<CPixMap> mask = MakeThresholdMask(image, options.Threshold(), options.adjustScale != 0);
    if (options.skipNoise)
        RemoveSmallSpots(*mask, options.MinimumSpotArea());
    return mask;
}

void RemoveSmallSpots(CPixMap& pixmap, int32_t minimum)
{
    if (pixmap.IsEmpty())
        return;
    CPixMapFiller filler(pixmap, false);
    filler.ClearMarks();
    int32_t x = 0, y = 0;
    // With a minimum of 16, a region of 15 pixels is erased and one of 16 stays.
    while (filler.NextRegion(x, y))
        if (static_cast<uint32_t>(filler.RegionCount()) < static_cast<uint32_t>(minimum))
            filler.EraseRegion(pixmap);
}

SeparationOutcome RunSeparation(const CPixMap& image, const AutosplitOptions& given, CShapesList& list)
{
    // Works on a copy, so the caller's options keep their values.
    AutosplitOptions options = given;
    options.Sanitize();
    SeparationOutcome outcome;
    std::unique_ptr<CPixMap> mask = MakeSeparationMask(image, options);
    list.threshold = options.Threshold();
    list.inverted = options.adjustScale ? 1 : 0;
    std::unique_ptr<CShapesSeparator> separator =
        MakeSeparator(options.method, *mask, list, options.MinimumSpotArea(), options.createBaselines != 0);
    // For an unknown method the list keeps its old cells, as no separator was made to clear them,
    // but it already has the new threshold and inversion.
    if (!separator)
        return outcome;
    outcome.separated = true;
    outcome.result = separator->Separate();
    // Must be read before the reset below destroys the separator.
    outcome.limitReached = separator->LimitReached();
    separator.reset();
    list.FinishSeparation(*mask, options.method == kSeparateBookSmart, outcome.result, options);
    return outcome;
}
