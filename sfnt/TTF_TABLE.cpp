/*
 * Moves one sfnt table between its file and memory, turning the file's big-endian numbers into the
 * processor's order and back. A read normally calls BeginRead, which clears the error and seeks to
 * the table, then the item readers, which advance the stream and leave failures in the error word.
 * TableRemaining measures the stream position against the table's end and is the bound for
 * lengths. Directory values are held twice: fileOffset and fileLength place the table for reading,
 * while offset and length can be set on their own.
 */
#include "sfnt/TTF_TABLE.h"

#include "sfnt/TTF.h"
#include "sfnt/TTF_FILE.h"

#include <algorithm>
#include <cstring>

// Shifts by 24, 16, 8 and 0, so the top byte comes first: 0x636D6170 gives "cmap".
std::string TTTagString(uint32_t tag)
{
    std::string s(4, ' ');
    for (int i = 0; i < 4; ++i)
        s[static_cast<size_t>(i)] = static_cast<char>((tag >> (24 - 8 * i)) & 0xFF);
    return s;
}

// The directory's checksum goes to fileCheckSum; checkSum stays 0 until ComputeChecksum runs. A
// zero length sets readFlag, which makes ReadRaw skip the bytes.
TTF_TABLE::TTF_TABLE(uint32_t tag_, TTObject* owner_, uint32_t length_, uint32_t checkSum_, uint32_t offset_)
    : offset(offset_), length(length_), checkSum(0), fileOffset(offset_), fileLength(length_),
      fileCheckSum(checkSum_), tag(tag_), readFlag(length_ == 0 ? 1 : 0)
{
    owner = owner_;
}

TTF* TTF_TABLE::GetFont() const { return ObjectAs<TTF>(owner); }

bool TTF_TABLE::BeginRead()
{
    TTF_FILE* in = FindInput();
    if (!in || in->GetStatus() < 0) {
        error = kTTErrNoStream;
        return false;
    }
    error = kTTErrNone;
    state = kTTStateLoaded;
    // An offset equal to the file size passes, so an empty table at the very end still opens. The
    // state is already loaded here, so callers must test the error, not the state.
    if (static_cast<int64_t>(fileOffset) > in->Size()) {
        error = kTTErrShortRead;
        return false;
    }
    in->Seek(fileOffset, 0);
    return true;
}

bool TTF_TABLE::BeginWrite()
{
    if (state == kTTStateEmpty)
        return false;
    TTF_FILE* out = FindOutput();
    if (!out || out->GetStatus() < 0) {
        error = kTTErrNoStream;
        return false;
    }
    error = kTTErrNone;
    return true;
}

uint32_t TTF_TABLE::ReadItems(void* buffer, int itemSize, uint32_t count)
{
    TTF_FILE* in = FindInput();
    if (!in || in->GetStatus() < 0) {
        error = kTTErrNoStream;
        return 0;
    }
    if (count == 0 || itemSize <= 0)
        return 0;
    auto* p = static_cast<uint8_t*>(buffer);
    if (itemSize == 1 || itemSize == 2 || itemSize == 4) {
        uint64_t total = static_cast<uint64_t>(itemSize) * count;
        uint64_t done = 0;
        while (done < total) {
            // 0x7FF0 is a multiple of 4, so no 2- or 4-byte item is split between chunks and each
            // chunk can be swapped by itself.
            int64_t chunk = static_cast<int64_t>(std::min<uint64_t>(total - done, 0x7FF0));
            int64_t got = in->Read(p + done, chunk);
            if (got < chunk) {
                error = kTTErrShortRead;
                return 0;
            }
            if (itemSize == 2) {
                for (int64_t i = 0; i < chunk; i += 2) {
                    uint8_t* q = p + done + i;
                    uint16_t v = static_cast<uint16_t>((q[0] << 8) | q[1]);
                    std::memcpy(q, &v, 2);
                }
            } else if (itemSize == 4) {
                for (int64_t i = 0; i < chunk; i += 4) {
                    uint8_t* q = p + done + i;
                    uint32_t v = (static_cast<uint32_t>(q[0]) << 24) | (static_cast<uint32_t>(q[1]) << 16) |
                                 (static_cast<uint32_t>(q[2]) << 8) | q[3];
                    std::memcpy(q, &v, 4);
                }
            }
            done += static_cast<uint64_t>(chunk);
        }
        return count;
    }
    // Other sizes: first file byte into the most significant byte of the item.
    uint64_t delivered = 0;
    // Three bytes 01 02 03 are stored as 03 02 01. Missing bytes become 0 and the answer counts
    // whole items: 10 bytes for two 8-byte items answer 1.
    for (uint32_t i = 0; i < count; ++i) {
        uint8_t* item = p + static_cast<uint64_t>(i) * itemSize;
        for (int b = itemSize - 1; b >= 0; --b) {
            uint8_t c = 0;
            if (in->Read(&c, 1) == 1)
                ++delivered;
            item[b] = c;
        }
    }
    return static_cast<uint32_t>(delivered / static_cast<uint64_t>(itemSize));
}

// Answers the total that the stream's Write reports, not the item count: two 4-byte items make one
// Write of 8 bytes. A negative result counts as 0.
uint32_t TTF_TABLE::WriteItems(const void* buffer, int itemSize, uint32_t count)
{
    TTF_FILE* out = FindOutput();
    if (!out || out->GetStatus() < 0) {
        error = kTTErrNoStream;
        return 0;
    }
    const auto* p = static_cast<const uint8_t*>(buffer);
    uint64_t accepted = 0;
    if (itemSize == 1) {
        uint64_t done = 0;
        while (done < count) {
            int64_t chunk = static_cast<int64_t>(std::min<uint64_t>(count - done, 0x7FFF));
            accepted += static_cast<uint64_t>(std::max<int64_t>(0, out->Write(p + done, chunk)));
            done += static_cast<uint64_t>(chunk);
        }
        return static_cast<uint32_t>(accepted);
    }
    // Items are in the processor's (little-endian) order: emit from the last byte.
    std::vector<uint8_t> tmp;
    try {
        tmp.resize(static_cast<size_t>(itemSize) * count);
    } catch (...) {
        error = kTTErrMemory;
        return 0;
    }
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* item = p + static_cast<uint64_t>(i) * itemSize;
        // 0x1234 is held as 34 12 and goes out as 12 34.
        for (int b = 0; b < itemSize; ++b)
            tmp[static_cast<size_t>(i) * itemSize + b] = item[itemSize - 1 - b];
    }
    return static_cast<uint32_t>(std::max<int64_t>(0, out->Write(tmp.data(), static_cast<int64_t>(tmp.size()))));
}

namespace {

// Reads n (at most 4) bytes of one number; false with the error set when the
// stream is missing or ends first.
bool ReadNumberBytes(TTF_FILE* in, uint8_t* bytes, int n, int32_t& error)
{
    if (!in || in->GetStatus() < 0) {
        error = kTTErrNoStream;
        return false;
    }
    if (in->Read(bytes, n) != n) {
        error = kTTErrShortRead;
        return false;
    }
    return true;
}

} // namespace

uint8_t TTF_TABLE::ReadU8()
{
    uint8_t b[1];
    return ReadNumberBytes(FindInput(), b, 1, error) ? b[0] : 0;
}

uint16_t TTF_TABLE::ReadU16()
{
    uint8_t b[2];
    return ReadNumberBytes(FindInput(), b, 2, error) ? static_cast<uint16_t>((b[0] << 8) | b[1]) : 0;
}

uint32_t TTF_TABLE::ReadU32()
{
    uint8_t b[4];
    if (!ReadNumberBytes(FindInput(), b, 4, error))
        return 0;
    return (static_cast<uint32_t>(b[0]) << 24) | (static_cast<uint32_t>(b[1]) << 16) |
           (static_cast<uint32_t>(b[2]) << 8) | b[3];
}

void TTF_TABLE::WriteU16(uint16_t v)
{
    uint8_t b[2] = {static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)};
    WriteItems(b, 1, 2);
}

void TTF_TABLE::WriteU32(uint32_t v)
{
    uint8_t b[4] = {static_cast<uint8_t>(v >> 24), static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 8),
                    static_cast<uint8_t>(v)};
    WriteItems(b, 1, 4);
}

void TTF_TABLE::WriteZeros(uint32_t n)
{
    static const uint8_t zeros[64] = {};
    while (n > 0) {
        uint32_t k = std::min<uint32_t>(n, 64);
        WriteItems(zeros, 1, k);
        n -= k;
    }
}

int64_t TTF_TABLE::InTell()
{
    TTF_FILE* in = FindInput();
    return in ? in->Tell() : 0;
}

int64_t TTF_TABLE::InSeek(int64_t pos)
{
    TTF_FILE* in = FindInput();
    return in ? in->Seek(pos, 0) : 0;
}

int64_t TTF_TABLE::OutTell()
{
    TTF_FILE* out = FindOutput();
    return out ? out->Tell() : 0;
}

int64_t TTF_TABLE::OutSeek(int64_t pos)
{
    TTF_FILE* out = FindOutput();
    return out ? out->Seek(pos, 0) : 0;
}

// The end is the nearer of the directory's end and the file's: a table at 100 of length 50 in a
// 120-byte file, read up to 110, has 10 bytes left.
int64_t TTF_TABLE::TableRemaining()
{
    TTF_FILE* in = FindInput();
    if (!in)
        return 0;
    int64_t pos = in->Tell();
    int64_t end = std::min<int64_t>(TableEnd(), in->Size());
    return end > pos ? end - pos : 0;
}

std::vector<uint8_t> TTF_TABLE::ReadAhead(uint64_t max)
{
    const uint64_t n = std::min<uint64_t>(max, static_cast<uint64_t>(std::max<int64_t>(0, TableRemaining())));
    std::vector<uint8_t> bytes;
    if (n == 0 || !Alloc(bytes, static_cast<size_t>(n)))
        return bytes;
    if (!ReadBytes(bytes.data(), static_cast<uint32_t>(n)))
        bytes.clear();
    return bytes;
}

// With 10 bytes left, a count of 1000 items of 4 bytes is cut to 2. A size of 0 can't be divided
// by, so the count comes back unchanged.
uint64_t TTF_TABLE::HeldItems(uint64_t count, uint64_t size)
{
    return size == 0 ? count : std::min<uint64_t>(count, static_cast<uint64_t>(TableRemaining()) / size);
}

void TTF_TABLE::StartFromDefaults()
{
    // SetModified is virtual and sets the modified state, so it must run before the loaded state
    // is set.
    SetModified();
    state = kTTStateLoaded;
    error = kTTErrNone;
}

// Once a field doesn't fit, mEnded stays set: with 3 bytes left a 4-byte field ends the reader,
// and a 2-byte field after it is skipped too. An error already on the table ends it as well.
bool TTFieldReader::Holds(uint64_t n)
{
    if (!mEnded && (mTable.GetError() != 0 || static_cast<uint64_t>(mTable.TableRemaining()) < n))
        mEnded = true;
    return !mEnded;
}

TTFieldReader& TTFieldReader::Bytes(void* p, uint32_t n)
{
    if (Holds(n))
        mTable.ReadBytes(p, n);
    return *this;
}

bool TTF_TABLE::Need(uint64_t n)
{
    if (n > static_cast<uint64_t>(TableRemaining())) {
        error = kTTErrShortRead;
        return false;
    }
    return true;
}

// Adds up big-endian 32-bit words from offset, wrapping on overflow, and puts the stream position
// back. Whole words are read, so a length of 6 takes in 8 bytes.
uint32_t TTF_TABLE::ComputeChecksum(TTF_FILE* stream)
{
    TTF_FILE* saved = input;
    input = stream;
    checkSum = 0;
    int64_t pos = stream->Tell();
    stream->Seek(offset, 0);
    for (uint32_t i = 0; i < length; i += 4) {
        uint8_t b[4] = {0, 0, 0, 0};
        stream->Read(b, 4);
        checkSum += (static_cast<uint32_t>(b[0]) << 24) | (static_cast<uint32_t>(b[1]) << 16) |
                    (static_cast<uint32_t>(b[2]) << 8) | b[3];
    }
    stream->Seek(pos, 0);
    input = saved;
    return checkSum;
}

void TTF_TABLE::ReadRaw()
{
    if (!BeginRead())
        return;
    rawLength = length;
    if (!readFlag && length != 0) {
        // Tested before the allocation, so a directory length that runs past the file's end
        // doesn't claim that much memory.
        if (!Need(length))
            return;
        if (!Alloc(rawData, length))
            return;
        ReadItems(rawData.data(), 1, length);
    }
}

void TTF_TABLE::WriteRaw()
{
    if (state == kTTStateEmpty)
        return;
    TTF_FILE* out = FindOutput();
    if (!out || out->GetStatus() < 0) {
        error = kTTErrNoStream;
        return;
    }
    error = kTTErrNone;
    // ReadRaw sets rawLength before it has the bytes, so after a failed read it can exceed
    // rawData; taking the smaller keeps the write inside the buffer.
    uint32_t n = std::min<uint32_t>(rawLength, static_cast<uint32_t>(rawData.size()));
    if (n)
        WriteItems(rawData.data(), 1, n);
}

// The source must not lie inside rawData, which Alloc overwrites before the copy. The directory
// length stays as it was; only rawLength follows the new bytes.
void TTF_TABLE::SetRawData(const uint8_t* data, uint32_t count)
{
    if (!Alloc(rawData, count))
        return;
    if (count)
        std::memcpy(rawData.data(), data, count);
    rawLength = count;
    state = kTTStateEdited;
}

void TTF_TABLE::SetDirectoryEntry(uint32_t length_, uint32_t checkSum_, uint32_t offset_)
{
    length = fileLength = length_;
    fileCheckSum = checkSum_;
    offset = fileOffset = offset_;
    checkSum = 0;
    // A loaded table stays loaded under its new entry; any other state drops to empty, and
    // WriteRaw then writes nothing.
    if (state != kTTStateLoaded)
        state = kTTStateEmpty;
}

// The streams are copied as plain pointers, so both tables then use the same ones. State, error
// and children are CopyBase's part.
void TTF_TABLE::CopyTableFields(const TTF_TABLE& o)
{
    rawData = o.rawData;
    rawLength = o.rawLength;
    offset = o.offset;
    length = o.length;
    checkSum = o.checkSum;
    fileOffset = o.fileOffset;
    fileLength = o.fileLength;
    fileCheckSum = o.fileCheckSum;
    tag = o.tag;
    readFlag = o.readFlag;
    tableWord = o.tableWord;
    input = o.input;
    output = o.output;
}
