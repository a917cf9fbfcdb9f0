#pragma once
// The keys and operators the Type 1 reader recognises, by id (1 to 89; id 90
// is an empty entry that no token matches).
#include <cstdint>

enum Type1Key : int32_t
{
    kT1Private = 1, kT1FontInfo, kT1CharStrings, kT1FontMatrix, kT1Encoding, kT1BlueValues, kT1OtherBlues,
    kT1FamilyBlues, kT1FamilyOtherBlues, kT1BlueScale, kT1BlueShift, kT1BlueFuzz, kT1StdHW, kT1StdVW,
    kT1StemSnapH, kT1StemSnapV, kT1ForceBold, kT1LanguageGroup, kT1RndStemUp, kT1LenIV, kT1MinFeature,
    kT1Password, kT1ExpansionFactor, kT1UniqueID, kT1OtherSubrs, kT1Subrs, kT1Erode, kT1RD, kT1ND, kT1NP,
    kT1DashBar, kT1BarDash, kT1Bar, kT1FontBBox, kT1Version, kT1ItalicAngle, kT1Notice, kT1FullName,
    kT1FamilyName, kT1Weight, kT1IsFixedPitch, kT1UnderlinePosition, kT1UnderlineThickness, kT1PaintType,
    kT1FontName, kT1End, kT1Eexec, kT1Def, kT1BlendDesignPositions, kT1BlendDesignMap, kT1BlendAxisTypes,
    kT1WeightVector, kT1Blend, kT1ForceBoldThreshold, kT1CDevProc, kT1CIDCount, kT1CIDFontName,
    kT1CIDFontType, kT1CIDFontVersion, kT1CIDMapOffset, kT1CIDSystemInfo, kT1Registry, kT1Ordering,
    kT1Supplement, kT1FDArray, kT1FDBytes, kT1GDBytes, kT1UIDBase, kT1XUID, kT1StartData, kT1BeginData,
    kT1BeginFontDict, kT1Binary, kT1EndFontDict, kT1BeginPrivateDict, kT1EndPrivateDict, kT1SubrMapOffset,
    kT1SDBytes, kT1SubrCount, kT1Copyright, kT1Put, kT1Currentdict, kT1Dict, kT1Begin, kT1FontType, kT1Dup,
    kT1Closefile, kT1MorvanetSeac, kT1FSType,
};

constexpr int32_t kType1KeyCount = 90;

// Writes the keys in id order (done once before main runs).
void FillType1KeyTable();
// Sorts the table for look-up; later calls change nothing.
void InitType1KeyTable();
// The id of the key equal to the token (exact, case-sensitive), 0 for none.
int32_t FindType1Key(const char* token);
// The text of a key by id ("" outside 1 to 90).
const char* Type1KeyText(int32_t id);
