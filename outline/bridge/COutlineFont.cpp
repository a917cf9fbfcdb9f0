/*
 * Holds a whole outline font as a byte vector plus a kind code, filled from a path, a stream, a
 * memory block or a TTF object, and writes it back to a stream or file. The kind steers what
 * happens on entry: a font collection read by path is first cut down to one face, and an sfnt read
 * by path, from a TTF_FILE or from memory then loses its bitmap tables. Names and glyph outlines
 * are read through a services object, which has to be installed first, or those calls return
 * false.
 */
#include "outline/bridge/COutlineFont.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "core/CSafeFileWriter.h"
#include "core/Errors.h"
#include "core/LFile.h"
#include "core/LStream.h"
#include "core/MemoryHandle.h"
#include "outline/opentype/FontCollection.h"
#include "outline/opentype/OTF_FONT.h"
#include "sfnt/TTF.h"
#include "sfnt/TTF_FILE.h"

namespace {

// Not owned: nothing here deletes it, so the installed object must outlive its use by the fonts.
COutlineFontServices* gServices = nullptr;

// Largest file held (the stream form's length and the handles are 32-bit).
constexpr uint64_t kMaxFontBytes = 0x7FFFFFFF;

// The array reference admits only char arrays of five, that is four characters and the terminator,
// so a tag of the wrong length does not compile.
constexpr uint32_t Tag(const char (&s)[5])
{
    return static_cast<uint32_t>(FourCC(s));
}

} // namespace

void SetOutlineFontServices(COutlineFontServices* services) { gServices = services; }

namespace {
std::string LowerExtension(const std::filesystem::path& path)
{
    std::string ext = path.extension().string();
    // The cast to unsigned char matters: std::tolower is undefined for negative values, which a
    // plain char can hold for non-ASCII bytes.
    for (char& c : ext)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext;
}
} // namespace

bool IsTrueTypePath(const std::filesystem::path& path)
{
    const std::string ext = LowerExtension(path);
    return ext == ".ttf" || ext == ".otf" || ext == ".ttc" || ext == ".otc";
}

bool IsType1Path(const std::filesystem::path& path)
{
    const std::string ext = LowerExtension(path);
    return ext == ".pfa" || ext == ".pfb";
}

COutlineFont::COutlineFont(LStream& stream)
{
    int16_t kind = 0;
    uint32_t length = 0;
    stream.ReadInt16(kind);
    stream.ReadInt32(length);
    mKind = kind;
    // A length of zero is a valid record: the kind is kept and the font holds no bytes.
    if (length == 0)
        return;
    // A length beyond what the stream holds is damage, not a font.
    if (uint64_t{length} > static_cast<uint64_t>(std::max<int64_t>(0, stream.GetRemaining())))
        ThrowReadError();
    mBytes.resize(length);
    int32_t got = stream.ReadAvailable(mBytes.data(), static_cast<int32_t>(length));
    // A short read keeps just the bytes that arrived; a negative count is clamped to none.
    mBytes.resize(static_cast<size_t>(std::clamp<int32_t>(got, 0, static_cast<int32_t>(length))));
}

COutlineFont::COutlineFont(const COutlineFont& other) : mBytes(other.mBytes), mKind(other.mKind) {}

COutlineFont::COutlineFont(const std::filesystem::path& path, int16_t kind, int32_t face)
{
    // The name is consulted only for kind 0, so an explicit kind wins over the extension. A name
    // that matches neither list keeps kind 0, and the file is not opened.
    if (kind == kKindNone)
        kind = IsTrueTypePath(path) ? kKindSfnt : IsType1Path(path) ? kKindType1 : kKindNone;
    mKind = kind;
    if (kind != kKindSfnt && kind != kKindType1)
        return;
    LFile file(path);
    file.Open(LFile::kReadPermission); // failures are thrown to the caller
    StHandleHolder holder(file.ReadAll());
    file.Close();
    if (holder.Get() && holder->size > 0)
        mBytes.assign(holder->Bytes(), holder->Bytes() + holder->size);
    // The face is extracted before the bitmap tables are removed, so the stripping is given a
    // single font. If extraction fails, one is emptied and the swap leaves no bytes, though the
    // kind remains sfnt.
    if (kind == kKindSfnt && IsFontCollection(mBytes)) {
        std::vector<uint8_t> one;
        if (!ExtractCollectionFace(mBytes, face, one))
            one.clear();
        mBytes.swap(one);
    }
    if (kind == kKindSfnt)
        RemoveBitmapTables();
}

COutlineFont::COutlineFont(TTF_FILE& stream, int16_t kind) : mKind(kind)
{
    if (kind != kKindSfnt && kind != kKindType1)
        return;
    // The whole stream is read from its start whatever its position, which is put back afterwards
    // for the caller. A size over kMaxFontBytes leaves the font without bytes.
    int64_t position = stream.Tell();
    stream.Seek(0, 0);
    int64_t size = stream.Size();
    if (size > 0 && static_cast<uint64_t>(size) <= kMaxFontBytes) {
        mBytes.resize(static_cast<size_t>(size));
        int64_t got = stream.Read(mBytes.data(), size);
        mBytes.resize(static_cast<size_t>(std::clamp<int64_t>(got, 0, size)));
    }
    stream.Seek(position, 0);
    if (kind == kKindSfnt)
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

COutlineFont::COutlineFont(TTF& font) : mKind(kKindSfnt)
{
    TTF_FILE_RAM out(4096);
    font.SetOutput(&out);
    try {
        font.WriteFont();
    } catch (...) {
        // out is local to this constructor, so the font must let go of it on the failure path as
        // well as the normal one, or it would keep a pointer to a destroyed object.
        font.SetOutput(nullptr);
        throw kErrAssert;
    }
    font.SetOutput(nullptr);
    // A failed write need not throw, so the font's error code and the stream's state are both
    // checked before the bytes are taken.
    if (font.GetError() != 0 || !out.IsOk())
        throw kErrAssert;
    mBytes.assign(out.GetBuffer(), out.GetBuffer() + out.Size());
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
    // The order mirrors the stream constructor: kind, length, bytes. The first error skips the
    // remaining writes and is thrown as its int16_t code. A font without bytes writes the kind and
    // a zero length.
    int16_t error = stream.WriteInt16(mKind);
    if (!error)
        error = stream.WriteLong(static_cast<int32_t>(mBytes.size()));
    if (!error && !mBytes.empty())
        error = stream.WriteBlock(mBytes.data(), static_cast<int32_t>(mBytes.size()));
    if (error)
        throw error;
}

std::string COutlineFont::GetExtension() const
{
    // A Type 1 program saves back in its own form: segmented or plain text.
    if (mKind == kKindType1 && !mBytes.empty())
        return mBytes[0] == 0x80 ? ".pfb" : ".pfa";
    if (mKind != kKindSfnt)
        return "";
    // A font of CFF outlines is an OpenType file.
    const bool cff = mBytes.size() >= 4 && std::memcmp(mBytes.data(), "OTTO", 4) == 0;
    return cff ? ".otf" : ".ttf";
}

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
    // Refused before the path is touched, so an existing file is not replaced by an empty one.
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
    // Tests the kind, not the bytes as ReadNaming does, so a service can be handed a font that
    // holds no data.
    if (mKind == kKindNone || !gServices)
        return false;
    return gServices->LoadGlyphOutlines(*this, font, render, progress);
}

void COutlineFont::RemoveBitmapTables()
{
    if (mKind != kKindSfnt)
        return;
    std::vector<uint8_t> stripped;
    // When StripBitmapTables returns false the held bytes stay as they were.
    if (StripBitmapTables(mBytes, stripped))
        mBytes.swap(stripped);
}
