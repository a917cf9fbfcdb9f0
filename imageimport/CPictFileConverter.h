#pragma once
// Windows bitmap (BMP) pictures. Files are recognised by their "BM" file
// header and must carry the ".bmp" extension. Every BMP reads as an opaque
// 32-bit image; every image is written as a 32-bit BMP flattened over white.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "imageimport/CImageFileConverter.h"

// Errors of the BMP reader (thrown as 16-bit values).
constexpr int16_t kErrBadBitmap = 3519;
constexpr int16_t kErrBitmapMemory = 2005;

class CPictFileConverter : public CImageFileConverter
{
public:
    CPictFileConverter();

    bool RecognizeFile(const std::filesystem::path& path) override;
    bool RequiresExtensionMatch() const override { return true; }
    CPixMap* ReadPixMap() override;
    void WritePixMap(const CPixMap& pixmap) override;
};

// Decodes a BMP file held in memory (file header included) into a new
// opaque 32-bit image; throws kErrBadBitmap for a malformed file and
// kErrBitmapMemory when the image is larger than a reader may allocate (its
// width and height then go to `width` and `height` when given).
CPixMap* DecodeBmpFile(const uint8_t* data, size_t size, int32_t* width = nullptr, int32_t* height = nullptr);
// The bytes of the 32-bit BMP file of an image.
std::vector<uint8_t> EncodeBmpFile(const CPixMap& pixmap);
