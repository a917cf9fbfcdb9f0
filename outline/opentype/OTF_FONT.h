#pragma once
// The raw sfnt container: the table directory of a TrueType or OpenType file
// read from a stream, the tables looked up by tag, and the whole file written
// back from the table list (directory sorted by tag, data in the preferred
// order padded to four bytes, checksums and head.checkSumAdjustment). It is
// the one place where tables are added to or removed from a file.
#include <cstdint>
#include <memory>
#include <vector>

#include "outline/opentype/OTBuffer.h"

class TTF_FILE;
class OTF_FONT;

class OTF_TABLE
{
public:
    enum : int32_t { kStateParsed = 3, kStateRaw = 4 };

    OTF_TABLE() = default;
    OTF_TABLE(OTTAG t, OTF_FONT* font) : tag(t), owner(font) {}
    virtual ~OTF_TABLE() = default;
    OTF_TABLE(const OTF_TABLE&) = delete;
    OTF_TABLE& operator=(const OTF_TABLE&) = delete;

    // Null streams mean the owner's source (Read) or output (Write).
    virtual int32_t Read(TTF_FILE* stream);
    // Copies the raw bytes from the owner's source; the checksum is taken
    // from the bytes copied.
    virtual int32_t Write(TTF_FILE* output);
    virtual uint32_t GetSize() { return 0; }
    // Pads the memory stream to four bytes, sets the checksum from it and
    // writes length bytes of it.
    int32_t WriteFromBuffer(TTF_FILE* memory, TTF_FILE* output);
    void ClearEntry();

    OTTAG tag = 0;
    uint32_t offset = 0;
    uint32_t length = 0;
    uint32_t checksum = 0;
    int32_t state = 0;
    OTF_FONT* owner = nullptr;

protected:
    TTF_FILE* Destination(TTF_FILE* output) const;
};

// The head table, parsed at once when the directory is read.
class TABLE_HEAD : public OTF_TABLE
{
public:
    static constexpr uint32_t kSize = 54;
    using OTF_TABLE::OTF_TABLE;
    int32_t Read(TTF_FILE* stream) override;
    int32_t Write(TTF_FILE* output) override;
    uint32_t GetSize() override
    {
        if (state == kStateRaw)
            return length;
        length = kSize;
        return kSize;
    }

    uint32_t version = 0;
    uint32_t fontRevision = 0;
    uint32_t checkSumAdjustment = 0;
    uint32_t magicNumber = 0;
    uint16_t flags = 0;
    uint16_t unitsPerEm = 0;
    int64_t created = 0;
    int64_t modified = 0;
    int16_t xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    uint16_t macStyle = 0;
    uint16_t lowestRecPPEM = 0;
    int16_t fontDirectionHint = 0;
    int16_t indexToLocFormat = 0;
    int16_t glyphDataFormat = 0;
};

class OTF_FONT
{
public:
    OTF_FONT() = default;
    virtual ~OTF_FONT() = default;
    OTF_FONT(const OTF_FONT&) = delete;
    OTF_FONT& operator=(const OTF_FONT&) = delete;

    // The number of tables; throws OT_EXCEPTION -3 or -2.
    int32_t ReadDirectory();
    virtual std::unique_ptr<OTF_TABLE> CreateTable(OTTAG tag);
    // Index of the first table with the tag, -1 when none.
    int32_t FindTable(OTTAG tag) const;
    OTF_TABLE* GetTable(OTTAG tag) const;
    int32_t GetTableCount() const { return static_cast<int32_t>(tables.size()); }
    OTF_TABLE* GetTableAt(int32_t i) const { return tables[static_cast<size_t>(i)].get(); }
    // Appends a table the caller made (owned from then on).
    void AddTable(std::unique_ptr<OTF_TABLE> table);
    // Removes and deletes every table with the tag; answers how many went.
    int32_t RemoveTable(OTTAG tag);
    void SortTablesByTag();
    // Writes the whole file to the output stream (non-zero forces 'OTTO').
    // Throws -7 without an output stream and whatever a table throws.
    int32_t WriteFont(int32_t forceOpenType);
    // Sum of the lengths of the tables, each padded, with header and directory.
    uint64_t EstimateSize() const;

    TTF_FILE* source = nullptr;
    TTF_FILE* output = nullptr;
    int32_t fontOffset = 0;
    int32_t headAdjustmentPosition = -1;

private:
    std::vector<std::unique_ptr<OTF_TABLE>> tables;
};

// Directory order of two tables: their tags as big-endian numbers.
int32_t CompareTableTags(const OTF_TABLE& a, const OTF_TABLE& b);
// Rank of a tag in the preferred data order; unlisted tags rank last.
int32_t TableOrderRank(OTTAG tag);

// The sfnt in bytes without its embedded-bitmap tables (EBLC, EBSC, EBDT,
// bdat, bloc and bhed; bhed stays when the font has no head). False, with out
// untouched, when none is there or the bytes do not read as an sfnt.
bool StripBitmapTables(const std::vector<uint8_t>& in, std::vector<uint8_t>& out);
