#pragma once
// What the font model asks of the global catalogues (glyph-name table, code
// pages, encodings, colour tables), in one place.
#include <cstdint>
#include <string>

class CCodePage;
class CEncoding;
class CColorTable;
struct PixColorTable;

// Glyph names.
// The standard name of a Unicode value ("uni%04X" for values the table lacks).
std::string StandardGlyphName(uint16_t u);
bool IsKnownGlyphName(const char* name);
// The value a name stands for; with parseHex, names the table does not know
// are also read as uniXXXX or a trailing hexadecimal number. 0xFFFF for none.
uint32_t UnicodeOfGlyphName(const char* name, bool parseHex);

// Code pages (1-based indexes into the global list).
int32_t CodePageDefaultIndex();
const CCodePage* CodePageAt(int32_t index); // the default page outside the list
int32_t CodePageIndexOf(const CCodePage* page);
int32_t CodePageIndexByName(const char* name); // default index for unknown names
int32_t CodePageIndexByPclSet(const char* text);
std::string CodePageName(const CCodePage* page);
int32_t CodePageScript(const CCodePage* page);
// A code that the page leaves undefined stands as the private-use value
// kUndefinedCodeBase + code, so that a glyph at such a code keeps its place.
constexpr uint16_t kUndefinedCodeBase = 0xF700;
uint16_t CodePageToUnicode(const CCodePage* page, int32_t code);
int32_t CodePageFromUnicode(const CCodePage* page, uint16_t value);
bool IsUndefinedCodeValue(const CCodePage* page, uint16_t value);

// Macintosh scripts, family ids and Windows charsets.
int32_t FontRandomFondIdForScript(int32_t script);
int32_t FontCharsetForScript(int32_t script);
int32_t FontCharsetForCodePage(const CCodePage* page);
int32_t FontScriptFromFondId(int32_t id);
std::string FontMacScriptName(int32_t script);
const char* FontCodePageNameForCharset(int32_t charset);
int32_t FontScriptForCharset(int32_t charset);
void FontFondIdRange(int32_t script, int32_t& lo, int32_t& hi);
int32_t FontCharsetRow(int32_t charset);
int32_t FontCharsetAtRow(int32_t row);

// Named encodings (1-based indexes into the global list).
int32_t EncodingCount();
const CEncoding* EncodingAt(int32_t index); // null outside 1 .. count
int32_t EncodingIndexByName(const char* name);
std::string EncodingName(const CEncoding* encoding);
int32_t EncodingSize(const CEncoding* encoding);
const char* EncodingGlyphName(const CEncoding* encoding, int32_t position);
bool EncodingHasNames(const CEncoding* encoding);

// Colour tables.
const CColorTable* StandardColorTable(int32_t depth, int32_t index);

// Colour tables of the font: a name, a depth and the pixmap library's table.
CColorTable* NewFontColorTable(const char* name, int32_t depth, int32_t entryCount);
CColorTable* CopyFontColorTable(const CColorTable* table);
void DeleteFontColorTable(CColorTable* table);
std::string FontColorTableName(const CColorTable* table);
int32_t FontColorTableDepth(const CColorTable* table);
PixColorTable* FontColorTableEntries(const CColorTable* table); // null when it has none
int32_t FindStandardColorTableIndex(int32_t depth, const PixColorTable* entries); // 0 when none
bool FontColorTableIsGray(const CColorTable* table);

// Unicode ranges.
struct CUnicodeRange;
void FontUnicodeRangeBounds(const CUnicodeRange* range, int32_t& first, int32_t& last); // 0, -1 for null
// Block k of the built-in OS/2 Unicode-range table: false beyond the table.
bool FontUnicodeRangeBlock(int32_t k, int32_t& bit, uint32_t& first, uint32_t& last);
