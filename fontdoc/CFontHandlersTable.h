#pragma once
// The program-wide register of the font handlers and the open projects, with
// the operations that reach across them: finding or creating the handler of a
// font in a file, opening a font file, new fonts, adding fonts to projects and
// removing them, exporting the fonts of a project and the error console.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "core/TArray.h"
#include "fontdoc/SProjectPosition.h"
#include "fontdoc/SSourceFont.h"
#include "formats/SFontLocation.h"

class CBmpFont;
class CFontHandler;
class CFamilyDocument;
class CDocumentStorage;
class LDocument;
class LStream;

// The export commands of a project.
constexpr int32_t kCmdExportImage = 32896;
constexpr int32_t kCmdExportOutlineFont = 32897;
constexpr int32_t kCmdExportImageSet = 32898;
// The listener message that forgets the watched window.
constexpr int32_t kMsgForgetWindow = 202;

class CFontHandlersTable
{
public:
    CFontHandlersTable();
    CFontHandlersTable(const CFontHandlersTable&) = delete;
    CFontHandlersTable& operator=(const CFontHandlersTable&) = delete;
    virtual ~CFontHandlersTable(); // deletes the handlers still listed
    // The listener hook: message 202 forgets the watched window.
    virtual void ListenToMessage(int32_t message, void* parameter);
    // Called by the application before it goes; nothing to do.
    void CleanUp() {}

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

    // Every handler purges its project list, last to first.
    void PurgeAllHandlers();
    // Shows the collected error lines in the error console.
    void ShowErrorConsole(const std::string& text);
    // The same from a stream of stream strings (read from its start).
    void ShowErrorConsole(LStream& stream);

    // A new font from the New Font dialog, in a new handler with a document;
    // with a project the font joins it and is saved. Null on Cancel.
    CFontHandler* CreateNewFontHandler(const std::string& familyName, uint32_t styleBits, CFamilyDocument* project,
                                       SProjectPosition* position, CFontHandler* outlineSource, bool rasterize);
    // File > New: the document of a new font, or null.
    LDocument* NewFontDocument();

    // Whether an open project can take the handler's font.
    bool HasProjectToAddTo(CFontHandler* handler) const;
    void AddFontToProjects(CFontHandler* handler);
    void RemoveFontFromProjects(CFontHandler* handler);
    // Runs an export command over project fonts; fonts that do not load add
    // a line to errors (shown at once when errors is null).
    void ExportProjectFonts(std::vector<SSourceFont>& list, int32_t command, std::string* errors);

private:
    // The open projects that may take the handler (none when its format cannot).
    std::vector<CFamilyDocument*> ProjectsToAddTo(CFontHandler* handler) const;

    uintptr_t mHookWords[5] = {0, 0, 0, 0, 0};
    TArray<CFontHandler*> mHandlers;
    TArray<CFamilyDocument*> mProjects;
    bool mDestroying = false;
};
