#pragma once
// PNG reading and writing of pixmaps through a stream (libpng).
#include <cstdint>
#include <filesystem>

class CPixMap;
class LStream;

// Status values: 0 success; -108 libpng could not start or reported an error
// (also exhausted memory); -19 the image is too large or the stream failed while
// reading; -20 the stream failed while writing; other negative values are the
// errors thrown by the stream. A failure is never reported as 0 or a positive value.
constexpr int16_t kPngOK = 0;
constexpr int16_t kPngTooLarge = -19;

// Writes the pixmap as a PNG image at the stream's position.
int16_t WritePixMapAsPNG(const CPixMap& pixmap, LStream& stream);
// Replaces the pixmap by the PNG image read from the stream's position. On a
// failure the pixmap is left empty.
int16_t ReadPixMapFromPNG(LStream& stream, CPixMap& pixmap);

// Whole files. A save goes through the safe-replace writer, so a failed save
// leaves the old file as it was; it answers kErrWrite when the file cannot be
// made or committed. A read answers kErrRead when the file cannot be opened.
int16_t SavePixMapAsPNGFile(const CPixMap& pixmap, const std::filesystem::path& path);
int16_t ReadPixMapFromPNGFile(const std::filesystem::path& path, CPixMap& pixmap);

// Largest pixel memory a PNG read allocates, in bytes.
constexpr int64_t kMaxPngPixelBytes = int64_t(256) << 20;
