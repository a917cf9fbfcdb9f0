// PNG reading and writing through libpng over an LStream.
//
// libpng reports errors by longjmp. Each libpng session runs in a function
// whose setjmp comes first and whose state lives in the caller's frame, so a
// longjmp never skips a destructor; C++ exceptions are never thrown through
// libpng (the stream callbacks catch them and report a libpng error instead).
#include "pixmap/PixMapPNG.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

#include "core/CBufferedFileStream.h"
#include "core/CSafeFileWriter.h"
#include "core/Errors.h"
#include "core/LStream.h"
#include "pixmap/CPixMap.h"
#include "pixmap/ColorTableMaking.h"

namespace {

// Converts between PNG streams and CPixMap. A read scans the chunk headers, then lets RunRead pick
// a 1-bit, colour-table or 32-bit layout and decode straight into the pixmap's rows; index
// remapping and palette inversion are applied afterwards, once libpng is finished. A write builds
// its palette and buffers first, so RunWrite only feeds rows. In both directions a PngSession
// carries the stream's own error code past libpng to the caller, and a failed read leaves the
// pixmap cleared.
constexpr int16_t kPngLibError = kErrPngMemory; // -108
// The most a chunk other than image data may hold (libpng's own limit).
constexpr png_alloc_size_t kPngChunkMalloc = 8000000;

// Reached by the stream callbacks through libpng's io pointer. It lives in the frame of the
// function that opens the session, so streamError can still be read after RunRead or RunWrite has
// been left by a longjmp.
struct PngSession
{
    LStream* stream = nullptr;
    int16_t streamError = 0; // the stream's failure, when that ended the session
};

// Keeps a negative code and replaces anything else. A short read that reports 0 therefore still
// ends as a failure.
int16_t StreamErrorOf(int16_t e, int16_t fallback) { return e < 0 ? e : fallback; }

// libpng requires that an error handler does not return. The jump lands at the setjmp in RunRead
// or RunWrite, which then answers 1; the message text is dropped.
void PngErrorFn(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

// Installed so that warnings are dropped; without a handler libpng prints them to stderr.
void PngWarningFn(png_structp, png_const_charp) {}

} // namespace

// Walks from chunk to chunk reading only the 8 header bytes, so no chunk data is loaded. A header
// that cannot be read answers false, which leaves the verdict to libpng itself.
bool PngHasImpossibleChunk(int64_t start, int64_t end, const std::function<bool(int64_t at, uint8_t head[8])>& readHead)
{
    for (int64_t at = start; at + 8 <= end;) {
        uint8_t head[8];
        if (!readHead(at, head))
            return false;
        // PNG lengths are big-endian: bytes 00 00 01 02 give 258.
        const uint32_t length = (uint32_t{head[0]} << 24) | (uint32_t{head[1]} << 16) | (uint32_t{head[2]} << 8) | head[3];
        if (std::memcmp(head + 4, "IEND", 4) == 0)
            return false;
        // Both limits must be exceeded. With at = 8 and end = 1000 there is room for 980 data
        // bytes: a claimed 9,000,000 is refused, while a claimed 5,000 merely moves the walk past
        // the end and is left for libpng to report. IDAT is exempt because libpng reads it piece
        // by piece.
        if (std::memcmp(head + 4, "IDAT", 4) != 0 && length > kPngChunkMalloc && length > end - at - 12)
            return true;
        // The 12 bytes are length, type and CRC. The 64-bit sum cannot wrap for a length near 4
        // GB, and the step is never zero, so the walk ends.
        at += 12 + int64_t{length};
    }
    return false;
}

namespace {

// Starts the scan 8 bytes in, past the PNG signature. An exception during the scan counts as
// nothing found, and the real read then meets the stream's error.
bool HasImpossibleChunk(LStream& stream)
{
    const int64_t start = stream.GetPosition();
    bool impossible = false;
    try {
        impossible = PngHasImpossibleChunk(start + 8, stream.GetLength(), [&](int64_t at, uint8_t head[8]) {
            int32_t count = 8;
            stream.SetPosition(static_cast<int32_t>(at));
            // GetBytes changes count to what it delivered, so a short header counts as unreadable
            // too.
            return stream.GetBytes(head, count) == 0 && count == 8;
        });
    } catch (...) {
    }
    // Has to happen after a failed scan as well, because RunRead expects the signature to be still
    // unread.
    stream.SetPosition(static_cast<int32_t>(start));
    return impossible;
}

// libpng has no notion of a short read: this callback must either deliver all the bytes asked for
// or raise an error.
void PngReadFn(png_structp png, png_bytep data, size_t length)
{
    auto* s = static_cast<PngSession*>(png_get_io_ptr(png));
    int16_t err = 0;
    int32_t count = 0;
    if (length > 0x7FFFFFFF)
        err = kErrRead;
    else {
        count = static_cast<int32_t>(length);
        try {
            err = s->stream->GetBytes(data, count);
        } catch (int16_t e) {
            err = StreamErrorOf(e, kErrRead);
        } catch (...) {
            err = kErrRead;
        }
    }
    // The error is raised only here, after the try block and its handlers are left, so the longjmp
    // does not cut through exception handling. streamError has to be set first because png_error
    // does not return.
    if (err != 0 || count != static_cast<int32_t>(length)) {
        s->streamError = StreamErrorOf(err, kErrRead);
        png_error(png, "stream read failed");
    }
}

// Mirrors PngReadFn, except that a thrown value of any type becomes kErrWrite; only a returned
// negative error is passed on as it is.
void PngWriteFn(png_structp png, png_bytep data, size_t length)
{
    auto* s = static_cast<PngSession*>(png_get_io_ptr(png));
    int16_t err = 0;
    if (length > 0x7FFFFFFF)
        err = kErrWrite;
    else {
        try {
            err = s->stream->WriteBlock(data, static_cast<int32_t>(length));
        } catch (...) {
            err = kErrWrite;
        }
    }
    if (err != 0) {
        s->streamError = StreamErrorOf(err, kErrWrite);
        png_error(png, "stream write failed");
    }
}

// Does nothing, but must be passed: given a null flush function libpng installs its default one,
// which treats the io pointer as a FILE*.
void PngFlushFn(png_structp) {}

// Maps the failure being handled to a status: never 0 and never positive.
int16_t StatusOfCurrentException()
{
    // Rethrows in order to sort by type, so this may be called only from inside a catch handler;
    // with no exception in flight, throw ends the program.
    try {
        throw;
    } catch (int16_t e) {
        return e < 0 ? e : kErrRead;
    } catch (int32_t e) {
        if (e == kErrMemory)
            return kPngLibError;
        // The range check comes before the narrowing because a value such as -65536 would become 0
        // as an int16_t and pass for success.
        return (e < 0 && e >= -32768) ? static_cast<int16_t>(e) : kErrRead;
    } catch (const std::bad_alloc&) {
        return kPngLibError;
    } catch (...) {
        return kErrRead;
    }
}

bool IsWhite(const png_color& c) { return c.red == 255 && c.green == 255 && c.blue == 255; }
bool IsBlack(const png_color& c) { return c.red == 0 && c.green == 0 && c.blue == 0; }

// The pixmap layout a PNG is read into: 1-bit ink, indexes of at most 8 bits with a colour table,
// or 32-bit colour.
enum class ReadKind { Grey1, Indexed, Direct32 };

// Everything a read session changes that must survive a longjmp.
struct ReadWork
{
    std::vector<png_bytep> rows;
    std::vector<uint32_t> colours; // the colour table to make
    // Maps a stored index to its final one. It is filled only for ReadKind::Indexed, and read only
    // when needRemap is set.
    uint8_t remap[256];
    bool needRemap = false;
    bool invertAfter = false; // a black-first 1-bit palette (libpng inverts only grey)
    // A refusal decided by RunRead itself, as opposed to an error raised by libpng.
    int16_t status = 0;
    SPngSizeRefusal refusal;
};

// Runs the libpng part of a read. Answers 0, a status, or 1 after a libpng error.
int RunRead(png_structp png, png_infop info, ReadWork& work, CPixMap& pixmap)
{
    // A libpng error arrives here as a second return. What was allocated so far belongs to the
    // caller through work and pixmap, so there is nothing to release.
    if (setjmp(png_jmpbuf(png)))
        return 1;

    // No signature bytes have been consumed, so libpng reads and checks all 8 itself.
    png_set_sig_bytes(png, 0);
    png_read_info(png, info);
    png_uint_32 width = 0, height = 0;
    int bitDepth = 0, colorType = 0, interlace = 0;
    png_get_IHDR(png, info, &width, &height, &bitDepth, &colorType, &interlace, nullptr, nullptr);

    // Sort out the image kind and the colour table.
    ReadKind kind = ReadKind::Direct32;
    bool invert = false, pack = false;
    if (colorType == PNG_COLOR_TYPE_GRAY && bitDepth == 1) {
        kind = ReadKind::Grey1;
        invert = true; // black 0 becomes ink 1
    } else if (colorType == PNG_COLOR_TYPE_PALETTE) {
        png_colorp palette = nullptr;
        int n = 0;
        png_bytep transAlpha = nullptr;
        int numTrans = 0;
        if (png_get_PLTE(png, info, &palette, &n) && palette && n > 0) {
            if (png_get_valid(png, info, PNG_INFO_tRNS))
                png_get_tRNS(png, info, &transAlpha, &numTrans, nullptr);
            if (!transAlpha)
                numTrans = 0;
            numTrans = std::min(numTrans, n);
            uint8_t alpha[256];
            bool partial = false;
            // A tRNS chunk may be shorter than the palette; the entries it does not reach are
            // opaque.
            for (int i = 0; i < 256; ++i)
                alpha[i] = (i < numTrans) ? transAlpha[i] : 255;
            // The colour table is built from opaque colours, so a single alpha between 1 and 254
            // keeps the image at 32 bits.
            for (int i = 0; i < n; ++i)
                partial |= alpha[i] != 0 && alpha[i] != 255;
            // A black and white pair needs no colour table. Black must be opaque to count as ink,
            // while white may be transparent, since index 0 stands for transparent white anyway.
            if (!partial && bitDepth == 1 && n == 2 &&
                ((IsWhite(palette[0]) && IsBlack(palette[1]) && alpha[1] == 255) ||
                 (IsBlack(palette[0]) && IsWhite(palette[1]) && alpha[0] == 255))) {
                kind = ReadKind::Grey1;
                work.invertAfter = IsBlack(palette[0]);
            } else if (!partial) {
                // A local vector is possible here only because no libpng call is made before its
                // scope ends; a longjmp would skip its destructor.
                std::vector<png_color> entries(palette, palette + n);
                int t = -1;
                for (int i = 0; i < n; ++i)
                    if (alpha[i] == 0) {
                        entries[static_cast<size_t>(i)] = png_color{255, 255, 255};
                        if (t < 0)
                            t = i;
                    }
                // Index 0 has to be white. w is the entry to exchange with index 0, or -1 when
                // there is none; the first transparent entry is preferred, then the last white
                // one.
                int w = -1;
                bool haveWhite = IsWhite(entries[0]);
                if (!haveWhite) {
                    if (t > 0)
                        w = t;
                    else
                        for (int i = n - 1; i >= 1; --i)
                            if (IsWhite(entries[static_cast<size_t>(i)])) {
                                w = i;
                                break;
                            }
                }
                int count = n;
                bool fits = true;
                // With no white to exchange, one is appended. Red, green, blue becomes white,
                // green, blue, red: w is 3, so stored 0 turns into 3 and 3 into 0.
                if (!haveWhite && w < 0) {
                    if (n == 256)
                        fits = false; // no room for white: keep the colours as 32-bit pixels
                    else {
                        entries.push_back(png_color{255, 255, 255});
                        w = n;
                        count = n + 1;
                    }
                }
                if (fits) {
                    kind = ReadKind::Indexed;
                    // Packing asks libpng for one byte per index. A 2-bit palette of four colours
                    // without white grows to five entries, which 2 bits cannot address. Two-colour
                    // palettes are widened as well, because a 1-bit pixmap holds plain ink and
                    // white.
                    pack = bitDepth == 1 || count > (1 << bitDepth);
                    work.colours.resize(static_cast<size_t>(count));
                    for (int i = 0; i < count; ++i) {
                        const png_color& c = entries[static_cast<size_t>(i)];
                        work.colours[static_cast<size_t>(i)] = RGBAColor::Make(255, c.red, c.green, c.blue);
                    }
                    for (int i = 0; i < 256; ++i)
                        work.remap[i] = static_cast<uint8_t>(i);
                    if (w > 0) {
                        work.colours[static_cast<size_t>(w)] = work.colours[0];
                        work.colours[0] = 0xFFFFFFFFu;
                        work.remap[0] = static_cast<uint8_t>(w);
                        work.remap[w] = 0;
                    }
                    // Every transparent entry shows as index 0.
                    for (int i = 0; i < n; ++i)
                        if (alpha[i] == 0)
                            work.remap[i] = 0;
                    for (int i = 0; i < 256; ++i)
                        work.needRemap |= work.remap[i] != i;
                }
            }
        }
    }

    switch (kind) {
    case ReadKind::Grey1:
        if (invert)
            png_set_invert_mono(png);
        break;
    case ReadKind::Indexed:
        if (pack)
            png_set_packing(png);
        break;
    case ReadKind::Direct32:
        if (colorType == PNG_COLOR_TYPE_PALETTE)
            png_set_palette_to_rgb(png);
        if ((colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA) && bitDepth < 8)
            png_set_expand_gray_1_2_4_to_8(png);
        // Turns a transparent colour or palette entry into a real alpha channel.
        if (png_get_valid(png, info, PNG_INFO_tRNS))
            png_set_tRNS_to_alpha(png);
        if (bitDepth == 16)
            png_set_strip_16(png);
        if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA)
            png_set_gray_to_rgb(png);
        // Adds an opaque fourth byte only where the rows have no alpha of their own, so that both
        // cases come out at 32 bits.
        png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
        png_set_bgr(png); // blue, green, red, alpha: the pixmap's byte order
        break;
    }
    // Has to precede png_read_update_info, which fixes the row layout; png_read_image then runs
    // the passes of an interlaced image.
    png_set_interlace_handling(png);
    png_read_update_info(png, info);

    // These values describe the rows after the transforms: four channels of 8 bits give 32, packed
    // indexes give 8.
    const int depth = png_get_channels(png, info) * png_get_bit_depth(png, info);
    const size_t rowBytes = png_get_rowbytes(png, info);
    const bool depthOK = kind == ReadKind::Grey1 ? depth == 1 : kind == ReadKind::Direct32 ? depth == 32 : depth <= 8;
    if (!depthOK) {
        work.status = kPngLibError;
        return 0;
    }
    // Checked before any pixels are allocated, and it keeps the narrowing casts below exact. At 32
    // bits the row limit alone stops at 8191 pixels, or 32764 bytes.
    if (width == 0 || height == 0 || width >= static_cast<png_uint_32>(MaxPixmapWidthForDepth(depth)) ||
        height >= 0x7FFF || rowBytes > 0x7FFF || static_cast<int64_t>(rowBytes) * height > kMaxPngPixelBytes) {
        work.status = kPngTooLarge;
        work.refusal = SPngSizeRefusal{width != 0 && height != 0, width, height, depth};
        return 0;
    }
    // Made only after the size check, so a refused image creates no table. It stays null for the
    // 1-bit and 32-bit kinds.
    PixColorTable* table = nullptr;
    if (kind == ReadKind::Indexed)
        table = FindOrMakeColorTable(work.colours.data(), static_cast<int16_t>(work.colours.size()),
                                     static_cast<int16_t>(depth));
    pixmap.Clear();
    // The pixmap takes over libpng's own row length, which lets the decoder write directly into
    // its rows.
    pixmap.Init(PixRect{0, 0, static_cast<int32_t>(width), static_cast<int32_t>(height)}, depth,
                static_cast<uint16_t>(rowBytes), table, nullptr, false);
    work.rows.resize(height);
    for (png_uint_32 y = 0; y < height; ++y)
        work.rows[y] = pixmap.RowPointer(pixmap.Bounds().top + static_cast<int32_t>(y));
    png_read_image(png, work.rows.data());
    // Reads on through IEND, so a stream that breaks off after the pixels still fails.
    png_read_end(png, nullptr);
    return 0;
}

} // namespace

int16_t ReadPixMapFromPNG(LStream& stream, CPixMap& pixmap, SPngSizeRefusal* refusal)
{
    if (refusal)
        *refusal = SPngSizeRefusal();
    // Done before the first possible return, so each early failure leaves an empty pixmap.
    pixmap.Clear();
    if (HasImpossibleChunk(stream))
        return kErrRead;
    PngSession session;
    session.stream = &stream;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &session, PngErrorFn, PngWarningFn);
    if (!png)
        return kPngLibError;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return kPngLibError;
    }
    png_set_read_fn(png, &session, PngReadFn);
    ReadWork work;
    int16_t status = 0;
    try {
        // The stream's own error is more exact and wins; damaged PNG data, with no stream error,
        // gives kPngLibError.
        if (RunRead(png, info, work, pixmap) != 0)
            status = session.streamError ? session.streamError : kPngLibError;
        else
            status = work.status;
    } catch (...) {
        status = StatusOfCurrentException();
    }
    // Reached after success, libpng errors and C++ exceptions alike. Everything needed below was
    // copied into work, so nothing refers to libpng's memory any more.
    png_destroy_read_struct(&png, &info, nullptr);
    if (refusal && status == kPngTooLarge)
        *refusal = work.refusal;
    // Runs on the finished image, because the rows of an interlaced PNG are complete only after
    // the last pass. Going through index rows gives one byte per pixel whatever the depth.
    if (status == 0 && work.needRemap) {
        const int32_t w = pixmap.Width();
        std::vector<uint8_t> row(static_cast<size_t>(w));
        for (int32_t y = 0; y < pixmap.Height(); ++y) {
            pixmap.ReadIndexRow(0, y, w, row.data());
            for (uint8_t& v : row)
                v = work.remap[v];
            pixmap.WriteRowBytes(0, y, w, row.data());
        }
    }
    // Whole bytes are flipped, including the unused bits at the end of each row, which is why the
    // padding is cleared afterwards.
    if (status == 0 && work.invertAfter) {
        for (int32_t y = 0; y < pixmap.Height(); ++y) {
            uint8_t* row = pixmap.RowPointer(pixmap.Bounds().top + y);
            for (uint16_t i = 0; i < pixmap.RowBytes(); ++i)
                row[i] = static_cast<uint8_t>(~row[i]);
        }
        pixmap.ClearRowPadding();
    }
    // A failure midway may leave some rows decoded; the caller must not see them.
    if (status != 0)
        pixmap.Clear();
    return status;
}

namespace {

// Buffers for RunWrite, sized by the caller so that nothing is allocated during the session.
// palette and trans serve depths 2 to 8, row and colours depth 16.
struct WriteWork
{
    std::vector<png_color> palette;
    std::vector<png_byte> trans;
    std::vector<png_byte> row;
    std::vector<uint32_t> colours;
};

// Answers 0, or 1 after a libpng error. work must already be filled for the pixmap's depth.
int RunWrite(png_structp png, png_infop info, WriteWork& work, const CPixMap& p)
{
    if (setjmp(png_jmpbuf(png)))
        return 1;
    const int depth = p.Depth();
    const png_uint_32 w = static_cast<png_uint_32>(p.Width()), h = static_cast<png_uint_32>(p.Height());
    // The starting values fit 32-bit pixmaps. Depths up to 8 keep their depth, so their packed
    // rows can be handed over as stored; 16-bit pixels are widened to three 8-bit channels.
    int colorType = PNG_COLOR_TYPE_RGB_ALPHA, bitDepth = 8;
    if (depth == 1)
        colorType = PNG_COLOR_TYPE_GRAY, bitDepth = 1;
    else if (depth <= 8)
        colorType = PNG_COLOR_TYPE_PALETTE, bitDepth = depth;
    else if (depth == 16)
        colorType = PNG_COLOR_TYPE_RGB;
    png_set_IHDR(png, info, w, h, bitDepth, colorType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (colorType == PNG_COLOR_TYPE_PALETTE) {
        png_set_PLTE(png, info, work.palette.data(), static_cast<int>(work.palette.size()));
        // Index 0 is transparent white in every pixmap.
        png_set_tRNS(png, info, work.trans.data(), static_cast<int>(work.trans.size()), nullptr);
    }
    png_write_info(png, info);
    // The pixmap stores ink as 1, whereas in grey PNG 0 is black.
    if (depth == 1)
        png_set_invert_mono(png);
    if (depth == 32)
        png_set_bgr(png);
    for (png_uint_32 y = 0; y < h; ++y) {
        if (depth == 16) {
            // ReadRowRGB counts rows from 0, while RowPointer below wants bounds coordinates. The
            // file gets no alpha at this depth, so colours are laid over white.
            p.ReadRowRGB(0, static_cast<int32_t>(y), static_cast<int32_t>(w), work.colours.data());
            for (png_uint_32 x = 0; x < w; ++x) {
                uint8_t r, g, b;
                ColorOverWhite(RGBAColor(work.colours[x]), r, g, b);
                work.row[3 * x] = r;
                work.row[3 * x + 1] = g;
                work.row[3 * x + 2] = b;
            }
            png_write_row(png, work.row.data());
        } else
            png_write_row(png, p.RowPointer(p.Bounds().top + static_cast<int32_t>(y)));
    }
    png_write_end(png, nullptr);
    return 0;
}

} // namespace

int16_t WritePixMapAsPNG(const CPixMap& pixmap, LStream& stream)
{
    const int depth = pixmap.Depth();
    // Refused before anything reaches the stream. A later failure can leave part of a PNG in it,
    // which the caller has to discard.
    if (pixmap.IsEmpty() || !(depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16 || depth == 32))
        return kPngLibError;
    WriteWork work;
    try {
        if (depth >= 2 && depth <= 8) {
            const PixColorTable* table = pixmap.ColorTable();
            // Without a table the palette starts as white and black.
            int n = table ? std::min(ColorTableCount(table), 1 << depth) : 2;
            // Every stored index needs an entry.
            std::vector<uint8_t> idx(static_cast<size_t>(pixmap.Width()));
            int maxIndex = 0;
            for (int32_t y = 0; y < pixmap.Height(); ++y) {
                pixmap.ReadIndexRow(0, y, pixmap.Width(), idx.data());
                for (uint8_t v : idx)
                    maxIndex = std::max<int>(maxIndex, v);
            }
            // A 4-bit image with a three-entry table but a pixel of 9 gets 10 entries, 3 to 9
            // being black; an index beyond the palette would make the PNG invalid.
            n = std::max(n, maxIndex + 1);
            work.palette.resize(static_cast<size_t>(n), png_color{0, 0, 0});
            for (int i = 0; i < n; ++i) {
                if (table && i < ColorTableCount(table)) {
                    uint8_t r, g, b;
                    ColorTableEntryAt(table, i, r, g, b);
                    work.palette[static_cast<size_t>(i)] = png_color{r, g, b};
                } else if (!table && i == 0)
                    work.palette[0] = png_color{255, 255, 255};
            }
            // Replaces whatever the table holds at 0. The single alpha value covers only this
            // entry and the rest stay opaque, so a later read finds white at 0 and needs no
            // remapping.
            work.palette[0] = png_color{255, 255, 255};
            work.trans.assign(1, 0);
        }
        if (depth == 16) {
            work.row.resize(3 * static_cast<size_t>(pixmap.Width()));
            work.colours.resize(static_cast<size_t>(pixmap.Width()));
        }
    } catch (...) {
        return StatusOfCurrentException();
    }

    PngSession session;
    session.stream = &stream;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &session, PngErrorFn, PngWarningFn);
    if (!png)
        return kPngLibError;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return kPngLibError;
    }
    png_set_write_fn(png, &session, PngWriteFn, PngFlushFn);
    int16_t status = 0;
    try {
        if (RunWrite(png, info, work, pixmap) != 0)
            status = session.streamError ? session.streamError : kPngLibError;
    } catch (...) {
        status = StatusOfCurrentException();
    }
    png_destroy_write_struct(&png, &info);
    return status;
}

// Commits only after the whole PNG was written without error. A failure while writing is reported
// with its own status, a failed commit as kErrWrite.
int16_t SavePixMapAsPNGFile(const CPixMap& pixmap, const std::filesystem::path& path)
{
    CSafeFileWriter writer(path);
    if (!writer.IsOpen())
        return kErrWrite;
    const int16_t status = WritePixMapAsPNG(pixmap, writer.Stream());
    if (status != 0) {
        writer.Abandon();
        return status;
    }
    return writer.Commit() ? int16_t(0) : kErrWrite;
}

// The pixmap is cleared before opening, so it is empty when the file cannot be opened. No refusal
// record is requested, so an oversized image shows only in the status.
int16_t ReadPixMapFromPNGFile(const std::filesystem::path& path, CPixMap& pixmap)
{
    pixmap.Clear();
    CBufferedFileStream stream(path);
    if (stream.Open(1) < 0)
        return kErrRead;
    const int16_t status = ReadPixMapFromPNG(stream, pixmap);
    stream.Close();
    return status;
}
