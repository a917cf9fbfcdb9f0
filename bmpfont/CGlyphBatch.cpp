#include "bmpfont/CGlyphBatch.h"

#include <algorithm>

namespace
{
// Blocks between 64 KB and 4 MB: a small font takes little, a large one
// few blocks.
size_t BlockSizeFor(size_t expectedBytes)
{
    return std::clamp<size_t>(expectedBytes / 4, size_t(64) << 10, size_t(4) << 20);
}
} // namespace

CGlyphBatch::CGlyphBatch(size_t expectedBytes) : mArena(CBlockArena::Create(BlockSizeFor(expectedBytes))) {}

CGlyphBatch::~CGlyphBatch()
{
    mArena->Release();
}

size_t CGlyphBatch::EstimateBytes(size_t glyphs, size_t bitmapBytesEach)
{
    return glyphs * (sizeof(CGlyph) + 32 + bitmapBytesEach);
}

CGlyph* CGlyphBatch::NewGlyph(uint16_t depth)
{
    CGlyph* glyph = new (*mArena) CGlyph(depth);
    ++mCount;
    return glyph;
}

CGlyph* CGlyphBatch::NewGlyph(const SGlyphBox& box, uint16_t depth, uint16_t rowBytes, const uint8_t* bytes,
                              uint32_t byteCount, int32_t layout)
{
    CGlyph* glyph = new (*mArena) CGlyph(box, depth, rowBytes, bytes, byteCount, layout, mArena);
    ++mCount;
    return glyph;
}
