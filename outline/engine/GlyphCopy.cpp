// Glyph copying: whole copies, part transfers under a flag mask, and the
// one-master instance of a multiple-master glyph.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "outline/engine/GLYPH.h"
#include "outline/engine/GLYPHANCHORS.h"
#include "outline/engine/GLYPHHINTS.h"
#include "outline/engine/HINTDATA.h"
#include "outline/engine/TTGLYPHDATA.h"

namespace {

// A heap copy of the stored hinting bytes (null for none).
void CopyHintingBytes(const GLYPH& from, GLYPH& to)
{
    // The old block goes and the fields read as "no hinting" before anything can fail, so an empty
    // source or a failed malloc leaves a consistent empty state. The two glyphs must be different
    // objects, or the bytes would be freed before they are read; Assign returns early on itself
    // for this.
    std::free(to.hintingBytes);
    to.hintingBytes = nullptr;
    to.hintingSize = 0;
    if (from.hintingBytes == nullptr || from.hintingSize <= 0)
        return;
    auto* bytes = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(from.hintingSize)));
    if (bytes == nullptr)
        return; // the part stays absent
    std::memcpy(bytes, from.hintingBytes, static_cast<size_t>(from.hintingSize));
    to.hintingBytes = bytes;
    to.hintingSize = from.hintingSize;
}

// An empty source image always frees the target's image, but its box is reset only on request:
// Assign asks for it, while a part transfer through CopyParts leaves the old box in place.
void CopyImage(const GLYPH& from, GLYPH& to, bool resetBox)
{
    if (!from.image.IsEmpty()) {
        from.image.CopyTo(to.image);
        to.imageBox = from.imageBox;
        return;
    }
    to.image.Free();
    if (resetBox)
        to.imageBox.Reset();
}

void CopyImageList(const GLYPH& from, GLYPH& to)
{
    to.imageList.CopyFrom(&from.imageList);
    // The last two values are set item by item after CopyFrom, so they match the source whatever
    // CopyFrom does with them. The loop stops at the shorter list.
    for (size_t i = 0; i < from.imageList.items.size() && i < to.imageList.items.size(); ++i) {
        to.imageList.items[i].value3 = from.imageList.items[i].value3;
        to.imageList.items[i].value4 = from.imageList.items[i].value4;
    }
}

void CopyGuides(const GLYPH& from, GLYPH& to)
{
    if (from.guides == nullptr) {
        delete to.guides;
        to.guides = nullptr;
        return;
    }
    if (to.guides == nullptr)
        to.guides = new HINTDATA(to.masters);
    to.guides->Assign(from.guides);
}

void CopyComponents(const GLYPH& from, GLYPH& to)
{
    if (from.components == nullptr) {
        delete to.components;
        to.components = nullptr;
        return;
    }
    if (to.components == nullptr)
        to.components = new std::vector<COMPONENT>();
    *to.components = *from.components;
}

// The outline's master, or the blend at the weights, of a per-master row of values.
int16_t InstanceValue(const int16_t* values, int32_t stride, int32_t master, const MMWEIGHTS& w)
{
    // The stride is in bytes, not in elements, so the pointer steps through uint8_t: master 2
    // reads the int16_t at 2 * stride bytes past the first one. A negative master asks for the
    // blend.
    if (master >= 0)
        return *reinterpret_cast<const int16_t*>(reinterpret_cast<const uint8_t*>(values) +
                                                 static_cast<int64_t>(master) * stride);
    return Wrap16(w.Blend(values, stride));
}

} // namespace

// Delegating to GLYPH(1) first matters because Assign compares master counts and frees or reuses
// existing members, so they must already be initialised. A null source leaves the plain one-master
// glyph.
GLYPH::GLYPH(const GLYPH* source) : GLYPH(1)
{
    if (source != nullptr)
        Assign(*source);
}

GLYPH::GLYPH(const GLYPH* source, int32_t master, const MMWEIGHTS* weights) : GLYPH(1)
{
    if (source == nullptr)
        return;
    // With one master there is nothing to pick or blend, so the master index and weights are
    // ignored and the copy is a whole one.
    if (source->masters == 1) {
        Assign(*source);
        return;
    }
    // Only -1 means a blend; any other index out of range falls back to master 0. With three
    // masters, 3 and -2 both become 0.
    if (master >= source->masters || master < -1)
        master = 0;
    // Without weights a blend takes the default ones (master 0 alone).
    MMWEIGHTS w;
    if (master < 0) {
        if (weights != nullptr)
            w.CopyFrom(weights);
        else
            w.Init(source->masters);
        // The blends below walk one entry per weight, so the count is held to the masters the
        // source has: four weights on a two-master glyph become two.
        w.count = std::clamp(w.count, 1, std::min(source->masters, MAXMASTERS));
    }
    // The one-master outline is built in a local contour and then handed over. The weights are
    // passed only for a blend; a picked master gets null.
    CONTOUR outline(source, master, master < 0 ? &w : nullptr);
    TakeBuffer(&outline);
    word = source->word;
    if (source->hints != nullptr && source->hints->masters == source->masters)
        hints = GLYPHHINTS::CopyForMaster(*source->hints, master, &w);
    if (source->guides != nullptr && source->guides->masters == source->masters)
        guides = HINTDATA::CopyForMaster(*source->guides, master, &w);
    if (source->secondLayer != nullptr) {
        CONTOUR layer(source->secondLayer, master, master < 0 ? &w : nullptr);
        secondLayer = new CONTOUR(1);
        secondLayer->TakeBuffer(&layer);
        secondAdvances[0] = source->secondAdvances[0];
        EditLayerWeights() = source->LayerWeights();
    }
    keys = source->keys;
    classKeys = source->classKeys;
    if (source->anchors != nullptr)
        anchors = new GLYPHANCHORS(*source->anchors, master, &w, source->masters);
    closingValues[0] = source->closingValues[0];
    closingValues[1] = source->closingValues[1];
    storedBlocks = source->storedBlocks;
    CopyHintingBytes(*source, *this);
    if (source->components != nullptr) {
        components = new std::vector<COMPONENT>();
        for (const COMPONENT& c : *source->components) {
            COMPONENT one;
            one.glyph = c.glyph;
            COMPONENTMASTER v;
            const auto n = static_cast<int32_t>(c.masters.size());
            // A component may hold fewer master rows than the glyph. If the picked master has no
            // row, the values stay as COMPONENTMASTER initialises them.
            if (master >= 0) {
                if (master < n)
                    v = c.masters[static_cast<size_t>(master)];
            } else if (n > 0) {
                // The weights are copied so that cutting the count to this component's rows does
                // not affect the components after it. The x values use the plain blends and the y
                // values the Y variants.
                MMWEIGHTS cw = w;
                cw.count = std::min(cw.count, n);
                v.dx = Wrap16(cw.Blend(&c.masters[0].dx, sizeof(COMPONENTMASTER)));
                v.dy = Wrap16(cw.BlendY(&c.masters[0].dy, sizeof(COMPONENTMASTER)));
                v.sx = cw.BlendDouble(&c.masters[0].sx, sizeof(COMPONENTMASTER));
                v.sy = cw.BlendDoubleY(&c.masters[0].sy, sizeof(COMPONENTMASTER));
            }
            one.masters.assign(1, v);
            components->push_back(std::move(one));
        }
    }
    if (source->keyedValues != nullptr) {
        keyedValues = new std::vector<int16_t>();
        // One value is added per key, in key order, so with a single master the value at index r
        // belongs to keys[r].
        for (size_t r = 0; r < source->keys.size(); ++r)
            keyedValues->push_back(source->GetKeyedValue(static_cast<int32_t>(r), master, &w));
    }
    advances[0].x = InstanceValue(&source->advances[0].x, sizeof(GLYPHADVANCE), master, w);
    advances[0].y = master >= 0 ? source->advances[master].y
                                : Wrap16(w.BlendY(&source->advances[0].y, sizeof(GLYPHADVANCE)));
    masterValues[0] = InstanceValue(source->masterValues, sizeof(int16_t), master, w);
    if (source->name != nullptr)
        SetName(source->name, 0);
    text2 = source->text2;
    text3 = source->text3;
    CopyUnicodesFrom(source);
    nameAgrees = source->nameAgrees;
}

void GLYPH::Assign(const GLYPH& source)
{
    if (&source == this)
        return;
    if (source.masters != masters)
        Clear();
    // Taken before Copy, which may change the master count; the array allocation below compares
    // the two.
    const int32_t before = masters;
    Copy(source);
    FreeInstanceCache(); // it showed the old outline
    layersSwapped = source.layersSwapped;
    word = source.word;
    // A selection beyond the end of the copied outline is dropped: node 12 cannot stay selected
    // when only 10 nodes remain.
    if (selectedNode >= count) {
        selectedNode = -1;
        selectedPart = 0;
    }
    changed = source.changed;
    undoKind = source.undoKind;
    if (source.name != nullptr)
        SetName(source.name, 0);
    else if (name != nullptr) {
        // The name can point at the glyph's own nameBuffer, which must not go to free; only a
        // separate block is released.
        if (name != nameBuffer)
            std::free(name);
        name = nullptr;
    }
    text2 = source.text2;
    text3 = source.text3;
    // The per-master arrays must exist before the copies below write one entry per master. Going
    // from one master to three, before is 1 and masters is 3, so they are allocated here; a glyph
    // still pointing at its single inline advance needs it too.
    if (masters > 1 && (before <= 1 || advances == &inlineAdvance))
        AllocateMasterArrays();
    std::copy(source.advances, source.advances + masters, advances);
    std::copy(source.masterValues, source.masterValues + masters, masterValues);
    if (source.hints != nullptr) {
        if (hints == nullptr)
            hints = new GLYPHHINTS(masters);
        hints->Assign(source.hints);
    } else {
        delete hints;
        hints = nullptr;
    }
    closingValues[0] = source.closingValues[0];
    closingValues[1] = source.closingValues[1];
    scratch = source.scratch;
    cachedBox = source.cachedBox;
    CopyGuides(source, *this);
    delete anchors;
    anchors = source.anchors != nullptr ? new GLYPHANCHORS(*source.anchors) : nullptr;
    classKeys = source.classKeys;
    accumulatedShift = source.accumulatedShift;
    mark = source.mark;
    CopyComponents(source, *this);
    keys = source.keys;
    if (source.keyedValues != nullptr) {
        if (keyedValues == nullptr)
            keyedValues = new std::vector<int16_t>();
        *keyedValues = *source.keyedValues;
    } else {
        delete keyedValues;
        keyedValues = nullptr;
    }
    CopyImage(source, *this, true);
    // The source's TrueType data and hinting bytes, or none, also while the
    // layers are swapped: the copy is whole.
    delete ttData;
    ttData = nullptr;
    if (source.ttData != nullptr) {
        ttData = new TTGLYPHDATA();
        ttData->CopyFrom(*source.ttData);
    }
    CopyHintingBytes(source, *this);
    storedBlocks = source.storedBlocks;
    CopySecondLayerFrom(source);
    CopyImageList(source, *this);
    flags = source.flags;
    CopyUnicodesFrom(&source);
    nameAgrees = source.nameAgrees;
    marks = source.marks;
    preview = source.preview;
    FreeDrag();
}

void GLYPH::CopyParts(const GLYPH* source, uint32_t partFlags, int32_t componentGlyph,
                      const GLYPHLIST* glyphs, const GLYPHLIST* sourceGlyphs, int32_t sourceHeight,
                      int32_t height)
{
    // Source and target are indexed with the same master number throughout, so differing master
    // counts copy nothing at all.
    if (source == nullptr || source == this || source->masters != masters)
        return;
    // The parts are applied with the layers in their normal places and the swap is redone at the
    // end. ResetHinting also does nothing while the layers are swapped. An early return added in
    // between would have to restore the swap.
    const bool swapped = layersSwapped != 0;
    if (swapped)
        SwapSecondLayer(0);
    if ((partFlags & kCopyOutline) != 0) {
        // The keep flag skips ResetHinting and calls only FreeTrueTypeData; it has no effect
        // unless the outline itself is copied.
        if ((partFlags & kCopyOutlineKeepHinting) != 0)
            FreeTrueTypeData();
        else
            ResetHinting();
        Copy(*source);
        if (selectedNode >= count) {
            selectedNode = -1;
            selectedPart = 0;
        }
        CopyComponents(*source, *this);
        FreeDrag();
    }
    if ((partFlags & kCopySecondLayer) != 0)
        CopySecondLayerFrom(*source);
    if ((partFlags & kCopyGuides) != 0)
        CopyGuides(*source, *this);
    if ((partFlags & kCopySecondBlock) != 0)
        storedBlocks[1] = source->storedBlocks[1];
    if ((partFlags & kCopyImage) != 0)
        CopyImage(*source, *this, false);
    if ((partFlags & kCopyImageList) != 0)
        CopyImageList(*source, *this);
    // The component is given as a glyph index, which means the same glyph on both sides only if
    // both lists share the same items and count.
    if ((partFlags & kCopyAsComponent) != 0 && componentGlyph >= 0 && glyphs != nullptr &&
        sourceGlyphs != nullptr && glyphs->items == sourceGlyphs->items &&
        glyphs->count == sourceGlyphs->count)
        AddComponent(componentGlyph, *glyphs, nullptr, 0);
    if ((partFlags & kCopyWord) != 0)
        word = source->word;
    // This runs after the outline and component steps, so the target is measured with its new
    // shape.
    if ((partFlags & (kCopyLeftSidebearing | kCopyRightSidebearing)) != 0) {
        const bool atHeight = (partFlags & kCopySidebearingsAtHeight) != 0;
        for (int32_t m = 0; m < masters; ++m) {
            const SRECT sb = source->GetMasterBounds(m, sourceGlyphs, 0);
            const SRECT tb = GetMasterBounds(m, glyphs, 0);
            if (sb.IsEmpty() || tb.IsEmpty())
                continue; // an empty glyph has no sidebearings to match
            int32_t sLeft = sb.xMin, sRight = source->advances[m].x - sb.xMax;
            int32_t tLeft = tb.xMin, tRight = advances[m].x - tb.xMax;
            if (atHeight) {
                int32_t least = 0, greatest = 0;
                // Each glyph falls back to its bounding box on its own when nothing crosses at its
                // height, so one side may be measured at the height and the other by its box.
                if (source->GetCrossingRange(m, sourceHeight, least, greatest, sourceGlyphs) != 0) {
                    sLeft = least;
                    sRight = source->advances[m].x - greatest;
                }
                if (GetCrossingRange(m, height, least, greatest, glyphs) != 0) {
                    tLeft = least;
                    tRight = advances[m].x - greatest;
                }
            }
            if ((partFlags & kCopyLeftSidebearing) != 0 && sLeft != tLeft) {
                // With a source left of 50 and a target left of 30, d is 20: the outline moves
                // right by 20 and an advance of 500 becomes 520.
                const int32_t d = sLeft - tLeft;
                Shift(m, d, 0, 0, glyphs, nullptr);
                advances[m].x = Wrap16(advances[m].x + d); // the right sidebearing stays
            }
            // tRight is still valid here, because the left step moved outline and advance
            // together. With sRight 40 and tRight 30 the advance grows by 10.
            if ((partFlags & kCopyRightSidebearing) != 0)
                advances[m].x = Wrap16(advances[m].x + (sRight - tRight));
        }
    }
    // Coming last, this replaces advances the sidebearing step has just adjusted; outline shifts
    // made there remain.
    if ((partFlags & kCopyMetrics) != 0) {
        std::copy(source->advances, source->advances + masters, advances);
        std::copy(source->masterValues, source->masterValues + masters, masterValues);
    }
    if (swapped)
        SwapSecondLayer(0);
}

void GLYPH::ResetHinting()
{
    // While the layers are swapped nothing is reset, so a caller has to swap them back first, as
    // CopyParts does.
    if (layersSwapped != 0)
        return;
    ClearSelection();
    ClearHinting();
    if (hints != nullptr)
        hints->ClearReplacement();
    // The flags are updated last, once the hinting and replacement data have been cleared.
    UpdateHintFlags();
}
