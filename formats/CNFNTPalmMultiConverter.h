#pragma once
// Palm OS font databases (".pdb" of type 'Font'): every record one bitmap
// font in the Palm form of the Macintosh NFNT layout, all values big-endian.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "formats/CFamilyFileConverter.h"
#include "formats/SaveLosses.h"

class CBmpFont;
class CDocumentStorage;

constexpr uint32_t kTypePalmDB = 0x50444220; // 'PDB '
constexpr int32_t kStrPalmName = 50399;
constexpr int32_t kStrPalmExtension = 50400;
constexpr uint32_t kPalmFontType = 0x466F6E74; // 'Font'
constexpr size_t kPalmHeaderSize = 78;

// The record of a font. Throws kErrAssert when the font has no encoded code
// or no height, or when its strike does not fit the record's 16-bit fields.
// losses, when given, receives what the record cannot hold: the glyphs that
// no code of it reaches and those with ink outside their cells (between the
// origin and the advance, at most 255).
std::vector<uint8_t> BuildNfntRecord(CBmpFont& font, SSaveLosses* losses = nullptr);

// Fills an empty font from a record; warnings go to the converter when one
// is given. Tables or a bit image reaching past the record skip its glyphs
// with a warning.
void ReadNfntRecord(CBmpFont& font, const uint8_t* record, size_t size, int16_t pointSize,
                    CDocumentStorage* converter);

// One font of a database as read: its record number and the font.
struct SPalmFont
{
    int32_t index = 0;
    int16_t ascent = 0; // the record's ascent field
    std::unique_ptr<CBmpFont> font;
};

class CNFNTPalmMultiConverter : public CFamilyFileConverter
{
public:
    CNFNTPalmMultiConverter();

    int16_t GetFormatNumber() const override { return 14500; }
    bool HasOwnExportConstraints() const override { return true; }
    bool GetFormatOption() const override { return true; }
    bool IdentifyFile(const std::filesystem::path& path) override;
    // A gzip-compressed file is read as the plain one.
    bool ReadsCompressedFiles() const override { return true; }
    uint32_t GetOwnExportConstraints(const CBmpFont*, uint32_t) override { return 0xC3E2; }
    // Every record becomes a font of the project (3519 for a file that is
    // not a font database; the project is then untouched).
    int16_t ReadFamily(const std::filesystem::path& path, CProjectStorage& storage) override;
    // Every bitmap font of the project as one record: 0, or -20 when the
    // file cannot be written (the old one stays).
    int16_t WriteFamily(const std::filesystem::path& path, CProjectStorage& storage) override;

    // Reads every record as a font named after the database. 0, or
    // kStatusNotThisFormat for a file that is not a font database.
    int16_t ReadFonts(const std::filesystem::path& path, std::string& databaseName, std::vector<SPalmFont>& fonts);
    // Writes the fonts as one database through a temporary file. 0, or
    // kStatusWriteFailed (the old file is unchanged) with GetLastError.
    int16_t WriteFonts(const std::filesystem::path& path, const std::string& databaseName,
                       const std::vector<CBmpFont*>& fonts);
    const std::string& GetLastError() const { return mLastError; }

private:
    std::string mLastError;
};

// The database bytes of a list of records (exposed for the tests and the fuzz target).
std::vector<uint8_t> BuildPalmDatabase(const std::string& name, const std::vector<std::vector<uint8_t>>& records,
                                       int64_t date);
// Splits a database into its name and records; false when it is not one.
bool SplitPalmDatabase(const uint8_t* data, size_t size, std::string& name,
                       std::vector<std::pair<const uint8_t*, size_t>>& records);
