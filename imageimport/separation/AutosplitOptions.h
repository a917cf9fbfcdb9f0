#pragma once
// The parameters of shape separation ("Autosplit" settings), in their stored
// order, and the separation methods.
#include <cstdint>

#include "pixmap/ThresholdSettings.h"

enum SeparationMethod : int32_t
{
    kSeparateTableWithBorders = 1,
    kSeparateTableWithoutBorders = 2,
    kSeparateBookSimple = 3,
    kSeparateBookSmart = 4,
};

struct AutosplitOptions
{
    int32_t smartSplit = 1;        // "SmartSplit": merge pieces after the areas method
    int32_t skipNoise = 1;         // "SkipNoise": erase spots below noiseArea first
    int32_t noiseArea = 16;        // "NoiseArea": smallest spot kept, in pixels
    int32_t mergeCells = 1;        // "MergeCells": merge overlapping cells
    int32_t intersectionArea = 50; // "IntersectionArea": % of the smaller cell's area
    int32_t mergeUnderlaying = 1;  // "MergeUnderlaying": merge stacked cells of a row
    int32_t underlayingArea = 50;  // "UnderlayingArea": % of the narrower cell's width
    int32_t createBaselines = 1;   // "CreateBaselines": baselines from the image
    int32_t method = kSeparateBookSmart; // "Method"
    int32_t threshold = 50;        // "Threshold", 0 to 100
    int32_t thresholdMode = kThresholdLuminosity; // "ThrMode"
    uint32_t thresholdColor = 0;   // "ThrColor", 0x00BBGGRR
    int32_t adjustScale = 0;       // "AdjustScale": invert the mask before separating

    // The threshold record of the three threshold fields.
    ThresholdSettings Threshold() const;
    // The smallest spot a separator keeps: noiseArea when skipping noise, else 1.
    int32_t MinimumSpotArea() const;
    // Values read from the settings made usable (a noise area below 1 becomes 1).
    void Sanitize();
};

// The "Autosplit" key names, in the order of the fields.
extern const char* const kAutosplitKeys[13];
