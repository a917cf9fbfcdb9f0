/*
 * Converts between BMP file bytes and pixmaps, working on whole files held in memory. ReadPixMap
 * loads the stream into one buffer, and DecodeBmpFile checks the headers, collects palette or
 * channel masks and then unpacks plain or run-length rows. WritePixMap has EncodeBmpFile build the
 * complete file before the first byte goes out. Failures travel as thrown int16_t values, and a
 * picture that is too large also hands back its dimensions so that ReadPixMap can report them.
 */
#include "imageimport/CPictFileConverter.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "core/Errors.h"
#include "core/LStream.h"
#include "pixmap/CPixMap.h"

namespace {

constexpr uint16_t kBitmapType = 0x4D42; // "BM"
constexpr size_t kFileHeaderSize = 14;
constexpr uint32_t kCompressionRGB = 0;
constexpr uint32_t kCompressionRLE8 = 1;
constexpr uint32_t kCompressionRLE4 = 2;
constexpr uint32_t kCompressionBitFields = 3;

// Throws an int16_t, the type ReadPixMap catches; noreturn lets the code after a failed check
// count on never being reached.
[[noreturn]] void Bad()
{
    throw kErrBadBitmap;
}

// Builds the value byte by byte, low byte first, so neither the alignment of p nor the byte order
// of the machine matters. The caller must have checked that the bytes exist.
uint16_t U16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

uint32_t U32(const uint8_t* p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

void Put16(std::vector<uint8_t>& out, uint16_t v)
{
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

void Put32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// A channel of a bit-field pixel scaled to 8 bits.
struct Channel
{
    uint32_t mask = 0;
    int shift = 0;
    int bits = 0;

    explicit Channel(uint32_t m = 0) : mask(m)
    {
        // An empty mask has no lowest set bit, so the loop below would shift past 31. It leaves
        // bits at 0, and Get then yields 0 for the channel.
        if (!m)
            return;
        // For mask 0x03E0 the first loop stops at shift 5 and the second counts 5 bits.
        while (((m >> shift) & 1) == 0)
            ++shift;
        while (shift + bits < 32 && ((m >> (shift + bits)) & 1))
            ++bits;
    }
    uint32_t Get(uint32_t pixel) const
    {
        if (!bits)
            return 0;
        const uint32_t v = (pixel & mask) >> shift;
        // Shifting a 32-bit one by 32 is undefined, hence the separate case for a full-width mask.
        const uint32_t max = bits >= 32 ? 0xFFFFFFFFu : ((1u << bits) - 1);
        // Adding half of max rounds to nearest: a 5-bit value of 16 gives (16 * 255 + 15) / 31 =
        // 132, and 31 gives exactly 255. The product needs 64 bits for wide masks.
        return static_cast<uint32_t>((uint64_t(v) * 255 + max / 2) / max);
    }
};

struct BmpInfo
{
    int32_t width = 0;
    int32_t height = 0; // rows, positive
    bool topDown = false;
    uint16_t bitCount = 0;
    uint32_t compression = 0;
    std::vector<uint32_t> palette; // opaque 0xAARRGGBB
    uint32_t masks[3] = {0, 0, 0};
};

} // namespace

CPixMap* DecodeBmpFile(const uint8_t* data, size_t size, int32_t* width, int32_t* height)
{
    // Eighteen bytes are the least that hold the file header and the info header's own size field,
    // both read before anything else is known.
    if (size < kFileHeaderSize + 4 || U16(data) != kBitmapType)
        Bad();
    const uint32_t offBits = U32(data + 10);
    const uint8_t* info = data + kFileHeaderSize;
    const size_t infoRoom = size - kFileHeaderSize;
    const uint32_t headerSize = U32(info);
    BmpInfo bmp;
    size_t entrySize = 4;
    // The 12-byte header has unsigned 16-bit dimensions and 3-byte palette entries. It has no
    // compression field, so the picture stays uncompressed and bottom-up.
    if (headerSize == 12) {
        if (infoRoom < 12)
            Bad();
        bmp.width = U16(info + 4);
        bmp.height = U16(info + 6);
        bmp.bitCount = U16(info + 10);
        entrySize = 3;
    } else if (headerSize >= 40 && headerSize <= infoRoom) {
        bmp.width = static_cast<int32_t>(U32(info + 4));
        const int32_t h = static_cast<int32_t>(U32(info + 8));
        // This one value has no positive counterpart in 32 bits, so the negation below would
        // overflow.
        if (h == INT32_MIN)
            Bad();
        // A negative height marks rows stored top first: -20 means 20 rows, first row at the top.
        bmp.topDown = h < 0;
        bmp.height = h < 0 ? -h : h;
        bmp.bitCount = U16(info + 14);
        bmp.compression = U32(info + 16);
        // Headers of 52 bytes or more hold the three masks themselves, at offsets 40, 44 and 48.
        if (headerSize >= 52)
            for (int i = 0; i < 3; ++i)
                bmp.masks[i] = U32(info + 40 + 4 * i);
    } else {
        Bad();
    }
    if (bmp.width <= 0 || bmp.height <= 0)
        Bad();
    const uint16_t bpp = bmp.bitCount;
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32)
        Bad();
    const uint32_t compression = bmp.compression;
    const bool rle = compression == kCompressionRLE8 || compression == kCompressionRLE4;
    if (compression == kCompressionRLE8 && bpp != 8)
        Bad();
    if (compression == kCompressionRLE4 && bpp != 4)
        Bad();
    if (compression == kCompressionBitFields && bpp != 16 && bpp != 32)
        Bad();
    if (compression > kCompressionBitFields)
        Bad();
    if (rle && bmp.topDown)
        Bad();
    // The picture becomes a 32-bit image: its rows must fit the image's row
    // length and all of it the pixel memory a reader may take.
    if (bmp.width > PictureWidthLimit(32) || bmp.height > kMaxPictureHeight ||
        !PictureFitsMemory(bmp.width, bmp.height, 4)) {
        // Only this failure fills in the dimensions. ReadPixMap starts them at 0 and takes
        // positive values as the sign that there is a size to report.
        if (width && height) {
            *width = bmp.width;
            *height = bmp.height;
        }
        throw kErrBitmapMemory;
    }

    // The colour table, then the bit-field masks of a 40-byte header.
    size_t position = kFileHeaderSize + headerSize;
    uint64_t colours = 0;
    if (headerSize >= 40)
        colours = U32(info + 32);
    if (bpp <= 8) {
        // Zero stands for a full table, 16 entries at 4 bits. A count above the full table is
        // kept, because the whole table has to be skipped to reach the pixels.
        if (colours == 0 || colours > (1u << bpp))
            colours = colours == 0 ? (1u << bpp) : colours;
        // At most 256 entries are loaded, as no index here exceeds 255. With 300 entries of 4
        // bytes, 256 are read and 1200 bytes skipped, or as many as the file has.
        const uint64_t readable = std::min<uint64_t>(colours, 256);
        if (position + readable * entrySize > size)
            Bad();
        for (uint64_t i = 0; i < readable; ++i) {
            const uint8_t* e = data + position + i * entrySize;
            bmp.palette.push_back(0xFF000000u | (uint32_t(e[2]) << 16) | (uint32_t(e[1]) << 8) | e[0]);
        }
        position += static_cast<size_t>(std::min<uint64_t>(colours * entrySize, size - position));
    } else {
        // Deeper pictures don't use a palette, but one may be present and is stepped over.
        if (colours > size)
            Bad();
        position += static_cast<size_t>(std::min<uint64_t>(colours * 4, size - position));
        if (compression == kCompressionBitFields && headerSize == 40) {
            if (position + 12 > size)
                Bad();
            for (int i = 0; i < 3; ++i)
                bmp.masks[i] = U32(data + position + 4 * i);
            position += 12;
        }
    }
    // The pixels start where the file header says when that lies past the
    // tables; otherwise right after them.
    if (offBits >= position && offBits < size)
        position = offBits;
    if (position > size)
        Bad();
    const uint8_t* bits = data + position;
    const size_t bitsSize = size - position;

    // Uncompressed pixels have fixed layouts, 5 bits a channel at 16 bits and 8 at 32, so masks
    // read from a longer header are replaced here.
    if (compression != kCompressionBitFields) {
        if (bpp == 16) {
            bmp.masks[0] = 0x7C00;
            bmp.masks[1] = 0x03E0;
            bmp.masks[2] = 0x001F;
        } else if (bpp == 32) {
            bmp.masks[0] = 0x00FF0000;
            bmp.masks[1] = 0x0000FF00;
            bmp.masks[2] = 0x000000FF;
        }
    }
    const Channel red(bmp.masks[0]), green(bmp.masks[1]), blue(bmp.masks[2]);

    const int32_t w = bmp.width, h = bmp.height;
    auto image = std::make_unique<CPixMap>(PixRect{0, 0, w, h}, 32, nullptr, 0, nullptr, false);
    std::vector<uint32_t> row(static_cast<size_t>(w));
    // An index beyond a short palette becomes opaque black instead of reading past the vector.
    auto paletteColour = [&](uint32_t index) -> uint32_t {
        return index < bmp.palette.size() ? bmp.palette[index] : 0xFF000000u;
    };
    // Pixmap row 0 is the top. In a bottom-up file of 10 rows, file row 0 therefore lands in image
    // row 9.
    auto imageRow = [&](int32_t fileRow) { return bmp.topDown ? fileRow : h - 1 - fileRow; };

    if (!rle) {
        // Rows are padded to a multiple of 4 bytes: 5 pixels at 24 bits take 15 bytes and give
        // (120 + 31) / 32 * 4 = 16.
        const uint64_t stride = ((uint64_t(w) * bpp + 31) / 32) * 4;
        // This single test covers every row, which is why the pixel loop reads without bounds
        // checks.
        if (stride * uint64_t(h) > bitsSize)
            Bad();
        for (int32_t r = 0; r < h; ++r) {
            const uint8_t* p = bits + stride * uint64_t(r);
            for (int32_t x = 0; x < w; ++x) {
                uint32_t c = 0;
                switch (bpp) {
                // The leftmost pixel sits in the highest bit: x = 10 reads byte 1 shifted right by
                // 5.
                case 1: c = paletteColour((p[x >> 3] >> (7 - (x & 7))) & 1); break;
                // Even columns are in the high half of the byte, odd ones in the low half.
                case 4: c = paletteColour((p[x >> 1] >> ((x & 1) ? 0 : 4)) & 0xF); break;
                case 8: c = paletteColour(p[x]); break;
                case 24: c = 0xFF000000u | (uint32_t(p[3 * x + 2]) << 16) | (uint32_t(p[3 * x + 1]) << 8) | p[3 * x]; break;
                // Only 16 and 32 bits get here. Alpha is set to opaque whatever the pixel's spare
                // bits hold.
                default: {
                    const uint32_t v = bpp == 16 ? U16(p + 2 * x) : U32(p + 4 * x);
                    c = 0xFF000000u | (red.Get(v) << 16) | (green.Get(v) << 8) | blue.Get(v);
                }
                }
                row[static_cast<size_t>(x)] = c;
            }
            image->WriteRowRGB(0, imageRow(r), w, row.data());
        }
        return image.release();
    }

    // Run-length encoded rows, bottom row first; pixels not reached keep colour 0.
    std::vector<uint8_t> indexes(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
    int32_t x = 0, y = 0;
    size_t i = 0;
    const bool four = compression == kCompressionRLE4;
    // Pixels outside the picture are dropped, yet x still advances. A delta can move the position
    // past the right or bottom edge, so both are tested.
    auto put = [&](uint8_t value) {
        if (x < w && y < h)
            indexes[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)] = value;
        ++x;
    };
    // Each step needs a full pair of bytes. Data that ends early stops the loop and keeps the
    // pixels decoded so far.
    while (i + 1 < bitsSize && y < h) {
        const uint8_t count = bits[i], value = bits[i + 1];
        i += 2;
        if (count > 0) {
            // At 4 bits the two halves alternate: count 5 with value 0x12 gives 1, 2, 1, 2, 1. A
            // run stops at the right edge and does not wrap to the next row.
            for (int k = 0; k < count && x < w; ++k)
                put(four ? ((k & 1) ? (value & 0xF) : (value >> 4)) : value);
            continue;
        }
        if (value == 0) { // end of line
            x = 0;
            ++y;
        } else if (value == 1) { // end of bitmap
            break;
        } else if (value == 2) { // delta
            if (i + 1 >= bitsSize)
                break;
            x += bits[i];
            y += bits[i + 1];
            i += 2;
        } else { // absolute run
            // Two 4-bit pixels share a byte, rounded up: a run of 5 takes 3 bytes.
            const size_t bytes = four ? (value + 1u) / 2 : value;
            if (i + bytes > bitsSize)
                Bad();
            for (int k = 0; k < value && x < w; ++k)
                put(four ? ((k & 1) ? (bits[i + k / 2] & 0xF) : (bits[i + k / 2] >> 4)) : bits[i + k]);
            // Absolute runs are padded to an even length, so 3 bytes advance by 4. The whole run
            // is skipped even when the right edge cut the loop short, which keeps the next pair
            // aligned.
            i += (bytes + 1) & ~size_t(1);
        }
    }
    // Top-down run-length files were refused earlier, so the flip is unconditional.
    for (int32_t r = 0; r < h; ++r) {
        for (int32_t c = 0; c < w; ++c)
            row[static_cast<size_t>(c)] =
                paletteColour(indexes[static_cast<size_t>(r) * static_cast<size_t>(w) + static_cast<size_t>(c)]);
        image->WriteRowRGB(0, h - 1 - r, w, row.data());
    }
    return image.release();
}

std::vector<uint8_t> EncodeBmpFile(const CPixMap& pixmap)
{
    const int32_t w = pixmap.Width(), h = pixmap.Height();
    // Checked before the size arithmetic and the allocation below; an empty or oversized pixmap
    // counts as a write error.
    if (pixmap.IsEmpty() || w <= 0 || h <= 0 || !PictureFitsMemory(w, h, 4))
        throw static_cast<int16_t>(kErrWrite);
    // Four bytes a pixel always make a multiple of 4, so rows need no padding.
    const uint32_t rowBytes = static_cast<uint32_t>(w) * 4;
    const uint32_t imageBytes = rowBytes * static_cast<uint32_t>(h);
    std::vector<uint8_t> out;
    out.reserve(58 + imageBytes);
    // File header.
    Put16(out, kBitmapType);
    Put32(out, imageBytes + 58);
    Put16(out, 0);
    Put16(out, 0);
    // The pixels start after 14 bytes of file header, 40 of info header and 4 of colour entry.
    // DecodeBmpFile finds its tables ending at 54 and follows this offset past the entry.
    Put32(out, 58);
    // Info header and one colour entry.
    Put32(out, 40);
    Put32(out, static_cast<uint32_t>(w));
    Put32(out, static_cast<uint32_t>(h));
    Put16(out, 1);
    Put16(out, 32);
    Put32(out, kCompressionRGB);
    Put32(out, imageBytes);
    Put32(out, 0);
    Put32(out, 0);
    Put32(out, 0);
    Put32(out, 0);
    Put32(out, 0);
    // Rows bottom up, flattened over white and opaque.
    std::vector<uint32_t> row(static_cast<size_t>(w));
    for (int32_t r = h - 1; r >= 0; --r) {
        pixmap.ReadRowRGB(0, r, w, row.data());
        for (uint32_t c : row) {
            const uint32_t a = c >> 24;
            uint32_t channel[3] = {c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF}; // blue, green, red
            for (uint32_t& v : channel) {
                // Blends with white, rounding to nearest: black at alpha 128 gives (0 + 255 * 127
                // + 127) / 255 = 127. Alpha 0 gives 255, and alpha 255 leaves the value as it was.
                v = (v * a + 255 * (255 - a) + 127) / 255;
                out.push_back(static_cast<uint8_t>(v));
            }
            out.push_back(0xFF);
        }
    }
    return out;
}

CPictFileConverter::CPictFileConverter()
    : CImageFileConverter(50080, kTypeBMP, 50081, 3, "Picture (Windows BMP file)", ".bmp")
{
}

bool CPictFileConverter::RecognizeFile(const std::filesystem::path& path)
{
    // All 14 bytes must be readable, although only the first two are compared.
    uint8_t header[kFileHeaderSize];
    return ReadFileStart(path, header, sizeof header) && U16(header) == kBitmapType;
}

CPixMap* CPictFileConverter::ReadPixMap()
{
    LStream* stream = GetStream();
    if (!stream)
        return nullptr;
    uint8_t header[kFileHeaderSize];
    if (stream->ReadAvailable(header, sizeof header) != static_cast<int32_t>(sizeof header) ||
        U16(header) != kBitmapType)
        throw kErrBadBitmap;
    // Counts on the stream having stood at its start, since the remainder is taken from the total
    // length.
    const int64_t rest = static_cast<int64_t>(stream->GetLength()) - static_cast<int64_t>(kFileHeaderSize);
    if (rest <= 0)
        throw kErrBadBitmap;
    // Refuses before allocating; the extra 1 MiB leaves room for headers and tables beside the
    // largest pixel data. It also keeps the length within reason for the reads below.
    if (rest > kMaxPicturePixelBytes + (int64_t(1) << 20))
        throw kErrBitmapMemory;
    std::vector<uint8_t> file;
    try {
        file.resize(kFileHeaderSize + static_cast<size_t>(rest));
    } catch (const std::bad_alloc&) {
        throw kErrBitmapMemory;
    }
    std::memcpy(file.data(), header, sizeof header);
    if (stream->ReadAvailable(file.data() + kFileHeaderSize, static_cast<int32_t>(rest)) != rest)
        throw kErrBadBitmap;
    int32_t width = 0, height = 0;
    try {
        return DecodeBmpFile(file.data(), file.size(), &width, &height);
    } catch (int16_t error) {
        // Too large: past a pixmap's width or height, or past the memory a reader takes.
        if (error == kErrBitmapMemory && width > 0 && height > 0 && CheckImageSize(GetOpenPath(), width, height, 32))
            ReportImageMemory(GetOpenPath(), width, height);
        // The error goes on to the caller whether or not a report was made.
        throw;
    }
}

void CPictFileConverter::WritePixMap(const CPixMap& pixmap)
{
    LStream* stream = GetStream();
    if (!stream)
        throw static_cast<int16_t>(kErrWrite);
    // Encoding comes first, so a pixmap that cannot be encoded throws before anything is written.
    const std::vector<uint8_t> bytes = EncodeBmpFile(pixmap);
    // Header, info block and pixels, each checked for its full length.
    const size_t parts[3][2] = {{0, 14}, {14, 44}, {58, bytes.size() - 58}};
    for (const auto& part : parts)
        if (stream->WriteBlock(bytes.data() + part[0], static_cast<int32_t>(part[1])) != 0)
            ThrowAssert();
}
