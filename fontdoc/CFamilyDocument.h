#pragma once
// The document of one font project: it owns the project tree, is bound to
// one project file, saves through the family converters and tells its views
// and the font handlers about changes. Its window comes from the windows
// layer through the view hook.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/LBroadcaster.h"
#include "core/LSingleDoc.h"
#include "fontdoc/CProjectStorage.h"
#include "fontdoc/SFontInfoSet.h"
#include "formats/CFontHandlerLink.h"

class CBmpFont;

class CCmdUI;
class CFontHandler;
class CStorageManager;

// Commands of a project document.
constexpr uint32_t kCmdSaveCopyAs = 32887;

// A file's path made absolute (against the working folder), so that a font
// or project named by a relative path keeps naming the same file and the
// references of a project resolve against the folder the file is in; an
// empty path stays empty.
std::filesystem::path AbsoluteFilePath(const std::filesystem::path& path);

// Broadcast codes of a project document.
constexpr int32_t kMsgProjectChanged = 0x50724368;  // 'PrCh': parameter 1 = modifies the project
constexpr int32_t kMsgProjectReloaded = 0x50724163; // 'PrAc'

class CFamilyDocument : public LSingleDoc,
                        public LBroadcaster,
                        public CFamilyDocumentLink,
                        public CFontInfoReceiverMixIn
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

    // Saving. Save writes the project to its file through the family
    // converter of its file type; SaveAs asks for a path (none given) or takes
    // the one given; SaveCopyAs writes elsewhere and stays bound to its file.
    void Save() override;
    bool SaveAs(const std::filesystem::path& path, int32_t flag) override;
    bool SaveCopyAs(const std::filesystem::path& path, uint32_t typeCode);
    // Binds to the path and type (kept unless '????') and saves. A failed save
    // (thrown or reported) leaves the document bound to its old file and type
    // with its modified flag; so does a successful copy.
    bool StoreAs(const std::filesystem::path& path, uint32_t typeCode, bool asCopy);
    // Reads the project file again; a document whose file cannot be read any
    // more is closed (deleted).
    void Revert() override;
    // Takes the document out of the open projects and deletes it.
    void CloseDocument();
    void GetDocumentName(std::string& name) const override;
    // Whoever closes it, the prompt speaks of a project.
    int SaveCloseKind(int) const override { return kSaveCloseProject; }
    // The project's own commands (Save Copy As); the rest go to the base.
    bool ExecuteCommand(uint32_t command, intptr_t parameter) override;
    void UpdateCommandUI(CCmdUI& ui) override;

    // The project window the application made for the document (an opaque
    // handle of the windows layer; null without windows).
    void* GetDocumentWindow() const override { return mWindow; }
    void SetDocumentWindow(void* window) { mWindow = window; }

    // Called with the document whenever its list must be redrawn.
    using ViewHook = std::function<void(CFamilyDocument&)>;
    static void SetViewHook(ViewHook hook);
    // What the windows layer answers about the project's list: the selected
    // rows' positions in row order, and selecting the row of a position.
    struct SListHooks
    {
        std::function<std::vector<SProjectPosition>(const CFamilyDocument&)> selected;
        std::function<void(CFamilyDocument&, const SProjectPosition&)> select;
    };
    static void SetListHooks(SListHooks hooks);

    // The project commands.
    std::vector<SProjectPosition> GetSelectedPositions() const;
    // The selected family rows and the distinct fonts below the selected rows
    // (repeats: fonts met more than once, plus the fonts); true with fonts.
    bool CountSelectedSources(int32_t& families, int32_t& repeats, int32_t& fonts) const;
    // The distinct fonts below the selected rows, in row order, with the
    // naming and style the project keeps for them.
    std::vector<SSourceFont> CollectSelectedSources(int32_t& families, int32_t& repeats) const;
    // Exports the fonts below the selected rows by the export command;
    // fonts that cannot be loaded are listed afterwards.
    void ExportSelection(uint32_t command);
    // A new family "Untitled", "Untitled2" ... (97 at most); its family number or 0.
    int32_t CreateNewFamily();
    // A new font in the family and style of the position (the selected row
    // when none), through the New Font dialog; the new handler or null.
    CFontHandler* CreateProjectFont(const SProjectPosition* position, bool rasterize);
    // Checks the project against its file format and shows what was found
    // (or that nothing was); changes nothing. True when it passed.
    bool VerifyProject();
    // Font Info of a family, style or font row (nothing for the project
    // row). A font shows its own records; with Ctrl held also those of its
    // family and style, which a family or style row always shows.
    void ShowFontInfo(const SProjectPosition& position);
    // What Font Info changed goes into the fonts of the position shown last;
    // the project is modified.
    void OnFontInfoApplied() override;
    // Font Info's "Reencode...": the Reencode dialog from the code page
    // (1-based), a confirmation, then every bitmap font of the family goes
    // to the chosen code page at once (no undo). The chosen 1-based code
    // page, or -1 when nothing was done.
    int32_t ReencodeFamily(int32_t codePage, int32_t familyId);
    // Font Info's "Auto" of the Unicode ranges: adds the glyph Unicode values
    // of the style's bitmap fonts per built-in block; nothing when either id
    // is 0 or names no style.
    void CountUnicodeRanges(int32_t familyId, int32_t styleId, int32_t* counts, int32_t n);
    // The family of the font's family name (whose naming the font then
    // takes) or a new one from the font's naming; in it the style of the
    // font's style flags (whose record the font then takes) or a new one.
    // Writes family and style numbers; true when either was created.
    bool FindOrCreateFamilyAndStyle(CBmpFont& font, SProjectPosition& position);
    // One row per item of this project that lists the handler: the
    // handler's title in that family and style, and the project file's name.
    std::vector<std::pair<std::string, std::string>> ListProjectUses(const CFontHandler* handler) const;
    // Embedded off on every selected row when any is embedded, else on.
    void ToggleEmbedded();
    // 1 when some selected rows are embedded and none is not, 0 when none is
    // and some are not, 2 otherwise.
    int EmbeddedCheckState() const;

    // Transfers to other projects: queued by a drop, then worked off at once.
    void QueueSendFont(const SSendFontEvent& event);
    // Delivers the queued events in order; then each receiving project drops
    // its marked items, lets go of the fonts loaded for the transfer and
    // announces the change, and so does this project when it lost items.
    void ProcessPendingEvents();

protected:
    bool LastSaveSucceeded() const override { return mLastSaveOk; }

private:
    // Asks each open font document of the project to save its changes.
    void SaveFontDocuments();
    bool ExecuteProjectCommand(uint32_t command);
    // The command itself; ExecuteProjectCommand reports what it throws.
    bool RunProjectCommand(uint32_t command);
    bool UpdateProjectCommand(CCmdUI& ui);
    CStorageManager* Manager() const;

    bool mLastSaveOk = true;
    // Set while StoreAs saves to the path it was given.
    bool mStoring = false;
    CStorageManager* mManager = nullptr;
    CProjectStorage mStorage;
    uint32_t mFileType = 0x3F3F3F3F;
    void* mWindow = nullptr;
    SProjectPosition mFontInfoPosition;
    std::vector<SSendFontEvent> mSendQueue;
    bool mProcessing = false;
};
