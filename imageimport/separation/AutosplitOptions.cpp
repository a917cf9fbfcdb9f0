/*
 * Derives the threshold record and the spot limit from the separation settings, and names their
 * stored keys.
 */
#include "imageimport/separation/AutosplitOptions.h"

#include "imageimport/CShapesList.h"

const char* const kAutosplitKeys[13] = {
    "SmartSplit", "SkipNoise", "NoiseArea", "MergeCells", "IntersectionArea", "MergeUnderlaying", "UnderlayingArea",
    "CreateBaselines", "Method", "Threshold", "ThrMode", "ThrColor", "AdjustScale",
};

ThresholdSettings AutosplitOptions::Threshold() const
{
    ThresholdSettings s;
    s.level = threshold;
    s.mode = thresholdMode;
    SetThresholdColorRef(s, thresholdColor);
    return s;
}

int32_t AutosplitOptions::MinimumSpotArea() const
{
    return skipNoise ? noiseArea : 1;
}

void AutosplitOptions::Sanitize()
{
    // Must run before MinimumSpotArea is used: its result is later cast to unsigned, where -1
    // would become a huge limit.
    if (noiseArea < 1)
        noiseArea = 1;
}
