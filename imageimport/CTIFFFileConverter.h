#pragma once
// TIFF pictures (libtiff). One-sample images of 1, 2, 4 or 8 bits read as
// indexed images of that depth; every other kind goes through the library's
// RGBA interface into an 8-bit grey, 16-bit or 32-bit image. Images are
// written as 1-bit group 4, palette, RGB or RGB with alpha.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "imageimport/CImageFileConverter.h"

class CTIFFFileConverter : public CPathImageConverter
{
public:
    CTIFFFileConverter();

    bool RecognizeFile(const std::filesystem::path& path) override;
    CPixMap* ReadPixMap() override;
    void WritePixMap(const CPixMap& pixmap) override;
};

// Decides whether an image of this size and depth may be made.
using TiffSizeCheck = std::function<bool(int32_t width, int32_t height, int32_t depth)>;

// The first image of TIFF bytes in memory as a new image, or null.
CPixMap* DecodeTiffBytes(const uint8_t* data, size_t size, const TiffSizeCheck& check = nullptr);
// The TIFF file of an image; false when the library failed.
bool EncodeTiffBytes(const CPixMap& pixmap, std::vector<uint8_t>& out);
