/*
 * Turns a pixmap into a length-prefixed stream record and back, and does the same for the XOR of
 * two pixmap states. Write gathers a 30-byte header, an optional colour table and the rows of the
 * content rectangle into one block, which goes out packed or raw. Read rebuilds that block, checks
 * the header against itself and the block length, and only then touches the pixmap. The free
 * functions put a flag byte and an optional alpha record in front, so both sides must handle the
 * two records in the same order. Difference records are packed row by row and are undone by
 * applying the same XOR again.
 */
#include "pixmap/CPixMapSerializer.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/Errors.h"
#include "core/LStream.h"
#include "pixmap/CPixMap.h"
#include "pixmap/ColorTableMaking.h"
#include "pixmap/LDataPacker.h"

namespace {

[[noreturn]] void ThrowMismatch() { throw static_cast<int16_t>(kErrHeaderMismatch); }

// Keeps only the low 16 bits, so callers check the range first where it matters. Negative values
// survive the round trip: -2 is stored as FF FE and GetBE16 sign-extends it back to -2.
void PutBE16(uint8_t* p, int32_t v)
{
    p[0] = static_cast<uint8_t>(static_cast<uint32_t>(v) >> 8);
    p[1] = static_cast<uint8_t>(v);
}

int16_t GetBE16(const uint8_t* p) { return static_cast<int16_t>((uint16_t(p[0]) << 8) | p[1]); }

// Colours and difference rectangles are little-endian while the header fields are big-endian, so
// the two helper pairs must not be mixed up.
void PutLE32(uint8_t* p, uint32_t v)
{
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v >> 16);
    p[3] = static_cast<uint8_t>(v >> 24);
}

uint32_t GetLE32(const uint8_t* p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

bool ValidDepth(int d) { return d == 1 || d == 2 || d == 4 || d == 8 || d == 16 || d == 32; }

bool FitsInt16(int32_t v) { return v >= -32768 && v <= 32767; }

// Byte columns of a pixel span [x0, x1) at a depth, and the stored pixel fields.
void ContentColumns(int depth, int32_t x0, int32_t x1, int32_t& left, int32_t& right, int32_t& pixels,
                    int32_t& first)
{
    // Several pixels share a byte here, so the span is widened to whole bytes. At depth 4, pixels
    // [3, 6) give bytes [1, 3), hence 4 stored pixels starting at pixel 2.
    if (depth < 8) {
        const int32_t per = 8 / depth;
        left = x0 / per;
        right = (x1 + per - 1) / per;
        pixels = (right - left) * per;
        first = left * per;
    } else {
        const int32_t bytes = depth / 8;
        left = x0 * bytes;
        right = x1 * bytes;
        pixels = x1 - x0;
        first = x0;
    }
}

} // namespace

int16_t CPixMapSerializer::Write(LStream& stream) const
{
    const CPixMap& p = m_pixmap;
    // An error already present on entry is remembered, so that the end of the method reports only
    // an error that differs from it.
    const int16_t before = stream.GetWriteError();
    if (p.IsEmpty()) {
        stream.WriteInt32(0);
        return stream.GetWriteError() ? stream.GetWriteError() : 0;
    }
    const PixRect& b = p.Bounds();
    // The header holds the bounds as 16-bit values; without this test PutBE16 would cut them
    // silently.
    if (!FitsInt16(b.left) || !FitsInt16(b.top) || !FitsInt16(b.right) || !FitsInt16(b.bottom))
        ThrowAssert();
    const int depth = p.Depth();
    const bool indexed = depth >= 2 && depth <= 8;
    const PixColorTable* table = p.ColorTable();
    const bool standard = p.HasStandardColorTable();
    // Entries are stored only for a custom table. A standard table is recorded by the flags at
    // bytes 27 and 28 and fetched again by Read, and an alpha channel stores no entries.
    const int32_t n = (indexed && table && !standard && !p.IsAlphaChannel()) ? ColorTableCount(table) : 0;

    PixRect content;
    // These stay zero when the pixmap has no content, which is the one blank form Read accepts:
    // equal rows, equal columns and no pixels.
    int32_t ct = 0, cb = 0, cl = 0, cr = 0, pixels = 0, first = 0;
    if (p.GetContentBounds(content, 1)) {
        ct = content.top - b.top;
        cb = content.bottom - b.top;
        ContentColumns(depth, content.left - b.left, content.right - b.left, cl, cr, pixels, first);
    }
    // Content of 10 rows by 20 bytes without stored entries makes 30 + 0 + 200 = 230 bytes. The
    // sum is 64-bit so that the limit test below sees the true size.
    const int64_t rowsBytes = int64_t(cb - ct) * (cr - cl);
    const int64_t length = kHeaderSize + 4 * int64_t(n) + rowsBytes;
    if (length > 0x7FFFFFFF)
        ThrowAssert();
    std::vector<uint8_t> block(static_cast<size_t>(length));
    uint8_t* h = block.data();
    PutBE16(h + 0, b.top);
    PutBE16(h + 2, b.left);
    PutBE16(h + 4, b.bottom);
    PutBE16(h + 6, b.right);
    PutBE16(h + 8, ct);
    PutBE16(h + 10, cl);
    PutBE16(h + 12, cb);
    PutBE16(h + 14, cr);
    PutBE16(h + 16, pixels);
    PutBE16(h + 18, first);
    PutBE16(h + 20, depth);
    PutBE16(h + 22, p.RowBytes());
    PutBE16(h + 24, n);
    h[26] = p.IsAlphaChannel() ? 1 : 0;
    h[27] = standard ? 1 : 0;
    h[28] = p.HasGrayColorTable() ? 1 : 0;
    h[29] = 0;
    // Entry 0 goes out as kTransparentWhite whatever the table holds, since index 0 stands for
    // transparent white.
    for (int32_t i = 0; i < n; ++i)
        PutLE32(h + kHeaderSize + 4 * i, i == 0 ? kTransparentWhite : table->EntryColor(i));
    uint8_t* out = h + kHeaderSize + 4 * n;
    const int32_t span = cr - cl;
    // When the content spans full rows they lie back to back, so one copy takes them all.
    // Otherwise each row is copied from byte column cl, leaving out the bytes on either side.
    if (cl == 0 && span == p.RowBytes() && rowsBytes > 0)
        std::memcpy(out, p.RowPointer(b.top + ct), static_cast<size_t>(rowsBytes));
    else
        for (int32_t y = ct; y < cb; ++y, out += span)
            std::memcpy(out, p.RowPointer(p.Bounds().top + y) + cl, static_cast<size_t>(span));

    // This is the length before packing, so Read knows the block size ahead of unpacking. It does
    // not tell how many packed bytes follow.
    stream.WriteInt32(static_cast<int32_t>(length));
    const bool packed = depth <= 8;
    stream.WriteUInt8(packed ? 1 : 0);
    if (packed)
        LDataPacker().PackToStream(block.data(), static_cast<int32_t>(length), stream);
    else
        stream.WriteBlock(block.data(), static_cast<int32_t>(length));
    const int16_t err = stream.GetWriteError();
    return err != before ? err : 0;
}

void CPixMapSerializer::Read(LStream& stream)
{
    CPixMap& p = m_pixmap;
    uint32_t length = 0;
    stream.ReadInt32(length);
    if (length == 0) {
        p.Clear();
        return;
    }
    uint8_t packed = 0;
    stream.ReadUInt8(packed);
    // Tested before the allocation. The lower limit guarantees that the header reads stay inside
    // the block, the upper one that the casts to int32_t keep the value.
    if (packed > 1 || length < uint32_t(kHeaderSize) || length > 0x7FFFFFFFu)
        ThrowMismatch();
    // The block cannot be longer than the bytes left can give: raw bytes one
    // for one, PackBits at most 128 bytes for every 2.
    const int64_t remaining = stream.GetRemaining();
    // With 10 bytes left, a packed record may claim up to 640 bytes and a raw one up to 10. Larger
    // claims fail before memory is requested.
    if (int64_t(length) > (packed ? remaining * 64 : remaining))
        ThrowReadError();
    std::vector<uint8_t> block(length, 0);
    if (packed)
        LDataPacker().UnpackFromStream(stream, block.data(), static_cast<int32_t>(length));
    else
        stream.ReadBlock(block.data(), static_cast<int32_t>(length));

    const uint8_t* h = block.data();
    // The fields are sign-extended, so bounds may be negative, and so may counts and columns,
    // which is why the tests below also check lower limits.
    const int32_t top = GetBE16(h + 0), left = GetBE16(h + 2), bottom = GetBE16(h + 4), right = GetBE16(h + 6);
    const int32_t ct = GetBE16(h + 8), cl = GetBE16(h + 10), cb = GetBE16(h + 12), cr = GetBE16(h + 14);
    const int32_t pixels = GetBE16(h + 16), first = GetBE16(h + 18), depth = GetBE16(h + 20);
    const int32_t rowBytes = GetBE16(h + 22), n = GetBE16(h + 24);
    const bool alpha = h[26] != 0, standard = h[27] != 0, grey = h[28] != 0;

    // The header against itself, the bounds and the block.
    const int32_t width = right - left, height = bottom - top;
    if (!ValidDepth(depth) || width <= 0 || height <= 0 || width > MaxPixmapWidthForDepth(depth))
        ThrowMismatch();
    // Bits are rounded up to whole bytes: 13 pixels at depth 4 are 52 bits and need 7 bytes.
    const int64_t needRowBytes = (int64_t(width) * depth + 7) / 8;
    if (rowBytes < needRowBytes || rowBytes > 0x7FFF || int64_t(rowBytes) * height > kMaxPixelBytes)
        ThrowMismatch();
    if (n < 0 || n > 256 || (n > 0 && (depth < 2 || depth > 8)))
        ThrowMismatch();
    // Either extent being positive is enough to enter the full check, so a record with rows but no
    // columns is rejected instead of passing as blank.
    const bool hasContent = cb > ct || cr > cl;
    int64_t rowsBytes = 0;
    if (hasContent) {
        // Columns are limited by rowBytes and rows by height, because the direct copy further down
        // writes at these offsets in the pixmap.
        if (ct < 0 || cb <= ct || cb > height || cl < 0 || cr <= cl || cr > rowBytes)
            ThrowMismatch();
        int32_t ecl, ecr, epixels, efirst;
        int32_t x0, x1;
        // The byte columns are turned back into a pixel span and put through ContentColumns again;
        // the stored pixel fields must match the result.
        if (depth < 8) {
            const int32_t per = 8 / depth;
            x0 = cl * per;
            x1 = cr * per;
        } else {
            const int32_t bytes = depth / 8;
            // A column must fall on a whole pixel: at depth 32 a left column of 6 would start
            // inside the second pixel.
            if (cl % bytes || cr % bytes)
                ThrowMismatch();
            x0 = cl / bytes;
            x1 = cr / bytes;
        }
        ContentColumns(depth, x0, x1, ecl, ecr, epixels, efirst);
        if (ecl != cl || ecr != cr || epixels != pixels || efirst != first || first >= width)
            ThrowMismatch();
        rowsBytes = int64_t(cb - ct) * (cr - cl);
    } else if (pixels != 0 || ct != cb || cl != cr)
        ThrowMismatch();
    // The length must match exactly, so the entry and row pointers taken from the block below
    // cannot run past its end.
    if (int64_t(length) != kHeaderSize + 4 * int64_t(n) + rowsBytes)
        ThrowMismatch();

    // Colour table.
    std::vector<uint32_t> entries(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i)
        entries[static_cast<size_t>(i)] = GetLE32(h + kHeaderSize + 4 * i);
    PixColorTable* table = nullptr;
    if (n > 0) {
        // The table is looked up with opaque colours and white at entry 0, while entries keeps the
        // stored values for the pixel conversion at the end.
        std::vector<uint32_t> opaque(entries);
        for (uint32_t& c : opaque)
            c |= 0xFF000000u;
        opaque[0] = 0xFFFFFFFFu;
        table = FindOrMakeColorTable(opaque.data(), static_cast<int16_t>(n), static_cast<int16_t>(depth));
    } else if (standard && depth >= 2 && depth <= 8)
        table = GetStandardColorTable(depth, grey ? 1 : 0);
    // An 8-bit alpha record takes the alpha grey table, both when no table was found and when the
    // standard flag supplied one.
    if (alpha && depth == 8 && !table)
        table = const_cast<PixColorTable*>(GetAlphaGrayTable());
    else if (alpha && depth == 8 && standard)
        table = const_cast<PixColorTable*>(GetAlphaGrayTable());
    if (depth >= 2 && depth <= 8 && !table && !alpha)
        table = GetStandardColorTable(depth, 1); // an indexed pixmap needs a table

    // The pixmap.
    if (p.IsEmpty()) {
        // An empty pixmap is built with the record's own depth, row bytes and table.
        p.Clear();
        p.SetAlphaFlags(alpha);
        p.Init(PixRect{left, top, right, bottom}, depth, static_cast<uint16_t>(rowBytes), table, nullptr, false);
    } else {
        // A pixmap that already has pixels gets the record's bounds but is not passed its depth or
        // table, so the rows may need converting below.
        if (!p.ResizeCanvas(left, top, right, bottom, 0, 0))
            ThrowMismatch();
        // The record holds only the content rectangle, so whatever lies outside it has to be
        // whitened first.
        p.EraseToWhite();
        p.SetAlphaFlags(alpha);
    }
    if (!hasContent)
        return;

    const uint8_t* rows = h + kHeaderSize + 4 * n;
    const int32_t span = cr - cl;
    // Stored bytes can be copied unchanged only if row size, depth and colour table all agree; an
    // index means nothing under another table.
    if (p.RowBytes() == rowBytes && p.Depth() == depth && CompareColorTables(p.ColorTable(), table) == 0) {
        for (int32_t y = ct; y < cb; ++y, rows += span)
            std::memcpy(p.RowPointer(p.Bounds().top + y) + cl, rows, static_cast<size_t>(span));
        return;
    }
    // Widening to whole bytes can reach past the right edge. Five pixels at depth 4 are stored as
    // six, and m brings that back to five.
    const int32_t m = std::min(pixels, p.Width() - first);
    if (m <= 0)
        return;
    std::vector<uint32_t> values(static_cast<size_t>(m));
    // Alpha values and 32-bit targets take the values as they are; other targets go through
    // WriteRowRGB, which is handed colours.
    const bool raw = alpha || p.IsAlphaChannel() || p.Depth() == 32;
    for (int32_t y = ct; y < cb; ++y, rows += span) {
        for (int32_t i = 0; i < m; ++i) {
            uint32_t v;
            switch (depth) {
            // The leftmost pixel sits in the highest bits, here and in the next two cases: pixel 2
            // of byte 0x20 is shifted by 5 and gives 1.
            case 1: v = (rows[i >> 3] >> (7 - (i & 7))) & 1 ? kOpaqueBlack : kTransparentWhite; break;
            case 2: v = (rows[i >> 2] >> (6 - 2 * (i & 3))) & 3; break;
            case 4: v = (rows[i >> 1] >> ((i & 1) ? 0 : 4)) & 15; break;
            case 8: v = rows[i]; break;
            case 16: v = Rgb555ToColor(static_cast<uint16_t>(rows[2 * i] | (rows[2 * i + 1] << 8))); break;
            default: v = GetLE32(rows + 4 * i); break;
            }
            if (depth >= 2 && depth <= 8 && !alpha) {
                // Index 0 and indices beyond the table become transparent white. Note that count
                // is compared as the highest valid index, whereas n is a number of entries.
                if (n > 0)
                    v = v < uint32_t(n) ? entries[v] : kTransparentWhite;
                else if (table)
                    v = v == 0 ? kTransparentWhite : v <= table->count ? table->EntryColor(int(v)) : kTransparentWhite;
            }
            values[static_cast<size_t>(i)] = v;
        }
        if (raw)
            p.WriteRowValues(first, y, m, values.data());
        else
            p.WriteRowRGB(first, y, m, values.data());
    }
}

int16_t WritePixMapToStream(const CPixMap& pixmap, LStream& stream, const CPixMap* alpha)
{
    const int16_t before = stream.GetWriteError();
    stream.WriteUInt8(alpha ? 1 : 0);
    if (alpha) {
        stream.WriteInt16(static_cast<int16_t>(alpha->Depth()));
        // The cast only satisfies the constructor, which takes a non-const reference; Write itself
        // is const.
        CPixMapSerializer(const_cast<CPixMap&>(*alpha)).Write(stream);
    }
    CPixMapSerializer(const_cast<CPixMap&>(pixmap)).Write(stream);
    const int16_t err = stream.GetWriteError();
    return err != before ? err : 0;
}

void ReadPixMapFromStream(CPixMap& pixmap, LStream& stream, CPixMap* alpha)
{
    uint8_t flag = 0;
    stream.ReadUInt8(flag);
    if (flag > 1)
        ThrowMismatch();
    if (flag == 1) {
        int16_t depth = 0;
        stream.ReadInt16(depth);
        // The depth is checked but not passed on, because the alpha record carries its own depth
        // in its header.
        if (!ValidDepth(depth))
            ThrowMismatch();
        if (alpha)
            CPixMapSerializer(*alpha).Read(stream);
        else {
            // The alpha record has to be consumed even if the caller wants none, or the pixmap's
            // record would be read from the wrong position.
            CPixMap discarded;
            CPixMapSerializer(discarded).Read(stream);
        }
    } else if (alpha)
        alpha->Clear();
    CPixMapSerializer(pixmap).Read(stream);
    // Without a stored alpha, the caller's one is given the pixmap's whole bounds. This has to
    // wait until the pixmap is read, as its bounds are unknown before.
    if (flag == 0 && alpha && !pixmap.IsEmpty())
        alpha->AddInkRect(pixmap.Bounds());
}

// ---------------------------------------------------------------- difference records

int16_t CPixMapDifferencesSaver::Write(const CPixMap& other, const PixRect& rect, LStream& stream) const
{
    const int16_t before = stream.GetWriteError();
    uint8_t r[16];
    PutLE32(r, static_cast<uint32_t>(rect.left));
    PutLE32(r + 4, static_cast<uint32_t>(rect.top));
    PutLE32(r + 8, static_cast<uint32_t>(rect.right));
    PutLE32(r + 12, static_cast<uint32_t>(rect.bottom));
    stream.WriteBlock(r, 16);
    const int32_t w = rect.right - rect.left;
    // An empty rectangle leaves a record of just 16 bytes, and Restore stops at the same point.
    if (w > 0 && rect.bottom > rect.top) {
        // Restore refuses larger sides, so such a record could not be read back.
        if (w > kMaxSide || rect.bottom - rect.top > kMaxSide)
            ThrowAssert();
        std::vector<uint32_t> a(static_cast<size_t>(w)), b(static_cast<size_t>(w));
        std::vector<uint8_t> bytes(4 * static_cast<size_t>(w));
        LDataPacker packer;
        for (int32_t y = rect.top; y < rect.bottom; ++y) {
            m_pixmap.ReadRowRGB(rect.left, y, w, a.data());
            other.ReadRowRGB(rect.left, y, w, b.data());
            // Equal pixels give zero, so unchanged areas become runs that pack well.
            for (int32_t x = 0; x < w; ++x)
                PutLE32(bytes.data() + 4 * x, a[static_cast<size_t>(x)] ^ b[static_cast<size_t>(x)]);
            packer.PackToStream(bytes.data(), 4 * w, stream);
        }
    }
    const int16_t err = stream.GetWriteError();
    return err != before ? err : 0;
}

void CPixMapDifferencesSaver::Restore(LStream& stream, PixRect& rect)
{
    uint8_t r[16];
    stream.ReadBlock(r, 16);
    // The caller's rectangle is filled before any test, so it is set even if the record is empty
    // or the method throws later.
    rect.left = static_cast<int32_t>(GetLE32(r));
    rect.top = static_cast<int32_t>(GetLE32(r + 4));
    rect.right = static_cast<int32_t>(GetLE32(r + 8));
    rect.bottom = static_cast<int32_t>(GetLE32(r + 12));
    // Taken in 64 bits because the sides come from the stream: a left of -2147483648 with a right
    // of 2147483647 would overflow 32 bits.
    const int64_t w = int64_t(rect.right) - rect.left, h = int64_t(rect.bottom) - rect.top;
    if (w <= 0 || h <= 0)
        return;
    if (w > kMaxSide || h > kMaxSide)
        ThrowMismatch();
    // Every row needs at least one chunk header.
    if (stream.GetRemaining() < h * 4)
        ThrowReadError();
    const int32_t wi = static_cast<int32_t>(w);
    std::vector<uint32_t> row(static_cast<size_t>(wi));
    std::vector<uint8_t> bytes(4 * static_cast<size_t>(wi));
    LDataPacker packer;
    for (int32_t y = rect.top; y < rect.bottom; ++y) {
        packer.UnpackFromStream(stream, bytes.data(), 4 * wi);
        // XOR is its own inverse, so the same record leads from either state to the other. The
        // pixmap must hold one of the two states for the result to make sense.
        m_pixmap.ReadRowRGB(rect.left, y, wi, row.data());
        for (int32_t x = 0; x < wi; ++x)
            row[static_cast<size_t>(x)] ^= GetLE32(bytes.data() + 4 * x);
        m_pixmap.WriteRowRGB(rect.left, y, wi, row.data());
    }
}

void CPixMap::WriteDifferences(const CPixMap& other, const PixRect& rect, LStream& stream) const
{
    CPixMapDifferencesSaver(const_cast<CPixMap&>(*this)).Write(other, rect, stream);
}

void CPixMap::RestoreDifferences(LStream& stream, PixRect& rect)
{
    CPixMapDifferencesSaver(*this).Restore(stream, rect);
}
