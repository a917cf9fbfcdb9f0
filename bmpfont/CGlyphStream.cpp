// The glyph's records in the font stream.
#include "bmpfont/CGlyph.h"

#include <cstring>

#include "bmpfont/FontStreamFormat.h"
#include "bmpfont/GlyphDetail.h"
#include "core/Errors.h"
#include "core/LStream.h"
#include "outline/bridge/COutlineContour.h"
#include "pixmap/CPixMap.h"
#include "pixmap/CPixMapSerializer.h"
#include "pixmap/LImageDataPacker.h"

using glyph_detail::ValidDepth;
using glyph_detail::AllocBytes;

namespace
{
// Reads a stored contour once its point count fits what the stream holds.
void ReadCheckedOutline(LStream& stream, COutlineContour& outline)
{
    // The count sits behind an 8-byte number, so both are read ahead and the position is put back
    // for Read, which starts at the record's beginning. A point is taken as 10 bytes at least, so
    // a huge count is refused before Read acts on it.
    const int32_t pos = stream.GetPosition();
    GetRawF64(stream);
    const uint32_t points = GetU32(stream);
    CheckCount(stream, points, 10);
    stream.SetPosition(pos);
    outline.Read(stream);
}
} // namespace

void CGlyph::Write(LStream& stream) const
{
    WriteNameAndUnicodes(stream);
    WriteBitmap(stream);
}

void CGlyph::Read(LStream& stream)
{
    ReadNameAndUnicodes(stream);
    ReadBitmapAndOutline(stream);
}

// A glyph with a code sets bit 15 of the name length (names are at most
// 0x7FFF bytes) and follows its values with the code as an i32; a glyph
// without one writes the record as it always was.
constexpr uint16_t kNameLengthHasCode = 0x8000;

void CGlyph::WriteNameAndUnicodes(LStream& stream) const
{
    // A name longer than 0x7FFF bytes is cut there, as bit 15 of the length is taken by the code
    // flag: a 5-byte name is stored as 0x0005, or as 0x8005 with a code.
    size_t n = mName ? std::strlen(mName) : 0;
    if (n > 0x7FFF)
        n = 0x7FFF;
    PutU16(stream, static_cast<uint16_t>(n | (HasCode() ? kNameLengthHasCode : 0)));
    if (n)
    {
        PutBytes(stream, mName, static_cast<uint32_t>(n));
        // Written apart from the name, since a cut name has no null at n; the reader asks for n +
        // 1 bytes.
        PutU8(stream, 0);
    }
    const uint16_t first = GetFirstUnicode();
    PutU16(stream, first);
    if (first != 0xFFFF)
    {
        const int32_t c = GetUnicodeCount();
        PutU32(stream, static_cast<uint32_t>(c));
        if (c >= 2)
            for (int32_t i = 0; i < c; ++i)
                PutU16(stream, GetUnicodeAt(i));
    }
    if (HasCode())
        PutI32(stream, mCode);
}

void CGlyph::ReadNameAndUnicodes(LStream& stream)
{
    const uint16_t length = GetU16(stream);
    const uint16_t n = length & 0x7FFF;
    ClearName();
    if (n > 0)
    {
        std::string name(static_cast<size_t>(n) + 1, '\0');
        GetBytes(stream, name.data(), static_cast<uint32_t>(n) + 1);
        name.resize(std::strlen(name.c_str()));
        SetName(name.c_str());
    }
    bool had = HasUnicode();
    // The values gather in a local list, so a read error leaves the glyph's own values as they
    // were.
    SUnicodeList list;
    uint16_t first = GetU16(stream);
    if (first != 0xFFFF)
    {
        uint32_t c = GetU32(stream);
        if (c < 2)
            list.Add(first);
        else
        {
            CheckCount(stream, c, 2);
            for (uint32_t i = 0; i < c; ++i)
                list.Add(GetU16(stream));
        }
    }
    // Only a glyph without values both before and after the read leaves the index alone.
    if (had || mUnicodes.Differs(list))
    {
        mUnicodes.Assign(list);
        InvalidateUnicodeIndex();
    }
    // The code comes last in the record; without the flag, -1 clears a code the glyph had before.
    SetCode((length & kNameLengthHasCode) ? GetI32(stream) : -1);
}

void CGlyph::WriteBitmap(LStream& stream) const
{
    // A glyph without a bitmap writes size 0, yet its box and metrics still follow.
    uint32_t size = HasBitmap() ? mBitmapSize : 0;
    PutRawU32(stream, size);
    PutRawU16(stream, mRowBytes);
    PutRawU16(stream, mDepth);
    PutRawU16(stream, mWidth);
    PutRawU16(stream, mHeight);
    PutRawU16(stream, static_cast<uint16_t>(mXOffset));
    PutRawU16(stream, static_cast<uint16_t>(mYOffset));
    PutRawU16(stream, static_cast<uint16_t>(mAdvance));
    PutRawU16(stream, static_cast<uint16_t>(mScalableWidth));
    if (size)
    {
        LImageDataPacker packer(mDepth);
        if (int16_t e = packer.PackToStream(mBitmap, static_cast<int32_t>(size), stream))
            throw e;
    }
    bool outline = HasOutline();
    PutU8(stream, outline ? 1 : 0);
    if (outline)
        mOutline->Write(stream);
}

void CGlyph::ReadBitmapAndOutline(LStream& stream)
{
    // The old bitmap goes and the pointer is nulled before the reads and checks below can throw,
    // so a refused record leaves no dangling pointer. The new fields wait in locals until the
    // checks pass.
    ReleaseBitmapMemory();
    mBitmap = nullptr;
    mBitmapSize = 0;
    uint32_t size = GetRawU32(stream);
    uint16_t rowBytes = GetRawU16(stream);
    uint16_t depth = GetRawU16(stream);
    uint16_t width = GetRawU16(stream);
    uint16_t height = GetRawU16(stream);
    int16_t xOffset = static_cast<int16_t>(GetRawU16(stream));
    int16_t yOffset = static_cast<int16_t>(GetRawU16(stream));
    int16_t advance = static_cast<int16_t>(GetRawU16(stream));
    int16_t scalable = static_cast<int16_t>(GetRawU16(stream));
    if (size)
    {
        // The bitmap must be exactly the rows the box and depth describe.
        uint64_t minRow = (static_cast<uint64_t>(width) * depth + 7) / 8;
        // At depth 1 a width of 10 needs (10 + 7) / 8 = 2 bytes a row; rows may be longer, so
        // rowBytes 4 with height 12 is accepted if size is 48. The product is taken in 64 bits so
        // that it can't wrap to a matching size.
        if (!ValidDepth(depth) || rowBytes > 0x7FFF || rowBytes < minRow ||
            static_cast<uint64_t>(rowBytes) * height != size)
            ThrowReadError();
        // PackBits expands at most 128 times; refuse sizes the stream cannot hold.
        if (static_cast<uint64_t>(size) > Remaining(stream) * 128 + 128)
            ThrowReadError();
    }
    mRowBytes = rowBytes;
    mDepth = depth;
    mWidth = width;
    mHeight = height;
    mXOffset = xOffset;
    mYOffset = yOffset;
    mAdvance = advance;
    mScalableWidth = scalable;
    if (size)
    {
        // Zeroed first so that pixels the unpacker doesn't reach are defined.
        uint8_t* bits = AllocBytes(size);
        std::memset(bits, 0, size);
        // The glyph holds the buffer before unpacking starts, so an exception from the packer
        // doesn't leak it.
        mBitmap = bits;
        mBitmapSize = size;
        LImageDataPacker packer(depth);
        packer.UnpackFromStream(stream, mBitmap, static_cast<int32_t>(size));
    }
    MarkMetricsChanged();
    uint8_t present = GetU8(stream);
    if (present == 0)
        DeleteOutline();
    else
    {
        ReadCheckedOutline(stream, *GetOrCreateOutline());
        MarkOutlinesChanged();
    }
}

void CGlyph::WriteMetrics(LStream& stream) const
{
    // The box size isn't stored, so ReadMetrics can move a glyph without touching its bitmap.
    PutI16(stream, mXOffset);
    PutI16(stream, mYOffset);
    PutI16(stream, mAdvance);
    PutI16(stream, mScalableWidth);
}

void CGlyph::ReadMetrics(LStream& stream)
{
    mXOffset = GetI16(stream);
    mYOffset = GetI16(stream);
    mAdvance = GetI16(stream);
    mScalableWidth = GetI16(stream);
    MarkMetricsChanged();
}

void CGlyph::WriteWithPixMap(LStream& stream, CPixMap& work) const
{
    WriteNameAndUnicodes(stream);
    PutRawU16(stream, mWidth);
    PutRawU16(stream, mHeight);
    PutRawU16(stream, static_cast<uint16_t>(mXOffset));
    PutRawU16(stream, static_cast<uint16_t>(mYOffset));
    PutRawU16(stream, static_cast<uint16_t>(mAdvance));
    PutRawU16(stream, static_cast<uint16_t>(mScalableWidth));
    // GetPixMap isn't const, hence the cast; work receives the glyph's picture and is what gets
    // written.
    const_cast<CGlyph*>(this)->GetPixMap(work, false);
    if (int16_t e = WritePixMapToStream(work, stream, nullptr))
        throw e;
    bool outline = HasOutline();
    PutU8(stream, outline ? 1 : 0);
    if (outline)
        mOutline->Write(stream);
}

void CGlyph::ReadWithPixMap(LStream& stream, CPixMap& work)
{
    ReadNameAndUnicodes(stream);
    mWidth = GetRawU16(stream);
    mHeight = GetRawU16(stream);
    mXOffset = static_cast<int16_t>(GetRawU16(stream));
    mYOffset = static_cast<int16_t>(GetRawU16(stream));
    mAdvance = static_cast<int16_t>(GetRawU16(stream));
    mScalableWidth = static_cast<int16_t>(GetRawU16(stream));
    // The picture is read into a temporary, since its size has to be compared with the box before
    // the glyph gets pixels.
    CPixMap temp;
    ReadPixMapFromStream(temp, stream, nullptr);
    // The box must be the record's picture (whose size the pixmap reader has
    // bounded); a record without pixels gives a glyph without a bitmap.
    if (temp.IsEmpty())
        mWidth = mHeight = 0;
    else if (temp.Width() != mWidth || temp.Height() != mHeight)
        ThrowReadError();
    // The glyph takes the depth of work, not that of the stored picture.
    SetDepth(static_cast<uint16_t>(work.Depth()));
    if (HasBitmap())
    {
        // This points work at the glyph's bitmap, so copying from temp into work fills the glyph.
        GetPixMap(work, false);
        work.CopyPixelsFrom(temp, 0, 0);
    }
    uint8_t present = GetU8(stream);
    if (present)
    {
        ReadCheckedOutline(stream, *GetOrCreateOutline());
        MarkOutlinesChanged();
    }
}
