/*
 * Models the tree that locates embedded bitmaps: the table, a size record per strike, and index
 * subtables per range of glyphs. One IndexSubTableArray class serves the different index formats,
 * and indexFormat decides which of its arrays and fields are in use. blocTABLE differs from
 * eblcTABLE in its tag and type name.
 */
#pragma once
// Embedded-bitmap location tables: 'EBLC' and Apple's 'bloc', one layout.
#include "sfnt/TTF_TABLE.h"

#include <vector>

struct TTGlyphOffsetPair {
    uint16_t glyphID = 0, offset = 0;
};

class IndexSubTableArray : public TTObject {
public:
    TTObject* Clone() const override;
    void CopyFrom(const TTObject& other) override;
    // Bytes of the subtable after its 8-byte array element.
    uint32_t SubtableSize() const;

    uint16_t firstGlyphIndex = 0, lastGlyphIndex = 0;
    uint32_t additionalOffsetToIndexSubtable = 0;
    uint16_t indexFormat = 0, imageFormat = 0;
    uint32_t imageDataOffset = 0;
    // Filled for index formats 1 and 3, with one entry more than glyphCount.
    std::vector<uint32_t> offsets;
    uint32_t imageSize = 0;
    uint8_t bigMetrics[8] = {};
    // The width of the glyph range, except in formats 4 and 5, where Read puts the count stored in
    // the subtable.
    uint32_t glyphCount = 0;
    // Used by format 4, with one pair more than glyphCount.
    std::vector<TTGlyphOffsetPair> pairs;
    // Used by format 5, with glyphCount ids.
    std::vector<uint16_t> glyphIds;
};

class TTbitmapSizeTable : public TTObject {
public:
    IndexSubTableArray* GetSubtable(int32_t i) const { return dynamic_cast<IndexSubTableArray*>(GetChild(i)); }

    uint32_t indexSubTableArrayOffset = 0, indexTablesSize = 0, numberOfIndexSubTables = 0, colorRef = 0;
    uint8_t hori[12] = {}, vert[12] = {};
    uint16_t startGlyphIndex = 0, endGlyphIndex = 0;
    uint8_t ppemX = 0, ppemY = 0, bitDepth = 0;
    int8_t flags = 0;
};

class eblcTABLE : public TTF_TABLE {
public:
    eblcTABLE(TTObject* owner, uint32_t length, uint32_t checkSum, uint32_t offset, uint32_t tag = TTTag("EBLC"))
        : TTF_TABLE(tag, owner, length, checkSum, offset)
    {
    }
    const char* GetTypeName() const override { return "type_eblcTABLE"; }
    void Read() override;
    void Write() override;
    void SetModified() override;
    TTbitmapSizeTable* GetSizeTable(uint16_t index) const { return dynamic_cast<TTbitmapSizeTable*>(GetChild(index)); }

    uint32_t version = 0x00020000;
};

class blocTABLE : public eblcTABLE {
public:
    blocTABLE(TTObject* owner, uint32_t length, uint32_t checkSum, uint32_t offset)
        : eblcTABLE(owner, length, checkSum, offset, TTTag("bloc"))
    {
    }
    const char* GetTypeName() const override { return "type_blocTABLE"; }
};
