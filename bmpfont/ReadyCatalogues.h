#pragma once
// The shipped code pages and glyph-name table in their read form, made at
// build time from the data folder together with each file's bytes. A file
// whose bytes equal a kept file's takes the kept form instead of being read
// line by line; any other file is read as before.
#include <cstddef>
#include <cstdint>
#include <string_view>

// A header line of a code-page file after its first: 'A' an alias (text),
// 'S' the Macintosh script (value).
struct SReadyHeaderLine
{
    char kind;
    const char* text;
    int16_t value;
};

struct SReadyCodePage
{
    const char* bytes;
    size_t size;
    const SReadyHeaderLine* lines; // in file order
    size_t lineCount;
    const uint16_t* values; // 256, 0xFFFF for a code the file leaves out
    int16_t detectedScript; // the script the values point to
};

// The name table as read into an empty table: names and values in number
// order (number n at n - 1), the numbers in name order, and for each of the
// 65536 values the number of its primary name (0 none).
struct SReadyNameTable
{
    const char* bytes;
    size_t size;
    const char* nameText;        // the names, each ended by a zero
    const uint32_t* nameOffsets; // where each name starts in nameText
    const uint16_t* values;
    size_t count;
    const uint16_t* sortedNumbers;
    size_t sortedCount;
    const uint16_t* valueIndex;
};

extern const SReadyCodePage kReadyCodePages[];
extern const size_t kReadyCodePageCount;
extern const SReadyNameTable kReadyNameTable;
// The script the values of a page that maps each code to itself point to.
extern const int16_t kIdentityPageScript;

// The kept page whose bytes are these; null when none.
const SReadyCodePage* FindReadyCodePage(std::string_view bytes);
// The kept name table when its bytes are these; null otherwise.
const SReadyNameTable* FindReadyNameTable(std::string_view bytes);
