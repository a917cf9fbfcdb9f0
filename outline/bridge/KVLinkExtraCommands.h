#pragma once
// The link commands that the exports and the import do not send: single
// glyphs stored and put, glyph names looked up in bulk, the Unicode values
// of a named glyph, and the editor's further commands whose meaning is the
// editor's (only their layouts are fixed). Every call answers a link code;
// a null handle, client or required argument answers 133 before sending.
#include <cstdint>

#include "outline/bridge/KVClient.h"
#include "outline/bridge/KVLinkGlyph.h"

class GLYPH;

// The handle API's further operations.
// KVLinkOpen with the given mode word; the other values are not used.
int KVLinkOpenFull(int first, int mode, int second, int third, KVLinkHandle** out);
// The editor's number of open fonts on a connection of its own: 0 when it
// cannot be reached or refuses (never -1: the server counts as available).
int KVLinkProbeFontCount();
// 0 when a connection's handshake is accepted, else 2.
int KVLinkServerState();
// The client's reserved word (0); 133 for null arguments.
int KVLinkGetClientWord(KVLinkHandle** handle, int* out);
// 133 when either argument is null, else 134.
int KVLinkUnsupported(int* handle, int value);
// Notification 2057 with the value; 133 for a null handle or client.
int KVLinkNotify(KVLinkHandle** handle, int value);

// Command 1: stores a glyph at an index; 0 when the editor answers with
// the same index, else 133.
int KVLinkStoreGlyph(KVLinkHandle* handle, int32_t font, int32_t index, int32_t units, const GLYPH* glyph);
// Command 3 with one glyph: when the editor accepts it, its index goes to the
// handle and to `out` (may be null) and its name to the glyph. A refused
// status answers 0 and changes nothing.
int KVLinkPutGlyph(KVLinkHandle* handle, int32_t font, KVLinkGlyph* glyph, uint8_t flag1, uint8_t flag2,
                   int32_t units, int32_t* out);
// Command 4 with `count` names: one index each into out.
int KVLinkFindGlyphs(KVLinkHandle* handle, int32_t font, int32_t count, const char* const* names, int32_t* out);
// Command 19: the Unicode values of the glyph's name replace the glyph's
// when the editor gives any.
int KVLinkGetUnicodes(KVLinkHandle* handle, int32_t font, KVLinkGlyph* glyph);

int KVLinkCommand5(KVLinkHandle* handle, int32_t first, int32_t second);
int KVLinkCommand6(KVLinkHandle* handle, int32_t value, int32_t* out);
int KVLinkCommand7(KVLinkHandle* handle, int32_t first, int32_t second);
int KVLinkCommand9(KVLinkHandle* handle, int32_t* out);
// 133 for a null handle, else 134 without sending.
int KVLinkCommand9Checked(KVLinkHandle* handle, int32_t* out);
int KVLinkCommand10(KVLinkHandle* handle, int32_t value);
// Command 18: n values into a new malloc array (the caller frees it).
int KVLinkCommand18(KVLinkHandle* handle, int32_t a, int32_t b, int32_t c, int32_t d, int32_t* count,
                    int32_t** values);
int KVLinkCommand22(KVLinkHandle* handle, int32_t first, int32_t second);
// Command 23: the reply text, at most `size` bytes, terminated when room is left.
int KVLinkCommand23(KVLinkHandle* handle, int32_t value, uint16_t code, int32_t size, char* buffer);

// Command 27: the editor's int32 answer becomes the result.
int KVLinkCommand27(KVLinkHandle* handle, int32_t value, const uint8_t first4[4], int32_t count, const void* data);
// Command 28: 4 x count bytes out; the editor's int16 status is the result,
// and with status 0 out1, 4 x count bytes into out2 (when given) and a new
// malloc'd block of out3Size bytes in out3 (the caller frees it).
int KVLinkCommand28(KVLinkHandle* handle, int32_t value, int32_t count, int32_t c, const void* data, int32_t* out1,
                    void* out2, int32_t* out3Size, uint8_t** out3);

// Command 24's result (malloc'd; free with KVLinkFreeCommand24).
struct KVCommand24Result
{
    char* text = nullptr; // NUL-terminated
    uint8_t* data = nullptr;
    int32_t dataSize = 0;
    int16_t value = 0;
    int16_t rect[4] = {0, 0, 0, 0}; // 0, 0, width, height
};
int KVLinkCommand24(KVLinkHandle* handle, int32_t font, int32_t a, int32_t b, uint16_t width, uint16_t height,
                    KVCommand24Result** out);
// `count` results into out[0..count-1] (null where none was read).
int KVLinkCommand24Multi(KVLinkHandle* handle, int32_t font, int32_t count, int32_t a, int32_t b, uint16_t width,
                         uint16_t height, KVCommand24Result** out);
void KVLinkFreeCommand24(KVCommand24Result* result);
