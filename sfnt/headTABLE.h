/*
 * Declares seven table classes that share one pattern: the constructor hands its four-letter tag
 * to TTF_TABLE, and Read and Write are overridden so that a table can be handled through the base
 * class. The four header-like classes keep their values in public fields, which start at zero, and
 * add an Update method and a SetModified override. The hmtx, vmtx and loca classes declare no
 * fields of their own. Dates are held as two 32-bit halves and turned into a signed 64-bit time by
 * the free functions.
 */
#pragma once
// Font header and metrics tables: head, hhea, vhea, maxp, hmtx, vmtx, loca,
// and the sfnt date helpers over a clock that tests can set.
#include "sfnt/TTF_TABLE.h"

#include <cstdint>
#include <optional>

// The 66 years hold 17 leap days, so 24,107 days of 86,400 seconds. Adding a present-day Unix time
// overflows a signed 32-bit integer, so sums with it need 64 bits.
constexpr uint32_t kMacEpochOffset = 2082844800u; // seconds from 1904-01-01 to 1970-01-01, UTC

// The clock of sfnt dates: the system's UTC time unless a test fixes it.
struct SfntClock {
    static int64_t Now();
    // The optional keeps a fixed time of 0 distinct from no fixed time.
    static void Set(std::optional<int64_t> fixedSeconds);
};

// Stands for the 64-bit value high * 2^32 + low; high stays 0 for dates before 2040.
struct SfntDate {
    uint32_t high = 0;
    uint32_t low = 0;
    // Zero is also what a date never set holds, though as a time it would mean the start of 1904.
    bool IsZero() const { return high == 0 && low == 0; }
};

uint32_t GetMacEpochOffset();
int64_t SfntDateToTime(const SfntDate& date);
void SetSfntDateNow(SfntDate& date);
const char* GetDirectionHintName(int hint);

class headTABLE : public TTF_TABLE {
public:
    headTABLE(TTObject* owner, uint32_t length, uint32_t checkSum, uint32_t offset)
        : TTF_TABLE(TTTag("head"), owner, length, checkSum, offset)
    {
    }
    const char* GetTypeName() const override { return "type_headTABLE"; }
    void Read() override;
    void Write() override;
    void SetModified() override;
    void UpdateBounds();

    uint32_t version = 0, fontRevision = 0, checkSumAdjustment = 0, magicNumber = 0;
    uint16_t flags = 0, unitsPerEm = 0;
    SfntDate created, modified;
    int16_t xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    uint16_t macStyle = 0, lowestRecPPEM = 0;
    // An indexToLocFormat of 0 means that loca holds 16-bit halved offsets, 1 that it holds 32-bit
    // ones, so loca cannot be decoded without it.
    int16_t fontDirectionHint = 0, indexToLocFormat = 0, glyphDataFormat = 0;

    // False when the table read ended before indexToLocFormat.
    bool HoldsLocaFormat() const { return locaFormatHeld; }

private:
    // Kept apart from the field because 0 is itself a valid indexToLocFormat and so cannot signal
    // a missing one. It starts true, so a table that was never read counts as holding the format.
    bool locaFormatHeld = true;
};

class hheaTABLE : public TTF_TABLE {
public:
    hheaTABLE(TTObject* owner, uint32_t length, uint32_t checkSum, uint32_t offset)
        : TTF_TABLE(TTTag("hhea"), owner, length, checkSum, offset)
    {
    }
    const char* GetTypeName() const override { return "type_hheaTABLE"; }
    void Read() override;
    void Write() override;
    void SetModified() override;
    void UpdateMetrics();

    uint32_t version = 0;
    int16_t ascender = 0, descender = 0, lineGap = 0;
    uint16_t advanceWidthMax = 0;
    int16_t minLeftSideBearing = 0, minRightSideBearing = 0, xMaxExtent = 0, caretSlopeRise = 0, caretSlopeRun = 0,
            caretOffset = 0;
    int16_t reserved[4] = {};
    int16_t metricDataFormat = 0;
    // The hmtx table has this many advance and bearing pairs, then bare bearings for the remaining
    // glyphs: 100 glyphs with 98 here take 98 * 4 + 2 * 2 = 396 bytes.
    uint16_t numberOfHMetrics = 0;
};

class vheaTABLE : public TTF_TABLE {
public:
    vheaTABLE(TTObject* owner, uint32_t length, uint32_t checkSum, uint32_t offset)
        : TTF_TABLE(TTTag("vhea"), owner, length, checkSum, offset)
    {
    }
    const char* GetTypeName() const override { return "type_vheaTABLE"; }
    void Read() override;
    void Write() override;
    void SetModified() override;
    void UpdateMetrics();

    uint32_t version = 0;
    int16_t vertTypoAscender = 0, vertTypoDescender = 0, vertTypoLineGap = 0;
    uint16_t advanceHeightMax = 0;
    int16_t minTopSideBearing = 0, minBottomSideBearing = 0, yMaxExtent = 0, caretSlopeRise = 0, caretSlopeRun = 0,
            caretOffset = 0;
    int16_t reserved[4] = {};
    int16_t metricDataFormat = 0;
    // Splits vmtx into full entries and bare bearings, as numberOfHMetrics does for hmtx.
    uint16_t numOfLongVerMetrics = 0;
};

class maxpTABLE : public TTF_TABLE {
public:
    maxpTABLE(TTObject* owner, uint32_t length, uint32_t checkSum, uint32_t offset)
        : TTF_TABLE(TTTag("maxp"), owner, length, checkSum, offset)
    {
    }
    const char* GetTypeName() const override { return "type_maxpTABLE"; }
    void Read() override;
    void Write() override;
    void SetModified() override;
    void UpdateLimits();

    uint32_t version = 0;
    uint16_t numGlyphs = 0, maxPoints = 0, maxContours = 0, maxCompositePoints = 0, maxCompositeContours = 0,
             maxZones = 0, maxTwilightPoints = 0, maxStorage = 0, maxFunctionDefs = 0, maxInstructionDefs = 0,
             maxStackElements = 0, maxSizeOfInstructions = 0, maxComponentElements = 0, maxComponentDepth = 0;
};

class hmtxTABLE : public TTF_TABLE {
public:
    hmtxTABLE(TTObject* owner, uint32_t length, uint32_t checkSum, uint32_t offset)
        : TTF_TABLE(TTTag("hmtx"), owner, length, checkSum, offset)
    {
    }
    const char* GetTypeName() const override { return "type_hmtxTABLE"; }
    void Read() override;
    void Write() override;
};

class vmtxTABLE : public TTF_TABLE {
public:
    vmtxTABLE(TTObject* owner, uint32_t length, uint32_t checkSum, uint32_t offset)
        : TTF_TABLE(TTTag("vmtx"), owner, length, checkSum, offset)
    {
    }
    const char* GetTypeName() const override { return "type_vmtxTABLE"; }
    void Read() override;
    void Write() override;
};

class locaTABLE : public TTF_TABLE {
public:
    locaTABLE(TTObject* owner, uint32_t length, uint32_t checkSum, uint32_t offset)
        : TTF_TABLE(TTTag("loca"), owner, length, checkSum, offset)
    {
    }
    const char* GetTypeName() const override { return "type_locaTABLE"; }
    void Read() override;
    void Write() override;
};
