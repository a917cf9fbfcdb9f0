/*
 * Carries four brush settings between the current drawing brush and the application profile, and
 * holds one callback for a brushes panel. Loading happens once, until ResetDrawingStateLoaded
 * clears the flag; saving writes on each call.
 */
#include "editing/tools/DrawingState.h"

#include "editing/tools/CDrawBrush.h"
#include "platform/CWinApp.h"

namespace {

constexpr const char* kSection = "DrawingState";
bool sLoaded = false;

std::function<void()>& PanelNotifier()
{
    static std::function<void()> notifier;
    return notifier;
}

} // namespace

void LoadDrawingState()
{
    CWinApp* app = AfxGetApp();
    if (sLoaded || !app)
        return;
    // Set only once an application object exists, so a call made too early does not use up the one
    // load.
    sLoaded = true;
    CDrawBrush& brush = CurrentDrawBrush();
    brush.SetHFactor(app->GetProfileInt(kSection, "BrushHFactor", 100));
    brush.SetRotation(app->GetProfileInt(kSection, "BrushRotateDegree", 0));
    brush.SetSize(app->GetProfileInt(kSection, "BrushSize", 10));
    brush.SetHardness(app->GetProfileInt(kSection, "BrushHardness", 50));
}

void SaveDrawingState()
{
    CWinApp* app = AfxGetApp();
    if (!app)
        return;
    const CDrawBrush& brush = CurrentDrawBrush();
    app->WriteProfileInt(kSection, "BrushHFactor", brush.GetHFactor());
    app->WriteProfileInt(kSection, "BrushRotateDegree", brush.GetRotation());
    app->WriteProfileInt(kSection, "BrushSize", brush.GetSize());
    app->WriteProfileInt(kSection, "BrushHardness", brush.GetHardness());
}

void ResetDrawingStateLoaded() { sLoaded = false; }

void NotifyBrushesPanel()
{
    // Calling an empty std::function throws, so without a notifier this does nothing.
    if (PanelNotifier())
        PanelNotifier()();
}

void SetBrushesPanelNotifier(std::function<void()> notifier) { PanelNotifier() = std::move(notifier); }
