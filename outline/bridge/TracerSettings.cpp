/*
 * Loads and stores the settings through whichever hooks are set, falling back to one shared record
 * in memory for a hook that is empty.
 */
#include "outline/bridge/TracerSettings.h"

namespace {
STracingOptions gUnwiredSettings;
} // namespace

STracerSettingsHooks& TracerSettingsHooks()
{
    static STracerSettingsHooks hooks;
    return hooks;
}

STracingOptions CurrentTracerSettings()
{
    const STracerSettingsHooks& hooks = TracerSettingsHooks();
    return hooks.load ? hooks.load() : gUnwiredSettings;
}

void StoreTracerSettings(const STracingOptions& options)
{
    const STracerSettingsHooks& hooks = TracerSettingsHooks();
    if (hooks.store)
        hooks.store(options);
    else
        gUnwiredSettings = options;
}
