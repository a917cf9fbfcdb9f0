#pragma once
// A code page of the font model: the Unicode value of each of the 256 byte
// codes of a single-byte character set, with names, group and script.
#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

class DataTextFile;

class CCodePage
{
public:
    CCodePage() { Init(""); }
    explicit CCodePage(const char* name) { Init(name); }
    CCodePage(const CCodePage&) = default;
    CCodePage& operator=(const CCodePage&) = default;

    void Init(const char* name);
    void SetName(const char* text);
    void SetGroup(const char* text);
    void SetPclSet(const char* text);
    int32_t AddAlias(const char* text);
    const char* GetAlias(int32_t i) const;
    int32_t AliasCount() const { return static_cast<int32_t>(aliases_.size()); }

    uint16_t CodeToUnicode(int32_t code) const;
    int32_t UnicodeToCode(uint16_t value) const;
    void SetUnicode(int32_t code, uint16_t value)
    {
        unicode_[static_cast<size_t>(code & 0xFF)] = value;
        detected_ = -1;
    }
    // All 256 values at once, with the script they are known to point to
    // (what DetectMacScript answers for them).
    void SetUnicodes(const uint16_t* values, int16_t detectedScript);
    const uint16_t* Unicodes() const { return unicode_.data(); }

    int16_t GetScript();
    int16_t Script() const { return script_; }
    void SetScript(int16_t s) { script_ = s; }
    int16_t DetectMacScript() const;
    int32_t Similarity(const uint16_t* values, int32_t count) const;
    const char* GetNameAfterGroup() const;
    const char* GetNameInGroup(int32_t group) const;
    // Reads the lines after the first of a code-page file.
    void ParseLines(DataTextFile& file);
    // Writes the page's header lines (no codes); 0 on success, -1 when
    // closing fails, and 0 without a file when it cannot be created.
    int32_t WriteFile(const std::string& path, const char* fileName) const;

    const char* Name() const { return name_; }
    const char* Group() const { return group_; }
    const char* PclSet() const { return pcl_; }
    int16_t SortFlag() const { return sortFlag_; }
    int16_t GroupIndex() const { return groupIndex_; }
    int16_t GroupLength() const { return groupLength_; }

private:
    int16_t script_ = -1;
    int16_t detected_ = -1; // DetectMacScript's answer when known, else -1
    int16_t sortFlag_ = 1;
    int16_t groupIndex_ = 0x7FFF;
    int16_t groupLength_ = 0;
    char name_[80] = {};
    char group_[80] = {};
    char pcl_[5] = {};
    std::array<uint16_t, 256> unicode_{};
    std::vector<std::array<char, 80>> aliases_;
};

// Macintosh scripts, their names and built-in tables.
constexpr int32_t kMacScripts = 33;
const char* MacScriptName(int32_t script);
std::string FormatMacScriptName(int32_t script);
// The built-in table of a script (256 values, 0xFFFF undefined); null when none.
const uint16_t* MacScriptTable(int32_t script);
int32_t ScriptFromCodePageName(const char* text);

// Macintosh font family ids.
int32_t ScriptFromFondId(int32_t id);
void FondIdRangeForScript(int32_t script, int32_t& lo, int32_t& hi);
int32_t RandomInRange(int32_t lo, int32_t hi);
int32_t RandomFondIdForScript(int32_t script, bool shortRange);

// Windows character sets.
const char* CodePageNameForCharset(int32_t charset);
int32_t CharsetForCodePageName(const char* text);
int32_t ScriptForCharset(int32_t charset);
int32_t CharsetForScript(int32_t script);
// The Windows character set that holds the page's letters: by the page's
// name where it is known, else by its script.
int32_t CharsetForCodePage(CCodePage* page);
int32_t CharsetRowIndex(int32_t charset);
int32_t CharsetAtRow(int32_t row);
std::vector<std::string> CharsetRowNames();

// PCL symbol sets.
const char* PclSymbolSetId(int32_t row);
const char* PclSymbolSetName(int32_t row);
int32_t PclSymbolSetRow(const char* text);
std::vector<std::string> PclSymbolSetNames();

// IBM code pages of AFP fonts.
// "IBM-<number>" of an AFP code page name; empty when unknown.
std::string IbmCodePageForAfpName(const char* name);
const char* AfpNameForIbmCodePage(int32_t number);

// Names.
void NormalizeCodePageName(const char* text, char* buffer, size_t size);
bool NormalizedNamesMatch(const char* normalized, const char* name);

// The group list.
int32_t FindCodePageGroupPrefix(const char* text);
int32_t FindCodePageGroup(const char* text);
int32_t AddCodePageGroup(const char* text);
const char* CodePageGroupName(int32_t index);
int32_t CodePageGroupLength(int32_t index);
