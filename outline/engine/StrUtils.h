#pragma once
// Heap strings of the outline library (NUL-terminated, owned through a
// pointer variable, null for none) and its file test.
#include <cstdint>
#include <filesystem>

// A heap copy without trailing bytes below 32; null for null or when nothing remains.
char* StrDupTrimmed(const char* s);
// Frees the string a variable holds and sets it to null.
void FreeStr(char*& s);
// Frees the old string and stores StrDupTrimmed of the new one; answers it.
char* ReplaceStr(char*& variable, const char* s);
bool StrEqual(const char* a, const char* b);
bool StrEqualNoCase(const char* a, const char* b, bool strict);
bool SameBytes(const void* a, const void* b, int32_t lengthA, int32_t lengthB);
// A counted list of C strings.
struct STRINGLIST
{
    int32_t count = 0;
    const char* const* items = nullptr;

    // Index of the first entry equal to the name without regard to case, or -1.
    int32_t FindNoCase(const char* name) const;
};

// 1 when the path names an existing entry that is not a folder.
int32_t IsExistingFile(const std::filesystem::path& path);
