/*
 * Regroups pixel bytes before packing, so that bytes of the same position in neighbouring pixels
 * stand together, and interleaves them again after unpacking. Both directions handle the planes
 * one after another in the same order through the base class, which also does all the work when
 * there is a single plane.
 */
#include "pixmap/LImageDataPacker.h"

#include <cstring>
#include <vector>

#include "core/Errors.h"

int16_t LImageDataPacker::PackToStream(const void* data, int32_t size, LStream& stream)
{
    const int32_t planes = PlaneCount();
    if (planes == 1)
        return LDataPacker::PackToStream(data, size, stream);
    const uint8_t* src = static_cast<const uint8_t*>(data);
    // Rounds down to whole pixels: 10 bytes in 4 planes give 2 bytes a plane, and the last 2 bytes
    // are not written.
    const int32_t planeSize = size > 0 ? size / planes : 0;
    std::vector<uint8_t> plane(size_t(planeSize) + 1);
    int16_t error = 0;
    for (int32_t i = 0; i < planes; ++i) {
        for (int32_t j = 0; j < planeSize; ++j)
            plane[size_t(j)] = src[size_t(j) * size_t(planes) + size_t(i)];
        int16_t e = LDataPacker::PackToStream(plane.data(), planeSize, stream);
        if (!error)
            error = e;
    }
    return error;
}

void LImageDataPacker::UnpackFromStream(LStream& stream, void* destination, int32_t size)
{
    const int32_t planes = PlaneCount();
    if (planes == 1) {
        LDataPacker::UnpackFromStream(stream, destination, size);
        return;
    }
    if (size <= 0)
        return;
    if (!destination)
        ThrowAssert();
    uint8_t* dst = static_cast<uint8_t*>(destination);
    const int32_t planeSize = size / planes;
    std::vector<uint8_t> plane(size_t(planeSize) + 1);
    try {
        for (int32_t i = 0; i < planes; ++i) {
            LDataPacker::UnpackFromStream(stream, plane.data(), planeSize);
            for (int32_t j = 0; j < planeSize; ++j)
                dst[size_t(j) * size_t(planes) + size_t(i)] = plane[size_t(j)];
        }
        // Bytes after the last whole pixel are not stored.
        std::memset(dst + size_t(planeSize) * size_t(planes), 0, size_t(size - planeSize * planes));
    } catch (...) {
        // A failure in a later plane leaves pixels with only some of their bytes, so the whole
        // destination is cleared, not just the part still missing.
        std::memset(dst, 0, size_t(size));
        throw;
    }
}
