#pragma once
// The packer of pixel data: 16- and 32-bit pixels are split into byte planes
// (byte i of every pixel), each packed as its own chunk series; lower depths
// pack as plain bytes.
#include <cstdint>

#include "pixmap/LDataPacker.h"

class LImageDataPacker : public LDataPacker
{
public:
    explicit LImageDataPacker(int16_t depth) : mDepth(depth) {}

    int16_t PackToStream(const void* data, int32_t size, LStream& stream) override;
    void UnpackFromStream(LStream& stream, void* destination, int32_t size) override;

    int16_t GetDepth() const { return mDepth; }

private:
    int32_t PlaneCount() const { return mDepth <= 8 ? 1 : (mDepth == 16 ? 2 : 4); }

    int16_t mDepth;
};
