#pragma once
// Pictures kept outside a Lumiglyph file ("system" pictures): attaching their
// pixels to the photo manager's records, and small operations on pixel buffers.
#include <cstdint>
#include <filesystem>
#include <string>

#include "lumiglyph/LgModel.h"

class InputStream;

// Largest PNG file or stream read for an external picture, in bytes.
constexpr int64_t kLgMaxExternalPngBytes = int64_t(64) << 20;

// The first picture that is not embedded, has no pixels and has the public
// id reads its pixels as PNG from the stream (its load state becomes 3).
// False when no picture waits for the id or the stream holds no usable PNG.
bool AttachPictureByPublicId(lgPhotoGlyphManager& manager, const std::string& publicId, InputStream& stream);

// The first picture that is not embedded, has no pixels, waits for an
// external picture (load state 1 or 2) and has the external path takes over
// the buffer's pixels (the buffer is left empty); its load state becomes 3
// and its external path is emptied. False when none waits for the path.
bool AttachPictureByExternalPath(lgPhotoGlyphManager& manager, const std::string& path, lgPicture& buffer);

// Reads a PNG file into the buffer; false, with the buffer left as it was,
// when the file cannot be read, is too large or is not a usable PNG.
bool ReadPngFile(const std::filesystem::path& path, lgPicture& buffer);

// The target takes over the source's size and pixels; the source is left empty.
void MovePicture(lgPicture& target, lgPicture& source);

// Sets every byte of the pixels to the value.
void FillPicture(lgPicture& picture, uint8_t value);
