/*
 * Builds and frees link handles, edits the engine glyph inside them, and keeps lists of handles. A
 * glyph starts at KVLinkNewGlyph with one master, gets its outline through the AddNode helper and
 * its other data through the setters, and is released together with its handle by KVLinkFreeGlyph.
 * The calls that answer a link code check their pointers before they touch the glyph or write an
 * output. Lists only borrow handles: KVLinkFreeGlyphList or KVLinkClearList empties one, and
 * KVLinkDeleteList then removes the list itself, since deleting it alone leaves the handles
 * allocated.
 */
#include "outline/bridge/KVLinkGlyph.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "outline/bridge/COutlineContour.h"
#include "outline/engine/CONTOUR.h"
#include "outline/engine/GLYPH.h"

namespace
{
// Reverses KVPackPoint. The shift works on the unsigned value so that no sign bits are dragged in,
// and the casts to int16_t bring negative coordinates back: 0xFFF60064 gives x = 0x0064 = 100 and
// y = 0xFFF6 = -10.
SPOINT Unpack(int32_t point)
{
    const uint32_t u = static_cast<uint32_t>(point);
    return SPOINT{static_cast<int16_t>(u & 0xFFFF), static_cast<int16_t>(u >> 16)};
}

// Shared tail of the four node calls. `points` must hold as many points as the kind has in one
// master: one for move, line and off-curve nodes, three for a curve. A failed append is answered
// as kKVNoMemory.
int AddNode(KVLinkGlyph* handle, uint8_t kind, const SPOINT* points)
{
    if (!handle || !handle->glyph)
        return kKVNotResponding;
    // Nodes of these calls have one master.
    if (handle->glyph->masters != 1)
        return kKVNotResponding;
    NODEBUF node;
    node.Set(1, kind, points);
    return handle->glyph->AppendNode(node.bytes) ? 0 : kKVNoMemory;
}
} // namespace

KVLinkGlyph* KVLinkMakeHandle(GLYPH* glyph, int32_t index, const int16_t box[4])
{
    void* memory = std::malloc(sizeof(KVLinkGlyph));
    if (!memory)
        return nullptr;
    // The memory comes from malloc, so placement new is needed to run the member defaults (index
    // -1, box all 0). KVLinkFreeGlyph undoes the two steps in reverse, with an explicit destructor
    // call and free.
    auto* handle = new (memory) KVLinkGlyph();
    handle->glyph = glyph;
    handle->index = index;
    if (box)
        std::copy(box, box + 4, handle->box);
    return handle;
}

int KVLinkNewGlyph(KVLinkGlyph** out)
{
    if (!out)
        return kKVNotResponding;
    // One master, because AddNode refuses glyphs with another number.
    auto* glyph = new (std::nothrow) GLYPH(1);
    if (!glyph)
        return kKVNoMemory;
    KVLinkGlyph* handle = KVLinkMakeHandle(glyph, -1, nullptr);
    if (!handle)
    {
        // KVLinkMakeHandle takes the glyph over only on success, so it must be deleted here.
        delete glyph;
        return kKVNoMemory;
    }
    *out = handle;
    return 0;
}

int KVLinkFreeGlyph(KVLinkGlyph* handle)
{
    if (!handle)
        return kKVNotResponding;
    // The glyph goes first, as its pointer lives in the record freed below. A handle without a
    // glyph is accepted too, since deleting null does nothing.
    delete handle->glyph;
    handle->~KVLinkGlyph();
    std::free(handle);
    return 0;
}

int KVLinkSetGlyphName(KVLinkGlyph* handle, const char* name)
{
    if (!handle || !handle->glyph || !name)
        return kKVNotResponding;
    handle->glyph->SetName(name, 1);
    return 0;
}

int KVLinkGetGlyphName(KVLinkGlyph* handle, int32_t size, char* buffer)
{
    if (!handle || !handle->glyph || !buffer || size <= 0)
        return kKVNotResponding;
    const char* name = handle->glyph->name ? handle->glyph->name : "";
    // A longer name is cut and the call still answers 0: with size 4 and the name "Aacute", n =
    // min(6, 3) = 3 and the buffer gets "Aac" and the terminator. Size 1 gives the empty string.
    const size_t n = std::min(std::strlen(name), static_cast<size_t>(size - 1));
    std::memcpy(buffer, name, n);
    buffer[n] = 0;
    return 0;
}

int KVLinkCompareGlyphName(KVLinkGlyph* handle, const char* text, int32_t* out)
{
    if (!handle || !handle->glyph || !text || !out)
        return kKVNotResponding;
    const char* name = handle->glyph->name ? handle->glyph->name : "";
    *out = std::strcmp(name, text) == 0 ? 1 : 0;
    return 0;
}

int KVLinkSetAdvance(KVLinkGlyph* handle, int16_t value)
{
    if (!handle || !handle->glyph)
        return kKVNotResponding;
    handle->glyph->advances[0].x = value;
    return 0;
}

int KVLinkGetAdvance(KVLinkGlyph* handle, int16_t* out)
{
    if (!handle || !handle->glyph || !out)
        return kKVNotResponding;
    *out = handle->glyph->advances[0].x;
    return 0;
}

int KVLinkAddUnicode(KVLinkGlyph* handle, int32_t value)
{
    if (!handle || !handle->glyph)
        return kKVNotResponding;
    handle->glyph->AddUnicode(value);
    return 0;
}

int KVLinkAddMoveNode(KVLinkGlyph* handle, int32_t point)
{
    const SPOINT p = Unpack(point);
    return AddNode(handle, NODE_MOVE, &p);
}

int KVLinkAddLineNode(KVLinkGlyph* handle, int32_t point)
{
    const SPOINT p = Unpack(point);
    return AddNode(handle, NODE_LINE, &p);
}

int KVLinkAddOffCurveNode(KVLinkGlyph* handle, int32_t point)
{
    const SPOINT p = Unpack(point);
    return AddNode(handle, NODE_QCURVE, &p);
}

int KVLinkAddCurveNode(KVLinkGlyph* handle, int32_t first, int32_t second, int32_t end)
{
    // The engine keeps a curve as end point, first and second control.
    const SPOINT p[3] = {Unpack(end), Unpack(first), Unpack(second)};
    return AddNode(handle, NODE_CURVE, p);
}

// The new image is built completely before the old one is released, so a refused record or a
// failed allocation leaves the glyph's image and box unchanged. A record with zero width or height
// is valid, needs no rows, and leaves the glyph with an empty image but still sets the box.
int KVLinkSetGlyphImage(KVLinkGlyph* handle, const KVImageRecord* record)
{
    if (!handle || !handle->glyph || !record)
        return kKVNotResponding;
    if (record->width < 0 || record->height < 0 || record->rowBytes < 0 ||
        (record->width > 0 && record->height > 0 && !record->rows))
        return kKVNotResponding;
    IMAGE image;
    if (record->width > 0 && record->height > 0)
    {
        if (!image.Allocate(record->width, record->height))
            return kKVNoMemory;
        // The two row lengths may differ, and only the shorter one is copied. With 2 source bytes
        // and 4 bytes in the image's row, the last 2 bytes of each row keep the zeros written
        // here.
        std::memset(image.data, 0, static_cast<size_t>(image.size));
        const int32_t n = std::min<int32_t>(image.rowBytes, record->rowBytes);
        for (int32_t y = 0; y < record->height; ++y)
            std::memcpy(image.data + static_cast<size_t>(y) * image.rowBytes,
                        record->rows + static_cast<size_t>(y) * record->rowBytes, static_cast<size_t>(n));
    }
    handle->glyph->FreeImage();
    image.MoveTo(handle->glyph->image);
    handle->glyph->imageBox = SRECT{record->box[0], record->box[1], record->box[2], record->box[3]};
    return 0;
}

int KVLinkGetGlyphIndex(KVLinkGlyph* handle, int32_t* out)
{
    if (!handle || !out)
        return kKVNotResponding;
    *out = handle->index;
    return 0;
}

int KVLinkGetUnicodeCount(KVLinkGlyph* handle, uint16_t* out)
{
    if (!handle || !handle->glyph || !out)
        return kKVNotResponding;
    *out = static_cast<uint16_t>(std::max(0, handle->glyph->GetUnicodeCount()));
    return 0;
}

int KVLinkGetUnicode(KVLinkGlyph* handle, int32_t i, uint16_t* out)
{
    if (!handle || !handle->glyph || !out || i < 0 || i >= handle->glyph->GetUnicodeCount())
        return kKVNotResponding;
    *out = static_cast<uint16_t>(handle->glyph->GetUnicode(i));
    return 0;
}

int KVLinkGetUnicodeList(KVLinkGlyph* handle, int32_t capacity, uint16_t* count, uint16_t* values)
{
    if (!handle || !handle->glyph || !count || capacity < 0 || (capacity > 0 && !values))
        return kKVNotResponding;
    // The count is written before the capacity is tested, so a caller can ask with capacity 0 and
    // null values: a glyph with 3 values then gives count 3 and kKVNoMemory, and a second call
    // with room for 3 succeeds.
    const int32_t n = std::max(0, handle->glyph->GetUnicodeCount());
    *count = static_cast<uint16_t>(n);
    if (n > capacity)
        return kKVNoMemory;
    for (int32_t i = 0; i < n; ++i)
        values[i] = static_cast<uint16_t>(handle->glyph->GetUnicode(i));
    return 0;
}

int KVLinkSetUnicodeList(KVLinkGlyph* handle, int32_t count, const int32_t* values)
{
    if (!handle || !handle->glyph || count < 0 || count > GLYPH::kMaxUnicodes || (count > 0 && !values))
        return kKVNotResponding;
    // Reached only after the count and pointer checks, so a refused list keeps the old values.
    // Count 0 just clears, and `values` may then be null.
    handle->glyph->ClearUnicodes();
    for (int32_t i = 0; i < count; ++i)
        handle->glyph->AddUnicode(values[i]);
    return 0;
}

int KVLinkSetUnicodeAt(KVLinkGlyph* handle, int32_t i, int32_t value)
{
    if (!handle || !handle->glyph || value == -1)
        return kKVNotResponding;
    // Entry 0 can be set even on a glyph that has no value yet, although KVLinkGetUnicode refuses
    // index 0 there, because this test does not use the count when there is no list.
    GLYPH& g = *handle->glyph;
    // Without a list the single value is entry 0.
    const int32_t entries = g.unicodeList ? g.GetUnicodeCount() : 1;
    if (i < 0 || i >= entries)
        return kKVNotResponding;
    g.SetUnicode(value, i);
    return 0;
}

int KVLinkFindUnicode(KVLinkGlyph* handle, int32_t value, int16_t* out)
{
    if (!handle || !handle->glyph || !out)
        return kKVNotResponding;
    *out = static_cast<int16_t>(handle->glyph->FindUnicode(value));
    return 0;
}

int KVLinkClearUnicodes(KVLinkGlyph* handle)
{
    if (!handle || !handle->glyph)
        return kKVNotResponding;
    handle->glyph->ClearUnicodes();
    return 0;
}

int KVLinkRemoveUnicode(KVLinkGlyph* handle, int32_t value)
{
    if (!handle || !handle->glyph)
        return kKVNotResponding;
    // The engine removes by position, so the value is looked up first; an absent value gives -1
    // and changes nothing.
    const int32_t i = handle->glyph->FindUnicode(value);
    if (i < 0 || !handle->glyph->RemoveUnicode(i))
        return kKVNotResponding;
    return 0;
}

int KVLinkCopyUnicodes(KVLinkGlyph* handle, KVLinkGlyph* source)
{
    if (!handle || !handle->glyph || !source || !source->glyph)
        return kKVNotResponding;
    // An int thrown while copying is turned into a link code here, so that callers see a result
    // and not that exception.
    try
    {
        handle->glyph->CopyUnicodesFrom(source->glyph);
    }
    catch (int)
    {
        return kKVNoMemory;
    }
    return 0;
}

int KVLinkGetKeyedValueCount(KVLinkGlyph* handle, int32_t* out)
{
    if (!handle || !handle->glyph || !out)
        return kKVNotResponding;
    *out = static_cast<int32_t>(handle->glyph->keys.size());
    return 0;
}

// The values lie in one flat array, one row of `masters` values per key, so key i's first master
// is at i * masters: with 2 masters, entry 3 is at position 6. Keys and values are checked
// separately because the arrays may not match in length; a key without a value is refused, though
// KVLinkGetKeyedValueCount counts it.
int KVLinkGetKeyedValue(KVLinkGlyph* handle, int32_t i, int32_t* key, int16_t* value)
{
    if (!handle || !handle->glyph || !key || !value)
        return kKVNotResponding;
    const GLYPH& g = *handle->glyph;
    const size_t masters = static_cast<size_t>(std::max(g.masters, 1));
    if (i < 0 || static_cast<size_t>(i) >= g.keys.size() || !g.keyedValues ||
        static_cast<size_t>(i) * masters >= g.keyedValues->size())
        return kKVNotResponding;
    *key = g.keys[static_cast<size_t>(i)];
    *value = (*g.keyedValues)[static_cast<size_t>(i) * masters];
    return 0;
}

int KVLinkGetGlyphBox(KVLinkGlyph* handle, int16_t box[4])
{
    if (!handle || !handle->glyph || !box)
        return kKVNotResponding;
    // An all-zero box counts as not given, which is the state KVLinkMakeHandle leaves for a null
    // box. The bounds computed below are not stored in the handle, so they follow later changes to
    // the outline.
    if (handle->box[0] || handle->box[1] || handle->box[2] || handle->box[3])
    {
        std::copy(handle->box, handle->box + 4, box);
        return 0;
    }
    const SRECT r = handle->glyph->GetBounds(0);
    box[0] = r.xMin;
    box[1] = r.yMin;
    box[2] = r.xMax;
    box[3] = r.yMax;
    return 0;
}

int KVLinkGlyphToContour(KVLinkGlyph* handle, double units, COutlineContour* contour)
{
    if (!handle || !handle->glyph || !contour)
        return kKVNotResponding;
    // Clearing comes before the outline test, so a glyph without nodes yields an empty contour
    // with its units set and answers 0.
    contour->Clear();
    contour->SetUnitsPerEm(units);
    if (handle->glyph->count > 0)
        contour->AppendCONTOUR(handle->glyph, units);
    return 0;
}

int KVLinkNewGlyphList(KVGlyphList** out)
{
    if (!out)
        return kKVNotResponding;
    void* memory = std::malloc(sizeof(KVGlyphList));
    if (!memory)
        return kKVNoMemory;
    auto* list = new (memory) KVGlyphList();
    list->items = new (std::nothrow) std::vector<KVLinkGlyph*>();
    if (!list->items)
    {
        // The holder has not been handed out yet, so it is released here and `out` stays
        // untouched.
        std::free(memory);
        return kKVNoMemory;
    }
    *out = list;
    return 0;
}

// Duplicates are not looked for. A handle must stand in a list only once if KVLinkFreeGlyphList is
// to be used on it, since that frees every item.
int KVLinkAppendGlyph(KVGlyphList* list, KVLinkGlyph* handle)
{
    if (!list || !list->items || !handle)
        return kKVNotResponding;
    try
    {
        list->items->push_back(handle);
    }
    catch (const std::bad_alloc&)
    {
        return kKVNoMemory;
    }
    return 0;
}

int KVLinkForEachGlyph(KVGlyphList* list, KVGlyphCallback callback, void* context)
{
    if (!list || !list->items || !callback)
        return kKVNotResponding;
    // By position: a callback may append to the list.
    for (size_t i = 0; i < list->items->size(); ++i)
    {
        // The pointer is copied out before the call, because an append in the callback may move
        // the array. The size is read again at each step, so glyphs appended on the way are
        // visited too.
        KVLinkGlyph* handle = (*list->items)[i];
        if (const int result = callback(handle ? handle->glyph : nullptr, context); result != 0)
            return result;
    }
    return 0;
}

// Goes on after a failed item, so one bad entry does not keep the rest from being freed; the
// result then reports it. The array and holder remain usable and still need KVLinkDeleteList.
int KVLinkFreeGlyphList(KVGlyphList* list)
{
    if (!list || !list->items)
        return kKVNotResponding;
    int result = 0;
    for (KVLinkGlyph* handle : *list->items)
        if (KVLinkFreeGlyph(handle) != 0)
            result = kKVNotResponding;
    list->items->clear();
    return result;
}

int KVLinkClearList(KVGlyphList* list)
{
    if (!list || !list->items)
        return kKVNotResponding;
    list->items->clear();
    return 0;
}

int KVLinkDeleteList(KVGlyphList* list)
{
    if (!list)
        return kKVNotResponding;
    // The handles are not touched: free them with KVLinkFreeGlyphList first, or keep them
    // elsewhere.
    delete list->items;
    list->~KVGlyphList();
    std::free(list);
    return 0;
}
