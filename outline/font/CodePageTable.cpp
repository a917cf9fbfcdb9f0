/*
 * Resolves a built-in code-page index to a table, preferring a loaded page of the same name, and
 * tests how well a set of Unicode values covers such a table. CodePageTable searches the loaded
 * list on each call for a named page, so its answer can change after LoadCodePages or
 * FreeCodePages, and a pointer into a loaded page ends with that page.
 */
#include "outline/font/CodePageTable.h"

#include "outline/font/CODEPAGE.h"

#include <algorithm>
#include <vector>

extern const int32_t kBuiltInCodePageData[kBuiltInCodePages][257];
extern const char* const kBuiltInCodePageNames[kBuiltInCodePages];

const int32_t* BuiltInCodePageTable(int32_t index)
{
    if (index < 0 || index >= kBuiltInCodePages)
        return nullptr;
    return kBuiltInCodePageData[index];
}

const char* BuiltInCodePageName(int32_t index)
{
    if (index < 0 || index >= kBuiltInCodePages)
        return nullptr;
    return kBuiltInCodePageNames[index];
}

const int32_t* CodePageTable(int32_t index)
{
    if (index < 0 || index >= kBuiltInCodePages)
        return nullptr;
    if (const char* name = kBuiltInCodePageNames[index])
    {
        int32_t loaded = FindCodePageByName(name, false);
        // A failed search gives -1, for which GetCodePageForUpdate returns null, and the built-in
        // table below is used.
        if (CODEPAGE* page = GetCodePageForUpdate(loaded))
        {
            // This changes the shared page, so later GetCodePage callers see the built-in id
            // instead of the file's.
            page->id() = kBuiltInCodePageData[index][0];
            return page->GetTable(0);
        }
    }
    return kBuiltInCodePageData[index];
}

int32_t FindWindowsCodePage(int32_t number)
{
    static const int32_t kNumbers[] = {1252, 1250, 1251, 1253, 1254, 1255, 1256, 1257, 1258, 874, 950, 936, 932, 949};
    static const char* const kNames[] = {
        "MS Windows 1252 Latin 1", "MS Windows 1250 Eastern European", "MS Windows 1251 Cyrillic",
        "MS Windows 1253 Greek", "MS Windows 1254 Turkish", "MS Windows 1255 Hebrew",
        "MS Windows 1256 Arabic", "MS Windows 1257 Baltic", "MS Windows/DOS 1258 Vietnamese",
        "MS Windows 874 Thai(OEM)", "MS Windows 950 Chinese Traditional", "MS Windows 936 Chinese Simplified",
        "MS Windows 932 Japanese", "MS Windows 949 Korean"};
    // The two arrays run in parallel, so a new number needs its name at the same position. Only
    // the first 15 characters of the name are compared.
    for (size_t i = 0; i < std::size(kNumbers); ++i)
        if (kNumbers[i] == number)
            return FindCodePageByName(kNames[i], true);
    return -1;
}

int32_t IsControlCode(int32_t value)
{
    return (value >= 0 && value <= 0x1F) || (value >= 0x7F && value <= 0x9F) || value == 0x2028 ||
                   value == 0x2029
               ? 1
               : 0;
}

int32_t CodePageCoverage(int32_t index, const int32_t* values, int32_t count, double percent)
{
    if (!values && count > 0)
        return 0;
    const int32_t* table = CodePageTable(index);
    if (!table)
        return 0;
    std::vector<bool> marked(65536, false);
    std::vector<int32_t> wide;
    int32_t total = 0;
    for (int32_t c = 0; c < 256; ++c)
    {
        int32_t v = table[c + 1];
        if (v == 65535 || v == -1 || IsControlCode(v))
            continue;
        ++total;
        // Values up to 0xFFFF go into the bitmap, the others into a list that is sorted below for
        // the binary search.
        if (v >= 0 && v <= 0xFFFF)
            marked[static_cast<size_t>(v)] = true;
        else
            wide.push_back(v);
    }
    if (total == 0)
        return 0;
    std::sort(wide.begin(), wide.end());
    int32_t hits = 0;
    for (int32_t i = 0; i < count; ++i)
    {
        int32_t v = values[i];
        if (IsControlCode(v))
            continue;
        if ((v >= 0 && v <= 0xFFFF && marked[static_cast<size_t>(v)]) ||
            ((v < 0 || v > 0xFFFF) && std::binary_search(wide.begin(), wide.end(), v)))
            ++hits;
    }
    // With 200 counted codes and percent 50, 100 hits give 0.5 >= 0.5 and the answer 1. The early
    // return for a total of 0 keeps this division valid.
    return static_cast<double>(hits) / total >= percent * 0.01 ? 1 : 0;
}
