/*
 * Converts between JPEG data and packed RGB buffers of three bytes a pixel, using libjpeg. The two
 * readers differ only in their source and share Decode; WriteRgbBuffer encodes into memory through
 * EncodeRgbBuffer and then writes the file. A fatal library error arrives in FatalError, which
 * jumps back to the setjmp in Decode or EncodeRgbBuffer, where the memory is released and failure
 * returned. Decoded buffers come from calloc, so the caller has to release them with std::free.
 */
#include "imageimport/JpegFile.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <jpeglib.h>

#include "core/AppServices.h"
#include "core/CSafeFileWriter.h"
#include "core/SaveFailure.h"
#include "imageimport/CImageFileConverter.h"

namespace {

struct ErrorManager
{
    // Must stay the first member: the library knows only this part, and FatalError casts its
    // address back to the whole ErrorManager.
    jpeg_error_mgr pub;
    std::jmp_buf jump;
};

void FatalError(j_common_ptr info)
{
    char text[JMSG_LENGTH_MAX] = {};
    (*info->err->format_message)(info, text);
    // The temporary strings are destroyed when this statement ends, so the jump below skips no
    // destructor.
    ShowMessageBox(0, std::string("JPEG Fatal Error\n") + text, kStrCaption, kMbIconStop);
    // The library requires that error_exit does not return, as it would carry on in a broken
    // state.
    std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->jump, 1);
}

void QuietMessage(j_common_ptr) {}

// One row of CMYK samples to RGB: each channel is (1 - ink) x (1 - black).
// Inverted samples (Adobe's form) already hold 1 - ink.
void CmykRowToRgb(const uint8_t* cmyk, uint8_t* rgb, uint32_t width, bool inverted)
{
    for (uint32_t x = 0; x < width; ++x, cmyk += 4, rgb += 3) {
        const uint32_t k = inverted ? cmyk[3] : 255u - cmyk[3];
        for (int c = 0; c < 3; ++c) {
            const uint32_t v = inverted ? cmyk[c] : 255u - cmyk[c];
            // Adding 127 rounds to the nearest value. For plain samples with ink 105 and black
            // 155, v is 150 and k is 100, so 15127 / 255 gives 59.
            rgb[c] = static_cast<uint8_t>((v * k + 127) / 255);
        }
    }
}

void InstallErrors(ErrorManager& errors)
{
    // Fills in every handler, so the two replacements have to come after it.
    jpeg_std_error(&errors.pub);
    errors.pub.error_exit = FatalError;
    errors.pub.output_message = QuietMessage;
}

// Decodes from a source set up by the caller's function. Nothing with a
// destructor lives between setjmp and the library calls.
template <typename SetSource>
uint8_t* Decode(SetSource setSource, uint32_t& width, uint32_t& height, const JpegFile::SizeCheck& check)
{
    jpeg_decompress_struct info;
    ErrorManager errors;
    std::memset(&info, 0, sizeof info);
    InstallErrors(errors);
    info.err = &errors.pub;
    // Volatile because it is assigned after setjmp and read again after a jump back; an ordinary
    // local would have an indeterminate value there.
    uint8_t* volatile buffer = nullptr;
    // Returns 0 when first called and 1 when FatalError jumps here. It has to precede the library
    // calls, since those may fail.
    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(&info);
        std::free(buffer);
        return nullptr;
    }
    jpeg_create_decompress(&info);
    setSource(info);
    jpeg_read_header(&info, TRUE);
    // The RGB buffer and the 32-bit image made from it must fit the memory a
    // reader may take, whatever the caller's own check says.
    if ((check && !check(info.image_width, info.image_height)) ||
        !PictureFitsMemory(info.image_width, info.image_height, 4)) {
        jpeg_destroy_decompress(&info);
        return nullptr;
    }
    // CMYK and YCCK files come out as CMYK and are turned into RGB below;
    // Adobe's files hold the inks inverted.
    const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
    const bool inverted = info.saw_Adobe_marker != 0;
    // Has to be set after jpeg_read_header, which picks a default, and before
    // jpeg_start_decompress, which acts on it.
    if (cmyk)
        info.out_color_space = JCS_CMYK;
    jpeg_start_decompress(&info);
    const uint32_t w = info.output_width, h = info.output_height;
    const int components = info.output_components;
    if (components != 1 && components != 3 && !(cmyk && components == 4)) {
        ShowMessageBox(0, "JPEG :\nThis colour space is not supported (" + std::to_string(components) +
                              " components).",
                       kStrCaption, kMbIconStop);
        jpeg_destroy_decompress(&info);
        return nullptr;
    }
    const size_t bytes = size_t(w) * size_t(h) * 3;
    buffer = static_cast<uint8_t*>(bytes ? std::calloc(bytes, 1) : nullptr);
    if (!buffer) {
        ShowMessageBox(0, "JpegFile :\nOut of memory", kStrCaption, kMbIconStop);
        jpeg_destroy_decompress(&info);
        return nullptr;
    }
    // The row belongs to the library's image pool, so it is released with info on the error path
    // as well.
    JSAMPARRAY sample = (*info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE,
                                                  w * static_cast<JDIMENSION>(components), 1);
    while (info.output_scanline < h) {
        // Taken before the read, which advances output_scanline.
        const uint32_t y = info.output_scanline;
        // Without a row the counter would not advance and the loop would not end. After the break,
        // jpeg_finish_decompress treats the missing rows as a fatal error, so the result is null.
        if (jpeg_read_scanlines(&info, sample, 1) != 1)
            break;
        uint8_t* out = buffer + size_t(y) * w * 3;
        if (components == 3) {
            std::memcpy(out, sample[0], size_t(w) * 3);
        } else if (components == 1) {
            for (uint32_t x = 0; x < w; ++x)
                out[3 * x] = out[3 * x + 1] = out[3 * x + 2] = sample[0][x];
        } else {
            CmykRowToRgb(sample[0], out, w, inverted);
        }
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    // The sizes are set only on success; after a null result they keep the caller's values.
    width = w;
    height = h;
    return buffer;
}

} // namespace

namespace JpegFile {

uint8_t* ReadRgbBuffer(const std::filesystem::path& path, uint32_t& width, uint32_t& height, const SizeCheck& check)
{
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        ShowMessageBox(0, "JPEG :\nCan't open " + path.string() + "\n", kStrCaption, kMbOk);
        return nullptr;
    }
    // A fatal error jumps no further than Decode, so the file is closed after a failed decode too.
    uint8_t* buffer = Decode([file](jpeg_decompress_struct& info) { jpeg_stdio_src(&info, file); }, width, height,
                             check);
    std::fclose(file);
    return buffer;
}

uint8_t* DecodeRgbBuffer(const uint8_t* data, size_t size, uint32_t& width, uint32_t& height,
                         const SizeCheck& check)
{
    if (!data || size == 0)
        return nullptr;
    // The library reads straight from data without copying it, so the bytes must stay valid until
    // Decode returns.
    return Decode([data, size](jpeg_decompress_struct& info) { jpeg_mem_src(&info, data, static_cast<unsigned long>(size)); },
                  width, height, check);
}

bool EncodeRgbBuffer(const uint8_t* rgb, uint32_t width, uint32_t height, bool colour, int quality,
                     std::vector<uint8_t>& out)
{
    // 65500 is libjpeg's own limit for a side; larger images are turned down here without a
    // message box.
    if (!rgb || width == 0 || height == 0 || width > 65500 || height > 65500)
        return false;
    uint8_t* volatile grey = nullptr;
    if (!colour) {
        grey = static_cast<uint8_t*>(std::malloc(size_t(width) * height));
        if (!grey) {
            ShowMessageBox(0, "Memory error", kStrCaption, kMbIconStop);
            return false;
        }
        // The weights add up to 1 and the fraction is cut off: 200, 100, 50 gives 59.8 + 58.7 +
        // 5.7 = 124.2, stored as 124.
        for (size_t i = 0; i < size_t(width) * height; ++i)
            grey[i] = static_cast<uint8_t>(0.299 * rgb[3 * i] + 0.587 * rgb[3 * i + 1] + 0.114 * rgb[3 * i + 2]);
    }
    jpeg_compress_struct info;
    ErrorManager errors;
    std::memset(&info, 0, sizeof info);
    InstallErrors(errors);
    info.err = &errors.pub;
    // The library's output block, kept in memory across a jump back.
    struct Output
    {
        unsigned char* block = nullptr;
        unsigned long size = 0;
    } output;
    if (setjmp(errors.jump)) {
        jpeg_destroy_compress(&info);
        std::free(output.block);
        std::free(grey);
        return false;
    }
    jpeg_create_compress(&info);
    // With a null block and size 0 the library allocates the output itself with malloc, hence the
    // std::free calls.
    jpeg_mem_dest(&info, &output.block, &output.size);
    info.image_width = width;
    info.image_height = height;
    info.input_components = colour ? 3 : 1;
    info.in_color_space = colour ? JCS_RGB : JCS_GRAYSCALE;
    // Depends on in_color_space, so the fields above come first. It also sets a default quality,
    // so jpeg_set_quality must follow.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    const uint8_t* source = colour ? rgb : grey;
    const size_t stride = size_t(width) * (colour ? 3 : 1);
    while (info.next_scanline < height) {
        // The library advances next_scanline itself. The cast is needed because its row type is
        // not const; the samples are only read.
        JSAMPROW row = const_cast<JSAMPROW>(source + stride * info.next_scanline);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    // The block and its size are final only after jpeg_finish_compress. Copying them here leaves
    // out unchanged when encoding fails.
    out.assign(output.block, output.block + output.size);
    std::free(output.block);
    std::free(grey);
    return true;
}

bool WriteRgbBuffer(const std::filesystem::path& path, const uint8_t* rgb, uint32_t width, uint32_t height,
                    bool colour, int quality)
{
    std::vector<uint8_t> bytes;
    // Encoding is complete before the path is touched, so a failed encode leaves an existing file
    // alone.
    if (!EncodeRgbBuffer(rgb, width, height, colour, quality, bytes))
        return false;
    if (!CSafeFileWriter::WriteFile(path, bytes.data(), bytes.size())) {
        ShowMessageBox(0, WithSaveFailure("JpegFile :\nCan't open " + path.string() + "\n"), kStrCaption, kMbOk);
        return false;
    }
    return true;
}

} // namespace JpegFile
