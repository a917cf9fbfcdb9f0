#pragma once
// The glyphs that travel over the link to the outline editor: a handle holds
// an engine glyph, its index in the editor's font and its box; a glyph list
// holds handles in insertion order. Every call answers a link code (133 for
// a null handle or argument, 132 when memory runs out).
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

struct KVGlyphList
{
    std::vector<KVLinkGlyph*> items; // not owned by the array
};

int KVLinkNewGlyph(KVLinkGlyph** out);
int KVLinkFreeGlyph(KVLinkGlyph* handle);
int KVLinkSetGlyphName(KVLinkGlyph* handle, const char* name);
// Copies at most size - 1 bytes and a terminator.
int KVLinkGetGlyphName(KVLinkGlyph* handle, int32_t size, char* buffer);
int KVLinkSetAdvance(KVLinkGlyph* handle, int16_t value);
int KVLinkGetAdvance(KVLinkGlyph* handle, int16_t* out);
int KVLinkAddUnicode(KVLinkGlyph* handle, int32_t value);
int KVLinkAddMoveNode(KVLinkGlyph* handle, int32_t point);
int KVLinkAddLineNode(KVLinkGlyph* handle, int32_t point);
int KVLinkAddOffCurveNode(KVLinkGlyph* handle, int32_t point);
int KVLinkAddCurveNode(KVLinkGlyph* handle, int32_t first, int32_t second, int32_t end);
int KVLinkSetGlyphImage(KVLinkGlyph* handle, const KVImageRecord* image);
int KVLinkGetGlyphIndex(KVLinkGlyph* handle, int32_t* out);
// The list's count, else 1 for a non-zero single value, else 0.
int KVLinkGetUnicodeCount(KVLinkGlyph* handle, uint16_t* out);
int KVLinkGetUnicode(KVLinkGlyph* handle, int32_t i, uint16_t* out);
// Key i and the first master's value i (133 outside the list).
int KVLinkGetKeyedValueCount(KVLinkGlyph* handle, int32_t* out);
int KVLinkGetKeyedValue(KVLinkGlyph* handle, int32_t i, int32_t* key, int16_t* value);
// The handle's box; when all four values are 0, the bounds of the glyph's
// first master.
int KVLinkGetGlyphBox(KVLinkGlyph* handle, int16_t box[4]);
// Empties the contour, sets its units per em and appends the glyph's outline.
int KVLinkGlyphToContour(KVLinkGlyph* handle, double units, COutlineContour* contour);

int KVLinkNewGlyphList(KVGlyphList** out);
int KVLinkAppendGlyph(KVGlyphList* list, KVLinkGlyph* handle);
// Frees every handle and its glyph, and empties the list.
int KVLinkFreeGlyphList(KVGlyphList* list);
int KVLinkDeleteList(KVGlyphList* list);
