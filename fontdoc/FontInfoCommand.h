#pragma once
// Font > Font Info of a font window: the font's records go to the Font Info
// dialog, which the window library installs under kFontInfoDialogName.
#include <cstdint>

#include "fontdoc/SFontInfoSet.h"

class CBmpFont;
class CFontDocument;

constexpr uint32_t kCmdFontInfo = 40553;

// The font's own records in the set (the mask threshold only above 1 bit);
// its naming and style are left as they are.
void SetFontOwnRecords(SFontInfoSet& set, CBmpFont& font);
// The dialog's set for the document's font: every record of the font (the
// mask threshold only above 1 bit), its handler and project place. A font
// listed in a project leaves out the naming and style records unless
// withProjectNames (the project keeps them).
SFontInfoSet FontInfoSetFor(CFontDocument& document, bool withProjectNames);
// Runs the dialog on the page type (-1: the remembered page); nothing
// without a font or without an installed dialog.
void ShowFontInfo(CFontDocument& document, int32_t page);
// Whether the dialog is installed.
bool CanShowFontInfo();
