#pragma once
// The older glyph-template file: headerless 74-byte records, each a
// big-endian Unicode value and a 24 x 24 black-and-white cell (bit 0 ink).
#include <cstdint>

#include "formats/CFontFileConverter.h"

constexpr uint32_t kTypeKVTmpl = 0x4B56A574; // 'KV\xa5t'
constexpr int32_t kStrKVTmplName = 50299;
constexpr int32_t kStrKVTmplExtension = 50300;
constexpr uint32_t kKVTmplRecordSize = 74;
constexpr int32_t kKVTmplCell = 24;

class CKVTmplConverter : public CFontFileConverter
{
public:
    CKVTmplConverter();

    int16_t GetFormatNumber() const override { return 130; }
    uint32_t GetExportConstraints(const CBmpFont*, uint32_t) override { return 0x4224; }
    CBmpFont* ReadFont(LStream& stream) override;
    void WriteFont(LStream& stream, CBmpFont& font, int32_t saveValue) override;
    bool IdentifyStream(LStream& stream) override;
};
