// The scanning product's documents over arbitrary bytes: the version-3
// picture reader and the version-4 chunked document with every part.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/CSharedBytesStream.h"
#include "imageimport/CShapesList.h"
#include "imageimport/WKDImageReader.h"
#include "imageimport/separation/SeparationStream.h"
#include "outline/bridge/COutlineContour.h"
#include "pixmap/CPixMap.h"

// Gives the same bytes to two readers, each with its own stream over one shared buffer, so that
// the second does not depend on how far the first got. A picture from the first must have depth 1
// and sides of at least 1, or the run traps; null or a thrown int16_t is a plain refusal. The
// second reader's result is ignored.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 22))
        return 0;
    auto bytes = std::make_shared<std::vector<uint8_t>>(data, data + size);
    {
        CSharedBytesStream in(bytes);
        try {
            std::unique_ptr<CPixMap> image(ReadWKDImage(in));
            if (image && (image->Depth() != 1 || image->Width() < 1 || image->Height() < 1))
                __builtin_trap();
        } catch (int16_t) {
        }
    }
    {
        CSharedBytesStream in(bytes);
        CPixMap image;
        CShapesList list(false);
        COutlineContour outline;
        uint32_t companion = 0;
        ReadChunkedSeparationFile(in, &image, &list, &outline, &companion, 7);
    }
    return 0;
}
