#pragma once
// The program-wide register of the font handlers, with the operations that
// reach across them: finding or creating the handler of a font in a file and
// opening a font file.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "core/TArray.h"
#include "formats/SFontLocation.h"

class CBmpFont;
class CFontHandler;
class CFamilyDocument;
class CDocumentStorage;
class LDocument;

class CFontHandlersTable
{
public:
    CFontHandlersTable();
    CFontHandlersTable(const CFontHandlersTable&) = delete;
    CFontHandlersTable& operator=(const CFontHandlersTable&) = delete;
    virtual ~CFontHandlersTable(); // deletes the handlers still listed

    static CFontHandlersTable* Global();

    void Add(CFontHandler* handler);
    void Remove(CFontHandler* handler);
    bool Contains(const CFontHandler* handler) const;
    int32_t GetCount() const { return mHandlers.GetCount(); }
    CFontHandler* GetHandler(int32_t index) const { return mHandlers[index + 1]; } // 0-based

    // The open project documents.
    void AddProjectDocument(CFamilyDocument* document);
    void RemoveProjectDocument(CFamilyDocument* document);
    const TArray<CFamilyDocument*>& GetProjectDocuments() const { return mProjects; }

    CFontHandler* FindHandler(const SFontLocation& location) const;
    CFontHandler* FindHandlerForFont(const CBmpFont* font) const;
    CFontHandler* FindOrCreateHandler(const std::string& name, const SFontLocation& location, uint32_t typeCode,
                                      int16_t pixelSize, int16_t depth, bool gray, LDocument* document);
    // The handler of the file, or a new one with the font the converter reads; null when it cannot be read.
    CFontHandler* FindOrOpenFileHandler(const std::filesystem::path& path, CDocumentStorage& converter);
    // The application's open path: true when the file opened as a font or a family document.
    bool OpenFontFile(const std::filesystem::path& path);

    // Opens the document window of a handler (installed by the document layer).
    using DocumentOpener = std::function<bool(CFontHandler& handler)>;
    static void SetDocumentOpener(DocumentOpener opener);

private:
    TArray<CFontHandler*> mHandlers;
    TArray<CFamilyDocument*> mProjects;
    bool mDestroying = false;
};
