/*
 * Declares the in-memory character map as a tree of TTObject nodes. The children of cmapTABLE are
 * subtables, and the children of a subtable are the encoding records that lead to it, so one
 * mapping can serve several platform and encoding pairs. Callers find a subtable by such a pair
 * and then look up or change glyph ids in it.
 */
#pragma once
// The character-to-glyph mapping table. Each subtable is kept expanded: one
// glyph id per 16-bit code (format 12 keeps its groups).
#include "sfnt/CmapGlyphMap.h"
#include "sfnt/TTF_TABLE.h"

#include <cstdint>
#include <vector>

struct TTcmapGroup {
    // Both ends belong to the group, and glyph ids rise with the codes: a group 0x1F600 to 0x1F602
    // starting at glyph 500 gives 502 for 0x1F602.
    uint32_t startCharCode = 0, endCharCode = 0, startGlyphID = 0;
};

// One encoding record.
class TTcmapTable : public TTObject {
public:
    TTcmapTable(uint16_t platformID, uint16_t encodingID);
    const char* GetTypeName() const override { return "type_TTcmapTable"; }
    TTObject* Clone() const override;
    void CopyFrom(const TTObject& other) override;

    int32_t referenceIndex = -1;
    uint16_t platformID = 0;
    uint16_t encodingID = 0;
    int32_t recordWord = 0;
};

class TTcmapSubtable : public TTObject {
public:
    explicit TTcmapSubtable(uint16_t format);
    const char* GetTypeName() const override { return "type_TTcmapSubtable"; }
    TTObject* Clone() const override;
    void CopyFrom(const TTObject& other) override;

    bool SetFormat(uint16_t format);
    uint16_t GetFormat() const { return format; }
    // The reference is writable, so a mapping is set by assigning to the call; GetGlyph returns a
    // copy and works on a const subtable.
    uint16_t& GetGlyphRef(uint32_t code);
    uint16_t GetGlyph(uint32_t code) const;
    bool IsEmpty() const;
    void RemapGlyphsAfterRemoval(uint16_t first, uint16_t last);
    TTcmapTable* AddEncodingRecord(uint16_t platformID, uint16_t encodingID);
    // A child of another type comes back as null through dynamic_cast, so test the result before
    // use.
    TTcmapTable* GetRecord(int32_t i) const { return dynamic_cast<TTcmapTable*>(GetChild(i)); }
    bool HasRecord(uint16_t platformID, uint16_t encodingID) const;
    // Glyph of a code of any size, through the groups for format 12.
    uint32_t Lookup(uint32_t code) const;

    uint16_t format = 0;
    uint32_t length = 0; // 16 bits in the file except for format 12
    uint16_t language = 0;
    uint32_t offset = 0;
    uint32_t entryCount = 0;
    std::vector<TTcmapGroup> groups;
    CmapGlyphMap map;
    bool usedHighBytes[256] = {};
    std::vector<uint8_t> rawBody; // whole subtable of a format kept as bytes

private:
    uint16_t scratch = 0;
};

class cmapTABLE : public TTF_TABLE {
public:
    // The tag is fixed here; the caller supplies just the values that differ from font to font.
    cmapTABLE(TTObject* owner, uint32_t length, uint32_t checkSum, uint32_t offset)
        : TTF_TABLE(TTTag("cmap"), owner, length, checkSum, offset)
    {
    }
    const char* GetTypeName() const override { return "type_cmapTABLE"; }
    TTObject* Clone() const override;
    void CopyFrom(const TTObject& other) override;
    void Read() override;
    void Write() override;
    void SetModified() override;

    TTcmapSubtable* GetSubtable(int32_t i) const { return dynamic_cast<TTcmapSubtable*>(GetChild(i)); }
    TTcmapSubtable* FindSubtable(uint16_t platformID, uint16_t encodingID) const;
    TTcmapSubtable* GetOrCreateSubtable(uint16_t platformID, uint16_t encodingID, uint16_t format);
    TTcmapSubtable* GetSubtableForRecord(uint16_t platformID, uint16_t encodingID);
    TTcmapSubtable* AddEncodingRecordTo(uint16_t platformID, uint16_t encodingID, uint16_t existingPlatformID,
                                        uint16_t existingEncodingID);
    uint16_t& GetGlyphRef(uint32_t code, uint16_t platformID, uint16_t encodingID);
    void RemoveGlyphs(uint16_t first, uint16_t last);
    TTcmapSubtable* MakeMacRomanFrom(uint16_t platformID, uint16_t encodingID);
    // An array parameter is really a pointer, so the compiler does not enforce the 256: the caller
    // must pass that many entries.
    TTcmapSubtable* MakeMacRomanFrom(uint16_t platformID, uint16_t encodingID, const uint16_t codes[256]);

    uint16_t version = 0;

private:
    void ReadSubtable(TTcmapSubtable* sub, int64_t start);
    bool WriteSubtable(TTcmapSubtable* sub, int64_t cmapStart);
    uint16_t scratch = 0;
};
