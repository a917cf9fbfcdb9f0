/*
 * Ties one bitmap font to its handler, its window, its cell index and its undo list. The handler
 * holds the font and does the loading and saving; the document reaches the font through it, so
 * dropping the handler drops the font too. Edits end in a notification that is broadcast to the
 * views, and a glyph change also marks the document modified and renews the title. Many calls can
 * end in CloseDocument, which deletes the object, so methods that go on after such a call keep a
 * copy of the shared mAlive flag and test it before they touch a member.
 */
#include "fontdoc/CFontDocument.h"
#include "fontdoc/CPNGExportAction.h"
#include "fontdoc/CKVExportAction.h"
#include "fontdoc/CKVExportFFAction.h"
#include "fontdoc/CPictureExportAction.h"
#include "fontdoc/CTracePixelsAction.h"
#include "fontdoc/FontOutlineCommands.h"
#include "fontdoc/FontCommandDialogs.h"
#include "fontdoc/FontInfoCommand.h"
#include "fontdoc/FontProjectCommands.h"
#include "fontdoc/CFontInfoOperation.h"
#include "fontdoc/FontFilterCommands.h"
#include "fontdoc/FontTransformCommands.h"
#include "fontdoc/GlyphInfoCommands.h"
#include "fontdoc/MetricsFileCommands.h"

#include <system_error>

#include "bmpfont/CFontDimensions.h"
#include "core/AppServices.h"
#include "core/CCmdUI.h"
#include "core/CStorageManager.h"
#include "core/Errors.h"
#include "core/LFile.h"
#include "core/TextUtilities.h"
#include "fontdoc/CFontDocServices.h"
#include "fontdoc/CFontDocumentWindow.h"
#include "fontdoc/CFontHandler.h"
#include "fontdoc/CFontHandlersTable.h"
#include "fontdoc/CFontUndo.h"
#include "formats/CompressedFontFile.h"
#include "formats/CBDFConverter.h"
#include "formats/CFontFileConverter.h"
#include "pixmap/CPixMap.h"

namespace fs = std::filesystem;

namespace
{
// Shared by all font documents of the process. A hook that is not set is skipped, or a built-in
// behaviour takes its place, as in WarnColorOnMac.
SFontDocumentAppHooks gAppHooks;

constexpr int32_t kStrSaveFileAs = 248;
constexpr int32_t kStrColorFontsOnMac = 51733;

std::string StringOr(int32_t id, const char* fallback)
{
    // A null and an empty string both lead to the fallback, so a missing resource never gives an
    // empty prompt.
    const char* text = LoadStringIntoSharedCString(id);
    return (text && *text) ? std::string(text) : std::string(fallback);
}

// 33002 to 33005: 8, 16, 24 and 32 cells per row.
int32_t WindowWidthColumns(uint32_t command) { return 8 * int32_t(command - kCmdWindowWidth8 + 1); }

} // namespace

void CFontDocument::SetAppHooks(SFontDocumentAppHooks hooks) { gAppHooks = std::move(hooks); }

// ---------------------------------------------------------------- lifecycle

CFontDocument::CFontDocument(CFontHandler* handler) : mHandler(handler)
{
    if (!handler)
        ThrowAssert();
    RenewFile();
    // Undoes a half-finished construction. It has to be done by hand because C++ runs no
    // destructor for an object whose constructor throws. The links of font and handler are cut
    // only where they name this document, so another document's links stay. mHandler is cleared
    // last, since GetFont goes through it.
    auto abandon = [this]() {
        // Whatever the window maker attached lets go of the document; the
        // handler never learnt of it and keeps its font.
        Send(kMsgForgetDocument, nullptr);
        Send(kMsgReleaseDocument, nullptr);
        mWindow = nullptr;
        if (CBmpFont* font = GetFont(); font && font->GetDocument() == this)
            font->SetDocument(nullptr);
        if (mHandler && mHandler->GetDocument() == this)
            mHandler->SetDocument(nullptr);
        mHandler = nullptr;
    };
    bool windowMade = false;
    try
    {
        // An exception from the window maker counts the same as "no window made"; both end in
        // abandon below.
        windowMade = FontDocServices().CreateFontWindow(*this);
    }
    catch (...)
    {
        windowMade = false;
    }
    // The order matters: the font is loaded only after a window exists, and GetFont is asked only
    // after Load reported success. Each of the three failures takes the same way out.
    if (!windowMade || !mHandler->Load(true) || !GetFont())
    {
        abandon();
        ThrowAssert();
    }
    if (mWindow)
        mWindow->RefreshPanes();
    try
    {
        // InitFromFont links font and handler to this document and broadcasts, and either step may
        // throw halfway. The links must be cut before the exception leaves, or both would keep a
        // pointer to a dead object.
        InitFromFont(GetFont(), false);
    }
    catch (...)
    {
        abandon();
        throw;
    }
    if (mWindow)
        mWindow->RefreshPanes();
}

CFontDocument* CFontDocument::Create(CFontHandler& handler)
{
    // The constructor reports failure only by throwing; here that becomes a null result, so
    // callers test the pointer and need no handler of their own.
    try
    {
        return new CFontDocument(&handler);
    }
    catch (...)
    {
        return nullptr;
    }
}

// The flag behind mAlive outlives the object, because callers up the stack may hold copies of the
// shared pointer. Setting it to false is how they learn that their document is gone.
CFontDocument::~CFontDocument()
{
    *mAlive = false;
    mUndoList.Clear();
    // Deleted without closing: the handler still learns of it.
    if (CFontHandler* handler = mHandler)
    {
        // After CloseDocument mHandler is already null and this block is skipped. Otherwise the
        // font's link is cut first, while GetFont can still reach the font through the handler.
        if (CBmpFont* font = GetFont(); font && font->GetDocument() == this)
            font->SetDocument(nullptr);
        if (handler->GetDocument() == this)
            handler->OnDocumentClosed(this);
        mHandler = nullptr;
    }
}

// Brings mFile in line with the handler's location and must follow every change of mHandler.
// Without a handler the file and its flag go. An existing LFile is given the new path rather than
// being replaced, so pointers to it stay good.
void CFontDocument::RenewFile()
{
    if (!mHandler)
    {
        mFile.reset();
        SetHasFileFlag(false);
        return;
    }
    SFontLocation& location = mHandler->GetLocation();
    location.ClearCache();
    if (mFile)
        mFile->SetPath(location.path);
    else
        mFile = std::make_unique<LFile>(location.path);
}

CBmpFont* CFontDocument::GetFont() const { return mHandler ? mHandler->GetLoadedFont() : nullptr; }

void CFontDocument::SetWindow(CFontDocumentWindow* window) { mWindow = window; }

void* CFontDocument::GetDocumentWindow() const { return mWindow ? mWindow->GetWindowHandle() : nullptr; }

void CFontDocument::InitPixMapForFont(CPixMap& pixmap) const
{
    if (CBmpFont* font = GetFont())
        font->SetupPixMap(pixmap);
}

// Makes a loaded font the one shown. With reloading set, the links to font and handler and the
// has-file flag are left as they are; OnFontReplaced sets the font's link itself before it calls
// this. A null font is ignored.
void CFontDocument::InitFromFont(CBmpFont* font, bool reloading)
{
    if (!font)
        return;
    if (!reloading)
    {
        font->SetDocument(this);
        if (mHandler)
        {
            mHandler->SetDocument(this);
            SetHasFileFlag(mHandler->HasOwnFile());
        }
    }
    if (!font->GetColorTable() || !font->GetPixColorTable())
        font->SetDefaultColorTable();
    const int32_t mode = GetFontIndexDefaults().mode;
    try
    {
        // Only the code-page arrangement takes its parameter from the font; the other modes are
        // given -1.
        mIndex.SetArrangement(font, mode, mode == kArrangeCodePage ? font->GetNaming().codePageIndex : -1);
    }
    catch (...)
    {
        // The index shows no cells until a good arrangement.
    }
    font->modified = 0;
    if (mWindow)
        mWindow->RebuildCells(true);
    // The index was just built: views that answer the broadcast by asking
    // for a rebuilt index get the cells as they are.
    mIndexCurrent = true;
    try
    {
        NotifyFontChanged();
    }
    catch (...)
    {
        // Left set, the flag would make every later RefreshGlyphIndex skip its rebuild and show
        // stale cells.
        mIndexCurrent = false;
        throw;
    }
    mIndexCurrent = false;
    // NotifyFontChanged has just marked the document modified, as it does for any change. A font
    // that has a file starts out unmodified, so the mark is taken back; one without a file keeps
    // it and is offered for saving on close.
    if (HasFile())
        SetModified(false);
}

// Moves the document to another handler, or closes it when that handler is null or yields no font.
// Closing deletes the document, so the caller must not use it afterwards without checking.
void CFontDocument::ReplaceHandler(CFontHandler* handler)
{
    std::shared_ptr<bool> alive = mAlive;
    if (CFontHandler* old = mHandler; old && old != handler && old->GetDocument() == this)
        old->OnDocumentClosed(this);
    // Telling the old handler may already have closed and deleted this document; no member may be
    // touched then.
    if (!*alive)
        return;
    mHandler = handler;
    RenewFile();
    bool loaded = false;
    try
    {
        loaded = handler && handler->Load(true) && handler->GetLoadedFont();
    }
    catch (...)
    {
        loaded = false;
    }
    if (loaded)
        InitFromFont(handler->GetLoadedFont(), false);
    else
        CloseDocument();
}

void CFontDocument::RefreshIndex()
{
    try
    {
        mIndex.Refresh();
    }
    catch (...)
    {
        // The index emptied itself.
    }
}

// The change flag is cleared first, so that ExecuteCommand does not rebuild the same cells a
// second time when the command ends. The rebuild is skipped while mIndexCurrent is set, which is
// during the broadcast of InitFromFont.
void CFontDocument::RefreshGlyphIndex(bool resetSelection, bool rebuildIndex)
{
    if (CBmpFont* font = GetFont())
        font->modified = 0;
    if (rebuildIndex && !mIndexCurrent)
        RefreshIndex();
    if (mWindow)
        mWindow->RebuildCells(resetSelection);
}

// Last step of each arrangement change, also of one that threw: the window must show whatever the
// index holds now. The selection is reset because the old cell positions no longer mean the same
// glyphs.
void CFontDocument::EndArrangementChange()
{
    if (CBmpFont* font = GetFont())
        font->modified = 0;
    if (mWindow)
        mWindow->RebuildCells(true);
    NotifyFontInfoChanged();
}

void CFontDocument::SetArrangementParameter(int32_t parameter)
{
    if (parameter == mIndex.GetParameter(mIndex.GetMode()))
        return;
    try
    {
        mIndex.SetArrangement(GetFont(), mIndex.GetMode(), parameter);
    }
    catch (...)
    {
    }
    EndArrangementChange();
}

// The new mode starts with parameter 0, not with the one last used in that mode.
void CFontDocument::SetArrangementMode(int32_t mode)
{
    if (mode == mIndex.GetMode())
        return;
    try
    {
        mIndex.SetArrangement(GetFont(), mode, 0);
    }
    catch (...)
    {
    }
    EndArrangementChange();
}

// Applies the present mode and parameter once more. The two setters above return early when
// nothing differs, so they cannot be used to rebuild an unchanged arrangement.
void CFontDocument::RefreshArrangement()
{
    try
    {
        mIndex.SetArrangement(GetFont(), mIndex.GetMode(), mIndex.GetParameter(mIndex.GetMode()));
    }
    catch (...)
    {
    }
    EndArrangementChange();
}

void CFontDocument::AddUndoOperation(TOperation<CBmpFont>* operation) { mUndoList.Add(operation); }

// ---------------------------------------------------------------- title

void CFontDocument::SetModified(bool modified)
{
    // A change, or a save that keeps it, makes a provisional glyph the font's.
    if (modified)
        ++mChangeSerial;
    else
        mProvisional = SProvisionalGlyph();
    // The serial and the provisional glyph are dealt with on every call, the flag and title only
    // on a real change. Two edits in a row raise mChangeSerial by 2 but set the title once.
    if (modified == IsModified())
        return;
    SetModifiedFlag(modified);
    UpdateTitle();
}

void CFontDocument::GetDocumentName(std::string& name) const
{
    if (!mHandler)
    {
        LSingleDoc::GetDocumentName(name);
        return;
    }
    // A project font goes by the name its handler gives. Otherwise the title is formatted from the
    // naming of the loaded font, which includes edits not yet saved, and without a font from what
    // the handler knows by itself.
    if (mHandler->IsInProject())
        name = mHandler->GetName();
    else if (const CBmpFont* font = GetFont())
        name = mHandler->FormatTitle(font->GetNaming(), font->GetStyle());
    else
        name = mHandler->FormatTitle();
}

// Shortens long folders for the title bar. "/usr/share/fonts/misc/6x13.bdf" has a folder part of
// 22 characters with its final slash, so it becomes "/.../misc/6x13.bdf". "/tmp/a.bdf" has 5 and
// comes back unchanged. A relative path is measured in its absolute form, but if that is short it
// is returned as it was given.
std::string CFontDocument::FormatPathForTitle(const fs::path& path)
{
    std::error_code ec;
    fs::path absolute = path.is_absolute() ? path : fs::absolute(path, ec);
    if (ec)
        absolute = path;
    std::string folder = absolute.parent_path().string();
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    if (folder.size() < 21)
        return path.string();
    return "/.../" + absolute.parent_path().filename().string() + "/" + absolute.filename().string();
}

std::string CFontDocument::MakeTitle() const
{
    std::string name;
    GetDocumentName(name);
    std::string text = (mHandler && mHandler->IsInProject()) ? "Project Font: " : "Font: ";
    text += name;
    if (mHandler && mHandler->HasFilePath())
        text += " [" + FormatPathForTitle(mHandler->GetLocation().path) + "]";
    // The star marks unsaved changes, so a changed font named Fixed reads "Font: Fixed
    // [/tmp/a.bdf]*".
    if (IsModified())
        text += '*';
    return text;
}

// Does more than its name says: the handler is also told the font's pixel size, depth and gray
// state. That part runs even when the document has no window.
void CFontDocument::UpdateTitle()
{
    CBmpFont* font = GetFont();
    if (mHandler && font)
        mHandler->SetSizeInfo(font->GetDimensions().GetPixelSize(false), static_cast<int16_t>(font->GetDepth()),
                              font->IsGrayscale());
    if (mWindow)
        mWindow->SetTitle(MakeTitle());
}

// ---------------------------------------------------------------- closing and saving

void CFontDocument::CloseDocument()
{
    // The broadcasts and the handler's OnDocumentClosed can lead back here. Without this guard the
    // second entry would delete the object and the first would go on with freed memory.
    if (mClosing)
        return;
    mClosing = true;
    // Flush comes first, while font and handler are still attached, so that views can write back
    // edits they hold.
    Send(kMsgFlush, nullptr);
    Send(kMsgFontClosing, nullptr);
    if (CFontHandler* handler = mHandler)
    {
        // A handler that is linked to another document must not hear of this closing; then only
        // this document's own references to the font are dropped.
        if (handler->GetDocument() == this)
            handler->OnDocumentClosed(this);
        else
            ReleaseFontReferences();
        mHandler = nullptr;
        RenewFile();
    }
    Send(kMsgForgetDocument, nullptr);
    Send(kMsgReleaseDocument, nullptr);
    mWindow = nullptr;
    // The document must have been made with new, as Create does. Nothing after this call, here or
    // in a caller, may use a member.
    delete this;
}

void CFontDocument::DeleteSelf() { CloseDocument(); }

// True when the handler has a place to write to, a file path or a family file, and can also write
// its format. The save methods choose by it between SaveDocument and the Save As dialog.
bool CFontDocument::HandlerSavesInPlace() const
{
    // A font read from a format without a writer (or from a compressed
    // file) goes through Save As.
    return mHandler && (mHandler->HasFilePath() || mHandler->IsFamilyFile()) && mHandler->CanSaveInPlace();
}

// Returns true when the document has been closed, so the object is gone, and false when it stays
// open. An unmodified document is closed without a question.
bool CFontDocument::SaveModified()
{
    std::shared_ptr<bool> alive = mAlive;
    try
    {
        Send(kMsgFlush, nullptr);
        if (!IsModified())
        {
            CloseDocument();
            return true;
        }
        std::string name;
        GetDocumentName(name);
        const int answer = AppServices().RunSaveCloseDialog(SaveCloseKind(kSaveCloseFont), name);
        // Cancel keeps everything as it is. An answer that is neither Cancel nor Yes passes both
        // tests and reaches CloseDocument, which drops the edits.
        if (answer == kIdCancel)
            return false;
        if (answer == kIdYes)
        {
            if (HandlerSavesInPlace())
                SaveDocument();
            else
            {
                fs::path path = mHandler ? mHandler->GetLocation().path : fs::path();
                if (!SaveDocumentAs(path, 0))
                    return !*alive;
            }
            if (!*alive)
                return true;
            // A save that failed keeps the window and its edits.
            if (IsModified())
                return false;
        }
        CloseDocument();
        return true;
    }
    catch (...)
    {
        // After an exception only the flag can tell the outcome: true if the document was deleted
        // on the way, false if it is still open.
        return !*alive;
    }
}

bool CFontDocument::AskSaveChanges(bool, int) { return SaveModified(); }

void CFontDocument::SaveIfModified()
{
    Send(kMsgFlush, nullptr);
    if (!IsModified())
        return;
    if (HandlerSavesInPlace())
        SaveDocument();
    else
    {
        fs::path path;
        SaveDocumentAs(path, 0);
    }
}

// Saves without closing, unlike SaveModified. The alive flag is tested before IsModified because
// saving can end the document.
bool CFontDocument::SaveNow()
{
    std::shared_ptr<bool> alive = mAlive;
    SaveIfModified();
    return *alive && !IsModified();
}

void CFontDocument::WarnColorOnMac() const
{
    const CBmpFont* font = GetFont();
    // Only fonts deeper than 1 bit that are going into a Mac font file type are of interest.
    if (!font || font->GetDepth() <= 1 || !mHandler || !IsMacFontFileType(mHandler->GetTypeCode()))
        return;
    // An installed hook replaces the message box and is called on every such save; the built-in
    // box below appears once per process, since its flag is static.
    if (gAppHooks.warnColorFontsOnMac)
    {
        gAppHooks.warnColorFontsOnMac();
        return;
    }
    static bool shown = false;
    if (shown)
        return;
    shown = true;
    ShowMessageBox(0,
                   StringOr(kStrColorFontsOnMac, "Color bitmap fonts may cause problems on certain MacOS versions. "
                                                 "Use them carefully."),
                   kStrCaption, kMbOk | kMbIconExclamation);
}

void CFontDocument::AddRecentFile(const fs::path& path) const
{
    if (gAppHooks.addRecentFile && !path.empty())
        gAppHooks.addRecentFile(path);
}

bool CFontDocument::SaveDocument()
{
    CBmpFont* font = GetFont();
    if (!mHandler || !font)
        return false;
    std::shared_ptr<bool> alive = mAlive;
    bool ok = false;
    try
    {
        // Naming and style are held as local copies, so what the handler is given does not depend
        // on the font staying unchanged during the save.
        const SFontNamingInfo naming = font->GetNaming();
        const CStyleInfo style = font->GetStyle();
        ok = mHandler->Save(true, &naming, &style, mHandler->IsEmbedded());
    }
    catch (...)
    {
        ok = false;
    }
    // Saving may have deleted the document or taken its handler away; in both cases the result is
    // all that can still be returned.
    if (!*alive || !mHandler)
        return ok;
    SetHasFileFlag(mHandler->HasOwnFile());
    // A failed save leaves the modified flag set. SaveModified and SaveNow rely on that to tell
    // failure from success.
    if (!ok)
        return false;
    WarnColorOnMac();
    SetModified(false);
    if (!mHandler->IsFamilyFile())
        AddRecentFile(mHandler->GetLocation().path);
    return true;
}

// Proposes a name and returns the format to start the dialog with, 0 if there is no own file or no
// writer. A font without a file is named from family and style codes: family "Fixed" with codes
// "B" gives "Fixed-B", and "Fixed-B copy" when asCopy is set.
uint32_t CFontDocument::MakeDefaultFileName(std::string& name, bool asCopy) const
{
    uint32_t type = 0;
    if (mHandler && mHandler->HasOwnFile())
    {
        // "6x13.pcf.gz" proposes "6x13"; a format without a writer proposes none.
        name = UncompressedFontName(mHandler->GetLocation().path).stem().string();
        type = mHandler->GetWriter() ? mHandler->GetTypeCode() : 0;
    }
    else
    {
        const CBmpFont* font = GetFont();
        name = font ? font->GetNaming().FAMILY_NAME : std::string();
        const std::string codes =
            font ? CFontHandler::StyleCodes(static_cast<uint16_t>(font->GetStyle().MAC_FONT_STYLE)) : std::string();
        if (!codes.empty())
            name += "-" + codes;
    }
    if (asCopy)
        name += " copy";
    return type;
}

namespace
{
// The font storage manager's save dialog; false on Cancel.
bool RunFontSaveDialog(LDocument* document, const std::string& proposed, uint32_t& type, fs::path& chosen)
{
    // No manager and an empty chosen path are treated like Cancel, so a true result comes with a
    // path that can be used.
    CStorageManager* manager = CFontHandler::GetFontManager();
    if (!manager)
        return false;
    SSaveReply reply;
    if (!manager->RunSaveAsDialog(StringOr(kStrSaveFileAs, "Save File As: "), document, reply, type, kCanWrite,
                                  proposed))
        return false;
    chosen = reply.path;
    return !chosen.empty();
}
} // namespace

// True means that the user chose a place, not that the file was written. Whether the save worked
// shows in the modified flag, which SaveModified tests next.
bool CFontDocument::SaveDocumentAs(fs::path& path, int32_t)
{
    std::string name;
    uint32_t type = MakeDefaultFileName(name, false);
    fs::path chosen;
    if (!RunFontSaveDialog(this, name, type, chosen))
        return false;
    path = chosen;
    SaveDocumentTo(chosen, type);
    return true;
}

bool CFontDocument::SaveDocumentTo(const fs::path& path, uint32_t typeCode)
{
    // "All types" is a filter and not a format that can be written, so it turns into BDF here and
    // in SaveCopyAs.
    if (typeCode == kTypeAll)
        typeCode = kTypeBDF;
    std::shared_ptr<bool> alive = mAlive;
    bool ok = false;
    try
    {
        CBmpFont* font = GetFont();
        if (!mHandler || !font)
            return false;
        const SFontNamingInfo naming = font->GetNaming();
        const CStyleInfo style = font->GetStyle();
        // SaveAs may move the document to a different handler, so the one it started with is
        // remembered for the clean-up below.
        CFontHandler* const old = mHandler;
        ok = mHandler->SaveAs(path, typeCode, true, &naming, &style, mHandler->IsEmbedded(), false);
        if (!*alive)
            return ok;
        // The old file's handler goes unless a project still lists it.
        if (ok && old != mHandler)
            if (CFontHandlersTable* table = CFontHandlersTable::Global();
                table && table->Contains(old) && !old->HasDocument() && !old->IsInProject())
                old->PurgeProjects();
        // Runs after a failed save too: flag and views must match the handler the document has
        // now.
        if (mHandler)
            SetHasFileFlag(mHandler->HasOwnFile());
        NotifyFontInfoChanged();
        if (!ok)
            return false;
        SetModified(false);
        AddRecentFile(path);
        WarnColorOnMac();
    }
    catch (...)
    {
        return false;
    }
    return ok;
}

// Writes a second file and leaves the document with its present one. The last argument of SaveAs
// is true here and false in SaveDocumentTo, and the modified flag is not cleared, as the font's
// own file is still behind.
bool CFontDocument::SaveCopyAs()
{
    CBmpFont* font = GetFont();
    if (!mHandler || !font)
        return false;
    std::string name;
    uint32_t type = MakeDefaultFileName(name, true);
    fs::path chosen;
    if (!RunFontSaveDialog(this, name, type, chosen))
        return false;
    if (type == kTypeAll)
        type = kTypeBDF;
    bool ok = false;
    try
    {
        const SFontNamingInfo naming = font->GetNaming();
        const CStyleInfo style = font->GetStyle();
        ok = mHandler->SaveAs(chosen, type, true, &naming, &style, mHandler->IsEmbedded(), true);
    }
    catch (...)
    {
        ok = false;
    }
    if (ok)
        AddRecentFile(chosen);
    return ok;
}

void CFontDocument::DiscardChanges()
{
    // Undo records point into the font's present contents, so they have to go before Revert
    // replaces those.
    mUndoList.Clear();
    if (HasFile() && mHandler)
        mHandler->Revert();
    SetModified(false);
}

void CFontDocument::Save()
{
    if (HandlerSavesInPlace())
        SaveDocument();
    else
    {
        fs::path path;
        SaveDocumentAs(path, 0);
    }
}

bool CFontDocument::SaveAs(const fs::path& path, int32_t flag)
{
    fs::path chosen = path;
    return SaveDocumentAs(chosen, flag);
}

void CFontDocument::Revert() { DiscardChanges(); }

// Must be called before the new font info is written, so that the undo record can take in the old
// state; OnFontInfoApplied follows after the change.
void CFontDocument::OnFontInfoApplying()
{
    if (CBmpFont* font = GetFont())
        AddUndoOperation(new CFontInfoOperation(font));
}

void CFontDocument::OnFontInfoApplied()
{
    NotifyFontChanged();
    if (const CBmpFont* font = GetFont(); font && mIndex.GetMode() == kArrangeCodePage)
    {
        const int32_t page = font->GetNaming().codePageIndex;
        // The cells move to the font's code page only if it differs from mSavedCodePage and the
        // index is not showing it already.
        if (page != mSavedCodePage && mIndex.GetParameter(kArrangeCodePage) != page)
            SetArrangementParameter(page);
    }
    if (mHandler && mHandler->IsInProject())
        mHandler->StoreNamingInProject(nullptr, SProjectPosition(), nullptr, nullptr);
}

// ---------------------------------------------------------------- commands

bool CFontDocument::ExecuteCommand(uint32_t command, intptr_t parameter)
{
    // Without its dialog a command cannot do its job: it is not this document's to run.
    if (!FontCommandDialogAvailable(command))
        return false;
    std::shared_ptr<bool> alive = mAlive;
    // How a case ends decides what follows. A break leads to the check at the end that rebuilds
    // the cells, return true ends a command that needs no such check, and return false leaves the
    // command to other handlers.
    switch (command)
    {
    case kCmdEditUndo:
        // An undo is a change like any other: it marks the document modified even when it leads
        // back to the saved state.
        if (mUndoList.UndoOrReport())
            SetModified(true);
        break;
    case kCmdEditRedo:
        if (mUndoList.Redo())
            SetModified(true);
        break;
    case kCmdFontSaveCopyAs:
        SaveCopyAs();
        break;
    case kCmdExportMetrics:
        RunExportMetricsCommand(*this);
        return true;
    case kCmdImportMetrics:
        // Without the dialogs the command is not this document's to run.
        if (!CanImportMetrics(*this))
            return false;
        RunImportMetricsCommand(*this);
        break;
    case kCmdFontClose:
        // The command counts as handled even if the user cancels the closing. The method returns
        // at once because the document may be gone.
        SaveModified();
        return true;
    case kCmdFileRevert:
    case kCmdFileSave:
    case kCmdFileSaveAs:
        LDocument::ExecuteCommand(command, parameter);
        break;
    case kCmdTracePixels:
        RunTracePixels(*this);
        break;
    case kCmdMetricsWindow:
        if (!EditingHooks().openMetricsWindow)
            return false;
        EditingHooks().openMetricsWindow(*this);
        return true;
    case kCmdExportImageSet:
        RunExportImageSet(*this);
        return true;
    case kCmdExportImage:
        if (!CanExportImage(*this))
            return false;
        RunExportImage(*this);
        return true;
    case kCmdExportOutlineFont:
        if (!CanExportOutlineFont(*this))
            return false;
        RunExportOutlineFont(*this);
        return true;
    case kCmdExportOutlinePixelFont:
        if (!CanExportOutlinePixelFont(*this))
            return false;
        RunExportOutlinePixelFont(*this);
        return true;
    // The four commands are consecutive numbers: kCmdWindowWidth8 + 2 gives 8 * 3 = 24 columns.
    case kCmdWindowWidth8:
    case kCmdWindowWidth8 + 1:
    case kCmdWindowWidth8 + 2:
    case kCmdWindowWidth32:
        // A window that cannot size itself leaves the command to others.
        return mWindow && mWindow->SetWidthForColumns(WindowWidthColumns(command));
    case kCmdFontInfo:
        // Without the dialog the command is not this document's to run.
        if (!GetFont() || !CanShowFontInfo())
            return false;
        ShowFontInfo(*this, -1);
        return true;
    default:
        // Each group is asked in turn until one runs the command. If none does, it is not this
        // document's.
        if (!RunFontTransformCommand(*this, command) && !RunFontFilterCommand(*this, command) &&
            !RunGlyphInfoCommand(*this, command) && !RunFontOutlineCommand(*this, command) &&
            !RunFontProjectCommand(*this, command))
            return false;
        break;
    }
    if (!*alive)
        return true;
    // Catches commands that changed the font but did not refresh the cells. Those that called
    // RefreshGlyphIndex have cleared the flag already, so nothing is rebuilt twice. The selection
    // is kept.
    if (CBmpFont* font = GetFont(); font && font->modified)
    {
        font->modified = 0;
        RefreshIndex();
        if (mWindow)
            mWindow->RebuildCells(false);
    }
    return true;
}

void CFontDocument::UpdateCommandUI(CCmdUI& ui)
{
    // While the document is busy every command is grey, even Close and Undo.
    if (mBusy || !FontCommandDialogAvailable(ui.m_nID))
    {
        ui.Enable(false);
        return;
    }
    // The conditions mirror those in ExecuteCommand. Change both together, or a menu item will be
    // enabled and then do nothing.
    switch (ui.m_nID)
    {
    case kCmdEditUndo:
        ui.Enable(mUndoList.CanUndo());
        break;
    case kCmdEditRedo:
        ui.Enable(mUndoList.CanRedo());
        break;
    case kCmdFontClose:
    case kCmdFontSaveCopyAs:
    case kCmdExportMetrics:
        ui.Enable(true);
        break;
    case kCmdImportMetrics:
        ui.Enable(CanImportMetrics(*this));
        break;
    case kCmdFileRevert:
    case kCmdFileSave:
    case kCmdFileSaveAs:
        LDocument::UpdateCommandUI(ui);
        break;
    case kCmdTracePixels:
        ui.Enable(CanTracePixels(*this));
        break;
    case kCmdMetricsWindow:
        ui.Enable(bool(EditingHooks().openMetricsWindow));
        break;
    case kCmdExportImageSet:
        ui.Enable(CanExportImageSet(*this));
        break;
    case kCmdExportImage:
        ui.Enable(CanExportImage(*this));
        break;
    case kCmdExportOutlineFont:
        ui.Enable(CanExportOutlineFont(*this));
        break;
    case kCmdExportOutlinePixelFont:
        ui.Enable(CanExportOutlinePixelFont(*this));
        break;
    case kCmdWindowWidth8:
    case kCmdWindowWidth8 + 1:
    case kCmdWindowWidth8 + 2:
    case kCmdWindowWidth32:
        ui.Enable(mWindow && mWindow->ColumnsFit(WindowWidthColumns(ui.m_nID)));
        ui.SetCheck(0);
        break;
    case kCmdFontInfo:
        ui.Enable(GetFont() && CanShowFontInfo());
        break;
    default:
        if (UpdateFontFilterCommand(*this, ui) || UpdateFontOutlineCommand(*this, ui) ||
            UpdateFontProjectCommand(*this, ui))
            break;
        // A command the document does not run (yet) stays grey.
        if (!UpdateGlyphInfoCommand(ui))
            ui.Enable(IsFontTransformCommand(ui.m_nID));
        break;
    }
}

// ---------------------------------------------------------------- messages

void CFontDocument::NotifyGlyphChanged(const SGlyphChangedMsg& change)
{
    // A changed advance can end a fixed pitch.
    if (CBmpFont* font = GetFont())
        font->ConformSpacingToAdvances();
    // Listeners get a pointer that is not const, so they are given a copy and the caller's message
    // stays as it was. The modified mark comes after the broadcast.
    SGlyphChangedMsg copy = change;
    Send(kMsgGlyphChanged, &copy);
    SetModified(true);
}

void CFontDocument::NotifyGlyphInserted(int32_t glyph) { Send(kMsgGlyphInserted, &glyph); }

void CFontDocument::NotifyGlyphDeleted(int32_t glyph) { Send(kMsgGlyphDeleted, &glyph); }

void CFontDocument::NotifyGlyphsDeleted(const GlyphIndexesArray& glyphs)
{
    // The const is cast away only because Send takes a plain void pointer; listeners must treat
    // the array as read-only.
    Send(kMsgGlyphsDeleted, const_cast<GlyphIndexesArray*>(&glyphs));
}

void CFontDocument::NotifyGlyphsRenumbered(const GlyphIndexesArray& table)
{
    // The table is indexed by the old number and holds the new one: with {2, 0, 1}, current glyph
    // 1 becomes 0. This is done before the broadcast, so a listener that asks for the current
    // glyph gets the new number. An index outside the table is left alone.
    if (mCurrentGlyph.glyph >= 0 && mCurrentGlyph.glyph < table.GetCount())
        mCurrentGlyph = GlyphIndexEx{table[mCurrentGlyph.glyph], 0};
    Send(kMsgGlyphsRenumbered, const_cast<GlyphIndexesArray*>(&table));
}

void CFontDocument::NotifyKerningPairAdded(int32_t left, int32_t right, int32_t value)
{
    SKernPairMsg pair{left, right, value};
    Send(kMsgKernPairAdded, &pair);
}

void CFontDocument::NotifyKerningPairRemoved(int32_t left, int32_t right)
{
    SKernPairMsg pair{left, right, 0};
    Send(kMsgKernPairRemoved, &pair);
}

void CFontDocument::NotifyKerningPairChanged(int32_t left, int32_t right, int32_t value)
{
    SKernPairMsg pair{left, right, value};
    Send(kMsgKernPairChanged, &pair);
}

void CFontDocument::NotifyFontClosing() { Send(kMsgFontClosing, nullptr); }

void CFontDocument::NotifyFlush() { Send(kMsgFlush, nullptr); }

void CFontDocument::NotifyDepthChanged()
{
    Send(kMsgDepthChanged, nullptr);
    CBmpFont* font = GetFont();
    if (mHandler && font)
        mHandler->SetSizeInfo(font->GetDimensions().GetPixelSize(false), static_cast<int16_t>(font->GetDepth()),
                              font->IsGrayscale());
}

void CFontDocument::NotifyFontInfoChanged()
{
    if (GetFont())
        UpdateTitle();
    Send(kMsgFontInfoChanged, nullptr);
}

void CFontDocument::NotifyFontChanged()
{
    NotifyFontInfoChanged();
    // Glyph -1 names no single glyph and stands for the whole font. Passing through
    // NotifyGlyphChanged also marks the document modified.
    NotifyGlyphChanged(SGlyphChangedMsg{-1, 0});
}

void CFontDocument::NotifyCurrentGlyph(const SCurrentGlyphMsg& current)
{
    SCurrentGlyphMsg copy = current;
    mCurrentGlyph = GlyphIndexEx{copy.glyph, static_cast<uint16_t>(copy.code)};
    Send(kMsgCurrentGlyphChanged, &copy);
}

void CFontDocument::ListenToMessage(int32_t message, void* parameter)
{
    // The document both listens and broadcasts. Listening is stopped for the whole call, so a
    // message passed on here does not come back in.
    StListeningStopper stopper(this);
    switch (message)
    {
    case kMsgCurrentGlyphChanged:
        if (parameter)
        {
            const auto* current = static_cast<const SCurrentGlyphMsg*>(parameter);
            mCurrentGlyph = GlyphIndexEx{current->glyph, static_cast<uint16_t>(current->code)};
        }
        Send(message, parameter);
        break;
    case kMsgGlyphsRenumbered:
    case kMsgGlyphsDeleted:
    case kMsgCurrentKernPairChanged:
        Send(message, parameter);
        break;
    case kMsgGlyphDeleted:
    case kMsgGlyphInserted:
        if (parameter)
        {
            int32_t glyph = *static_cast<const int32_t*>(parameter);
            Send(message, &glyph);
        }
        break;
    case kMsgGlyphChanged:
        // Goes through the notification and not straight to Send, because a changed glyph must
        // also adjust the spacing and mark the document modified.
        if (parameter)
            NotifyGlyphChanged(*static_cast<const SGlyphChangedMsg*>(parameter));
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------- editing

void CFontDocument::SetKerningPair(int32_t left, int32_t right, int32_t value, bool undo)
{
    CBmpFont* font = GetFont();
    // With 100 glyphs, left may be 0 to 99 and right -1 to 99. A right of -1 always takes the
    // removal branch, whatever the value. Anything else outside the range is ignored without a
    // message.
    if (!font || left < 0 || left >= font->GetGlyphCount() || right < -1 || right >= font->GetGlyphCount())
        return;
    if (undo)
    {
        // The record is made before the kerning changes, so that it holds the old pair. The
        // unique_ptr frees it if recording throws; release then hands it to the undo list.
        auto operation = std::make_unique<CKerningOperation>(font);
        operation->RecordPair(left, right);
        operation->Finish();
        AddUndoOperation(operation.release());
    }
    CGlyphsList& glyphs = font->GetGlyphs();
    const CKerningList& kerning = glyphs.GetKerningList();
    // A value of 0 means "no pair" and is never stored: an existing pair is removed, and a missing
    // one needs no removal message.
    if (right < 0 || value == 0)
    {
        if (right < 0 || kerning.HasPair(left, right))
        {
            glyphs.RemoveKerningPair(left, right);
            NotifyKerningPairRemoved(left, right);
        }
    }
    else if (kerning.HasPair(left, right))
    {
        glyphs.SetKerning(left, right, value);
        NotifyKerningPairChanged(left, right, value);
    }
    else
    {
        glyphs.SetKerning(left, right, value);
        NotifyKerningPairAdded(left, right, value);
    }
    NotifyGlyphChanged(SGlyphChangedMsg{left, 0});
}

void CFontDocument::RemoveGlyphsUndoable(const GlyphIndexesArray& glyphs)
{
    CBmpFont* font = GetFont();
    if (!font || glyphs.IsEmpty())
        return;
    AddUndoOperation(new CRemoveGlyphsOperation(font, glyphs));
    // The index is rebuilt before the broadcast, so listeners find cells that match the glyphs
    // that are left.
    RefreshGlyphIndex(false, true);
    NotifyFontChanged();
}

// ---------------------------------------------------------------- handler link

void CFontDocument::OnFontReplaced()
{
    CBmpFont* font = GetFont();
    if (!font)
        return;
    // The reloaded state came without its document.
    font->SetDocument(this);
    InitFromFont(font, true);
}

// Unlike ReplaceHandler, this does not tell the old handler. The new one is linked to the document
// before it loads. If no font comes of it the document closes and is deleted, which is why
// SaveDocumentTo checks its alive flag after SaveAs.
void CFontDocument::SwitchToHandler(CFontHandler& handler)
{
    std::shared_ptr<bool> alive = mAlive;
    mHandler = &handler;
    handler.SetDocument(this);
    RenewFile();
    bool loaded = false;
    try
    {
        loaded = handler.Load(true) && handler.GetLoadedFont();
    }
    catch (...)
    {
        loaded = false;
    }
    if (loaded)
        InitFromFont(handler.GetLoadedFont(), false);
    else
        CloseDocument();
}

// Must run while mHandler is still set, since GetFont finds the font through it; ForgetHandler
// therefore clears the handler only afterwards.
void CFontDocument::ReleaseFontReferences()
{
    mIndex.ForgetFont();
    if (CBmpFont* font = GetFont(); font && font->GetDocument() == this)
        font->SetDocument(nullptr);
    // The records point into the font that goes now.
    mUndoList.Clear();
}

void CFontDocument::ForgetHandler()
{
    ReleaseFontReferences();
    mHandler = nullptr;
    RenewFile();
}

void CFontDocument::BringToFront()
{
    if (mWindow)
        mWindow->BringToFront();
}
