// The glyph's bitmap: memory, trimming, copies between glyphs and pixmaps, and rows.
#include "bmpfont/CGlyph.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "bmpfont/CGlyphsList.h"
#include "bmpfont/FontStreamFormat.h"
#include "bmpfont/GlyphDetail.h"
#include "core/CBlockArena.h"
#include "core/Errors.h"
#include "core/LStream.h"
#include "core/TextUtilities.h"
#include "pixmap/CPixMap.h"
#include "pixmap/CPixMapSerializer.h"
#include "pixmap/LImageDataPacker.h"

using glyph_detail::AllocBytes;

// Frees the heap block or merely forgets an arena one. The size, the row bytes and the box are
// left as they were, so a caller that does not allocate again at once has to reset them itself.
void CGlyph::ReleaseBitmapMemory()
{
    // Bytes of an arena stay with it until the arena goes.
    if (!mBitmapInArena)
        std::free(mBitmap);
    mBitmap = nullptr;
    // Cleared together with the pointer, so that a heap block stored in mBitmap afterwards is
    // freed normally.
    mBitmapInArena = false;
}

// Replaces the bitmap memory with size new bytes from the arena, or from the heap when arena is
// null. The old bytes are gone before the new ones exist, so nothing may still need them. The fill
// uses mDepth, which must therefore be set before the call; mRowBytes and the box remain the
// caller's business. A size of 0 leaves the glyph without a bitmap.
void CGlyph::AllocateBitmap(uint32_t size, bool fillWhite, CBlockArena* arena)
{
    ReleaseBitmapMemory();
    mBitmapSize = 0;
    if (!size)
        return;
    if (arena)
    {
        mBitmap = static_cast<uint8_t*>(arena->Allocate(size, 8));
        mBitmapInArena = true;
    }
    else
        mBitmap = AllocBytes(size);
    mBitmapSize = size;
    if (fillWhite)
        FillWithWhite(size, mDepth ? mDepth : 1, mBitmap);
}

// Turns the glyph's offsets, which count upwards, into a rectangle whose y grows downwards. With
// mYOffset -2 and mHeight 10 the top is -(-2 + 10) = -8 and the bottom is 2. SetBitmap and
// CopyBitmapFrom do the reverse.
SGlyphRect CGlyph::GetBoundsRect() const
{
    SGlyphRect r;
    r.left = mXOffset;
    r.top = -(mYOffset + mHeight);
    r.right = mXOffset + mWidth;
    r.bottom = -mYOffset;
    return r;
}

// Points work at the glyph's bitmap. Without detach the pixmap only borrows the bytes, so it must
// not be used after the glyph frees or replaces them. With detach the pixmap becomes the owner and
// the glyph ends up without bitmap or box, while depth and advance stay. The depth of work is not
// set here, so it has to match the glyph's beforehand.
void CGlyph::GetPixMap(CPixMap& work, bool detach)
{
    SGlyphRect r = GetBoundsRect();
    if (detach && mBitmapInArena && HasBitmap())
    {
        // The pixmap takes a block of the C heap, as it frees it.
        uint8_t* copy = AllocBytes(mBitmapSize);
        std::memcpy(copy, mBitmap, mBitmapSize);
        mBitmap = copy;
        mBitmapInArena = false;
    }
    work.SetData(HasBitmap() ? mBitmap : nullptr, mRowBytes, r.left, r.top, r.right, r.bottom,
                 detach && HasBitmap());
    if (detach)
    {
        // When nothing was handed over, memory still held is released here. Otherwise the block
        // now belongs to the pixmap and only the pointer to it is dropped.
        if (!HasBitmap())
            ReleaseBitmapMemory();
        mBitmap = nullptr;
        mBitmapSize = 0;
        mRowBytes = 0;
        mWidth = mHeight = 0;
        mXOffset = mYOffset = 0;
    }
}

void CGlyph::SetBitmap(CPixMap& pixmap) { SetBitmap(pixmap, true); }

// Makes the pixmap's content the glyph's bitmap and takes box and depth from it. A pixmap that
// owns its pixels gives them up without a copy; one that borrows them is copied from. With trim
// the caller's pixmap is itself cut down to its content.
void CGlyph::SetBitmap(CPixMap& pixmap, bool trim)
{
    // Returning before FreeBitmap keeps the glyph's present bitmap when the pixmap has no depth.
    if (pixmap.Depth() == 0)
        return;
    // The old bytes go first, so the pixmap must not be borrowing them. TrimBitmap detaches them
    // into the pixmap before it calls this.
    FreeBitmap();
    mDepth = static_cast<uint16_t>(pixmap.Depth());
    if (trim)
        pixmap.TrimToContent(1);
    // Without pixels the glyph stays empty, with the box zeroed by FreeBitmap but already with the
    // new depth.
    if (!pixmap.Data() || pixmap.Bounds().IsEmpty())
    {
        MarkMetricsChanged();
        return;
    }
    pixmap.ClearRowPadding();
    const PixRect& b = pixmap.Bounds();
    mXOffset = static_cast<int16_t>(b.left);
    // The reverse of GetBoundsRect: a bottom edge at 2, below the origin, becomes an offset of -2.
    mYOffset = static_cast<int16_t>(-b.bottom);
    mWidth = static_cast<uint16_t>(b.right - b.left);
    mHeight = static_cast<uint16_t>(b.bottom - b.top);
    bool owned = pixmap.OwnsData();
    uint8_t* pixels = nullptr;
    uint16_t rowBytes = 0;
    uint32_t size = 0;
    if (owned)
        pixmap.DetachData(pixels, rowBytes, size);
    else
    {
        rowBytes = pixmap.RowBytes();
        size = static_cast<uint32_t>(rowBytes) * mHeight;
        pixels = AllocBytes(size);
        std::memcpy(pixels, pixmap.Data(), size);
    }
    mBitmap = pixels;
    mRowBytes = rowBytes;
    // The size is worked out from rows and height, so it agrees with the box in both the detached
    // and the copied case.
    mBitmapSize = static_cast<uint32_t>(rowBytes) * mHeight;
    (void)size;
    MarkMetricsChanged();
}

// Draws the ink of source, or of the part of it inside rect, into this glyph at the depth of work.
// It finds the ink bounds, makes a bitmap of that size if the present one does not fit, then lends
// the bitmap to work and blits into it. When no ink is found the glyph is emptied.
void CGlyph::CopyBitmapFrom(CPixMap& work, CPixMap& source, int32_t originX, int32_t originY, const SGlyphRect* rect,
                            CPixMap* mask, bool makeAlpha)
{
    PixRect found;
    if (rect)
        found = PixRect{rect->left, rect->top, rect->right, rect->bottom};
    else
        found = source.Bounds();
    // With a rectangle only the ink inside it counts.
    if (!source.GetContentBounds(found, rect ? 0 : 1) || found.IsEmpty())
    {
        FreeBitmap();
        return;
    }
    // FreeBitmap also zeroes the box, so after a change of depth the size test below fails and a
    // bitmap of the new depth is made even for ink of the old size.
    if (mDepth != work.Depth())
    {
        FreeBitmap();
        mDepth = static_cast<uint16_t>(work.Depth());
    }
    // The ink box relative to the origin: ink starting at 105 with originX 100 gives an x offset
    // of 5.
    PixRect moved{found.left - originX, found.top - originY, found.right - originX, found.bottom - originY};
    if (moved.Width() != mWidth || moved.Height() != mHeight || !HasBitmap())
    {
        mWidth = static_cast<uint16_t>(moved.Width());
        mHeight = static_cast<uint16_t>(moved.Height());
        // Called with the depth unchanged, for its side effect: it allocates a white bitmap for
        // the new width and height.
        SetDepth(mDepth);
    }
    mXOffset = static_cast<int16_t>(moved.left);
    // The same as minus the bottom edge: a top of -8 with height 10 gives 8 - 10 = -2.
    mYOffset = static_cast<int16_t>(-moved.top - mHeight);
    if (HasBitmap())
    {
        GetPixMap(work, false);
        int32_t mdx = 0, mdy = 0;
        if (mask)
        {
            // The mask is in the source's coordinates: its point at the
            // found corner goes to the work pixmap's corner.
            mdx = work.Bounds().left - found.left;
            mdy = work.Bounds().top - found.top;
            // The caller's mask is moved for the blit and moved back after it. With ink found at
            // 105 and the work pixmap starting at 5, mdx is -100.
            mask->Offset(mdx, mdy);
        }
        work.BlitRect(source, PixPoint{found.left, found.top}, work.Bounds(), mask, kTransferCopy);
        if (mask)
            mask->Offset(-mdx, -mdy);
        if (makeAlpha)
            work.MakeAlphaFromInk(1);
    }
    MarkMetricsChanged();
}

// Copies bitmap, box and widths from source, and the outline if asked. With targetWork the pixels
// are converted to its depth through the two pixmaps, which makes sourceWork compulsory; without
// it the bytes are copied as they are. skipBitmap leaves out the box and the widths too. The
// source must be another glyph, since this one's memory is released before the source is read.
void CGlyph::CopyFrom(const CGlyph* source, CPixMap* sourceWork, CPixMap* targetWork, bool copyOutline,
                      bool skipBitmap)
{
    if (!source)
        return;
    if (!skipBitmap)
    {
        ReleaseBitmapMemory();
        mBitmap = nullptr;
        mBitmapSize = 0;
        mWidth = source->mWidth;
        mHeight = source->mHeight;
        mXOffset = source->mXOffset;
        mYOffset = source->mYOffset;
        mAdvance = source->mAdvance;
        mScalableWidth = source->mScalableWidth;
        if (targetWork)
        {
            if (!sourceWork)
                ThrowAssert();
            mDepth = static_cast<uint16_t>(targetWork->Depth());
            uint32_t rb = GlyphRowBytes(static_cast<uint32_t>(mWidth) * mDepth);
            // Checked before the value is narrowed to the 16 bits of mRowBytes; a longer row would
            // otherwise be stored with a wrong length.
            if (rb > 0x7FFF)
                ThrowAssert();
            mRowBytes = static_cast<uint16_t>(rb);
            uint32_t size = rb * mHeight;
            if (size)
            {
                // Filled with white first, so a source that has a box but no bitmap gives a blank
                // bitmap of the right size.
                AllocateBitmap(size, true);
                if (source->HasBitmap())
                {
                    SGlyphRect r = GetBoundsRect();
                    // The cast is harmless to the source: without detach GetPixMap lends the bytes
                    // and changes nothing in the glyph.
                    const_cast<CGlyph*>(source)->GetPixMap(*sourceWork, false);
                    targetWork->SetData(mBitmap, mRowBytes, r.left, r.top, r.right, r.bottom, false);
                    targetWork->CopyPixelsFrom(*sourceWork, 0, 0);
                }
            }
        }
        else
        {
            mDepth = source->mDepth;
            mRowBytes = source->mRowBytes;
            if (source->HasBitmap())
            {
                // The copy is a heap block even when the source's bitmap lies in an arena, so it
                // does not depend on that arena.
                mBitmap = AllocBytes(source->mBitmapSize);
                std::memcpy(mBitmap, source->mBitmap, source->mBitmapSize);
                mBitmapSize = source->mBitmapSize;
            }
        }
        MarkMetricsChanged();
    }
    if (copyOutline)
    {
        // A source without outline removes the one this glyph has, so both end up alike.
        if (source->HasOutline())
            SetOutlineFrom(source->mOutline);
        else
            DeleteOutline();
    }
}

// Copies name, widths and pixels into a target that already has a bitmap, and keeps the target's
// box and depth. If this glyph measures width by height the bytes are copied directly, which
// presumes that the target has the same row layout and depth; otherwise the pixels go through two
// pixmaps, which place them by their bounds.
void CGlyph::CopyBitmapInto(CPixMap& work, int32_t width, int32_t height, CGlyph& target) const
{
    if (mName && *mName)
        target.SetName(mName);
    target.mAdvance = mAdvance;
    target.mScalableWidth = mScalableWidth;
    if (!target.HasBitmap())
        ThrowAssert();
    if (mWidth == width && mHeight == height && HasBitmap())
    {
        // The smaller of the two sizes keeps the copy inside both blocks.
        std::memcpy(target.mBitmap, mBitmap, std::min(target.mBitmapSize, mBitmapSize));
    }
    else
    {
        // The glyph may cover only a part of the target, so the rest has to be white beforehand.
        FillWithWhite(target.mBitmapSize, target.mDepth ? target.mDepth : 1, target.mBitmap);
        if (HasBitmap())
        {
            CPixMap targetMap;
            targetMap.SetDepthFields(target.mDepth, work.ColorTable());
            SGlyphRect tr = target.GetBoundsRect();
            targetMap.SetData(target.mBitmap, target.mRowBytes, tr.left, tr.top, tr.right, tr.bottom, false);
            const_cast<CGlyph*>(this)->GetPixMap(work, false);
            targetMap.CopyPixelsFrom(work, 0, 0);
        }
    }
    target.MarkMetricsChanged();
}

// Does not convert pixels: the old bitmap is dropped and a white one of the present width and
// height is made at the new depth. SetSize, SetBBox and CopyBitmapFrom rely on this to get a
// bitmap for a changed box. Returns the new row length.
uint16_t CGlyph::SetDepth(uint16_t depth)
{
    ReleaseBitmapMemory();
    mBitmap = nullptr;
    mBitmapSize = 0;
    mDepth = depth;
    uint32_t rb = GlyphRowBytes(static_cast<uint32_t>(mWidth) * depth);
    if (rb > 0x7FFF)
        ThrowAssert();
    mRowBytes = static_cast<uint16_t>(rb);
    uint32_t size = rb * mHeight;
    if (size)
        AllocateBitmap(size, true);
    MarkMetricsChanged();
    return mRowBytes;
}

void CGlyph::SetSize(uint16_t width, uint16_t height)
{
    mWidth = width;
    mHeight = height;
    SetDepth(mDepth);
}

// Sets the box from its top left corner. The pixels survive if width and height stay the same;
// otherwise the bitmap is replaced by a white one. A top of 8 with height 10 gives a y offset of
// -2.
void CGlyph::SetBBox(uint16_t width, uint16_t height, int16_t top, int16_t left)
{
    if (width != mWidth || height != mHeight)
    {
        mWidth = width;
        mHeight = height;
        SetDepth(mDepth);
    }
    mXOffset = left;
    mYOffset = static_cast<int16_t>(top - height);
    MarkMetricsChanged();
}

// Drops the bitmap and zeroes the box, but leaves mDepth and mRowBytes as they were.
void CGlyph::FreeBitmap()
{
    ReleaseBitmapMemory();
    mBitmap = nullptr;
    mBitmapSize = 0;
    mWidth = mHeight = 0;
    mXOffset = mYOffset = 0;
    MarkMetricsChanged();
}

// Returns true when the glyph has no bitmap on return, whether it had none before or lost an empty
// one here.
bool CGlyph::DropEmptyBitmap()
{
    if (!HasBitmap())
        return true;
    if (mWidth == 0 || mHeight == 0)
    {
        FreeBitmap();
        return true;
    }
    return false;
}

// Cuts the bitmap down to its ink. The 1-bit case works on the bytes directly; other depths make a
// round trip through work.
void CGlyph::TrimBitmap(CPixMap& work)
{
    if (!HasBitmap())
        return;
    if (mWidth == 0 || mHeight == 0)
    {
        FreeBitmap();
        return;
    }
    if (mDepth == 1 && work.Depth() == 1)
    {
        TrimOneBitBitmap();
        return;
    }
    // Detaching makes work the owner of the block, so SetBitmap can trim it and take it back.
    GetPixMap(work, true);
    SetBitmap(work);
}

// Finds the smallest box around the set bits, with right and bottom exclusive. The highest bit of
// a byte is its leftmost pixel, and bits beyond the width are ignored. An empty rectangle means no
// ink, which callers recognise by top and bottom being equal.
SGlyphRect OneBitInkBounds(const uint8_t* bits, uint32_t width, uint32_t height, uint32_t rowBytes)
{
    // Whole bytes of a row inside the width, and the mask of the last one.
    const uint32_t fullBytes = width / 8;
    // Keeps the pixels of a partly used last byte: width 13 has 5 of them, and 0xFF00 >> 5 cut to
    // a byte is 0xF8. For a width divisible by 8 the mask is 0, hence the tests of width % 8
    // wherever it is used.
    const uint8_t lastMask = static_cast<uint8_t>(0xFF00u >> (width % 8));
    const uint32_t usedBytes = (width + 7) / 8;
    auto rowHasInk = [&](uint32_t y) {
        const uint8_t* row = bits + static_cast<size_t>(y) * rowBytes;
        for (uint32_t i = 0; i < fullBytes; ++i)
            if (row[i])
                return true;
        // The width test comes first, because with whole bytes only row[fullBytes] lies outside
        // the pixels and may lie outside the row.
        return (width % 8) != 0 && (row[fullBytes] & lastMask) != 0;
    };
    uint32_t top = 0, bottom = height;
    while (top < bottom && !rowHasInk(top))
        ++top;
    if (top == bottom)
        return SGlyphRect{};
    // Needs no lower limit, as the row at top is known to have ink.
    while (!rowHasInk(bottom - 1))
        --bottom;
    // The columns with ink: the rows with ink laid over each other.
    uint8_t small[64];
    // The stack buffer serves rows of up to 64 bytes, that is 512 pixels; wider ones use the
    // vector.
    std::vector<uint8_t> large;
    uint8_t* any = small;
    if (usedBytes > sizeof small)
    {
        large.assign(usedBytes, 0);
        any = large.data();
    }
    else
        std::memset(small, 0, usedBytes);
    for (uint32_t y = top; y < bottom; ++y)
    {
        const uint8_t* row = bits + static_cast<size_t>(y) * rowBytes;
        for (uint32_t i = 0; i < usedBytes; ++i)
            any[i] |= row[i];
    }
    // Stray bits in the padding would otherwise count as ink and push the right edge past the
    // width.
    if (width % 8)
        any[fullBytes] &= lastMask;
    uint32_t first = 0;
    // Both searches end without a bounds test, because a row with ink inside the width has been
    // found above.
    while (!any[first])
        ++first;
    uint32_t last = usedBytes - 1;
    while (!any[last])
        --last;
    // With ink only in byte 1, and 0x18 there, three zero bits on each side give left 8 + 3 = 11
    // and right 8 + 8 - 3 = 13: columns 11 and 12.
    const uint32_t left = first * 8 + static_cast<uint32_t>(std::countl_zero(any[first]));
    const uint32_t right = last * 8 + 8 - static_cast<uint32_t>(std::countr_zero(any[last]));
    return SGlyphRect{static_cast<int32_t>(left), static_cast<int32_t>(top), static_cast<int32_t>(right),
                      static_cast<int32_t>(bottom)};
}

// Copies a rectangle of 1-bit pixels so that its left edge falls on the highest bit of each output
// row. The rectangle must lie inside the source, and outRowBytes must hold its width. Each output
// row is written to its full length, so the destination need not be cleared.
void CopyOneBitRect(const uint8_t* bits, uint32_t rowBytes, const SGlyphRect& rect, uint8_t* out, uint32_t outRowBytes)
{
    const uint32_t left = static_cast<uint32_t>(rect.left), top = static_cast<uint32_t>(rect.top);
    const uint32_t newWidth = static_cast<uint32_t>(rect.right - rect.left);
    const uint32_t newHeight = static_cast<uint32_t>(rect.bottom - rect.top);
    const uint32_t shift = left % 8;
    const uint32_t bytes = (newWidth + 7) / 8;
    for (uint32_t y = 0; y < newHeight; ++y)
    {
        const uint8_t* src = bits + static_cast<size_t>(top + y) * rowBytes + left / 8;
        const uint32_t available = rowBytes - left / 8; // bytes of the source row from src on
        uint8_t* dst = out + static_cast<size_t>(y) * outRowBytes;
        if (shift == 0)
            std::memcpy(dst, src, bytes);
        else
            for (uint32_t i = 0; i < bytes; ++i)
            {
                // For left 11 the source starts at byte 1 with shift 3: an output byte gets the
                // low 5 bits of one source byte and, below them, the top 3 of the next.
                uint32_t v = static_cast<uint32_t>(src[i]) << shift;
                // The last byte of a source row has no successor; reading one would take bits of
                // the next row or run past the bitmap.
                if (i + 1 < available)
                    v |= src[i + 1] >> (8 - shift);
                dst[i] = static_cast<uint8_t>(v);
            }
        // Clears the pixels right of the rectangle that came along with the last byte: for a new
        // width of 2 the mask is 0xC0.
        if (newWidth % 8)
            dst[(newWidth - 1) / 8] &= static_cast<uint8_t>(0xFF00u >> (newWidth % 8));
        if (outRowBytes > bytes)
            std::memset(dst + bytes, 0, outRowBytes - bytes);
    }
}

// Stores only the inked part of the given rows and moves the offsets to match. The rows must not
// be this glyph's own bitmap, which is released before they are copied. Null rows, an empty box or
// rows without ink leave an empty 1-bit glyph.
void CGlyph::SetOneBitRowsTrimmed(const SGlyphBox& box, uint32_t rowBytes, const uint8_t* rows, CBlockArena* arena)
{
    const uint32_t width = static_cast<uint16_t>(box.width), height = static_cast<uint16_t>(box.height);
    const SGlyphRect ink = rows && width && height ? OneBitInkBounds(rows, width, height, rowBytes) : SGlyphRect{};
    if (ink.bottom == ink.top)
    {
        SetBitmapRows(SGlyphBox{}, 1, 0, nullptr, 0, 0);
        return;
    }
    SGlyphBox inkBox;
    inkBox.width = static_cast<int16_t>(ink.right - ink.left);
    inkBox.height = static_cast<int16_t>(ink.bottom - ink.top);
    inkBox.xOffset = static_cast<int16_t>(box.xOffset + ink.left);
    // Blank rows cut off below raise the offset: yOffset -2, height 10 and ink ending at row 7
    // give -2 + 10 - 7 = 1.
    inkBox.yOffset = static_cast<int16_t>(box.yOffset + static_cast<int32_t>(height) - ink.bottom);
    uint8_t* out = AllocateOneBitBitmap(inkBox, arena);
    // mRowBytes is read after the new box has been set, so it is the row length of the new bitmap.
    CopyOneBitRect(rows, rowBytes, ink, out, mRowBytes);
}

uint8_t* CGlyph::AllocateOneBitBitmap(const SGlyphBox& box, CBlockArena* arena)
{
    // Every byte of the bitmap is written by the caller: it is not cleared first.
    AllocateBitmap(SetBitmapBox(box, 1, GlyphRowBytes(static_cast<uint16_t>(box.width))), false, arena);
    if (mOwner || mRenderCache)
        MarkMetricsChanged();
    return mBitmap;
}

uint8_t* CGlyph::AllocateOneBitBitmap(const SGlyphBox& box, CGlyphBatch& batch)
{
    // An empty box has size 0 and takes no bytes from the batch.
    if (const uint32_t size = SetBitmapBox(box, 1, GlyphRowBytes(static_cast<uint16_t>(box.width))))
        TakeBatchBitmap(size, batch);
    if (mOwner || mRenderCache)
        MarkMetricsChanged();
    return mBitmap;
}

// The 1-bit case of TrimBitmap without a pixmap: the same bounds, row bytes
// and cleared padding, found and copied on the bytes themselves.
void CGlyph::TrimOneBitBitmap()
{
    const uint32_t width = mWidth, height = mHeight, rowBytes = mRowBytes;
    const SGlyphRect ink = OneBitInkBounds(mBitmap, width, height, rowBytes);
    if (ink.bottom == ink.top)
    {
        FreeBitmap();
        // FreeBitmap leaves the row length, so it is reset here.
        mRowBytes = 0;
        return;
    }
    const uint32_t fullBytes = width / 8;
    const uint8_t lastMask = static_cast<uint8_t>(0xFF00u >> (width % 8));
    if (ink.left == 0 && static_cast<uint32_t>(ink.right) == width && ink.top == 0 &&
        static_cast<uint32_t>(ink.bottom) == height)
    {
        // Already tight: only the padding of each row is cleared.
        for (uint32_t y = 0; y < height && width % 8; ++y)
            mBitmap[static_cast<size_t>(y) * rowBytes + fullBytes] &= lastMask;
        // Bytes of a row after the last one with pixels are padding as well and are zeroed.
        for (uint32_t y = 0; y < height; ++y)
            for (uint32_t i = (width + 7) / 8; i < rowBytes; ++i)
                mBitmap[static_cast<size_t>(y) * rowBytes + i] = 0;
        MarkMetricsChanged();
        return;
    }

    const uint32_t newWidth = static_cast<uint32_t>(ink.right - ink.left);
    const uint32_t newHeight = static_cast<uint32_t>(ink.bottom - ink.top);
    const uint32_t newRowBytes = DefaultRowBytesFor(static_cast<int32_t>(newWidth), 1);
    // The new block is filled before the old one is released, because the copy reads from it. A
    // bitmap that lay in an arena moves to the heap here.
    uint8_t* out = AllocBytes(newRowBytes * newHeight);
    CopyOneBitRect(mBitmap, rowBytes, ink, out, newRowBytes);
    ReleaseBitmapMemory();
    mBitmap = out;
    mBitmapSize = newRowBytes * newHeight;
    mRowBytes = static_cast<uint16_t>(newRowBytes);
    mXOffset = static_cast<int16_t>(mXOffset + ink.left);
    // Uses the height from before the trim, as ink.bottom counts rows of the old bitmap.
    mYOffset = static_cast<int16_t>(mYOffset + static_cast<int32_t>(height) - ink.bottom);
    mWidth = static_cast<uint16_t>(newWidth);
    mHeight = static_cast<uint16_t>(newHeight);
    MarkMetricsChanged();
}

// Fills the existing bitmap from packed bytes. Layout 1 holds 1-bit columns, the rightmost first;
// layout 2 holds columns of whole bytes, the leftmost first; other values mean plain rows. Short
// input leaves the remainder white. A byteCount of 0 means the length is unknown: the column
// layouts then read as much as the box needs, while plain rows copy nothing.
void CGlyph::LoadBits(const uint8_t* bytes, uint32_t byteCount, int32_t layout)
{
    if ((layout == 1) && mDepth != 1)
        throw static_cast<int16_t>(kErrHeaderMismatch);
    if (!HasBitmap())
        return;
    // Rows as long as ours cover the whole block: nothing to clear first.
    if (layout != 1 && layout != 2 && bytes && mHeight && byteCount / mHeight == mRowBytes && byteCount >= mBitmapSize)
    {
        std::memcpy(mBitmap, bytes, mBitmapSize);
        return;
    }
    // The source's row length follows from its size: 40 bytes for 10 rows make 4 bytes a row.
    const uint32_t srcRow = mHeight ? (byteCount ? byteCount / mHeight : mRowBytes) : 0;
    // Rows at least as long as ours overwrite every byte: nothing to clear first.
    if (!(bytes && byteCount && layout != 1 && layout != 2 && srcRow >= mRowBytes))
        FillWithWhite(mBitmapSize, mDepth ? mDepth : 1, mBitmap);
    if (!bytes)
        return;
    if (layout == 1)
    {
        // Each column is padded to whole bytes: height 10 takes 2.
        uint32_t colBytes = (mHeight + 7u) / 8u;
        for (uint32_t j = 0; j < mWidth; ++j)
        {
            // Stops at the first column that is not complete in the input.
            if (byteCount && (static_cast<uint64_t>(j) + 1) * colBytes > byteCount)
                break;
            // Column 0 of the input is the right edge: at width 5 it goes to x 4. Bits are only
            // ever set below, which relies on the white fill above.
            uint32_t x = mWidth - 1u - j;
            const uint8_t* src = bytes + static_cast<size_t>(j) * colBytes;
            for (uint32_t r = 0; r < mHeight; ++r)
                if (src[r / 8] & (0x80u >> (r % 8)))
                    mBitmap[static_cast<size_t>(r) * mRowBytes + x / 8] |= static_cast<uint8_t>(0x80u >> (x % 8));
        }
    }
    else if (layout == 2)
    {
        for (uint32_t j = 0; j < mRowBytes; ++j)
            for (uint32_t i = 0; i < mHeight; ++i)
            {
                // Byte 23 at height 10 belongs to byte column 2, row 3.
                uint64_t at = static_cast<uint64_t>(j) * mHeight + i;
                if (byteCount && at >= byteCount)
                    return;
                mBitmap[static_cast<size_t>(i) * mRowBytes + j] = bytes[at];
            }
    }
    else
    {
        if (srcRow == mRowBytes)
        {
            std::memcpy(mBitmap, bytes, byteCount ? std::min(byteCount, mBitmapSize) : 0);
            return;
        }
        // Longer source rows lose their tail; shorter ones leave the right part of the bitmap
        // white.
        uint32_t n = std::min<uint32_t>(srcRow, mRowBytes);
        CopyRows(bytes, srcRow, mBitmap, mRowBytes, n, mHeight);
    }
}

// Takes mRowBytes bytes from each source row, the rows being sourceRowLength apart. No length is
// passed to check against: the source must reach to startOffset + (mHeight - 1) * sourceRowLength
// + mRowBytes.
void CGlyph::SetRowsFrom(const uint8_t* source, uint32_t sourceRowLength, uint32_t startOffset)
{
    if (!HasBitmap())
        return;
    if (!source || sourceRowLength == 0)
        ThrowAssert();
    for (uint32_t i = 0; i < mHeight; ++i)
        std::memcpy(mBitmap + static_cast<size_t>(i) * mRowBytes,
                    source + startOffset + static_cast<size_t>(i) * sourceRowLength, mRowBytes);
    MarkMetricsChanged();
}

// Replaces the raw bytes alone; box, depth and row length are not adjusted, so the caller must
// keep them in step with n. A count of 0 or less removes the bitmap.
void CGlyph::ReplaceBitmapBytes(const uint8_t* bytes, int32_t n)
{
    if (n <= 0)
    {
        ReleaseBitmapMemory();
        mBitmap = nullptr;
        mBitmapSize = 0;
    }
    else
    {
        // A block that is large enough is reused, and bytes must not overlap it. mBitmapSize then
        // shrinks to n although the block is larger, so a later, bigger request allocates anew.
        if (static_cast<uint32_t>(n) > mBitmapSize || !mBitmap)
        {
            ReleaseBitmapMemory();
            mBitmap = AllocBytes(static_cast<uint32_t>(n));
        }
        std::memcpy(mBitmap, bytes, static_cast<size_t>(n));
        mBitmapSize = static_cast<uint32_t>(n);
    }
    MarkMetricsChanged();
}

// Copies the rows at a spacing of rowLength, zero padded or cut to fit, and returns rowLength *
// mHeight. A null buffer makes it a query for the size needed: rowLength 4 and 10 rows give 40.
int32_t CGlyph::CopyBitsTo(uint8_t* buffer, int32_t rowLength) const
{
    int64_t total = static_cast<int64_t>(rowLength) * mHeight;
    if (!buffer || total <= 0 || mWidth == 0)
        return static_cast<int32_t>(total > 0 ? total : 0);
    std::memset(buffer, 0, static_cast<size_t>(total));
    if (HasBitmap())
    {
        size_t n = std::min<size_t>(static_cast<size_t>(rowLength), mRowBytes);
        for (uint32_t i = 0; i < mHeight; ++i)
            std::memcpy(buffer + static_cast<size_t>(i) * rowLength, mBitmap + static_cast<size_t>(i) * mRowBytes, n);
    }
    return static_cast<int32_t>(total);
}

// Returns a new block that the caller has to free. Layout 1 packs columns the way LoadBits reads
// them, and gives zeroed bytes if there is no bitmap; other layouts give the rows as stored, or
// null without a bitmap.
uint8_t* CGlyph::CopyBitmapBytes(uint32_t& outSize, int32_t layout) const
{
    if (layout == 1)
    {
        if (mDepth != 1)
            throw static_cast<int16_t>(kErrHeaderMismatch);
        uint32_t colBytes = (mHeight + 7u) / 8u;
        outSize = static_cast<uint32_t>(mWidth) * colBytes;
        uint8_t* out = AllocBytes(outSize);
        std::memset(out, 0, outSize ? outSize : 1);
        if (HasBitmap())
            for (uint32_t j = 0; j < mWidth; ++j)
            {
                // Starts at the right edge, mirroring LoadBits, so that a round trip restores the
                // picture.
                uint32_t x = mWidth - 1u - j;
                for (uint32_t r = 0; r < mHeight; ++r)
                    if (mBitmap[static_cast<size_t>(r) * mRowBytes + x / 8] & (0x80u >> (x % 8)))
                        out[static_cast<size_t>(j) * colBytes + r / 8] |= static_cast<uint8_t>(0x80u >> (r % 8));
            }
        return out;
    }
    if (!HasBitmap())
    {
        outSize = 0;
        return nullptr;
    }
    outSize = mBitmapSize;
    uint8_t* out = AllocBytes(mBitmapSize);
    std::memcpy(out, mBitmap, mBitmapSize);
    return out;
}

// Writes a row as hex digits, one value of 1, 2 or 4 bytes at a time depending on depth. At depth
// 16 the bytes 34 12 become 1234. Bytes at the end that do not fill a value are left out.
std::string FormatHexRow(const uint8_t* row, uint16_t depth, uint32_t rowBytes)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(rowBytes * 2);
    uint32_t step = depth <= 8 ? 1 : depth == 16 ? 2 : 4;
    for (uint32_t i = 0; i + step <= rowBytes; i += step)
    {
        // Little-endian values, written most significant byte first.
        for (uint32_t k = step; k-- > 0;)
        {
            uint8_t b = row[i + k];
            out.push_back(kHex[b >> 4]);
            out.push_back(kHex[b & 15]);
        }
    }
    return out;
}

void ParseHexRow(const char* text, uint8_t* row, uint16_t depth, uint32_t rowBytes)
{
    ParseHexRow(text, text ? std::strlen(text) : 0, row, depth, rowBytes);
}

// The reverse of FormatHexRow. The row is written to its full rowBytes whatever the length of the
// text: excess digits are ignored and missing ones count as 0. At depth 8, 1A2 read into 3 bytes
// gives 1A 20 00.
void ParseHexRow(const char* text, size_t len, uint8_t* row, uint16_t depth, uint32_t rowBytes)
{
    if (!text)
    {
        std::memset(row, 0, rowBytes);
        return;
    }
    if (depth <= 8)
    {
        // One byte from each pair of digits; a missing or bad digit counts 0.
        static const auto kValue = [] {
            // Built once, on first use, with bad characters mapped to 0, so the loop over the
            // digits needs no test.
            std::array<uint8_t, 256> t{};
            for (int c = 0; c < 256; ++c)
            {
                const int h = HexDigit(static_cast<char>(c));
                t[static_cast<size_t>(c)] = static_cast<uint8_t>(h < 0 ? 0 : h);
            }
            return t;
        }();
        const auto* p = reinterpret_cast<const unsigned char*>(text);
        const uint32_t whole = static_cast<uint32_t>(std::min<size_t>(len / 2, rowBytes));
        for (uint32_t i = 0; i < whole; ++i)
            row[i] = static_cast<uint8_t>((kValue[p[2 * i]] << 4) | kValue[p[2 * i + 1]]);
        uint32_t i = whole;
        // A single digit left over is the high half of its byte.
        if (i < rowBytes && len % 2)
            row[i++] = static_cast<uint8_t>(kValue[p[len - 1]] << 4);
        if (i < rowBytes)
            std::memset(row + i, 0, rowBytes - i);
        return;
    }
    std::memset(row, 0, rowBytes);
    uint32_t step = depth == 16 ? 2 : 4;
    size_t pos = 0;
    for (uint32_t i = 0; i + step <= rowBytes; i += step)
    {
        uint32_t v = 0;
        for (uint32_t d = 0; d < step * 2; ++d)
        {
            // pos runs on past the end of the text, so missing digits become zeros at the low end:
            // 12 at depth 16 reads as 0x1200.
            int h = pos < len ? HexDigit(text[pos]) : 0;
            ++pos;
            v = (v << 4) | static_cast<uint32_t>(h < 0 ? 0 : h);
        }
        // Stored lowest byte first: 0x1234 becomes 34 12.
        for (uint32_t k = 0; k < step; ++k)
            row[i + k] = static_cast<uint8_t>(v >> (8 * k));
    }
}

// Rows outside the bitmap are ignored, so surplus lines of text do no harm.
void CGlyph::SetRowFromHex(int32_t row, const char* text)
{
    if (!HasBitmap() || row < 0 || row >= mHeight)
        return;
    ParseHexRow(text, mBitmap + static_cast<size_t>(row) * mRowBytes, mDepth, mRowBytes);
}

void CGlyph::SetRowFromHex(int32_t row, const char* text, size_t length)
{
    if (!HasBitmap() || row < 0 || row >= mHeight)
        return;
    ParseHexRow(text, length, mBitmap + static_cast<size_t>(row) * mRowBytes, mDepth, mRowBytes);
}

// Appends to out without clearing it. Rows are written at their full length, padding bytes
// included.
void CGlyph::WriteHexRows(std::string& out, const char* lineEnd) const
{
    if (mRowBytes == 0 || !HasBitmap())
        return;
    for (uint32_t i = 0; i < mHeight; ++i)
    {
        out += FormatHexRow(mBitmap + static_cast<size_t>(i) * mRowBytes, mDepth, mRowBytes);
        out += lineEnd ? lineEnd : "\n";
    }
}

// Writes mHeight rows of rowLength bytes, as zeros when there is no bitmap, so the amount written
// depends only on the box and the arguments.
void CGlyph::WriteRows(LStream& stream, uint32_t rowLength, uint32_t alignment) const
{
    std::vector<uint8_t> row(rowLength, 0);
    for (uint32_t i = 0; i < mHeight; ++i)
    {
        std::fill(row.begin(), row.end(), 0);
        if (HasBitmap())
            std::memcpy(row.data(), mBitmap + static_cast<size_t>(i) * mRowBytes, std::min<uint32_t>(rowLength, mRowBytes));
        PutBytes(stream, row.data(), rowLength);
    }
    if (alignment > 1)
    {
        uint8_t zero = 0;
        // Padding follows the position in the stream, not the bytes written here: at position 30
        // with alignment 4 two zeros follow.
        while (static_cast<uint32_t>(stream.GetPosition()) % alignment)
            PutBytes(stream, &zero, 1);
    }
}

// Reads one pixel's value and the largest value possible at this depth. maximum is set even when
// the result is 0 because the pixel lies outside or there is no bitmap. A depth of 0 is read as 1.
uint32_t CGlyph::GetInkLevel(int32_t x, int32_t y, uint32_t& maximum) const
{
    const uint16_t depth = std::max<uint16_t>(1, mDepth);
    maximum = depth >= 8 ? 255 : (1u << depth) - 1;
    const uint8_t* bits = GetBitmap();
    if (!bits || x < 0 || y < 0)
        return 0;
    const size_t rowBytes = mRowBytes;
    const size_t bitOffset = size_t(x) * depth;
    const size_t at = size_t(y) * rowBytes + bitOffset / 8;
    // The row test keeps a large x from reading into the next row; the size test catches a y below
    // the last row.
    if (bitOffset / 8 >= rowBytes || at >= mBitmapSize)
        return 0;
    if (depth >= 8)
        return bits[at];
    // Pixels are packed from the highest bits down: at depth 2, x 5 starts at bit 10, so it is
    // read from byte 1 with a shift of 8 - 2 - 2 = 4.
    const unsigned shift = unsigned(8 - depth - bitOffset % 8);
    return (bits[at] >> shift) & maximum;
}
