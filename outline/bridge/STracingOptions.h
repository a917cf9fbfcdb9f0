#pragma once
// The smooth tracer's settings, in the order of the options' "Tracer" and
// "AutoTracer" sections; the last three fields are the black-and-white
// threshold that maps any bitmap to one bit.
#include <cstdint>

#include "pixmap/ThresholdSettings.h"

struct STracingOptions
{
    int32_t tolerance = 1;       // 1..4
    float curveFit = 1.0f;       // 0.0..5.0
    int32_t straightenAngle = 3; // degrees, 0..10
    int32_t curveDegree = 3;     // not used by the tracer
    int32_t extremePoints = 1;
    int32_t curves = 1;
    int32_t preset = 2; // -1 custom, 0 very tight .. 4 very loose
    int32_t threshold = 50;
    int32_t thresholdMode = kThresholdLuminosity;
    uint32_t thresholdColor = 0; // 0x00BBGGRR

    ThresholdSettings Threshold() const
    {
        ThresholdSettings t;
        t.level = threshold;
        t.mode = thresholdMode;
        t.color[0] = static_cast<uint8_t>(thresholdColor & 0xFF);
        t.color[1] = static_cast<uint8_t>((thresholdColor >> 8) & 0xFF);
        t.color[2] = static_cast<uint8_t>((thresholdColor >> 16) & 0xFF);
        return t;
    }
    void SetThreshold(const ThresholdSettings& t)
    {
        threshold = t.level;
        thresholdMode = t.mode;
        thresholdColor = static_cast<uint32_t>(t.color[0]) | static_cast<uint32_t>(t.color[1]) << 8 |
                         static_cast<uint32_t>(t.color[2]) << 16;
    }
};
