#pragma once
// A font of the ISO 10646 character set (an X font's registry) has no code
// page of its own: its codes are Unicode values, and the code page its
// naming holds is the program's default until one is chosen.
#include <cstdint>
#include <string>

class CBmpFont;
class CFontNotifications;
class CFormatSpecificInfo;

// The font's character set as its file names it ("ISO10646-1"), when the
// set it is read in is of the ISO 10646 family; empty otherwise.
std::string UnicodeCharsetName(const CFormatSpecificInfo& format);

// What stands in place of the code page of that index for such a font
// ("Unicode (ISO10646-1)"): the default code page, which no one chose;
// empty for other fonts and other code pages.
std::string UnicodeInPlaceOfCodePage(const CFormatSpecificInfo& format, int32_t codePageIndex);

// Re-encodes the font to the code page of that index as
// CBmpFont::ReencodeToCodePage does, taking the font's set to be the one it
// is read in: a font whose set is of the ISO 10646 family (its XLFD name's
// where the program knows that one) keeps its values. The font's properties
// stay as declared.
void ReencodeToCodePageBySet(CBmpFont& font, CFontNotifications* document, int32_t codePageIndex, bool byOrder,
                             bool fillGaps, int32_t source = -1);
