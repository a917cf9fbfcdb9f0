#pragma once
// The Font menu commands of a font window that copy the font into a new
// window, add it to an open project or take it out of its projects, bring
// its project's window to the top, and make glyphs in the selected cells.
#include <cstdint>

class CCmdUI;
class CFontDocument;

constexpr uint32_t kCmdOpenProjectWindow = 33080;
constexpr uint32_t kCmdDuplicateFont = 40536;
constexpr uint32_t kCmdAddToProject = 40537;
constexpr uint32_t kCmdRemoveFromProject = 40538;
constexpr uint32_t kCmdCreateGlyphs = 40539;

bool IsFontProjectCommand(uint32_t command);
// Runs the command; false for an id that is not one of these.
bool RunFontProjectCommand(CFontDocument& document, uint32_t command);
// Sets the enabled state of one of these commands; false for other ids.
bool UpdateFontProjectCommand(CFontDocument& document, CCmdUI& ui);
// A copy of the document's font in a new window without a file; false when
// no window could be made (the copy is dropped then).
bool DuplicateFont(CFontDocument& document);
