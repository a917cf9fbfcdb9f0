#pragma once
// JPEG reading and writing of 3-byte-per-pixel RGB buffers (libjpeg).
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <vector>

namespace JpegFile {

// Decides whether an image of this size may be decoded (false stops quietly).
using SizeCheck = std::function<bool(uint32_t width, uint32_t height)>;

// The RGB pixels of a JPEG file, rows top to bottom (free with std::free), or
// null with a message for the user. Grey images are expanded to RGB.
uint8_t* ReadRgbBuffer(const std::filesystem::path& path, uint32_t& width, uint32_t& height,
                       const SizeCheck& check = nullptr);
// The same from bytes in memory.
uint8_t* DecodeRgbBuffer(const uint8_t* data, size_t size, uint32_t& width, uint32_t& height,
                         const SizeCheck& check = nullptr);
// Compresses an RGB buffer (colour) or its luminance (grey) at a quality 0..100;
// false when the library failed.
bool EncodeRgbBuffer(const uint8_t* rgb, uint32_t width, uint32_t height, bool colour, int quality,
                     std::vector<uint8_t>& out);
// Compresses and saves through the safe-replace writer; true on success.
bool WriteRgbBuffer(const std::filesystem::path& path, const uint8_t* rgb, uint32_t width, uint32_t height,
                    bool colour, int quality);

} // namespace JpegFile
