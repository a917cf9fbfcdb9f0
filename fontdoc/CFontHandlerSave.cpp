// Writing a handler's font: the check against a target format, saving in
// place or as a member file, save-as, copies, exports, conversions into new
// handlers, moving a font into a project, re-encoding and reverting.
#include <cstdio>
#include <system_error>

#include "bmpfont/CBmpFont.h"
#include "bmpfont/CEncodedGlyphsTable.h"
#include "bmpfont/CFontDimensions.h"
#include "bmpfont/CodePageArray.h"
#include "bmpfont/GlyphIndexesArray.h"
#include "core/AppServices.h"
#include "core/CStorageManager.h"
#include "core/CTmpFileStream.h"
#include "core/Errors.h"
#include "core/LDocument.h"
#include "core/PathUtils.h"
#include "core/SaveFailure.h"
#include "core/StatusViewer.h"
#include "fontdoc/CFamilyDocument.h"
#include "fontdoc/CFontDocServices.h"
#include "fontdoc/CFontDocumentHooks.h"
#include "fontdoc/CFontHandler.h"
#include "fontdoc/FontReencodeCommand.h"
#include "fontdoc/CFontHandlerDetail.h"
#include "fontdoc/CFontHandlersTable.h"
#include "fontdoc/UnicodeCharset.h"
#include "formats/CFamilyFileConverter.h"
#include "formats/CFontFileConverter.h"
#include "formats/CProjectConverter.h"
#include "outline/bridge/COutlineFont.h"

namespace fs = std::filesystem;

namespace
{
constexpr uint32_t kTypeSfnt = 0x73666E74; // 'sfnt'


// Replaces the %s markers in order.
std::string Fill(std::string text, std::initializer_list<std::string> values)
{
    size_t from = 0;
    for (const std::string& value : values)
    {
        const size_t at = text.find("%s", from);
        if (at == std::string::npos)
            break;
        text.replace(at, 2, value);
        from = at + value.size();
    }
    return text;
}

// A font or family name used as a file name stays in its folder.
std::string FileNameSafe(std::string name)
{
    for (char& c : name)
        if (c == '/' || c == '\\' || c == '\0')
            c = '_';
    if (name == "." || name == "..")
        name = "_";
    return name;
}

bool PathExists(const fs::path& path)
{
    // With an error code, exists() reports a failed lookup as false instead of throwing.
    std::error_code ec;
    return fs::exists(path, ec);
}

// The kind decides the cast, so a storage that reports kKindFamily must really be a
// CFamilyFileConverter.
CFamilyFileConverter* AsFamily(CDocumentStorage* storage)
{
    return storage && storage->GetKind() == kKindFamily ? static_cast<CFamilyFileConverter*>(storage) : nullptr;
}

// The type the constraint query of a converter takes: a family format
// answers for its own file when the member is embedded, else for its member format.
uint32_t ConstraintQueryType(CDocumentStorage* writer, uint32_t typeCode, bool embedded)
{
    if (AsFamily(writer))
        return embedded ? writer->GetTypeCode() : kTypeNone;
    return typeCode;
}

// The markers take, in this order, the font title, the format name, the reasons and the advice.
constexpr const char* kTextCannotSaveIn =
    "The font '%s' cannot be saved in %s format due to the following reason(s):\r\n%s%s\r\n";
} // namespace

std::string CFontHandler::FormatTitle(const SFontNamingInfo& naming, const CStyleInfo& style) const
{
    return naming.FAMILY_NAME + StyleNames(static_cast<uint16_t>(style.MAC_FONT_STYLE), true, false) + " " +
           FormatSizeText();
}

// For a member kept outside the family file, the member format is added in parentheses, as in "X
// (Y)". If no writer for it is found, the plain name is returned.
std::string CFontHandler::GetFormatDisplayName(CDocumentStorage* converter, bool embedded) const
{
    if (!converter)
        return std::string();
    const std::string name = converter->GetFormatName();
    CFamilyFileConverter* family = AsFamily(converter);
    if (!family || embedded)
        return name;
    const uint32_t member = family->GetMemberFontType();
    CStorageManager* manager = GetFontManager();
    CDocumentStorage* writer = (member != kTypeNone && manager) ? manager->FindStorage(member, kCanWrite) : nullptr;
    if (!writer)
        return name;
    return name + " (" + writer->GetFormatName() + ")";
}

void CFontHandler::RemoveGlyphs(const GlyphIndexesArray& glyphs)
{
    if (glyphs.IsEmpty() || !mFont)
        return;
    // While CheckCollectingDrops runs, the glyphs are just noted for the later write and the font
    // stays whole. The new list replaces the previous one.
    if (mCollectDrops)
    {
        mDropOnWrite = GlyphIndexesArray(glyphs.Data(), glyphs.GetCount());
        return;
    }
    // With a document open, the removal goes through it so that the user can undo it.
    if (CFontDocumentHooks* hooks = HooksOf(mDocument))
        hooks->RemoveGlyphsUndoable(glyphs);
    else
        mFont->DeleteGlyphs(glyphs);
}

// Decides whether the font may be written in a format. Interactive calls let the user choose;
// silent ones accept the font if at least one glyph passes. In both cases accepted losses go
// through RemoveGlyphs, so whether the font itself changes depends on mCollectDrops. On false,
// *skip tells whether to pass over this font.
bool CFontHandler::CheckExportConstraints(uint32_t typeCode, const SFontNamingInfo& naming, const CStyleInfo& style,
                                          bool embedded, bool allowSkip, bool* skip, bool interactive)
{
    if (skip)
        *skip = false;
    CStorageManager* manager = GetFontManager();
    // The handler's own type uses the writer already bound to it; other types are looked up in the
    // manager.
    CDocumentStorage* writer =
        typeCode == mTypeCode ? mWriter : (manager ? manager->FindStorage(typeCode, kCanWrite) : nullptr);
    CFamilyFileConverter* family = AsFamily(writer);
    const std::string displayName = GetFormatDisplayName(writer, embedded);

    // Gives the refusal its message or skip flag and returns false, so callers can return its
    // result directly.
    auto fail = [&]() {
        if (interactive)
        {
            std::string text = family ? "The font '%s' cannot be saved as a part of the %s."
                                      : "The font \\'%s\\' cannot be saved as a %s.";
            text = Fill(text, {FormatTitle(naming, style), displayName});
            if (allowSkip)
            {
                text += " Do you want to skip it?";
                // The question is shown even when skip is null; the answer then has nowhere to go.
                if (AnsweredYes(ShowMessageBox(0, text, kStrCaption, kMbYesNo | kMbIconQuestion)) && skip)
                    *skip = true;
            }
            else
                ShowMessageBox(0, text, kStrCaption, kMbIconStop);
        }
        else if (allowSkip && skip)
            *skip = true;
        return false;
    };

    if (!writer)
        return fail();
    // An outline font has no bitmap glyphs to check: a family format that takes outlines accepts
    // it whole, and other formats refuse it.
    if (mLocation.IsOutline())
        return (family && family->SupportsOutlineFonts()) ? true : fail();
    if (!mFont)
        return false;

    const uint32_t mask = writer->GetExportConstraints(mFont.get(), ConstraintQueryType(writer, typeCode, embedded));
    uint32_t problems = 0;
    CEncodedGlyphsTable table;
    GlyphIndexesArray passing, failing;
    // Sorts the glyphs into those the format can hold and those it cannot, and collects the
    // reasons in problems.
    CFontFileConverter::CheckExportConstraints(mask, *mFont, problems, table, passing, failing, naming, style);

    if (!interactive)
    {
        // With 200 glyphs of which 12 fail, the 12 are removed and the result is true; if none
        // pass, nothing is removed.
        if (passing.IsEmpty())
            return false;
        RemoveGlyphs(failing);
        return true;
    }

    auto errorMessage = [&]() {
        std::string reasons, advice;
        CFontFileConverter::FormatExportProblems(problems, reasons);
        CFontFileConverter::FormatExportAdvice(problems, advice);
        return Fill(kTextCannotSaveIn, {FormatTitle(naming, style), displayName, reasons, advice});
    };

    // An empty font has neither passing nor failing glyphs, so it is settled here, before the
    // tests on those lists.
    if (mFont->GetGlyphCount() == 0)
    {
        if (mask & kNeedNotEmpty)
        {
            // The bit is set so that the message names emptiness as a reason.
            problems |= kNeedNotEmpty;
            if (FontDocServices().ShowExportErrors(errorMessage(), false, allowSkip) == EExportErrorChoice::Skip &&
                allowSkip && skip)
                *skip = true;
            return false;
        }
        return AnsweredYes(ShowMessageBox(0, Fill("Do you want to save empty font '%s'?", {FormatSizeText()}),
                                          kStrCaption, kMbYesNo | kMbIconQuestion));
    }
    if (failing.IsEmpty() && !passing.IsEmpty())
        return true;
    // Continuing means saving just the passing glyphs, so it is offered when there are some.
    const bool canContinue = !passing.IsEmpty();
    switch (FontDocServices().ShowExportErrors(errorMessage(), canContinue, allowSkip))
    {
    case EExportErrorChoice::Continue:
        if (!canContinue)
            return false;
        RemoveGlyphs(failing);
        return true;
    case EExportErrorChoice::Skip:
        if (allowSkip && skip)
            *skip = true;
        return false;
    case EExportErrorChoice::Cancel:
    default:
        return false;
    }
}

// Makes no choice for the user and removes no glyphs. True with text added to errors means a
// partial fit: with three glyphs passing and two failing, the message is appended and the result
// is still true.
bool CFontHandler::CheckFormatCompatibility(CDocumentStorage* converter, const SFontNamingInfo* naming,
                                            const CStyleInfo* style, bool embedded, std::string* errors)
{
    if (!EnsureLoaded(errors) || !converter)
        return false;
    CFamilyFileConverter* family = AsFamily(converter);
    if (mLocation.IsOutline())
    {
        if (family && family->SupportsOutlineFonts())
            return true;
        if (errors)
            *errors += "The desired format doesn't support outline fonts.\n";
        return false;
    }
    // The references to the font's own naming are taken after EnsureLoaded and the outline branch,
    // when mFont can be read.
    const SFontNamingInfo& n = naming ? *naming : mFont->GetNaming();
    const CStyleInfo& s = style ? *style : mFont->GetStyle();
    const uint32_t mask =
        converter->GetExportConstraints(mFont.get(), family && embedded ? converter->GetTypeCode() : kTypeNone);
    uint32_t problems = 0;
    CEncodedGlyphsTable table;
    GlyphIndexesArray passing, failing;
    CFontFileConverter::CheckExportConstraints(mask, *mFont, problems, table, passing, failing, n, s);
    // An empty font that the format refuses cannot be stored either.
    const bool refusedEmpty = passing.IsEmpty() && (problems & kNeedNotEmpty);
    if (failing.IsEmpty() && !refusedEmpty)
        return true;
    if (errors)
    {
        std::string reasons;
        CFontFileConverter::FormatExportProblems(problems, reasons);
        *errors += Fill(kTextCannotSaveIn, {FormatTitle(n, s), GetFormatDisplayName(converter, embedded), reasons, ""});
    }
    return !passing.IsEmpty();
}

// Runs the interactive check with RemoveGlyphs diverted, so a user who continues agrees to a loss
// in the written file while the font keeps its glyphs. The glyphs to leave out come back in drops.
bool CFontHandler::CheckCollectingDrops(uint32_t typeCode, const SFontNamingInfo& naming, const CStyleInfo& style,
                                        bool embedded, GlyphIndexesArray& drops)
{
    mDropOnWrite.RemoveAll();
    mCollectDrops = true;
    bool passed = false;
    try
    {
        passed = CheckExportConstraints(typeCode, naming, style, embedded, false, nullptr, true);
    }
    catch (...)
    {
        // The flag must not stay set after an exception, or later calls to RemoveGlyphs would
        // remove nothing.
        mCollectDrops = false;
        throw;
    }
    mCollectDrops = false;
    drops = GlyphIndexesArray(mDropOnWrite.Data(), mDropOnWrite.GetCount());
    return passed;
}

// Runs a writer while mFont is a trimmed copy. The original returns when the call ends, so changes
// the writer makes to mFont are lost with the copy. Without drops the writer gets the real font.
int16_t CFontHandler::WriteWithoutDropped(const std::function<int16_t()>& write)
{
    if (mDropOnWrite.IsEmpty() || !mFont)
        return write();
    // The writer reads the handler's font: it sees the copy while it runs.
    auto copy = std::make_unique<CBmpFont>(*mFont);
    copy->DeleteGlyphs(mDropOnWrite);
    // After the swap, copy holds the full font and mFont the trimmed one.
    mFont.swap(copy);
    struct Restore
    {
        std::unique_ptr<CBmpFont>& font;
        std::unique_ptr<CBmpFont>& original;
        // The destructor swaps back on a normal return and on an exception alike. It runs before
        // copy is destroyed, because restore is declared later.
        ~Restore() { font.swap(original); }
    } restore{mFont, copy};
    return write();
}

// Chooses among four ways to write: a family file with this single font, a separate member file,
// the temporary stream that waits for the project's save, or a plain font file. A refused check
// returns false without an error report, since the user has already been asked.
bool CFontHandler::Save(bool check, const SFontNamingInfo* naming, const CStyleInfo* style, bool embedded)
{
    if (!IsLoaded() || !mWriter)
        return false;
    const bool outline = mLocation.IsOutline();
    SFontNamingInfo ownNaming;
    CStyleInfo ownStyle;
    GetNamingAndStyle(ownNaming, ownStyle);
    const SFontNamingInfo& n = naming ? *naming : ownNaming;
    const CStyleInfo& s = style ? *style : ownStyle;
    // Glyphs the format cannot hold are left out of the written copy only.
    mDropOnWrite.RemoveAll();
    // ConvertTo and AddFontToProject check the font before they create the handler and leave the
    // result here, so the user is not asked a second time.
    if (mCheckedDrops)
        mDropOnWrite = GlyphIndexesArray(mCheckedDrops->Data(), mCheckedDrops->GetCount());
    auto passesCheck = [&]() {
        if (!check || mCheckedDrops)
            return true;
        return CheckCollectingDrops(mTypeCode, n, s, embedded, mDropOnWrite);
    };

    int16_t code = 0;
    // Flag, writer and path are copied now because the handler may be gone, or changed, by the
    // time they are used below.
    std::shared_ptr<bool> alive = mAlive;
    CDocumentStorage* const writer = mWriter;
    const fs::path target = mLocation.path;
    StSaveReport report;
    try
    {
        if (CFamilyFileConverter* family = AsFamily(mWriter))
        {
            if (!IsInProject() && !outline)
            {
                // A multi-font file holding this one font.
                if (!passesCheck())
                    return false;
                code = WriteWithoutDropped([&] { return family->SaveFontAsFamily(*this, true); });
                // The file now holds the font, so the temporary stream is no longer needed.
                if (code == 0)
                    mTemp.reset();
            }
            else if (family->KeepsFontsInSeparateFiles() && !embedded)
            {
                if (!passesCheck())
                    return false;
                // It marks the projects itself.
                return SaveAsSeparateFile(naming, style, embedded);
            }
            else
            {
                // The multi-font file is written when its project is saved.
                CTmpFileStream& temp = ResetTemp();
                if (outline)
                    mOutline->Write(temp);
                else
                {
                    // The new naming and style must be on the font before it is written, because
                    // the stream stores them with the glyphs.
                    if (naming)
                        mFont->SetNamingInfo(*naming);
                    if (style)
                        mFont->GetStyle() = *style;
                    WriteWithoutDropped([&] {
                        mFont->Write(temp);
                        return int16_t(0);
                    });
                }
                // The catch below turns this into kErrWrite, so the stream's own error value does
                // not reach the report.
                if (temp.GetWriteError())
                    throw temp.GetWriteError();
                if (!outline)
                    SetSizeInfo(mFont->GetDimensions().GetPixelSize(false), static_cast<int16_t>(mFont->GetDepth()),
                                mFont->IsGrayscale());
            }
        }
        else if (mWriter->GetKind() == kKindFont)
        {
            if (outline)
            {
                mLocation.ClearCache();
                code = mOutline->SaveToFile(mLocation.path);
            }
            else
            {
                if (!passesCheck())
                    return false;
                code = WriteWithoutDropped([&] { return static_cast<CFontFileConverter*>(mWriter)->ExportFile(*this); });
                if (code == 0)
                    SetSizeInfo(mFont->GetDimensions().GetPixelSize(false), static_cast<int16_t>(mFont->GetDepth()),
                                mFont->IsGrayscale());
            }
            if (code == 0)
            {
                mTemp.reset();
                mLocation.ClearCache();
            }
        }
        else
            code = kErrWrite;
    }
    catch (...)
    {
        code = kErrWrite;
    }
    // The user learns why, with the file.
    if (code != 0)
        report.Report(target, "it could not be written as " + writer->GetFormatName());
    // Once the handler is gone, just locals may be used, so the projects are not marked from here.
    if (!*alive)
        return code == 0;
    if (code == 0)
        MarkProjectsChanged(true);
    return code == 0;
}

std::string CFontHandler::MemberFileName(int32_t attempt, const std::string& family, uint32_t styleBits,
                                         const std::string& extension) const
{
    // The limit shrinks as the number grows, so base and digits stay within 27 characters: attempt
    // 0 allows 27, attempt 7 allows 26 plus one digit, attempt 42 allows 25 plus two.
    const int32_t limit = attempt == 0 ? 27 : (attempt < 10 ? 26 : 25);
    std::string name = MakeFileNameBase(mLocation.IsOutline(), mDepth, mPixelSize, FileNameSafe(family), styleBits,
                                        limit);
    if (attempt > 0)
        name += std::to_string(attempt);
    return name + extension;
}

// Turns the handler from a member of a family format into the owner of its own file beside the
// project: finds a free name, switches type and location, and saves. If that fails, the old type,
// converters and location come back. Save calls this, and for bitmap fonts it calls Save again.
bool CFontHandler::SaveAsSeparateFile(const SFontNamingInfo* naming, const CStyleInfo* style, bool embedded)
{
    CFamilyFileConverter* family = AsFamily(mWriter);
    if (!family)
        ThrowAssert();
    const bool outline = mLocation.IsOutline();
    const uint32_t memberType = family->GetMemberFontType();
    CStorageManager* manager = GetFontManager();
    CDocumentStorage* memberWriter = manager ? manager->FindStorage(memberType, kCanWrite) : nullptr;
    // Member files hold one font each: a family writer here would come back.
    if (!outline && (!memberWriter || memberWriter->GetKind() != kKindFont))
        ThrowAssert();
    if (!IsLoaded())
        return false;

    SFontNamingInfo ownNaming;
    CStyleInfo ownStyle;
    GetNamingAndStyle(ownNaming, ownStyle);
    const std::string familyName = naming ? naming->FAMILY_NAME : ownNaming.FAMILY_NAME;
    const uint32_t styleBits = static_cast<uint16_t>(style ? style->MAC_FONT_STYLE : ownStyle.MAC_FONT_STYLE);
    const std::string extension = outline ? (mOutline ? mOutline->GetExtension() : std::string())
                                          : memberWriter->GetExtension();
    const fs::path folder = mLocation.path.parent_path();
    fs::path target;
    // An existing file is not reused: attempts 0 to 99 are tried in turn, and after those an error
    // is thrown. Nothing in the handler has changed at that point.
    for (int32_t attempt = 0;; ++attempt)
    {
        if (attempt >= 100)
            throw static_cast<int16_t>(kErrWrite);
        const std::string name = MemberFileName(attempt, familyName, styleBits, extension);
        const fs::path candidate = folder.empty() ? fs::path(name) : folder / name;
        if (!PathExists(candidate))
        {
            target = candidate;
            break;
        }
    }

    // These four values are what a failed save has to put back.
    const uint32_t oldType = mTypeCode;
    CDocumentStorage* const oldReader = mReader;
    CDocumentStorage* const oldWriter = mWriter;
    const SFontLocation oldLocation = mLocation;
    bool ok = false;
    if (!outline)
    {
        // BindConverters takes no argument, so the new type code has to be set before it runs.
        mTypeCode = memberType;
        BindConverters();
        mLocation.Set(target, oldLocation.secondaryId, oldLocation.fontId, oldLocation.kind);
        try
        {
            ok = Save(true, naming, style, embedded);
        }
        catch (...)
        {
            ok = false;
        }
    }
    else if (mOutline && mOutline->SaveToFile(target) == 0)
    {
        mLocation.Set(target, oldLocation.secondaryId, oldLocation.fontId, oldLocation.kind);
        mTypeCode = mOutline->GetFileType();
        BindConverters();
        ok = true;
    }
    if (!ok)
    {
        // The member's own save has told the user; an outline file's failure is told here.
        ShowSaveFailure();
        mTypeCode = oldType;
        mReader = oldReader;
        mWriter = oldWriter;
        mLocation = oldLocation;
    }
    // Unsaved state goes to the temporary stream rather than away.
    ReleaseKeepingState();
    if (ok)
    {
        MarkProjectsChanged(true);
        if (CFontDocumentHooks* hooks = HooksOf(mDocument))
            hooks->OnFontInfoChanged();
    }
    return ok;
}

// A temporary stream or an existing own file counts as saved state. If neither is there,
// ReleaseFont is told to keep the font's state before letting it go.
void CFontHandler::ReleaseKeepingState()
{
    const bool saved = mTemp || (HasOwnFile() && mLocation.FileExists());
    ReleaseFont(!saved);
}

// Creates a handler whose smart pointer holds the same font object as this one. Two owners must
// not last: the caller has to end the sharing with TakeOverFrom after success or with
// GiveBackAndDelete otherwise.
CFontHandler* CFontHandler::MakeSharingHandler(const SFontLocation& location, uint32_t typeCode)
{
    auto* handler = new CFontHandler(static_cast<CBmpFont*>(nullptr), location, typeCode, false);
    if (mLocation.IsOutline())
    {
        // The kind has to remain an outline kind, because IsOutline() decides which of the two
        // font pointers is used.
        handler->mLocation.kind = location.IsOutline() ? location.kind : mLocation.kind;
        handler->mOutline.reset(mOutline.get());
        handler->mPixelSize = handler->mDepth = 0;
        handler->mGray = false;
    }
    else
    {
        handler->mFont.reset(mFont.get());
        handler->mPixelSize = mFont->GetDimensions().GetPixelSize(false);
        handler->mDepth = static_cast<int16_t>(mFont->GetDepth());
        handler->mGray = mFont->IsGrayscale();
    }
    handler->mSharedFont = true;
    handler->mName = handler->FormatSizeText();
    return handler;
}

// Ends sharing in favour of the first owner: the flag marks the font as not the handler's own, and
// the borrowed document is unlinked before the delete.
void CFontHandler::GiveBackAndDelete(CFontHandler* handler)
{
    if (!handler)
        return;
    handler->mSharedFont = true;
    handler->mDocument = nullptr;
    delete handler;
}

// Ends sharing in favour of this handler. The old owner uses release() and not reset(), which
// would destroy the object both point to; it is left without a font.
void CFontHandler::TakeOverFrom(CFontHandler& owner)
{
    if (mFont && owner.mFont.get() == mFont.get())
        (void)owner.mFont.release();
    if (mOutline && owner.mOutline.get() == mOutline.get())
        (void)owner.mOutline.release();
    mSharedFont = false;
}

// The result shares this handler's font and must be settled as MakeSharingHandler requires. Null
// means that loading failed or that the check was refused.
CFontHandler* CFontHandler::ConvertTo(const SFontLocation& location, uint32_t typeCode, bool embedded)
{
    if (!Load(true))
    {
        StatusViewer::Beep();
        return nullptr;
    }
    SFontNamingInfo naming;
    CStyleInfo style;
    GetNamingAndStyle(naming, style);
    // The user's font keeps every glyph: the new handler's save leaves out
    // those the format cannot hold.
    GlyphIndexesArray drops;
    if (!CheckCollectingDrops(typeCode, naming, style, embedded, drops))
        return nullptr;
    CFontHandler* handler = MakeSharingHandler(location, typeCode);
    // Save reads this list in place of running its own check, so it has to be set before the new
    // handler saves.
    handler->mCheckedDrops = std::move(drops);
    return handler;
}

// Makes a full copy of the font, so the new handler can be changed, saved and deleted without
// effect on this one.
CFontHandler* CFontHandler::Duplicate(const SFontLocation& location, uint32_t typeCode)
{
    if (!Load(false))
        return nullptr;
    CFontHandler* handler = nullptr;
    if (mLocation.IsOutline())
    {
        auto copy = std::make_unique<COutlineFont>(*mOutline);
        SFontLocation where = location;
        if (!where.IsOutline())
            where.kind = mLocation.kind;
        // The local pointer lets go after the constructor has returned, so a failed allocation
        // still frees the copy.
        handler = new CFontHandler(copy.get(), where, typeCode);
        (void)copy.release();
    }
    else
    {
        auto copy = std::make_unique<CBmpFont>(*mFont);
        handler = new CFontHandler(copy.get(), location, typeCode, false);
        (void)copy.release();
    }
    handler->mName = mName;
    return handler;
}

// Moves the font itself, not a copy, and leaves this handler without one. With no location given,
// the new handler gets an empty location and the default font type.
CFontHandler* CFontHandler::DetachToNewHandler(const SFontLocation* location, uint32_t typeCode)
{
    if (!Load(true))
        return nullptr;
    SFontLocation where = location ? *location : SFontLocation();
    const uint32_t type = location ? typeCode : GetDefaultFontType();
    CFontHandler* handler = nullptr;
    const bool outline = mLocation.IsOutline();
    if (outline)
    {
        if (!where.IsOutline())
            where.kind = mLocation.kind;
        handler = new CFontHandler(mOutline.release(), where, type);
    }
    else
        handler = new CFontHandler(mFont.release(), where, type, false);
    // An open document follows the font. Without one, a bitmap font gets a new document, while an
    // outline font gets none.
    if (!HandDocumentTo(*handler) && !outline)
    {
        if (LDocument* made = FontDocServices().CreateFontDocument(*handler); made && !handler->mDocument)
            handler->SetDocument(made);
    }
    return handler;
}

// Saves through a second handler that shares the font. After success without keep, font and
// document move to that handler; with keep, or after a failure, this handler retains both.
bool CFontHandler::SaveAs(const fs::path& path, uint32_t typeCode, bool check, const SFontNamingInfo* naming,
                          const CStyleInfo* style, bool embedded, bool keep)
{
    const SFontLocation location(path, mLocation.secondaryId, mLocation.fontId, mLocation.kind);
    CFontHandler* handler = ConvertTo(location, typeCode, embedded);
    if (!handler)
        return false;
    bool ok = false;
    handler->mDocument = mDocument; // borrowed for the save
    try
    {
        // An exception must not leave the function here, since the shared font still has to be
        // settled below.
        ok = handler->Save(check, naming, style, embedded);
    }
    catch (...)
    {
        ok = false;
    }
    handler->mCheckedDrops.reset();
    handler->mDocument = nullptr;
    if (ok && !keep)
    {
        // The new handler owns the font object from now on.
        handler->TakeOverFrom(*this);
        // Without a document nothing holds the new handler, so it is deleted together with the
        // font it took over; the saved file remains.
        if (!HandDocumentTo(*handler))
            delete handler;
        return true;
    }
    GiveBackAndDelete(handler);
    return ok;
}

// Works on a duplicate, so naming, style and glyph changes made for the copy do not reach this
// font. Whatever goes wrong is returned as kErrWrite.
int16_t CFontHandler::SaveCopyAs(const fs::path& path, uint32_t typeCode, const SFontNamingInfo* naming,
                                 const CStyleInfo* style, bool embedded, bool check)
{
    const SFontLocation location(path, mLocation.secondaryId, mLocation.fontId, mLocation.kind);
    CFontHandler* copy = nullptr;
    try
    {
        copy = Duplicate(location, typeCode);
    }
    catch (...)
    {
        copy = nullptr;
    }
    if (!copy)
        return kErrWrite;
    bool ok = false;
    try
    {
        ok = copy->Save(check, naming, style, embedded);
    }
    catch (...)
    {
        ok = false;
    }
    delete copy;
    return ok ? 0 : kErrWrite;
}

// On input folder is the directory; on success it is replaced by the full path of a free file.
// typeCode is set even when no name is found.
bool CFontHandler::MakeUniqueFileName(uint32_t& typeCode, const std::string& name, fs::path& folder) const
{
    std::string extension;
    if (!mLocation.IsOutline())
    {
        typeCode = GetDefaultFontType();
        CStorageManager* manager = GetFontManager();
        CDocumentStorage* writer = manager ? manager->FindStorage(typeCode, kCanWrite) : nullptr;
        if (writer)
            extension = writer->GetExtension();
    }
    else if (mOutline)
    {
        typeCode = mOutline->GetFileType();
        extension = mOutline->GetExtension();
    }
    else
        typeCode = kTypeSfnt;
    // The placeholder name makes the directory the parent of path.
    fs::path path = folder / "x";
    if (!MakeNumberedFileName(FileNameSafe(name), extension, path))
        return false;
    folder = path;
    return true;
}

// On success folder comes back as the full path of the written file. A font that cannot be loaded
// gives kStatusWrongDocument, later failures kErrWrite.
int16_t CFontHandler::ExportToFolder(fs::path& folder, const std::string& name, const SFontNamingInfo* naming,
                                     const CStyleInfo* style, bool embedded)
{
    if (!Load(true))
        return kStatusWrongDocument;
    // Starting with the error also covers the cases in which no name is found or the check is
    // refused.
    int16_t result = kErrWrite;
    try
    {
        uint32_t typeCode = 0;
        if (MakeUniqueFileName(typeCode, name, folder))
        {
            SFontNamingInfo ownNaming;
            CStyleInfo ownStyle;
            GetNamingAndStyle(ownNaming, ownStyle);
            if (CheckExportConstraints(typeCode, naming ? *naming : ownNaming, style ? *style : ownStyle, embedded,
                                       false, nullptr, true))
                result = SaveCopyAs(folder, typeCode, naming, style, embedded, true);
        }
    }
    catch (...)
    {
        result = kErrWrite;
    }
    // Runs after success and failure alike, so an export does not leave the font loaded.
    ReleaseKeepingState();
    return result;
}

// Either lists this handler's file in the project or writes the font as a new member under a
// second handler, which then takes over font and document. After true this handler may have
// deleted itself, so the caller must not rely on it.
bool CFontHandler::AddFontToProject(CFamilyDocument* project, bool embedded, bool reuseFile)
{
    if (!project)
        ThrowAssert();
    if (!Load(true))
    {
        ShowMessageBox(0, "Cannot write to the file.\nCheck for insufficient disk space.", kStrCaption, kMbIconStop);
        return false;
    }
    SFontNamingInfo naming;
    CStyleInfo style;
    GetNamingAndStyle(naming, style);
    // Just a project of type kTypeProject can refer to an existing file; nothing is written in
    // that case.
    if (reuseFile && HasOwnFile() && project->GetFileType() == kTypeProject)
    {
        project->AddSourceFont(SSourceFont{this, &naming, &style}, embedded);
        return true;
    }

    const uint32_t projectType = project->GetFileType();
    // Glyphs the project cannot hold stay in the user's font and are left
    // out of the member that is written.
    GlyphIndexesArray drops;
    if (!CheckCollectingDrops(projectType, naming, style, embedded, drops))
        return false;
    const bool outline = mLocation.IsOutline();
    const SFontLocation location(project->GetStorage().GetPath(), mLocation.secondaryId,
                                 project->GetStorage().FreeFontId(), outline ? mLocation.kind : 0);
    CFontHandler* handler = MakeSharingHandler(location, projectType);
    handler->mCheckedDrops = std::move(drops);
    bool saved = false;
    try
    {
        project->AddSourceFont(SSourceFont{handler, &naming, &style}, embedded);
        // A member saved outside any project would overwrite the project file.
        if (handler->GetProjectRefCount(project) < 1)
            handler->AddProjectRef(project);
        // Save and IsEmbedded depend on the current position. The naming came from this same font,
        // so it is not applied again.
        handler->SetCurrentProject(project, nullptr, false);
        saved = handler->Save(true, &naming, &style, embedded);
    }
    catch (...)
    {
        saved = false;
    }
    handler->mCheckedDrops.reset();
    if (!saved)
    {
        project->RemoveFontHandler(handler);
        // Removing the handler from the project can already have deleted it, so the table is asked
        // before the pointer is used. Without a global table it is taken to be still there.
        if (CFontHandlersTable* table = CFontHandlersTable::Global(); !table || table->Contains(handler))
            GiveBackAndDelete(handler);
        return false;
    }
    // The new handler owns the font object from now on.
    handler->TakeOverFrom(*this);
    if (HandDocumentTo(*handler))
    {
        SetCurrentProject(nullptr, nullptr, false);
        if (IsInProject())
            RedrawProjectViews();
        return true;
    }
    // No window shows the font, so the new handler lets it go; its state is in the temporary
    // stream or the member file.
    handler->ReleaseKeepingState();
    SetCurrentProject(nullptr, nullptr, false);
    if (IsInProject())
        RedrawProjectViews();
    else
        DeleteSelf();
    return true;
}

// An outline font is left alone and reported as success, as is a code page that is null or not in
// the global table; in the latter case the font is still released unless it is to be kept.
int16_t CFontHandler::ReencodeToCodePage(const CCodePage* codePage, uint32_t options, std::string* errors)
{
    if (mLocation.IsOutline())
        return 0;
    // Read before EnsureLoaded, which would make a font loaded just for this call look as if it
    // had been loaded before.
    const bool keep = IsLoaded() && (options & kReencodeKeepLoaded) != 0;
    if (!EnsureLoaded(errors))
        return kErrRead;
    try
    {
        const CodePageArray* pages = CodePageArray::Global();
        // Code pages count from 1, so 0 means not found.
        int32_t index = 0;
        if (pages && codePage)
            for (int32_t i = 1; i <= pages->GetCount(); ++i)
                if (pages->GetCodePage(i) == codePage)
                    index = i;
        if (index > 0)
        {
            ReencodeToCodePageBySet(*mFont, nullptr, index, (options & kReencodeByOrder) != 0,
                                    (options & kReencodeFillGaps) != 0);
            mFont->GetNaming().SetCodePage(index, false);
            if (CFontDocumentHooks* hooks = HooksOf(mDocument))
                hooks->OnFontChanged();
        }
        // The new encoding is in no file yet, so the release is asked to keep the font's state.
        if (!keep)
            ReleaseFont(true);
        return 0;
    }
    catch (int16_t error)
    {
        return error;
    }
    catch (...)
    {
        return kErrWrite;
    }
}

// Reads the saved state into a fresh font and copies its contents into the old object. The
// document may refer to that object, so its address has to stay the same.
void CFontHandler::Revert()
{
    if (!mDocument || !IsLoaded() || mLocation.IsOutline())
        return;
    // With mFont empty, Load has to read the font again instead of finding it loaded.
    std::unique_ptr<CBmpFont> kept = std::move(mFont);
    bool loaded = false;
    try
    {
        loaded = Load(true);
    }
    catch (...)
    {
        loaded = false;
    }
    if (loaded && mFont)
    {
        kept->Copy(*mFont, false);
        mFont = std::move(kept);
        if (CFontDocumentHooks* hooks = HooksOf(mDocument))
            hooks->OnFontReplaced();
    }
    else
        mFont = std::move(kept);
    MarkProjectsChanged(false);
}

// Moves just the document link; the font must be handed over separately. False means there was no
// document, and callers then decide what becomes of the new handler.
bool CFontHandler::HandDocumentTo(CFontHandler& handler)
{
    LDocument* document = mDocument;
    if (!document)
        return false;
    // Cleared before the switch, so a close notice for this document that reaches the old handler
    // meanwhile is ignored by OnDocumentClosed.
    mDocument = nullptr;
    if (CFontDocumentHooks* hooks = HooksOf(document))
        hooks->SwitchToHandler(handler);
    else
        handler.SetDocument(document);
    return true;
}
