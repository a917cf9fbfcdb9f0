#include "bmpfont/CGlyphBatch.h"

#include <algorithm>
#include <string>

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
    mArena->Release(mSpare + 1);
}

// The references of the glyphs are taken a few thousand at a time.
void CGlyphBatch::TakeReferences()
{
    if (mSpare > 0)
        return;
    constexpr int64_t kChunk = 4096;
    mArena->Retain(kChunk);
    mSpare = kChunk;
}

void CGlyphBatch::SetName(CGlyph& glyph, const char* text, size_t length)
{
    if (glyph.GetArena() == mArena)
        glyph.SetNameInArena(*mArena, text, length);
    else
        glyph.SetName(std::string(text ? text : "", text ? length : 0).c_str());
}

size_t CGlyphBatch::EstimateBytes(size_t glyphs, size_t bitmapBytesEach)
{
    return glyphs * (sizeof(CGlyph) + 32 + bitmapBytesEach);
}

CGlyph* CGlyphBatch::NewGlyph(uint16_t depth)
{
    TakeReferences();
    CGlyph* glyph = new (*mArena, mSpare) CGlyph(depth);
    ++mCount;
    return glyph;
}

CGlyph* CGlyphBatch::NewGlyph(const SGlyphBox& box, uint16_t depth, uint16_t rowBytes, const uint8_t* bytes,
                              uint32_t byteCount, int32_t layout)
{
    TakeReferences();
    CGlyph* glyph = new (*mArena, mSpare) CGlyph(box, depth, rowBytes, bytes, byteCount, layout, mArena);
    ++mCount;
    return glyph;
}
