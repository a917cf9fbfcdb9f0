#pragma once
// Keeps a glyph's stored hint commands in step with point edits of its
// outline: the engine's glyph edits call this editor (once installed) to
// shift or renumber the point indices of the stream.
#include <cstdint>

#include "outline/engine/HINTINGEDIT.h"

// A HintingEditor: the stream is first checked strictly against the points
// before the edit (a bad stream is refused, 0); a command naming a removed
// point also gives 0, since the list no longer fits the outline. Otherwise 1
// and the rewritten stream (malloc'd) in out.
int32_t EditHintStreamPoints(const uint8_t* bytes, int32_t size, const HINTINGEDIT& edit, uint8_t*& out,
                             int32_t& outSize);

// Installs the editor into the outline engine, or takes it out again.
void InstallHintStreamUpkeep(bool install);
