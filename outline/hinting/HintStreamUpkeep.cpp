/*
 * Applies one point edit to a serialised hint program. The bytes are checked, read into a
 * temporary command list, edited there and written to a new buffer, so the input stays untouched
 * and a refused edit costs nothing but the temporary list. The engine reaches this through the
 * function pointer set at the end.
 */
#include "outline/hinting/HintStreamUpkeep.h"

#include <span>

#include "outline/hinting/TTH_BASIC_INTERPRETER.h"

int32_t EditHintStreamPoints(const uint8_t* bytes, int32_t size, const HINTINGEDIT& edit, uint8_t*& out,
                             int32_t& outSize)
{
    // Cleared before the first return, so a refused edit hands back no buffer.
    out = nullptr;
    outSize = 0;
    TTH_LIMITS limits;
    limits.points = edit.points;
    if (edit.points <= 0 || TTH_BASIC_INTERPRETER::CheckStream(bytes, size, limits) == 0)
        return 0;
    try {
        TTH_BASIC_INTERPRETER list;
        list.ReadCommands(bytes, size, 0);
        int32_t lost = 0;
        switch (edit.kind) {
        case HINTINGEDIT::kInsert:
            if (edit.first < 0 || edit.count < 0)
                return 0;
            // An insertion only shifts indices, so lost stays 0.
            list.InsertPoints(edit.first, edit.count);
            break;
        case HINTINGEDIT::kRemove:
            if (edit.first < 0 || edit.count < 0)
                return 0;
            lost = list.RemovePoints(edit.first, edit.count);
            break;
        case HINTINGEDIT::kRemap:
            if (edit.map == nullptr || edit.mapCount <= 0)
                return 0;
            lost = list.RemapPoints(std::span<const int32_t>(edit.map, static_cast<size_t>(edit.mapCount)));
            break;
        default:
            return 0;
        }
        // The list may already be partly edited here, but it is local and simply discarded.
        if (lost != 0)
            return 0;
        out = list.WriteCommands(outSize);
        return 1;
    } catch (...) {
        // Out of memory: the stream goes rather than stay wrong.
        return 0;
    }
}

void InstallHintStreamUpkeep(bool install) { SetHintingEditor(install ? &EditHintStreamPoints : nullptr); }
