#pragma once
// The outline library's loaded code pages: "*.cpg" files of the "codepage"
// data folders, mapping single-byte and multi-byte codes to Unicode values.
#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

class CODEPAGE
{
public:
    CODEPAGE();

    // Reads one code-page file; 1 on success, 0 when it cannot be opened or
    // its first line lacks the keyword or the ';'.
    int32_t ReadFile(const std::filesystem::path& path);
    int32_t ReadBytes(const char* data, size_t size);
    // Position of the lead block of a lead value; -1 when none.
    int32_t FindLeadBlock(int32_t lead) const;
    // 257 values: the lead block for a lead above 0 that has one, else id and codes.
    const int32_t* GetTable(int32_t lead) const;
    int32_t* Table() { return table_.data(); }
    void FreeBlocks() { leadBlocks_.clear(); }
    int32_t LeadBlockCount() const { return static_cast<int32_t>(leadBlocks_.size()); }

    char name[80] = {};
    char group[64] = {};
    std::vector<std::string> aliases; // the file's "%!AKA:" names
    int32_t& id() { return table_[0]; }
    int32_t id() const { return table_[0]; }
    int32_t Code(int32_t c) const { return table_[static_cast<size_t>(c) + 1]; }

private:
    std::array<int32_t, 257> table_; // id, then the codes 0 to 255
    std::vector<std::unique_ptr<std::array<int32_t, 257>>> leadBlocks_; // lead value, then 256 codes
};

// Index of the first kind ("Custom", "MS Windows", "MS DOS", "IBM", "ISO",
// "MacOS", "OS/2") that begins the name; -1 when none.
int32_t FindCodePageKind(const char* name);
// Loads every code-page file of base/codepage and its sub-folders, replacing
// pages of the same name, and sorts the list; 0 when nothing can be listed.
int32_t LoadCodePages(const std::filesystem::path& base);
int32_t CompareCodePages(const CODEPAGE& a, const CODEPAGE& b);
void FreeCodePages();
int32_t GetCodePageCount();
const CODEPAGE* GetCodePage(int32_t index);
const char* GetCodePageName(int32_t index);
const char* GetCodePageGroup(int32_t index);
const int32_t* GetCodePageTable(int32_t index, int32_t lead);
// Writable access for the built-in table lookup (it stamps the built-in id).
CODEPAGE* GetCodePageForUpdate(int32_t index);
int32_t FindCodePageByName(const char* name, bool prefix15);
// As FindCodePageByName, then among the pages' other names ("%!AKA:").
int32_t FindCodePageByAnyName(const char* name, bool prefix15);
int32_t GetSymbolCodePage();
int32_t GetMacRomanCodePage();
// The distinct values of count tables of 256 pointers, ascending.
std::vector<const void*> CollectDistinctPointers(int32_t count, const void* const* const* tables);
