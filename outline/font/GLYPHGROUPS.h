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

    std::vector<std::vector<std::string>> groups;
};

// Splits a line at any of the separators; empty pieces are dropped.
std::vector<std::string> SplitGlyphNames(const std::string& line, const char* separators);
