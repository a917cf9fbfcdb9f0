#pragma once
// The native binary font file (.pqb): a 44-byte header, then tagged records
// that keep everything the font model holds.
#include <cstdint>
#include <string>
#include <vector>

#include "formats/CFontFileConverter.h"

class LStream;
class CBmpFont;

constexpr uint32_t kTypePQB = 0x50514220; // 'PQB '
constexpr int32_t kStrPQBName = 60000;
constexpr int32_t kStrPQBExtension = 60001;
constexpr int32_t kStrPQBLoadError = 60002;
constexpr int32_t kPQBHeaderLength = 44;

class CPQBConverter : public CFontFileConverter
{
public:
    CPQBConverter();

    int16_t GetFormatNumber() const override { return 130; }
    uint32_t GetExportConstraints(const CBmpFont*, uint32_t) override { return 0; }
    bool IsPrimaryFormat() const override { return true; }
    CBmpFont* ReadFont(LStream& stream) override;
    void WriteFont(LStream& stream, CBmpFont& font, int32_t saveValue) override;
    bool IdentifyStream(LStream& stream) override;
};

// Reads magic, version, header length and the reserved words; true when the
// magic is "DPQB". headerLength receives the offset of the first record.
bool ReadPQBHeader(LStream& stream, uint32_t* headerLength = nullptr);

// Record frames (little-endian). Writes throw the stream's write error.
void WriteRecordHeader(LStream& stream, uint16_t tag, uint32_t length);
void WriteDataRecord(LStream& stream, uint16_t tag, const void* bytes, uint32_t length);
void WriteTextRecord(LStream& stream, uint16_t tag, const std::string& text);
void WriteByteRecord(LStream& stream, uint16_t tag, uint8_t value);
void WriteShortRecord(LStream& stream, uint16_t tag, int16_t value);
void WriteLongRecord(LStream& stream, uint16_t tag, int32_t value);
void ReadRecordHeader(LStream& stream, uint16_t& tag, uint32_t& length);
// The length must be 1, 2 or 4 as the value needs; else 'asrt' is thrown.
void ReadByteValue(LStream& stream, uint32_t length, uint8_t& value);
void ReadShortValue(LStream& stream, uint32_t length, int16_t& value);
void ReadLongValue(LStream& stream, uint32_t length, int32_t& value);
void ReadTextValue(LStream& stream, uint32_t length, std::string& text);

// Over the glyphs with a bitmap of non-zero width and height: the largest and
// the summed bitmap size (height x packed row bytes) and their number.
void ComputeBitmapStats(const CBmpFont& font, uint32_t& largest, uint64_t& total, int32_t& count);

// The numbers payload: integers in the Type 1 charstring encoding.
void PutPQBNumber(std::vector<uint8_t>& out, int32_t value);
