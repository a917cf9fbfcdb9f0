#pragma once
// The program-wide template font: 24 x 24 one-bit glyph pictures keyed by
// Unicode value, shown faintly in the empty cells of font windows.
#include "core/LazyLoad.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// One picture: 24 rows of 3 bytes, MSB leftmost; a clear bit is ink.
using TEMPLATECELL = std::array<uint8_t, 72>;

struct TemplateCodePair
{
    int32_t cell = 0;
    int32_t code = 0;
};

struct TemplateStore
{
    std::vector<TEMPLATECELL> cells;
    std::vector<uint16_t> codeMap = std::vector<uint16_t>(65536, 0xFFFF);
    std::vector<TemplateCodePair> wideCodes; // sorted by code after a load

    // The cell of a code, or null.
    const TEMPLATECELL* Find(int32_t code) const;
    void Clear();
};

TemplateStore& GlobalTemplateStore();
// The put-off load of the program-wide template, run by its first use.
LazyLoad& GlobalTemplateStoreDeferred();

// Where the loader reports its messages (the application's message dialog).
class TemplateMessageSink
{
public:
    virtual ~TemplateMessageSink() = default;
    virtual void ShowMessage(const char* text) = 0;
};

// The engine preferences the loader reads and may change.
struct TemplatePreferences
{
    bool useCustomTemplate = false; // bit 2 of the option flags
    std::string customTemplatePath;
};

// Loads the store from folder/data/template.dat (or the custom BDF file);
// 1 when a template was loaded.
int32_t LoadTemplateFont(const std::filesystem::path& folder, TemplatePreferences& prefs,
                         TemplateMessageSink* sink, TemplateStore& store);
int32_t LoadTemplateFont(const std::filesystem::path& folder, TemplatePreferences& prefs,
                         TemplateMessageSink* sink);

// Whether a pen tablet service is installed; there is none on this platform.
int32_t QueryTabletPresent();
