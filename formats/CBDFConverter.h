#pragma once
// The Glyph Bitmap Distribution Format (BDF 2.1, with the 2.3 grey levels).
#include <cstdint>
#include <string>
#include <vector>

#include "formats/CFontFileConverter.h"

class LStream;
class CBmpFont;

constexpr uint32_t kTypeBDF = 0x54455854; // 'TEXT'
constexpr int32_t kStrBDFName = 50091;
constexpr int32_t kStrBDFExtension = 50092;

// The import and export options of BDF (and of the other text formats that
// share the line terminator).
struct SBDFOptions
{
    bool correctMetrics = true;
    bool keepComments = true;
    bool padCells = false;
    bool glyphRanges = false;       // write _XFREE86_GLYPH_RANGES
    bool encodingCodepoints = false; // write codes of the font's encoding instead of Unicode values
    int32_t lineTerminator = 1;     // 1 "\n" (the default), 2 "\r\n", 3 "\r"
    int32_t defaultSpacing = 8;
};
void SetBDFOptions(const SBDFOptions& options);
const SBDFOptions& GetBDFOptions();
const char* BDFLineTerminator(int32_t option);

class CBDFConverter : public CFontFileConverter
{
public:
    CBDFConverter();

    int16_t GetFormatNumber() const override { return 129; }
    uint32_t GetExportConstraints(const CBmpFont*, uint32_t) override { return 0; }
    bool IsPrimaryFormat() const override { return true; }
    bool ReadsCompressedFiles() const override { return true; }
    CBmpFont* ReadFont(LStream& stream) override;
    void WriteFont(LStream& stream, CBmpFont& font, int32_t saveValue) override;
    bool IdentifyStream(LStream& stream) override;

    // The values of the glyph-ranges property; answers their number.
    int32_t BuildGlyphRangesValues(const CBmpFont& font);
    const std::vector<std::string>& GetGlyphRangesValues() const { return mRangeValues; }

private:
    std::vector<std::string> mRangeValues;
};

// Writes the font as BDF; ranges are the glyph-ranges values to write.
void WriteBDF(CBmpFont& font, const SBDFOptions& options, LStream& stream, const std::vector<std::string>* ranges);
// SPACING from the XLFD name's spacing field, else the default.
void SetSpacingFromXlfd(CBmpFont& font, const SBDFOptions& options);
// The XLFD name with another spacing field; the name itself when it has not 15 fields.
std::string XlfdWithSpacing(const std::string& xlfd, char spacing);
// Field 1 (foundry) to 14 (encoding) of a fifteen-field XLFD name ("" for
// another name), and the name with one field replaced (the name itself when
// it has not 15 fields or the value holds a dash).
std::string XlfdField(const std::string& xlfd, int32_t field);
std::string XlfdWithField(const std::string& xlfd, int32_t field, const std::string& value);
// AVERAGE_WIDTH as the XLFD defines it: the mean of the glyphs' absolute
// advances in tenths of a pixel, rounded; 0 without glyphs.
int32_t XlfdAverageWidth(const CBmpFont& font);
// The rows of a 16- or 32-bit bitmap as 8-bit grey levels (0 white, 255
// black), width bytes a row.
void GreyLevels(const uint8_t* rows, uint32_t rowBytes, uint32_t width, uint32_t height, uint32_t depth,
                std::vector<uint8_t>& out);
// The glyph-ranges values of a set of Unicode values (a 65536-entry table).
std::vector<std::string> BuildGlyphRanges(const std::vector<bool>& present);
