/*
 * Carries a font between a CBmpFont and a file for formats whose subclasses override ReadFont,
 * WriteFont and IdentifyStream. The entry points first set the current location, which the stream
 * openers and the overrides then read, so that step must come before a stream is opened. Reading
 * turns an exception into a null font; writing turns it into a status and commits the output only
 * after WriteFont has returned normally. CheckExportConstraints sorts a font's glyphs into passing
 * and failing and collects problem bits, which the two Format functions turn into text from
 * tables. FontWriteGuard holds global counters that make a chosen write of a save fail.
 */
#include "formats/CFontFileConverter.h"

#include <atomic>
#include <cstring>
#include <memory>
#include <vector>

#include "bmpfont/CBmpFont.h"
#include "bmpfont/CEncodedGlyphsTable.h"
#include "bmpfont/GlyphIndexesArray.h"
#include "core/CBufferedFileStream.h"
#include "core/CSharedBytesStream.h"
#include "core/CSafeFileWriter.h"
#include "core/Errors.h"
#include "core/LHandleStream.h"
#include "core/LStream.h"
#include "core/LDocument.h"
#include "core/SaveFailure.h"
#include "formats/CompressedFontFile.h"
#include "formats/FontWriteGuard.h"

namespace
{
std::atomic<bool> gImportWarnings{true};

// A stream that passes everything to the file stream of a save and counts
// its writes, so that a failure can be injected at any write.
class CGuardedStream : public LStream
{
public:
    // Keeps only a reference, so the target must outlive this object. WriteToTarget declares the
    // guard inside its try block, so it is gone before the writer is committed or abandoned.
    explicit CGuardedStream(LStream& target) : mTarget(target) {}

    void SetPosition(int32_t offset, int16_t origin) override { mTarget.SetPosition(offset, origin); }
    int32_t GetPosition() const override { return mTarget.GetPosition(); }
    void SetLength(int32_t length) override { mTarget.SetLength(length); }
    int32_t GetLength() const override { return mTarget.GetLength(); }
    int16_t PutBytes(const void* buffer, int32_t& count) override
    {
        // Asked before the target is touched, so an injected failure leaves no partial block
        // behind.
        if (FontWriteGuard::ShouldFail())
        {
            // The count is in and out: zero tells the caller that no byte was taken.
            count = 0;
            return kErrWrite;
        }
        return mTarget.PutBytes(buffer, count);
    }
    int16_t GetBytes(void* buffer, int32_t& count) override { return mTarget.GetBytes(buffer, count); }

private:
    LStream& mTarget;
};
} // namespace

namespace FontWriteGuard
{
namespace
{
// Writes still allowed before failures begin: negative means no failure is armed, zero means each
// further write fails.
std::atomic<int64_t> gRemaining{-1};
std::atomic<int64_t> gCalls{0};
} // namespace

// Arms the failure and restarts the call count. After FailAfter(2) the first two writes pass and
// the third and later ones fail until it is called again; a negative value turns the failure off.
void FailAfter(int64_t calls)
{
    gRemaining = calls;
    gCalls = 0;
}

int64_t CallCount() { return gCalls; }

// Counts the call even when it is going to fail, so CallCount after a run with failures off gives
// the number of points at which one can be injected.
bool ShouldFail()
{
    ++gCalls;
    int64_t left = gRemaining.load();
    if (left < 0)
        return false;
    // Zero is left as it is. Counting on to -1 would switch the failure off again for the next
    // write.
    if (left == 0)
        return true;
    gRemaining = left - 1;
    return false;
}
} // namespace FontWriteGuard

void SetImportWarningsOption(bool report) { gImportWarnings = report; }
bool ImportWarningsOption() { return gImportWarnings; }

void WriteChecked(LStream& stream, const void* data, int32_t count)
{
    // An empty block is a success and does not reach the stream.
    if (count <= 0)
        return;
    // A negative result is thrown unchanged. A positive one is replaced by kErrWrite, so what a
    // catcher receives is an error code and not some other nonzero result.
    const int16_t err = stream.WriteBlock(data, count);
    if (err != 0)
        throw static_cast<int16_t>(err < 0 ? err : kErrWrite);
}

bool IsMacFontFileType(uint32_t typeCode)
{
    return typeCode == MakeTypeCode("ffil") || typeCode == MakeTypeCode("FFIL") || typeCode == MakeTypeCode("tfil");
}

CFontFileConverter::CFontFileConverter(const std::string& formatName, uint32_t typeCode,
                                       const std::string& extension, uint32_t flags)
    : CDocumentStorage(formatName, typeCode, extension, flags)
{
    SetKind(kKindFont);
}

CFontFileConverter::CFontFileConverter(int32_t formatNameId, uint32_t typeCode, int32_t extensionId, uint32_t flags,
                                       const char* formatName, const char* extension)
    : CDocumentStorage(formatNameId, typeCode, extensionId, flags, formatName, extension)
{
    SetKind(kKindFont);
}

// The read bit decides alone, even with a null document or with other bits set beside it.
// Otherwise the document must be a CFontDocumentLink that has a font; the cast of a null document
// gives null and so false.
bool CFontFileConverter::CanPerform(uint32_t operations, LDocument* document)
{
    if (operations & kCanRead)
        return true;
    auto* link = dynamic_cast<CFontDocumentLink*>(document);
    return link && link->GetFont();
}

// Probes by opening the file and asking IdentifyStream, with an exception counting as a no. It
// redirects the current location to mOwnLocation and leaves it there afterwards.
bool CFontFileConverter::RecognizeFile(const std::filesystem::path& path)
{
    mOwnLocation.Set(path, -1, -1, 0);
    SetCurrent(&mOwnLocation, nullptr);
    LStream* stream = OpenInputStream();
    if (!stream)
        return false;
    bool yes = false;
    try
    {
        yes = IdentifyStream(*stream);
    }
    catch (...)
    {
        yes = false;
    }
    CloseStream(stream);
    return yes;
}

// RecognizeFile leaves the unpacked bytes of a compressed file in place; this drops them when no
// import follows to do it.
void CFontFileConverter::ForgetProbedFile() { ReleaseUnpackedGzipFiles(); }

// The caller owns the result and hands it back through CloseStream. Null covers a location that
// was not set, a path that is no regular file, a failed unpacking and a failed open.
LStream* CFontFileConverter::OpenInputStream()
{
    if (!mCurrentLocation)
        return nullptr;
    // The error_code overload reports an unreachable path as false where the other overload would
    // throw.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(mCurrentLocation->path, ec))
        return nullptr;
    if (IsGzipFile(mCurrentLocation->path))
    {
        // A compressed font is unpacked into memory and read as the plain format.
        try
        {
            std::string error;
            std::shared_ptr<const std::vector<uint8_t>> bytes = SharedUnpackedGzipFile(mCurrentLocation->path, error);
            if (!bytes)
                return nullptr;
            return new CSharedBytesStream(std::move(bytes));
        }
        catch (...)
        {
            return nullptr;
        }
    }
    // Held by a unique_ptr until the open succeeds, so the failure return deletes the stream.
    auto stream = std::make_unique<CBufferedFileStream>(mCurrentLocation->path);
    if (stream->Open(CBufferedFileStream::kModeRead) < 0)
        return nullptr;
    return stream.release();
}

// A writer that failed to open is still returned, not null, so the caller has to ask IsOpen and
// can then fetch the reason from GetError. The caller owns it.
CSafeFileWriter* CFontFileConverter::OpenOutputStream()
{
    if (!mCurrentLocation)
        return nullptr;
    return new CSafeFileWriter(mCurrentLocation->path);
}

// Accepts null, since both the cast and delete do; ImportFile relies on this when the open failed.
// A file stream is closed explicitly first, while a memory stream is just deleted.
void CFontFileConverter::CloseStream(LStream* stream)
{
    if (auto* file = dynamic_cast<CBufferedFileStream*>(stream))
        file->Close();
    delete stream;
}

CBmpFont* CFontFileConverter::ReadFont(LStream&) { return nullptr; }

// WriteToTarget takes a return without an exception as success and goes on to commit, so a format
// that can save must override this.
void CFontFileConverter::WriteFont(LStream&, CBmpFont&, int32_t) {}

bool CFontFileConverter::IdentifyStream(LStream&) { return false; }

// Returns the font for the caller to own, or null on failure. The current location goes on
// pointing at the caller's object after the return, so that object must outlive later uses of
// GetCurrentLocation.
CBmpFont* CFontFileConverter::ImportFile(SFontLocation& location, CFontHandlerLink* handler)
{
    location.ClearCache();
    std::error_code ec;
    if (!std::filesystem::is_regular_file(location.path, ec))
        return nullptr;
    // Must precede OpenInputStream, which takes its path from here. ReadFont overrides may also
    // use the location, for example to derive a family name.
    SetCurrent(&location, handler);
    SetFileNameFromPath(location.path);
    StWaitCursor wait(*this, GetReadTitleId());
    CBmpFont* font = nullptr;
    LStream* stream = OpenInputStream();
    if (stream)
    {
        try
        {
            font = ReadFont(*stream);
        }
        catch (...)
        {
            // Whatever type a reader throws ends here, so callers only need to test for null.
            font = nullptr;
        }
    }
    // Reached after success and failure alike, and done before the unpacked bytes are released.
    CloseStream(stream);
    // The unpacked copy of a compressed file is not needed once it is read.
    ReleaseUnpackedGzipFiles();
    return font;
}

// Goes through mOwnLocation, replacing the path of an earlier probe or path-based call. The reader
// sees a null handler.
CBmpFont* CFontFileConverter::ImportPath(const std::filesystem::path& path)
{
    mOwnLocation.Set(path, -1, -1, 0);
    return ImportFile(mOwnLocation, nullptr);
}

// Needs the current location set by the caller. The status is 0 only when WriteFont returned and
// the commit succeeded; otherwise mLastExportError holds a reason.
int16_t CFontFileConverter::WriteToTarget(CBmpFont& font,
                                          int32_t saveValue)
{
    // Cleared at the start so that a successful save leaves no reason from an earlier one.
    mLastExportError.clear();
    std::unique_ptr<CSafeFileWriter> writer(OpenOutputStream());
    if (!writer || !writer->IsOpen())
    {
        mLastExportError = writer ? writer->GetError() : std::string("cannot create the file");
        return kStatusWriteRestored;
    }
    int16_t status = 0;
    try
    {
        CGuardedStream guarded(writer->Stream());
        WriteFont(guarded, font, saveValue);
    }
    catch (...)
    {
        // The exception's value is dropped; callers see one status for all write failures.
        status = kStatusWriteRestored;
    }
    // Commit is skipped once the write has failed, so incomplete output never replaces the target.
    if (status == 0 && !writer->Commit())
        status = kStatusWriteRestored;
    if (status != 0)
    {
        // A write the system refused names its reason; any other failure is the writer's.
        writer->Abandon();
        mLastExportError = writer->GetError();
        // An empty error means the writer itself had nothing to report, as when WriteFont threw
        // for reasons of its own. The general text is then recorded along with the path.
        if (mLastExportError.empty())
        {
            mLastExportError = "the font could not be written";
            NoteSaveFailure(GetCurrentPath(), 0, mLastExportError);
        }
    }
    return status;
}

// A handler without a loaded font is turned away before its location or the current one is
// touched.
int16_t CFontFileConverter::ExportFile(CFontHandlerLink& handler)
{
    CBmpFont* font = handler.GetLoadedFont();
    if (!font)
        return kStatusNoFont;
    StWaitCursor wait(*this, GetWriteTitleId());
    handler.GetLocation().ClearCache();
    SetCurrent(&handler.GetLocation(), &handler);
    SetFileNameFromPath(handler.GetLocation().path);
    return WriteToTarget(*font, handler.GetSaveValue());
}

// The counterpart of ImportPath: it writes through mOwnLocation with no handler, so the save value
// has to come as an argument.
int16_t CFontFileConverter::ExportFont(const std::filesystem::path& path, CBmpFont& font, int32_t saveValue)
{
    StWaitCursor wait(*this, GetWriteTitleId());
    mOwnLocation.Set(path, -1, -1, 0);
    SetCurrent(&mOwnLocation, nullptr);
    SetFileNameFromPath(path);
    return WriteToTarget(font, saveValue);
}

// ---- export constraints

void CFontFileConverter::CheckExportConstraints(uint32_t mask, CBmpFont& font, uint32_t& problems,
                                                CEncodedGlyphsTable& table, GlyphIndexesArray& passing,
                                                GlyphIndexesArray& failing, const SFontNamingInfo& naming,
                                                const CStyleInfo& style)
{
    // The check sees the naming and style the save is about to use.
    const SFontNamingInfo savedNaming = font.GetNaming();
    // Full copies are needed because the next lines overwrite the originals. A caller may pass the
    // font's own naming and style, as CKVTmplConverter does, and the assignments then change
    // nothing.
    const CStyleInfo savedStyle = font.GetStyle();
    font.GetNaming() = naming;
    font.GetStyle() = style;
    struct Restore
    {
        CBmpFont& font;
        const SFontNamingInfo& naming;
        const CStyleInfo& style;
        // Runs on every way out, including the throw for a null glyph, so the font gets its own
        // naming and style back. The references are bound to the copies declared above, which
        // outlive this object.
        ~Restore()
        {
            font.GetNaming() = naming;
            font.GetStyle() = style;
        }
    } restore{font, savedNaming, savedStyle};

    problems = 0;
    passing.RemoveAll();
    failing.RemoveAll();
    const int32_t count = font.GetGlyphCount();
    // The mask joins the bits that can concern a glyph or the depth and colours. Without any of
    // them all glyphs pass untested and the table is not built; kNeedNotEmpty alone (0x4000) goes
    // this way.
    if ((mask & 0x1F67) == 0)
    {
        for (int32_t i = 0; i < count; ++i)
            passing.Add(i);
    }
    else
    {
        bool fontProblem = false;
        // A failed font test condemns each glyph in the loop below, because no choice of glyphs
        // could cure it.
        auto fontTest = [&](uint32_t bit, bool fails) {
            if ((mask & bit) && fails)
            {
                problems |= bit;
                fontProblem = true;
            }
        };
        // The limits are tested independently. A font of depth 8 with all three bits asked for
        // reports kNeedDepth1 and kNeedDepth4 but not kNeedDepth8.
        fontTest(kNeedDepth1, font.GetDepth() > 1);
        fontTest(kNeedDepth4, font.GetDepth() > 4);
        fontTest(kNeedDepth8, font.GetDepth() > 8);
        fontTest(kNeedGrayscale, !font.IsGrayscale());

        const bool needTable = (mask & (kNeedEncoded | kAddDefaultChar)) != 0;
        // Built after the naming and style were replaced, so it sees those of the save. When
        // neither bit is set the caller's table is left untouched.
        if (needTable)
            table.Build(font, (mask & kNeedCodePageRange) != 0, true, (mask & kAddDefaultChar) != 0,
                        (mask & kDefaultCharNone) != 0);
        const int32_t defaultGlyph = (needTable && (mask & kAddDefaultChar)) ? table.GetDefaultGlyph() : -1;
        for (int32_t i = 0; i < count; ++i)
        {
            CGlyph* glyph = font.GetGlyph(i);
            if (!glyph)
                ThrowNilPointer();
            bool glyphProblem = false;
            auto fail = [&](uint32_t bit) {
                problems |= bit;
                glyphProblem = true;
            };
            // The default glyph is excused from the encoding and Unicode tests, but must still
            // have a name and fit the size if those are asked for.
            const bool isDefault = defaultGlyph >= 0 && i == defaultGlyph;
            if (!isDefault && (mask & kNeedEncoded) && table.FindGlyph(i) < 0)
                fail(kNeedEncoded);
            if ((mask & kNeedNames) && (!glyph->GetRawName() || !*glyph->GetRawName()))
                fail(kNeedNames);
            // A side of 255 passes and one of 256 fails.
            if ((mask & kNeedSize255) && (glyph->GetWidth() >= 256 || glyph->GetHeight() >= 256))
                fail(kNeedSize255);
            if (!isDefault && (mask & kNeedUnicode))
            {
                // The glyph owns a value when the font's Unicode map gives it for one.
                bool owns = false;
                // One owned value is enough. If two glyphs carry 0x41 and the map gives the first,
                // the second fails unless it owns another value; a glyph with no values fails too.
                const SUnicodeList& values = glyph->GetUnicodes();
                for (int32_t k = 0; k < values.GetCount() && !owns; ++k)
                    owns = font.FindByUnicode(values.GetAt(k)).glyph == i;
                if (!owns)
                    fail(kNeedUnicode);
            }
            if (fontProblem || glyphProblem)
                failing.Add(i);
            else
                passing.Add(i);
        }
    }
    // Placed after both branches, so it also holds for untested glyphs. A nonempty font can trip
    // it as well: at depth 8 with kNeedDepth1 asked for, no glyph passes and both bits are set.
    if ((mask & kNeedNotEmpty) && passing.IsEmpty())
        problems |= kNeedNotEmpty;
}

namespace
{
// The fontLevel flag selects the opening of the sentence and marks the entries that can make "is
// empty" redundant.
struct SReasonEntry
{
    uint32_t bit;
    bool fontLevel;
    const char* reason;
};

// The order is that of the printed lines. kNeedNotEmpty must stay behind the other font-level
// entries, because FormatExportProblems drops it only if one of them was already printed.
const SReasonEntry kReasons[] = {
    {kNeedDepth1, true, "is not black and white"},
    {kNeedDepth4, true, "has more than 16 grays or colors"},
    {kNeedDepth8, true, "has more than 256 grays or colors"},
    {kNeedGrayscale, true, "is not grayscale"},
    {kNeedNotEmpty, true, "is empty"},
    {kNeedNames, false, "don't have names"},
    {kNeedEncoded, false, "aren't encoded"},
    {kNeedUnicode, false, "don't have Unicode codepoints"},
    {kNeedUniqueUnicode, false, "have duplicate Unicode codepoints"},
    {kNeedCodePageRange, false, "are out of Codepage range"},
    {kNeedSize255, false, "have their width or height larger than 255"},
    {kInternalError, false, "undefined internal error"},
};

struct SAdviceEntry
{
    uint32_t bit;
    const char* text;
};

// Neither kNeedNotEmpty nor kInternalError has an entry, so a mask with only those bits yields an
// empty advice text.
const SAdviceEntry kAdvice[] = {
    {kNeedDepth1, "Use the Change Color command in the Font menu to convert the font to black & white. Otherwise you "
                  "cannot save it in the choosen format."},
    {kNeedDepth4, "Use the Change Color command in the Font menu to convert the font to one with fewer colors and "
                  "make sure you choose not more than 16 levels of gray or colors. Otherwise you cannot save it in "
                  "the chosen format."},
    {kNeedDepth8, "Use the Change Color command in the Font menu to convert the font to one with fewer colors and "
                  "make sure you choose not more than 256 levels of gray or colors. Otherwise you cannot save it in "
                  "the chosen format."},
    {kNeedGrayscale, "Use the Change Color command in the Font menu to convert the font to grayscale one and make "
                     "sure you choose the appropriate color table. Otherwise you cannot save it in the chosen "
                     "format."},
    {kNeedNames, "Find the unnamed characters by using the Select Unnamed Symbols command in the Edit menu. Assign "
                 "names by typing them manually in the Glyph Properties window or by using the Make Names from "
                 "Unicodes command in the Font menu."},
    {kNeedEncoded, "Find unencoded characters by using the Select Unencoded Symbols command in the Edit menu. Codes "
                   "are assigned according to Codepage and Unicode codepoints, so assign Unicode codepoints by "
                   "typing them manually in the Glyph Properties window or by dragging glyphs to the yellow zone "
                   "while Unicode Range mode or Codepage mode is selected. Make sure that the proper Codepage or "
                   "Unicode range is selected."},
    {kNeedUnicode, "Find the characters without Unicode codepoints by using the Select Symbols without Unicodes "
                   "command in the Edit menu. Assign Unicode codepoints by typing them manually in the Glyph "
                   "Properties window or by dragging glyphs to the yellow zone while Unicode Range mode or Codepage "
                   "mode is selected. Make sure that the proper Codepage or Unicode range is selected."},
    {kNeedUniqueUnicode, "Find the characters with duplicate Unicode codepoints by viewing the font chart in the "
                         "Codepage mode. In this mode the duplicates will reside at the end of the font chart. "
                         "Assign the proper Unicodes by dragging characters to the yellow zone in the chart, or by "
                         "typing them manually in the Glyph Properties window. Make sure that the proper Codepage "
                         "is selected."},
    {kNeedCodePageRange, "You are trying to use a Codepage having codes that are out of 1 byte range. Change the "
                         "Codepage in the Font Info dialog."},
    {kNeedSize255, "Reduce the height and/or width of large glyphs or scale the whole font by using the Change "
                   "Size/Resolution command in the Font menu to fit its bounding box width and height to 255 "
                   "pixels."},
};
} // namespace

// Joins the reasons with semicolons and closes with a full stop. For 0x101 the text has two lines,
// first the missing names and then the size over 255; for 0 it stays empty.
void CFontFileConverter::FormatExportProblems(uint32_t problems, std::string& text)
{
    text.clear();
    bool otherFontEntry = false;
    bool any = false;
    for (const SReasonEntry& e : kReasons)
    {
        if ((problems & e.bit) == 0)
            continue;
        // With another font-level problem no glyph could pass, so the emptiness is just its
        // consequence and would mislead the user.
        if (e.bit == kNeedNotEmpty && otherFontEntry)
            continue;
        if (e.fontLevel)
            otherFontEntry = true;
        if (any)
            text += ";\r\n";
        text += e.fontLevel ? "- The font " : "- One or several glyphs ";
        text += e.reason;
        any = true;
    }
    if (any)
        text += ".\r\n";
}

void CFontFileConverter::FormatExportAdvice(uint32_t problems, std::string& text)
{
    text.clear();
    bool any = false;
    for (const SAdviceEntry& e : kAdvice)
    {
        if ((problems & e.bit) == 0)
            continue;
        // The heading goes before the first advice only; later ones are set apart by a blank line.
        text += any ? "\r\n\r\n" : "We recommend the following actions:\r\n";
        text += e.text;
        any = true;
    }
}
