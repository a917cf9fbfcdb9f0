/*
 * Converts between TIFF data and CPixMap through libtiff, from a file or from bytes in memory.
 * DecodeTiff picks the route: one sample of 1, 2, 4 or 8 bits keeps its packed indexes in
 * DecodeIndexed, and the rest goes through libtiff's 32-bit raster in DecodeRGBA. Both routes ask
 * the size check before they allocate pixels, and WithBudget adds the memory limit to that check.
 * Encoding goes through the Mem callbacks into a growing vector, so a file is written only from a
 * finished encoding. Each entry point creates the handler guard before the TIFF handle, so that
 * closing the handle is quiet too.
 */
#include "imageimport/CTIFFFileConverter.h"

#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <memory>

#include <tiffio.h>

#include "core/Errors.h"
#include "imageimport/PicturePalettes.h"
#include "pixmap/CPixMap.h"
#include "pixmap/ColorTableMaking.h"

namespace {

void IgnoreTiffMessage(const char*, const char*, va_list) {}

// Replaces the library's error handler (and the warning handler when asked)
// for the length of one read or write.
class StTiffQuiet
{
public:
    // The library keeps its handlers process-wide, so guards that overlap must end in the reverse
    // order of their creation for the right handlers to come back.
    explicit StTiffQuiet(bool warnings)
        : mWarnings(warnings), mOldError(TIFFSetErrorHandler(IgnoreTiffMessage)),
          mOldWarning(warnings ? TIFFSetWarningHandler(IgnoreTiffMessage) : nullptr)
    {
    }
    ~StTiffQuiet()
    {
        TIFFSetErrorHandler(mOldError);
        // The flag decides, not the saved pointer: null can also be a genuine earlier handler,
        // meaning that none was installed.
        if (mWarnings)
            TIFFSetWarningHandler(mOldWarning);
    }
    StTiffQuiet(const StTiffQuiet&) = delete;
    StTiffQuiet& operator=(const StTiffQuiet&) = delete;

private:
    bool mWarnings;
    TIFFErrorHandler mOldError;
    TIFFErrorHandler mOldWarning;
};

struct TiffCloser
{
    void operator()(TIFF* tif) const
    {
        if (tif)
            TIFFClose(tif);
    }
};
using TiffPtr = std::unique_ptr<TIFF, TiffCloser>;

// TIFF bytes in memory, for the library's client interface.
struct MemoryFile
{
    std::vector<uint8_t>* grow = nullptr; // writing
    const uint8_t* data = nullptr;        // reading
    uint64_t size = 0;
    uint64_t position = 0;
};

tmsize_t MemRead(thandle_t h, void* buffer, tmsize_t n)
{
    auto* f = static_cast<MemoryFile*>(h);
    // At or past the end this answers 0, and a read that crosses the end gets only the bytes left.
    // MemSeek allows positions beyond the end.
    if (n <= 0 || f->position >= f->size)
        return 0;
    const uint64_t count = std::min<uint64_t>(static_cast<uint64_t>(n), f->size - f->position);
    // Fetched anew on each call, because a write may have resized the vector and moved its
    // storage.
    const uint8_t* base = f->grow ? f->grow->data() : f->data;
    std::memcpy(buffer, base + f->position, count);
    f->position += count;
    return static_cast<tmsize_t>(count);
}

tmsize_t MemWrite(thandle_t h, void* buffer, tmsize_t n)
{
    auto* f = static_cast<MemoryFile*>(h);
    if (!f->grow || n < 0)
        return -1;
    const uint64_t end = f->position + static_cast<uint64_t>(n);
    // Output is capped at 2 GiB, which also keeps a stray far seek from turning into a huge
    // allocation.
    if (end > (uint64_t(1) << 31))
        return -1;
    // Writing after a seek past the end fills the gap with zeros: 20 bytes at position 100 of a
    // 50-byte vector make it 120 long, with bytes 50 to 99 zero. Rewriting earlier bytes leaves
    // the size alone.
    if (end > f->grow->size())
        f->grow->resize(end);
    std::memcpy(f->grow->data() + f->position, buffer, static_cast<size_t>(n));
    f->position = end;
    f->size = std::max<uint64_t>(f->size, end);
    return n;
}

toff_t MemSeek(thandle_t h, toff_t offset, int whence)
{
    auto* f = static_cast<MemoryFile*>(h);
    uint64_t base = 0;
    if (whence == SEEK_CUR)
        base = f->position;
    else if (whence == SEEK_END)
        base = f->size;
    const uint64_t target = base + offset;
    // Offsets are unsigned, so a negative one arrives as a huge value. From base 100, an offset of
    // -10 wraps round to 90, which is below the base and refused. A seek from the start has base 0
    // and is held by the 2^40 limit instead.
    if (target < base || target > (uint64_t(1) << 40))
        return static_cast<toff_t>(-1);
    f->position = target;
    return target;
}

int MemClose(thandle_t)
{
    // Nothing to release: the bytes belong to whoever set up the MemoryFile.
    return 0;
}

toff_t MemSize(thandle_t h)
{
    return static_cast<MemoryFile*>(h)->size;
}

int MemMap(thandle_t, void**, toff_t*)
{
    // Answering 0 means that no mapping is available, so the library falls back to MemRead.
    return 0;
}

void MemUnmap(thandle_t, void*, toff_t) {}

TIFF* OpenMemory(MemoryFile& file, const char* mode)
{
    return TIFFClientOpen("memory", mode, static_cast<thandle_t>(&file), MemRead, MemWrite, MemSeek, MemClose,
                          MemSize, MemMap, MemUnmap);
}

CPixMap* DecodeIndexed(TIFF* tif, int32_t w, int32_t h, int depth, int photometric, const TiffSizeCheck& check)
{
    PixColorTable* table = nullptr;
    int32_t swapped = 0;
    if (photometric == PHOTOMETRIC_MINISWHITE || photometric == PHOTOMETRIC_MINISBLACK) {
        // Both gray kinds share one table. Min-is-white samples fit it as they are, and
        // min-is-black ones are complemented while the rows are read.
        table = GrayTableForDepth(depth);
    } else if (photometric == PHOTOMETRIC_PALETTE) {
        uint16_t* red = nullptr;
        uint16_t* green = nullptr;
        uint16_t* blue = nullptr;
        if (TIFFGetField(tif, TIFFTAG_COLORMAP, &red, &green, &blue) && red && green && blue) {
            const size_t n = size_t(1) << depth;
            std::vector<uint32_t> colours(n);
            for (size_t i = 0; i < n; ++i)
                colours[i] = 0xFF000000u | (uint32_t(red[i] & 0xFF) << 16) | (uint32_t(green[i] & 0xFF) << 8) |
                             (blue[i] & 0xFF);
            swapped = MoveWhiteToIndexZero(colours, n);
            table = FindOrMakeColorTable(colours.data(), static_cast<int16_t>(colours.size()),
                                         static_cast<int16_t>(depth));
        } else {
            table = ColorTableForDepth(depth);
        }
    } else {
        table = ColorTableForDepth(depth);
    }
    // Asked before the pixmap is allocated; a refusal ends the decoding with null, whereas a
    // scanline that cannot be read throws.
    if (check && !check(w, h, depth))
        return nullptr;
    const tmsize_t scanline = TIFFScanlineSize(tif);
    if (scanline <= 0)
        ThrowAssert();
    std::vector<uint8_t> buffer(static_cast<size_t>(scanline) * 2 + 4, 0);
    auto image = std::make_unique<CPixMap>(PixRect{0, 0, w, h}, depth, table, 0, nullptr, false);
    // A pixmap row and a file scanline may differ in length, so only the shorter of the two is
    // copied.
    const size_t copy = std::min<size_t>(image->RowBytes(), static_cast<size_t>(scanline));
    for (int32_t y = 0; y < h; ++y) {
        if (TIFFReadScanline(tif, buffer.data(), static_cast<uint32_t>(y), 0) < 0)
            ThrowAssert();
        if (photometric == PHOTOMETRIC_MINISBLACK)
            for (size_t i = 0; i < copy; ++i)
                buffer[i] = static_cast<uint8_t>(~buffer[i]);
        std::memcpy(image->RowPointer(y), buffer.data(), copy);
    }
    // The bits after the last pixel came from the file and may have been complemented too. A 1-bit
    // row 10 pixels wide leaves 6 such bits in its second byte.
    image->ClearRowPadding();
    // The colour table was reordered before the pixels were read, so the two index values are
    // exchanged in the pixels as well; otherwise they would show each other's colours.
    if (swapped > 0)
        SwapPixelValues(*image, static_cast<uint32_t>(swapped), 0, 0, w, h);
    return image.release();
}

// Told that an image of this size needs more memory than a reader may take.
using TiffMemoryRefusal = std::function<void(int32_t width, int32_t height)>;

CPixMap* DecodeRGBA(TIFF* tif, int32_t w, int32_t h, int depth, const TiffSizeCheck& check,
                    const TiffMemoryRefusal& onMemory)
{
    if (check && !check(w, h, depth))
        return nullptr;
    auto refuse = [&]() -> CPixMap* {
        if (onMemory)
            onMemory(w, h);
        return nullptr;
    };
    // The raster takes 4 bytes a pixel whatever the depth of the result, so it is tested here even
    // though the size check has passed.
    if (!PictureFitsMemory(w, h, 4))
        return refuse();
    // libtiff decodes a whole strip or tile at once, every sample of it (up to
    // 65,535 a pixel): that buffer must fit as well.
    const uint64_t unit = TIFFIsTiled(tif) ? TIFFTileSize64(tif) : TIFFStripSize64(tif);
    uint16_t planar = PLANARCONFIG_CONTIG;
    TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &planar);
    // With separate planes up to four planes may be held decoded at once, so the strip or tile
    // size counts four times.
    const uint64_t planes = planar == PLANARCONFIG_SEPARATE ? 4 : 1;
    if (unit == 0)
        return nullptr;
    // Dividing the limit instead of multiplying the size keeps the comparison free of overflow.
    if (unit > uint64_t(kMaxPicturePixelBytes) / planes)
        return refuse();
    std::vector<uint32_t> raster(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
    // Top row first, so that the picture keeps its orientation.
    if (!TIFFReadRGBAImageOriented(tif, static_cast<uint32_t>(w), static_cast<uint32_t>(h), raster.data(),
                                   ORIENTATION_TOPLEFT, 0))
        return nullptr;
    for (uint32_t& v : raster)
        v = (v & 0xFF00FF00u) | ((v & 0xFF) << 16) | ((v >> 16) & 0xFF);
    uint32_t* pixels = raster.data();
    PixColorTable* table = depth == 8 ? GrayTableForDepth(8) : nullptr;
    return new CPixMap(PixRect{0, 0, w, h}, depth, table, &pixels, false);
}

CPixMap* DecodeTiff(TIFF* tif, const TiffSizeCheck& check, const TiffMemoryRefusal& onMemory)
{
    uint32_t width = 0, length = 0;
    uint16_t samples = 1, bits = 1, photometric = 0xFFFF;
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &length);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &samples);
    TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bits);
    // A missing tag leaves a value that matches no known kind, so DecodeIndexed falls back to the
    // default table of the depth.
    if (!TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric))
        photometric = 0xFFFF;
    // A missing dimension stays 0 and is refused here; the upper bound makes the casts to signed
    // 32 bits below exact.
    if (width == 0 || length == 0 || width > 0x7FFFFFFF || length > 0x7FFFFFFF)
        return nullptr;
    const int32_t w = static_cast<int32_t>(width), h = static_cast<int32_t>(length);
    if (samples == 1 && (bits == 1 || bits == 2 || bits == 4 || bits == 8))
        return DecodeIndexed(tif, w, h, bits, photometric, check);
    // This is the depth of the resulting pixmap, not of the file: a single 16-bit sample gives 8,
    // three 5-bit samples give 16, and everything else that gets here gives 32.
    const int depth = samples == 1 ? 8 : (samples == 3 && bits == 5 ? 16 : 32);
    return DecodeRGBA(tif, w, h, depth, check, onMemory);
}

// Within the picture limits and the memory a reader may take (the indexed
// rows, or the 32-bit raster of the RGBA interface).
TiffSizeCheck WithBudget(const TiffSizeCheck& check, const TiffMemoryRefusal& onMemory = nullptr)
{
    return [check, onMemory](int32_t w, int32_t h, int32_t depth) {
        // A check passed in replaces the default limits, but the memory test below applies either
        // way. Both functions are captured by value, so the result does not depend on the lifetime
        // of the arguments.
        if (check ? !check(w, h, depth) : (w > PictureWidthLimit(depth) || h > kMaxPictureHeight))
            return false;
        // Packed rows round up to whole bytes: 10 pixels at 1 bit take (10 + 7) / 8 = 2. Above 8
        // bits the 32-bit raster counts, so a depth of 16 also costs 4 bytes a pixel.
        const int64_t rowBytes = depth <= 8 ? (int64_t(w) * depth + 7) / 8 : int64_t(w) * 4;
        if (PictureFitsMemory(rowBytes, h, 1))
            return true;
        if (onMemory)
            onMemory(w, h);
        return false;
    };
}

} // namespace

CPixMap* DecodeTiffBytes(const uint8_t* data, size_t size, const TiffSizeCheck& check)
{
    // A TIFF header alone takes 8 bytes.
    if (!data || size < 8)
        return nullptr;
    StTiffQuiet quiet(true);
    MemoryFile file;
    file.data = data;
    file.size = size;
    TiffPtr tif(OpenMemory(file, "rm"));
    if (!tif)
        return nullptr;
    return DecodeTiff(tif.get(), WithBudget(check), nullptr);
}

// Answers false when the pixmap is empty or the library reports a failure. The vector may then
// hold a partial file, so its content counts only after true.
bool EncodeTiffBytes(const CPixMap& pixmap, std::vector<uint8_t>& out)
{
    const int32_t w = pixmap.Width(), h = pixmap.Height();
    const int depth = pixmap.Depth();
    if (pixmap.IsEmpty() || w <= 0 || h <= 0)
        return false;
    StTiffQuiet quiet(false);
    out.clear();
    MemoryFile file;
    file.grow = &out;
    TiffPtr tif(OpenMemory(file, "w"));
    if (!tif)
        return false;
    TIFF* t = tif.get();
    uint16_t bits = 8, samples = 1, photometric = PHOTOMETRIC_RGB, compression = COMPRESSION_NONE;
    if (depth == 1) {
        bits = 1;
        photometric = PHOTOMETRIC_MINISWHITE;
        compression = COMPRESSION_CCITTFAX4;
    } else if (depth <= 8) {
        bits = static_cast<uint16_t>(depth);
        photometric = PHOTOMETRIC_PALETTE;
    } else if (depth == 16) {
        // 16-bit pixels are written as three 8-bit samples, since the rows are fetched as 32-bit
        // colours; deeper pixmaps add alpha as a fourth sample.
        samples = 3;
    } else {
        samples = 4;
    }
    // The layout tags must be set before the strip size, the colour map and the scanline size are
    // dealt with below, as the library derives those from them.
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, static_cast<uint32_t>(h));
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, static_cast<uint32_t>(w));
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, bits);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, samples);
    if (samples == 4) {
        const uint16_t extra[1] = {EXTRASAMPLE_ASSOCALPHA};
        TIFFSetField(t, TIFFTAG_EXTRASAMPLES, 1, extra);
    }
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, photometric);
    TIFFSetField(t, TIFFTAG_COMPRESSION, compression);
    TIFFSetField(t, TIFFTAG_FILLORDER, FILLORDER_LSB2MSB);
    TIFFSetField(t, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    // Fax-compressed pictures go into a single strip of h rows; for the others the library
    // proposes a strip height.
    uint32_t rowsPerStrip = static_cast<uint32_t>(h);
    if (compression != COMPRESSION_CCITTFAX4) {
        rowsPerStrip = TIFFDefaultStripSize(t, static_cast<uint32_t>(-1));
        if (rowsPerStrip < 1)
            rowsPerStrip = 1;
    }
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, rowsPerStrip);

    if (photometric == PHOTOMETRIC_PALETTE) {
        // 16-bit entries: the 8-bit value repeated in both bytes, so that the
        // low byte holds the value and the whole entry its full-range form.
        const size_t n = size_t(1) << depth;
        std::vector<uint16_t> red(n, 0), green(n, 0), blue(n, 0);
        if (const PixColorTable* table = pixmap.ColorTable()) {
            const size_t count = std::min<size_t>(n, table->count);
            for (size_t i = 0; i < count; ++i) {
                const uint32_t c = table->EntryColor(static_cast<int>(i));
                // Multiplying by 257 repeats the byte: 0x80 becomes 0x8080 and 0xFF becomes
                // 0xFFFF.
                red[i] = static_cast<uint16_t>(((c >> 16) & 0xFF) * 257);
                green[i] = static_cast<uint16_t>(((c >> 8) & 0xFF) * 257);
                blue[i] = static_cast<uint16_t>((c & 0xFF) * 257);
            }
        } else {
            // Without a colour table entry 0 is white and the remaining entries stay black.
            red[0] = green[0] = blue[0] = 0xFFFF;
        }
        TIFFSetField(t, TIFFTAG_COLORMAP, red.data(), green.data(), blue.data());
    }

    const tmsize_t scanline = TIFFScanlineSize(t);
    if (scanline <= 0)
        return false;
    std::vector<uint8_t> buffer(static_cast<size_t>(scanline) * 2 + 4, 0);
    if (depth <= 8) {
        const size_t copy = std::min<size_t>(pixmap.RowBytes(), static_cast<size_t>(scanline));
        for (int32_t y = 0; y < h; ++y) {
            // Rows are written from a copy because the library may reorder bytes in the buffer it
            // is given, and the pixmap is const.
            std::memcpy(buffer.data(), pixmap.RowPointer(y), copy);
            if (TIFFWriteScanline(t, buffer.data(), static_cast<uint32_t>(y), 0) < 0)
                return false;
        }
    } else {
        std::vector<uint32_t> row(static_cast<size_t>(w));
        for (int32_t y = 0; y < h; ++y) {
            pixmap.ReadRowRGB(0, y, w, row.data());
            uint8_t* p = buffer.data();
            // Samples are stored as red, green, blue, then alpha: 0x80112233 becomes the bytes 11
            // 22 33 80.
            for (uint32_t c : row) {
                *p++ = static_cast<uint8_t>(c >> 16);
                *p++ = static_cast<uint8_t>(c >> 8);
                *p++ = static_cast<uint8_t>(c);
                if (samples == 4)
                    *p++ = static_cast<uint8_t>(c >> 24);
            }
            if (TIFFWriteScanline(t, buffer.data(), static_cast<uint32_t>(y), 0) < 0)
                return false;
        }
    }
    if (!TIFFWriteDirectory(t))
        return false;
    // Closing the handle here lets the library finish its output into the vector before the vector
    // is judged.
    tif.reset();
    return !out.empty();
}

CTIFFFileConverter::CTIFFFileConverter() : CPathImageConverter(50088, kTypeTIFF, 50089, 3, "TIFF File", ".tif") {}

bool CTIFFFileConverter::RecognizeFile(const std::filesystem::path& path)
{
    uint8_t start[4];
    if (!ReadFileStart(path, start, sizeof start))
        return false;
    // The same version number 0x2A after the byte-order mark, stored low byte first or high byte
    // first.
    static const uint8_t kLittle[4] = {0x49, 0x49, 0x2A, 0x00};
    static const uint8_t kBig[4] = {0x4D, 0x4D, 0x00, 0x2A};
    return std::memcmp(start, kLittle, 4) == 0 || std::memcmp(start, kBig, 4) == 0;
}

CPixMap* CTIFFFileConverter::ReadPixMap()
{
    const std::filesystem::path path = GetKeptPath();
    StTiffQuiet quiet(true);
    TiffPtr tif(TIFFOpen(path.c_str(), "r"));
    if (!tif)
        return nullptr;
    // Handed over twice: WithBudget reports pictures that are too large by their dimensions,
    // DecodeRGBA those whose raster or strip does not fit. The first refusal ends the decoding, so
    // a picture is reported once. Capturing path by reference is enough, as the functions are used
    // only during this call.
    const TiffMemoryRefusal onMemory = [this, &path](int32_t w, int32_t h) { ReportImageMemory(path, w, h); };
    return DecodeTiff(tif.get(),
                      WithBudget([this, &path](int32_t w, int32_t h,
                                               int32_t depth) { return CheckImageSize(path, w, h, depth); },
                                 onMemory),
                      onMemory);
}

void CTIFFFileConverter::WritePixMap(const CPixMap& pixmap)
{
    std::vector<uint8_t> bytes;
    // The whole picture is encoded in memory first, so a failed encoding throws before
    // WriteEncodedFile is reached.
    if (!EncodeTiffBytes(pixmap, bytes))
        throw static_cast<int16_t>(kErrWrite);
    WriteEncodedFile(bytes.data(), bytes.size());
}
