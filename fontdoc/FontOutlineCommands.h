#pragma once
// The outline-layer commands of a font window (Trace Bitmap, Rasterize,
// Fill, Clear Outline), Clear Bitmap and Blend: which id runs which action over the
// document's font, and when each is enabled.
#include <cstdint>

class CCmdUI;
class CFontDocument;

constexpr uint32_t kCmdClearBitmap = 40511;
constexpr uint32_t kCmdRasterizeOutline = 40512;
constexpr uint32_t kCmdFillOutline = 40513;
constexpr uint32_t kCmdClearOutline = 40516;

bool IsFontOutlineCommand(uint32_t command);
// True when the glyphs the outline commands would work on have an outline.
bool FontSelectionHasOutline(CFontDocument& document);
// Runs the command; false for an id that is not one of these.
bool RunFontOutlineCommand(CFontDocument& document, uint32_t command);
// Sets the enabled state of one of these commands; false for other ids.
bool UpdateFontOutlineCommand(CFontDocument& document, CCmdUI& ui);
