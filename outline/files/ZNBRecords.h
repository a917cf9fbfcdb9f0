#pragma once
// Record keys of ZNB files shared by the writer and the reader, the text
// fields of the font information in file order, and the 400-byte form of a
// master's Type 1 hinting values.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "outline/engine/COMPONENT.h"
#include "outline/font/FONTINFO.h"
#include "outline/font/MASTERVALUES.h"
#include "outline/font/TTINFO.h"

namespace znb {

// File, font and block markers.
constexpr uint16_t kFileStart = 1;
constexpr uint16_t kFileEnd = 2;
constexpr uint16_t kFontStart = 4;
constexpr uint16_t kFontEnd = 5;
constexpr uint16_t kFileKind = 10;
constexpr uint16_t kFontInfo = 257;
constexpr uint16_t kFontInfoEnd = 513;
constexpr uint16_t kEncodings = 262;
constexpr uint16_t kSecondEncodings = 268;
constexpr uint16_t kEncodingsEnd = 518;
constexpr uint16_t kMasters = 271;
constexpr uint16_t kMastersEnd = 527;
constexpr uint16_t kGlyphValues = 272;
constexpr uint16_t kGlyphValuesEnd = 528;

// Encodings block.
constexpr uint16_t kSlotName = 1500;
constexpr uint16_t kSavedSlotName = 1501;
constexpr uint16_t kCodePageMode = 1502;

// Font information.
constexpr uint16_t kFontName = 1026;
constexpr uint16_t kMasterCount = 1503;
constexpr uint16_t kBlendWeights = 1517;
constexpr uint16_t kUniqueId = 1044;
constexpr uint16_t kFixedPitch = 1034;
constexpr uint16_t kWeightClass = 1048;
constexpr uint16_t kItalicAngle = 1029;
constexpr uint16_t kSlantAngle = 1047;
constexpr uint16_t kUnderlinePosition = 1030;
constexpr uint16_t kUnderlineThickness = 1031;
constexpr uint16_t kWindowsCharset = 1054;
constexpr uint16_t kPanose = 1118;
constexpr uint16_t kVendorId = 1121;
constexpr uint16_t kXuid = 1133;
constexpr uint16_t kXuidCount = 1134;
constexpr uint16_t kYear = 1132;
constexpr uint16_t kVersionMajor = 1130;
constexpr uint16_t kVersionMinor = 1131;
constexpr uint16_t kUnitsPerEm = 1135;
constexpr uint16_t kFondId = 1090;
constexpr uint16_t kExtraValue = 1093;
constexpr uint16_t kIntList = 1068;
constexpr uint16_t kBlueCounts = 1530; // to 1535
constexpr uint16_t kStyleFlags = 1267;
constexpr uint16_t kOptional1 = 1057;
constexpr uint16_t kOptional2 = 1058;
constexpr uint16_t kFamilyClass = 1060;
constexpr uint16_t kFamilyClassOld = 1055;
constexpr uint16_t kLastText = 1059;
constexpr uint16_t kControlValues = 1261; // 1262 pre-program, 1263 font program
constexpr uint16_t kTTValues = 1264;
constexpr uint16_t kTTTriples = 1271;
constexpr uint16_t kStemThresholds = 1268;
constexpr uint16_t kStemNames = 1269;
constexpr uint16_t kStemValue6 = 1524;
// The older two-value form of the stem thresholds.
constexpr uint16_t kStemThresholds2 = 1266;
// The older kind's stem snaps (32-bit reals), horizontal and vertical.
constexpr uint16_t kSnapStemsH = 1109;
constexpr uint16_t kSnapStemsV = 1110;
constexpr uint16_t kZones = 1255;
constexpr uint16_t kUnicodeRanges = 2021;
constexpr uint16_t kHintingValue = 2032;
constexpr uint16_t kNameRecords = 1138;
constexpr uint16_t kFontFlags = 2030;
constexpr uint16_t kKeyedBlock = 2014;
constexpr uint16_t kClassDefinition = 1277;
constexpr uint16_t kDefaultGlyph = 1066;
// TrueType values outside the tagged stream: the small vertical value, the
// ascender and the descender, then the four small values.
constexpr uint16_t kTTSmallVertical = 1270;
constexpr uint16_t kTTAscender = 1278;
constexpr uint16_t kTTDescender = 1279;
constexpr std::array<uint16_t, 4> kTTSmallValues = {1272, 1274, 1275, 1604};
constexpr uint16_t kZoneDeltas = 1273;
constexpr uint16_t kCmapEntries = 1141;
// The font's two note texts and its three stored byte blocks.
constexpr std::array<uint16_t, 2> kFontNotes = {2025, 2033};
constexpr std::array<uint16_t, 3> kFontBlocks = {2016, 2024, 2026};

// Multiple-master block.
constexpr uint16_t kAxisCount = 1513;
constexpr uint16_t kAxisName = 1514;
constexpr uint16_t kAxisMaps = 1523;
constexpr uint16_t kPointCounts = 1515;
constexpr uint16_t kAxisPoints = 1516;
constexpr uint16_t kMasterName = 1504;
constexpr uint16_t kMasterRecord = 1505;
constexpr uint16_t kInstances = 1247;
constexpr uint16_t kNamedInstances = 1254;
constexpr uint16_t kMasterHinting = 1536;

// Glyphs.
constexpr uint16_t kGlyph = 2001;
constexpr uint16_t kGlyphNodes = 2002;
constexpr uint16_t kGlyphAdvances = 2005;
constexpr uint16_t kEmptySlot = 2006;
constexpr uint16_t kGlyphImage = 2007;
constexpr uint16_t kGlyphPointLists = 2008;
constexpr uint16_t kGlyphFlags = 2010;
constexpr uint16_t kGlyphImageList = 2013;
constexpr uint16_t kGlyphNote1 = 2017;
// The glyph's two stored byte blocks, kept as they are.
constexpr std::array<uint16_t, 2> kGlyphBlocks = {2015, 2019};
constexpr uint16_t kGlyphMasterValues = 2023;
constexpr uint16_t kGlyphTrailing = 2027;
constexpr uint16_t kGlyphMark = 2012;
// The second layer: weights and nodes, master 0's advance, the others' advances.
constexpr uint16_t kGlyphLayer = 2009;
constexpr uint16_t kGlyphLayerAdvance = 2011;
constexpr uint16_t kGlyphLayerAdvances = 2028;
// Anchors: the main payload, the flags, the positions of every master.
constexpr uint16_t kGlyphAnchors = 2018;
constexpr uint16_t kGlyphAnchorFlags = 2020;
constexpr uint16_t kGlyphAnchorPositions = 2029;
// The font's own outline layer.
constexpr uint16_t kFontOutline = 1295;
// Grid-fitting ranges, the PCLT record and whether the font has one.
constexpr uint16_t kGaspRanges = 1265;
constexpr uint16_t kPclt = 1136;
constexpr uint16_t kPcltPresent = 2022;
// Font-level guidelines; their names follow in 1296.
constexpr uint16_t kFontGuides = 1294;
// The font's 18-byte design-space items, in the masters block.
constexpr uint16_t kAxisItems = 1252;
constexpr uint16_t kFontGuideCommands = 1296;
constexpr uint16_t kGlyphNote2 = 2034;
// The names and values of a glyph's guides.
constexpr uint16_t kGlyphGuideNames = 2031;
constexpr uint16_t kUnicodes16 = 1250;
constexpr uint16_t kUnicodes32 = 1253;
constexpr uint16_t kStagedGlyph = 1236;
constexpr uint16_t kSecondGlyph = 1239;
constexpr uint16_t kStagedEnd = 1231;
constexpr uint16_t kStagedName = 1232;
// Records of a staged glyph.
constexpr uint16_t kStagedMasters = 1235;
constexpr uint16_t kStagedWidths = 1237;
constexpr uint16_t kStagedNodeBuffer = 1238;
constexpr uint16_t kStagedHorizontalStems = 1242;
constexpr uint16_t kStagedVerticalStems = 1243;
constexpr uint16_t kStagedHorizontalGuides = 1244;
constexpr uint16_t kStagedVerticalGuides = 1245;
constexpr uint16_t kStagedAdvances = 1248;
constexpr uint16_t kStagedNodeCount = 1249;
constexpr uint16_t kStagedComponents = 1251;
constexpr uint16_t kStagedReplacement = 1520;
constexpr uint16_t kStagedHints = 2003;
constexpr uint16_t kStagedGuides = 2004;
// A record of the glyph values block: a glyph index, a key and one value
// per master.
constexpr uint16_t kGlyphValue = 1410;
constexpr uint16_t kFontParams = 1743;
constexpr uint16_t kFontParamsFlags = 1744;
constexpr uint16_t kFileInfo = 1742;

// Bytes of a 1250 record at most (64 values).
constexpr uint32_t kMaxUnicodes16Bytes = 128;
// Glyph names in a staged glyph.
constexpr uint32_t kMaxStagedName = 40;

using TextField = std::pair<uint16_t, std::string FONTINFO::*>;

// The text records of the extended font information, before and after the
// numeric records between them.
inline const std::array<TextField, 17>& TextFields()
{
    static const std::array<TextField, 17> fields = {{
        {1046, &FONTINFO::versionText},   {1038, &FONTINFO::notice},       {1025, &FONTINFO::fullName},
        {1027, &FONTINFO::familyName},    {1024, &FONTINFO::preferredFamily}, {1056, &FONTINFO::menuName},
        {1092, &FONTINFO::macName},       {1028, &FONTINFO::weightName},   {1065, &FONTINFO::widthName},
        {1069, &FONTINFO::license},       {1070, &FONTINFO::licenseUrl},   {1037, &FONTINFO::copyright},
        {1061, &FONTINFO::trademark},     {1062, &FONTINFO::designer},     {1063, &FONTINFO::designerUrl},
        {1064, &FONTINFO::vendorUrl},     {1039, &FONTINFO::manufacturer},
    }};
    return fields;
}

inline const std::array<TextField, 6>& LateTextFields()
{
    static const std::array<TextField, 6> fields = {{
        {1128, &FONTINFO::versionString},
        {1129, &FONTINFO::uniqueFontId},
        {1127, &FONTINFO::styleName},
        {1137, &FONTINFO::preferredStyle},
        {1139, &FONTINFO::compatibleFullName},
        {1140, &FONTINFO::sampleText},
    }};
    return fields;
}

// Little-endian values of a payload.
inline uint32_t ReadLE(const uint8_t* p, int bytes)
{
    uint32_t v = 0;
    for (int i = 0; i < bytes; ++i)
        v |= static_cast<uint32_t>(p[i]) << (8 * i);
    return v;
}

inline double ReadLEDouble(const uint8_t* p)
{
    uint64_t bits = 0;
    for (int i = 0; i < 8; ++i)
        bits |= static_cast<uint64_t>(p[i]) << (8 * i);
    double d = 0;
    std::memcpy(&d, &bits, 8);
    return d;
}

// A payload as text, up to its first zero and at most max bytes.
inline std::string PayloadText(const std::vector<uint8_t>& b, size_t max = SIZE_MAX)
{
    if (b.empty())
        return std::string();
    const char* p = reinterpret_cast<const char*>(b.data());
    return std::string(p, strnlen(p, std::min(b.size(), max)));
}

// A master's Type 1 hinting record as 400 little-endian bytes.
constexpr size_t kMasterValuesSize = 400;
std::vector<uint8_t> PackMasterValues(const MASTERVALUES& values);
// False unless the bytes are exactly 400.
bool UnpackMasterValues(const uint8_t* bytes, size_t n, MASTERVALUES& values);

// The TrueType stem records (thresholds in either form, widths and names,
// the sixth values) and the zones record into the TrueType values; false
// for a count the payload cannot hold.
bool DecodeStems(uint16_t key, const std::vector<uint8_t>& payload, TTINFO& tt);
bool DecodeZones(const std::vector<uint8_t>& payload, TTINFO& tt);
// Stem snaps of the older kind (32-bit reals): one stem each, of the rounded
// width, named "Y: %d" (horizontal) or "X: %d", appended; the widths too
// when asked. False for a payload of another size or a value not finite.
bool DecodeSnapStems(bool horizontal, const std::vector<uint8_t>& payload, std::vector<STEM>& stems, uint16_t units,
                     std::vector<int16_t>* widths);

// A component of master 0 as 24 bytes: x and y offset (int16), x and y
// scale (doubles), glyph index (int32).
constexpr size_t kComponentSize = 24;
void PackComponent(const COMPONENT& component, std::vector<uint8_t>& out);
// Every master of the component takes the stored offset and scales.
void UnpackComponent(const uint8_t* bytes, int32_t masters, COMPONENT& component);

} // namespace znb
