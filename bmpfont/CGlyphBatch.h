#pragma once
// Makes the many glyphs of a font being read: the glyphs and their first
// bitmaps come from one shared arena instead of one heap block each. Glyphs
// made by a batch are ordinary glyphs (delete them as any other); the arena
// goes with the last of them, or with the batch when it made none.
#include <cstddef>
#include <cstdint>

#include "bmpfont/CGlyph.h"
#include "core/CBlockArena.h"

class CGlyphBatch
{
public:
    // The expected bytes of glyphs and bitmaps size the arena's blocks.
    explicit CGlyphBatch(size_t expectedBytes = 0);
    ~CGlyphBatch();
    CGlyphBatch(const CGlyphBatch&) = delete;
    CGlyphBatch& operator=(const CGlyphBatch&) = delete;

    // A glyph without bitmap.
    CGlyph* NewGlyph(uint16_t depth = 0);
    // A glyph with the bitmap of the box (as the CGlyph constructor).
    CGlyph* NewGlyph(const SGlyphBox& box, uint16_t depth, uint16_t rowBytes, const uint8_t* bytes,
                     uint32_t byteCount, int32_t layout);

    // The name, first length characters of text, kept in the arena when the
    // glyph is one of the batch's (else on the heap as usual); for glyphs
    // made by new.
    void SetName(CGlyph& glyph, const char* text, size_t length);

    // A glyph without bitmap whose 1-bit bitmap of the box, rows of
    // GlyphRowBytes(width), comes from the batch uncleared (see
    // CGlyph::AllocateOneBitBitmap); rows is set to it (null for an empty box).
    CGlyph* NewOneBitGlyph(const SGlyphBox& box, uint8_t*& rows);

    // Bytes of the arena, taken from it a piece at a time: what the batch
    // places there costs no call to the arena each.
    void* TakeBytes(size_t size, size_t alignment)
    {
        const uintptr_t at = (reinterpret_cast<uintptr_t>(mNext) + alignment - 1) & ~(uintptr_t(alignment) - 1);
        if (mNext && at <= reinterpret_cast<uintptr_t>(mEnd) && size <= reinterpret_cast<uintptr_t>(mEnd) - at)
        {
            mNext = reinterpret_cast<uint8_t*>(at + size);
            return reinterpret_cast<void*>(at);
        }
        return TakeNewPiece(size, alignment);
    }
    // The reference a glyph placed in the arena holds, and its return when
    // the glyph's constructor fails.
    void TakeGlyphReference()
    {
        TakeReferences();
        --mSpare;
    }
    void ReturnGlyphReference() { ++mSpare; }

    CBlockArena& GetArena() { return *mArena; }
    int32_t GetGlyphCount() const { return mCount; }

    // Block size for a batch of n glyphs of about the given bitmap bytes each.
    static size_t EstimateBytes(size_t glyphs, size_t bitmapBytesEach);

private:
    void TakeReferences();
    void* TakeNewPiece(size_t size, size_t alignment);

    CBlockArena* mArena;
    size_t mPieceSize;
    uint8_t* mNext = nullptr;
    uint8_t* mEnd = nullptr;
    int32_t mCount = 0;
    int64_t mSpare = 0; // references to the arena taken for glyphs to come
};
