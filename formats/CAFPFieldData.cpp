/*
 * Converts the data of a structured field into a record object and back. The parsing constructors
 * take their items through a CAFPItemReader bounded by the field length, and the matching Write
 * puts the same items out in the same order, numbers big-endian and text in EBCDIC, so a change to
 * one side needs the same change on the other. Triplets are parsed but not put out again, and raw
 * blocks inherit the empty Write. RegisterAFPFieldClasses ties the field identifiers to factories
 * that run these constructors.
 */
#include "formats/CAFPFieldData.h"

#include <algorithm>
#include <cstring>

#include "core/LStream.h"

namespace
{
void Put8(LStream& s, uint8_t v) { s.WriteBlock(&v, 1); }

// Shifting makes the byte order independent of the host: 0x1234 goes out as 12 34.
void Put16(LStream& s, uint16_t v)
{
    uint8_t b[2] = {static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)};
    s.WriteBlock(b, 2);
}

// Takes the low 24 bits only; 0x01020304 goes out as 02 03 04.
void Put24(LStream& s, uint32_t v)
{
    uint8_t b[3] = {static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)};
    s.WriteBlock(b, 3);
}

void Put32(LStream& s, uint32_t v)
{
    uint8_t b[4] = {static_cast<uint8_t>(v >> 24), static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 8),
                    static_cast<uint8_t>(v)};
    s.WriteBlock(b, 4);
}

// For reserved areas, whose bytes must pass through without the text conversion PutText applies.
void PutRaw(LStream& s, const uint8_t* b, int32_t n) { s.WriteBlock(b, n); }

// Text is held as Latin-1 in the records and becomes EBCDIC only here. n is the fixed width of the
// item, as there is no terminator to stop at.
void PutText(LStream& s, const uint8_t* b, int32_t n) { WriteLatin1AsEbcdic(b, n, s); }

// Gives the constructors the one signature the registry stores. The result is a bare pointer that
// its receiver has to own, as CAFPResource::AddField does.
template <class T>
CAFPFieldData* Make(LStream& stream, int32_t length)
{
    return new T(stream, length);
}

// Group readers and writers, field by field.
void ReadGroup(CAFPItemReader& r, SFNIGroup& g)
{
    // Eight text bytes and ten words make the 28 bytes of an SFNIGroup on disk. The template
    // argument states the same number, so a new item changes both.
    r.Text(g.gcgid, 8);
    g.increment = r.Word();
    g.ascender = r.Word();
    g.descender = r.Word();
    g.reserved1 = r.Word();
    g.fnmIndex = r.Word();
    g.aSpace = r.Word();
    g.bSpace = r.Word();
    g.cSpace = r.Word();
    g.reserved2 = r.Word();
    g.baselineOffset = r.Word();
}

void WriteGroup(LStream& s, const SFNIGroup& g)
{
    PutText(s, g.gcgid, 8);
    // The order in this list is the order on disk. The braces accept only values of one type, so a
    // byte-sized item would need its own Put8 between two loops.
    for (uint16_t v : {g.increment, g.ascender, g.descender, g.reserved1, g.fnmIndex, g.aSpace, g.bSpace, g.cSpace,
                       g.reserved2, g.baselineOffset})
        Put16(s, v);
}

void ReadGroup(CAFPItemReader& r, SFNMGroup& g)
{
    // Two words and a long make 8 bytes.
    g.boxWidth = r.Word();
    g.boxHeight = r.Word();
    g.offset = r.Long();
}

void WriteGroup(LStream& s, const SFNMGroup& g)
{
    Put16(s, g.boxWidth);
    Put16(s, g.boxHeight);
    Put32(s, g.offset);
}

void ReadGroup(CAFPItemReader& r, SFNOGroup& g)
{
    // Six words, two bytes and six words make 26 bytes.
    g.reserved1 = r.Word();
    g.rotation = r.Word();
    g.maxBaselineOffset = r.Word();
    g.maxIncrement = r.Word();
    g.spaceIncrement = r.Word();
    g.maxBaselineExtent = r.Word();
    g.controlFlags = r.Byte();
    g.reserved2 = r.Byte();
    g.emSpaceIncrement = r.Word();
    g.reserved3 = r.Word();
    g.figureSpaceIncrement = r.Word();
    g.nominalIncrement = r.Word();
    g.defaultBaselineIncrement = r.Word();
    g.minASpace = r.Word();
}

void WriteGroup(LStream& s, const SFNOGroup& g)
{
    // Split into two loops because the two single bytes lie between the words.
    for (uint16_t v : {g.reserved1, g.rotation, g.maxBaselineOffset, g.maxIncrement, g.spaceIncrement,
                       g.maxBaselineExtent})
        Put16(s, v);
    Put8(s, g.controlFlags);
    Put8(s, g.reserved2);
    for (uint16_t v : {g.emSpaceIncrement, g.reserved3, g.figureSpaceIncrement, g.nominalIncrement,
                       g.defaultBaselineIncrement, g.minASpace})
        Put16(s, v);
}

void ReadGroup(CAFPItemReader& r, SFNPGroup& g)
{
    // Five words, five raw bytes, two bytes, a word, a byte and a word make 22 bytes. The
    // underscore width starts at the odd offset 17, so the group cannot be read by copying it over
    // the struct.
    g.reserved1 = r.Word();
    g.lowercaseHeight = r.Word();
    g.capMHeight = r.Word();
    g.maxAscender = r.Word();
    g.maxDescender = r.Word();
    r.Block(g.reserved2, 5);
    g.retired = r.Byte();
    g.reserved3 = r.Byte();
    g.underscoreWidth = r.Word();
    g.underscoreFraction = r.Byte();
    g.underscorePosition = r.Word();
}

void WriteGroup(LStream& s, const SFNPGroup& g)
{
    for (uint16_t v : {g.reserved1, g.lowercaseHeight, g.capMHeight, g.maxAscender, g.maxDescender})
        Put16(s, v);
    PutRaw(s, g.reserved2, 5);
    Put8(s, g.retired);
    Put8(s, g.reserved3);
    Put16(s, g.underscoreWidth);
    Put8(s, g.underscoreFraction);
    Put16(s, g.underscorePosition);
}
} // namespace

// ---------------------------------------------------------------- named records

CAFPFieldNamed::CAFPFieldNamed(LStream& stream, int32_t length, bool withTriplets)
{
    CAFPItemReader r(stream, length);
    r.Text(mName, 8);
    // Without triplets, whatever follows the eight name bytes is left out of the record.
    if (withTriplets)
        ReadAFPTriplets(r, mTriplets);
}

// mName starts zeroed, not blank, so a record nobody named passes eight zeros to the conversion.
void CAFPFieldNamed::Write(LStream& stream) const { PutText(stream, mName, 8); }

// ---------------------------------------------------------------- coded font

CAFPFieldCFC::CAFPFieldCFC(LStream& stream, int32_t length)
{
    CAFPItemReader r(stream, length);
    mCFIGroupLength = r.Byte();
    mRetired = r.Byte();
}

void CAFPFieldCFC::Write(LStream& stream) const
{
    Put8(stream, mCFIGroupLength);
    Put8(stream, mRetired);
}

CAFPFieldCFI::CAFPFieldCFI()
{
    // The header gives these arrays no initial value, so they must be filled here before Write can
    // put them out. Blanks are the padding TrimmedText in CAFPResource removes.
    std::memset(mCharacterSetName, ' ', 8);
    std::memset(mCodePageName, ' ', 8);
}

// The items take 8 + 8 + 2 + 2 + 1 + 3 + 1 = 25 bytes, the default mCFIGroupLength of
// CAFPFieldCFC. One group is read; further groups in the field are not kept.
CAFPFieldCFI::CAFPFieldCFI(LStream& stream, int32_t length)
{
    CAFPItemReader r(stream, length);
    r.Text(mCharacterSetName, 8);
    r.Text(mCodePageName, 8);
    mVerticalSize = r.Word();
    mHorizontalScale = r.Word();
    mReserved1 = r.Byte();
    r.Block(mReserved2, 3);
    mSection = r.Byte();
}

void CAFPFieldCFI::Write(LStream& stream) const
{
    PutText(stream, mCharacterSetName, 8);
    PutText(stream, mCodePageName, 8);
    Put16(stream, mVerticalSize);
    Put16(stream, mHorizontalScale);
    Put8(stream, mReserved1);
    PutRaw(stream, mReserved2, 3);
    Put8(stream, mSection);
}

// ---------------------------------------------------------------- code page

CAFPFieldCPC::CAFPFieldCPC(LStream& stream, int32_t length)
{
    CAFPItemReader r(stream, length);
    r.Text(mDefaultGcgid, 8);
    mDefaultUseFlags = r.Byte();
    // CAFPFieldCPI cannot find its groups without this length; CAFPResource::ResolveCodePage
    // carries it over.
    mCPIGroupLength = r.Byte();
    mSpaceSection = r.Byte();
    mSpaceCode = r.Byte();
    mUseFlags = r.Byte();
}

void CAFPFieldCPC::Write(LStream& stream) const
{
    PutText(stream, mDefaultGcgid, 8);
    Put8(stream, mDefaultUseFlags);
    Put8(stream, mCPIGroupLength);
    Put8(stream, mSpaceSection);
    Put8(stream, mSpaceCode);
    Put8(stream, mUseFlags);
}

CAFPFieldCPD::CAFPFieldCPD() { std::memset(mDescription, ' ', 32); }

// The fixed items take 32 + 2 + 4 + 2 + 2 + 2 = 44 bytes.
CAFPFieldCPD::CAFPFieldCPD(LStream& stream, int32_t length)
{
    CAFPItemReader r(stream, length);
    r.Text(mDescription, 32);
    mGcgidLength = r.Word();
    mCharacterCount = r.Long();
    mGCSGID = r.Word();
    mCPGID = r.Word();
    mEncoding = r.Word();
}

void CAFPFieldCPD::Write(LStream& stream) const
{
    PutText(stream, mDescription, 32);
    Put16(stream, mGcgidLength);
    Put32(stream, mCharacterCount);
    Put16(stream, mGCSGID);
    Put16(stream, mCPGID);
    Put16(stream, mEncoding);
}

// ---------------------------------------------------------------- raw blocks

CAFPFieldRaw::CAFPFieldRaw(LStream& stream, int32_t length)
{
    // Never more than the stream still holds.
    int64_t n = std::max<int64_t>(0, std::min<int64_t>(length, stream.GetRemaining()));
    // A length of 100 with 40 bytes remaining gives 40 bytes, and a negative length gives an empty
    // block, so a wrong length in the file cannot cause a huge allocation.
    mData.resize(static_cast<size_t>(n));
    if (n > 0)
        stream.ReadBlock(mData.data(), static_cast<int32_t>(n));
}

// Separate from the constructor because the group length comes from another field, the CPC. It
// converts in place, so it must run once per record: a second run would treat Latin-1 text as
// EBCDIC.
void CAFPFieldCPI::Resolve(uint16_t groupLength)
{
    mGroupLength = groupLength;
    // A shorter group cannot hold the eight-byte name, and a length of 0 would keep the loop below
    // from advancing. The length is stored all the same, while the data stays unconverted.
    if (groupLength < 8)
        return;
    // With 25 bytes and a length of 10, the groups at 0 and 10 are converted; at 20 only five
    // bytes are left and the loop ends. Bytes after the name in each group are codes, not text,
    // and stay untouched.
    for (size_t at = 0; at + 8 <= mData.size(); at += groupLength)
        EbcdicToLatin1InPlace(mData.data() + at, 8);
}

CAFPFieldNOP::CAFPFieldNOP(LStream& stream, int32_t length) : CAFPFieldRaw(stream, length)
{
    // The whole block is text and needs no group length, so unlike CPI it can be converted at
    // once; the base constructor has already filled mData.
    EbcdicToLatin1InPlace(mData.data(), static_cast<int32_t>(mData.size()));
}

// ---------------------------------------------------------------- font control

CAFPFieldFNC::CAFPFieldFNC(LStream& stream, int32_t length)
{
    CAFPItemReader r(stream, length);
    mRetired = r.Byte();
    mPatternTechnology = r.Byte();
    mReserved1 = r.Byte();
    mFlags = r.Byte();
    mXUnitBase = r.Byte();
    mYUnitBase = r.Byte();
    mXUnits = r.Word();
    mYUnits = r.Word();
    mMaxBoxWidth = r.Word();
    mMaxBoxHeight = r.Word();
    mFNOGroupLength = r.Byte();
    mFNIGroupLength = r.Byte();
    mAlignment = r.Byte();
    mRasterDataCount = r.Three();
    mFNPGroupLength = r.Byte();
    mFNMGroupLength = r.Byte();
    mShapeXUnitBase = r.Byte();
    mShapeYUnitBase = r.Byte();
    mShapeXUnits = r.Word();
    mShapeYUnits = r.Word();
    // For technology 5 the fixed part ends here after 28 bytes; other technologies have 14 more,
    // 42 in all. Without the test, the triplets of a technology 5 field would be taken for these
    // items.
    if (mPatternTechnology != 5)
    {
        mOutlineDataCount = r.Long();
        r.Block(mReserved2, 3);
        mFNNGroupLength = r.Byte();
        mFNNDataCount = r.Long();
        mFNNNameCount = r.Word();
    }
    ReadAFPTriplets(r, mTriplets);
}

void CAFPFieldFNC::Write(LStream& stream) const
{
    Put8(stream, mRetired);
    Put8(stream, mPatternTechnology);
    Put8(stream, mReserved1);
    Put8(stream, mFlags);
    Put8(stream, mXUnitBase);
    Put8(stream, mYUnitBase);
    Put16(stream, mXUnits);
    Put16(stream, mYUnits);
    Put16(stream, mMaxBoxWidth);
    Put16(stream, mMaxBoxHeight);
    Put8(stream, mFNOGroupLength);
    Put8(stream, mFNIGroupLength);
    Put8(stream, mAlignment);
    // The field has three bytes for this count, so values up to 16777215 fit.
    Put24(stream, mRasterDataCount);
    Put8(stream, mFNPGroupLength);
    Put8(stream, mFNMGroupLength);
    Put8(stream, mShapeXUnitBase);
    Put8(stream, mShapeYUnitBase);
    Put16(stream, mShapeXUnits);
    Put16(stream, mShapeYUnits);
    // Must be the same test as in the constructor: the technology has already gone out as the
    // second byte, and a reader decides by it whether these 14 bytes follow.
    if (mPatternTechnology != 5)
    {
        Put32(stream, mOutlineDataCount);
        PutRaw(stream, mReserved2, 3);
        Put8(stream, mFNNGroupLength);
        Put32(stream, mFNNDataCount);
        Put16(stream, mFNNNameCount);
    }
}

// ---------------------------------------------------------------- font descriptor

CAFPFieldFND::CAFPFieldFND() { std::memset(mTypeface, ' ', 32); }

// The fixed items take 80 bytes, reserved areas included; what follows them is read as triplets.
CAFPFieldFND::CAFPFieldFND(LStream& stream, int32_t length)
{
    CAFPItemReader r(stream, length);
    r.Text(mTypeface, 32);
    mWeightClass = r.Byte();
    mWidthClass = r.Byte();
    mMaxVerticalSize = r.Word();
    mNominalVerticalSize = r.Word();
    mMinVerticalSize = r.Word();
    mMaxHorizontalSize = r.Word();
    mNominalHorizontalSize = r.Word();
    mMinHorizontalSize = r.Word();
    mDesignClass = r.Byte();
    mDesignSubclass = r.Byte();
    mDesignGroup = r.Byte();
    r.Block(mReserved1, 15);
    mDesignFlags = r.Word();
    r.Block(mReserved2, 10);
    mGCSGID = r.Word();
    mFGID = r.Word();
    ReadAFPTriplets(r, mTriplets);
}

void CAFPFieldFND::Write(LStream& stream) const
{
    PutText(stream, mTypeface, 32);
    Put8(stream, mWeightClass);
    Put8(stream, mWidthClass);
    for (uint16_t v : {mMaxVerticalSize, mNominalVerticalSize, mMinVerticalSize, mMaxHorizontalSize,
                       mNominalHorizontalSize, mMinHorizontalSize})
        Put16(stream, v);
    Put8(stream, mDesignClass);
    Put8(stream, mDesignSubclass);
    Put8(stream, mDesignGroup);
    PutRaw(stream, mReserved1, 15);
    Put16(stream, mDesignFlags);
    PutRaw(stream, mReserved2, 10);
    Put16(stream, mGCSGID);
    Put16(stream, mFGID);
}

// ---------------------------------------------------------------- repeating groups

template <class Group, int32_t GroupLength>
CAFPFieldGroups<Group, GroupLength>::CAFPFieldGroups(LStream& stream, int32_t length)
{
    CAFPItemReader r(stream, length);
    // Only whole groups count: 60 bytes of 28-byte groups reserve two.
    mGroups.reserve(static_cast<size_t>(r.Left() / GroupLength));
    // A rest shorter than a group is ignored. The step is the compiled GroupLength, not the length
    // an FNC record states, and ReadGroup must consume exactly that many bytes or every later
    // group is shifted.
    while (r.Left() >= GroupLength)
    {
        Group g;
        ReadGroup(r, g);
        mGroups.push_back(g);
    }
}

template <class Group, int32_t GroupLength>
void CAFPFieldGroups<Group, GroupLength>::Write(LStream& stream) const
{
    // No count is written; a reader gets the number of groups from the field length.
    for (const Group& g : mGroups)
        WriteGroup(stream, g);
}

// The member bodies are visible only in this source file, so each group type used elsewhere must
// be instantiated here or linking fails. The lengths must agree with the aliases in the header.
template class CAFPFieldGroups<SFNIGroup, 28>;
template class CAFPFieldGroups<SFNMGroup, 8>;
template class CAFPFieldGroups<SFNOGroup, 26>;
template class CAFPFieldGroups<SFNPGroup, 22>;

void RegisterAFPFieldClasses()
{
    // This kind gets a plain base record, which reads nothing from the stream and writes nothing.
    RegisterAFPField(kAFPFieldNone, [](LStream&, int32_t) -> CAFPFieldData* { return new CAFPFieldData; });
    RegisterAFPField(kAFPFieldBCF, Make<CAFPFieldBCF>);
    RegisterAFPField(kAFPFieldECF, Make<CAFPFieldECF>);
    RegisterAFPField(kAFPFieldBCP, Make<CAFPFieldBCP>);
    RegisterAFPField(kAFPFieldECP, Make<CAFPFieldECP>);
    RegisterAFPField(kAFPFieldBFN, Make<CAFPFieldBFN>);
    RegisterAFPField(kAFPFieldEFN, Make<CAFPFieldEFN>);
    RegisterAFPField(kAFPFieldCFC, Make<CAFPFieldCFC>);
    RegisterAFPField(kAFPFieldCFI, Make<CAFPFieldCFI>);
    RegisterAFPField(kAFPFieldCPC, Make<CAFPFieldCPC>);
    RegisterAFPField(kAFPFieldCPD, Make<CAFPFieldCPD>);
    RegisterAFPField(kAFPFieldCPI, Make<CAFPFieldCPI>);
    RegisterAFPField(kAFPFieldFNC, Make<CAFPFieldFNC>);
    RegisterAFPField(kAFPFieldFND, Make<CAFPFieldFND>);
    RegisterAFPField(kAFPFieldFNG, Make<CAFPFieldFNG>);
    RegisterAFPField(kAFPFieldFNI, Make<CAFPFieldFNI>);
    RegisterAFPField(kAFPFieldFNM, Make<CAFPFieldFNM>);
    RegisterAFPField(kAFPFieldFNO, Make<CAFPFieldFNO>);
    RegisterAFPField(kAFPFieldFNP, Make<CAFPFieldFNP>);
    RegisterAFPField(kAFPFieldFNN, Make<CAFPFieldFNN>);
    RegisterAFPField(kAFPFieldNOP, Make<CAFPFieldNOP>);
}
