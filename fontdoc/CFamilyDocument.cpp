/*
 * Ties a project's storage of families to a file on disk and to the program's commands. The
 * storage holds the content, while mFile and mFileType say where Save writes it. Changes to the
 * content are reported through MarkChanged, which tells the listeners and sets the modified flag.
 * Saving under another name goes through StoreAs, which points the document at the target, runs
 * the ordinary Save and puts the former file back after a failure or a copy.
 */
#include "fontdoc/CFamilyDocument.h"

#include <system_error>

#include "core/AppServices.h"
#include "core/CCmdUI.h"
#include "core/CStorageManager.h"
#include "core/LFile.h"
#include "core/StatusViewer.h"
#include "fontdoc/CFontDocServices.h"
#include "fontdoc/CFontHandler.h"
#include "fontdoc/CFontHandlersTable.h"
#include "formats/CFamilyFileConverter.h"
#include "formats/CompressedFontFile.h"

namespace
{
// One hook serves all project documents and is given the one concerned; while it is unset,
// InvalidateView does nothing.
CFamilyDocument::ViewHook gViewHook;

// Works on the text of the whole path, so directories stay in the name. "Sans.abc" becomes "Sans",
// "Sans.json" keeps its ending, and ".abc" stays because it is not longer than four characters.
std::string ProjectNameFromPath(const std::filesystem::path& path)
{
    std::string name = path.string();
    // A three-letter extension with its dot goes.
    if (name.size() > 4 && name[name.size() - 4] == '.')
        name.resize(name.size() - 4);
    return name;
}
} // namespace

void CFamilyDocument::SetViewHook(ViewHook hook) { gViewHook = std::move(hook); }

std::filesystem::path AbsoluteFilePath(const std::filesystem::path& path)
{
    // An empty path must stay empty, since it stands for a project without a file.
    if (path.empty() || path.is_absolute())
        return path;
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::absolute(path, ec);
    return ec ? path : absolute.lexically_normal();
}

CFamilyDocument::CFamilyDocument(CStorageManager* manager, const std::filesystem::path& path, uint32_t typeCode)
    : mManager(manager), mStorage(AbsoluteFilePath(path), typeCode, this)
{
    mStorage.project = ProjectNameFromPath(path);
    // The project window (none without the windows layer).
    FontDocServices().CreateFamilyWindow(*this);
    if (!path.empty())
        SetFile(path, typeCode);
}

CFamilyDocument::~CFamilyDocument()
{
    mStorage.Clear();
    if (CFontHandlersTable* table = CFontHandlersTable::Global())
        table->RemoveProjectDocument(this);
}

void CFamilyDocument::SetFile(const std::filesystem::path& path, uint32_t typeCode)
{
    mFileType = typeCode;
    mFile.reset();
    if (!path.empty())
    {
        mFile = std::make_unique<LFile>(AbsoluteFilePath(path));
        SetHasFileFlag(true);
    }
    // The modified flag and the check results are reset before the message goes out, so listeners
    // find the document in its final state.
    SetModified(false);
    mStorage.ClearCheckResults();
    SendToListeners(kMsgProjectReloaded, nullptr);
}

bool CFamilyDocument::GetProjectPath(std::filesystem::path& path) const
{
    if (!mFile)
        return false;
    path = mFile->GetPath();
    return true;
}

void CFamilyDocument::SetModified(bool on) { SetModifiedFlag(on); }

void CFamilyDocument::MarkChanged(bool modified)
{
    // The pointer argument carries the number 1 or 0 and must not be dereferenced. The message is
    // sent in both cases, and before the modified flag is set.
    SendToListeners(kMsgProjectChanged, reinterpret_cast<void*>(static_cast<intptr_t>(modified ? 1 : 0)));
    if (modified)
        SetModified(true);
}

void CFamilyDocument::ClearProject()
{
    mStorage.Clear();
    MarkChanged(true);
}

void CFamilyDocument::AddSourceFont(const SSourceFont& source, bool embedded)
{
    mStorage.AddFont(*source.naming, *source.style, source.handler, embedded, false);
    MarkChanged(true);
}

void CFamilyDocument::RemoveFontHandler(CFontHandler* handler)
{
    if (mStorage.RemoveFontHandler(handler))
        MarkChanged(true);
}

void CFamilyDocument::InvalidateView()
{
    if (gViewHook)
        gViewHook(*this);
}

LDocument* CFamilyDocument::OpenItem(const SProjectPosition& position)
{
    return mStorage.GetFontHandler(position)->OpenFromProject(this, position);
}

// A document made without a manager falls back to the shared one; the result can still be null,
// which the callers here check.
CStorageManager* CFamilyDocument::Manager() const { return mManager ? mManager : CFontHandler::GetFontManager(); }

void CFamilyDocument::GetDocumentName(std::string& name) const
{
    if (mFile)
        name = mFile->GetPath().filename().string();
    else
        name = mStorage.project;
}

void CFamilyDocument::SaveFontDocuments()
{
    for (int32_t f = 1; f <= mStorage.GetCount(); ++f)
        for (int32_t s = 1; s <= mStorage.GetFamily(f)->GetCount(); ++s)
        {
            const CStyle* style = mStorage.GetStyle(f, s);
            for (int32_t i = 1; i <= style->GetCount(); ++i)
                style->GetFontHandler(i)->SaveDocumentIfModified();
        }
}

void CFamilyDocument::Save()
{
    // Save returns nothing, so StoreAs reads its outcome from this flag. Starting at false makes
    // each early return count as a failure.
    mLastSaveOk = false;
    CStorageManager* manager = Manager();
    if (!mFile || !manager)
        return;
    // A compressed file is not written over: the file goes to Save As, and
    // is written there in its format, uncompressed.
    if (!mStoring && HasCompressedFontName(mFile->GetPath()))
    {
        // While StoreAs runs, mStoring is true and this branch is skipped; otherwise a compressed
        // target name would lead from Save back to the dialog instead of being written.
        mLastSaveOk = SaveAs(std::filesystem::path(), 0);
        return;
    }
    SaveFontDocuments();
    // Zero from the manager means failure, and the project then stays modified.
    if (manager->SaveDocumentAs(mFile->GetPath(), mFileType, this) == 0)
        return;
    mLastSaveOk = true;
    SetModified(false);
}

bool CFamilyDocument::StoreAs(const std::filesystem::path& path, uint32_t typeCode, bool asCopy)
{
    // The whole former state is kept before anything changes, because Save works on the members
    // themselves and they may have to be put back.
    std::unique_ptr<LFile> oldFile = std::move(mFile);
    const uint32_t oldType = mFileType;
    const bool oldModified = IsModified();
    const bool oldHasFile = HasFile();
    const std::filesystem::path oldPath = mStorage.GetPath();
    const uint32_t oldStorageType = mStorage.GetTypeCode();

    mFile = std::make_unique<LFile>(path);
    SetHasFileFlag(true);
    // This one value means "keep the present file type"; any other replaces it.
    if (typeCode != 0x3F3F3F3F)
        mFileType = typeCode;
    mStorage.SetFile(path, mFileType);
    bool saved = false;
    mStoring = true;
    try
    {
        Save();
        saved = mLastSaveOk;
    }
    catch (...)
    {
        // An exception counts as a failed save, so that the restoring below still runs.
        saved = false;
    }
    mStoring = false;
    if (!saved || asCopy)
    {
        // A successful copy is undone like a failure: the document keeps its former file and type.
        // The modified flag is put back too, as Save has cleared it.
        mFile = std::move(oldFile);
        SetHasFileFlag(oldHasFile);
        mFileType = oldType;
        mStorage.SetFile(oldPath, oldStorageType);
        SetModified(oldModified);
        mLastSaveOk = saved;
        if (!saved)
            return false;
    }
    else
        // Fonts that a check left out keep the project modified.
        SetModified(!mStorage.AllPassed(false));
    // The results are cleared only now because AllPassed above still needs them; a failed save
    // returns earlier and keeps them.
    mStorage.ClearCheckResults();
    return true;
}

bool CFamilyDocument::SaveAs(const std::filesystem::path& path, int32_t)
{
    std::filesystem::path target = path;
    uint32_t typeCode = mFileType;
    if (target.empty())
    {
        CStorageManager* manager = Manager();
        SSaveReply reply;
        if (!manager || !manager->RunSaveAsDialog("Save File As: ", this, reply, typeCode, kCanWrite, ""))
            return false;
        target = reply.path;
    }
    // The viewer lives until the function returns, so it spans the whole of StoreAs.
    StatusViewer viewer(0, mStorage.CountFonts(false), 51742);
    return StoreAs(target, typeCode, false);
}

bool CFamilyDocument::SaveCopyAs(const std::filesystem::path& path, uint32_t typeCode)
{
    std::filesystem::path target = path;
    if (target.empty())
    {
        CStorageManager* manager = Manager();
        SSaveReply reply;
        // When the dialog is used, it starts from the document's own type and the caller's
        // typeCode is dropped; with a given path the caller's type is used.
        typeCode = mFileType;
        if (!manager || !manager->RunSaveAsDialog("Save File As: ", this, reply, typeCode, kCanWrite, ""))
            return false;
        target = reply.path;
    }
    StatusViewer viewer(0, mStorage.CountFonts(false), 51742);
    return StoreAs(target, typeCode, true);
}

void CFamilyDocument::Revert()
{
    std::filesystem::path path;
    CStorageManager* manager = Manager();
    // The converter stays null without a manager, without a file, or when the storage found for
    // this type is not a family converter.
    auto* converter = manager && GetProjectPath(path)
                          ? dynamic_cast<CFamilyFileConverter*>(manager->FindStorage(mStorage.GetTypeCode(), kCanRead))
                          : nullptr;
    std::error_code ec;
    if (!converter || !std::filesystem::is_regular_file(path, ec))
    {
        ShowMessageBox(0, "Unable to revert the new project or project file has been moved.", kStrCaption,
                       kMbIconStop);
        return;
    }
    // The old content is gone from here on, which is why the file and the converter are checked
    // first.
    mStorage.Clear();
    MarkChanged(true);
    int16_t status;
    try
    {
        status = converter->ReadFamily(path, mStorage);
    }
    catch (...)
    {
        status = kStatusWrongDocument;
    }
    if (status != 0)
    {
        // This ends in DeleteSelf, so no member may be used afterwards and the function returns at
        // once.
        CloseDocument();
        return;
    }
    // Clears the modified flag that MarkChanged set above and announces the reloaded project.
    SetFile(path, mStorage.GetTypeCode());
}

void CFamilyDocument::CloseDocument()
{
    if (CFontHandlersTable* table = CFontHandlersTable::Global())
        table->RemoveProjectDocument(this);
    DeleteSelf();
}

namespace
{
// Project commands whose work the program does not do yet: they are shown
// grey rather than enabled without effect.
bool IsUnbuiltProjectCommand(uint32_t id)
{
    // A command listed here is greyed; its id has to leave the list once the command works.
    static constexpr uint32_t kIds[] = {32958};
    for (uint32_t unbuilt : kIds)
        if (unbuilt == id)
            return true;
    return false;
}
} // namespace

bool CFamilyDocument::ExecuteCommand(uint32_t command, intptr_t parameter)
{
    if (command == kCmdSaveCopyAs)
    {
        SaveCopyAs(std::filesystem::path(), mFileType);
        // True means that the command was handled, even if the user cancelled the dialog or the
        // copy failed.
        return true;
    }
    if (ExecuteProjectCommand(command))
        return true;
    return LSingleDoc::ExecuteCommand(command, parameter);
}

void CFamilyDocument::UpdateCommandUI(CCmdUI& ui)
{
    // The order follows ExecuteCommand, with the greyed commands tested just before the base
    // class. UpdateProjectCommand comes first, so an id that it handles never reaches that list.
    if (ui.m_nID == kCmdSaveCopyAs)
        ui.Enable(true);
    else if (UpdateProjectCommand(ui))
        return;
    else if (IsUnbuiltProjectCommand(ui.m_nID))
        ui.Enable(false);
    else
        LSingleDoc::UpdateCommandUI(ui);
}
