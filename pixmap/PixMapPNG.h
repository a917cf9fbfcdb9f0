#pragma once
// PNG reading and writing of pixmaps through a stream (libpng).
#include <cstdint>
#include <filesystem>
#include <functional>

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
// What a read that answered kPngTooLarge found: the image's size and the
// depth of the pixmap it would have made; `tooLarge` tells it from a stream
// that failed (which answers -19 too).
struct SPngSizeRefusal
{
    bool tooLarge = false;
    uint32_t width = 0;
    uint32_t height = 0;
    int depth = 0;
};

// Replaces the pixmap by the PNG image read from the stream's position. On a
// failure the pixmap is left empty; an image refused for its size is
// described in `refusal` when one is given.
int16_t ReadPixMapFromPNG(LStream& stream, CPixMap& pixmap, SPngSizeRefusal* refusal = nullptr);

// Whole files. A save goes through the safe-replace writer, so a failed save
// leaves the old file as it was; it answers kErrWrite when the file cannot be
// made or committed. A read answers kErrRead when the file cannot be opened.
int16_t SavePixMapAsPNGFile(const CPixMap& pixmap, const std::filesystem::path& path);
int16_t ReadPixMapFromPNGFile(const std::filesystem::path& path, CPixMap& pixmap);

// True when a chunk of the PNG data from `start` to `end` (past the signature)
// other than image data claims more bytes than are left and more than libpng's
// chunk limit: libpng only warns of such a length and allocates it before it
// finds the data missing. `readHead` gives the 8 bytes (length and type) at an
// offset, false when it cannot.
bool PngHasImpossibleChunk(int64_t start, int64_t end, const std::function<bool(int64_t at, uint8_t head[8])>& readHead);

// Largest pixel memory a PNG read allocates, in bytes.
constexpr int64_t kMaxPngPixelBytes = int64_t(256) << 20;
