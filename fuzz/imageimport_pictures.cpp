// The picture readers of the image-import library over arbitrary bytes: the
// first bytes choose the reader as probing does; unknown bytes go to all.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "core/LHandleStream.h"
#include "core/MemoryHandle.h"
#include "imageimport/CGIFFileConverter.h"
#include "imageimport/CImageFileConverter.h"
#include "imageimport/CPictFileConverter.h"
#include "imageimport/CTIFFFileConverter.h"
#include "imageimport/JpegFile.h"
#include "pixmap/CPixMap.h"
#include "pixmap/PixMapPNG.h"

namespace {

// Runs one arbitrary byte string through the picture decoders and throws the results away. The
// entry point matches the leading bytes against known signatures and calls one helper, or all five
// in turn when none matches. JPEG, TIFF and GIF decoders get a callback that limits width times
// height to 4194304, BMP is screened from its header beforehand, and PNG is limited only by input
// length. Thrown int16_t, int32_t and bad_alloc values count as ordinary refusals; other
// exceptions escape to the fuzzer.
void TryPng(const uint8_t* data, size_t size)
{
    if (size > (1u << 24))
        return;
    MemoryHandle* handle = AllocMemoryHandle(static_cast<uint32_t>(size));
    // Empty input may come with a null pointer, which memcpy must not be given even for zero
    // bytes.
    if (size)
        std::memcpy(handle->data, data, size);
    LHandleStream stream(handle);
    CPixMap image;
    ReadPixMapFromPNG(stream, image);
}

void TryJpeg(const uint8_t* data, size_t size)
{
    uint32_t w = 0, h = 0;
    // The product is taken in 64 bits: 65536 by 65536 would wrap to 0 in 32 bits and pass.
    auto check = [](uint32_t width, uint32_t height) { return uint64_t(width) * height <= (1u << 22); };
    uint8_t* rgb = JpegFile::DecodeRgbBuffer(data, size, w, h, check);
    // free accepts null, so a refused picture needs no branch of its own.
    std::free(rgb);
}

void TryTiff(const uint8_t* data, size_t size)
{
    auto check = [](int32_t w, int32_t h, int32_t) { return int64_t(w) * h <= (1 << 22); };
    std::unique_ptr<CPixMap> image(DecodeTiffBytes(data, size, check));
}

void TryGif(const uint8_t* data, size_t size)
{
    auto check = [](int32_t w, int32_t h) { return int64_t(w) * h <= (1 << 22); };
    std::unique_ptr<CPixMap> image(DecodeGifBytes(data, size, check));
}

// The BMP decoder takes no size check: pictures above the others' limit are
// left out here, as their header gives their size (they would only fill
// memory, taking seconds each under the sanitizers).
bool BmpFitsLimit(const uint8_t* data, size_t size)
{
    auto u16 = [&](size_t at) { return uint32_t(data[at]) | uint32_t(data[at + 1]) << 8; };
    auto u32 = [&](size_t at) { return u16(at) | u16(at + 2) << 16; };
    // The last field read below is the four bytes at 22 to 25, hence 26. Shorter input goes on to
    // the decoder, which has to cope with it.
    if (size < 26)
        return true;
    int64_t w, h;
    // A header size of 12 marks the old core header, with unsigned 16-bit sides; later headers
    // hold signed 32-bit ones, where a negative height means rows stored top down.
    if (u32(14) == 12) {
        w = u16(18);
        h = u16(20);
    } else {
        w = static_cast<int32_t>(u32(18));
        h = static_cast<int32_t>(u32(22));
    }
    // In 64 bits even the lowest 32-bit value can be negated. 2048 by -2048 gives 4194304 and
    // passes, 2049 by -2048 does not.
    return (w < 0 ? -w : w) * (h < 0 ? -h : h) <= (1 << 22);
}

void TryBmp(const uint8_t* data, size_t size)
{
    if (!BmpFitsLimit(data, size))
        return;
    try {
        std::unique_ptr<CPixMap> image(DecodeBmpFile(data, size));
    } catch (int16_t) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    try {
        static const uint8_t kPng[8] = {137, 80, 78, 71, 13, 10, 26, 10};
        // Each length test comes before its comparison, so short input is never read past its end.
        if (size >= 8 && std::memcmp(data, kPng, 8) == 0)
            TryPng(data, size);
        else if (size >= 2 && data[0] == 0xFF && data[1] == 0xD8)
            TryJpeg(data, size);
        else if (size >= 4 && (std::memcmp(data, "II*\0", 4) == 0 || std::memcmp(data, "MM\0*", 4) == 0))
            TryTiff(data, size);
        else if (size >= 3 && std::memcmp(data, "GIF", 3) == 0)
            TryGif(data, size);
        else if (size >= 2 && data[0] == 'B' && data[1] == 'M')
            TryBmp(data, size);
        else {
            TryPng(data, size);
            TryJpeg(data, size);
            TryTiff(data, size);
            TryGif(data, size);
            TryBmp(data, size);
        }
    } catch (int16_t) {
    } catch (int32_t) {
    } catch (std::bad_alloc&) {
    }
    return 0;
}
