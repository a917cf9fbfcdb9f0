#pragma once
// One table of an sfnt file: its directory entry, raw bytes, and the
// big-endian item reader and writer through which all table I/O goes.
#include "sfnt/TTObject.h"

#include <cstddef>
#include <cstdint>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

class TTF;

// A tag from its four characters in file order: TTTag("cmap").
constexpr uint32_t TTTag(const char (&s)[5])
{
    return (static_cast<uint32_t>(static_cast<unsigned char>(s[0])) << 24) |
           (static_cast<uint32_t>(static_cast<unsigned char>(s[1])) << 16) |
           (static_cast<uint32_t>(static_cast<unsigned char>(s[2])) << 8) |
           static_cast<uint32_t>(static_cast<unsigned char>(s[3]));
}
std::string TTTagString(uint32_t tag);

class TTF_TABLE;

// Reads the fields of a fixed layout in file order. A table may end before
// its version's layout does: from the first field it does not hold on,
// every field keeps the value it has, and no error is set.
//   TTFieldReader f(*this);
//   f(version)(numGlyphs);
class TTFieldReader {
public:
    explicit TTFieldReader(TTF_TABLE& table) : mTable(table) {}
    template <class T>
    TTFieldReader& operator()(T& field);
    TTFieldReader& Bytes(void* p, uint32_t n);
    // True once a field was not held.
    bool Ended() const { return mEnded; }

private:
    bool Holds(uint64_t n);
    TTF_TABLE& mTable;
    bool mEnded = false;
};

class TTF_TABLE : public TTStreamed {
public:
    TTF_TABLE(uint32_t tag, TTObject* owner, uint32_t length, uint32_t checkSum, uint32_t offset);
    const char* GetTypeName() const override { return "type_TTF_TABLE"; }
    void Read() override { ReadRaw(); }
    void Write() override { WriteRaw(); }

    bool BeginRead();
    bool BeginWrite();
    // Big-endian transfer of count items of itemSize bytes.
    uint32_t ReadItems(void* buffer, int itemSize, uint32_t count);
    uint32_t WriteItems(const void* buffer, int itemSize, uint32_t count);
    uint32_t ComputeChecksum(TTF_FILE* stream);
    void ReadRaw();
    void WriteRaw();
    void SetDirectoryEntry(uint32_t length, uint32_t checkSum, uint32_t offset);

    uint32_t GetTag() const { return tag; }
    uint32_t GetOffset() const { return offset; }
    void SetOffset(uint32_t o) { offset = o; }
    uint32_t GetLength() const { return length; }
    void SetLength(uint32_t l) { length = l; }
    uint32_t GetCheckSum() const { return checkSum; }
    uint32_t GetFileOffset() const { return fileOffset; }
    uint32_t GetFileLength() const { return fileLength; }
    uint32_t GetFileCheckSum() const { return fileCheckSum; }
    bool GetReadFlag() const { return readFlag != 0; }
    void SetReadFlag(bool f) { readFlag = f ? 1 : 0; }
    const std::vector<uint8_t>& GetRawData() const { return rawData; }
    uint32_t GetRawLength() const { return rawLength; }
    void SetRawData(const uint8_t* data, uint32_t count);
    TTF* GetFont() const;

    // Helpers over ReadItems/WriteItems; a failed read leaves the error word set and answers 0.
    uint8_t ReadU8();
    int8_t ReadS8() { return static_cast<int8_t>(ReadU8()); }
    uint16_t ReadU16();
    int16_t ReadS16() { return static_cast<int16_t>(ReadU16()); }
    uint32_t ReadU32();
    int32_t ReadS32() { return static_cast<int32_t>(ReadU32()); }
    bool ReadBytes(void* p, uint32_t n) { return n == 0 || ReadItems(p, 1, n) == n; }
    void WriteU8(uint8_t v) { WriteItems(&v, 1, 1); }
    void WriteU16(uint16_t v);
    void WriteS16(int16_t v) { WriteU16(static_cast<uint16_t>(v)); }
    void WriteU32(uint32_t v);
    void WriteBytes(const void* p, uint32_t n)
    {
        if (n)
            WriteItems(p, 1, n);
    }
    void WriteZeros(uint32_t n);
    int64_t InTell();
    int64_t InSeek(int64_t pos);
    int64_t OutTell();
    int64_t OutSeek(int64_t pos);
    // Bytes of the table left after the input position (0 when past its end).
    int64_t TableRemaining();
    int64_t TableEnd() const { return static_cast<int64_t>(fileOffset) + fileLength; }
    // True when n bytes remain in the table; else error 4.
    bool Need(uint64_t n);
    // The next bytes of the table, at most `max`, read at once: fewer when
    // the table ends first; empty with the error set when they can't be read.
    std::vector<uint8_t> ReadAhead(uint64_t max);
    // Of `count` items of `size` bytes, as many as the rest of the table holds.
    uint64_t HeldItems(uint64_t count, uint64_t size);
    // Starts a read from the values of a new table, which the fields that a
    // short table lacks keep.
    void StartFromDefaults();
    // Resizes with error 1 on failure.
    template <class T>
    bool Alloc(std::vector<T>& v, size_t n)
    {
        try {
            v.assign(n, T{});
        } catch (const std::bad_alloc&) {
            error = kTTErrMemory;
            return false;
        } catch (const std::length_error&) {
            error = kTTErrMemory;
            return false;
        }
        return true;
    }

protected:
    void CopyTableFields(const TTF_TABLE& other);
    // Opens a CopyFrom: copies the object and table fields and answers the
    // source as a T, or nullptr when it is this table or not a T.
    template <class T>
    const T* CopyTableBase(const TTObject& other)
    {
        auto* o = dynamic_cast<const T*>(&other);
        if (o == this)
            return nullptr;
        CopyBase(other);
        if (o)
            CopyTableFields(*o);
        return o;
    }
    // A new T over the same directory entry and owner, filled by its CopyFrom;
    // nullptr when memory runs out.
    template <class T>
    static TTObject* CloneTable(const T& from)
    {
        auto* t = new (std::nothrow) T(from.GetOwner(), from.GetLength(), from.GetFileCheckSum(), from.GetOffset());
        if (!t)
            return nullptr;
        t->CopyFrom(from);
        t->SetOwner(from.GetOwner());
        return t;
    }

    std::vector<uint8_t> rawData;
    uint32_t rawLength = 0;
    uint32_t offset = 0;
    uint32_t length = 0;
    uint32_t checkSum = 0;
    uint32_t fileOffset = 0;
    uint32_t fileLength = 0;
    uint32_t fileCheckSum = 0;
    uint32_t tag = 0;
    int32_t readFlag = 0;
    int32_t tableWord = 0;
};

template <class T>
TTFieldReader& TTFieldReader::operator()(T& field)
{
    static_assert(sizeof(T) == 1 || sizeof(T) == 2 || sizeof(T) == 4);
    if (!Holds(sizeof(T)))
        return *this;
    if constexpr (sizeof(T) == 1)
        field = static_cast<T>(mTable.ReadU8());
    else if constexpr (sizeof(T) == 2)
        field = static_cast<T>(mTable.ReadU16());
    else
        field = static_cast<T>(mTable.ReadU32());
    return *this;
}
