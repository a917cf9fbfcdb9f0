// A glyph snapshot of the undo history read back from hostile bytes; a glyph
// that reads is snapshot again, restored once more and edited.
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
    // The edits must cope with whatever node lists a record can hold.
    for (int32_t k = 0; h != nullptr && k < 6 && h->count > 0; ++k) {
        const int32_t i = (k * 7 + static_cast<int32_t>(size)) % h->count;
        switch (k % 4) {
        case 0:
            h->InsertNode(nullptr, i, 0.25 * (k + 1), k == 4 ? 3 : 0);
            break;
        case 1:
            h->DeleteNode(nullptr, i, k % 3);
            break;
        case 2:
            h->SetContourStart(i, nullptr);
            break;
        default:
            h->ReverseContour(i, nullptr);
            break;
        }
    }
    return 0;
}
