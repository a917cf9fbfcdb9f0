#pragma once
// X11 portable compiled fonts (".pcf"), read only: properties, metrics,
// encodings, accelerators, bitmaps and glyph names into a 1-bit font.
#include <cstdint>
#include <string>

#include "formats/CFontFileConverter.h"

class CPCFTables;

constexpr uint32_t kTypePCF = 0x42494E41; // 'BINA'
constexpr int32_t kStrPCFName = 50468;
constexpr int32_t kStrPCFExtension = 50469;

class CPCFConverter : public CFontFileConverter
{
public:
    CPCFConverter();

    int16_t GetFormatNumber() const override { return 130; }
    uint32_t GetExportConstraints(const CBmpFont*, uint32_t) override { return 0x4224; }
    // A new font, or null when the file is not a readable PCF font.
    bool ReadsCompressedFiles() const override { return true; }
    CBmpFont* ReadFont(LStream& stream) override;
    bool IdentifyStream(LStream& stream) override;

    // The reason the last read failed (empty after a successful one).
    const std::string& GetLastReadError() const { return mLastError; }

private:
    std::string mLastError;
};

// Builds a font from parsed tables. `notice`, when given, receives what the
// user is to be told of the font's character set (empty when nothing).
CBmpFont* BuildFontFromPCF(const CPCFTables& pcf, std::string* notice = nullptr);
