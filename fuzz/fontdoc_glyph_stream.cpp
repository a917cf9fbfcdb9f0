// Reads the input as the clipboard's glyph stream into a 1-bit and a 32-bit
// font's work pixmap; every glyph that reads must write and read back to the
// same record.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "bmpfont/CGlyph.h"
#include "core/LHandleStream.h"
#include "core/MemoryHandle.h"
#include "fontdoc/GlyphClipboard.h"
#include "pixmap/CPixMap.h"

namespace
{
std::vector<uint8_t> Record(const CGlyph& glyph, CPixMap& work)
{
    LHandleStream s;
    glyph.WriteWithPixMap(s, work);
    work.Clear();
    MemoryHandle* h = s.GetDataHandle();
    return h ? std::vector<uint8_t>(h->Bytes(), h->Bytes() + s.GetLength()) : std::vector<uint8_t>();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 22))
        return 0;
    const std::vector<uint8_t> bytes(data, data + size);
    for (int depth : {1, 32}) {
        CPixMap work;
        work.SetDepthFields(depth, nullptr);
        try {
            CGlyphStreamReader reader(bytes);
            while (std::unique_ptr<CGlyph> glyph = reader.Next(work)) {
                work.Clear();
                work.SetDepthFields(depth, nullptr);
                const std::vector<uint8_t> first = Record(*glyph, work);
                work.SetDepthFields(depth, nullptr);
                // Prefixed by a count of one, the record must read back.
                std::vector<uint8_t> again(4 + first.size(), 0);
                again[0] = 1;
                std::copy(first.begin(), first.end(), again.begin() + 4);
                CGlyphStreamReader back(again);
                std::unique_ptr<CGlyph> copy = back.Next(work);
                work.Clear();
                work.SetDepthFields(depth, nullptr);
                if (!copy || Record(*copy, work) != first)
                    std::abort();
                work.SetDepthFields(depth, nullptr);
            }
        } catch (int16_t) {
        } catch (int32_t) {
        }
    }
    return 0;
}
