#pragma once
// Windows raster font files (".fnt", versions 2.0 and 3.0), one font each.
#include <cstdint>

#include "formats/CFontFileConverter.h"

constexpr uint32_t kTypeFNT = 0x464E5420; // 'FNT '
constexpr int32_t kStrFNTName = 51728;
constexpr int32_t kStrFNTExtension = 50256;

class CFNTConverter : public CFontFileConverter
{
public:
    CFNTConverter();

    int16_t GetFormatNumber() const override { return 134; }
    uint32_t GetExportConstraints(const CBmpFont*, uint32_t) override { return 0x43E2; }
    // A new font, or null when the stream holds no readable raster font.
    CBmpFont* ReadFont(LStream& stream) override;
    void WriteFont(LStream& stream, CBmpFont& font, int32_t saveValue) override;
    bool IdentifyStream(LStream& stream) override;
};
