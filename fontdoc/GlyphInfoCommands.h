#pragma once
// The Glyph menu commands of a font window that rename glyphs, give them
// Unicode values, re-encode the font and rework the glyph metrics, and
// Tools > Shift and Edit > Find Glyph.
#include <cstdint>

class CCmdUI;
class CFontDocument;

constexpr uint32_t kCmdShiftGlyphs = 40510;
constexpr uint32_t kCmdClearNames = 40540;
constexpr uint32_t kCmdClearUnicode = 40541;
constexpr uint32_t kCmdAssignUnicode = 40543;
constexpr uint32_t kCmdGenerateUnicode = 40544;
constexpr uint32_t kCmdGenerateNames = 40545;
constexpr uint32_t kCmdGenerateMetrics = 40546;
constexpr uint32_t kCmdAdjustSidebearings = 40547;
constexpr uint32_t kCmdAdjustWidth = 40548;
constexpr uint32_t kCmdCopyMetrics = 40549;
constexpr uint32_t kCmdPasteMetrics = 40550;

bool IsGlyphInfoCommand(uint32_t command);
// Builds the command's action over the document's font and runs it; false
// for a command that is not one of these.
bool RunGlyphInfoCommand(CFontDocument& document, uint32_t command);
// Enables the command; false for a command that is not one of these.
bool UpdateGlyphInfoCommand(CCmdUI& ui);
