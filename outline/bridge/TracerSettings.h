#pragma once
// Where the smooth tracer's settings live: the options' "Tracer" section,
// which the application reaches through these hooks.
#include <functional>

#include "outline/bridge/STracingOptions.h"

struct STracerSettingsHooks
{
    std::function<STracingOptions()> load;
    std::function<void(const STracingOptions&)> store;
};
STracerSettingsHooks& TracerSettingsHooks();

// The "Tracer" settings; their defaults when no options record is wired.
STracingOptions CurrentTracerSettings();
void StoreTracerSettings(const STracingOptions& options);
