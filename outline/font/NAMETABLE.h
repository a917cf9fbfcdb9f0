#pragma once
// The outline library's process-wide glyph-name table: standard glyph names
// to Unicode values and back.
#include "core/LazyLoad.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

struct NAMEENTRY
{
    std::string name; // without the leading "!"
    int32_t code = 0;
    int16_t alternate = 0; // 1 for a further name of a code that has a preferred one
};

struct CODEPAIR
{
    int32_t value = 0; // entry or glyph index
    int32_t key = 0;   // the code; lists are sorted by key
};

class NAMETABLE
{
public:
    NAMETABLE();
    ~NAMETABLE();
    NAMETABLE(const NAMETABLE&) = delete;
    NAMETABLE& operator=(const NAMETABLE&) = delete;

    // Writes the name of a code into buf (at least 64 bytes): the table's
    // name, else "uni%.4X" / "u%X". 0 for 0xFFFF (buf untouched), else 1.
    int32_t GlyphNameFor(char* buf, uint32_t code) const;
    // Entry index of a name (any of equal names), -1 when absent or null.
    int32_t FindName(const char* name) const;
    int32_t FindAllEntries(const char* name, std::vector<int32_t>& out) const;
    int32_t UnicodesForName(const char* name, std::vector<int32_t>& out) const;
    // 0xFFFF for null; the entry's code; else ParseUnicodeName (-1 when none).
    int32_t UnicodeForName(const char* name) const;
    // Entry index of a code above 0xFFFF; -1 when none.
    int32_t FindUnicode(int32_t code) const;

    int32_t GetCount() const { return static_cast<int32_t>(entries_.size()); }
    const NAMEENTRY& GetEntry(int32_t i) const { return entries_.at(static_cast<size_t>(i)); }

    // Reads a "%%KEROVIA NAMETABLE" file; true when the keyword line matched.
    bool ReadFile(const std::filesystem::path& path);
    // Finds the file under "mapping" of the data folders and reads it.
    bool Load(const char* fileName);
    // Writes the table (ordered by code, then name) to a file.
    bool WriteFile(const std::filesystem::path& path) const;

    // Adds an entry and rebuilds the indexes.
    void AddEntry(const char* name, int32_t code, bool alternate);
    // Enters (name, code) pairs in order: a known name's entry takes the
    // code, an unknown name becomes a new entry. The indexes are rebuilt once.
    void EnterNames(const std::vector<std::pair<std::string, int32_t>>& names);
    void Clear();

private:
    void Rebuild();

    std::vector<NAMEENTRY> entries_;
    std::vector<int32_t> bmpIndex_; // 65536 cells, -1 none; empty (all none) until indexed
    std::vector<CODEPAIR> bigCodes_; // value = entry, key = code above 0xFFFF
    std::vector<int32_t> nameIndex_; // entry indexes sorted by name
};

// The program-wide glyph-name table: a pointer to the table in use, whose
// load may be put off until the table is first reached through it.
class NameTablePointer
{
public:
    NameTablePointer& operator=(NAMETABLE* table)
    {
        table_ = table;
        return *this;
    }
    NAMETABLE* get() const
    {
        load_.Ensure();
        return table_;
    }
    NAMETABLE* operator->() const { return get(); }
    NAMETABLE& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    // Compares the pointer without loading.
    bool operator==(const NAMETABLE* table) const { return table_ == table; }
    bool operator==(std::nullptr_t) const { return table_ == nullptr; }
    // The put-off load of the table.
    LazyLoad& Deferred() const { return load_; }

private:
    NAMETABLE* table_ = nullptr;
    mutable LazyLoad load_;
};

extern NameTablePointer GlobalNameTable;

// Unicode value of "uniXXXX" or "u" with four to eight hexadecimal digits;
// -1 otherwise, and -1 for values above 0x10FFFF and surrogates.
int32_t ParseUnicodeName(const char* name);
int32_t CompareCodePairs(const CODEPAIR& a, const CODEPAIR& b);
int32_t FindCodePairPosition(const std::vector<CODEPAIR>& list, int32_t code);
int32_t CompareNameEntries(const NAMEENTRY& a, const NAMEENTRY& b);
// 0, 1 or 2 when text begins with "Adobe", "Macintosh" or "Windows"; else -1.
int32_t FindPlatformName(const char* text);
