#pragma once
// The program's own window messages that several windows exchange: the
// document-frame messages, the window-kind and window queries and the
// in-process drag protocol. The main frame's numbers are taken from app/.
#include "app/AppShell.h"
#include "app/CTTFrame.h"
#include "platform/PlatformTypes.h"

// Document frames: lock while a modal dialog runs (wParam 1 and the dialog,
// or 0, 0 when it ended), options changed, active child changed.
constexpr UINT WM_LOCK_WINDOWS = kMsgProgressState;          // 0x802
constexpr UINT WM_OPTIONS_CHANGED = 0x40C;
constexpr UINT WM_ACTIVE_CHILD_CHANGED = kMsgChildActivated; // 0x80E
constexpr UINT WM_GET_WINDOW_KIND = kMsgWindowKind;          // 0x80F
constexpr UINT WM_WINDOW_QUERY = kMsgFrameQuery;             // 0x81E

static_assert(WM_LOCK_WINDOWS == 0x802 && WM_ACTIVE_CHILD_CHANGED == 0x80E && WM_GET_WINDOW_KIND == 0x80F &&
              WM_WINDOW_QUERY == 0x81E);

// Answers to WM_GET_WINDOW_KIND.
constexpr LRESULT kWindowKindFontView = kWndKindFontView;       // 5001
constexpr LRESULT kWindowKindProjectList = kWndKindProjectView; // 5002
constexpr LRESULT kWindowKindGlyph = kWndKindGlyph;             // 5003
constexpr LRESULT kWindowKindImage = kWndKindImage;             // 5004
constexpr LRESULT kWindowKindFontFrame = kWndKindFontFrame;     // 5006

// WM_WINDOW_QUERY code asked of the current drop target during a drag.
constexpr WPARAM kQueryDropCopies = 1002;

// The in-process drag protocol (all sent, none posted).
constexpr UINT WM_DRAG_QUERY = 0x4401; // wParam kind, lParam source; answer DRAG_ACCEPT to accept
constexpr UINT WM_DRAG_ENTER = 0x4402; // lParam source
constexpr UINT WM_DRAG_LEAVE = 0x4403; // lParam POINT* in the receiver's client coordinates
constexpr UINT WM_DRAG_MOVE = 0x4404;  // lParam POINT* in the receiver's client coordinates
constexpr UINT WM_DRAG_INFO = 0x4408;  // target to source: wParam query code, lParam argument
constexpr UINT WM_DRAG_DROP = 0x4410;  // wParam kind, lParam payload
constexpr UINT WM_DRAG_TICK = 0x4420;  // every tick of the drag timer
constexpr UINT WM_DRAG_END = 0x4440;   // lParam source

constexpr LRESULT DRAG_ACCEPT = 12345;

// Drag kinds.
constexpr int kDragKindProjectRows = 100;
constexpr int kDragKindGlyphs = 1002;
constexpr int kDragKindCells = 1006;
constexpr int kDragKindSelection = 1007;

// The drag tick timer of a source and its period.
constexpr UINT kDragTimerId = 111;
constexpr UINT kDragTimerPeriod = 150;

// Cursor resources of the drag sources.
constexpr int kCursorDragAccept = 20001;
constexpr int kCursorDragRefuse = 20002;
constexpr int kCursorDragCopy = 20021;
constexpr int kCursorDragLink = 20061;
