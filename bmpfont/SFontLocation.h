#pragma once
// Where a font of a project is stored: the file and three numbers that place
// the font inside it, with a cached check that the file exists.
#include <cstdint>
#include <string>

struct SFontLocation
{
    void Set(const char* path, int32_t a, int32_t b, int32_t c);
    // Notes whether the file is missing (an empty path or no such regular file).
    void Resolve();
    bool IsAvailable();
    // Replaces everything after the last path separator by the name.
    void ReplaceFileName(const char* name);

    std::string path;
    int32_t b = 0;
    int32_t a = 0;
    int32_t c = 0;
    bool missing = false;
    bool resolved = false;
};
