/*
 * Frames keys and payloads as records and sends them out by one of two routes. The Write methods
 * go straight to the stream, while the Put methods collect bytes in staging_ until FlushStaging
 * writes them in one piece; both take their header bytes from RecordHeader. Nothing seeks back, so
 * the file header has to be written first and each length must be known before its payload. After
 * a failed write failed_ stays set and further bytes are refused.
 */
#include "outline/files/ZNBWriter.h"

#include <cstring>

#include "core/CSafeFileWriter.h"
#include "sfnt/TTF_FILE.h"

ZNBWriter::ZNBWriter(TTF_FILE* stream) : stream_(stream) { ResetBuffers(); }

ZNBWriter::ZNBWriter(const std::filesystem::path& path) : path_(path)
{
    auto memory = std::make_unique<TTF_FILE_RAM>(int64_t{65536});
    stream_ = memory.get();
    // Moving the pointer does not move the stream object, so stream_ stays valid while own_ keeps
    // it alive.
    own_ = std::move(memory);
    ResetBuffers();
}

// Saving is Close's alone: a writer dropped halfway must not replace the file.
ZNBWriter::~ZNBWriter() = default;

void ZNBWriter::ResetBuffers()
{
    encoder_.InitAlloc(30000);
    encoder_.growable = 1;
    staging_.reserve(kZNBStagingSize);
    staging_.clear();
}

bool ZNBWriter::IsOk() const { return stream_ != nullptr && stream_->IsOk() && !failed_; }

bool ZNBWriter::Close()
{
    if (closed_ || stream_ == nullptr)
        return IsOk();
    // Set before any work, so a second Close neither saves nor closes again and just reports the
    // state the first one left.
    closed_ = true;
    if (!own_) {
        stream_->Close();
        return IsOk();
    }
    auto* memory = static_cast<TTF_FILE_RAM*>(own_.get());
    if (!IsOk())
        return false;
    const int64_t size = memory->Size();
    if (!CSafeFileWriter::WriteFile(path_, memory->GetBuffer(), static_cast<size_t>(size)))
        failed_ = true;
    return IsOk();
}

bool ZNBWriter::WriteBytes(const void* bytes, int64_t n)
{
    // Comes before the state checks: an empty payload succeeds even on a failed writer, so an
    // empty record's result rests on its header, and bytes may be null.
    if (n <= 0)
        return true;
    if (!IsOk() || closed_)
        return false;
    // A short write is an error the stream itself may not keep.
    if (stream_->Write(bytes, n) != n)
        failed_ = true;
    return IsOk();
}

bool ZNBWriter::WriteFileHeader()
{
    uint8_t header[kZNBHeaderSize] = {};
    header[0] = kZNBMagic & 0xFF;
    header[1] = (kZNBMagic >> 8) & 0xFF;
    header[2] = (kZNBMagic >> 16) & 0xFF;
    header[3] = (kZNBMagic >> 24) & 0xFF;
    header[4] = '1';
    header[5] = '0';
    header[6] = 3;
    // 44 fits in the low byte of the 32-bit size at offset 8; CheckHeader seeks to that value to
    // find the first record.
    header[8] = kZNBHeaderSize;
    if (!IsOk())
        return false;
    return WriteBytes(header, sizeof header);
}

size_t ZNBWriter::RecordHeader(uint16_t key, int64_t length, uint8_t out[6])
{
    if (length <= 0xFFFF) {
        const uint16_t n = static_cast<uint16_t>(length < 0 ? 0 : length);
        out[0] = key & 0xFF;
        out[1] = static_cast<uint8_t>(key >> 8);
        out[2] = n & 0xFF;
        out[3] = static_cast<uint8_t>(n >> 8);
        return 4;
    }
    // Lengths up to 65535 use the short form above. Key 1026 with length 65536 becomes 02 84 00 00
    // 01 00; a key that already had bit 15 set could not be told from a marked one.
    const uint16_t marked = static_cast<uint16_t>(key | kZNBLongRecord);
    const uint32_t n = static_cast<uint32_t>(length);
    out[0] = marked & 0xFF;
    out[1] = static_cast<uint8_t>(marked >> 8);
    for (int i = 0; i < 4; ++i)
        out[2 + i] = static_cast<uint8_t>(n >> (8 * i));
    return 6;
}

bool ZNBWriter::WriteRecordHeader(uint16_t key, int64_t length)
{
    if (length > UINT32_MAX) {
        failed_ = true;
        return false;
    }
    uint8_t header[6];
    return WriteBytes(header, static_cast<int64_t>(RecordHeader(key, length, header)));
}

bool ZNBWriter::WriteRecord(uint16_t key, const void* bytes, int64_t n)
{
    return WriteRecordHeader(key, n) && WriteBytes(bytes, n);
}

bool ZNBWriter::WriteShortRecord(uint16_t key, int32_t value)
{
    // Only the low 16 bits are kept, lowest byte first: -2 becomes FE FF, and 70000 becomes 70 11,
    // which reads back as 4464.
    const uint8_t bytes[2] = {static_cast<uint8_t>(value & 0xFF), static_cast<uint8_t>((value >> 8) & 0xFF)};
    return WriteRecord(key, bytes, 2);
}

bool ZNBWriter::WriteStringRecord(uint16_t key, const char* text)
{
    return WriteRecord(key, text, text != nullptr ? static_cast<int64_t>(std::strlen(text)) : 0);
}

bool ZNBWriter::WriteEncodedRecord(uint16_t key) { return WriteRecord(key, encoder_.start, encoder_.Tell()); }

void ZNBWriter::PutBytes(const void* bytes, size_t n)
{
    if (n == 0 || bytes == nullptr)
        return;
    const auto* p = static_cast<const uint8_t*>(bytes);
    staging_.insert(staging_.end(), p, p + n);
}

// For a payload put in several pieces, their sizes must add up to length; nothing checks this, and
// a mismatch would shift every later record.
void ZNBWriter::PutRecordHeader(uint16_t key, int64_t length)
{
    uint8_t header[6];
    PutBytes(header, RecordHeader(key, length, header));
}

void ZNBWriter::PutRecord(uint16_t key, const void* bytes, size_t n)
{
    PutRecordHeader(key, static_cast<int64_t>(n));
    PutBytes(bytes, n);
}

void ZNBWriter::PutShortRecord(uint16_t key, int32_t value)
{
    const uint8_t bytes[2] = {static_cast<uint8_t>(value & 0xFF), static_cast<uint8_t>((value >> 8) & 0xFF)};
    PutRecord(key, bytes, 2);
}

void ZNBWriter::PutStringRecord(uint16_t key, const char* text)
{
    PutRecord(key, text, text != nullptr ? std::strlen(text) : 0);
}

bool ZNBWriter::FlushStaging()
{
    const bool ok = WriteBytes(staging_.data(), static_cast<int64_t>(staging_.size()));
    // Cleared after a failed write too, so the next glyph does not start behind leftover bytes.
    staging_.clear();
    return ok;
}
