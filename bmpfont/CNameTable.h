#pragma once
// The application's glyph-name table: standard glyph names with their
// Unicode values, the primary name of every value and the GCGID registry.
#include "core/LazyLoad.h"

#include <cstdint>
#include <deque>
#include <filesystem>
#include <string>
#include <vector>

class DataTextFile;
struct SReadyNameTable;

struct SGCGIDRegistryEntry
{
    char name[9] = {};
    uint16_t unicode = 0xFFFF;
};

class CNameTable
{
public:
    CNameTable();
    virtual ~CNameTable();
    CNameTable(const CNameTable&) = delete;
    CNameTable& operator=(const CNameTable&) = delete;

    static CNameTable* Global();
    // The catalogue's load when put off: run when Global() first answers it.
    LazyLoad deferred;

    // 1-based number of a name; 0 for null or unknown.
    int32_t FindName(const char* name) const;
    uint16_t FindUnicode(const char* name, bool parseHex) const;
    // The primary name of a value, else "uni%.4X" (above U+FFFF "u%.5X").
    std::string GetGlyphName(uint32_t value) const;
    int32_t FindGcgid(const char* name) const;
    uint16_t GcgidToUnicode(const char* name) const;
    const SGCGIDRegistryEntry* FindGcgidByUnicode(uint32_t value) const;
    bool LoadNameTable(const std::filesystem::path& path);
    void LoadGcgidRegistry(const std::filesystem::path& path);
    void ClearGcgidRegistry() { gcgid_.clear(); }
    // Back to the state of a new table, keeping the 64K-entry index's memory.
    void Clear();

    int32_t GetCount() const { return static_cast<int32_t>(names_.size()); }
    const char* GetName(int32_t number) const;
    uint16_t GetUnicode(int32_t number) const;
    // The number of the name at a 0-based position of the sorted order; 0
    // outside it.
    int32_t GetSortedNumber(int32_t position) const;
    int32_t GcgidCount() const { return static_cast<int32_t>(gcgid_.size()); }

private:
    int32_t Add(const std::string& name, uint16_t value);
    // The lines after the first of a name-table file.
    void ReadNameLines(DataTextFile& file);
    // The shipped table's read form, into an empty table.
    void TakeReady(const SReadyNameTable& ready);
    // The value index to change, made own first.
    uint16_t* WritableIndex();

    // A copy of a name read at run time, kept as long as the table's names.
    const char* Keep(const std::string& name);

    std::vector<const char*> names_;    // number n at n - 1: the shipped table's or owned_'s
    std::deque<std::string> owned_;     // names not of the shipped table (stay in place)
    std::vector<uint16_t> unicodes_;    // number n at n - 1
    std::vector<int32_t> sorted_;       // numbers in name order
    std::vector<SGCGIDRegistryEntry> gcgid_;
    // Value -> number of its primary name, 0 for none: the shipped table's
    // (read only) or ownIndex_; null while no name has a value.
    const uint16_t* valueIndex_ = nullptr;
    std::vector<uint16_t> ownIndex_;
};
