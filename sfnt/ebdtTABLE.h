/*
 * Models embedded bitmaps as a tree of TTObject children: an ebdtTABLE holds TTBitmapTable
 * strikes, and a strike holds TTBitglyphTable glyphs. The typed getters cast the generic child and
 * give null for a child of another type. BuildStrike pairs a strike with a size record of the
 * location table, so the images are described by an eblcTABLE. bdatTABLE reuses ebdtTABLE and
 * changes the tag, the type name and the AppleForm answer. ebscTABLE keeps its scale records as
 * children too, while bhedTABLE is a flat set of fields.
 */
#pragma once
// Embedded-bitmap data ('EBDT', Apple 'bdat'), scaling ('EBSC') and the Apple
// bitmap font header ('bhed').
#include "sfnt/TTF_TABLE.h"
#include "sfnt/TTF_FILE.h"
#include "sfnt/headTABLE.h"

#include <memory>
#include <vector>

class eblcTABLE;
class TTbitmapSizeTable;

class TTBitglyphTable : public TTObject {
public:
    // An image needs its three dimensions and some pixel bytes. A glyph with metrics but no bitmap
    // counts as having none.
    bool HasImage() const { return rowBytes && height && width && !bitmap.empty(); }
    void SetSmallMetrics(const uint8_t m[5]);
    void CopyByteAlignedRows(const uint8_t* source, uint64_t sourceSize, uint8_t depthCode);
    void UnpackBitAlignedRows(const uint8_t* source, uint64_t sourceSize, uint8_t depthCode);
    uint32_t GetImageSize(bool byteAligned) const;
    // Shifting the width by depthCode gives the bits in a row, which are rounded up to 16-bit
    // words. Width 9 at code 0 is 9 bits, (9 + 15) / 16 = 1 word, 2 bytes; width 10 at code 3 is
    // 80 bits, 5 words, 10 bytes.
    static uint16_t RowBytes(uint16_t width, uint8_t depthCode)
    {
        return static_cast<uint16_t>((((static_cast<uint32_t>(width) << depthCode) + 15) / 16) * 2);
    }

    uint16_t glyphID = 0, rowBytes = 0, height = 0, width = 0;
    uint16_t advance = 0;
    int16_t bearingX = 0, bottom = 0;
    std::vector<uint8_t> bitmap;
    uint8_t depthCode = 0;
};

class TTBitmapTable : public TTObject {
public:
    TTBitglyphTable* GetGlyph(int32_t i) const { return dynamic_cast<TTBitglyphTable*>(GetChild(i)); }
    void PutGlyph(TTBitglyphTable* glyph);
    void SortGlyphs();
    void TrimEmptySlots();
    TTBitglyphTable* FindGlyph(uint16_t glyphID) const;
    // Turns bits per pixel into the shift that RowBytes takes, so 8 bits give 3. Depth 1 gives 0,
    // and so does a value not listed here.
    uint8_t DepthCode() const { return bitDepth == 2 ? 1 : bitDepth == 4 ? 2 : bitDepth == 8 ? 3 : 0; }

    uint8_t ppem = 0, bitDepth = 1;
    int16_t ascender = 0, descender = 0;
    uint8_t hori[12] = {};
};

class ebdtTABLE : public TTF_TABLE {
public:
    ebdtTABLE(TTObject* owner, uint32_t length, uint32_t checkSum, uint32_t offset, uint32_t tag = TTTag("EBDT"));
    const char* GetTypeName() const override { return "type_ebdtTABLE"; }
    void Read() override;
    void Write() override;
    void SetModified() override;
    void SortStrikes();
    TTBitmapTable* FindStrike(uint8_t ppem, uint8_t bitDepth) const;
    TTBitmapTable* GetStrike(int32_t i) const { return dynamic_cast<TTBitmapTable*>(GetChild(i)); }
    void PutGlyph(TTBitglyphTable* glyph, uint8_t ppem, uint8_t bitDepth);

    uint32_t version = 0x00020000;

protected:
    // The switch between the two table forms; bdatTABLE answers true.
    virtual bool AppleForm() const { return false; }
    eblcTABLE* LocationTable() const;
    bool BuildStrike(TTBitmapTable* strike, TTbitmapSizeTable* record, uint16_t numGlyphs);
    std::unique_ptr<TTF_FILE_RAM> work;
};

class bdatTABLE : public ebdtTABLE {
public:
    bdatTABLE(TTObject* owner, uint32_t length, uint32_t checkSum, uint32_t offset)
        : ebdtTABLE(owner, length, checkSum, offset, TTTag("bdat"))
    {
    }
    const char* GetTypeName() const override { return "type_bdatTABLE"; }

protected:
    bool AppleForm() const override { return true; }
};

class TTbitmapScaleTable : public TTObject {
public:
    uint8_t hori[12] = {}, vert[12] = {};
    uint8_t ppemX = 0, ppemY = 0, substitutePpemX = 0, substitutePpemY = 0;
};

class ebscTABLE : public TTF_TABLE {
public:
    ebscTABLE(TTObject* owner, uint32_t length, uint32_t checkSum, uint32_t offset)
        : TTF_TABLE(TTTag("EBSC"), owner, length, checkSum, offset)
    {
    }
    const char* GetTypeName() const override { return "type_ebscTABLE"; }
    void Read() override;
    void Write() override;
    void SetModified() override;
    TTbitmapScaleTable* GetScale(int32_t i) const { return dynamic_cast<TTbitmapScaleTable*>(GetChild(i)); }

    uint32_t version = 0x00020000;
};

class bhedTABLE : public TTF_TABLE {
public:
    bhedTABLE(TTObject* owner, uint32_t length, uint32_t checkSum, uint32_t offset)
        : TTF_TABLE(TTTag("bhed"), owner, length, checkSum, offset)
    {
    }
    const char* GetTypeName() const override { return "type_bhedTABLE"; }
    void Read() override;
    void Write() override;
    void SetModified() override;
    void UpdateBounds();
    void FixChecksumAdjustment();
    static int64_t DateToTime(const SfntDate& date);
    static void TimeToDate(SfntDate& date, int64_t time);
    // The leading :: picks the global function. Without it the name would find this member, and
    // the call would recurse without end.
    static const char* GetDirectionHintName(int hint) { return ::GetDirectionHintName(hint); }

    uint32_t version = 0, fontRevision = 0, checkSumAdjustment = 0, magicNumber = 0;
    uint16_t flags = 0, unitsPerEm = 0;
    SfntDate created, modified;
    int16_t xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    uint16_t macStyle = 0, lowestRecPPEM = 0;
    int16_t fontDirectionHint = 0, indexToLocFormat = 0, glyphDataFormat = 0;
};
