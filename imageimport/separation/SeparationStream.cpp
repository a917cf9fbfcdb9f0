/*
 * Turns a shapes list and its cells into bytes and back, in a full form with boxes and masks and a
 * short form with the numbers alone, and wraps the full form in a file of tagged chunks or in
 * clipboard data. The writers and readers mirror each other field by field, so a change to one
 * side needs the same change on the other. Errors travel as thrown int16_t codes, which the outer
 * functions turn into return values. The full readers gather a record in temporaries first and
 * touch the target only when it was read to its end.
 */
#include "imageimport/separation/SeparationStream.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <memory>
#include <new>

#include "core/CBufferedFileStream.h"
#include "core/CSafeFileWriter.h"
#include "core/CSharedBytesStream.h"
#include "core/Errors.h"
#include "core/LHandleStream.h"
#include "core/MemoryHandle.h"
#include "core/Rounding.h"
#include "imageimport/CShapesList.h"
#include "outline/bridge/COutlineContour.h"
#include "pixmap/CPixMap.h"
#include "pixmap/CPixMapSerializer.h"
#include "pixmap/PixMapPNG.h"

namespace {

// Written ahead of the list and again ahead of each cell. The list reader takes rows from version
// 2 on and the threshold colour from version 3 on.
constexpr uint8_t kStreamVersion = 3;
// The smallest cell record: version, four coordinates, mask flag, row and
// three fixed-point numbers.
constexpr int64_t kMinCellRecord = 1 + 4 * 2 + 1 + 4 + 3 * 4;
// The short record of WriteInfo: row, baseline, scale and width at four bytes each, 16 in all.
constexpr int64_t kInfoCellRecord = 4 * 4;

// Holds a coordinate at the 16-bit limits instead of letting it wrap: 40000 is stored as 32767,
// where a plain cast would give -25536.
int16_t Coordinate16(int32_t v)
{
    return static_cast<int16_t>(std::clamp<int32_t>(v, INT16_MIN, INT16_MAX));
}

int32_t ReadFixedInt(LStream& s)
{
    int32_t v = 0;
    s.ReadInt32(v);
    return v;
}

// Modes of streams before version 3.
int32_t ConvertOldMode(int16_t mode)
{
    // A mode outside the table falls back to luminosity, so the index below stays within 0..7.
    // Within the table, 0 to 4 become 1, and 5, 6 and 7 become 2, 5 and 6.
    if (mode < 0 || mode > 7)
        return kThresholdLuminosity;
    static const int32_t kModes[8] = {1, 1, 1, 1, 1, 2, 5, 6};
    return kModes[mode];
}

// Runs a reader, turning what it throws into the stream's read error.
template <typename Body>
int16_t Guarded(Body body, int16_t otherError)
{
    // The first handler matches the exact type int16_t only, which is why error constants are cast
    // before they are thrown; a thrown int, or a failed allocation, would end in the second
    // handler and lose its own code.
    try {
        body();
        return 0;
    } catch (int16_t e) {
        return e;
    } catch (...) {
        return otherError;
    }
}

} // namespace

int32_t ToSeparationFixed(double value)
{
    // 1.5 becomes 49152. The range ends just below 65536: that value would need 2^31 and is held
    // at INT32_MAX.
    return static_cast<int32_t>(RoundHalfDownClamped(value * 32768.0, INT32_MIN, INT32_MAX));
}

double FromSeparationFixed(int32_t value)
{
    // Dividing by a power of two is exact for each 32-bit value, so numbers that were read and are
    // written again do not drift.
    return value / 32768.0;
}

// ---- cell records

void CShapesInfo::Write(LStream& s) const
{
    s.WriteUInt8(kStreamVersion);
    s.WriteInt16(Coordinate16(left));
    s.WriteInt16(Coordinate16(right));
    s.WriteInt16(Coordinate16(top));
    s.WriteInt16(Coordinate16(bottom));
    // The flag tells the reader whether pixmap data follows, so it and the mask's bytes must
    // depend on the same test.
    const bool hasMask = HasMask();
    s.WriteUInt8(hasMask ? 1 : 0);
    if (hasMask)
        if (int16_t e = WritePixMapToStream(*mask, s, nullptr))
            throw e;
    WriteInfo(s);
}

void CShapesInfo::Read(LStream& s)
{
    uint8_t version = 0, hasMask = 0;
    int16_t l = 0, r = 0, t = 0, b = 0;
    s.ReadUInt8(version);
    s.ReadInt16(l);
    s.ReadInt16(r);
    s.ReadInt16(t);
    s.ReadInt16(b);
    s.ReadUInt8(hasMask);
    std::unique_ptr<CPixMap> newMask;
    // Only the value 1 announces pixmap data; with another value the reader goes straight on to
    // the short record.
    if (hasMask == 1) {
        newMask = std::make_unique<CPixMap>();
        ReadPixMapFromStream(*newMask, s, nullptr);
        // A cell's mask is 1-bit; anything else is damage.
        if (!newMask->IsEmpty() && newMask->Depth() != 1)
            ThrowReadError();
        // An empty pixmap is turned into no mask at all, so that the cell gets either a mask with
        // an area or a null pointer.
        newMask->SetAlphaFlags(true);
        if (newMask->IsEmpty())
            newMask.reset();
    }
    // The record ends as the short record does; it changes the cell only when read whole.
    ReadInfo(s);
    // Nothing is read from the stream after this point. The old mask is dropped before its pointer
    // is overwritten, and the cell takes over the new one through release().
    DropMask();
    left = l;
    right = r;
    top = t;
    bottom = b;
    mask = newMask.release();
}

void CShapesInfo::WriteInfo(LStream& s) const
{
    s.WriteInt32(row);
    s.WriteInt32(ToSeparationFixed(baseline));
    s.WriteInt32(ToSeparationFixed(scale));
    s.WriteInt32(ToSeparationFixed(width));
}

void CShapesInfo::ReadInfo(LStream& s)
{
    int32_t newRow = 0;
    s.ReadInt32(newRow);
    // Declarators in one statement are evaluated from left to right, which gives the order
    // WriteInfo used: baseline, scale, width. Passing the three reads as arguments of one call
    // would not guarantee that order.
    const int32_t fb = ReadFixedInt(s), fs = ReadFixedInt(s), fw = ReadFixedInt(s);
    row = newRow;
    baseline = FromSeparationFixed(fb);
    scale = FromSeparationFixed(fs);
    width = FromSeparationFixed(fw);
}

// ---- the separation-info stream

void CShapesList::Write(LStream& s) const
{
    s.WriteUInt8(kStreamVersion);
    s.WriteInt32(ToSeparationFixed(defaultScale));
    // Level and mode are held within 16 bits here, while WriteInfo stores them with 32; the two
    // streams are not interchangeable.
    s.WriteInt16(static_cast<int16_t>(std::clamp<int32_t>(threshold.level, INT16_MIN, INT16_MAX)));
    s.WriteInt16(static_cast<int16_t>(std::clamp<int32_t>(threshold.mode, INT16_MIN, INT16_MAX)));
    s.WriteUInt8(inverted ? 1 : 0);
    s.WriteUInt32(static_cast<uint32_t>(GetCount()));
    for (int32_t i = 1; i <= GetCount(); ++i)
        cells[i]->Write(s);
    rows.WriteToStream(s);
    const uint32_t color = ThresholdColorRef(threshold);
    // The colour goes out as single bytes, lowest first, so it does not depend on the byte order
    // set on the stream: 0x112233 is written as 33, 22, 11.
    s.WriteUInt8(static_cast<uint8_t>(color & 0xFF));
    s.WriteUInt8(static_cast<uint8_t>((color >> 8) & 0xFF));
    s.WriteUInt8(static_cast<uint8_t>((color >> 16) & 0xFF));
}

void CShapesList::Read(LStream& s)
{
    // Read whole into a list of its own, so that damage leaves this one alone.
    CShapesList read(false);
    uint8_t version = 0, inv = 0;
    int16_t level = 0, mode = 0;
    s.ReadUInt8(version);
    if (version < 1 || version > kStreamVersion)
        throw static_cast<int16_t>(kErrHeaderMismatch);
    read.defaultScale = FromSeparationFixed(ReadFixedInt(s));
    s.ReadInt16(level);
    s.ReadInt16(mode);
    read.threshold.level = level;
    // Streams of versions 1 and 2 use the old mode numbers and are converted; from version 3 on
    // the number is taken as it is.
    read.threshold.mode = version < 3 ? ConvertOldMode(mode) : mode;
    s.ReadUInt8(inv);
    read.inverted = inv ? 1 : 0;
    uint32_t count = 0;
    s.ReadUInt32(count);
    // A count that could not fit in the bytes left is refused before a cell is built. The smallest
    // record has 26 bytes, so 100 remaining bytes allow at most 3 cells.
    if (int64_t(count) > s.GetRemaining() / kMinCellRecord)
        ThrowReadError();
    for (uint32_t i = 0; i < count; ++i) {
        auto cell = std::make_unique<CShapesInfo>(PixRect{});
        cell->Read(s);
        // The cell is released only after the append has returned; if the append throws, the
        // unique_ptr still frees it.
        read.AppendCell(cell.get());
        cell.release();
    }
    // Marks where the rows begin, because they are read twice: here to check them and reach the
    // colour behind them, and later into the list itself.
    const int32_t rowsAt = s.GetPosition();
    if (version >= 2)
        read.rows.ReadFromStream(s);
    if (version >= 3) {
        uint8_t c[3] = {};
        for (uint8_t& b : c)
            s.ReadUInt8(b);
        SetThresholdColorRef(read.threshold, uint32_t(c[0]) | (uint32_t(c[1]) << 8) | (uint32_t(c[2]) << 16));
    }
    // The whole record has been read once by now, so damage in it has already thrown and the old
    // cells can go.
    Clear();
    TakeAllCells(read);
    // The rows once more, into the list itself: a copy would lose the capacity.
    if (version >= 2) {
        // The end position is kept and restored, so the caller's stream stands behind the colour
        // and not behind the rows.
        const int32_t end = s.GetPosition();
        s.SetPosition(rowsAt);
        rows.ReadFromStream(s);
        s.SetPosition(end);
    }
    defaultScale = read.defaultScale;
    threshold = read.threshold;
    inverted = read.inverted;
    SetModified();
}

// The short form has no version, boxes or masks. ReadInfo matches its records to cells by position
// alone, so it suits a list that still has the same cells in the same order.
void CShapesList::WriteInfo(LStream& s) const
{
    s.WriteInt32(ToSeparationFixed(defaultScale));
    s.WriteInt32(threshold.level);
    s.WriteInt32(threshold.mode);
    s.WriteInt32(static_cast<int32_t>(ThresholdColorRef(threshold)));
    s.WriteUInt8(inverted ? 1 : 0);
    s.WriteUInt32(static_cast<uint32_t>(GetCount()));
    for (int32_t i = 1; i <= GetCount(); ++i)
        cells[i]->WriteInfo(s);
}

void CShapesList::ReadInfo(LStream& s)
{
    const double scale = FromSeparationFixed(ReadFixedInt(s));
    int32_t level = 0, mode = 0, color = 0;
    s.ReadInt32(level);
    s.ReadInt32(mode);
    s.ReadInt32(color);
    uint8_t inv = 0;
    s.ReadUInt8(inv);
    uint32_t count = 0;
    s.ReadUInt32(count);
    // Checked before the first member is changed, with the 16 bytes of a short record as the
    // measure.
    if (int64_t(count) > s.GetRemaining() / kInfoCellRecord)
        ThrowReadError();
    defaultScale = scale;
    threshold.level = level;
    threshold.mode = mode;
    SetThresholdColorRef(threshold, static_cast<uint32_t>(color));
    inverted = inv ? 1 : 0;
    // Numbers for cells the list no longer has are skipped.
    CShapesInfo spare(PixRect{});
    // Each record must be consumed even without a cell for it. With 3 cells and a count of 5,
    // records 4 and 5 go into the spare; with a count of 2, the third cell keeps its numbers.
    for (uint32_t i = 1; i <= count; ++i)
        (int64_t(i) <= GetCount() ? *cells[int32_t(i)] : spare).ReadInfo(s);
    SetModified();
}

// ---- the chunked file

uint32_t SeparationTimeStamp()
{
    using namespace std::chrono;
    // The cast keeps the low 32 bits, so the stamp starts again from zero after about 49.7 days.
    return static_cast<uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

namespace {

// Writes a chunk: tag, a length written afterwards, the data.
template <typename Body>
void WriteChunk(LStream& s, uint32_t tag, Body body)
{
    s.WriteUInt32(tag);
    const int32_t p = s.GetPosition();
    // Any four bytes would do here; they hold the place until the length is known. The stream must
    // therefore allow going back to a position.
    s.WriteInt32(p);
    body();
    const int32_t end = s.GetPosition();
    s.SetPosition(p);
    // The length leaves out its own four bytes. With p at 12 and a body of 10 bytes the end is 26,
    // and 26 - 12 - 4 gives 10.
    s.WriteInt32(end - p - 4);
    s.SetPosition(end);
}

} // namespace

int16_t WriteChunkedSeparationFile(LStream& s, const CPixMap* image, const CShapesList* list,
                                   const COutlineContour* outline, uint32_t companion, uint32_t timeStamp)
{
    s.SetSwapBytes(true);
    return Guarded(
        [&] {
            s.WriteUInt32(kSeparationFileVersion);
            s.WriteUInt32(timeStamp);
            // A null object still gets its chunk, with length zero, which the reader steps over
            // without touching its target.
            WriteChunk(s, kChunkPng, [&] {
                if (image && !image->IsEmpty())
                    if (int16_t e = WritePixMapAsPNG(*image, s))
                        throw e;
            });
            WriteChunk(s, kChunkShapes, [&] {
                if (list)
                    list->Write(s);
            });
            WriteChunk(s, kChunkOutline, [&] {
                if (outline) {
                    // The companion value shares the outline's chunk and comes first; without an
                    // outline it is not stored.
                    s.WriteUInt32(companion);
                    outline->Write(s);
                }
            });
            WriteChunk(s, kChunkEnd, [] {});
            // Picks up a write error that the stream has recorded but not thrown, so that it is
            // not answered as success.
            if (int16_t e = s.GetWriteError())
                throw e;
        },
        kErrWrite);
}

int16_t ReadChunkedSeparationFile(LStream& s, CPixMap* image, CShapesList* list, COutlineContour* outline,
                                  uint32_t* companion, uint32_t parts)
{
    s.SetSwapBytes(true);
    return Guarded(
        [&] {
            uint32_t version = 0, stamp = 0;
            s.ReadUInt32(version);
            if (version != kSeparationFileVersion)
                throw static_cast<int16_t>(kErrHeaderMismatch);
            s.ReadUInt32(stamp);
            for (;;) {
                uint32_t tag = 0, length = 0;
                s.ReadUInt32(tag);
                s.ReadUInt32(length);
                // The length is compared before it sizes a buffer, so a damaged one cannot ask for
                // more memory than the file has bytes left.
                if (int64_t(length) > s.GetRemaining())
                    ThrowReadError();
                const int32_t start = s.GetPosition();
                if (length > 0) {
                    // Each chunk is read from its own bytes, so that no count
                    // inside it reaches into the next.
                    auto bytes = std::make_shared<std::vector<uint8_t>>(length);
                    s.ReadBlock(bytes->data(), static_cast<int32_t>(length));
                    CSharedBytesStream chunk(bytes);
                    // The chunk is a stream of its own and does not inherit the byte order set on
                    // the file.
                    chunk.SetSwapBytes(true);
                    // A chunk with an unknown tag, one not asked for, or one whose target is null
                    // matches no branch and is passed over.
                    if ((tag == kChunkPng || tag == kChunkImage) && (parts & kSeparationPartImage) && image) {
                        CPixMap read;
                        if (tag == kChunkPng) {
                            if (int16_t e = ReadPixMapFromPNG(chunk, read))
                                throw e;
                        } else {
                            ReadPixMapFromStream(read, chunk, nullptr);
                        }
                        image->Assign(read);
                    } else if (tag == kChunkShapes && (parts & kSeparationPartShapes) && list) {
                        list->Read(chunk);
                    } else if (tag == kChunkOutline && (parts & kSeparationPartOutline) && outline) {
                        uint32_t value = 0;
                        chunk.ReadUInt32(value);
                        COutlineContour read;
                        read.Read(chunk);
                        // The companion is handed out only after the outline behind it was read,
                        // so the two change together.
                        if (companion)
                            *companion = value;
                        outline->Assign(read);
                    }
                }
                // The next header is located from this chunk's start and length, however much of
                // the chunk its reader used.
                s.SetPosition(static_cast<int32_t>(int64_t(start) + length));
                if (tag == kChunkEnd)
                    break;
            }
        },
        kErrRead);
}

int16_t SaveSeparationFile(const CShapesList& list, const std::filesystem::path& path, uint32_t timeStamp)
{
    CSafeFileWriter writer(path);
    if (!writer.IsOpen())
        return kErrWrite;
    // Returning here skips Commit, so a file that was written only in part is not put in place.
    if (int16_t e = WriteChunkedSeparationFile(writer.Stream(), nullptr, &list, nullptr, 0, timeStamp))
        return e;
    return writer.Commit() ? 0 : kErrWrite;
}

int16_t LoadSeparationFile(CShapesList& list, const std::filesystem::path& path)
{
    CBufferedFileStream file(path);
    if (file.Open(1) != 1)
        return kErrRead;
    // Only the shapes are asked for; image and outline chunks in the file are stepped over.
    return ReadChunkedSeparationFile(file, nullptr, &list, nullptr, nullptr, kSeparationPartShapes);
}

std::vector<uint8_t> SeparatedCellsToBytes(const CShapesList& list)
{
    LHandleStream s;
    list.Write(s);
    std::vector<uint8_t> out;
    // The handle may be missing or hold no data; the answer is then an empty vector. The byte
    // order is left unset on this stream, unlike in the chunked file.
    if (const MemoryHandle* h = s.GetDataHandle(); h && h->data)
        out.assign(h->Bytes(), h->Bytes() + s.GetLength());
    return out;
}

int16_t SeparatedCellsFromBytes(const uint8_t* bytes, size_t size, CShapesList& list)
{
    // The stream shares ownership of its bytes, so the caller's buffer is copied first.
    auto copy = std::make_shared<std::vector<uint8_t>>(bytes, bytes + size);
    CSharedBytesStream s(copy);
    return Guarded([&] { list.Read(s); }, kErrRead);
}
