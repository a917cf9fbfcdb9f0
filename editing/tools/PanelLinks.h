#pragma once
// How the editing panels and the colour strip find what they serve: the
// active glyph or image window and its editable view, the main frame's
// floating panel frames, and the colour meter under the pointer.
#include "platform/CWnd.h"

class CEditableZoomView;
class CMDIFrameWnd;
class CTTFrame;

// Panel ids of the main frame's palette and colour info panel frames.
constexpr UINT kPalettePanelId = 1001;
constexpr UINT kColorInfoPanelId = 1002;

// The application's main frame (null without one).
CMDIFrameWnd* GetEditingMainFrame();
// The answer of the main frame's active child to the window-kind query (0 when none).
LRESULT ActiveChildKind();
// Whether the active child is a glyph or image window.
bool IsEditingChildActive();
// The frame of the palette panel (kPalettePanelId) or of the colour info panel; null when none.
CTTFrame* GetPanelFrame(UINT panelId);
// Moves a panel frame with its top left to a screen point, shows it and
// tells the main frame that it is shown.
void ShowPanelFrameAt(UINT panelId, POINT screenPoint);

// The editable view of the active glyph or image window, or null.
CEditableZoomView* FindActiveEditView();
// The palette panel's view when its frame is shown and the pointer is over
// it; else, in an active glyph or image window, its colour strip when the
// pointer is over it; else null.
CWnd* FindColorMeterUnderCursor();

// The palette panel's view (set by the panel while it lives).
void SetPalettePanelView(CWnd* view);
CWnd* GetPalettePanelView();
