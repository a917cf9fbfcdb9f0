// The second outline layer of a glyph: setting, swapping, comparing and its
// glyph-stream part; and the flagged-data query.
#include <algorithm>
#include <cmath>
#include <memory>

#include "outline/engine/BYTESTREAM.h"
#include "outline/engine/GLYPH.h"
#include "outline/engine/GLYPHANCHORS.h"
#include "outline/engine/GlyphStreamParts.h"
#include "outline/engine/TRANSFORM.h"

// Keeps a second outline beside the glyph's own, with its own advances and blend weights. The
// layer is owned through a plain pointer, and new layers are built in a unique_ptr and released
// into it once complete. SetSecondLayer and a real swap end in CheckLayers, which records in flags
// whether the two outlines have the same structure. layersSwapped tells that the second outline is
// the one on show. With the flag below set, a swap exchanges the advances along with the outlines.
bool GLYPH::separateLayerAdvances = false;

namespace {

int16_t Clamp16(int64_t v) { return static_cast<int16_t>(std::clamp<int64_t>(v, -32768, 32767)); }

int16_t ScaleValue(int16_t v, double scale)
{
    // Rounds to the nearest whole number with halves going down: 2.5 gives 2 and -2.5 gives -3.
    // Infinite or undefined results become 0, because converting them to an integer has no defined
    // result.
    const double r = std::ceil(v * scale - 0.5);
    return Clamp16(std::isfinite(r) ? static_cast<int64_t>(r) : 0);
}

void MapContour(CONTOUR& c, const TRANSFORM& t)
{
    for (int32_t i = 0; i < c.count; ++i) {
        uint8_t* n = c.GetNode(i);
        if (n == nullptr)
            return;
        for (int32_t j = 0; j < Node::Points(n); ++j)
            for (int32_t m = 0; m < c.masters; ++m) {
                const SPOINT p = Node::GetPoint(n, c.masters, j, m);
                // The scaled value is clamped before the shift is added, and the sum once more:
                // 20000 with scale 2 and shift -10000 becomes 32767, then 22767.
                const int64_t x = int64_t{ScaleValue(p.x, t.sx)} + t.dx;
                const int64_t y = int64_t{ScaleValue(p.y, t.sy)} + t.dy;
                Node::SetPoint(n, c.masters, j, m, SPOINT{Clamp16(x), Clamp16(y)});
            }
    }
}

} // namespace

// Reading creates nothing: a glyph without weights of its own gets one shared default object.
// EditLayerWeights is the way to change them.
const MMWEIGHTS& GLYPH::LayerWeights() const
{
    static const MMWEIGHTS defaults;
    return layerWeights ? *layerWeights : defaults;
}

MMWEIGHTS& GLYPH::EditLayerWeights()
{
    if (!layerWeights)
        layerWeights = std::make_unique<MMWEIGHTS>();
    return *layerWeights;
}

void GLYPH::FreeSecondLayer()
{
    delete secondLayer;
    secondLayer = nullptr;
}

// A null source removes the layer. Without weights and with equal master counts each master is
// copied as it is; in the other cases one blend of the source fills all masters.
void GLYPH::SetSecondLayer(const GLYPH* source, const MMWEIGHTS* weights, const TRANSFORM* transform)
{
    if (source == nullptr) {
        FreeSecondLayer();
        CheckLayers();
        return;
    }
    const int32_t layerMasters = std::min(masters, MAXMASTERS);
    FreeSecondLayer();
    auto layer = std::make_unique<CONTOUR>(masters);
    if (weights == nullptr && source->masters == masters) {
        layer->Copy(*source);
        for (int32_t k = 0; k < layerMasters; ++k)
            secondAdvances[k] = source->advances[k];
        EditLayerWeights().Init(masters);
    } else {
        MMWEIGHTS w;
        if (weights != nullptr)
            w.CopyFrom(weights);
        else
            w.Init(source->masters);
        w.count = std::min(source->masters, MAXMASTERS);
        EditLayerWeights() = w;
        // The blend in one master, then the same points in every master.
        const CONTOUR blend(source, -1, &w);
        layer->masters = masters;
        layer->AssignMaster(&blend, 0);
        // Without weights the advance of the source's master 0 is taken unblended. The stride
        // given to the blend steps from one master's advance to the next.
        GLYPHADVANCE a = source->advances[0];
        if (weights != nullptr) {
            a.x = Clamp16(w.Blend(&source->advances[0].x, sizeof(GLYPHADVANCE)));
            a.y = Clamp16(w.BlendY(&source->advances[0].y, sizeof(GLYPHADVANCE)));
        }
        for (int32_t k = 0; k < layerMasters; ++k)
            secondAdvances[k] = a;
    }
    if (transform != nullptr) {
        MapContour(*layer, *transform);
        // Advances are only scaled; the transform's shift moves the points alone.
        for (int32_t k = 0; k < layerMasters; ++k) {
            secondAdvances[k].x = ScaleValue(secondAdvances[k].x, transform->sx);
            secondAdvances[k].y = ScaleValue(secondAdvances[k].y, transform->sy);
        }
    }
    // If neither outline has nodes, secondLayer stays null and the unique_ptr deletes the empty
    // layer.
    if (source->count > 0 || layer->count > 0)
        secondLayer = layer.release();
    CheckLayers();
}

void GLYPH::CheckLayers()
{
    // Clearing both flags first leaves three outcomes: none set when either outline is empty,
    // kLayersCompared alone when the structures differ, and both when they match.
    flags &= ~(kLayersCompared | kLayersCompatible);
    if (count > 0 && secondLayer != nullptr && secondLayer->count > 0)
        flags |= IsSameStructure(*secondLayer) ? (kLayersCompared | kLayersCompatible) : kLayersCompared;
}

// Exchanges the two outlines and toggles layersSwapped, so a second call with keep 0 brings the
// first outline back. A nonzero keep makes the shown outline the glyph's own, and if they are
// already swapped only the mark has to go.
void GLYPH::SwapSecondLayer(int32_t keep)
{
    if (keep != 0 && layersSwapped != 0) {
        // The outline on show stays; the former outline stays the second layer.
        layersSwapped = 0;
        ClearSelection();
        return;
    }
    const int32_t layerMasters = std::min(masters, MAXMASTERS);
    // An unset first advance means the layer has none of its own; swapping would put the marker
    // into the glyph's advances.
    if (separateLayerAdvances && secondAdvances[0].x != kUnsetAdvance)
        for (int32_t k = 0; k < layerMasters; ++k)
            std::swap(advances[k], secondAdvances[k]);
    // A layer with another master count is rebuilt from its master 0, so that it fits the glyph's
    // per-master data once on show.
    if (layersSwapped == 0 && secondLayer != nullptr && secondLayer->masters != masters) {
        CONTOUR converted(masters);
        converted.AssignMaster(secondLayer, 0);
        secondLayer->Copy(converted);
    }
    // The outline must be saved before Copy or Free overwrites it. The old layer can be freed only
    // after its nodes are copied into the glyph.
    auto former = std::make_unique<CONTOUR>(masters);
    former->Copy(*this);
    if (secondLayer != nullptr)
        Copy(*secondLayer);
    else
        Free();
    masters = former->masters;
    FreeSecondLayer();
    secondLayer = former.release();
    layersSwapped = keep != 0 ? 0 : (layersSwapped == 0 ? 1 : 0);
    ClearSelection();
    CheckLayers();
}

// Makes deep copies, so the glyphs share nothing. The other glyph must be a different object,
// since this one's layer is freed before the copy.
void GLYPH::CopySecondLayerFrom(const GLYPH& other)
{
    FreeSecondLayer();
    if (other.secondLayer != nullptr) {
        secondLayer = new CONTOUR(other.secondLayer->masters);
        secondLayer->Copy(*other.secondLayer);
    }
    layerWeights = other.layerWeights ? std::make_unique<MMWEIGHTS>(*other.layerWeights) : nullptr;
    std::copy(std::begin(other.secondAdvances), std::end(other.secondAdvances), secondAdvances);
}

// The order is a presence byte, weights, nodes, an advance pair per master, then the selection if
// asked for. ReadSecondLayerPart relies on this order and on the same nodeFlags.
void GLYPH::WriteSecondLayerPart(BYTESTREAM& s, bool nodeFlags) const
{
    if (secondLayer == nullptr) {
        s.PutByte(0);
        return;
    }
    s.PutByte(1);
    LayerWeights().Write(s);
    WriteNodes(*secondLayer, s);
    for (int32_t k = 0; k < masters && k < MAXMASTERS; ++k) {
        s.PutInt(secondAdvances[k].x);
        s.PutInt(secondAdvances[k].y);
    }
    if (nodeFlags)
        secondLayer->WriteSelection(s);
}

// Reads into local objects and stores them only at the end, so a failed read leaves the present
// layer as it was. An absent part counts as success and changes nothing either.
bool GLYPH::ReadSecondLayerPart(BYTESTREAM& s, bool nodeFlags)
{
    const int32_t present = GetPresence(s);
    if (present <= 0)
        return present == 0;
    MMWEIGHTS w;
    if (w.Read(s) == 0)
        return false;
    auto layer = std::make_unique<CONTOUR>(masters);
    // A layer with nodes must match the glyph's master count; an empty one passes and is given
    // that count below.
    if (ReadNodes(*layer, s) == 0 || (layer->count > 0 && layer->masters != masters))
        return false;
    layer->masters = masters;
    // Reads past the end give zeros: every value must still be there.
    GLYPHADVANCE a[MAXMASTERS];
    for (int32_t k = 0; k < masters && k < MAXMASTERS; ++k) {
        if (s.Remaining() <= 0)
            return false;
        a[k].x = static_cast<int16_t>(s.GetInt());
        if (s.Remaining() <= 0)
            return false;
        a[k].y = static_cast<int16_t>(s.GetInt());
    }
    if (nodeFlags)
        layer->ReadSelection(s);
    FreeSecondLayer();
    secondLayer = layer.release();
    EditLayerWeights() = w;
    std::copy(a, a + std::min(masters, MAXMASTERS), secondAdvances);
    return true;
}

// Returns 1 at the first kind of data that mask asks for and the glyph has. Some bits of flagWord
// suffice alone, while 0x10000 and 0x40000 need HasParts or a nonempty list to confirm them.
int32_t GLYPH::HasFlaggedData(uint32_t flagWord, const FLAGGEDLISTS* lists, uint32_t mask) const
{
    const bool firstList = lists != nullptr && lists->first != nullptr && *lists->first > 0;
    const bool secondList = lists != nullptr && lists->second != nullptr && *lists->second > 0;
    if ((mask & 5) != 0 && layersSwapped != 0)
        return 1;
    if ((mask & 1) != 0 && (flagWord & 0x1000) != 0)
        return 1;
    if ((mask & 2) != 0 && (!text2.empty() || word != 0))
        return 1;
    if ((mask & 3) != 0 &&
        ((flagWord & 0x200000) != 0 || ((flagWord & 0x10000) != 0 && HasParts(0x102)) ||
         ((flagWord & 0x40000) != 0 && (HasParts(0x8) || firstList))))
        return 1;
    if ((mask & 4) != 0 && (flagWord & 0x800000) != 0 && anchors != nullptr && anchors->CaretCount() > 0)
        return 1;
    if ((mask & 0xC) != 0 &&
        (((flagWord & 0x10000) != 0 && HasParts(0x204)) ||
         ((flagWord & 0x40000) != 0 && (HasParts(0x10) || secondList))))
        return 1;
    return 0;
}
