/*
 * Fills picture records whose pixels are kept elsewhere, either from a PNG stream matched by
 * public id or from a buffer matched by external path. ReadPngFile can prepare such a buffer, and
 * MovePicture hands it over. Decoding goes into a local picture first, so a failed read or decode
 * leaves the record or buffer as it was.
 */
#include "lumiglyph/LgExternalPictures.h"

#include <algorithm>
#include <fstream>
#include <vector>

#include "lumiglyph/xml/XmlError.h"
#include "lumiglyph/xml/XmlStreams.h"

namespace {
bool Waiting(const lgPhotoImage& p)
{
    return !p.embedded && p.pixels.Empty();
}
} // namespace

bool AttachPictureByPublicId(lgPhotoGlyphManager& manager, const std::string& publicId, InputStream& stream)
{
    // With two waiting records of one id, the first call fills the first and the next call the
    // second, since a record that has pixels no longer counts as waiting.
    auto it = std::find_if(manager.images.begin(), manager.images.end(),
                           [&](const lgPhotoImage& p) { return Waiting(p) && p.publicId == publicId; });
    if (it == manager.images.end())
        return false;
    const int64_t size = stream.Remaining();
    // The limit, 67108864 bytes, also keeps the cast to int32_t below in range.
    if (size <= 0 || size > kLgMaxExternalPngBytes)
        return false;
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    try {
        stream.Read(bytes.data(), static_cast<int32_t>(size));
    } catch (const lg::error&) {
        return false;
    }
    lgPicture picture;
    if (!ReadPngFromMemory(bytes, picture))
        return false;
    it->pixels = std::move(picture);
    it->loadState = kLgPictureFromExternal;
    return true;
}

bool AttachPictureByExternalPath(lgPhotoGlyphManager& manager, const std::string& path, lgPicture& buffer)
{
    auto it = std::find_if(manager.images.begin(), manager.images.end(), [&](const lgPhotoImage& p) {
        return Waiting(p) && (p.loadState == kLgPictureAwaited || p.loadState == kLgPictureAwaitedAgain) &&
               p.externalPath == path;
    });
    if (it == manager.images.end())
        return false;
    MovePicture(it->pixels, buffer);
    it->loadState = kLgPictureFromExternal;
    it->externalPath.clear();
    return true;
}

bool ReadPngFile(const std::filesystem::path& path, lgPicture& buffer)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    // tellg gives -1 on failure, which this test refuses along with an empty file.
    if (size <= 0 || size > kLgMaxExternalPngBytes)
        return false;
    in.seekg(0);
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    if (!in.read(reinterpret_cast<char*>(bytes.data()), size))
        return false;
    lgPicture picture;
    if (!ReadPngFromMemory(bytes, picture))
        return false;
    buffer = std::move(picture);
    return true;
}

void MovePicture(lgPicture& target, lgPicture& source)
{
    target.width = source.width;
    target.height = source.height;
    target.pixels = std::move(source.pixels);
    // Source and target must be different objects, as these steps would empty a shared one.
    source.width = 0;
    source.height = 0;
    source.pixels.clear();
}

void FillPicture(lgPicture& picture, uint8_t value)
{
    std::fill(picture.pixels.begin(), picture.pixels.end(), value);
}
