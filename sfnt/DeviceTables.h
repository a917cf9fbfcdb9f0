/*
 * Declares the in-memory form of the tables that serve hinting and output devices. Each class
 * hands TTF_TABLE a tag with the length, checksum and offset from the font's directory;
 * TTF::MakeTable creates the objects, TTF::LoadTableAt has them read later, and TTF::WriteFont has
 * them written. gasp, hdmx and VDMX own vectors and override Clone and CopyFrom, while the others
 * inherit both. hdmx also has to follow changes in the glyph list, which TTF reports to it.
 */
#pragma once
// Instruction tables carried as raw data (cvt, fpgm, prep) and the device and
// hinting tables parsed into fields (gasp, hdmx, LTSH, PCLT, VDMX).
#include "sfnt/TTF_TABLE.h"

#include <vector>

class TTGLYPH;

class cvtTABLE : public TTF_TABLE {
public:
    cvtTABLE(TTObject* owner, uint32_t length, uint32_t checkSum, uint32_t offset)
        : TTF_TABLE(TTTag("cvt "), owner, length, checkSum, offset)
    {
    }
    const char* GetTypeName() const override { return "type_cvtTABLE"; }
    void Read() override;
    void Write() override;
    int16_t GetValue(uint32_t i) const;
};

class fpgmTABLE : public TTF_TABLE {
public:
    // The tag is a parameter so that prepTABLE can reuse this class; code that creates a plain
    // fpgm table leaves it at the default.
    fpgmTABLE(TTObject* owner, uint32_t length, uint32_t checkSum, uint32_t offset, uint32_t tag = TTTag("fpgm"))
        : TTF_TABLE(tag, owner, length, checkSum, offset)
    {
    }
    const char* GetTypeName() const override { return "type_fpgmTABLE"; }
    void Read() override;
    void Write() override;
};

// Differs from fpgm in tag and type name only. It inherits Read and Write, so a change to how fpgm
// is read or written changes prep as well.
class prepTABLE : public fpgmTABLE {
public:
    prepTABLE(TTObject* owner, uint32_t length, uint32_t checkSum, uint32_t offset)
        : fpgmTABLE(owner, length, checkSum, offset, TTTag("prep"))
    {
    }
    const char* GetTypeName() const override { return "type_prepTABLE"; }
};

struct TTGaspRange {
    // A range reaches up to and including rangeMaxPPEM and starts just above the range before it,
    // so the order of the ranges carries meaning.
    uint16_t rangeMaxPPEM = 0, rangeGaspBehavior = 0;
};

class gaspTABLE : public TTF_TABLE {
public:
    gaspTABLE(TTObject* owner, uint32_t length, uint32_t checkSum, uint32_t offset)
        : TTF_TABLE(TTTag("gasp"), owner, length, checkSum, offset)
    {
    }
    const char* GetTypeName() const override { return "type_gaspTABLE"; }
    TTObject* Clone() const override;
    void CopyFrom(const TTObject& other) override;
    void Read() override;
    void Write() override;
    void SetModified() override;

    uint16_t version = 0, numRanges = 0;
    std::vector<TTGaspRange> ranges;
};

struct TTDeviceRecord {
    uint8_t pixelSize = 0, maxWidth = 0;
    // Widths in glyph order, one byte each, so a width above 255 pixels has no place here.
    std::vector<uint8_t> widths;
};

class hdmxTABLE : public TTF_TABLE {
public:
    hdmxTABLE(TTObject* owner, uint32_t length, uint32_t checkSum, uint32_t offset)
        : TTF_TABLE(TTTag("hdmx"), owner, length, checkSum, offset)
    {
    }
    const char* GetTypeName() const override { return "type_hdmxTABLE"; }
    TTObject* Clone() const override;
    void CopyFrom(const TTObject& other) override;
    void Read() override;
    void Write() override;
    void SetModified() override;
    void AddGlyph(const TTGLYPH* glyph);
    // TTF::RemoveGlyphs calls this before glyf drops the glyphs, so the indices still follow the
    // old numbering.
    void RemoveGlyphs(uint16_t first, uint16_t last);

    uint16_t version = 0;
    int16_t numRecords = 0;
    uint32_t sizeDeviceRecord = 0;
    std::vector<TTDeviceRecord> records;
};

class ltshTABLE : public TTF_TABLE {
public:
    ltshTABLE(TTObject* owner, uint32_t length, uint32_t checkSum, uint32_t offset)
        : TTF_TABLE(TTTag("LTSH"), owner, length, checkSum, offset)
    {
    }
    const char* GetTypeName() const override { return "type_ltshTABLE"; }
    void Read() override;
    void Write() override;
    void SetModified() override;

    uint16_t version = 0;
};

class pcltTABLE : public TTF_TABLE {
public:
    pcltTABLE(TTObject* owner, uint32_t length, uint32_t checkSum, uint32_t offset)
        : TTF_TABLE(TTTag("PCLT"), owner, length, checkSum, offset)
    {
    }
    const char* GetTypeName() const override { return "type_pcltTABLE"; }
    void Read() override;
    void Write() override;
    void SetModified() override;

    uint32_t version = 0, fontNumber = 0;
    uint16_t pitch = 0, xHeight = 0, style = 0, typeFamily = 0, capHeight = 0, symbolSet = 0;
    // Fixed-size byte fields of the format; a name that fills its field has no terminating zero,
    // so use the field's size rather than treating it as a C string.
    uint8_t typeface[16] = {};
    uint8_t characterComplement[8] = {};
    uint8_t fileName[6] = {};
    int8_t strokeWeight = 0, widthType = 0;
    uint8_t serifStyle = 0, reserved = 0;
};

struct TTVdmxRatio {
    uint8_t bCharSet = 0, xRatio = 0, yStartRatio = 0, yEndRatio = 0;
    uint16_t offset = 0;
    // The value -1 lies outside the indices of vdmxTABLE::groups and so stands apart from a link
    // to group 0.
    int16_t groupIndex = -1;
};
struct TTVdmxEntry {
    uint16_t yPelHeight = 0;
    int16_t yMax = 0, yMin = 0;
};
struct TTVdmxGroup {
    uint16_t recs = 0;
    uint8_t startsz = 0, endsz = 0;
    std::vector<TTVdmxEntry> entries;
};

class vdmxTABLE : public TTF_TABLE {
public:
    vdmxTABLE(TTObject* owner, uint32_t length, uint32_t checkSum, uint32_t offset)
        : TTF_TABLE(TTTag("VDMX"), owner, length, checkSum, offset)
    {
    }
    const char* GetTypeName() const override { return "type_vdmxTABLE"; }
    TTObject* Clone() const override;
    void CopyFrom(const TTObject& other) override;
    void Read() override;
    void Write() override;
    void SetModified() override;

    uint16_t version = 0, numRecs = 0, numRatios = 0;
    std::vector<TTVdmxRatio> ratios;
    std::vector<TTVdmxGroup> groups;
};
