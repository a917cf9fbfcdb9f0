#pragma once
// IBM AFP font resources (".afp"): a font character set read together with
// its coded font and code page (from companion files beside it when the file
// lacks them), and written as one character set.
#include <cstdint>
#include <filesystem>
#include <string>

#include "formats/CFontFileConverter.h"

class CAFPResource;

constexpr uint32_t kTypeAFP = 0x41465020; // 'AFP '
constexpr int32_t kStrAFPName = 50287;
constexpr int32_t kStrAFPExtension = 50288;

class CAFPConverter : public CFontFileConverter
{
public:
    CAFPConverter();

    int16_t GetFormatNumber() const override { return 136; }
    uint32_t GetExportConstraints(const CBmpFont*, uint32_t) override { return 0x4200; }
    CBmpFont* ReadFont(LStream& stream) override;
    void WriteFont(LStream& stream, CBmpFont& font, int32_t saveValue) override;
    bool IdentifyStream(LStream& stream) override;

    // Reads every field from the position to the end into the resource.
    void ReadFields(LStream& stream, CAFPResource& resource, int32_t& unknownCount);
};

// Companion files of a character-set file; false when none exists.
bool FindCodedFontFile(const std::filesystem::path& path, std::filesystem::path& found);
// codePageName may be empty; a name that is not a plain file name is not used.
bool FindCodePageFile(const std::filesystem::path& path, const std::string& codePageName,
                      std::filesystem::path& found);
// 0 when a file was found, -43 when not.
int16_t MakeAFPCompanionPath(const std::filesystem::path& path, std::filesystem::path& found, const std::string& stem,
                             const char* prefix, const char* extension);
// True for a name that can be joined to a folder: not empty, no folder
// separators, not "." or "..".
bool IsPlainFileName(const std::string& name);
