// Small operations of the glyph record: codes from the name, metrics copy,
// scaled keyed values, the selection, the instance cache, the cached box and
// the triple block.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "outline/engine/BYTESTREAM.h"
#include "outline/engine/GLYPH.h"
#include "outline/engine/MASTERVIEW.h"
#include "outline/engine/TTGLYPHDATA.h"

void GLYPH::SetUnicodesFromName()
{
    // Old codes go first, so a glyph with no name, or with GlyphNameUnicodes unset, ends with
    // none.
    ClearUnicodes();
    if (name != nullptr && GlyphNameUnicodes != nullptr) {
        std::vector<int32_t> values;
        GlyphNameUnicodes(name, values);
        for (int32_t u : values)
            AddUnicode(u);
    }
    UpdateNameAgreement();
}

void GLYPH::CopyMetricsFrom(const GLYPH* other)
{
    // A copy from itself is refused, as the block freed below would be the one to read.
    if (other == nullptr || other == this || other->masters != masters)
        return;
    for (int32_t m = 0; m < masters; ++m)
        advances[m].x = other->advances[m].x;
    if (ttData != nullptr) {
        std::free(ttData->metrics);
        ttData->metrics = nullptr;
        ttData->metricsSize = 0;
    }
    const TTGLYPHDATA* source = other->ttData;
    if (source == nullptr || source->metricsSize == 0 || source->metrics == nullptr)
        return;
    // The glyph gets its own copy, made with malloc because the block is released with std::free
    // above. If this fails the advances are already copied and the old block is gone.
    auto* block = static_cast<uint8_t*>(std::malloc(source->metricsSize));
    if (block == nullptr)
        return;
    std::memcpy(block, source->metrics, source->metricsSize);
    if (ttData == nullptr)
        ttData = new TTGLYPHDATA();
    ttData->metrics = block;
    ttData->metricsSize = source->metricsSize;
}

int32_t GLYPH::GetKeyedValueScaled(const MASTERVIEW& view, int32_t key) const
{
    const int32_t row = FindKeyedValue(key);
    if (row < 0)
        return kNoKeyedValue;
    const int32_t value = GetKeyedValue(row, view.master, view.weights);
    if (view.scaler == nullptr)
        return value;
    // Rounds to nearest with halves going down: 5 at scale 0.5 is 2.5 and gives 2, while -5 gives
    // -3.
    return static_cast<int32_t>(std::ceil(value * view.scaler->sx - 0.5));
}

int32_t GLYPH::ClearSelection()
{
    selectedNode = -1;
    selectedPart = 0;
    selectedItem = -1;
    selectedKind = 0;
    selectedPoint = 0;
    return 0;
}

int32_t GLYPH::HasSelectedNodeItem() const
{
    return selectedItem >= 0 && (selectedKind == 1 || selectedKind == 17 || selectedKind == 18) ? 1 : 0;
}

int32_t GLYPH::SelectionIsNoneOr17Or18() const
{
    return selectedItem < 0 || selectedKind == 0 || selectedKind == 17 || selectedKind == 18 ? 1 : 0;
}

int32_t GLYPH::SelectItem(MASTERVIEW* view, int16_t kind, int32_t index, int16_t point)
{
    if (kind == 0 && selectedKind == 0)
        return 0;
    // The view takes in the selection before and after the change, so that both the old and the
    // new item are covered.
    if (view != nullptr)
        view->AddSelection(*this);
    selectedKind = kind;
    selectedItem = index;
    const bool nodeItem = kind == 1 || kind == 17 || kind == 18;
    // The point number is kept for the node kinds with an index of 0 or more; otherwise it is 0,
    // so no stale one remains.
    selectedPoint = nodeItem && index >= 0 ? point : 0;
    if (view != nullptr)
        view->AddSelection(*this);
    return 1;
}

void GLYPH::BuildInstanceCache(const MASTERVIEW& view)
{
    FreeInstanceCache();
    // A blend needs weights; without them the first master stands in.
    const int32_t master = view.master < 0 && view.weights == nullptr ? 0 : view.master;
    // A master index past the last falls back to 0; a negative one passes through together with
    // the weights for a blend.
    auto cache = std::make_unique<CONTOUR>(this, master < masters ? master : 0, view.weights);
    cache->MarkSmoothNodes(0);
    // From here the glyph owns the raw pointer, and FreeInstanceCache deletes it.
    instanceCache = cache.release();
}

void GLYPH::FreeInstanceCache()
{
    delete instanceCache;
    instanceCache = nullptr;
}

void GLYPH::ResetCachedBox()
{
    scratch.clear();
    scratch.shrink_to_fit();
    cachedBox = SRECT{};
}

void GLYPH::WriteTripleBlock(const std::vector<TRIPLE>& list)
{
    std::vector<uint8_t>& block = storedBlocks[1];
    block.clear();
    if (list.empty())
        return;
    BYTESTREAM s;
    s.InitAlloc(2048);
    s.growable = 1;
    // The count comes first, then three values per triple, so two triples make seven integers;
    // ReadTripleBlock relies on this order.
    s.PutInt(static_cast<int32_t>(list.size()));
    for (const TRIPLE& t : list)
        for (int32_t v : t)
            s.PutInt(v);
    block.assign(s.start, s.start + s.Tell());
}

bool GLYPH::ReadTripleBlock(std::vector<TRIPLE>& list) const
{
    list.clear();
    const std::vector<uint8_t>& block = storedBlocks[1];
    if (block.empty())
        return true;
    BYTESTREAM s;
    s.Attach(block.data(), static_cast<int32_t>(block.size()));
    int32_t n = 0;
    // Every value takes at least a byte.
    if (!s.GetWholeInt(n) || n < 0 || static_cast<int64_t>(n) * 3 > s.Remaining())
        return false;
    // The count has been checked against the bytes left, so a damaged one cannot cause a huge
    // allocation: 1000 triples with 20 bytes left fail, as 3000 is more than 20.
    list.resize(static_cast<size_t>(n));
    for (TRIPLE& t : list)
        for (int32_t& v : t)
            if (!s.GetWholeInt(v)) {
                // A failed read leaves an empty list, not a half-filled one.
                list.clear();
                return false;
            }
    return true;
}
