#pragma once
// Glyph neighbours: for a glyph name, the glyphs that stand on its left and
// right ("-" for none), from a "%%KEROVIA NEIGHBORS" file.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

class GLYPHNEIGHBORS
{
public:
    int32_t Read(const char* fileName);
    int32_t ReadFile(const std::filesystem::path& path);
    bool Write(const std::filesystem::path& path) const;
    void Clear()
    {
        left.clear();
        names.clear();
        right.clear();
    }

    std::vector<std::optional<std::string>> left;
    std::vector<std::string> names;
    std::vector<std::optional<std::string>> right;
};
