/*
 * Holds the table that says what each command type's parameters mean, and the operations that
 * renumber those parameters. Point indices are the leading parameters, so the point methods walk
 * only that many from the start. Stem and zone indices are remapped separately, and a link or
 * alignment whose target is gone falls back to a form that needs none.
 */
#include "outline/hinting/TTH_COMMAND.h"

#include "outline/engine/Geometry.h"

namespace {

// Indexed by type code: parameters, point parameters, stem parameter, horizontal.
constexpr TTH_COMMANDTYPE kTypes[24] = {
    {0, 0, -1, 0}, // 0
    {2, 1, -1, 0}, // 1 align to a top zone
    {2, 1, -1, 0}, // 2 align to a bottom zone
    {4, 2, 2, 1},  // 3 single link, x
    {4, 2, 2, 0},  // 4 single link, y
    {3, 2, 2, 1},  // 5 double link, x
    {3, 2, 2, 0},  // 6 double link, y
    {2, 1, -1, 1}, // 7 align, x
    {2, 1, -1, 0}, // 8 align, y
    {0, 0, -1, 0}, {0, 0, -1, 0}, {0, 0, -1, 0}, {0, 0, -1, 0},
    {4, 3, -1, 1}, // 13 interpolate, x
    {4, 3, -1, 0}, // 14 interpolate, y
    {0, 0, -1, 0}, {0, 0, -1, 0}, {0, 0, -1, 0}, {0, 0, -1, 0}, {0, 0, -1, 0},
    {4, 1, -1, 1}, // 20 middle delta, x
    {4, 1, -1, 0}, // 21 middle delta, y
    {4, 1, -1, 1}, // 22 final delta, x
    {4, 1, -1, 0}, // 23 final delta, y
};

} // namespace

const TTH_COMMANDTYPE* HintCommandType(int32_t type)
{
    // Codes inside the table with no parameters are gaps, not commands, and are refused like codes
    // outside it.
    if (type < 0 || type >= 24 || kTypes[type].parameterCount == 0)
        return nullptr;
    return &kTypes[type];
}

// The count is held within the fixed parameter array; the parameter values themselves are left
// untouched.
void TTH_COMMAND::Init(int32_t typeCode, int32_t count)
{
    type = static_cast<uint16_t>(typeCode);
    parameterCount = count < 0 ? 0 : (count > kMaxParameters ? kMaxParameters : count);
}

int32_t TTH_COMMAND::PointParameterCount() const
{
    const TTH_COMMANDTYPE* t = HintCommandType(type);
    return t != nullptr ? t->pointParameterCount : 0;
}

int32_t TTH_COMMAND::StemParameterIndex() const
{
    const TTH_COMMANDTYPE* t = HintCommandType(type);
    return t != nullptr ? t->stemParameter : -1;
}

void TTH_EMPTY_COMMAND::OffsetPoints(int32_t delta)
{
    for (int32_t i = 0; i < pointParameterCount && i < kMaxParameters; ++i)
        parameters[i] = Wrap32(static_cast<int64_t>(parameters[i]) + delta);
}

int32_t TTH_EMPTY_COMMAND::UsesPoint(int32_t point) const
{
    for (int32_t i = 0; i < pointParameterCount && i < kMaxParameters; ++i)
        if (parameters[i] == point)
            return 1;
    return 0;
}

// Inserting 2 points at 5 turns index 5 into 7 and leaves 4 alone.
void TTH_EMPTY_COMMAND::InsertPoints(int32_t first, int32_t count)
{
    for (int32_t i = 0; i < pointParameterCount && i < kMaxParameters; ++i)
        if (parameters[i] >= first)
            parameters[i] = Wrap32(static_cast<int64_t>(parameters[i]) + count);
}

int32_t TTH_EMPTY_COMMAND::RemovePoints(int32_t first, int32_t count)
{
    // The end is worked out in 64 bits so that first + count cannot overflow. Removing 2 points
    // from 3 on makes 3 and 4 a loss and turns 5 into 3.
    const int64_t end = static_cast<int64_t>(first) + count;
    for (int32_t i = 0; i < pointParameterCount && i < kMaxParameters; ++i) {
        const int64_t p = parameters[i];
        if (p >= first && p < end)
            return 1;
        if (p >= end)
            parameters[i] = static_cast<int32_t>(p - count);
    }
    return 0;
}

// On a loss the method returns at once, so earlier parameters may already carry new indices while
// later ones keep the old. A command that answered 1 should not be used further.
int32_t TTH_EMPTY_COMMAND::RemapPoints(std::span<const int32_t> map)
{
    for (int32_t i = 0; i < pointParameterCount && i < kMaxParameters; ++i) {
        const int32_t old = parameters[i];
        if (old < 0 || static_cast<size_t>(old) >= map.size() || map[static_cast<size_t>(old)] < 0)
            return 1;
        parameters[i] = map[static_cast<size_t>(old)];
    }
    return 0;
}

void TTH_EMPTY_COMMAND::RemapStem(std::span<const int32_t> verticalLinkMap, std::span<const int32_t> horizontalLinkMap)
{
    if (stemParameter < 0 || stemParameter >= kMaxParameters)
        return;
    std::span<const int32_t> map;
    if (type == TTH_SINGLELINKV || type == TTH_DOUBLELINKV)
        map = verticalLinkMap;
    else if (type == TTH_SINGLELINKH || type == TTH_DOUBLELINKH)
        map = horizontalLinkMap;
    int32_t& stem = parameters[stemParameter];
    // With no map at all, every stem reference becomes -2, including one that was -1. With a map,
    // negative values are kept as they are.
    if (map.empty()) {
        stem = -2;
        return;
    }
    if (stem < 0)
        return;
    // A stem the map does not cover is gone.
    const int32_t mapped = static_cast<size_t>(stem) < map.size() ? map[static_cast<size_t>(stem)] : -1;
    // A map entry of -1 marks a removed stem and is stored as -2, which HintCommandIsValid accepts
    // as naming no stem.
    stem = mapped == -1 ? -2 : mapped;
}

void TTH_EMPTY_COMMAND::RemapZone(std::span<const int32_t> topMap, std::span<const int32_t> bottomMap)
{
    std::span<const int32_t> map;
    if (type == TTH_ALIGNTOP)
        map = topMap;
    else if (type == TTH_ALIGNBOTTOM)
        map = bottomMap;
    else
        return;
    const int32_t zone = parameters[1];
    const int32_t mapped = zone >= 0 && static_cast<size_t>(zone) < map.size() ? map[static_cast<size_t>(zone)] : -1;
    if (mapped >= 0) {
        parameters[1] = mapped;
        return;
    }
    // The zone is gone: the point is rounded to the grid instead.
    type = TTH_ALIGNV;
    parameters[1] = 0;
}
