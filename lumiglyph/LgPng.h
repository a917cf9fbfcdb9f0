#pragma once
// 32-bit pictures as PNG in memory: pixels are rows from the top, each the
// bytes blue, green, red, alpha; the PNG holds 8-bit RGBA.
#include <cstdint>
#include <vector>

struct lgPicture
{
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> pixels;  // width * height * 4 bytes, BGRA
    bool Empty() const { return width <= 0 || height <= 0; }
};

// Largest picture decoded, and largest sum of the pictures of one file, in pixels.
constexpr int64_t kLgMaxPicturePixels = int64_t(16) << 20;
constexpr int64_t kLgMaxTotalPixels = int64_t(64) << 20;

// False when libpng fails.
bool WritePngToMemory(const lgPicture& picture, std::vector<uint8_t>& out);
// False when the bytes are not a PNG image or the image is too large.
bool ReadPngFromMemory(const std::vector<uint8_t>& bytes, lgPicture& picture);
