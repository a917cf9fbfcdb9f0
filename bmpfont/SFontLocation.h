#pragma once
// Where a font is stored: its file, its font number inside the file, a second
// number and its kind, with a cached answer to whether the file exists.
// Projects, font handlers and converters share this one record.
#include <cstdint>
#include <filesystem>

// Kinds at or above this value mark outline fonts.
constexpr int32_t kLocationOutlineSfnt = 0x7FFFFFFE;
constexpr int32_t kLocationOutlineType1 = 0x7FFFFFFF;

struct SFontLocation
{
    SFontLocation() = default;
    SFontLocation(const std::filesystem::path& p, int32_t secondary, int32_t font, int32_t k)
    {
        Set(p, secondary, font, k);
    }

    // Stores the location and forgets the cached answer.
    void Set(const std::filesystem::path& p, int32_t secondary, int32_t font, int32_t k);
    // The same with a path that may be null (an empty path).
    void Set(const char* p, int32_t secondary, int32_t font, int32_t k);
    // Notes whether the file is missing (an empty path or no such regular file).
    void Resolve();
    // Resolves once, then answers the kept answer until the location changes.
    bool IsAvailable();
    bool FileExists() { return IsAvailable(); }
    void ClearCache() { resolved = false; }
    bool IsOutline() const { return kind >= kLocationOutlineSfnt; }
    // Keeps the folder part of the path and puts the name after it; a path
    // without a separator is a file name only, so it becomes the name.
    void ReplaceFileName(const char* name);

    std::filesystem::path path;
    int32_t fontId = -1;
    int32_t secondaryId = -1;
    int32_t kind = 0;
    bool missing = false;
    bool resolved = false;
};
