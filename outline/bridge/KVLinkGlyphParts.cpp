// The parts of a link glyph read and changed through its handle: nodes,
// image, keyed values, components and the engine record.
#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <new>

#include "core/Errors.h"
#include "outline/bridge/KVLinkGlyph.h"
#include "outline/engine/BYTESTREAM.h"
#include "outline/engine/COMPONENT.h"
#include "outline/engine/CONTOUR.h"
#include "outline/engine/GLYPH.h"

namespace
{
// Starting size of the stream and not a limit, as WriteRecord makes the stream growable.
constexpr int32_t kRecordStreamSize = 60000;
// KVLinkReadGlyphRecord accepts a record only when the last byte read is this tag.
constexpr uint8_t kRecordEndTag = 15;

bool Valid(const KVLinkGlyph* handle) { return handle && handle->glyph; }

// Checked before image sizes are narrowed to the 16-bit fields of KVImageRecord.
bool FitsInt16(int32_t v)
{
    return v >= std::numeric_limits<int16_t>::min() && v <= std::numeric_limits<int16_t>::max();
}

// Rows of the keyed values that both lists hold.
size_t KeyedRows(const GLYPH& g)
{
    if (!g.keyedValues)
        return 0;
    // At least 1, so the division below cannot be by zero. An incomplete last row does not count:
    // 5 keys and 9 values with 2 masters give min(5, 9 / 2) = 4 rows.
    const size_t masters = static_cast<size_t>(std::max(g.masters, 1));
    return std::min(g.keys.size(), g.keyedValues->size() / masters);
}

// The engine record into a growable stream; false when memory runs out.
bool WriteRecord(const GLYPH& g, BYTESTREAM& s)
{
    s.InitAlloc(kRecordStreamSize);
    if (!s.start)
        return false;
    s.growable = 1;
    g.Write(s);
    // Past the end after writing means that the stream could not grow, which the callers answer as
    // kKVNoMemory.
    return !s.IsPastEnd();
}
} // namespace

int KVLinkGetNode(KVLinkGlyph* handle, int32_t i, KVNodeRecord* out)
{
    if (!Valid(handle) || !out)
        return kKVNotResponding;
    const GLYPH& g = *handle->glyph;
    if (i < 0 || i >= g.count)
        return kKVNotResponding;
    const uint8_t* node = g.GetNode(i);
    if (!node)
        return kKVNotResponding;
    std::fill(out->points, out->points + 6, int16_t(0));
    // `slot` is the point's place in the record, `j` its place in the engine node. For a curve the
    // calls below put node points 1, 2 and 0 into slots 0, 1 and 2, so the end point lands in
    // points[4] and points[5], undoing the order used by KVLinkAddCurveNode.
    auto put = [&](int32_t slot, int32_t j) {
        const SPOINT p = Node::GetPoint(node, g.masters, j, 0);
        out->points[2 * slot] = p.x;
        out->points[2 * slot + 1] = p.y;
    };
    switch (node[0])
    {
    case NODE_MOVE: out->kind = kKVNodeMove, put(0, 0); break;
    case NODE_LINE: out->kind = kKVNodeLine, put(0, 0); break;
    case NODE_QCURVE: out->kind = kKVNodeOffCurve, put(0, 0); break;
    case NODE_CURVE:
        // The engine keeps the end point first.
        out->kind = kKVNodeCurve;
        put(0, 1);
        put(1, 2);
        put(2, 0);
        break;
    default: break;
    }
    return 0;
}

int KVLinkGetGlyphImage(KVLinkGlyph* handle, KVImageRecord* out)
{
    if (!Valid(handle) || !out)
        return kKVNotResponding;
    *out = KVImageRecord();
    const GLYPH& g = *handle->glyph;
    // No image is not an error: the caller gets the zeroed record and 0.
    if (g.image.IsEmpty())
        return 0;
    // A size above 32767 would change its value in the narrowing below, so such an image is
    // refused, with the record still zeroed.
    if (!FitsInt16(g.image.width) || !FitsInt16(g.image.height) || !FitsInt16(g.image.rowBytes))
        return kKVNotResponding;
    out->width = static_cast<int16_t>(g.image.width);
    out->height = static_cast<int16_t>(g.image.height);
    out->rowBytes = static_cast<int16_t>(g.image.rowBytes);
    // Borrowed, not copied. KVLinkSetGlyphImage and KVLinkReadGlyphRecord release the data behind
    // this pointer.
    out->rows = g.image.data;
    out->box[0] = g.imageBox.xMin;
    out->box[1] = g.imageBox.yMin;
    out->box[2] = g.imageBox.xMax;
    out->box[3] = g.imageBox.yMax;
    return 0;
}

// Any i at or past the complete rows appends, so the new entry's position can be lower than i:
// with 2 rows, i = 7 creates entry 2. The key is not searched for; use KVLinkFindKeyedValue first
// to avoid storing it twice.
int KVLinkSetKeyedValue(KVLinkGlyph* handle, int32_t i, int32_t key, int16_t value)
{
    if (!Valid(handle) || i < 0)
        return kKVNotResponding;
    GLYPH& g = *handle->glyph;
    const size_t masters = static_cast<size_t>(std::max(g.masters, 1));
    try
    {
        // Replacing touches only the first master; the other masters keep their values.
        if (static_cast<size_t>(i) < KeyedRows(g))
        {
            g.keys[static_cast<size_t>(i)] = key;
            (*g.keyedValues)[static_cast<size_t>(i) * masters] = value;
            return 0;
        }
        if (!g.keyedValues)
            g.keyedValues = new std::vector<int16_t>();
        // Entries past the rows both lists hold go first.
        const size_t rows = KeyedRows(g);
        // Both arrays are cut to complete rows before appending, otherwise the new key and its
        // values would end up at different rows. With 3 keys but only 2 rows of values, the third
        // key is dropped and the new entry becomes number 2.
        g.keys.resize(rows);
        g.keyedValues->resize(rows * masters);
        g.keys.push_back(key);
        g.keyedValues->insert(g.keyedValues->end(), masters, value);
    }
    catch (const std::bad_alloc&)
    {
        return kKVNoMemory;
    }
    return 0;
}

int KVLinkRemoveKeyedValue(KVLinkGlyph* handle, int32_t i)
{
    if (!Valid(handle))
        return kKVNotResponding;
    GLYPH& g = *handle->glyph;
    if (i < 0 || static_cast<size_t>(i) >= KeyedRows(g))
        return kKVNotResponding;
    // The last entry goes through the engine's own clearing call instead of the two erases below.
    if (g.keys.size() == 1)
    {
        g.ClearKeyedValues();
        return 0;
    }
    const size_t masters = static_cast<size_t>(std::max(g.masters, 1));
    // Start of the entry's row in the flat array. With 3 masters, entry 2 covers values 6 to 8;
    // the whole row must go with its key, or the later keys would be paired with wrong values.
    const auto first = static_cast<std::ptrdiff_t>(static_cast<size_t>(i) * masters);
    g.keys.erase(g.keys.begin() + i);
    g.keyedValues->erase(g.keyedValues->begin() + first,
                         g.keyedValues->begin() + first + static_cast<std::ptrdiff_t>(masters));
    return 0;
}

int KVLinkFindKeyedValue(KVLinkGlyph* handle, int32_t key, int32_t* out)
{
    if (!Valid(handle) || !out)
        return kKVNotResponding;
    *out = handle->glyph->FindKeyedValue(key);
    return 0;
}

int KVLinkCopyKeyedValues(KVLinkGlyph* handle, KVLinkGlyph* source)
{
    if (!Valid(handle) || !Valid(source))
        return kKVNotResponding;
    GLYPH& g = *handle->glyph;
    const GLYPH& from = *source->glyph;
    const size_t rows = KeyedRows(from);
    if (rows == 0)
        return 0;
    const size_t masters = static_cast<size_t>(std::max(g.masters, 1));
    const size_t fromMasters = static_cast<size_t>(std::max(from.masters, 1));
    try
    {
        // Taken before anything changes: the source may be the glyph itself.
        std::vector<int32_t> keys(from.keys.begin(), from.keys.begin() + static_cast<std::ptrdiff_t>(rows));
        std::vector<int16_t> values;
        // The rows are laid out for the target's masters, not the source's. From a source with 2
        // masters to a target with 3, a row 10, 20 becomes 10, 20, 10.
        values.reserve(rows * masters);
        for (size_t r = 0; r < rows; ++r)
            for (size_t m = 0; m < masters; ++m)
                values.push_back((*from.keyedValues)[r * fromMasters + (m < fromMasters ? m : 0)]);
        if (!g.keyedValues)
            g.keyedValues = new std::vector<int16_t>();
        // Counted on the target before it changes; trimming to these rows keeps the appended keys
        // lined up with their values. Keys that both glyphs hold are not merged, so they appear
        // twice.
        const size_t own = KeyedRows(g);
        g.keys.resize(own);
        g.keyedValues->resize(own * masters);
        g.keys.insert(g.keys.end(), keys.begin(), keys.end());
        g.keyedValues->insert(g.keyedValues->end(), values.begin(), values.end());
    }
    catch (const std::bad_alloc&)
    {
        return kKVNoMemory;
    }
    return 0;
}

int KVLinkGetComponentCount(KVLinkGlyph* handle, int32_t* out)
{
    if (!Valid(handle) || !out)
        return kKVNotResponding;
    const GLYPH& g = *handle->glyph;
    *out = g.components ? static_cast<int32_t>(g.components->size()) : 0;
    return 0;
}

int KVLinkGetComponent(KVLinkGlyph* handle, int32_t i, KVComponentRecord* out)
{
    if (!Valid(handle) || !out)
        return kKVNotResponding;
    const GLYPH& g = *handle->glyph;
    if (!g.components || i < 0 || static_cast<size_t>(i) >= g.components->size())
        return kKVNotResponding;
    const COMPONENT& c = (*g.components)[static_cast<size_t>(i)];
    *out = KVComponentRecord();
    out->glyph = c.glyph;
    // A component without master data keeps the record's defaults: offset 0, 0 and scales 1.
    if (!c.masters.empty())
    {
        out->dx = c.masters[0].dx;
        out->dy = c.masters[0].dy;
        out->sx = static_cast<float>(c.masters[0].sx);
        out->sy = static_cast<float>(c.masters[0].sy);
    }
    return 0;
}

// The offset is packed like a point, dx in the low and dy in the high 16 bits: 0xFFFB000A means dx
// 10 and dy -5. The glyph index is stored without being checked against a font.
int KVLinkSetComponent(KVLinkGlyph* handle, int32_t i, int32_t glyphIndex, int32_t offset, float sx, float sy)
{
    if (!Valid(handle) || i < 0)
        return kKVNotResponding;
    GLYPH& g = *handle->glyph;
    try
    {
        COMPONENT c;
        c.glyph = glyphIndex;
        const uint32_t u = static_cast<uint32_t>(offset);
        const COMPONENTMASTER master{static_cast<int16_t>(u & 0xFFFF), static_cast<int16_t>(u >> 16), sx, sy};
        // The component is filled before the glyph is touched, so running out of memory here
        // leaves the hinting and components as they were.
        c.masters.assign(static_cast<size_t>(std::max(g.masters, 1)), master);
        g.ClearHinting();
        if (!g.components)
            g.components = new std::vector<COMPONENT>();
        if (static_cast<size_t>(i) < g.components->size())
            (*g.components)[static_cast<size_t>(i)] = std::move(c);
        else
            g.components->push_back(std::move(c));
    }
    catch (const std::bad_alloc&)
    {
        return kKVNoMemory;
    }
    return 0;
}

int KVLinkRemoveComponent(KVLinkGlyph* handle, int32_t i)
{
    if (!Valid(handle))
        return kKVNotResponding;
    GLYPH& g = *handle->glyph;
    if (!g.components || i < 0 || static_cast<size_t>(i) >= g.components->size())
        return kKVNotResponding;
    g.components->erase(g.components->begin() + i);
    // An emptied list is deleted, so that a glyph whose last component is removed is back to a
    // null list. The other component calls test for null before using it.
    if (g.components->empty())
    {
        delete g.components;
        g.components = nullptr;
    }
    return 0;
}

// The size is found by writing the whole record to a temporary stream, so this costs as much as
// KVLinkWriteGlyphRecord.
int KVLinkGlyphRecordSize(KVLinkGlyph* handle, int32_t* out)
{
    if (!Valid(handle) || !out)
        return kKVNotResponding;
    BYTESTREAM s;
    if (!WriteRecord(*handle->glyph, s))
        return kKVNoMemory;
    *out = s.Tell();
    return 0;
}

int KVLinkWriteGlyphRecord(KVLinkGlyph* handle, void* buffer, int32_t size)
{
    if (!Valid(handle) || !buffer || size < 0)
        return kKVNotResponding;
    BYTESTREAM s;
    if (!WriteRecord(*handle->glyph, s))
        return kKVNoMemory;
    // The record is written afresh here, so a size asked for earlier holds only if the glyph has
    // not changed since. When the buffer is too small, nothing is copied into it.
    const int32_t n = s.Tell();
    if (size < n)
        return kKVNoMemory;
    std::memcpy(buffer, s.start, static_cast<size_t>(n));
    return 0;
}

// On success the handle gets a new GLYPH object, so glyph pointers and image rows taken from it
// earlier are no longer valid. The handle's own index and box are not updated from the record.
int KVLinkReadGlyphRecord(KVLinkGlyph* handle, const void* data, int32_t size)
{
    if (!Valid(handle) || !data || size <= 0)
        return kKVNotResponding;
    try
    {
        // Read into a glyph of its own, so that a malformed record leaves
        // the handle's glyph as it was.
        auto read = std::make_unique<GLYPH>(handle->glyph->masters);
        BYTESTREAM s;
        s.Attach(data, size);
        // The engine also stops at the end of the data or at a tag it does
        // not know; only a record closed by its end tag is whole.
        if (!read->Read(s) || s.Tell() <= 0 || s.IsPastEnd() || s.start[s.Tell() - 1] != kRecordEndTag)
            return kKVNotResponding;
        // From here on nothing can fail: the old glyph is deleted and the new one leaves the
        // unique_ptr for the handle. On the earlier exits the unique_ptr frees the half-read
        // glyph.
        delete handle->glyph;
        handle->glyph = read.release();
    }
    catch (const std::bad_alloc&)
    {
        return kKVNoMemory;
    }
    catch (int32_t)
    {
        // An int32_t thrown during the read is reported like a failed allocation, and the handle
        // still has its old glyph.
        return kKVNoMemory;
    }
    return 0;
}
