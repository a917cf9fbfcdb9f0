#pragma once
// One separation of an image into the cells of a shapes list: the image is
// reduced to a 1-bit mask (threshold, inversion, spot removal), the chosen
// separator fills the list and the list is finished (merging, reading
// order, baselines, scale). The image window's command runs it with undo.
#include <cstdint>
#include <memory>

#include "imageimport/separation/AutosplitOptions.h"
#include "pixmap/ThresholdSettings.h"

class CPixMap;
class CShapesList;

// The scale last set or computed by a shapes list, shown by the scale tool.
extern double gCurrentCellScale;

// A copy of a 1-bit image, or the image thresholded into a new 1-bit
// pixmap over its bounds; inverted on request.
std::unique_ptr<CPixMap> MakeThresholdMask(const CPixMap& image, const ThresholdSettings& settings, bool invert);
// The mask a separation works on; the preview shows the same one.
std::unique_ptr<CPixMap> MakeSeparationMask(const CPixMap& image, const AutosplitOptions& options);
// Erases every connected spot of fewer pixels than the minimum.
void RemoveSmallSpots(CPixMap& pixmap, int32_t minimum);

struct SeparationOutcome
{
    bool separated = false;    // a separator ran (the method has one)
    int32_t result = 0;        // the separator's answer
    bool limitReached = false; // cells were dropped at the separator's limit
};

// Separates the image into the list with the options.
SeparationOutcome RunSeparation(const CPixMap& image, const AutosplitOptions& options, CShapesList& list);
