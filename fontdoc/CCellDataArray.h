#pragma once
// Per-cell records of a font window: the glyph a cell shows and the label the
// arrangement gives it (a glyph name, a code point or the cell number), used
// to move names and code points between cells.
#include <cstdint>

#include "core/ARRAY.h"

// A plain record (the array keeps it as bytes); start one from kBlankCellData.
struct SCellBaseData
{
    int32_t glyph; // -1 for an empty cell
    int16_t code;  // position of the cell's code point among the glyph's
    int32_t cell;
    int32_t label; // code point (modes 2, 3) or cell number (mode 4), else -1
    char* name;    // glyph name (mode 1); owned by the array, null for none
};
constexpr SCellBaseData kBlankCellData = {-1, 0, -1, -1, nullptr};

class CCellDataArray : public ARRAY<SCellBaseData>
{
public:
    CCellDataArray() : ARRAY<SCellBaseData>(0, 10) {}
    CCellDataArray(const CCellDataArray&) = delete;
    CCellDataArray& operator=(const CCellDataArray&) = delete;
    ~CCellDataArray() override;
    // The records hold owned pointers: they are neither copied nor streamed.
    void CopyTo(ARRAY<SCellBaseData>&) const = delete;
    void WriteToStream(LStream&) const = delete;
    void ReadFromStream(LStream&) = delete;

    // Frees the names and empties the records; mode and flag stay.
    void Clear();
    // Gives the array n records (zero glyph -1, no names).
    void Prepare(int32_t mode, bool ownsNames, int32_t n);
    // Marks the array as owner of its names (names are always private copies).
    void TakeOwnership() { mOwnsNames = true; }
    // By name (byte order, no name first), else by glyph number; ties by cell.
    void Sort(bool byName);

    bool OwnsNames() const { return mOwnsNames; }
    int32_t GetMode() const { return mMode; }
    void SetMode(int32_t mode) { mMode = mode; }

    // Stores a private copy of text as the record's name (empty text: none).
    static void SetName(SCellBaseData& record, const char* text);

private:
    bool mOwnsNames = false;
    int32_t mMode = 0;
};
