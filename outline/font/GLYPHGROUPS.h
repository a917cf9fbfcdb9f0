#pragma once
// Glyph groups: lists of glyph names that belong together, read from a
// "%%KEROVIA GROUPS" file of the "data" folders.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

class GLYPHGROUPS
{
public:
    // Finds the file under "data" (0 when absent) and reads it; 1 when the keyword matched.
    int32_t Read(const char* fileName);
    int32_t ReadFile(const std::filesystem::path& path);
    // One line per group that has a name; true when the file could be written.
    bool Write(const std::filesystem::path& path) const;
    // The first group holding the name and the name's place in it; -1 and -1
    // when no group holds it.
    int32_t Find(const char* name, int32_t& position) const;
    void Free() { groups.clear(); }

    std::vector<std::vector<std::string>> groups;
};

// The first item equal to the name; -1 for a null name or none.
int32_t IndexOfNamed(const std::vector<std::string>& list, const char* name);

// Splits a line at any of the separators; empty pieces are dropped.
std::vector<std::string> SplitGlyphNames(const std::string& line, const char* separators);
