#pragma once
// JPEG pictures: read as opaque 32-bit images, written as colour JPEGs of quality 75.
#include "imageimport/CImageFileConverter.h"

class CJPEGFileConverter : public CPathImageConverter
{
public:
    static constexpr int kQuality = 75;

    CJPEGFileConverter();

    bool RecognizeFile(const std::filesystem::path& path) override;
    CPixMap* ReadPixMap() override;
    void WritePixMap(const CPixMap& pixmap) override;
};

// An opaque 32-bit image of RGB pixels (3 bytes each, rows top to bottom).
CPixMap* PixMapFromRgbBuffer(const uint8_t* rgb, uint32_t width, uint32_t height);
