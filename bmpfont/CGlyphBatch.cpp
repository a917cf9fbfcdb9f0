#include "bmpfont/CGlyphBatch.h"

#include <algorithm>
#include <cstring>
#include <memory>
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

// Pieces of an eighth of a block: the arena's blocks hold them whole.
CGlyphBatch::CGlyphBatch(size_t expectedBytes)
    : mArena(CBlockArena::Create(BlockSizeFor(expectedBytes))), mPieceSize(BlockSizeFor(expectedBytes) / 8)
{
}

void* CGlyphBatch::TakeNewPiece(size_t size, size_t alignment)
{
    // A large request is the arena's own; the piece in use goes on.
    if (size + alignment > mPieceSize / 4)
        return mArena->Allocate(size, alignment);
    mNext = static_cast<uint8_t*>(mArena->Allocate(mPieceSize, alignof(std::max_align_t)));
    mEnd = mNext + mPieceSize;
    return TakeBytes(size, alignment);
}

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
    if (glyph.GetArena() == mArena && text && length && *text)
    {
        auto* copy = static_cast<char*>(TakeBytes(length + 1, 1));
        std::memcpy(copy, text, length);
        copy[length] = '\0';
        glyph.SetArenaName(copy);
    }
    else if (glyph.GetArena() == mArena)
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
    CGlyph* glyph = new (*this) CGlyph(depth);
    ++mCount;
    return glyph;
}

CGlyph* CGlyphBatch::NewGlyph(const SGlyphBox& box, uint16_t depth, uint16_t rowBytes, const uint8_t* bytes,
                              uint32_t byteCount, int32_t layout)
{
    std::unique_ptr<CGlyph> glyph(new (*this) CGlyph(depth));
    glyph->SetBitmapRows(box, depth, rowBytes, bytes, byteCount, layout, *this);
    ++mCount;
    return glyph.release();
}

CGlyph* CGlyphBatch::NewOneBitGlyph(const SGlyphBox& box, uint8_t*& rows)
{
    std::unique_ptr<CGlyph> glyph(new (*this) CGlyph(static_cast<uint16_t>(1)));
    rows = glyph->AllocateOneBitBitmap(box, *this);
    ++mCount;
    return glyph.release();
}
