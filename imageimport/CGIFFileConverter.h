#pragma once
// GIF pictures (read only, giflib): the first image of the file on an 8-bit
// image of the logical screen, with white moved to colour index 0.
#include <cstddef>
#include <cstdint>
#include <functional>

#include "imageimport/CImageFileConverter.h"

class CGIFFileConverter : public CPathImageConverter
{
public:
    CGIFFileConverter();

    bool RecognizeFile(const std::filesystem::path& path) override;
    CPixMap* ReadPixMap() override;
};

// Decides whether a screen of this size may be made.
using GifSizeCheck = std::function<bool(int32_t width, int32_t height)>;

// The first image of GIF bytes in memory as a new image, or null.
CPixMap* DecodeGifBytes(const uint8_t* data, size_t size, const GifSizeCheck& check = nullptr);
