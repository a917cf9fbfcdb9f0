#include "fontdoc/CFamilyDocument.h"

#include "core/LFile.h"
#include "fontdoc/CFontHandler.h"
#include "fontdoc/CFontHandlersTable.h"

namespace
{
CFamilyDocument::ViewHook gViewHook;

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

CFamilyDocument::CFamilyDocument(CStorageManager* manager, const std::filesystem::path& path, uint32_t typeCode)
    : mManager(manager), mStorage(path, typeCode, this)
{
    mStorage.project = ProjectNameFromPath(path);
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
        mFile = std::make_unique<LFile>(path);
        SetHasFileFlag(true);
    }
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
