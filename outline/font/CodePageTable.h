#pragma once
// The outline library's 28 built-in code pages, each a 257-value table: the
// code page's id (its bit in the OpenType code-page range, or 65535) followed
// by the Unicode values of the codes 0 to 255. A loaded code page of the same
// name replaces a built-in table.
#include <cstdint>

class FONT;

constexpr int32_t kBuiltInCodePages = 28;

// The built-in table of index 0 to 27 (or the loaded page replacing it); null
// outside. Entry c + 1 is the value of code c.
const int32_t* CodePageTable(int32_t index);
// The built-in table itself, never replaced; null outside 0 to 27.
const int32_t* BuiltInCodePageTable(int32_t index);
// The name of a built-in table; null for the four unnamed tables and outside.
const char* BuiltInCodePageName(int32_t index);
// Index of the loaded page for a Windows code-page number, -1 when none.
int32_t FindWindowsCodePage(int32_t number);
// 1 for the 67 control characters U+0000-001F, U+007F-009F, U+2028, U+2029.
int32_t IsControlCode(int32_t value);
// 1 when the given Unicode values (the font's glyph values) cover at least
// percent of the counted characters of built-in page index.
int32_t CodePageCoverage(int32_t index, const int32_t* values, int32_t count, double percent);
