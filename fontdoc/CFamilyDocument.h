#pragma once
// The document of one font project: it owns the project tree, is bound to
// one project file, saves through the family converters and tells its views
// and the font handlers about changes. Its window comes from the windows
// layer through the view hook.
#include <cstdint>
#include <filesystem>
#include <functional>

#include "core/LBroadcaster.h"
#include "core/LSingleDoc.h"
#include "fontdoc/CProjectStorage.h"
#include "formats/CFontHandlerLink.h"

class CStorageManager;

// Broadcast codes of a project document.
constexpr int32_t kMsgProjectChanged = 0x50724368;  // 'PrCh': parameter 1 = modifies the project
constexpr int32_t kMsgProjectReloaded = 0x50724163; // 'PrAc'

class CFamilyDocument : public LSingleDoc, public LBroadcaster, public CFamilyDocumentLink
{
public:
    CFamilyDocument(CStorageManager* manager, const std::filesystem::path& path, uint32_t typeCode);
    ~CFamilyDocument() override;

    CProjectStorage& GetStorage() { return mStorage; }
    const CProjectStorage& GetStorage() const { return mStorage; }
    CProjectStorage* GetProjectStorage() const override { return const_cast<CProjectStorage*>(&mStorage); }
    CStorageManager* GetStorageManager() const { return mManager; }

    uint32_t GetFileType() const { return mFileType; }
    void SetFile(const std::filesystem::path& path, uint32_t typeCode);
    bool GetProjectPath(std::filesystem::path& path) const;
    virtual void SetModified(bool on);

    // Broadcasts 'PrCh' with the flag; with the flag set the project becomes modified.
    void MarkChanged(bool modified);
    void ClearProject();
    void AddSourceFont(const SSourceFont& source, bool embedded);
    void RemoveFontHandler(CFontHandler* handler);
    // Redraws the project's list (the windows layer installs the view hook).
    void InvalidateView();
    LDocument* OpenItem(const SProjectPosition& position);

    // Called with the document whenever its list must be redrawn.
    using ViewHook = std::function<void(CFamilyDocument&)>;
    static void SetViewHook(ViewHook hook);

private:
    CStorageManager* mManager = nullptr;
    CProjectStorage mStorage;
    uint32_t mFileType = 0x3F3F3F3F;
};
