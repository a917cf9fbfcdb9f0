/*
 * Answers the font model's questions by forwarding them to the global catalogues and to the script
 * and charset functions. Each catalogue is fetched through its Global() pointer on use, and a null
 * pointer yields a fallback value instead of a failure. Null pages, encodings and colour tables
 * are likewise turned into neutral results. Code pages get an extra layer: codes that a page
 * leaves undefined are mapped to private-use values and back, so both directions must stay in
 * step.
 */
#include "bmpfont/GlyphNames.h"

#include "sfnt/TTReference.h"

#include <cstdio>
#include <cstring>

#include "bmpfont/CCodePage.h"
#include "bmpfont/CEncodingArray.h"
#include "bmpfont/CNameTable.h"
#include "bmpfont/CUnicodeRangeArray.h"
#include "bmpfont/ColorTableArray.h"
#include "bmpfont/CodePageArray.h"
#include "outline/font/CodePageTable.h"
#include "outline/font/NAMETABLE.h" // ParseUnicodeName
#include "pixmap/RGBAColor.h"
#include "sfnt/TTReference.h"

std::string StandardGlyphName(uint16_t u)
{
    if (CNameTable* table = CNameTable::Global())
        return table->GetGlyphName(u);
    char buf[16];
    // The precision pads to four digits, so 0x41 becomes "uni0041".
    std::snprintf(buf, sizeof buf, "uni%.4X", u);
    return buf;
}

bool IsKnownGlyphName(const char* name)
{
    CNameTable* table = CNameTable::Global();
    return name && table && table->FindName(name) > 0;
}

uint32_t UnicodeOfGlyphName(const char* name, bool parseHex)
{
    if (!name || !*name)
        return 0xFFFF;
    if (CNameTable* table = CNameTable::Global())
    {
        // The catalogue is asked first; the name itself is parsed only when it is not found there
        // and parseHex is set.
        int32_t number = table->FindName(name);
        if (number > 0)
            return table->GetUnicode(number);
    }
    if (!parseHex)
        return 0xFFFF;
    int32_t code = ParseUnicodeName(name);
    // Values beyond the 16-bit range have no place in the index.
    return code >= 0 && code < 0xFFFF ? static_cast<uint32_t>(code) : 0xFFFF;
}

// ---- code pages

int32_t CodePageDefaultIndex()
{
    CodePageArray* pages = CodePageArray::Global();
    // Indexes start at 1, so 0 without a catalogue cannot be mistaken for a listed page.
    return pages ? pages->GetDefaultIndex(false) : 0;
}

const CCodePage* CodePageAt(int32_t index)
{
    CodePageArray* pages = CodePageArray::Global();
    return pages ? pages->GetCodePage(index) : nullptr;
}

int32_t CodePageIndexOf(const CCodePage* page)
{
    CodePageArray* pages = CodePageArray::Global();
    return pages ? pages->IndexOf(page) : 0;
}

int32_t CodePageIndexByName(const char* name)
{
    CodePageArray* pages = CodePageArray::Global();
    return pages ? pages->FindByName(name, false) : 0;
}

int32_t CodePageIndexByPclSet(const char* text)
{
    CodePageArray* pages = CodePageArray::Global();
    return pages ? pages->FindByPclSet(text) : 0;
}

// ---- named encodings

int32_t EncodingCount()
{
    CEncodingArray* list = CEncodingArray::Global();
    return list ? list->GetCount() : 0;
}

const CEncoding* EncodingAt(int32_t index)
{
    CEncodingArray* list = CEncodingArray::Global();
    // The index is checked here, so GetItem is called only for 1 to the count.
    if (!list || index < 1 || index > list->GetCount())
        return nullptr;
    return list->GetItem(index);
}

int32_t EncodingIndexByName(const char* name)
{
    CEncodingArray* list = CEncodingArray::Global();
    // Without a catalogue the answer is 1, not 0, but EncodingAt still returns null for it.
    return list ? list->FindByName(name) : 1;
}

std::string EncodingName(const CEncoding* encoding)
{
    // The name is tested as well as the encoding, because a std::string must not be built from a
    // null pointer.
    return encoding && encoding->GetName() ? encoding->GetName() : "";
}

int32_t EncodingSize(const CEncoding* encoding)
{
    return encoding ? encoding->GetCount() : 0;
}

const char* EncodingGlyphName(const CEncoding* encoding, int32_t position)
{
    return encoding ? encoding->GetGlyphName(position) : nullptr;
}

bool EncodingHasNames(const CEncoding* encoding)
{
    return encoding && encoding->HasSlots();
}

// ---- Unicode ranges

void FontUnicodeRangeBounds(const CUnicodeRange* range, int32_t& first, int32_t& last)
{
    // The defaults describe an empty range: a loop from first to last does not run.
    first = 0;
    last = -1;
    if (range)
    {
        first = range->first;
        last = range->last;
    }
}

int32_t FontRandomFondIdForScript(int32_t script)
{
    return RandomFondIdForScript(script, false);
}

int32_t FontCharsetForScript(int32_t script)
{
    return CharsetForScript(script);
}

int32_t FontCharsetForCodePage(const CCodePage* page)
{
    return CharsetForCodePage(const_cast<CCodePage*>(page)); // the page keeps the script it detects
}

int32_t FontScriptFromFondId(int32_t id)
{
    return ScriptFromFondId(id);
}

std::string FontMacScriptName(int32_t script)
{
    return FormatMacScriptName(script);
}

const char* FontCodePageNameForCharset(int32_t charset)
{
    return CodePageNameForCharset(charset);
}

int32_t FontScriptForCharset(int32_t charset)
{
    return ScriptForCharset(charset);
}

void FontFondIdRange(int32_t script, int32_t& lo, int32_t& hi)
{
    FondIdRangeForScript(script, lo, hi);
}

int32_t FontCharsetRow(int32_t charset)
{
    return CharsetRowIndex(charset);
}

int32_t FontCharsetAtRow(int32_t row)
{
    return CharsetAtRow(row);
}

std::string CodePageName(const CCodePage* page)
{
    return page ? page->Name() : "";
}

int32_t CodePageScript(const CCodePage* page)
{
    return page ? const_cast<CCodePage*>(page)->GetScript() : 0;
}

uint16_t CodePageToUnicode(const CCodePage* page, int32_t code)
{
    if (!page)
        return 0xFFFF;
    const uint16_t u = page->CodeToUnicode(code);
    // Only single-byte codes get a substitute. An undefined code 0x81 becomes 0xF781, while an
    // undefined code 300 stays 0xFFFF.
    if (u == 0xFFFF && code >= 0 && code <= 255)
        return static_cast<uint16_t>(kUndefinedCodeBase + code);
    return u;
}

bool IsUndefinedCodeValue(const CCodePage* page, uint16_t value)
{
    return page && value >= kUndefinedCodeBase && value <= kUndefinedCodeBase + 255 &&
           page->CodeToUnicode(value - kUndefinedCodeBase) == 0xFFFF;
}

int32_t CodePageFromUnicode(const CCodePage* page, uint16_t value)
{
    if (!page)
        return -1;
    // The page's own mapping wins. Only when it has none is 0xF781 turned back into 0x81, the
    // reverse of CodePageToUnicode; -1 is returned for a null page.
    const int32_t code = page->UnicodeToCode(value);
    if (code < 0 && IsUndefinedCodeValue(page, value))
        return value - kUndefinedCodeBase;
    return code;
}

const uint32_t* FontCodePageRangeTable(int32_t index)
{
    static uint32_t tables[kBuiltInCodePages][257];
    // The initializer of a static local runs once, on the first call, even if several threads
    // arrive together. The tables are static too, so the returned pointers stay valid for later
    // calls.
    static bool built = [] {
        for (int32_t i = 0; i < kBuiltInCodePages; ++i)
        {
            const int32_t* t = BuiltInCodePageTable(i);
            // A built-in page without a table is filled with 0xFFFF, so callers get a full row of
            // 257 values for every valid index.
            for (int32_t k = 0; k < 257; ++k)
                tables[i][k] = t ? static_cast<uint32_t>(t[k]) : 0xFFFF;
        }
        return true;
    }();
    (void)built;
    if (index < 0 || index >= kBuiltInCodePages)
        return nullptr;
    return tables[index];
}

bool FontUnicodeRangeBlock(int32_t k, int32_t& bit, uint32_t& first, uint32_t& last)
{
    // A negative k is stopped before the table is asked. On false the three outputs keep their old
    // values.
    const TTUnicodeRangeEntry* e = k >= 0 ? GetUnicodeRangeEntry(k) : nullptr;
    if (!e)
        return false;
    bit = e->bit;
    first = e->first;
    last = e->last;
    return true;
}

// ---- colour tables

const CColorTable* StandardColorTable(int32_t depth, int32_t index)
{
    ColorTableArray* tables = ColorTableArray::Global();
    return tables ? tables->FindTable(depth, index) : nullptr;
}

// The caller owns the result and releases it with DeleteFontColorTable. Depth 4 with 16 entries
// gets an entry table; depth 16, or a count of zero or less, gets null entries.
CColorTable* NewFontColorTable(const char* name, int32_t depth, int32_t entryCount)
{
    auto* table = new CColorTable();
    // A table of a depth above 8 keeps no entries: none are made for it (the
    // table would not take them, and they were lost).
    const bool indexed = depth >= 0 && depth <= 8;
    table->Init(name ? name : "", static_cast<uint16_t>(depth),
                entryCount > 0 && indexed ? NewColorTable(entryCount) : nullptr, false);
    return table;
}

CColorTable* CopyFontColorTable(const CColorTable* table)
{
    return table ? new CColorTable(*table) : nullptr;
}

void DeleteFontColorTable(CColorTable* table)
{
    delete table;
}

std::string FontColorTableName(const CColorTable* table)
{
    return table ? table->name : "";
}

int32_t FontColorTableDepth(const CColorTable* table)
{
    return table ? table->depth : 0;
}

PixColorTable* FontColorTableEntries(const CColorTable* table)
{
    return table ? table->entries : nullptr;
}

int32_t FindStandardColorTableIndex(int32_t depth, const PixColorTable* entries)
{
    ColorTableArray* tables = ColorTableArray::Global();
    if (!tables || !entries)
        return 0;
    const CColorTable* found = tables->FindByEntries(depth, entries);
    int32_t index = found ? tables->IndexOf(depth, found) : 0;
    // Anything that is not a position from 1 upwards is reported as 0, the value for not found.
    return index > 0 ? index : 0;
}

bool FontColorTableIsGray(const CColorTable* table)
{
    if (!table)
        return false;
    auto* t = const_cast<CColorTable*>(table);
    // The answer is worked out on first need and kept in the table, so this query may change a
    // table passed as const; hence the cast.
    if (!t->grayKnown)
        t->ComputeIsGray();
    return t->gray != 0;
}
