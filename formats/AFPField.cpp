/*
 * Reads and writes AFP structured fields: a marker byte, a big-endian header, then the record's
 * data. CAFPFieldReader takes the header apart, looks the identifier up in a process-wide table
 * and lets the factory found there parse the data. CAFPItemReader serves header and triplets
 * alike, counting down the bytes left. Writing goes the other way, with a record buffered first
 * because its length precedes it. The first CAFPFieldReader built fills the table, so a lookup
 * before that may find nothing.
 */
#include "formats/AFPField.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "core/Errors.h"
#include "core/LHandleStream.h"
#include "core/LStream.h"
#include "formats/CAFPFieldData.h"

namespace
{
// IBM code page 500 to ISO 8859-1 (tools/printerfonts_cp500.py).
const uint8_t kEbcdicToLatin1[256] = {
    0x00, 0x01, 0x02, 0x03, 0x9C, 0x09, 0x86, 0x7F, 0x97, 0x8D, 0x8E, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F,
    0x10, 0x11, 0x12, 0x13, 0x9D, 0x85, 0x08, 0x87, 0x18, 0x19, 0x92, 0x8F, 0x1C, 0x1D, 0x1E, 0x1F,
    0x80, 0x81, 0x82, 0x83, 0x84, 0x0A, 0x17, 0x1B, 0x88, 0x89, 0x8A, 0x8B, 0x8C, 0x05, 0x06, 0x07,
    0x90, 0x91, 0x16, 0x93, 0x94, 0x95, 0x96, 0x04, 0x98, 0x99, 0x9A, 0x9B, 0x14, 0x15, 0x9E, 0x1A,
    0x20, 0xA0, 0xE2, 0xE4, 0xE0, 0xE1, 0xE3, 0xE5, 0xE7, 0xF1, 0x5B, 0x2E, 0x3C, 0x28, 0x2B, 0x21,
    0x26, 0xE9, 0xEA, 0xEB, 0xE8, 0xED, 0xEE, 0xEF, 0xEC, 0xDF, 0x5D, 0x24, 0x2A, 0x29, 0x3B, 0x5E,
    0x2D, 0x2F, 0xC2, 0xC4, 0xC0, 0xC1, 0xC3, 0xC5, 0xC7, 0xD1, 0xA6, 0x2C, 0x25, 0x5F, 0x3E, 0x3F,
    0xF8, 0xC9, 0xCA, 0xCB, 0xC8, 0xCD, 0xCE, 0xCF, 0xCC, 0x60, 0x3A, 0x23, 0x40, 0x27, 0x3D, 0x22,
    0xD8, 0x61, 0x62, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68, 0x69, 0xAB, 0xBB, 0xF0, 0xFD, 0xFE, 0xB1,
    0xB0, 0x6A, 0x6B, 0x6C, 0x6D, 0x6E, 0x6F, 0x70, 0x71, 0x72, 0xAA, 0xBA, 0xE6, 0xB8, 0xC6, 0xA4,
    0xB5, 0x7E, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x7A, 0xA1, 0xBF, 0xD0, 0xDD, 0xDE, 0xAE,
    0xA2, 0xA3, 0xA5, 0xB7, 0xA9, 0xA7, 0xB6, 0xBC, 0xBD, 0xBE, 0xAC, 0x7C, 0xAF, 0xA8, 0xB4, 0xD7,
    0x7B, 0x41, 0x42, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49, 0xAD, 0xF4, 0xF6, 0xF2, 0xF3, 0xF5,
    0x7D, 0x4A, 0x4B, 0x4C, 0x4D, 0x4E, 0x4F, 0x50, 0x51, 0x52, 0xB9, 0xFB, 0xFC, 0xF9, 0xFA, 0xFF,
    0x5C, 0xF7, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59, 0x5A, 0xB2, 0xD4, 0xD6, 0xD2, 0xD3, 0xD5,
    0x30, 0x31, 0x32, 0x33, 0x34, 0x35, 0x36, 0x37, 0x38, 0x39, 0xB3, 0xDB, 0xDC, 0xD9, 0xDA, 0x9F,
};

// Inverts the forward table on the first call: where entry i holds c, slot c gets i. The array
// starts uninitialised, so the forward table must hold each of the 256 byte values exactly once.
const uint8_t* LatinToEbcdicTable()
{
    static const auto table = [] {
        std::unique_ptr<uint8_t[]> t(new uint8_t[256]);
        for (int i = 0; i < 256; ++i)
            t[kEbcdicToLatin1[i]] = static_cast<uint8_t>(i);
        return t;
    }();
    return table.get();
}

// A local static exists from its first use, so a registration may run even while other source
// files' globals are being initialised.
std::vector<SFieldTableEntry>& FieldTable()
{
    static std::vector<SFieldTableEntry> table;
    return table;
}
} // namespace

uint8_t EbcdicToLatin1(uint8_t c) { return kEbcdicToLatin1[c]; }

uint8_t Latin1ToEbcdic(uint8_t c) { return LatinToEbcdicTable()[c]; }

void EbcdicToLatin1InPlace(uint8_t* bytes, int32_t count)
{
    for (int32_t i = 0; i < count; ++i)
        bytes[i] = kEbcdicToLatin1[bytes[i]];
}

void WriteLatin1AsEbcdic(const uint8_t* bytes, int32_t count, LStream& stream)
{
    for (int32_t i = 0; i < count; ++i)
    {
        uint8_t c = Latin1ToEbcdic(bytes[i]);
        stream.WriteBlock(&c, 1);
    }
}

// ---------------------------------------------------------------- bounded items

CAFPItemReader::CAFPItemReader(LStream& stream, int64_t left)
    : mStream(stream), mLeft(std::max<int64_t>(0, std::min<int64_t>(left, stream.GetRemaining())))
{
}

uint8_t CAFPItemReader::Byte()
{
    uint8_t b[1] = {};
    Block(b, 1);
    return b[0];
}

// High byte first: 01 2C gives 300. With a single byte left the result is 0 and that byte stays
// unread, since Block takes a whole item or nothing.
uint16_t CAFPItemReader::Word()
{
    uint8_t b[2] = {};
    Block(b, 2);
    return static_cast<uint16_t>((b[0] << 8) | b[1]);
}

uint32_t CAFPItemReader::Three()
{
    uint8_t b[3] = {};
    Block(b, 3);
    return (static_cast<uint32_t>(b[0]) << 16) | (static_cast<uint32_t>(b[1]) << 8) | b[2];
}

uint32_t CAFPItemReader::Long()
{
    uint8_t b[4] = {};
    Block(b, 4);
    return (static_cast<uint32_t>(b[0]) << 24) | (static_cast<uint32_t>(b[1]) << 16) |
           (static_cast<uint32_t>(b[2]) << 8) | b[3];
}

// The other reads rest on this one. The output is zeroed first, so an item that does not fit still
// leaves defined bytes.
void CAFPItemReader::Block(uint8_t* out, int32_t n)
{
    std::memset(out, 0, static_cast<size_t>(n));
    if (n <= 0 || mLeft < n)
        return;
    int32_t got = mStream.ReadAvailable(out, n);
    // The stream may deliver less than was counted on. The gap is zeroed and mLeft still drops by
    // n, so loops on Left() come to an end.
    if (got < n)
        std::memset(out + got, 0, static_cast<size_t>(n - got));
    mLeft -= n;
}

void CAFPItemReader::Text(uint8_t* out, int32_t n)
{
    // Tested before the call because Block lowers mLeft: with exactly n bytes left, a later test
    // would see 0 and leave the text unconverted.
    bool fits = mLeft >= n;
    Block(out, n);
    if (fits)
        EbcdicToLatin1InPlace(out, n);
}

// Unlike Block, cuts a count that is too large: with 5 bytes left, Skip(9) moves 5. Zero or less
// moves nothing.
void CAFPItemReader::Skip(int64_t n)
{
    n = std::min(n, mLeft);
    if (n <= 0)
        return;
    mStream.SetPosition(static_cast<int32_t>(n), LStream::kFromMarker);
    mLeft -= n;
}

// The length byte counts itself and the type, so 6 brings 4 data bytes. Lengths 0 to 2 bring none,
// yet their header bytes are consumed, so the loop always advances.
void ReadAFPTriplets(CAFPItemReader& reader, std::vector<SAFPTriplet>& triplets)
{
    while (reader.Left() > 0)
    {
        SAFPTriplet t;
        t.length = reader.Byte();
        t.type = reader.Byte();
        if (t.length > 2)
        {
            // The data stay inside the field: a triplet announcing more is cut.
            int32_t n = static_cast<int32_t>(std::min<int64_t>(t.length - 2, reader.Left()));
            reader.Block(t.data, n);
        }
        // The length stays as announced even when the data were cut; the rest of the data array is
        // zero.
        triplets.push_back(t);
    }
}

// ---------------------------------------------------------------- registry

void RegisterAFPField(uint32_t identifier, AFPFieldFactory factory)
{
    auto& table = FieldTable();
    // Registering an identifier again replaces its factory, so entries stay unique.
    for (auto& e : table)
        if (e.identifier == identifier)
        {
            e.factory = factory;
            return;
        }
    table.push_back(SFieldTableEntry{identifier, factory});
}

// The result points into the vector: a later registration that adds an entry may move the storage,
// so use it at once.
const SFieldTableEntry* FindAFPField(uint32_t identifier)
{
    for (const auto& e : FieldTable())
        if (e.identifier == identifier)
            return &e;
    return nullptr;
}

int32_t AFPFieldTableCount() { return static_cast<int32_t>(FieldTable().size()); }

// ---------------------------------------------------------------- reader

CAFPFieldReader::CAFPFieldReader() { Reset(); }

CAFPFieldReader::CAFPFieldReader(LStream& stream, bool headersOnly)
{
    Reset();
    Read(stream, headersOnly);
}

CAFPFieldReader::~CAFPFieldReader() { delete mField; }

void CAFPFieldReader::Reset()
{
    // Both constructors go through Reset, so the record classes are registered, once per process,
    // before Read looks one up.
    static const bool registered = [] {
        RegisterAFPFieldClasses();
        return true;
    }();
    (void)registered;
    mDataLength = 0;
    mIdentifier = 0;
    mFlags = 0;
    mSequence = 0;
    mExtensionLength = 0;
    std::memset(mExtension, 0, sizeof mExtension);
    mField = nullptr;
}

CAFPFieldData* CAFPFieldReader::TakeField()
{
    CAFPFieldData* f = mField;
    mField = nullptr;
    return f;
}

void CAFPFieldReader::Read(LStream& stream, bool headersOnly)
{
    // Reset only drops the pointer, so the previous record is freed here first. After TakeField it
    // is null and nothing is deleted.
    delete mField;
    mField = nullptr;
    Reset();
    int64_t left = stream.GetRemaining();
    // Too short for a header: the values stay zero and the stream does not move.
    // CAFPConverter::IdentifyStream takes identifier 0 as a refusal.
    if (left < 8)
        return;
    CAFPItemReader items(stream, left);
    // The length word counts the 8 header bytes but not the marker: 0x0018 means 16 data bytes.
    mDataLength = static_cast<uint16_t>(items.Word() - 8u);
    for (int i = 0; i < 3; ++i)
        mIdentifier = (mIdentifier << 8) + items.Byte();
    mFlags = items.Byte();
    mSequence = items.Word();
    if (mFlags & 0x01)
    {
        if (items.Left() >= 1)
        {
            mExtensionLength = items.Byte();
            // The extension takes its length byte and n bytes.
            mDataLength = static_cast<uint16_t>(mDataLength - (mExtensionLength + 1u));
            items.Block(mExtension, mExtensionLength);
        }
    }
    int32_t dataStart = stream.GetPosition();
    if (const SFieldTableEntry* entry = FindAFPField(mIdentifier))
    {
        // A factory that throws costs only its own field: the record is null, as for an unknown
        // identifier, and reading can go on behind it.
        try
        {
            mField = entry->factory(stream, headersOnly ? 0 : mDataLength);
        }
        catch (...)
        {
            mField = nullptr;
        }
    }
    // The end comes from the header, not from where the factory stopped, so a partly read or
    // skipped record still leaves the stream at the next field, or at the stream's end if the
    // length reaches past it.
    int64_t end = static_cast<int64_t>(dataStart) + mDataLength;
    stream.SetPosition(static_cast<int32_t>(std::min<int64_t>(end, stream.GetLength())));
}

// ---------------------------------------------------------------- writer

void WriteAFPField(uint32_t identifier, uint8_t flags, uint16_t sequence, const uint8_t* data, int32_t length,
                   LStream& stream)
{
    if (length > kAFPMaxFieldData || length < 0)
        ThrowAssert();
    uint8_t head[9];
    // Mirrors Read: 100 data bytes give 108, written as 00 6C. The limit of 32000 keeps the sum
    // within 16 bits.
    uint32_t total = static_cast<uint32_t>(length) + 8u;
    head[0] = kAFPFieldMarker;
    head[1] = static_cast<uint8_t>(total >> 8);
    head[2] = static_cast<uint8_t>(total);
    head[3] = static_cast<uint8_t>(identifier >> 16);
    head[4] = static_cast<uint8_t>(identifier >> 8);
    head[5] = static_cast<uint8_t>(identifier);
    // Written as given. With bit 0x01 set, Read takes the start of the data as an extension, so
    // the data must then begin with one.
    head[6] = flags;
    head[7] = static_cast<uint8_t>(sequence >> 8);
    head[8] = static_cast<uint8_t>(sequence);
    stream.WriteBlock(head, 9);
    if (length > 0)
        stream.WriteBlock(data, length);
}

void WriteAFPFieldRecord(uint32_t identifier, uint8_t flags, uint16_t sequence, const CAFPFieldData& record,
                         LStream& stream)
{
    LHandleStream buffer;
    record.Write(buffer);
    int32_t n = buffer.GetLength();
    std::vector<uint8_t> bytes(static_cast<size_t>(n));
    if (n > 0)
    {
        // Writing left the position at the end; without the rewind there would be nothing to read
        // back.
        buffer.SetPosition(0);
        buffer.ReadBlock(bytes.data(), n);
    }
    WriteAFPField(identifier, flags, sequence, n > 0 ? bytes.data() : nullptr, n, stream);
}
