/*
 * Models the table as a list of TTkernSubtable children, each with a vector of pairs. Edits made
 * through kernTABLE keep nPairs equal to the vector's size; code that changes the public vector
 * directly has to do so itself until Write sets it again.
 */
#pragma once
// Pair kerning: horizontal format 0 subtables, read from the Microsoft and
// Apple layouts, written in the Microsoft layout.
#include "sfnt/TTF_TABLE.h"

#include <vector>

// Two glyph indexes and the change to the space between them; a negative value moves the glyphs
// closer.
struct TTKernPair {
    uint16_t left = 0, right = 0;
    int16_t value = 0;
};

class TTkernSubtable : public TTObject {
public:
    TTkernSubtable(uint16_t version, uint16_t length, uint16_t coverage, uint16_t appleLayout);
    const char* GetTypeName() const override { return "type_TTkernSubtable"; }
    TTObject* Clone() const override;
    void CopyFrom(const TTObject& other) override;
    TTKernPair* FindPair(uint16_t left, uint16_t right);
    // Null past the last pair. The pointer is good only until the vector changes.
    TTKernPair* GetPair(uint16_t index) { return index < pairs.size() ? &pairs[index] : nullptr; }
    void SortPairs();
    uint16_t GetPairCount() const { return static_cast<uint16_t>(pairs.size()); }

    uint16_t version = 0, length = 0, nPairs = 0;
    std::vector<TTKernPair> pairs;
    // Nonzero when coverage uses the Apple bit order, which the constructor needs to decode it.
    uint16_t appleLayout = 0;
    int16_t format = 0;
    uint16_t horizontal = 0;
    uint16_t coverage = 0;
    uint16_t searchRange = 0, entrySelector = 0, rangeShift = 0;
};

class kernTABLE : public TTF_TABLE {
public:
    kernTABLE(TTObject* owner, uint32_t length, uint32_t checkSum, uint32_t offset)
        : TTF_TABLE(TTTag("kern"), owner, length, checkSum, offset)
    {
    }
    const char* GetTypeName() const override { return "type_kernTABLE"; }
    void Read() override;
    void Write() override;
    void SetModified() override;

    // The cast makes a child of another type come back as null, so callers test the result.
    TTkernSubtable* GetSubtable(int32_t i) const { return dynamic_cast<TTkernSubtable*>(GetChild(i)); }
    TTkernSubtable* AddSubtable(uint16_t version, uint16_t length, uint16_t coverage, uint16_t appleLayout);
    void SetPair(int32_t subtableIndex, uint16_t left, uint16_t right, int16_t value);
    void RemovePair(uint16_t left, uint16_t right);
    void RemoveGlyphPairs(uint16_t glyph);
    void RemoveGlyphPairs(uint16_t first, uint16_t limit);

    uint16_t version = 0;
};
