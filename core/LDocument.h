#pragma once
// The base of every document: its own modified and has-file flags, the
// process-wide list of living documents, the save-before-closing sequence,
// the Save, Save As and Revert commands with their enabling rules, and the
// two command operations that document frames forward to.
#include <cstdint>
#include <filesystem>
#include <string>

#include "core/TArray.h"

class CCmdUI;

// Command ids handled by every document.
constexpr uint32_t kCmdFileSave = 57603;
constexpr uint32_t kCmdFileSaveAs = 57604;
constexpr uint32_t kCmdFileRevert = 32888;

// Kinds of the save-before-closing prompt.
constexpr int kSaveCloseFont = 0;
constexpr int kSaveCloseProject = 1;
constexpr int kSaveCloseImage = 2;

class LDocument
{
public:
    LDocument();
    LDocument(const LDocument&) = delete;
    LDocument& operator=(const LDocument&) = delete;
    virtual ~LDocument();

    virtual bool IsModified() const { return mModified != 0; }
    bool HasFile() const { return mHasFile != 0; }

    virtual void DeleteSelf();
    // The close sequence; true when the document was deleted. The prompt
    // speaks of the document's own kind (SaveCloseKind).
    virtual bool AskSaveChanges(bool unused, int kind);
    // The kind of the save-before-closing prompt for a caller that asks
    // with this kind: a document that knows what it is answers its own.
    virtual int SaveCloseKind(int asked) const { return asked; }
    virtual void Save() {}
    virtual bool SaveAs(const std::filesystem::path& path, int32_t flag);
    virtual void GetDocumentName(std::string& name) const;
    virtual bool ExecuteCommand(uint32_t command, intptr_t parameter);
    virtual void UpdateCommandUI(CCmdUI& ui);
    virtual void Revert() {}
    virtual bool GetFilePath(std::filesystem::path& path) const;
    // The document's main frame window (an opaque handle of the window layer).
    virtual void* GetDocumentWindow() const { return nullptr; }

    // Asks before discarding the changes; true when the user answers Yes.
    bool ConfirmRevert();

    // The living documents in order of creation.
    static TArray<LDocument*>& AllDocuments();
    // Asks every open document in turn to save its changes and close
    // (AskSaveChanges); documents closed on the way are skipped. False as soon
    // as one refuses; the rest stay open.
    static bool AskSaveAllDocuments(bool closingApplication, int kind);

protected:
    // Set by subclasses after edits, saves and reverts.
    void SetModifiedFlag(bool on) { mModified = on ? 1 : 0; }
    void SetHasFileFlag(bool on) { mHasFile = on ? 1 : 0; }
    // Whether the last Save of the close sequence succeeded; subclasses whose
    // Save can fail override it so that the document stays open.
    virtual bool LastSaveSucceeded() const { return !IsModified(); }

    int32_t mModified = 0;
    int32_t mHasFile = 0;
};

// The first living document whose file path equals the path byte for byte.
LDocument* FindDocumentByPath(const std::filesystem::path& path);
