// Fuzz target: a whole sfnt font read from bytes, then written back.
#include "sfnt/TTF.h"
#include "sfnt/TTF_FILE.h"
#include "sfnt/glyfTABLE.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// Reads the bytes as a complete font twice, with option 0 and with kTTLazyGlyphs, then flattens up
// to 64 glyph outlines and writes the font to memory. Two more fonts read just the info tables and
// the bitmap tables from the same bytes, even when the complete reads failed.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!data)
        return 0;
    for (int32_t option : {0, kTTLazyGlyphs}) {
        TTF_FILE_RAM in(static_cast<const void*>(data), static_cast<int64_t>(size));
        TTF font(option);
        font.SetInput(&in);
        font.ReadFont();
        // A font with an error is neither flattened nor written, but the other option still gets
        // its turn.
        if (font.GetError())
            continue;
        for (int32_t i = 0; i < font.GetGlyphCount() && i < 64; ++i)
            if (TTGLYPH* g = font.GetGlyph(i)) {
                std::vector<TTPoint> pts;
                std::vector<uint16_t> ends;
                g->FlattenOutline(pts, ends);
            }
        TTF_FILE_RAM out(1024);
        font.SetOutput(&out);
        font.WriteFont();
    }
    TTF_FILE_RAM in(static_cast<const void*>(data), static_cast<int64_t>(size));
    TTF info;
    info.ReadInfoTables(&in);
    TTF bitmaps;
    bitmaps.ReadBitmapTables(&in);
    return 0;
}
