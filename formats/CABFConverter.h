#pragma once
// Adobe binary screen fonts (".abf"), read only: one bitmap strike with a
// table of character records, a bitmap block and a block of glyph names, in
// the byte order named by the file's first byte.
#include <cstdint>
#include <string>

#include "formats/CFontFileConverter.h"

constexpr uint32_t kTypeABF = 0x41424620; // 'ABF '
constexpr int32_t kStrABFName = 51717;
constexpr int32_t kStrABFExtension = 50225;
constexpr int32_t kStrABFLoadError = 50323;
constexpr const char* kTextABFLoadError = "An error occured while loading .abf-font";

class CABFConverter : public CFontFileConverter
{
public:
    CABFConverter();

    int16_t GetFormatNumber() const override { return 130; }
    uint32_t GetExportConstraints(const CBmpFont*, uint32_t) override { return 0x200; }
    // A new font; after an error the glyphs read so far (null when the header
    // itself is wrong), with the error shown to the user.
    CBmpFont* ReadFont(LStream& stream) override;
    void WriteFont(LStream&, CBmpFont&, int32_t) override {}
    bool IdentifyStream(LStream& stream) override;
};
