/*
 * Walks a document record by record and turns its first image record into a new 1-bit pixmap.
 * ReadWKDImage checks the header, then gives ReadImageRecord the record's end as its limit; that
 * reads the packed bytes in pieces, unpacks them and inverts the result. Format and memory errors
 * leave as a thrown 16-bit code, with unique_ptr freeing the packed buffer and the finished pixmap
 * on the way.
 */
#include "imageimport/WKDImageReader.h"

#include <algorithm>
#include <memory>
#include <new>
#include <vector>

#include "core/LStream.h"
#include "outline/engine/IMAGE.h"
#include "outline/engine/PACKEDIMAGE.h"
#include "pixmap/CPixMap.h"

namespace {

constexpr uint16_t kRecordEnd = 0;
constexpr uint16_t kRecordImage = 1;
// The widest and tallest picture a 1-bit pixmap holds.
constexpr int32_t kLargestSide = 0x7FFF;

[[noreturn]] void Fail(int16_t code) { throw code; }

struct Progress
{
    // Refers to the caller's function, so a Progress must not outlive it.
    const std::function<void(int32_t)>& report;
    int64_t length;
    void operator()(int64_t position) const
    {
        if (report && length > 0)
            report(static_cast<int32_t>(std::clamp<int64_t>(position * 100 / length, 0, 100)));
    }
};

// The most bytes PackBits data of that size can unpack to: every two bytes
// a run of up to 129.
int64_t LargestUnpacked(int64_t packed) { return (packed / 2 + 1) * 129; }

CPixMap* ReadImageRecord(LStream& s, int64_t recordEnd, const Progress& progress)
{
    int32_t width = 0, height = 0, packedSize = 0;
    s.ReadInt32(width);
    s.ReadInt32(height);
    s.ReadInt32(packedSize);
    // The sum is made in 64 bits, so a huge packedSize cannot wrap round and pass as lying inside
    // the record.
    if (width < 1 || height < 1 || width > kLargestSide || height > kLargestSide || packedSize < 1 ||
        int64_t(s.GetPosition()) + packedSize > recordEnd)
        Fail(kWKDErrorDamaged);
    const int64_t unpacked = int64_t(IMAGE::RowBytesFor(width)) * height;
    // A picture the packed data could never fill is refused before any buffer is allocated: 10
    // packed bytes give at most (10 / 2 + 1) * 129 = 774.
    if (unpacked > LargestUnpacked(packedSize))
        Fail(kWKDErrorDamaged);
    std::unique_ptr<uint8_t[]> packed(new (std::nothrow) uint8_t[size_t(packedSize)]());
    if (!packed)
        Fail(kWKDErrorMemory);
    for (int32_t done = 0; done < packedSize;) {
        const int32_t piece = std::min(kWKDReadPiece, packedSize - done);
        s.ReadBlock(packed.get() + done, piece);
        done += piece;
        progress(s.GetPosition());
    }
    PACKEDIMAGE source;
    source.data = packed.get();
    source.width = width;
    source.height = height;
    source.size = packedSize;
    IMAGE bits;
    try {
        source.Unpack(bits);
    } catch (...) {
        // The buffer belongs to packed, so source lets go of it on the failing path too.
        source.data = nullptr;
        Fail(kWKDErrorMemory);
    }
    source.data = nullptr; // the buffer stays with its unique_ptr
    if (bits.data == nullptr)
        Fail(kWKDErrorMemory);
    std::unique_ptr<CPixMap> image;
    try {
        image = std::make_unique<CPixMap>(PixRect{0, 0, width, height}, 1, nullptr,
                                          static_cast<uint16_t>(bits.rowBytes), bits.data, true);
    } catch (...) {
        Fail(kWKDErrorMemory);
    }
    // Swaps the two pixel values, so that paper ends up as 0.
    image->Invert();
    return image.release();
}

} // namespace

CPixMap* ReadWKDImage(LStream& s, const std::function<void(int32_t)>& report)
{
    s.SetSwapBytes(false);
    s.SetPosition(0);
    const int64_t length = s.GetLength();
    const Progress progress{report, length};
    if (length < kWKDHeaderSize)
        Fail(kWKDErrorDamaged);
    int32_t signature = 0, version = 0;
    s.ReadInt32(signature);
    s.ReadInt32(version);
    // Tested before the version, so a foreign file counts as damaged and not as a wrong version.
    if (signature != kWKDSignature)
        Fail(kWKDErrorDamaged);
    if (version != 1)
        Fail(kWKDErrorVersion);
    s.SetPosition(kWKDHeaderSize);
    std::unique_ptr<CPixMap> image;
    for (;;) {
        uint16_t type = 0;
        uint32_t recordLength = 0;
        s.ReadUInt16(type);
        // An end record carries no length, so the loop must stop before reading one.
        if (type == kRecordEnd)
            break;
        s.ReadUInt32(recordLength);
        const int64_t start = s.GetPosition();
        const int64_t end = start + int64_t(recordLength);
        if (end > length)
            Fail(kWKDErrorDamaged);
        // Once an image is held, later image records are skipped like the other types.
        if (type == kRecordImage && !image)
            image.reset(ReadImageRecord(s, end, progress));
        // Goes to the record's end however much of it was read, so that spare bytes after the
        // image data are not taken for the next type.
        s.SetPosition(static_cast<int32_t>(end));
        progress(end);
    }
    return image.release();
}
