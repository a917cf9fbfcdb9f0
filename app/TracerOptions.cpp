/*
 * Copies the tracer settings field by field between the options record and the tracer's own
 * record, and wires the tracer's load and store hooks straight to the options record.
 */
#include "app/TracerOptions.h"

#include "app/SAppOptions.h"
#include "outline/bridge/TracerSettings.h"

STracingOptions TracerOptionsOf(const SAppOptions& o)
{
    STracingOptions t;
    t.tolerance = o.TracerTolerance;
    t.curveFit = o.TracerCurveFit;
    t.straightenAngle = o.TracerStraightenAngle;
    t.curveDegree = o.TracerCurveDegree;
    t.extremePoints = o.TracerExtremePoints;
    t.curves = o.TracerCurves;
    t.preset = o.TracerPresetMode;
    t.threshold = o.TracerThreshold;
    t.thresholdMode = o.TracerThrMode;
    // The colour is signed here and unsigned there; the cast keeps the bits, so -1 becomes
    // 0xFFFFFFFF and SetTracerOptions turns it back into -1.
    t.thresholdColor = static_cast<uint32_t>(o.TracerThrColor);
    return t;
}

void SetTracerOptions(SAppOptions& o, const STracingOptions& t)
{
    o.TracerTolerance = t.tolerance;
    o.TracerCurveFit = t.curveFit;
    o.TracerStraightenAngle = t.straightenAngle;
    o.TracerCurveDegree = t.curveDegree;
    o.TracerExtremePoints = t.extremePoints;
    o.TracerCurves = t.curves;
    o.TracerPresetMode = t.preset;
    o.TracerThreshold = t.threshold;
    o.TracerThrMode = t.thresholdMode;
    o.TracerThrColor = static_cast<int32_t>(t.thresholdColor);
}

void WireTracerSettings(SAppOptions* options)
{
    STracerSettingsHooks& hooks = TracerSettingsHooks();
    if (!options)
    {
        hooks = {};
        return;
    }
    // Both hooks keep the raw pointer and read it at call time, so the record must outlive them or
    // be unwired with null first.
    hooks.load = [options] { return TracerOptionsOf(*options); };
    hooks.store = [options](const STracingOptions& t) { SetTracerOptions(*options, t); };
}
