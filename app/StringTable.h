#pragma once
// The program's string table, compiled into the program from resources/strings.txt.
#include <cstdint>
#include <string>

// The text of an id, or null when the table has none.
const char* LoadAppString(int32_t id);
// The text of an id, or empty.
std::string LoadAppStringOrEmpty(int32_t id);
// Parses string-table text ("id<TAB>text" lines with C escapes) into the table
// (replacing entries of the same id); answers the number of entries read.
int ParseStringTable(const std::string& text);
