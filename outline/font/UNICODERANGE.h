#pragma once
// The outline library's list of named Unicode ranges.
#include <cstdint>
#include <filesystem>
#include <vector>

struct UNICODERANGE
{
    char name[80] = {};
    int32_t first = 0xFFFF;
    int32_t last = 0xFFFF;

    void Set(int32_t f, int32_t l, const char* text);
};

// Empties the global list and reads the file; 0 when it cannot be opened or
// lacks the keyword line.
int32_t LoadUnicodeRanges(const std::filesystem::path& path);
std::vector<UNICODERANGE>& UnicodeRangeList();
