#pragma once
// The TrueType side of an outline font: font-wide stems and alignment zones,
// zone deltas, sfnt name records and character-map entries, the hinting
// programs and the head and OS/2 values; the small records kept in its lists,
// the tagged stream of its values and the 1904-based sfnt dates.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct BYTESTREAM;

struct STEM
{
    std::array<int16_t, 5> thresholds{}; // smallest ppem drawing the stem k + 2 pixels wide
    int16_t flags = 0;
    std::string name;                    // at most 63 characters
    int16_t width = 0;

    STEM() = default;
    STEM(int16_t width, uint16_t unitsPerEm);
    // Stores the width; only thresholds that are 0 are recomputed.
    void SetWidth(int16_t width, uint16_t unitsPerEm);
    void Clear() { *this = STEM(); }
    int32_t Equals(const STEM& other) const;
};

struct ZONE
{
    int16_t position = 0;
    int16_t width = 0;
    std::string name;

    void Clear() { *this = ZONE(); }
    void Set(int16_t bottom, int16_t top);
    int32_t SameSpan(const ZONE& other) const;
    int32_t Equals(const ZONE& other) const { return SameSpan(other) && name == other.name; }
    int32_t IsExactly(const ZONE& other) const { return position == other.position && width == other.width; }
    int32_t Less(const ZONE& other) const;
    int32_t Greater(const ZONE& other) const;
    int32_t Covers(int16_t x, int16_t y) const { return x >= position && y >= width; }
};

struct ZONEDELTA
{
    int16_t zone = -1; // bottom zones first, then top zones
    int16_t ppem = 0;
    int16_t delta = 0; // eighths of a pixel

    void Reset() { *this = ZONEDELTA(); }
    void Set(int16_t z, int16_t p, int16_t d)
    {
        zone = z;
        ppem = p;
        delta = d;
    }
};
// 1 when a sorts after b (zone index, then ppem).
int32_t CompareZoneDeltas(const ZONEDELTA& a, const ZONEDELTA& b);

struct NAMERECORD
{
    int16_t nameId = 0;
    int16_t platformId = 3;
    int16_t encodingId = 1;
    int16_t languageId = 1033;
    std::vector<uint16_t> text;

    int32_t Matches(int32_t platform, int32_t encoding, int32_t language, int32_t id) const;
    int32_t Equals(const NAMERECORD& other) const;
    // The escaped forms: characters below 128 but the backslash stand for
    // themselves, others are "\XXXX" ("\XX" of the low byte on platform 1).
    void SetText(const uint16_t* escaped);
    void SetTextFromBytes(const char* escaped);
    void GetText(uint16_t* buffer, int32_t capacity) const;
    int32_t GetEscapedText(char* buffer, int32_t size) const;
    int32_t AppendEscaped(std::string* text, uint16_t character, int32_t write) const;
};

struct CMAPENTRY
{
    int16_t value = 0;
    int16_t platformId = 3;
    int16_t encodingId = 1;
    int16_t languageId = 1033;
    int16_t format = 4;
    int32_t kind = 0; // 0 glyph Unicode values, 1 a named encoding, 2 the font window's order
    std::string encodingName;

    int32_t Matches(int32_t platform, int32_t encoding, int32_t language, int32_t sourceKind) const;
    int32_t Equals(const CMAPENTRY& other) const;
    void GetCaption(char* buffer, int32_t size) const;
};

struct TABLEDATA
{
    int32_t tag = 0;
    std::vector<uint8_t> data;
    int32_t flags = 0;

    void Init(const uint8_t* bytes, int32_t size);
    // Key 0, no bytes, flags 0.
    void Clear();
    int32_t Equals(const TABLEDATA& other) const { return tag == other.tag && flags == other.flags && data == other.data; }
};
// The font files call the record a keyed byte block.
using KEYEDBLOCK = TABLEDATA;

// Design coordinates (one per axis) and a name of up to 31 characters.
struct VALUESET
{
    std::array<double, 4> values{};
    std::string name;

    int32_t Write(BYTESTREAM& stream) const;
    int32_t Read(BYTESTREAM& stream);
    // The four coordinates from 32 bytes of little-endian doubles; no name.
    void FromCoordinates(const uint8_t* bytes);
};
// The font files call the record a named-instance item.
using ITEM64 = VALUESET;

// sfnt dates: seconds since 1904-01-01 UTC, in 64 bits.
int64_t MacTimeOffset();
int64_t MacTimeFromClock();
int64_t MacTimeFromClockSeconds(int64_t seconds);
int64_t ClockFromMacTime(int64_t macTime);

class TTINFO
{
public:
    static constexpr int32_t kMaxTriples = 65535;

    TTINFO() { SetDefaults(2048); }

    void SetDefaults(uint16_t unitsPerEm);
    // A copy of the groups of the other record that flags select (1 stems,
    // zones and deltas; 2 programs; 4 name records; 8 character-map entries;
    // 0x10 pixel sizes; 0x20 triples; 0x40 the int32 list; 0x80 the OS/2
    // sizes and hhea metrics; 0x100 dates, ranges, flags, macStyle and
    // units); the rest the defaults
    // for 2048 units per em.
    void CopyFrom(const TTINFO& other, int32_t flags);
    // Sets the record of those four ids to the escaped text; answers its index.
    int32_t SetNameRecord(int16_t platform, int16_t encoding, int16_t language, int16_t nameId, const char* text);
    int32_t SetUnitsPerEm(uint16_t units);
    void RescaleAndResetHinting(uint16_t units);
    int32_t HasHinting() const;
    int32_t AdoptHinting(const TTINFO* other);
    int32_t Equals(const TTINFO& other) const;
    int32_t FindNameRecord(int32_t platform, int32_t encoding, int32_t language, int32_t nameId) const;
    void SortZoneDeltas();
    void UnifyStemThresholds();
    int32_t FindZoneDelta(int16_t zone, int16_t ppem) const;
    // Delta 0 removes an entry; a new non-zero delta is appended.
    void SetZoneDelta(int16_t zone, int16_t ppem, int16_t delta);
    void Clear();

    // The tagged stream of the scalar values; 1 when the stream did not run
    // past its end. Reading stops at the end tag, an unknown tag or the end.
    int32_t WriteValues(BYTESTREAM& stream) const;
    int32_t ReadValues(BYTESTREAM& stream);
    int32_t WriteTriples(BYTESTREAM& stream) const;
    int32_t ReadTriples(BYTESTREAM& stream);

    std::vector<STEM> horizontalStems;
    std::vector<STEM> verticalStems;
    std::vector<ZONE> topZones;
    std::vector<ZONE> bottomZones;
    std::vector<NAMERECORD> nameRecords;
    std::vector<CMAPENTRY> cmapEntries;
    std::vector<ZONEDELTA> zoneDeltas;
    std::array<std::vector<uint8_t>, 3> programs; // font program, pre-program, control values
    // Grid-fitting ranges (gasp): largest ppem and behaviour flags each.
    struct GASPRANGE
    {
        uint16_t maxPpem = 0;
        uint16_t behavior = 0;
        bool operator==(const GASPRANGE&) const = default;
    };
    std::vector<GASPRANGE> gaspRanges;
    std::array<int32_t, 6> hintingLimits{};
    int32_t ttFlags = 0x20000;
    uint16_t unitsPerEm = 2048;
    uint16_t extraFlags = 0;
    std::array<int16_t, 4> smallValues{68, 48, 0, 255};
    int16_t smallVertical = 0;
    // hhea ascender, descender and line gap.
    int16_t ascender = 0;
    int16_t descender = 0;
    int16_t lineGap = 0;
    uint16_t macStyle = 0; // head macStyle: bit 0 bold, bit 1 italic
    int32_t lowestRecPpem = 9;
    int32_t fontDirectionHint = 2;
    int64_t created = 0;
    uint16_t weightClass = 400;
    uint16_t widthClass = 5;
    int32_t fsType = 0;
    // ySubscriptXSize .. yStrikeoutPosition, then sFamilyClass.
    std::array<int32_t, 11> os2{};
    std::array<int32_t, 2> codePageRanges{};
    std::array<uint8_t, 16> unicodeRanges{};
    std::array<uint8_t, 10> panose{};
    int32_t typoAscender = 0;
    int32_t typoDescender = 0;
    int32_t typoLineGap = 0;
    int32_t scaledValue = 0;
    uint16_t extraValue = 0;
    uint16_t winAscent = 0;
    uint16_t winDescent = 0;
    std::vector<int32_t> intList;
    std::vector<uint8_t> pixelSizes;
    std::vector<uint8_t> pixelSizesCopy;
    std::vector<std::array<int16_t, 3>> triples;
};

// 16.16 fixed point: the integer part shifted plus the rounded fraction.
int32_t FixedFromDouble(double x);
// The smallest |value - x| over the values; 65536 for none.
int32_t NearestDistance(const int32_t* values, int32_t count, int32_t x);
// The magnitude of a 16-bit value (32768 for -32768).
int32_t AbsShort(int16_t v);
