#pragma once
// Font-project files (".fnp"): a text file listing families, their styles
// and per style the fonts with the files that hold them, each by a location
// relative to the project file. The project layer turns the records below
// into its tree and back.
#include "bmpfont/CKeyedLines.h"
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "formats/CFamilyFileConverter.h"

constexpr uint32_t kTypeProject = 0x466D6C79; // 'Fmly'
constexpr int32_t kStrProjectName = 50205;
constexpr int32_t kStrProjectExtension = 50206;

struct SProjectFontRecord
{
    std::string name;
    std::filesystem::path path; // absolute once read
    int32_t secondIndex = 0, index = 0, kind = 0;
    uint32_t type = 0;
    int32_t size = 0;
    int32_t colors = 0;
    int32_t gray = 0;
    int32_t embedded = 0;
    bool operator==(const SProjectFontRecord&) const = default;
};

struct SProjectStyleRecord
{
    int32_t style = 0;
    int32_t expanded = 0;
    std::vector<SProjectFontRecord> fonts;
    bool operator==(const SProjectStyleRecord&) const = default;
};

struct SProjectFamilyRecord
{
    std::string name;
    std::string encoding;
    int32_t msCharset = 0;
    std::string pclCharset;
    int32_t fondId = 0;
    int32_t expanded = 0;
    std::vector<SProjectStyleRecord> styles;
    bool operator==(const SProjectFamilyRecord&) const = default;
};

struct SProjectFileData
{
    std::vector<std::string> comments;
    std::string project, copyright, notice, foundry, version, longVersion;
    int32_t versMajor = 0, versMinor = 0, versFix = 0, versStage = 0, versBuild = 0;
    int32_t countryCode = 0;
    std::vector<std::string> properties; // key word, blank, value
    std::vector<SProjectFamilyRecord> families;
    bool operator==(const SProjectFileData&) const = default;
};

// The key of a project property line: its first word, at most 2048 bytes.
std::string ProjectPropertyKey(const std::string& line);
// A property line replaces an earlier one with its key, except COMMENT lines.
void SetProjectPropertyLine(CKeyedLines& lines, const std::string& line);

class CProjectConverter : public CFamilyFileConverter
{
public:
    CProjectConverter();

    int16_t GetFormatNumber() const override { return 129; }
    bool SupportsOutlineFonts() const override { return true; }
    bool KeepsFontsInSeparateFiles() const override { return true; }
    bool GetStorageOption() const override { return true; }
    bool CanShareFonts() const override { return true; }
    bool IdentifyFile(const std::filesystem::path& path) override;
    // A gzip-compressed file is read as the plain one.
    bool ReadsCompressedFiles() const override { return true; }
    // The format in which member fonts are stored (the "DefaultFontFormat"
    // option; the application sets it, native font files by default).
    uint32_t GetMemberFontType() const override;
    static void SetMemberFontType(uint32_t typeCode);
    // Fills the project from the file through the project layer: 0 (what was
    // read before a stop stays, the stop is shown), or -20 when the file
    // cannot be read.
    int16_t ReadFamily(const std::filesystem::path& path, CProjectStorage& storage) override;
    // Writes the project; fonts held in multi-font files or only in memory
    // are first stored as files of their own next to it. 0, or -20 with the
    // old file unchanged; throws kErrAssert when the member format has no
    // writer or such a font cannot be stored.
    int16_t WriteFamily(const std::filesystem::path& path, CProjectStorage& storage) override;

    // Reads a project file: 0, -1 (no STARTPROJECT), -5 (no FAMILIES), -100
    // (an unknown line or one without its family or style), -20 (unreadable);
    // the line of a stop goes to GetErrorLine. What was read before a stop stays.
    int16_t ReadProject(const std::filesystem::path& path, SProjectFileData& data);
    int16_t ReadProjectText(const std::string& text, const std::filesystem::path& projectPath,
                            SProjectFileData& data);
    // Writes through a temporary file: 0, or -20 with the old file unchanged.
    int16_t WriteProject(const std::filesystem::path& path, const SProjectFileData& data);
    static std::string FormatProjectText(const SProjectFileData& data, const std::filesystem::path& projectPath,
                                         const char* lineEnd);
    int32_t GetErrorLine() const { return mErrorLine; }

private:
    int32_t mErrorLine = 0;
};

// A file name for a font made from family and style texts: no folders, no
// characters that are unsafe in paths, never empty.
std::string SanitizedFontFileName(const std::string& text);
