// The readers of separated cells over arbitrary bytes: the clipboard form,
// the chunked separation file with every part, and the settings stream over
// a list of cells. Whatever a reader accepts is written again.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/CSharedBytesStream.h"
#include "core/LHandleStream.h"
#include "imageimport/CShapesList.h"
#include "imageimport/separation/SeparationStream.h"
#include "outline/bridge/COutlineContour.h"
#include "pixmap/CPixMap.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 22))
        return 0;
    {
        CShapesList list(false);
        if (SeparatedCellsFromBytes(data, size, list) == 0)
            SeparatedCellsToBytes(list);
    }
    auto bytes = std::make_shared<std::vector<uint8_t>>(data, data + size);
    {
        CSharedBytesStream in(bytes);
        CPixMap image;
        CShapesList list(false);
        COutlineContour outline;
        uint32_t companion = 0;
        if (ReadChunkedSeparationFile(in, &image, &list, &outline, &companion, 7) == 0) {
            LHandleStream out;
            WriteChunkedSeparationFile(out, &image, &list, &outline, companion, 0);
        }
    }
    {
        CShapesList list(false);
        for (int32_t i = 0; i < 3; ++i)
            list.AppendCell(new CShapesInfo(PixRect{i, i, i + 5, i + 7}));
        CSharedBytesStream in(bytes);
        try {
            list.ReadInfo(in);
        } catch (...) {
        }
    }
    return 0;
}
