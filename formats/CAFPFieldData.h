/*
 * Declares the in-memory form of AFP structured fields, with numbers in host order and text, once
 * converted, in Latin-1. The records share the base CAFPFieldData, so that factories can return
 * one pointer type and CAFPResource can sort them into typed slots. The (stream, length)
 * constructors serve reading; the default constructors give preset values that CAFPResource fills
 * in before calling Write. A CPI record is complete only after Resolve, which needs a length from
 * the CPC record.
 */
#pragma once
// The records of AFP structured fields: one class per field kind, each made
// with its defaults or parsed from a field's data, and written back.
#include <cstdint>
#include <vector>

#include "formats/AFPField.h"

class LStream;

// Records are handled through pointers to this base, so copying is disabled: it would cut off the
// derived part.
class CAFPFieldData
{
public:
    CAFPFieldData() = default;
    CAFPFieldData(const CAFPFieldData&) = delete;
    CAFPFieldData& operator=(const CAFPFieldData&) = delete;
    // Must be virtual, since records are deleted through a base pointer.
    virtual ~CAFPFieldData() = default;
    // The empty body lets a record without a written form pass through the same writer as the
    // others; it adds no data.
    virtual void Write(LStream&) const {}
};

// BCF, ECF, ECP and EFN: a name; BCP and BFN: a name and triplets.
class CAFPFieldNamed : public CAFPFieldData
{
public:
    CAFPFieldNamed() = default;
    CAFPFieldNamed(LStream& stream, int32_t length, bool withTriplets);
    void Write(LStream& stream) const override;
    uint8_t mName[8] = {};
    std::vector<SAFPTriplet> mTriplets;
};

// Makes a distinct type for each field kind although the contents are the same, because
// CAFPResource checks with dynamic_cast that a record fits its slot. An alias would let a BCF
// record pass for an ECF.
#define PM_AFP_NAMED(Name, Triplets)                                                                                \
    class Name : public CAFPFieldNamed                                                                              \
    {                                                                                                               \
    public:                                                                                                         \
        Name() = default;                                                                                           \
        Name(LStream& stream, int32_t length) : CAFPFieldNamed(stream, length, Triplets) {}                        \
    };
PM_AFP_NAMED(CAFPFieldBCF, false)
PM_AFP_NAMED(CAFPFieldECF, false)
PM_AFP_NAMED(CAFPFieldECP, false)
PM_AFP_NAMED(CAFPFieldEFN, false)
PM_AFP_NAMED(CAFPFieldBCP, true)
PM_AFP_NAMED(CAFPFieldBFN, true)
#undef PM_AFP_NAMED

class CAFPFieldCFC : public CAFPFieldData
{
public:
    CAFPFieldCFC() = default;
    CAFPFieldCFC(LStream& stream, int32_t length);
    void Write(LStream& stream) const override;
    // Equals the bytes CAFPFieldCFI reads and writes.
    uint8_t mCFIGroupLength = 25;
    uint8_t mRetired = 1;
};

class CAFPFieldCFI : public CAFPFieldData
{
public:
    CAFPFieldCFI();
    CAFPFieldCFI(LStream& stream, int32_t length);
    void Write(LStream& stream) const override;
    // Has no initial value here; both constructors are responsible for filling the two names.
    uint8_t mCharacterSetName[8];
    uint8_t mCodePageName[8];
    uint16_t mVerticalSize = 0;
    uint16_t mHorizontalScale = 0;
    uint8_t mReserved1 = 0;
    uint8_t mReserved2[3] = {};
    uint8_t mSection = 0;
};

class CAFPFieldCPC : public CAFPFieldData
{
public:
    CAFPFieldCPC() = default;
    CAFPFieldCPC(LStream& stream, int32_t length);
    void Write(LStream& stream) const override;
    uint8_t mDefaultGcgid[8] = {};
    uint8_t mDefaultUseFlags = 0;
    // Agrees with the default mGroupLength of CAFPFieldCPI.
    uint8_t mCPIGroupLength = 10;
    uint8_t mSpaceSection = 0;
    // 0x40 is the blank in EBCDIC; codes stay in the file's encoding, unlike text.
    uint8_t mSpaceCode = 0x40;
    uint8_t mUseFlags = 0;
};

class CAFPFieldCPD : public CAFPFieldData
{
public:
    CAFPFieldCPD();
    CAFPFieldCPD(LStream& stream, int32_t length);
    void Write(LStream& stream) const override;
    uint8_t mDescription[32];
    uint16_t mGcgidLength = 8;
    uint32_t mCharacterCount = 0;
    uint16_t mGCSGID = 0;
    uint16_t mCPGID = 0;
    uint16_t mEncoding = 0;
};

// Raw blocks: CPI, FNG, FNN and NOP.
class CAFPFieldRaw : public CAFPFieldData
{
public:
    CAFPFieldRaw() = default;
    CAFPFieldRaw(LStream& stream, int32_t length);
    // Holds the field data itself. As this class has no Write of its own, bytes like these go out
    // through WriteAFPField, as CAFPResource does with the patterns.
    std::vector<uint8_t> mData;
};

class CAFPFieldCPI : public CAFPFieldRaw
{
public:
    CAFPFieldCPI() = default;
    CAFPFieldCPI(LStream& stream, int32_t length) : CAFPFieldRaw(stream, length) {}
    // Takes the group length and converts every group's GCGID to ISO 8859-1.
    void Resolve(uint16_t groupLength);
    // Resolve stores any length here, even one under 8 for which it converts nothing, so check it
    // before stepping through mData.
    uint16_t mGroupLength = 10;
};

class CAFPFieldFNG : public CAFPFieldRaw
{
public:
    CAFPFieldFNG() = default;
    CAFPFieldFNG(LStream& stream, int32_t length) : CAFPFieldRaw(stream, length) {}
};

class CAFPFieldFNN : public CAFPFieldRaw
{
public:
    CAFPFieldFNN() = default;
    CAFPFieldFNN(LStream& stream, int32_t length) : CAFPFieldRaw(stream, length) {}
};

class CAFPFieldNOP : public CAFPFieldRaw
{
public:
    CAFPFieldNOP() = default;
    CAFPFieldNOP(LStream& stream, int32_t length);
};

class CAFPFieldFNC : public CAFPFieldData
{
public:
    CAFPFieldFNC() = default;
    CAFPFieldFNC(LStream& stream, int32_t length);
    void Write(LStream& stream) const override;
    uint8_t mRetired = 1;
    // Technology 5 is the one CAFPResource::GetBmpFont accepts, and it selects the short form of
    // the field in both the constructor and Write.
    uint8_t mPatternTechnology = 5;
    uint8_t mReserved1 = 0;
    uint8_t mFlags = 0;
    uint8_t mXUnitBase = 0;
    uint8_t mYUnitBase = 0;
    // Units are counted per ten inches when the unit base is 0: 2400 means 240 dots per inch.
    uint16_t mXUnits = 2400;
    uint16_t mYUnits = 2400;
    uint16_t mMaxBoxWidth = 0;
    uint16_t mMaxBoxHeight = 0;
    // This and the FNI, FNP and FNM lengths repeat the GroupLength arguments of the templates
    // below. They only announce the layout: changing one here does not change how groups are
    // written.
    uint8_t mFNOGroupLength = 26;
    uint8_t mFNIGroupLength = 28;
    uint8_t mAlignment = 0;
    uint32_t mRasterDataCount = 0;
    uint8_t mFNPGroupLength = 22;
    uint8_t mFNMGroupLength = 8;
    uint8_t mShapeXUnitBase = 0;
    uint8_t mShapeYUnitBase = 0;
    uint16_t mShapeXUnits = 2400;
    uint16_t mShapeYUnits = 2400;
    uint32_t mOutlineDataCount = 0;
    uint8_t mReserved2[3] = {};
    uint8_t mFNNGroupLength = 12;
    uint32_t mFNNDataCount = 0;
    uint16_t mFNNNameCount = 0;
    std::vector<SAFPTriplet> mTriplets;
};

class CAFPFieldFND : public CAFPFieldData
{
public:
    CAFPFieldFND();
    CAFPFieldFND(LStream& stream, int32_t length);
    void Write(LStream& stream) const override;
    uint8_t mTypeface[32];
    // Classes are tenths of the relative values in CStyleInfo: 5 stands for 50.
    uint8_t mWeightClass = 5;
    uint8_t mWidthClass = 5;
    uint16_t mMaxVerticalSize = 0;
    // In tenths of a point: 120 is 12 points.
    uint16_t mNominalVerticalSize = 0;
    uint16_t mMinVerticalSize = 0;
    uint16_t mMaxHorizontalSize = 0;
    uint16_t mNominalHorizontalSize = 0;
    uint16_t mMinHorizontalSize = 0;
    uint8_t mDesignClass = 0;
    uint8_t mDesignSubclass = 0;
    uint8_t mDesignGroup = 0;
    uint8_t mReserved1[15] = {};
    // Bit 0x0001 is carried to and from the italic bit of the Mac font style.
    uint16_t mDesignFlags = 0;
    uint8_t mReserved2[10] = {};
    uint16_t mGCSGID = 0;
    uint16_t mFGID = 0;
    std::vector<SAFPTriplet> mTriplets;
};

struct SFNIGroup
{
    // Blanks in Latin-1, since the conversion to EBCDIC happens only on output.
    uint8_t gcgid[8] = {0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20};
    uint16_t increment = 0;
    // CAFPResource stores these metrics as signed values in two's complement, so they need a cast
    // to int16_t before use: 0xFFFE is -2. The increment above is truly unsigned.
    uint16_t ascender = 0;
    uint16_t descender = 0;
    uint16_t reserved1 = 0;
    // Zero-based position in the groups of the FNM record; several glyphs may name the same one.
    uint16_t fnmIndex = 0;
    uint16_t aSpace = 0;
    uint16_t bSpace = 0;
    uint16_t cSpace = 0;
    uint16_t reserved2 = 0;
    uint16_t baselineOffset = 0;
};

struct SFNMGroup
{
    uint16_t boxWidth = 0;  // width - 1
    uint16_t boxHeight = 0; // height - 1
    // Counted from the start of the joined pattern data, in units of 1, 4 or 8 bytes depending on
    // mAlignment of the FNC record.
    uint32_t offset = 0;
};

struct SFNOGroup
{
    uint16_t reserved1 = 0;
    uint16_t rotation = 0;
    uint16_t maxBaselineOffset = 0;
    uint16_t maxIncrement = 0;
    uint16_t spaceIncrement = 0;
    uint16_t maxBaselineExtent = 0;
    // The low three bits give the number of the FNI record that belongs to this rotation.
    uint8_t controlFlags = 0;
    uint8_t reserved2 = 0;
    uint16_t emSpaceIncrement = 0;
    uint16_t reserved3 = 0;
    uint16_t figureSpaceIncrement = 0;
    uint16_t nominalIncrement = 0;
    uint16_t defaultBaselineIncrement = 0;
    uint16_t minASpace = 0;
};

struct SFNPGroup
{
    uint16_t reserved1 = 0;
    uint16_t lowercaseHeight = 0;
    uint16_t capMHeight = 0;
    uint16_t maxAscender = 0;
    uint16_t maxDescender = 0;
    uint8_t reserved2[5] = {};
    uint8_t retired = 1;
    uint8_t reserved3 = 0;
    uint16_t underscoreWidth = 0;
    uint8_t underscoreFraction = 0;
    uint16_t underscorePosition = 0;
};

// Records of repeating groups of a fixed length.
template <class Group, int32_t GroupLength>
class CAFPFieldGroups : public CAFPFieldData
{
public:
    // The size on disk, which may differ from sizeof(Group) because the compiler can pad the
    // struct.
    static constexpr int32_t kGroupLength = GroupLength;
    CAFPFieldGroups() = default;
    CAFPFieldGroups(LStream& stream, int32_t length);
    void Write(LStream& stream) const override;
    std::vector<Group> mGroups;
};

using CAFPFieldFNI = CAFPFieldGroups<SFNIGroup, 28>;
using CAFPFieldFNM = CAFPFieldGroups<SFNMGroup, 8>;
using CAFPFieldFNO = CAFPFieldGroups<SFNOGroup, 26>;
using CAFPFieldFNP = CAFPFieldGroups<SFNPGroup, 22>;

// Fills the field registry with the factories of every record class.
void RegisterAFPFieldClasses();
