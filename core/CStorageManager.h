#pragma once
// The registry of file converters. Converters are kept in registration order,
// which is the order of every search: by type code, for the reader of a file,
// and of the file-dialog filters and format lists.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/CDocumentStorage.h"
#include "core/TArray.h"

class LDocument;
class CStorageManager;

// String ids of the registry's texts.
constexpr int32_t kStrAllReadableFiles = 51578;
constexpr int32_t kStrCannotSaveAs = 51734;

// One entry of a format list: the converter (null for the all-formats entry) and its type code.
struct SSTARec
{
    CDocumentStorage* storage = nullptr;
    uint32_t typeCode = 0;
};

// The formats offered by one dialog, combo box or filter.
class FormatChoiceList
{
public:
    FormatChoiceList(CStorageManager& manager, uint32_t mask, LDocument* document);
    FormatChoiceList(CStorageManager& manager, uint32_t mask, uint32_t kind);

    void AppendFilter(std::string& text) const;
    void AppendExtensions(std::string& text) const;
    // One line per entry: name, " (*", extension, ")".
    void FillComboBox(std::vector<std::string>& lines) const;
    uint32_t TypeCodeAt(int32_t index) const;
    bool MoveToFront(uint32_t typeCode);
    std::string DefaultExtensionFor(uint32_t typeCode) const;
    uint32_t TypeCodeForExtension(const std::string& extension) const;

    int32_t GetCount() const { return mEntries.GetCount(); }
    const SSTARec& GetEntry(int32_t index) const { return mEntries[index + 1]; } // 0-based
    bool IsForWriting() const { return mWriting; }

private:
    void Build(CStorageManager& manager, uint32_t mask, LDocument* document, uint32_t kind, bool byKind);
    bool EntryStandsFor(const SSTARec& entry, uint32_t typeCode) const;

    bool mWriting = false;
    TArray<SSTARec> mEntries;
};

// The reply of a Save dialog.
struct SSaveReply
{
    int32_t accepted = 0;
    int32_t callerValue = 0;
    uint32_t typeCode = 0;
    std::filesystem::path path;
};

// What the registry asks of the system Save dialog.
struct SSaveDialogRequest
{
    std::string title;
    std::string proposedName;    // without its extension
    std::string filter;          // "Name (*.ext)|*.ext|..."
    std::string defaultExtension; // with its leading dot
    std::filesystem::path folder; // where the dialog opens; empty: its own choice
};
// Runs the system Save dialog: answers true and the chosen path when the user
// confirms. The application installs it; without one every dialog is cancelled.
using SaveDialogRunner = std::function<bool(const SSaveDialogRequest& request, std::filesystem::path& chosen)>;
void SetSaveDialogRunner(SaveDialogRunner runner);
// Runs the installed Save dialog; false without one or when cancelled.
bool RunInstalledSaveDialog(const SSaveDialogRequest& request, std::filesystem::path& chosen);

class CStorageManager
{
public:
    CStorageManager();
    CStorageManager(const CStorageManager&) = delete;
    CStorageManager& operator=(const CStorageManager&) = delete;
    virtual ~CStorageManager();

    // Takes the converter; null is ignored.
    void AddStorage(CDocumentStorage* storage);
    CDocumentStorage* FindStorage(uint32_t typeCode, uint32_t mask) const;
    CDocumentStorage* FindStorageForFile(const std::filesystem::path& path) const;
    // 1 on success, 0 otherwise.
    virtual int32_t SaveDocumentAs(const std::filesystem::path& path, uint32_t typeCode, LDocument* document);
    int32_t RunSaveAsDialog(const std::string& title, LDocument* document, SSaveReply& reply, uint32_t& typeCode,
                            uint32_t mask, const std::string& proposedName);
    int32_t RunSaveDialog(const std::string& title, uint32_t kind, const std::string& proposedName,
                          SSaveReply& reply, uint32_t& typeCode, uint32_t mask);
    // The File Open filter over all managers, without the caller's "All files" part.
    static void BuildOpenFilter(std::string& filter);

    // Lookups that the registry also offers.
    std::string GetFormatName(uint32_t typeCode) const;
    int32_t CollectStorages(uint32_t kind, TArray<CDocumentStorage*>& out) const;
    CDocumentStorage* FindStorageForSeveral(uint32_t typeCode, LDocument* document) const;
    bool KnowsFormat(uint32_t typeCode) const { return FindStorage(typeCode, 7) != nullptr; }
    CDocumentStorage* FindFirstMatching() const;
    LDocument* OpenFileByType(const std::filesystem::path& path);

    int32_t GetCount() const { return mStorages.GetCount(); }
    CDocumentStorage* GetStorage(int32_t index) const { return mStorages[index + 1]; } // 0-based
    uint32_t GetLastTypeCode() const { return mLastTypeCode; }

    // All managers in order of construction.
    static TArray<CStorageManager*>* AllManagers();

private:
    int32_t RunDialog(FormatChoiceList& list, const std::string& title, const std::string& proposedName,
                      SSaveReply& reply, uint32_t& typeCode, const std::filesystem::path& folder = {});

    TArray<CDocumentStorage*> mStorages;
    FormatChoiceList* mDialogList = nullptr;
    uint32_t mLastTypeCode = 0;
    LDocument* mDialogDocument = nullptr;
};

// The type code of an existing file by its file name's extension, '????' when none.
uint32_t DetectFileType(const std::filesystem::path& path);
