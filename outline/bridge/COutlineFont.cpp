#include "outline/bridge/COutlineFont.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "core/CSafeFileWriter.h"
#include "core/Errors.h"
#include "core/LFile.h"
#include "core/LStream.h"
#include "core/MemoryHandle.h"
#include "sfnt/TTF_FILE.h"

namespace {

COutlineFontServices* gServices = nullptr;

// Largest file held (the stream form's length and the handles are 32-bit).
constexpr uint64_t kMaxFontBytes = 0x7FFFFFFF;

uint32_t GetU32(const uint8_t* p)
{
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

uint16_t GetU16(const uint8_t* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }

void PutU32(std::vector<uint8_t>& out, size_t at, uint32_t v)
{
    out[at] = static_cast<uint8_t>(v >> 24);
    out[at + 1] = static_cast<uint8_t>(v >> 16);
    out[at + 2] = static_cast<uint8_t>(v >> 8);
    out[at + 3] = static_cast<uint8_t>(v);
}

void PutU16(std::vector<uint8_t>& out, size_t at, uint16_t v)
{
    out[at] = static_cast<uint8_t>(v >> 8);
    out[at + 1] = static_cast<uint8_t>(v);
}

constexpr uint32_t Tag(const char (&s)[5])
{
    return static_cast<uint32_t>(FourCC(s));
}

// Sum of the big-endian 32-bit words of a block, the last one zero-padded.
uint32_t CheckSum(const uint8_t* p, size_t n)
{
    uint32_t sum = 0;
    size_t i = 0;
    for (; i + 4 <= n; i += 4)
        sum += GetU32(p + i);
    if (i < n) {
        uint8_t last[4] = {};
        std::memcpy(last, p + i, n - i);
        sum += GetU32(last);
    }
    return sum;
}

struct DirEntry
{
    uint32_t tag;
    uint32_t offset;
    uint32_t length;
};

// The sfnt without its embedded-bitmap tables; false (and out untouched) when
// the bytes hold none of them or do not read as a single sfnt.
bool StripBitmapTables(const std::vector<uint8_t>& in, std::vector<uint8_t>& out)
{
    static constexpr uint32_t kDropped[] = {Tag("EBLC"), Tag("EBSC"), Tag("EBDT"),
                                            Tag("bdat"), Tag("bloc"), Tag("bhed")};
    if (in.size() < 12)
        return false;
    uint16_t numTables = GetU16(in.data() + 4);
    if (12 + uint64_t{numTables} * 16 > in.size())
        return false;
    std::vector<DirEntry> kept;
    bool dropped = false;
    for (uint16_t i = 0; i < numTables; ++i) {
        const uint8_t* e = in.data() + 12 + size_t{i} * 16;
        DirEntry d{GetU32(e), GetU32(e + 8), GetU32(e + 12)};
        if (std::find(std::begin(kDropped), std::end(kDropped), d.tag) != std::end(kDropped)) {
            dropped = true;
            continue;
        }
        // A table outside the file: leave a damaged font as it came.
        if (uint64_t{d.offset} + d.length > in.size())
            return false;
        kept.push_back(d);
    }
    if (!dropped)
        return false;

    uint16_t n = static_cast<uint16_t>(kept.size());
    uint64_t total = 12 + uint64_t{n} * 16;
    for (const DirEntry& d : kept)
        total += (uint64_t{d.length} + 3) & ~uint64_t{3};
    if (total > kMaxFontBytes)
        return false;
    std::vector<uint8_t> result(static_cast<size_t>(total), 0);
    std::memcpy(result.data(), in.data(), 4); // sfnt version
    PutU16(result, 4, n);
    uint16_t entrySelector = 0;
    while (n >= (2u << entrySelector))
        ++entrySelector;
    uint16_t searchRange = n ? static_cast<uint16_t>(16u << entrySelector) : 0;
    PutU16(result, 6, searchRange);
    PutU16(result, 8, n ? entrySelector : 0);
    PutU16(result, 10, static_cast<uint16_t>(n * 16 - searchRange));

    // Directory sorted by tag; data in the order the tables had in the file.
    std::vector<size_t> byTag(kept.size()), byOffset(kept.size());
    for (size_t i = 0; i < kept.size(); ++i)
        byTag[i] = byOffset[i] = i;
    std::stable_sort(byTag.begin(), byTag.end(), [&](size_t a, size_t b) { return kept[a].tag < kept[b].tag; });
    std::stable_sort(byOffset.begin(), byOffset.end(),
                     [&](size_t a, size_t b) { return kept[a].offset < kept[b].offset; });
    std::vector<uint32_t> newOffset(kept.size());
    size_t at = 12 + size_t{n} * 16;
    size_t headAt = 0;
    bool hasHead = false;
    for (size_t i : byOffset) {
        const DirEntry& d = kept[i];
        newOffset[i] = static_cast<uint32_t>(at);
        if (d.length)
            std::memcpy(result.data() + at, in.data() + d.offset, d.length);
        if (d.tag == Tag("head") && d.length >= 12) {
            PutU32(result, at + 8, 0); // checkSumAdjustment counts as 0
            headAt = at;
            hasHead = true;
        }
        at += (size_t{d.length} + 3) & ~size_t{3};
    }
    size_t entry = 12;
    for (size_t i : byTag) {
        const DirEntry& d = kept[i];
        PutU32(result, entry, d.tag);
        PutU32(result, entry + 4, CheckSum(result.data() + newOffset[i], d.length));
        PutU32(result, entry + 8, newOffset[i]);
        PutU32(result, entry + 12, d.length);
        entry += 16;
    }
    if (hasHead)
        PutU32(result, headAt + 8, 0xB1B0AFBAu - CheckSum(result.data(), result.size()));
    out.swap(result);
    return true;
}

} // namespace

void SetOutlineFontServices(COutlineFontServices* services) { gServices = services; }

bool IsTrueTypePath(const std::filesystem::path& path)
{
    std::string ext = path.extension().string();
    for (char& c : ext)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext == ".ttf";
}

COutlineFont::COutlineFont(LStream& stream)
{
    int16_t kind = 0;
    uint32_t length = 0;
    stream.ReadInt16(kind);
    stream.ReadInt32(length);
    mKind = kind;
    if (length == 0)
        return;
    // A length beyond what the stream holds is damage, not a font.
    if (uint64_t{length} > static_cast<uint64_t>(std::max<int64_t>(0, stream.GetRemaining())))
        ThrowReadError();
    mBytes.resize(length);
    int32_t got = stream.ReadAvailable(mBytes.data(), static_cast<int32_t>(length));
    mBytes.resize(static_cast<size_t>(std::clamp<int32_t>(got, 0, static_cast<int32_t>(length))));
}

COutlineFont::COutlineFont(const COutlineFont& other) : mBytes(other.mBytes), mKind(other.mKind) {}

COutlineFont::COutlineFont(const std::filesystem::path& path, int16_t kind)
{
    if (kind == kKindNone)
        kind = IsTrueTypePath(path) ? kKindSfnt : kKindNone;
    mKind = kind;
    if (kind != kKindSfnt)
        return;
    LFile file(path);
    file.Open(LFile::kReadPermission); // failures are thrown to the caller
    StHandleHolder holder(file.ReadAll());
    file.Close();
    if (holder.Get() && holder->size > 0)
        mBytes.assign(holder->Bytes(), holder->Bytes() + holder->size);
    RemoveBitmapTables();
}

COutlineFont::COutlineFont(TTF_FILE& stream, int16_t kind) : mKind(kind)
{
    if (kind != kKindSfnt)
        return;
    int64_t position = stream.Tell();
    stream.Seek(0, 0);
    int64_t size = stream.Size();
    if (size > 0 && static_cast<uint64_t>(size) <= kMaxFontBytes) {
        mBytes.resize(static_cast<size_t>(size));
        int64_t got = stream.Read(mBytes.data(), size);
        mBytes.resize(static_cast<size_t>(std::clamp<int64_t>(got, 0, size)));
    }
    stream.Seek(position, 0);
    RemoveBitmapTables();
}

COutlineFont::COutlineFont(const void* data, size_t size, int16_t kind) : mKind(kind)
{
    if (data && size > 0) {
        const auto* p = static_cast<const uint8_t*>(data);
        mBytes.assign(p, p + size);
    }
    if (kind == kKindSfnt)
        RemoveBitmapTables();
}

COutlineFont::~COutlineFont() = default;

void COutlineFont::Assign(const COutlineFont& other)
{
    if (this == &other)
        return;
    mBytes = other.mBytes;
    mKind = other.mKind;
}

void COutlineFont::Write(LStream& stream) const
{
    int16_t error = stream.WriteInt16(mKind);
    if (!error)
        error = stream.WriteLong(static_cast<int32_t>(mBytes.size()));
    if (!error && !mBytes.empty())
        error = stream.WriteBlock(mBytes.data(), static_cast<int32_t>(mBytes.size()));
    if (error)
        throw error;
}

std::string COutlineFont::GetExtension() const { return mKind == kKindSfnt ? ".ttf" : ""; }

uint32_t COutlineFont::GetFileType() const
{
    switch (mKind) {
    case kKindSfnt: return Tag("sfnt");
    case kKindType1: return Tag("LWFN");
    default: return Tag("????");
    }
}

uint32_t COutlineFont::GetCreator() const
{
    return mKind == kKindSfnt || mKind == kKindType1 ? Tag("KVia") : Tag("????");
}

int32_t COutlineFont::GetKindFlags() const
{
    switch (mKind) {
    case kKindSfnt: return kOutlineKindSfnt;
    case kKindType1: return kOutlineKindType1;
    default: return 0;
    }
}

int16_t COutlineFont::SaveToFile(const std::filesystem::path& path) const
{
    if (mBytes.empty())
        return kErrHeaderMismatch;
    // The old file stays as it was until the new one is complete.
    return CSafeFileWriter::WriteFile(path, mBytes.data(), mBytes.size()) ? 0 : kErrWrite;
}

bool COutlineFont::ReadNaming(SFontNamingInfo& naming, CStyleInfo& style) const
{
    if (mBytes.empty() || !gServices)
        return false;
    return gServices->ReadNaming(*this, naming, style);
}

bool COutlineFont::LoadGlyphOutlines(CBmpFont* font, bool render, StatusViewer* progress) const
{
    if (mKind == kKindNone || !gServices)
        return false;
    return gServices->LoadGlyphOutlines(*this, font, render, progress);
}

void COutlineFont::RemoveBitmapTables()
{
    if (mKind != kKindSfnt)
        return;
    std::vector<uint8_t> stripped;
    if (StripBitmapTables(mBytes, stripped))
        mBytes.swap(stripped);
}
