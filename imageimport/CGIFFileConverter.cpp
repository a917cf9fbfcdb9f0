/*
 * Decodes the first image of a GIF, read from a file or from memory, into an 8-bit image of the
 * logical screen's size. Both entry points open a giflib handle, give it to a GifPtr and pass it
 * to the same decoder with their own size check. The decoder must follow the stream's order:
 * descriptor first, then the colours, then the pixel lines, because giflib reads forward only.
 * Sizes are checked before the image is allocated.
 */
#include "imageimport/CGIFFileConverter.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include <gif_lib.h>

#include "imageimport/PicturePalettes.h"
#include "pixmap/CPixMap.h"
#include "pixmap/ColorTableMaking.h"

namespace {

struct GifCloser
{
    void operator()(GifFileType* gif) const
    {
        if (gif) {
            int error = 0;
            DGifCloseFile(gif, &error);
        }
    }
};
using GifPtr = std::unique_ptr<GifFileType, GifCloser>;

// A read position over bytes that the caller keeps; nothing here owns or frees them.
struct MemorySource
{
    const uint8_t* data;
    size_t size;
    size_t position;
};

// The read callback for giflib. It copies no more than what is left and returns that count, so
// with 10 bytes, position 8 and n 5 it gives 2 bytes, and then 0 at the end.
int ReadMemory(GifFileType* gif, GifByteType* buffer, int n)
{
    auto* source = static_cast<MemorySource*>(gif->UserData);
    if (n <= 0 || source->position >= source->size)
        return 0;
    const size_t count = std::min<size_t>(static_cast<size_t>(n), source->size - source->position);
    std::memcpy(buffer, source->data + source->position, count);
    source->position += count;
    return static_cast<int>(count);
}

// Walks the records to the first image descriptor; false at the end or on an error.
bool FindFirstImage(GifFileType* gif)
{
    for (;;) {
        GifRecordType type = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif, &type) == GIF_ERROR)
            return false;
        switch (type) {
        case IMAGE_DESC_RECORD_TYPE:
            return DGifGetImageDesc(gif) != GIF_ERROR;
        case EXTENSION_RECORD_TYPE: {
            int code = 0;
            GifByteType* extension = nullptr;
            if (DGifGetExtension(gif, &code, &extension) == GIF_ERROR)
                return false;
            // The sub-blocks of an extension must be read to their end, a null block, before the
            // next record can be asked for.
            while (extension)
                if (DGifGetExtensionNext(gif, &extension) == GIF_ERROR)
                    return false;
            break;
        }
        case TERMINATE_RECORD_TYPE:
            return false;
        default:
            return false;
        }
    }
}

CPixMap* DecodeGif(GifFileType* gif, const GifSizeCheck& check)
{
    if (!FindFirstImage(gif))
        return nullptr;
    const int32_t screenW = gif->SWidth, screenH = gif->SHeight;
    const GifImageDesc& desc = gif->Image;
    if (screenW <= 0 || screenH <= 0 || desc.Width <= 0 || desc.Height <= 0)
        return nullptr;
    // The caller's check, when given, replaces the fixed limits rather than adding to them.
    if (check ? !check(screenW, screenH) : (screenW > 32767 || screenH > kMaxPictureHeight))
        return nullptr;
    if (!PictureFitsMemory(screenW, screenH, 1) || !PictureFitsMemory(desc.Width, desc.Height, 1))
        return nullptr;

    // An image's own colour table goes before the table of the whole screen. With neither, the
    // colour list stays empty.
    const ColorMapObject* map = desc.ColorMap ? desc.ColorMap : gif->SColorMap;
    std::vector<uint32_t> colours;
    if (map && map->Colors)
        for (int i = 0; i < std::min(map->ColorCount, 256); ++i) {
            const GifColorType& c = map->Colors[i];
            colours.push_back(0xFF000000u | (uint32_t(c.Red) << 16) | (uint32_t(c.Green) << 8) | c.Blue);
        }
    const int32_t swapped = MoveWhiteToIndexZero(colours, 256);
    PixColorTable* table = FindOrMakeColorTable(colours.data(), static_cast<int16_t>(colours.size()), 8);

    auto image = std::make_unique<CPixMap>(PixRect{0, 0, screenW, screenH}, 8, table, 0, nullptr, false);
    std::vector<GifPixelType> line(static_cast<size_t>(desc.Width));
    auto place = [&](int32_t row) {
        // The image may lie partly outside the screen, so rows and columns beyond it are dropped.
        // With Left 5 and a screen 8 wide, only the first three pixels of a row are kept.
        const int32_t y = desc.Top + row;
        if (y < 0 || y >= screenH)
            return;
        uint8_t* out = image->RowPointer(y);
        for (int32_t x = 0; x < desc.Width; ++x) {
            const int32_t sx = desc.Left + x;
            if (sx >= 0 && sx < screenW)
                out[sx] = line[static_cast<size_t>(x)];
        }
    };
    bool ok = true;
    if (desc.Interlace) {
        // Interlaced lines arrive in four passes. For a height of 10 the rows come as 0, 8, then
        // 4, then 2, 6, then 1, 3, 5, 7, 9. A line that fails ends all passes, and the rows placed
        // so far stay.
        static const int32_t kStart[4] = {0, 4, 2, 1};
        static const int32_t kStep[4] = {8, 8, 4, 2};
        for (int pass = 0; pass < 4 && ok; ++pass)
            for (int32_t row = kStart[pass]; row < desc.Height && ok; row += kStep[pass]) {
                ok = DGifGetLine(gif, line.data(), desc.Width) != GIF_ERROR;
                if (ok)
                    place(row);
            }
    } else {
        for (int32_t row = 0; row < desc.Height && ok; ++row) {
            ok = DGifGetLine(gif, line.data(), desc.Width) != GIF_ERROR;
            if (ok)
                place(row);
        }
    }
    // Reordering the colours changes what the indexes mean, so the pixel values must be exchanged
    // to match. This covers just the image's rectangle, as no other pixels came from the file.
    if (swapped > 0)
        SwapPixelValues(*image, static_cast<uint32_t>(swapped), desc.Left, desc.Top, desc.Left + desc.Width,
                        desc.Top + desc.Height);
    return image.release();
}

} // namespace

CPixMap* DecodeGifBytes(const uint8_t* data, size_t size, const GifSizeCheck& check)
{
    if (!data || size < 6)
        return nullptr;
    // Declared before the handle so that it outlives it: giflib keeps a pointer to it in UserData.
    MemorySource source{data, size, 0};
    int error = 0;
    GifPtr gif(DGifOpen(&source, ReadMemory, &error));
    if (!gif)
        return nullptr;
    return DecodeGif(gif.get(), check);
}

CGIFFileConverter::CGIFFileConverter() : CPathImageConverter("GIF Image", kTypeGIF, ".gif", 1) {}

bool CGIFFileConverter::RecognizeFile(const std::filesystem::path& path)
{
    // Three bytes without a terminator, hence the comparison by length.
    char start[3];
    return ReadFileStart(path, start, sizeof start) && std::memcmp(start, "GIF", 3) == 0;
}

CPixMap* CGIFFileConverter::ReadPixMap()
{
    const std::filesystem::path path = GetKeptPath();
    int error = 0;
    GifPtr gif(DGifOpenFileName(path.c_str(), &error));
    if (!gif)
        return nullptr;
    // The memory check runs only after the size is accepted; a row takes w bytes at 8 bits a
    // pixel.
    return DecodeGif(gif.get(), [this, &path](int32_t w, int32_t h) {
        return CheckImageSize(path, w, h, 8) && CheckImageMemory(path, w, h, w);
    });
}
