#pragma once
// The 'kern' table in its Microsoft and Apple forms: subtables of format 0
// (glyph pairs), 2 (class array) and 3 (compact classes) kept for value
// queries, and the class subtables turned into GPOS pair lookups of a layout.
#include <cstdint>
#include <memory>
#include <vector>

#include "outline/opentype/OTBuffer.h"

class FONT;
class OT_DATA;

class CAATKerningTable
{
public:
    virtual ~CAATKerningTable() = default;
    // The value of a glyph pair in the font's units; 0 when none.
    virtual int32_t GetValue(int32_t left, int32_t right) const = 0;

    int32_t key = 0;   // the Apple tupleIndex, 0 for the Microsoft form
};

class CAATKerningTableFmt0 : public CAATKerningTable
{
public:
    struct Pair
    {
        uint16_t left, right;
        int16_t value;
    };
    int32_t GetValue(int32_t left, int32_t right) const override;

    uint16_t searchRange = 0, entrySelector = 0, rangeShift = 0;
    std::vector<Pair> pairs;   // file order; searched as stored
};

class CAATKerningTableFmt2 : public CAATKerningTable
{
public:
    // The class tables must lie inside the copy; throws -100 otherwise.
    void Take(std::vector<uint8_t> bytes, uint32_t headerSize);
    int32_t GetValue(int32_t left, int32_t right) const override;
    uint16_t LeftValue(uint32_t k) const;
    uint16_t RightValue(uint32_t k) const;
    // The int16 at a byte offset of the copy; 0 outside it.
    int16_t At(uint64_t offset) const;

    uint16_t rowWidth = 0;
    uint16_t leftClassTable = 0, rightClassTable = 0, array = 0;
    uint16_t leftFirst = 0, leftCount = 0;
    uint16_t rightFirst = 0, rightCount = 0;
    std::vector<uint8_t> copy;   // the whole subtable, header included
};

class CAATKerningTableFmt3 : public CAATKerningTable
{
public:
    int32_t GetValue(int32_t left, int32_t right) const override;
    // kernValue[kernIndex[l * rightClassCount + r]]; 0 for classes or an index out of range.
    int32_t CellValue(uint32_t l, uint32_t r) const;

    uint16_t glyphCount = 0;
    uint8_t kernValueCount = 0, leftClassCount = 0, rightClassCount = 0;
    std::vector<int16_t> kernValues;
    std::vector<uint8_t> leftClasses, rightClasses, kernIndexes;
};

class AATKerningReader : public OT_BUFFER
{
public:
    // Walks the table attached with Init: keeps the horizontal subtables
    // whose variation flag equals variationFont, and turns those of formats 2
    // and 3 into pair lookups of the layout (when one is given). Answers the
    // number of subtables walked; throws OT_EXCEPTION -100 past the end.
    int32_t ConvertKerningToGPOS(FONT* font, OT_DATA* layout, int32_t variationFont, int32_t* converted);
    // The value of the first kept table with the key; 0 when none has it.
    int32_t GetValue(int32_t left, int32_t right, int32_t key) const;

    std::vector<std::unique_ptr<CAATKerningTable>> tables;
};
