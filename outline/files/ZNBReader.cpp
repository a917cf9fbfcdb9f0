/*
 * Walks a font file as a chain of records, each a key, a length and a payload. A header check
 * rewinds the stream and leaves it on the first record; from there each ReadRecordHeader must be
 * followed by a skip or a full payload read, or the next key would be taken from the middle of a
 * payload. A length that runs past the end sets failed_, which turns IsOk false and stops later
 * reads.
 */
#include "outline/files/ZNBReader.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "outline/files/ZNBRecords.h"
#include "outline/files/ZNBWriter.h"
#include "outline/font/FONT.h"
#include "sfnt/TTF_FILE.h"

namespace {

// The top byte is made unsigned before its shift, as 0x80 or more moved up 24 bits does not fit a
// signed int.
uint32_t U32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }

// The end of the file, of the font, of the font information.
bool EndsFont(uint16_t key) { return key == kZNBEndKey || key == 5; }
bool EndsFontInfo(uint16_t key) { return EndsFont(key) || key == 513; }

constexpr uint32_t kOldMagic = 0x53564EFF;
constexpr uint16_t kFontNameKey = 1026;

} // namespace

ZNBReader::ZNBReader(TTF_FILE* stream) : stream_(stream) {}

ZNBReader::ZNBReader(const std::filesystem::path& path) : path_(path.string().substr(0, kMaxPath))
{
    own_ = std::make_unique<TTF_FILE_BUFFERED>(path, 0);
    stream_ = own_.get();
}

ZNBReader::~ZNBReader() = default;

bool ZNBReader::IsOk() const { return stream_ != nullptr && stream_->IsOk() && !failed_; }

void ZNBReader::Close()
{
    if (stream_ != nullptr)
        stream_->Close();
}

int64_t ZNBReader::Remaining() { return std::max<int64_t>(0, stream_->Size() - stream_->Tell()); }

bool ZNBReader::ReadBytes(void* bytes, uint32_t n)
{
    if (n == 0)
        return IsOk();
    if (!IsOk() || Remaining() < n || stream_->Read(bytes, n) != n) {
        failed_ = true;
        return false;
    }
    return true;
}

bool ZNBReader::ReadHeaderBytes(uint8_t header[44])
{
    if (!IsOk())
        return false;
    stream_->Seek(0, 0);
    // A refusal here leaves failed_ clear, so ProbeFontInfo can still try the old header after the
    // ZNB one.
    if (Remaining() < kZNBHeaderSize || stream_->Read(header, kZNBHeaderSize) != kZNBHeaderSize)
        return false;
    return true;
}

bool ZNBReader::CheckHeader()
{
    uint8_t h[kZNBHeaderSize];
    if (!ReadHeaderBytes(h) || U32(h) != kZNBMagic || h[4] != '1' || h[5] != '0' || h[6] != 3)
        return false;
    const uint32_t size = U32(h + 8);
    if (size < kZNBHeaderSize || size > stream_->Size())
        return false;
    stream_->Seek(size, 0);
    return IsOk();
}

bool ZNBReader::CheckOldHeader()
{
    uint8_t h[kZNBHeaderSize];
    if (!ReadHeaderBytes(h) || U32(h) != kOldMagic || h[4] != '\n' || h[5] != '\r' || h[6] >= 2)
        return false;
    const uint32_t size = U32(h + 8);
    // 20 bytes cover the version at offsets 16 to 19. A size below 44 is accepted, and the seek
    // then goes back over part of what was read.
    if (size < 20 || size > stream_->Size())
        return false;
    version_ = U32(h + 16);
    stream_->Seek(size, 0);
    return IsOk();
}

bool ZNBReader::ReadRecordHeader(uint16_t& key, uint32_t& length)
{
    key = kZNBEndKey;
    length = 0;
    if (!IsOk() || Remaining() < 4)
        return false;
    uint8_t h[6];
    if (stream_->Read(h, 4) != 4)
        return false;
    uint16_t k = static_cast<uint16_t>(h[0] | (h[1] << 8));
    uint32_t n = static_cast<uint32_t>(h[2] | (h[3] << 8));
    if ((k & kZNBLongRecord) != 0) {
        // The long form: the two bytes read were the start of a 32-bit length.
        if (Remaining() < 2 || stream_->Read(h + 4, 2) != 2)
            return false;
        // Bit 15 is only a mark: bytes D1 87 70 11 01 00 give 0x87D1, hence key 2001, and length
        // 0x00011170, which is 70000.
        k = static_cast<uint16_t>(k & ~kZNBLongRecord);
        n = U32(h + 2);
    }
    // A cut header ends the walk with failed_ still clear, but an overlong payload fails the
    // reader. A payload ending exactly at the end of the file passes.
    if (n > Remaining()) {
        failed_ = true;
        return false;
    }
    key = k;
    length = n;
    return true;
}

bool ZNBReader::SkipRecord(uint32_t length)
{
    if (!IsOk() || length > Remaining()) {
        failed_ = true;
        return false;
    }
    stream_->Seek(length, 1);
    return IsOk();
}

bool ZNBReader::ReadString(uint32_t n, std::string& text)
{
    text.clear();
    if (n == 0)
        return IsOk();
    // The buffer is sized before ReadBytes checks n, so n should be a length that ReadRecordHeader
    // has accepted.
    std::vector<char> bytes(n);
    if (!ReadBytes(bytes.data(), n))
        return false;
    text.assign(bytes.data(), strnlen(bytes.data(), n));
    return true;
}

int64_t ZNBReader::FindRecord(uint16_t key)
{
    uint16_t k = 0;
    uint32_t n = 0;
    while (ReadRecordHeader(k, n)) {
        if (!SkipRecord(n))
            return -1;
        // The payload is already skipped, so the stream stands behind it, not at its start.
        // Testing this before the end key lets a search for key 2 succeed.
        if (k == key)
            return n;
        if (k == kZNBEndKey)
            return -1;
    }
    return -1;
}

int32_t ZNBReader::CountGlyphs()
{
    if (!CheckHeader())
        return 0;
    int32_t count = 0;
    uint16_t k = 0;
    uint32_t n = 0;
    while (ReadRecordHeader(k, n) && !EndsFont(k)) {
        if (k == 1236 || k == 2001)
            ++count;
        if (!SkipRecord(n))
            break;
    }
    return count;
}

bool ZNBReader::ReadFontName(char* name, size_t size)
{
    if (name == nullptr || size == 0 || !CheckHeader())
        return false;
    uint16_t k = 0;
    uint32_t n = 0;
    while (ReadRecordHeader(k, n) && !EndsFontInfo(k)) {
        if (k == kFontNameKey) {
            std::string text;
            if (!ReadString(n, text))
                return false;
            // Size 0 was refused above, so size - 1 cannot wrap. With size 5, "Regular" is kept as
            // "Regu" and the zero goes to name[4].
            const size_t kept = std::min(text.size(), size - 1);
            std::memcpy(name, text.data(), kept);
            name[kept] = 0;
            return true;
        }
        if (!SkipRecord(n))
            break;
    }
    return false;
}

bool ZNBReader::ProbeFontInfo(FONT& font, bool stems)
{
    if (!CheckHeader() && !CheckOldHeader())
        return false;
    bool zones = false;
    uint16_t k = 0;
    uint32_t n = 0;
    std::vector<uint8_t> b;
    while (ReadRecordHeader(k, n) && !EndsFontInfo(k)) {
        const bool wanted = k == znb::kUnitsPerEm ||
                            (stems ? k == znb::kStemThresholds || k == znb::kStemThresholds2 || k == znb::kStemNames ||
                                         k == znb::kStemValue6 || k == znb::kSnapStemsH || k == znb::kSnapStemsV
                                   : k == znb::kZones);
        if (!wanted) {
            if (!SkipRecord(n))
                return false;
            continue;
        }
        if (!ReadPayload(n, b))
            return false;
        if (k == znb::kUnitsPerEm) {
            // E8 03 gives 1000. A zero or a payload of another length is passed over, and the font
            // keeps the value it had.
            if (b.size() == 2 && (b[0] | b[1]) != 0)
                font.tt.unitsPerEm = static_cast<uint16_t>(b[0] | (b[1] << 8));
        } else if (k == znb::kZones) {
            if (!znb::DecodeZones(b, font.tt))
                return false;
            zones = true;
        } else if (k == znb::kSnapStemsH || k == znb::kSnapStemsV) {
            // The units per em are passed as they stand at this point, so a units record later in
            // the file has no effect on these stems.
            if (!znb::DecodeSnapStems(k == znb::kSnapStemsH, b, k == znb::kSnapStemsH ? font.tt.horizontalStems : font.tt.verticalStems,
                                      font.tt.unitsPerEm, nullptr))
                return false;
        } else if (!znb::DecodeStems(k, b, font.tt)) {
            return false;
        }
    }
    // A font without stem records still counts as read, so only the state of the reader matters
    // there; zones need an actual record.
    return stems ? IsOk() : zones;
}

bool ZNBReader::ReadZones(FONT& font) { return ProbeFontInfo(font, false); }

bool ZNBReader::ReadTrueTypeStems(FONT& font) { return ProbeFontInfo(font, true); }
