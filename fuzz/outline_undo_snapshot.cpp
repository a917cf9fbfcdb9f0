// A glyph snapshot of the undo history read back from hostile bytes; a glyph
// that reads is snapshot again and restored once more.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "outline/engine/GLYPH.h"
#include "outline/engine/UNDOHISTORY.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 65536)
        return 0;
    uint8_t change = 0;
    std::unique_ptr<GLYPH> g(RestoreGlyphSnapshot(nullptr, data, static_cast<int32_t>(size), change));
    if (g == nullptr)
        return 0;
    int32_t length = 0;
    uint8_t* again = SnapshotGlyph(nullptr, length, g.get());
    std::unique_ptr<GLYPH> h(RestoreGlyphSnapshot(nullptr, again, length, change));
    std::free(again);
    if (h != nullptr && h->count > 0)
        h->InsertNode(nullptr, h->count / 2, 0.5, 0);
    return 0;
}
