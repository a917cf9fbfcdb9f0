#pragma once
// The framing of AFP structured fields: the registry of record factories, the
// reader and writer of one field, the bounded big-endian item reads of the
// record parsers, triplets, and the EBCDIC (code page 500) text conversion.
#include <cstdint>
#include <vector>

class LStream;
class CAFPFieldData;

// Field identifiers (class, type and category bytes).
constexpr uint32_t kAFPFieldNone = 0x000000;
constexpr uint32_t kAFPFieldBCF = 0xD3A88A;
constexpr uint32_t kAFPFieldECF = 0xD3A98A;
constexpr uint32_t kAFPFieldBCP = 0xD3A887;
constexpr uint32_t kAFPFieldECP = 0xD3A987;
constexpr uint32_t kAFPFieldBFN = 0xD3A889;
constexpr uint32_t kAFPFieldEFN = 0xD3A989;
constexpr uint32_t kAFPFieldCFC = 0xD3A78A;
constexpr uint32_t kAFPFieldCFI = 0xD38C8A;
constexpr uint32_t kAFPFieldCPC = 0xD3A787;
constexpr uint32_t kAFPFieldCPD = 0xD3A687;
constexpr uint32_t kAFPFieldCPI = 0xD38C87;
constexpr uint32_t kAFPFieldFNC = 0xD3A789;
constexpr uint32_t kAFPFieldFND = 0xD3A689;
constexpr uint32_t kAFPFieldFNG = 0xD3EE89;
constexpr uint32_t kAFPFieldFNI = 0xD38C89;
constexpr uint32_t kAFPFieldFNM = 0xD3A289;
constexpr uint32_t kAFPFieldFNO = 0xD3AE89;
constexpr uint32_t kAFPFieldFNP = 0xD3AC89;
constexpr uint32_t kAFPFieldFNN = 0xD3AB89;
constexpr uint32_t kAFPFieldNOP = 0xD3EEEE;

constexpr uint8_t kAFPFieldMarker = 0x5A;
constexpr int32_t kAFPMaxFieldData = 32000;

// EBCDIC code page 500 <-> ISO 8859-1, byte for byte.
uint8_t EbcdicToLatin1(uint8_t c);
uint8_t Latin1ToEbcdic(uint8_t c);
void EbcdicToLatin1InPlace(uint8_t* bytes, int32_t count);
void WriteLatin1AsEbcdic(const uint8_t* bytes, int32_t count, LStream& stream);

// Reads items of a field's data while they fit in what is left of it (and of
// the stream); an item that does not fit reads as 0 and consumes nothing.
class CAFPItemReader
{
public:
    CAFPItemReader(LStream& stream, int64_t left);
    uint8_t Byte();
    uint16_t Word();
    uint32_t Long();
    // 24-bit number.
    uint32_t Three();
    // n raw bytes, zeros when they do not fit.
    void Block(uint8_t* out, int32_t n);
    // n EBCDIC bytes as ISO 8859-1, zeros when they do not fit.
    void Text(uint8_t* out, int32_t n);
    void Skip(int64_t n);
    int64_t Left() const { return mLeft; }
    LStream& Stream() { return mStream; }

private:
    LStream& mStream;
    int64_t mLeft;
};

struct SAFPTriplet
{
    uint8_t length = 0;
    uint8_t type = 0;
    uint8_t data[256] = {};
};

// Reads triplets until the field's data are used up; a triplet's data never
// reach past its field.
void ReadAFPTriplets(CAFPItemReader& reader, std::vector<SAFPTriplet>& triplets);

using AFPFieldFactory = CAFPFieldData* (*)(LStream& stream, int32_t length);

struct SFieldTableEntry
{
    uint32_t identifier = 0;
    AFPFieldFactory factory = nullptr;
};

void RegisterAFPField(uint32_t identifier, AFPFieldFactory factory);
// The entry of an identifier, or null.
const SFieldTableEntry* FindAFPField(uint32_t identifier);
int32_t AFPFieldTableCount();

class CAFPFieldReader
{
public:
    CAFPFieldReader();
    CAFPFieldReader(LStream& stream, bool headersOnly);
    ~CAFPFieldReader();
    CAFPFieldReader(const CAFPFieldReader&) = delete;
    CAFPFieldReader& operator=(const CAFPFieldReader&) = delete;

    void Reset();
    // Reads one field whose marker the caller has consumed.
    void Read(LStream& stream, bool headersOnly);
    // The record, now owned by the caller.
    CAFPFieldData* TakeField();
    CAFPFieldData* GetField() const { return mField; }

    uint16_t mDataLength = 0;
    uint32_t mIdentifier = 0;
    uint8_t mFlags = 0;
    uint16_t mSequence = 0;
    uint8_t mExtensionLength = 0;
    uint8_t mExtension[255] = {};

private:
    CAFPFieldData* mField = nullptr;
};

// Writes one field; more than 32000 data bytes throw 'asrt' before anything is written.
void WriteAFPField(uint32_t identifier, uint8_t flags, uint16_t sequence, const uint8_t* data, int32_t length,
                   LStream& stream);
void WriteAFPFieldRecord(uint32_t identifier, uint8_t flags, uint16_t sequence, const CAFPFieldData& record,
                         LStream& stream);
