#pragma once
// Guidelines of an outline glyph: horizontal and vertical guides, one offset
// and slope per master, as the glyph record stores them, with optional names
// kept by the outline editor's font file.
#include <cstdint>
#include <optional>
#include <vector>

#include "outline/engine/GLYPHHINTS.h"
#include "outline/engine/Geometry.h"

struct MASTERVIEW;
struct MMWEIGHTS;

// A guide's name (at most 31 characters) and a value (-1 unset).
struct GUIDENAME
{
    char name[32] = {};
    int32_t value = -1;

    bool operator==(const GUIDENAME& o) const;
};

struct HINTDATA
{
    int32_t masters = 1;
    std::vector<ITEM4A> horizontal; // rows of masters (offset, slope) items
    std::vector<ITEM4A> vertical;
    // Entry i names guide i of its direction; absent or empty: no name.
    std::vector<std::optional<GUIDENAME>> horizontalNames;
    std::vector<std::optional<GUIDENAME>> verticalNames;

    explicit HINTDATA(int32_t m) : masters(m < 1 ? 1 : m) {}

    int32_t CountHorizontal() const { return static_cast<int32_t>(horizontal.size()) / masters; }
    int32_t CountVertical() const { return static_cast<int32_t>(vertical.size()) / masters; }
    // The guide's name in direction 1 (horizontal) or 2, or null.
    const GUIDENAME* Name(int32_t direction, int32_t i) const;
    void SetName(int32_t direction, int32_t i, const GUIDENAME& name);
    void FreeNames();

    // Copies of the other's masters, rows and names; null does nothing.
    void Assign(const HINTDATA* other);
    // New records (the caller owns them): one master (-1: the blend over the
    // weights; null without weights), every master doubled, or count masters
    // each between the masters of its pair at factor.
    static HINTDATA* CopyForMaster(const HINTDATA& source, int32_t master, const MMWEIGHTS* weights);
    HINTDATA* DoubleMasters() const;
    HINTDATA* InterpolateMasterPairs(int32_t count, const int32_t (*pairs)[2], double factor) const;
    // Master j takes the old master order[j] (masters entries).
    void ReorderMasters(const int32_t* order);
    bool IsEqual(const HINTDATA& other) const;

    // The guide's coordinate at u (x for a horizontal guide, y for a vertical one).
    static int32_t GuideAt(const ITEM4A& value, int32_t u);
    // Index of the first guide of the direction under the device point, or
    // -1; offset receives its coordinate (glyph units) at the point.
    int32_t HitGuide(const MASTERVIEW& view, int32_t tolerance, LPOINT point, int32_t direction,
                     int32_t* offset) const;

    void Write(BYTESTREAM& stream) const;
    bool Read(BYTESTREAM& stream);
    // The names: key i + 1, value and name per named guide, 0 after each direction.
    void WriteNames(BYTESTREAM& stream) const;
    // False for a key beyond its direction's guides (nothing is grown for it).
    bool ReadNames(BYTESTREAM& stream);
};
