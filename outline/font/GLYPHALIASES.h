#pragma once
// Glyph aliases: (name, alias) pairs from a "%%KEROVIA ALIASES" file.
#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

class GLYPHALIASES
{
public:
    int32_t Read(const char* fileName);
    int32_t ReadFile(const std::filesystem::path& path);

    std::vector<std::pair<std::string, std::string>> pairs;
};
