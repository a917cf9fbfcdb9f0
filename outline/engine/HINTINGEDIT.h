#pragma once
// A glyph's stored hinting bytes name its points by index. Point edits of the
// outline rewrite them through the editor that the hinting library installs;
// without one, or when the editor refuses, the glyph drops them.
#include <cstdint>

struct HINTINGEDIT
{
    static constexpr int32_t kInsert = 0; // count points before point first
    static constexpr int32_t kRemove = 1; // points first .. first + count - 1
    static constexpr int32_t kRemap = 2;  // map: old index -> new index, negative removed

    int32_t kind = kInsert;
    int32_t first = 0;
    int32_t count = 0;
    const int32_t* map = nullptr;
    int32_t mapCount = 0;
    // Points before the edit, the two phantom points behind the nodes included.
    int32_t points = 0;
};

// 1 with the rewritten stream in out (malloc'd; the caller frees it) and its
// size; 0 when the stream is not sound for the outline or names a removed
// point.
using HintingEditor = int32_t (*)(const uint8_t* bytes, int32_t size, const HINTINGEDIT& edit, uint8_t*& out,
                                  int32_t& outSize);

void SetHintingEditor(HintingEditor editor);
HintingEditor GetHintingEditor();
