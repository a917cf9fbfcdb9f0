#pragma once
// The glyphs that travel over the link to the outline editor: a handle holds
// an engine glyph, its index in the editor's font and its box; a glyph list
// holds handles in insertion order. Handles and list holders are C records
// (malloc and free). Every call answers a link code (133 for a null handle
// or argument, or an index outside its list; 132 when memory runs out).
#include <cstdint>
#include <vector>

#include "outline/bridge/KVClient.h"

class COutlineContour;
class GLYPH;

struct KVLinkGlyph
{
    GLYPH* glyph = nullptr; // owned
    int32_t index = -1;     // in the editor's font; -1 when not given
    int16_t box[4] = {0, 0, 0, 0};
};

// A point packs x in the low and y in the high 16 bits.
constexpr int32_t KVPackPoint(int16_t x, int16_t y)
{
    return static_cast<int32_t>((static_cast<uint32_t>(static_cast<uint16_t>(y)) << 16) | static_cast<uint16_t>(x));
}

struct KVImageRecord
{
    int16_t width = 0;
    int16_t height = 0;
    int16_t rowBytes = 0;
    const uint8_t* rows = nullptr; // 1 bit per pixel, rows from the top
    int16_t box[4] = {0, 0, 0, 0};
};

// Node kinds of a node record.
enum : int32_t
{
    kKVNodeMove = 0,
    kKVNodeLine = 1,
    kKVNodeCurve = 2,
    kKVNodeOffCurve = 3,
};

// A curve gives its first control, second control and end point; the other
// kinds their point followed by zeros.
struct KVNodeRecord
{
    int32_t kind = 0;
    int16_t points[6] = {0, 0, 0, 0, 0, 0};
};

// A reference to another glyph of the editor's font; the glyph keeps the
// scales as doubles.
struct KVComponentRecord
{
    int32_t glyph = 0;
    int16_t dx = 0;
    int16_t dy = 0;
    float sx = 1.0f;
    float sy = 1.0f;
};

// The holder of a glyph list; the array does not own its handles.
struct KVGlyphList
{
    std::vector<KVLinkGlyph*>* items = nullptr;
};

// A handle record for the glyph (taken over on success) with that index and
// box (null: all 0); null when memory runs out (the glyph stays the caller's).
KVLinkGlyph* KVLinkMakeHandle(GLYPH* glyph, int32_t index, const int16_t box[4]);

int KVLinkNewGlyph(KVLinkGlyph** out);
int KVLinkFreeGlyph(KVLinkGlyph* handle);

int KVLinkSetGlyphName(KVLinkGlyph* handle, const char* name);
// Copies at most size - 1 bytes and a terminator.
int KVLinkGetGlyphName(KVLinkGlyph* handle, int32_t size, char* buffer);
// out = 1 when the text equals the glyph's name (a glyph without a name has
// the empty one), else 0.
int KVLinkCompareGlyphName(KVLinkGlyph* handle, const char* text, int32_t* out);
int KVLinkGetGlyphIndex(KVLinkGlyph* handle, int32_t* out);
// The first master's advance width.
int KVLinkSetAdvance(KVLinkGlyph* handle, int16_t value);
int KVLinkGetAdvance(KVLinkGlyph* handle, int16_t* out);

// Unicode values: a glyph keeps one value, or a list of at most
// GLYPH::kMaxUnicodes; -1 is never a value.
int KVLinkAddUnicode(KVLinkGlyph* handle, int32_t value);
// The list's count, else 1 for a non-zero single value, else 0.
int KVLinkGetUnicodeCount(KVLinkGlyph* handle, uint16_t* out);
int KVLinkGetUnicode(KVLinkGlyph* handle, int32_t i, uint16_t* out);
// All values into room for `capacity` (132 when they do not fit).
int KVLinkGetUnicodeList(KVLinkGlyph* handle, int32_t capacity, uint16_t* count, uint16_t* values);
// Clears the values, then adds each (a repeated value is kept once).
int KVLinkSetUnicodeList(KVLinkGlyph* handle, int32_t count, const int32_t* values);
// Replaces entry i; a glyph without a list has entry 0 only.
int KVLinkSetUnicodeAt(KVLinkGlyph* handle, int32_t i, int32_t value);
// The position of a value, -1 when absent.
int KVLinkFindUnicode(KVLinkGlyph* handle, int32_t value, int16_t* out);
int KVLinkClearUnicodes(KVLinkGlyph* handle);
// 133 when the glyph lacks the value.
int KVLinkRemoveUnicode(KVLinkGlyph* handle, int32_t value);
int KVLinkCopyUnicodes(KVLinkGlyph* handle, KVLinkGlyph* source);

// Nodes of a one-master glyph; points are packed.
int KVLinkAddMoveNode(KVLinkGlyph* handle, int32_t point);
int KVLinkAddLineNode(KVLinkGlyph* handle, int32_t point);
int KVLinkAddOffCurveNode(KVLinkGlyph* handle, int32_t point);
int KVLinkAddCurveNode(KVLinkGlyph* handle, int32_t first, int32_t second, int32_t end);
// Node i in the first master; a node of another kind gives 0 with the points
// zeroed and the record's kind left as it was.
int KVLinkGetNode(KVLinkGlyph* handle, int32_t i, KVNodeRecord* out);

// Replaces the glyph's image and sets its image box.
int KVLinkSetGlyphImage(KVLinkGlyph* handle, const KVImageRecord* image);
// The record zeroed, then filled when the glyph has an image; the rows stay
// the glyph's (valid until it changes).
int KVLinkGetGlyphImage(KVLinkGlyph* handle, KVImageRecord* out);
// The handle's box; when all four values are 0, the bounds of the glyph's
// first master.
int KVLinkGetGlyphBox(KVLinkGlyph* handle, int16_t box[4]);

// Keyed values (kerning: the key is the right glyph's index): key i and the
// first master's value i.
int KVLinkGetKeyedValueCount(KVLinkGlyph* handle, int32_t* out);
int KVLinkGetKeyedValue(KVLinkGlyph* handle, int32_t i, int32_t* key, int16_t* value);
// Replaces entry i (its key and first master's value), or appends an entry
// with the value in every master when i is the count or beyond.
int KVLinkSetKeyedValue(KVLinkGlyph* handle, int32_t i, int32_t key, int16_t value);
int KVLinkRemoveKeyedValue(KVLinkGlyph* handle, int32_t i);
// The entry of a key, -1 when absent.
int KVLinkFindKeyedValue(KVLinkGlyph* handle, int32_t key, int32_t* out);
// Appends the source's entries, keys with their values (a master the source
// lacks takes its first master's value).
int KVLinkCopyKeyedValues(KVLinkGlyph* handle, KVLinkGlyph* source);

// Components, read in the first master.
int KVLinkGetComponentCount(KVLinkGlyph* handle, int32_t* out);
int KVLinkGetComponent(KVLinkGlyph* handle, int32_t i, KVComponentRecord* out);
// Clears the glyph's hinting, then replaces entry i, or appends when i is the
// count or beyond; every master takes the offset and scales.
int KVLinkSetComponent(KVLinkGlyph* handle, int32_t i, int32_t glyphIndex, int32_t offset, float sx, float sy);
int KVLinkRemoveComponent(KVLinkGlyph* handle, int32_t i);

// The glyph's engine record: its size, a copy into a buffer (132 when the
// buffer is smaller), and reading one into the glyph (133 for a malformed
// record, which leaves the glyph as it was).
int KVLinkGlyphRecordSize(KVLinkGlyph* handle, int32_t* out);
int KVLinkWriteGlyphRecord(KVLinkGlyph* handle, void* buffer, int32_t size);
int KVLinkReadGlyphRecord(KVLinkGlyph* handle, const void* data, int32_t size);

// Empties the contour, sets its units per em and appends the glyph's outline.
int KVLinkGlyphToContour(KVLinkGlyph* handle, double units, COutlineContour* contour);

int KVLinkNewGlyphList(KVGlyphList** out);
int KVLinkAppendGlyph(KVGlyphList* list, KVLinkGlyph* handle);
// Calls back with each handle's glyph in order; stops at and answers the
// first non-zero result.
using KVGlyphCallback = int (*)(GLYPH* glyph, void* context);
int KVLinkForEachGlyph(KVGlyphList* list, KVGlyphCallback callback, void* context);
// Frees every handle and its glyph, and empties the list.
int KVLinkFreeGlyphList(KVGlyphList* list);
// Empties the list without freeing its handles.
int KVLinkClearList(KVGlyphList* list);
// Deletes the array and frees the holder.
int KVLinkDeleteList(KVGlyphList* list);
