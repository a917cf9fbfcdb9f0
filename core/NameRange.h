#pragma once
// Name ranges: named, ordered lists of glyph names read from the text files
// of the "name ranges" folder. The lists are the outline library's growable
// records (header-only, so the core library stays free of link dependencies).
#include "core/DYNARRAY.h"
#include "core/LazyLoad.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

class NameRange
{
public:
    static constexpr const char* kKeyword = "%%KEROVIA NAMERANGE";
    static constexpr size_t kKeywordLength = 19;
    static constexpr size_t kMaxLineLength = 2046;
    static constexpr size_t kNameSize = 256;

    NameRange() { Init(); }
    NameRange(const NameRange&) = delete;
    NameRange& operator=(const NameRange&) = delete;
    ~NameRange();

    // Clears the name and sets up an empty names record.
    void Init();
    // Frees every glyph name; the count becomes 0.
    void FreeNames();

    // Reads one file into this (fresh) range. False when the file cannot be
    // opened, its first line is not a complete line starting with the keyword,
    // or a line is longer than kMaxLineLength characters (then error() says
    // which; the range must be discarded).
    bool ReadFile(const std::filesystem::path& path, std::string* error = nullptr);

    const char* GetName() const { return mName; }
    int32_t GetCount() const { return mNames.count; }
    // Glyph name i (0-based), null outside the list.
    const char* GetGlyphName(int32_t i) const { return i >= 0 && i < mNames.count ? mNames.data[i] : nullptr; }

private:
    char mName[kNameSize];
    DYNARRAY<char*> mNames;
};

class NameRangeList
{
public:
    NameRangeList();
    NameRangeList(const NameRangeList&) = delete;
    NameRangeList& operator=(const NameRangeList&) = delete;
    ~NameRangeList();

    // Empties the list and loads every "*.dat" file (extension in any case) of
    // the folder "name ranges" below the given folder, in name order. Files
    // without the keyword are skipped; files with an over-long line are
    // skipped and listed in GetProblems().
    void LoadFolder(const std::filesystem::path& folder);
    void DeleteAll();

    // Index of the first range whose name equals the given one in its first
    // 255 characters (case-sensitive); -1 for none, a null or an empty name.
    int32_t FindByName(const char* name) const;

    int32_t GetCount() const { return mRanges.count; }
    const NameRange* GetAt(int32_t i) const { return i >= 0 && i < mRanges.count ? mRanges.data[i] : nullptr; }
    const std::vector<std::string>& GetProblems() const { return mProblems; }

private:
    DYNARRAY<NameRange*> mRanges;
    std::vector<std::string> mProblems;
};

// The program-wide list, filled at start-up or, put off, on first use.
NameRangeList& TheNameRangeList();
LazyLoad& NameRangeListDeferred();
