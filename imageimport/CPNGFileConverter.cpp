/*
 * Moves pictures between the converter's stream and pixmaps in PNG form, leaving the coding itself
 * to ReadPixMapFromPNG and WritePixMapAsPNG. Recognition needs only a path and compares eight
 * bytes. A failed read gives null, after telling the user when the size was the reason; a failed
 * write throws a 16-bit error.
 */
#include "imageimport/CPNGFileConverter.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <memory>

#include "core/Errors.h"
#include "core/LStream.h"
#include "pixmap/CPixMap.h"
#include "pixmap/PixMapPNG.h"
#include "pixmap/RGBAColor.h"

CPNGFileConverter::CPNGFileConverter() : CImageFileConverter(50353, kTypePNG, 50354, 3, "PNG Image", ".png") {}

bool CPNGFileConverter::RecognizeFile(const std::filesystem::path& path)
{
    static const uint8_t kSignature[8] = {137, 80, 78, 71, 13, 10, 26, 10};
    uint8_t start[8];
    return ReadFileStart(path, start, sizeof start) && std::memcmp(start, kSignature, sizeof start) == 0;
}

// The caller owns the returned pixmap; on failure the unique_ptr frees it.
CPixMap* CPNGFileConverter::ReadPixMap()
{
    LStream* stream = GetStream();
    if (!stream)
        return nullptr;
    auto pixmap = std::make_unique<CPixMap>();
    SPngSizeRefusal refusal;
    if (ReadPixMapFromPNG(*stream, *pixmap, &refusal) == 0)
        return pixmap.release();
    if (refusal.tooLarge) {
        // Past the width or height a pixmap may have, or past the memory a reader may take.
        const int32_t width = static_cast<int32_t>(std::min<uint32_t>(refusal.width, 0x7FFFFFFF));
        // Without the cap, a size of 0xFFFFFFFF would turn into -1 and pass the limit test below.
        const int32_t height = static_cast<int32_t>(std::min<uint32_t>(refusal.height, 0x7FFFFFFF));
        const int32_t widthLimit = MaxPixmapWidthForDepth(refusal.depth);
        if (width >= widthLimit || height >= 0x7FFF) {
            ShowPictureError(kStrImageTooLarge, kTextImageTooLarge,
                             {MessagePath(GetOpenPath()), std::to_string(widthLimit), std::to_string(0x7FFF)});
            SetReported(true);
        } else
            ReportImageMemory(GetOpenPath(), width, height);
    }
    return nullptr;
}

void CPNGFileConverter::WritePixMap(const CPixMap& pixmap)
{
    LStream* stream = GetStream();
    if (!stream)
        throw static_cast<int16_t>(kErrWrite);
    // Writing starts at the beginning, wherever earlier use left the stream.
    stream->SetPosition(0);
    if (int16_t error = WritePixMapAsPNG(pixmap, *stream); error != 0)
        throw error;
}
