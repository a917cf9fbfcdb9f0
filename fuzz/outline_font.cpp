// Fuzz target of the held outline font: the stream form reads back exactly
// what it wrote, bitmap-table removal leaves no bitmap table behind, and
// naming, glyph import and rendering of any input never crash.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "bmpfont/CBmpFont.h"
#include "bmpfont/CFontDimensions.h"
#include "bmpfont/CStyleInfo.h"
#include "bmpfont/SFontNamingInfo.h"
#include "core/LHandleStream.h"
#include "core/MemoryHandle.h"
#include "formats/OutlineFontServices.h"
#include "fuzz/formats_setup.h"
#include "outline/bridge/COutlineFont.h"

namespace {

void StreamForm(const uint8_t* data, size_t size, bool swap)
{
    MemoryHandle* h = AllocMemoryHandle(static_cast<uint32_t>(size));
    if (size)
        std::memcpy(h->data, data, size);
    LHandleStream in(h);
    in.SetSwapBytes(swap);
    try {
        COutlineFont font(in);
        const int32_t used = in.GetPosition();
        LHandleStream out;
        out.SetSwapBytes(swap);
        font.Write(out);
        const MemoryHandle* w = out.GetDataHandle();
        if (!w || w->size != static_cast<uint32_t>(used) || std::memcmp(w->data, data, w->size) != 0)
            __builtin_trap();
    } catch (int16_t) {
    }
}

bool HasBitmapTable(const std::vector<uint8_t>& b)
{
    if (b.size() < 12)
        return false;
    const size_t n = (size_t{b[4]} << 8) | b[5];
    bool head = false;
    bool bitmaps = false;
    bool bhed = false;
    for (size_t i = 0; i < n && 12 + i * 16 + 4 <= b.size(); ++i) {
        const char* tag = reinterpret_cast<const char*>(b.data() + 12 + i * 16);
        head = head || std::memcmp(tag, "head", 4) == 0;
        bhed = bhed || std::memcmp(tag, "bhed", 4) == 0;
        for (const char* t : {"EBLC", "EBSC", "EBDT", "bdat", "bloc"})
            if (std::memcmp(tag, t, 4) == 0)
                bitmaps = true;
    }
    // bhed stays as the only header of a font without head.
    return bitmaps || (bhed && head);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SetUpFormatsFuzzing();
    InstallOutlineFontServices();
    // A few glyphs show every table's paths; bigger fonts only take longer.
    if (size > (1u << 16))
        return 0;
    StreamForm(data, size, false);
    StreamForm(data, size, true);

    COutlineFont font(data, size, COutlineFont::kKindSfnt);
    const std::vector<uint8_t>& held = font.GetBytes();
    const bool changed = held.size() != size || (size && std::memcmp(held.data(), data, size) != 0);
    if (changed && HasBitmapTable(held))
        __builtin_trap();

    SFontNamingInfo naming;
    CStyleInfo style;
    font.ReadNaming(naming, style);
    for (uint16_t depth : {1, 8}) {
        CBmpFont target;
        target.SetDepth(depth);
        target.GetDimensions().SetPixelSize(12, 0);
        font.LoadGlyphOutlines(&target, true, nullptr);
    }
    return 0;
}
