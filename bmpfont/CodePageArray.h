#pragma once
// The global sorted list of code pages: files of the "codepage" data
// folders, the page of imported encodings and the built-in Macintosh pages.
#include "bmpfont/CCodePage.h"
#include "bmpfont/CatalogueMessages.h"
#include "core/LazyLoad.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

class CodePageArray
{
public:
    CodePageArray();
    ~CodePageArray();
    CodePageArray(const CodePageArray&) = delete;
    CodePageArray& operator=(const CodePageArray&) = delete;

    static CodePageArray* Global();
    // The catalogue's load when put off: run when Global() first answers it.
    LazyLoad deferred;

    int32_t GetCount() const { return static_cast<int32_t>(pages_.size()); }
    void DeleteAll();
    // The page at a 1-based index; outside 1 to count the default Windows page.
    CCodePage* GetCodePage(int32_t index) const;
    int32_t IndexOf(const CCodePage* page) const;
    const char* GetName(int32_t index) const;
    int32_t FindIndexByName(const char* name, bool exactOnly) const;
    int32_t FindByName(const char* name, bool mac) const;
    int32_t GetDefaultIndex(bool mac) const { return mac ? defaultMac_ : defaultWindows_; }
    void ResolveDefaults();
    void RecomputeScripts();
    int32_t FindByPclSet(const char* text) const;
    int32_t FindBestMatch(const uint16_t* values, int32_t count, int32_t maxGroup, int32_t& score) const;
    const char* GetAfpCodePageName(int32_t index) const;
    uint16_t DefaultCodeToUnicode(int32_t code);
    std::unique_ptr<CCodePage> CreateMacScriptPage(int32_t script) const;
    // Reads the code-page files of base/codepage and its sub-folders.
    void LoadFolder(const std::filesystem::path& base);
    void AddImportedEncodingPage();
    int32_t FindImportedEncodingIndex() const;
    void AddBuiltInCodePages();
    // Inserts a page at its sorted place; answers its 1-based index.
    int32_t Insert(std::unique_ptr<CCodePage> page);
    void ReadCharmapFile(const std::filesystem::path& path);
    std::vector<std::string> Names() const;
    std::vector<CatalogueMenuItem> MenuItems(bool flat) const;
    CCodePage* ScriptPage(int32_t script) const;

private:
    // Reads a page file unless a page of known (the normalized names and
    // aliases of the list) has its name; adds the new page's names to known.
    bool ReadFile(const std::string& path, std::unordered_set<std::string>& known);

    std::vector<std::unique_ptr<CCodePage>> pages_;
    std::array<CCodePage*, kMacScripts> scriptPages_{};
    int32_t defaultMac_ = 0;
    int32_t defaultWindows_ = 0;
    int32_t macRomanIndex_ = -2; // remembered by DefaultCodeToUnicode; -2 not yet
};

// Orders two pages for the list (negative when a comes first).
int32_t CompareCodePagesForList(CCodePage& a, CCodePage& b);

// The start-up loading of the code pages from the data folders (in their
// search order); answers the script recomputation's count of pages.
int32_t LoadCodePages(CodePageArray& array, const std::vector<std::filesystem::path>& folders, bool useTec);
