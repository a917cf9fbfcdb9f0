#pragma once
// The options record's "Tracer" section as the tracer's settings record.
#include "outline/bridge/STracingOptions.h"

struct SAppOptions;

STracingOptions TracerOptionsOf(const SAppOptions& options);
void SetTracerOptions(SAppOptions& options, const STracingOptions& tracing);
// Points the tracer's settings hooks at the record; null takes them away.
void WireTracerSettings(SAppOptions* options);
