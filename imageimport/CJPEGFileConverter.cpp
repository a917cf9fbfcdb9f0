/*
 * Converts between JPEG files and the program's pixel images. Reading checks the picture's size,
 * has the file decoded to packed RGB bytes and widens these to 32-bit pixels; writing packs the
 * pixels back to three bytes and encodes them in memory before the file is written. A failed read
 * returns null, while a failed write throws an int16_t error code.
 */
#include "imageimport/CJPEGFileConverter.h"

#include <cstdlib>
#include <memory>
#include <vector>

#include "core/Errors.h"
#include "imageimport/JpegFile.h"
#include "pixmap/CPixMap.h"

// The caller owns the returned image. Width and height must fit a signed 32-bit integer, which
// ReadPixMap's check ensures.
CPixMap* PixMapFromRgbBuffer(const uint8_t* rgb, uint32_t width, uint32_t height)
{
    const int32_t w = static_cast<int32_t>(width), h = static_cast<int32_t>(height);
    auto image = std::make_unique<CPixMap>(PixRect{0, 0, w, h}, 32, nullptr, 0, nullptr, false);
    std::vector<uint32_t> row(width);
    for (int32_t y = 0; y < h; ++y) {
        const uint8_t* p = rgb + size_t(y) * width * 3;
        // The top byte is full alpha: the bytes 12 34 56 (hex) become 0xFF123456.
        for (uint32_t x = 0; x < width; ++x)
            row[x] = 0xFF000000u | (uint32_t(p[3 * x]) << 16) | (uint32_t(p[3 * x + 1]) << 8) | p[3 * x + 2];
        image->WriteRowRGB(0, y, w, row.data());
    }
    return image.release();
}

CJPEGFileConverter::CJPEGFileConverter() : CPathImageConverter("JPEG Image", kTypeJPEG, ".jpg", 3) {}

bool CJPEGFileConverter::RecognizeFile(const std::filesystem::path& path)
{
    uint8_t start[2];
    // A JPEG file starts with the marker bytes FF D8.
    return ReadFileStart(path, start, sizeof start) && start[0] == 0xFF && start[1] == 0xD8;
}

CPixMap* CJPEGFileConverter::ReadPixMap()
{
    const std::filesystem::path path = GetKeptPath();
    auto check = [this, &path](uint32_t w, uint32_t h) {
        // Sizes above 0x7FFFFFFF would turn negative in the casts below.
        if (w == 0 || h == 0 || w > 0x7FFFFFFF || h > 0x7FFFFFFF)
            return false;
        const int32_t width = static_cast<int32_t>(w), height = static_cast<int32_t>(h);
        return CheckImageSize(path, width, height, 32) && CheckImageMemory(path, width, height, int64_t{width} * 4);
    };
    uint32_t width = 0, height = 0;
    // The buffer is released with std::free, not delete, also when building the image throws.
    std::unique_ptr<uint8_t, decltype(&std::free)> rgb(JpegFile::ReadRgbBuffer(path, width, height, check),
                                                        &std::free);
    if (!rgb)
        return nullptr;
    return PixMapFromRgbBuffer(rgb.get(), width, height);
}

void CJPEGFileConverter::WritePixMap(const CPixMap& pixmap)
{
    const int32_t w = pixmap.Width(), h = pixmap.Height();
    // The cast matters: a handler for int16_t does not catch an error thrown as int.
    if (pixmap.IsEmpty() || w <= 0 || h <= 0 || !PictureFitsMemory(w, h, 4))
        throw static_cast<int16_t>(kErrWrite);
    std::vector<uint8_t> rgb(size_t(w) * size_t(h) * 3);
    std::vector<uint32_t> row(static_cast<size_t>(w));
    for (int32_t y = 0; y < h; ++y) {
        pixmap.ReadRowRGB(0, y, w, row.data());
        uint8_t* p = rgb.data() + size_t(y) * size_t(w) * 3;
        for (int32_t x = 0; x < w; ++x) {
            // The alpha byte is dropped, so transparency is not kept.
            const uint32_t c = row[static_cast<size_t>(x)];
            p[3 * x] = static_cast<uint8_t>(c >> 16);
            p[3 * x + 1] = static_cast<uint8_t>(c >> 8);
            p[3 * x + 2] = static_cast<uint8_t>(c);
        }
    }
    std::vector<uint8_t> bytes;
    if (!JpegFile::EncodeRgbBuffer(rgb.data(), static_cast<uint32_t>(w), static_cast<uint32_t>(h), true, kQuality,
                                   bytes))
        throw static_cast<int16_t>(kErrWrite);
    WriteEncodedFile(bytes.data(), bytes.size());
}
