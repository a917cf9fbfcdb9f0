#pragma once
// The commands sent to the outline editor over the link, one transaction
// each; every call answers a link code (0 success, 133 for a null handle or
// argument, a short or malformed reply, or a refused status unless noted).
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "outline/bridge/KVClient.h"
#include "outline/bridge/KVLinkGlyph.h"

class COutlineContour;
class COutlinesArray;
class GLYPH;

// String properties (commands 13, 14).
enum : int32_t
{
    kKVStrNotice = 1,
    kKVStrFontName = 2,
    kKVStrFaceName = 3,
    kKVStrFamilyName = 4,
    kKVStrMenuName = 5,
    kKVStrAddStyleName = 6,
    kKVStrWeightName = 7,
    kKVStrSetWidthName = 8,
    kKVStrCopyright = 9,
    kKVStrFoundry = 10,
    kKVStrTrademark = 11,
    kKVStrVersion = 15,
    kKVStrUniqueId = 16,
};
// Number properties (commands 15, 16).
enum : int32_t
{
    kKVNumUnitsPerEm = 0,
    kKVNumMajorVersion = 2,
    kKVNumMinorVersion = 3,
    kKVNumMacStyle = 5,
    kKVNumCreationYear = 6,
    kKVNumUnderlinePosition = 9,
    kKVNumUnderlineThickness = 10,
    kKVNumWindowsCharset = 17,
    kKVNumAverageWidth = 35,
    kKVNumAscender = 38,
    kKVNumDescender = 39,
    kKVNumXHeight = 40,
    kKVNumCapHeight = 41,
};

// Longest reply strings: glyph names of command 3, texts of command 13.
constexpr size_t kKVGlyphNameLimit = 255;
constexpr size_t kKVPropertyLimit = 1023;

// One transaction: the code and arguments out, the status and results back.
// `otherStatus` is answered for a status other than 9999; a null reader
// means the reply is not read at all. A reply that ends early answers 133.
using KVArgumentWriter = std::function<void(KVRequest&)>;
using KVResultReader = std::function<int(KVReply&)>;
int KVLinkTransact(KVLinkHandle* handle, int32_t code, const KVArgumentWriter& arguments, int otherStatus,
                   const KVResultReader& results);

// The glyph records inside commands 1, 2, 3 and 25.
void WriteLinkGlyph(const GLYPH* glyph, KVRequest& request);
// 0 with the glyph (owned by the caller; null when the record holds none)
// and its box; 133 for a malformed record. A box cut short is kept as read.
int ReadLinkGlyph(KVReply& reply, GLYPH** out, int16_t box[4]);

// One glyph at the units (command 2); 133 when the record holds none.
int KVLinkGetGlyph(KVLinkHandle* handle, int32_t font, int32_t index, int32_t units, KVLinkGlyph** out);
// The index of the glyph of that name (command 4); left unchanged when the
// editor refuses.
int KVLinkFindGlyph(KVLinkHandle* handle, int32_t font, const char* name, int32_t* out);
// The editor's code map (command 21) into a table of 65536 glyph indexes
// (-1 for a code without a glyph).
int KVLinkGetCodeMap(KVLinkHandle* handle, int32_t font, std::vector<int32_t>& table);
// The glyph index of each 16-bit code (-1 for none).
int KVLinkMapCodes(KVLinkHandle* handle, int32_t font, int32_t count, const uint16_t* codes, int32_t* out);

int KVLinkGetGlyphs(KVLinkHandle* handle, int32_t font, const int32_t* indexes, int32_t count, int32_t units,
                    std::vector<KVLinkGlyph*>& out);
// Glyphs first .. first + count - 1; a slot without a glyph ends the
// reading with 133 (the glyphs read before it are kept in out).
int KVLinkGetGlyphRange(KVLinkHandle* handle, int32_t font, int32_t first, int32_t count, int32_t units,
                        std::vector<KVLinkGlyph*>& out);
// Progress of a retrieval: (0, total) at the start, (1, position) before
// each batch (a non-zero answer cancels with 131), (2, 0) at the end.
using KVProgress = std::function<int(int32_t phase, int32_t value)>;
// Every glyph of an editor font in batches of 64, into out (one entry per
// glyph index; the caller deletes them).
int KVLinkGetAllGlyphs(KVLinkHandle* handle, int32_t font, std::vector<GLYPH*>& out, const KVProgress& progress);
// Glyph i of a retrieved array into the contour at the units: its
// components (placed by their offsets and scales, nested ones resolved at
// most kMaxComponentNesting deep and never round a cycle), then its own
// outline. 133 for an empty slot.
int KVLinkArrayGlyphToContour(const std::vector<GLYPH*>& glyphs, int32_t i, double units, COutlineContour& contour);
// Deletes every glyph of a retrieved array and empties it.
void KVLinkFreeGlyphArray(std::vector<GLYPH*>& glyphs);
// A new handle (the caller frees it) with a copy of glyph i, index i and the
// bounds of its first master. 133 for an empty slot.
int KVLinkGlyphFromArray(const std::vector<GLYPH*>& glyphs, int32_t i, KVLinkGlyph** out);
// Appends the glyph to the contour at the units: first each component, the
// referenced glyph of the array placed by its offsets and scales (a bad
// index, a cycle or nesting past kMaxComponentNesting gives nothing), then
// the glyph's own outline.
void FlattenLinkGlyph(const GLYPH* glyph, const std::vector<GLYPH*>& glyphs, double units, COutlineContour& contour);
// Stores the glyph (taken over) in cache slot index and fetches, at the
// units, every glyph its components refer to that the cache lacks, and
// theirs in turn (at most kMaxComponentNesting deep).
int KVLinkResolveComponents(GLYPH* glyph, std::vector<GLYPH*>& cache, int32_t index, KVLinkHandle* handle,
                            int32_t font, int32_t units);
// The outlines and advance widths of 16-bit character codes: one contour
// (null when none could be made) and one advance per code, in code order.
// Codes without a glyph take ".notdef", else glyph 0. On a failure the
// arrays hold what was appended before it.
int KVLinkGetOutlines(KVLinkHandle* handle, int32_t font, int32_t units, const uint16_t* codes, int32_t count,
                      COutlinesArray& contours, std::vector<int32_t>& advances);
// The most glyphs an editor font may announce.
constexpr int32_t kKVMaxGlyphCount = 65536;

int KVLinkPutGlyphs(KVLinkHandle* handle, int32_t font, KVGlyphList* list, uint8_t flag1, uint8_t flag2,
                    int32_t units);
int KVLinkGetFontCount(KVLinkHandle* handle, int32_t* out);
int KVLinkEndFont(KVLinkHandle* handle, int32_t font);
int KVLinkNewFont(KVLinkHandle* handle, int32_t* out);
// The text, cut to size bytes (no terminator when it fills them).
int KVLinkGetStringProperty(KVLinkHandle* handle, int32_t font, int32_t id, int32_t index, int32_t size,
                            char* buffer);
int KVLinkSetStringProperty(KVLinkHandle* handle, int32_t font, int32_t id, int32_t index, const char* text);
int KVLinkGetNumberProperty(KVLinkHandle* handle, int32_t font, int32_t id, int32_t index, int32_t* out);
int KVLinkSetNumberProperty(KVLinkHandle* handle, int32_t font, int32_t id, int32_t index, int32_t value);
int KVLinkGetGlyphCount(KVLinkHandle* handle, int32_t font, int32_t* out);
// 0, or 137 when the editor cannot replace glyphs (then nothing more is sent).
int KVLinkReplaceGlyphs(KVLinkHandle* handle, int32_t font, int32_t target, KVGlyphList* list, uint8_t flag1,
                        uint8_t flag2, int32_t units, std::vector<int32_t>* outIndexes);
int KVLinkCanReplace(KVLinkHandle* handle, uint8_t* out);
// The editor's status (0 accepted); 136 for a refused transaction.
int KVLinkSendBlock(KVLinkHandle* handle, int32_t a, int32_t b, int32_t c, int32_t size, const void* data,
                    int32_t* out);
