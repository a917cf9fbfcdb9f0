#include "imageimport/CPNGFileConverter.h"

#include <cstring>
#include <memory>

#include "core/Errors.h"
#include "core/LStream.h"
#include "pixmap/CPixMap.h"
#include "pixmap/PixMapPNG.h"

CPNGFileConverter::CPNGFileConverter() : CImageFileConverter(50353, kTypePNG, 50354, 3, "PNG Image", ".png") {}

bool CPNGFileConverter::RecognizeFile(const std::filesystem::path& path)
{
    static const uint8_t kSignature[8] = {137, 80, 78, 71, 13, 10, 26, 10};
    uint8_t start[8];
    return ReadFileStart(path, start, sizeof start) && std::memcmp(start, kSignature, sizeof start) == 0;
}

CPixMap* CPNGFileConverter::ReadPixMap()
{
    LStream* stream = GetStream();
    if (!stream)
        return nullptr;
    auto pixmap = std::make_unique<CPixMap>();
    if (ReadPixMapFromPNG(*stream, *pixmap) != 0)
        return nullptr;
    return pixmap.release();
}

void CPNGFileConverter::WritePixMap(const CPixMap& pixmap)
{
    LStream* stream = GetStream();
    if (!stream)
        throw static_cast<int16_t>(kErrWrite);
    stream->SetPosition(0);
    if (int16_t error = WritePixMapAsPNG(pixmap, *stream); error != 0)
        throw error;
}
