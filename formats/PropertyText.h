#pragma once
// Small pieces of the property text form shared by the font model and the
// text formats, beside the writers the font model has (WriteIntProperty,
// WriteStringProperty, WriteRegistryProperty, WriteSlantProperty,
// ParseIntValue in bmpfont/CPropertiesList.h).
#include <cstdint>
#include <string>
#include <vector>

class CPropertiesList;

// The text on one line: each run of line breaks (CR, LF) becomes a blank.
std::string SingleLineText(const std::string& text);
// The lines of a text, split at CR, LF or CR LF (one empty line for an
// empty text).
std::vector<std::string> SplitTextLines(const std::string& text);

// Appends the text as a new line; nothing for null or empty text.
void AppendPropertyLine(CPropertiesList& list, const char* text);
// SPACING-style values: 8 "P", 16 "M", 32 "C"; anything else writes nothing.
void WriteSpacingProperty(CPropertiesList& list, const char* name, int32_t spacing);

// One code-page coverage table: its OS/2 code-page range bit (0xFFFF none)
// and the Unicode value of each of its 256 codes.
struct SCodePageCoverage
{
    uint16_t rangeBit;
    uint32_t unicodes[256];
};
// The tables 0 to 27: Windows 1252, 1250, 1251, 1253 to 1258, Mac Roman,
// KOI8-R, ISO 8859-2, 437, EBCDIC 500, 737, 775, 850, 852, 855, 857, 860,
// 861, 863, 865, 866, 869, EBCDIC 875 and the symbol mapping; null otherwise.
const SCodePageCoverage* GetCodePageCoverageTable(int32_t index);
