#pragma once
// Building blocks of the font stream: typed numbers in the stream's byte
// order, raw numbers in little-endian order, counted strings read with
// bounds, and the 64 KB glyph blocks.
#include <cstdint>
#include <memory>
#include <string>

class LStream;
class LHandleStream;

extern const char kFontStreamHeader[]; // "CBmpFont Stream Data Version 1.0"

// Numbers that follow the stream's swap flag.
void PutU8(LStream& s, uint8_t v);
void PutU16(LStream& s, uint16_t v);
void PutI16(LStream& s, int16_t v);
void PutU32(LStream& s, uint32_t v);
void PutI32(LStream& s, int32_t v);
uint8_t GetU8(LStream& s);
uint16_t GetU16(LStream& s);
int16_t GetI16(LStream& s);
uint32_t GetU32(LStream& s);
int32_t GetI32(LStream& s);

// Numbers always in little-endian order ("raw").
void PutRawU16(LStream& s, uint16_t v);
void PutRawU32(LStream& s, uint32_t v);
void PutRawF64(LStream& s, double v);
uint16_t GetRawU16(LStream& s);
uint32_t GetRawU32(LStream& s);
double GetRawF64(LStream& s);

void PutBytes(LStream& s, const void* data, uint32_t n);
void GetBytes(LStream& s, void* data, uint32_t n); // throws a read error when short

// u32 length and the bytes; the reader refuses a length beyond what is left.
void PutString(LStream& s, const std::string& text);
void PutString(LStream& s, const char* text);
std::string GetString(LStream& s);

// Bytes left between the position and the length.
uint64_t Remaining(LStream& s);
// Throws a read error unless count items of at least minBytes each can still
// be in the stream.
void CheckCount(LStream& s, uint64_t count, uint32_t minBytes);

// The glyph blocks: records are written into a memory stream that is flushed
// as a block (u32 length, bytes) once its position reaches 65536.
class CGlyphBlockWriter
{
public:
    explicit CGlyphBlockWriter(LStream& outer);
    ~CGlyphBlockWriter();
    LStream& Stream();
    // After each record: flush when the block is full.
    void EndRecord();
    // After the last record: flush what is left.
    void Finish();

private:
    void Flush();
    LStream& mOuter;
    std::unique_ptr<LHandleStream> mBlock;
};

class CGlyphBlockReader
{
public:
    explicit CGlyphBlockReader(LStream& outer);
    ~CGlyphBlockReader();
    // The stream to read the next record from; reads a new block when the
    // current one is used up.
    LStream& Next();

private:
    LStream& mOuter;
    std::unique_ptr<LHandleStream> mBlock;
    bool mStarted = false;
};

// The colour-table record: name (at most 255 bytes), depth, and for depths up
// to 8 an entries flag, the entry count and the raw entries.
class CColorTable;
void WriteColorTableRecord(LStream& s, const CColorTable* table);
CColorTable* ReadColorTableRecord(LStream& s, uint16_t fontDepth);
