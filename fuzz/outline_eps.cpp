// Fuzz target of the PostScript token stream and the EPS contour readers:
// any bytes read without a crash, a hang or a leak, and a contour read back
// is well formed and writes out again.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>

#include "outline/bridge/COutlineContour.h"
#include "outline/engine/CONTOUR.h"
#include "outline/files/EPSContours.h"
#include "outline/files/PSTokenStream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    {
        std::stringbuf buffer(bytes);
        ipsstream in(&buffer);
        char text[kPSTokenBuffer];
        while (in.NextToken(text, sizeof text) != kPSEnd) {
        }
    }
    for (int32_t target : {0, 500}) {
        std::stringbuf buffer(bytes);
        std::unique_ptr<CONTOUR> contour(ImportEPSContours(&buffer, 1, target));
        if (contour && contour->count > 0) {
            (void)contour->GetBounds(0);
            MoveContourToOrigin(contour.get());
            std::stringbuf out(std::ios_base::out);
            WriteContourEPS(&out, nullptr, contour.get(), 0);
        }
    }
    {
        // The glyph outline's reader of the same dialect.
        std::stringbuf buffer(bytes);
        COutlineContour outline;
        outline.ReadEPS(&buffer, 32768);
        PixRect box;
        (void)outline.GetBounds(box);
    }
    return 0;
}
