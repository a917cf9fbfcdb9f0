#pragma once
// The container of the outline editor's font file (ZNB): the 44-byte file
// header and the records after it, each a 16-bit key and a 16-bit length (or,
// with bit 15 of the key set, a 32-bit length) followed by the payload.
// A writer over a path builds the file in memory and saves it through the
// safe writer only when it is closed: a writer destroyed without Close, or
// one whose writing failed, leaves the old file as it was.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

#include "outline/engine/BYTESTREAM.h"

class TTF_FILE;
class FONT;
class GLYPH;
class ENCODING;

constexpr uint32_t kZNBMagic = 0x4B56571A;
constexpr uint32_t kZNBHeaderSize = 44;
// Keys are below this; the bit marks a record with a 32-bit length.
constexpr uint16_t kZNBLongRecord = 0x8000;
// Bytes of one staged glyph.
constexpr size_t kZNBStagingSize = 30000;

class ZNBWriter
{
public:
    // Into the caller's stream.
    explicit ZNBWriter(TTF_FILE* stream);
    // Into a file of its own, saved by Close and never by the destructor.
    explicit ZNBWriter(const std::filesystem::path& path);
    ~ZNBWriter();
    ZNBWriter(const ZNBWriter&) = delete;
    ZNBWriter& operator=(const ZNBWriter&) = delete;

    // Saves a file of its own (1), or closes the caller's stream; false when
    // the file could not be saved or a write failed.
    bool Close();
    bool IsOk() const;

    // A whole font file; 1, or 0 for a null font or at the first failed
    // write. A writer over a path still saves only on Close.
    int32_t WriteFont(FONT* font, FONT* second);
    int32_t WriteEncodings(const FONT* font, bool second);
    int32_t WriteFontInfo(const FONT* font);
    int32_t WriteMasters(const FONT* font);
    // The glyph values block: each glyph's keyed values, one 1410 record a key.
    int32_t WriteGlyphValues(const FONT* font);
    // The glyph records of one glyph (the encoded form of the main font, or
    // the staged form of the second font); 0 for a null glyph or a failed write.
    int32_t WriteGlyph(const GLYPH* glyph, bool second);
    int32_t WriteGlyphParts(const GLYPH* glyph);

    bool WriteFileHeader();
    bool WriteRecordHeader(uint16_t key, int64_t length);
    bool WriteBytes(const void* bytes, int64_t n);
    bool WriteRecord(uint16_t key, const void* bytes, int64_t n);
    bool WriteShortRecord(uint16_t key, int32_t value);
    bool WriteStringRecord(uint16_t key, const char* text);
    // The encoder's bytes from its start to its position.
    bool WriteEncodedRecord(uint16_t key);
    BYTESTREAM& Encoder() { return encoder_; }

    // A glyph is staged whole and reaches the stream in one write. The
    // staging grows past its reserve rather than overrun it.
    void BeginStaging() { staging_.clear(); }
    void PutBytes(const void* bytes, size_t n);
    void PutRecordHeader(uint16_t key, int64_t length);
    void PutRecord(uint16_t key, const void* bytes, size_t n);
    void PutShortRecord(uint16_t key, int32_t value);
    void PutStringRecord(uint16_t key, const char* text);
    bool FlushStaging();

    uint16_t options = 7;
    int32_t originTag = -1;
    // Glyphs as encoded records; clear, each glyph is staged raw.
    bool encodedGlyphs = true;

private:
    void ResetBuffers();
    bool WriteNamedSlots(uint16_t key, const ENCODING* encoding);
    // A glyph staged whole with its node buffer, advances, stem hints and
    // guides as they are kept in memory: the form of a writer whose
    // encodedGlyphs is clear.
    int32_t WriteRawGlyph(const GLYPH* glyph, bool second);
    // The record header bytes (4 or 6) into out; answers their count.
    static size_t RecordHeader(uint16_t key, int64_t length, uint8_t out[6]);

    TTF_FILE* stream_ = nullptr;
    std::unique_ptr<TTF_FILE> own_;
    std::filesystem::path path_;
    bool failed_ = false;
    bool closed_ = false;
    BYTESTREAM encoder_;
    std::vector<uint8_t> staging_;
};
