/*
 * Saves and loads a font as an untagged sequence of values, so each reader has to take fields in
 * exactly the order and width its writer used. Small Put and Get helpers carry the values, and the
 * Put side turns error codes into exceptions. Glyph records are gathered in memory and stored as
 * blocks with a length in front, which the block reader loads one at a time. A custom colour table
 * is stored in full, a standard one by its index.
 */
#include "bmpfont/FontStreamFormat.h"

#include <cstring>

#include "core/Errors.h"
#include "core/LHandleStream.h"
#include "core/LStream.h"

const char kFontStreamHeader[] = "CBmpFont Stream Data Version 1.0";

namespace
{
// Throws an int16_t: a negative code is passed on as it is, a positive one is replaced by
// kErrWrite.
void Check(int16_t error)
{
    if (error != 0)
        throw static_cast<int16_t>(error < 0 ? error : kErrWrite);
}
} // namespace

void PutU8(LStream& s, uint8_t v) { Check(s.WriteUInt8(v)); }
void PutU16(LStream& s, uint16_t v) { Check(s.WriteUInt16(v)); }
void PutI16(LStream& s, int16_t v) { Check(s.WriteInt16(v)); }
void PutU32(LStream& s, uint32_t v) { Check(s.WriteUInt32(v)); }
void PutI32(LStream& s, int32_t v) { Check(s.WriteInt32(v)); }

uint8_t GetU8(LStream& s)
{
    uint8_t v;
    s.ReadUInt8(v);
    return v;
}
uint16_t GetU16(LStream& s)
{
    uint16_t v;
    s.ReadUInt16(v);
    return v;
}
int16_t GetI16(LStream& s)
{
    int16_t v;
    s.ReadInt16(v);
    return v;
}
uint32_t GetU32(LStream& s)
{
    uint32_t v;
    s.ReadUInt32(v);
    return v;
}
int32_t GetI32(LStream& s)
{
    int32_t v;
    s.ReadInt32(v);
    return v;
}

// Stores the low byte first by hand, whatever the order used by the stream's own integer calls:
// 0x1234 is written as 34 12.
void PutRawU16(LStream& s, uint16_t v)
{
    uint8_t b[2] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)};
    PutBytes(s, b, 2);
}
void PutRawU32(LStream& s, uint32_t v)
{
    uint8_t b[4] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
                    static_cast<uint8_t>(v >> 24)};
    PutBytes(s, b, 4);
}
void PutRawF64(LStream& s, double v) { Check(s.WriteFloat64(v)); }

uint16_t GetRawU16(LStream& s)
{
    uint8_t b[2];
    GetBytes(s, b, 2);
    return static_cast<uint16_t>(b[0] | (b[1] << 8));
}
uint32_t GetRawU32(LStream& s)
{
    uint8_t b[4];
    GetBytes(s, b, 4);
    // Widened before shifting, because a byte of 128 or more shifted by 24 would not fit a signed
    // int.
    return static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) | (static_cast<uint32_t>(b[2]) << 16) |
           (static_cast<uint32_t>(b[3]) << 24);
}
double GetRawF64(LStream& s)
{
    double v;
    s.ReadFloat64(v);
    return v;
}

void PutBytes(LStream& s, const void* data, uint32_t n)
{
    // Lets callers pass a null pointer with a length of zero, as Flush may do. Other lengths must
    // fit an int32_t.
    if (n == 0)
        return;
    Check(s.WriteBlock(data, static_cast<int32_t>(n)));
}

void GetBytes(LStream& s, void* data, uint32_t n)
{
    if (n == 0)
        return;
    // Checked up front, so a length beyond the end of the stream throws before anything is copied.
    if (static_cast<uint64_t>(n) > Remaining(s))
        ThrowReadError();
    s.ReadBlock(data, static_cast<int32_t>(n));
}

// A 32-bit length and then the bytes without a terminator, so "abc" takes 7 bytes.
void PutString(LStream& s, const std::string& text)
{
    PutU32(s, static_cast<uint32_t>(text.size()));
    PutBytes(s, text.data(), static_cast<uint32_t>(text.size()));
}

void PutString(LStream& s, const char* text)
{
    // The explicit std::string selects the other overload; passing text on directly would call
    // this one again.
    PutString(s, std::string(text ? text : ""));
}

std::string GetString(LStream& s)
{
    uint32_t n = GetU32(s);
    // Tested before the string is allocated, so a damaged length can't ask for gigabytes.
    if (n > Remaining(s))
        ThrowReadError();
    std::string text(n, '\0');
    GetBytes(s, text.data(), n);
    // The stored text ends at its first NUL, as a C string would.
    size_t z = text.find('\0');
    // All n bytes have been consumed by now, so shortening the text does not shift the fields that
    // follow.
    if (z != std::string::npos)
        text.resize(z);
    return text;
}

// A negative remainder becomes 0, as it would otherwise turn into a huge unsigned number and pass
// the length checks.
uint64_t Remaining(LStream& s)
{
    int64_t r = s.GetRemaining();
    return r > 0 ? static_cast<uint64_t>(r) : 0;
}

// Lets a reader refuse a count before allocating for it: 1000 items of at least 4 bytes need 4000
// bytes left. The product is formed in 64 bits, so a 32-bit count can't overflow it.
void CheckCount(LStream& s, uint64_t count, uint32_t minBytes)
{
    if (count * minBytes > Remaining(s))
        ThrowReadError();
}

// ---- glyph blocks

CGlyphBlockWriter::CGlyphBlockWriter(LStream& outer) : mOuter(outer), mBlock(new LHandleStream) {}
CGlyphBlockWriter::~CGlyphBlockWriter() = default;

LStream& CGlyphBlockWriter::Stream() { return *mBlock; }

// To be called after each complete record. Blocks are cut only here, so no record spans two of
// them: with 60000 bytes the block stays open, and a further 10000 make it go out as 70000.
void CGlyphBlockWriter::EndRecord()
{
    if (mBlock->GetPosition() > 65535)
        Flush();
}

// Must be called after the last record, since the destructor does not write out what is left. An
// empty block is not written, because the reader rejects a length of 0.
void CGlyphBlockWriter::Finish()
{
    if (mBlock->GetPosition() > 0)
        Flush();
}

void CGlyphBlockWriter::Flush()
{
    // The position, not the buffer's length, tells how much is valid: the buffer is reused from 0
    // and may still hold the tail of a longer block.
    uint32_t n = static_cast<uint32_t>(mBlock->GetPosition());
    PutU32(mOuter, n);
    MemoryHandle* h = mBlock->GetDataHandle();
    PutBytes(mOuter, h ? h->Bytes() : nullptr, n);
    mBlock->SetPosition(0);
}

CGlyphBlockReader::CGlyphBlockReader(LStream& outer) : mOuter(outer), mBlock(new LHandleStream) {}
CGlyphBlockReader::~CGlyphBlockReader() = default;

// Call once before each record. It returns the current block until that is used up, then loads the
// next, so records must be read exactly to their end.
LStream& CGlyphBlockReader::Next()
{
    if (!mStarted || mBlock->GetPosition() >= mBlock->GetLength())
    {
        mStarted = true;
        uint32_t n = GetU32(mOuter);
        if (n == 0 || n > Remaining(mOuter))
            ThrowReadError();
        MemoryHandle* h = AllocMemoryHandle(n);
        mBlock->SetDataHandle(h);
        GetBytes(mOuter, h->Bytes(), n);
    }
    return *mBlock;
}

// ---------------------------------------------------------------- the font stream

#include "bmpfont/CBmpFont.h"
#include "bmpfont/CFontDimensions.h"
#include "bmpfont/GlyphNames.h"
#include "core/BitSet.h"
#include "pixmap/RGBAColor.h"

void WriteColorTableRecord(LStream& s, const CColorTable* table)
{
    std::string name = FontColorTableName(table);
    // Cut to the longest name ReadColorTableRecord accepts.
    if (name.size() > 255)
        name.resize(255);
    PutString(s, name);
    int32_t depth = FontColorTableDepth(table);
    PutU16(s, static_cast<uint16_t>(depth));
    if (depth <= 8)
    {
        const PixColorTable* entries = FontColorTableEntries(table);
        PutU16(s, entries ? 1 : 0);
        if (entries)
        {
            int32_t n = ColorTableCount(entries);
            PutU32(s, static_cast<uint32_t>(n));
            PutBytes(s, entries->Entries(), static_cast<uint32_t>(n) * 4);
        }
    }
}

CColorTable* ReadColorTableRecord(LStream& s, uint16_t fontDepth)
{
    std::string name = GetString(s);
    if (name.size() > 255)
        ThrowReadError();
    uint16_t depth = GetU16(s);
    (void)fontDepth;
    if (depth > 8)
        return NewFontColorTable(name.c_str(), depth, 0);
    uint16_t present = GetU16(s);
    if (!present)
        return NewFontColorTable(name.c_str(), depth, 0);
    uint32_t n = GetU32(s);
    // A table holds one entry per value of its depth at most.
    uint32_t limit = depth >= 1 ? (1u << depth) : 256u;
    if (n > limit || n == 0)
        ThrowReadError();
    CheckCount(s, n, 4);
    // The bytes are read before the table is created, so a failing read leaves no table behind.
    std::vector<uint8_t> bytes(static_cast<size_t>(n) * 4);
    GetBytes(s, bytes.data(), n * 4);
    CColorTable* table = NewFontColorTable(name.c_str(), depth, static_cast<int32_t>(n));
    PixColorTable* entries = FontColorTableEntries(table);
    for (uint32_t i = 0; i < n && entries; ++i)
        SetColorTableEntry(entries, static_cast<int>(i), &bytes[i * 4]);
    return table;
}

// The threshold's five bytes come last. For a standard table only the depth and index are stored.
void CBmpFont::Write(LStream& stream) const
{
    PutString(stream, kFontStreamHeader);
    mNaming.Write(stream);
    mStyle.Write(stream);
    mFormat.Write(stream);
    mDimensions->Write(stream);
    PutU16(stream, mDepth);
    PutU16(stream, static_cast<uint16_t>(mColorTableIndex));
    PutU8(stream, mCustomTable);
    if (mCustomTable)
    {
        // The custom flag promises a table record to the reader, so a missing table has to stop
        // the write.
        if (!mColorTable)
            ThrowAssert();
        WriteColorTableRecord(stream, mColorTable);
    }
    mGlyphs.Write(stream);
    PutU8(stream, static_cast<uint8_t>(mThreshold.mode));
    PutU8(stream, static_cast<uint8_t>(mThreshold.level));
    PutU8(stream, mThreshold.color[0]);
    PutU8(stream, mThreshold.color[1]);
    PutU8(stream, mThreshold.color[2]);
}

void CBmpFont::WriteDimensions(LStream& stream) const
{
    mDimensions->Write(stream);
}

void CBmpFont::ReadDimensions(LStream& stream)
{
    mDimensions->Read(stream);
}

// Writes the depth, the colour table choice and the bitmaps only, in the order ReadGlyphData
// expects; naming, style, format and dimensions are left out.
void CBmpFont::WriteGlyphData(LStream& stream) const
{
    PutU16(stream, mDepth);
    PutU16(stream, static_cast<uint16_t>(mColorTableIndex));
    PutU8(stream, mCustomTable);
    if (mCustomTable)
    {
        if (!mColorTable)
            ThrowAssert();
        WriteColorTableRecord(stream, mColorTable);
    }
    mGlyphs.WriteBitmaps(stream);
}

void CBmpFont::ReadGlyphData(LStream& stream)
{
    // Runs before mColorTable is overwritten, while the old custom table can still be reached.
    DeleteCustomTable();
    mDepth = GetU16(stream);
    // The cast restores the sign: an index of -1 is stored as 65535 and comes back as -1.
    mColorTableIndex = static_cast<int16_t>(GetU16(stream));
    bool custom = GetU8(stream) != 0;
    if (custom)
    {
        mColorTable = ReadColorTableRecord(stream, mDepth);
        // Set only once the record has been read, so a throw there does not mark a table that was
        // never assigned.
        mCustomTable = 1;
    }
    else
        mColorTable = mColorTableIndex > 0 ? StandardColorTable(mDepth, mColorTableIndex) : nullptr;
    uint32_t count = GetU32(stream);
    mGlyphs.ReadBitmaps(stream, count);
}

// Null selects all glyphs. Set bits beyond the last glyph are dropped before the count is written,
// so the count matches the records: with 5 glyphs and bits 1, 3 and 9, two are written and 2 is
// returned.
int32_t CBmpFont::WriteGlyphs(LStream& stream, const BitSet* selection) const
{
    std::vector<int32_t> numbers;
    if (selection)
    {
        BitSet& s = const_cast<BitSet&>(*selection);
        for (int32_t i = s.NextSetBit(-1); i >= 0; i = s.NextSetBit(i))
            if (i < GetGlyphCount())
                numbers.push_back(i);
    }
    else
        for (int32_t i = 0; i < GetGlyphCount(); ++i)
            numbers.push_back(i);
    CGlyphBlockWriter blocks(stream);
    // The count shares the first block with the first glyph, which is why ReadGlyphs takes it
    // through the block reader too.
    PutU32(blocks.Stream(), static_cast<uint32_t>(numbers.size()));
    for (int32_t n : numbers)
    {
        GetGlyph(n)->Write(blocks.Stream());
        blocks.EndRecord();
    }
    blocks.Finish();
    return static_cast<int32_t>(numbers.size());
}

int32_t CBmpFont::ReadGlyphs(LStream& stream, const BitSet* selection, bool insert)
{
    CGlyphBlockReader blocks(stream);
    uint32_t count = GetU32(blocks.Next());
    std::vector<int32_t> targets;
    if (selection)
    {
        BitSet& s = const_cast<BitSet&>(*selection);
        for (int32_t i = s.NextSetBit(-1); i >= 0; i = s.NextSetBit(i))
            targets.push_back(i);
    }
    int32_t read = 0;
    for (uint32_t i = 0; i < count; ++i)
    {
        // Record i goes to the i-th set bit, or to glyph i without a selection. Records beyond the
        // set bits get -1: with bits 2 and 5 and three records, the third is appended when
        // inserting.
        int32_t number = selection ? (i < targets.size() ? targets[i] : -1) : static_cast<int32_t>(i);
        auto* g = new CGlyph();
        try
        {
            g->Read(blocks.Next());
        }
        catch (...)
        {
            delete g;
            throw;
        }
        // Counts records read, including those dropped below for lack of a target.
        ++read;
        if (insert)
        {
            // The new glyph is handed over here, so this path does not delete it.
            InsertGlyph(number < 0 ? GetGlyphCount() : number, g);
            continue;
        }
        CGlyph* target = GetGlyph(number);
        if (!target || number == 0x7FFFFFFF)
        {
            delete g;
            continue;
        }
        // The existing glyph object stays in place and takes over the contents, so the temporary
        // one is deleted afterwards.
        target->AssignNameAndUnicodes(*g);
        target->CopyFrom(g, nullptr, nullptr, true, false);
        delete g;
    }
    return read;
}
