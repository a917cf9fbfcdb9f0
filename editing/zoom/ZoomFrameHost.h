#pragma once
// What the glyph and image windows share: an MDI child frame whose only
// child is a zoom scroller hosting the view.
#include <cstdint>

#include "platform/CWnd.h"

class CZoomScroller;

// Creates the frame's scroller over its client area; null when it fails.
CZoomScroller* CreateFrameScroller(CWnd* frame, UINT id);
// The scroller fills the frame's client area (cx, cy; 0, 0 = the client
// size) and lays out its children; nothing while minimised.
void LayOutFrameScroller(CWnd* frame, CZoomScroller* scroller, UINT type, int cx, int cy);
// Destroys and deletes the scroller (which deletes its view) and clears it.
void DestroyFrameScroller(CZoomScroller*& scroller);
// Activation: the main window learns of the active child and the view gets
// the focus; deactivation suspends the view and, when no other child takes
// over, tells the main window that none is active.
void ActivateZoomFrame(CWnd* frame, CZoomScroller* scroller, CWnd* view, BOOL activate, CWnd* activated);
// WM_LOCK_WINDOWS: the frame and its scroller are disabled while locked.
void LockZoomFrame(CWnd* frame, CZoomScroller* scroller, int32_t& locked, WPARAM lock);
