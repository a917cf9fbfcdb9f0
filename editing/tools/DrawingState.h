#pragma once
// The current brush in the profile section "DrawingState", and the link to
// the Brushes panel that shows it.
#include <functional>

// Reads "BrushHFactor", "BrushRotateDegree", "BrushSize" and
// "BrushHardness" into the current brush, once per process (once an
// application object exists).
void LoadDrawingState();
// Writes the four values back.
void SaveDrawingState();
// Lets LoadDrawingState read again (tests).
void ResetDrawingStateLoaded();

// Makes the Brushes panel show the current brush; the panel installs the
// callback when it is made and removes it when it goes.
void NotifyBrushesPanel();
void SetBrushesPanelNotifier(std::function<void()> notifier);
