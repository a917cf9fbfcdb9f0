/*
 * Turns a 32-bit picture in memory into the bytes of a PNG and back through libpng. Both
 * directions give libpng callbacks that work on a byte vector, and an error handler that jumps
 * back to the setjmp of the running call, where the libpng structs are freed and false is
 * returned. Libpng swaps red and blue on the way, so the pixels stay in blue, green, red, alpha
 * order in memory. The reader brings other bit depths and colour types to that one layout.
 */
#include "lumiglyph/LgPng.h"

#include <csetjmp>
#include <cstring>
#include <png.h>

#include "pixmap/PixMapPNG.h"

namespace {
struct ReadSource
{
    const std::vector<uint8_t>* bytes;
    size_t position;
};

void ReadFromMemory(png_structp png, png_bytep out, png_size_t count)
{
    auto* src = static_cast<ReadSource*>(png_get_io_ptr(png));
    // The position stays within the size, so this subtraction cannot wrap, while position + count
    // could overflow.
    if (count > src->bytes->size() - src->position)
        png_error(png, "truncated");
    std::memcpy(out, src->bytes->data() + src->position, count);
    src->position += count;
}

void WriteToMemory(png_structp png, png_bytep data, png_size_t count)
{
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + count);
}

void NoFlush(png_structp) {}

// A damaged picture is an answer of the read, not a line on the console.
[[noreturn]] void QuietError(png_structp png, png_const_charp)
{
    // Makes the setjmp of the running read or write return 1, which leads to its cleanup branch.
    // Libpng does not allow an error handler to return.
    png_longjmp(png, 1);
}

void QuietWarning(png_structp, png_const_charp) {}
} // namespace

bool WritePngToMemory(const lgPicture& picture, std::vector<uint8_t>& out)
{
    out.clear();
    // The row pointers below are computed from width and height alone, so a short buffer would be
    // read past its end. A picture of 2 x 3 needs exactly 24 bytes.
    if (picture.Empty() || picture.pixels.size() != size_t(picture.width) * size_t(picture.height) * 4)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, QuietError, QuietWarning);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    // Everything with a destructor is made before the error return point.
    std::vector<png_bytep> rows(static_cast<size_t>(picture.height));
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, info ? &info : nullptr);
        out.clear();
        return false;
    }
    png_set_write_fn(png, &out, WriteToMemory, NoFlush);
    png_set_IHDR(png, info, static_cast<png_uint_32>(picture.width), static_cast<png_uint_32>(picture.height), 8,
                 PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_set_bgr(png);
    for (int32_t y = 0; y < picture.height; ++y)
        rows[static_cast<size_t>(y)] = const_cast<png_bytep>(picture.pixels.data()) + size_t(y) * size_t(picture.width) * 4;
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

bool ReadPngFromMemory(const std::vector<uint8_t>& bytes, lgPicture& picture)
{
    picture = lgPicture();
    if (bytes.size() < 8 || png_sig_cmp(bytes.data(), 0, 8) != 0)
        return false;
    const auto size = static_cast<int64_t>(bytes.size());
    // Begins at offset 8, right behind the signature, and runs before libpng sees the data. The
    // callback hands out 8 bytes at an offset and answers false when fewer are left.
    if (PngHasImpossibleChunk(8, size, [&](int64_t at, uint8_t head[8]) {
            if (at < 0 || at + 8 > size)
                return false;
            std::memcpy(head, bytes.data() + at, 8);
            return true;
        }))
        return false;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, QuietError, QuietWarning);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    ReadSource src{&bytes, 0};
    // Filled in place of the caller's picture, which therefore stays empty when an error jumps out
    // halfway.
    lgPicture result;
    std::vector<png_bytep> rows;
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
        return false;
    }
    png_set_read_fn(png, &src, ReadFromMemory);
    png_set_user_limits(png, 1u << 20, 1u << 20);
    png_read_info(png, info);
    const png_uint_32 w = png_get_image_width(png, info);
    const png_uint_32 h = png_get_image_height(png, info);
    // Checked before the pixels are allocated: 4096 x 4096 is exactly the limit and passes, 4097 x
    // 4096 does not.
    if (w == 0 || h == 0 || int64_t(w) * int64_t(h) > kLgMaxPicturePixels)
        png_error(png, "too large");
    const int depth = png_get_bit_depth(png, info);
    const int type = png_get_color_type(png, info);
    if (depth == 16)
        png_set_strip_16(png);
    if (type == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb(png);
    if (type == PNG_COLOR_TYPE_GRAY && depth < 8)
        png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS))
        png_set_tRNS_to_alpha(png);
    if (type == PNG_COLOR_TYPE_GRAY || type == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(png);
    // Pictures without alpha get an opaque fourth byte; those that have alpha by now keep it.
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    png_set_bgr(png);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    // The row pointers assume four bytes a pixel; a longer row would make libpng write past the
    // buffer.
    if (png_get_rowbytes(png, info) != size_t(w) * 4)
        png_error(png, "unexpected layout");
    result.width = static_cast<int32_t>(w);
    result.height = static_cast<int32_t>(h);
    result.pixels.assign(size_t(w) * size_t(h) * 4, 0);
    rows.resize(h);
    for (png_uint_32 y = 0; y < h; ++y)
        rows[y] = result.pixels.data() + size_t(y) * size_t(w) * 4;
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    picture = std::move(result);
    return true;
}
