#pragma once
// One font wherever it lives: in a single-font file, inside a multi-font or
// project file, or only in memory. The handler keeps the location and file
// format, a display name and size caption, the font while it is loaded and a
// temporary stream with the unsaved state of a font taken out of memory.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bmpfont/GlyphIndexesArray.h"
#include "formats/CFontHandlerLink.h"
#include "formats/SFontLocation.h"

#include "fontdoc/SProjectPosition.h"

class CBmpFont;
class COutlineFont;
class CStyleInfo;
class CFamilyDocument;
class CFamilyFileConverter;
class CDocumentStorage;
class LStream;
class CCodePage;
struct SFontNamingInfo;
class CStorageManager;
class CTmpFileStream;
class LDocument;

// Options of ReencodeToCodePage.
constexpr uint32_t kReencodeByOrder = 1;  // glyphs in glyph order, not by their cells
constexpr uint32_t kReencodeFillGaps = 2; // empty cells take the glyphs placed after the code cells

// Type code of a handler read from a stream.
constexpr uint32_t kTypeScrap = 0x53637270; // 'Scrp'

class CFontHandler : public CFontHandlerLink
{
public:
    // A font that stays in its file until needed.
    CFontHandler(const std::string& name, const SFontLocation& location, uint32_t typeCode, int16_t pixelSize,
                 int16_t depth, bool gray, LDocument* document);
    // Takes a font; with createDocument a font document is made for it.
    CFontHandler(CBmpFont* font, const SFontLocation& location, uint32_t typeCode, bool createDocument = false);
    // Takes an outline font.
    CFontHandler(COutlineFont* font, const SFontLocation& location, uint32_t typeCode);
    // Reads the stream form (type code 'Scrp').
    explicit CFontHandler(LStream& stream);
    // A new handler for a font without a file (type "DefaultFontFormat").
    static CFontHandler* CreateForFont(CBmpFont* font, bool createDocument);
    CFontHandler(const CFontHandler&) = delete;
    CFontHandler& operator=(const CFontHandler&) = delete;
    ~CFontHandler() override;

    // CFontHandlerLink
    SFontLocation& GetLocation() override { return mLocation; }
    CBmpFont* GetLoadedFont() const override { return mFont.get(); }
    int32_t GetSaveValue() const override { return mSaveValue; }

    // Queries.
    // The font of the location's kind is in memory.
    bool IsLoaded() const { return mLocation.IsOutline() ? mOutline != nullptr : mFont != nullptr; }
    bool HasDocument() const { return mDocument != nullptr; }
    LDocument* GetDocument() const { return mDocument; }
    // Attaches the editing document (redraws the project views when it changes).
    void SetDocument(LDocument* document);
    bool IsFamilyFile() const;
    uint32_t GetTypeCode() const;
    std::string GetFormatName() const;
    bool HasFilePath() const { return !mLocation.path.empty(); }
    // The path of the font's file (a copy: no shared buffer).
    std::string GetFileName() const { return mLocation.path.string(); }
    bool HasTempStream() const { return mTemp != nullptr; }
    bool HasOwnFile() const;
    // A Save can write where the font came from: its format has a writer and
    // the file is not a compressed one (those are written through Save As).
    bool CanSaveInPlace() const;
    bool IsLocatedAt(const std::filesystem::path& path) const;
    bool IsAvailable();
    bool IsInProject() const;
    bool IsEmbedded() const;
    COutlineFont* GetOutlineFont() const { return mOutline.get(); }
    CDocumentStorage* GetReader() const { return mReader; }
    CDocumentStorage* GetWriter() const { return mWriter; }
    const std::string& GetName() const { return mName; }
    // Changes the name when it differs and redraws the project views.
    void SetName(const std::string& name);
    int16_t GetPixelSize() const { return mPixelSize; }
    int16_t GetDepth() const { return mDepth; }
    bool IsGray() const { return mGray; }

    // Loading and unloading.
    bool Load(bool report);
    // Appends the line of a failed load to errors when given.
    bool EnsureLoaded(std::string* errors);
    void StoreBitmapToTemp(CBmpFont* font, bool keep);
    void UnloadFont();
    int32_t ReleaseFont(bool store);
    CBmpFont* TakeBitmapFont();
    void SetFont(CBmpFont* font);
    void SetSizeInfo(int16_t pixelSize, int16_t depth, bool gray);
    void StoreOutlineToTemp(COutlineFont* font);
    void SetOutlineFont(COutlineFont* font);

    // The stream form; the font is released afterwards (into the temporary
    // stream when it has no saved state).
    void WriteToStream(LStream& stream);

    // Naming.
    bool GetNamingAndStyle(SFontNamingInfo& naming, CStyleInfo& style) const;
    bool SetNamingAndStyle(const SFontNamingInfo& naming, const CStyleInfo& style);
    void ApplyNaming(const SFontNamingInfo& naming, const CStyleInfo& style);

    // Saving and conversion.
    bool CheckExportConstraints(uint32_t typeCode, const SFontNamingInfo& naming, const CStyleInfo& style,
                                bool embedded, bool allowSkip, bool* skip, bool interactive);
    // Writes the font where the location says; true on success (the old file
    // stays as it was on failure).
    bool Save(bool check, const SFontNamingInfo* naming, const CStyleInfo* style, bool embedded);
    bool SaveAsSeparateFile(const SFontNamingInfo* naming, const CStyleInfo* style, bool embedded);
    bool SaveAs(const std::filesystem::path& path, uint32_t typeCode, bool check, const SFontNamingInfo* naming,
                const CStyleInfo* style, bool embedded, bool keep);
    int16_t SaveCopyAs(const std::filesystem::path& path, uint32_t typeCode, const SFontNamingInfo* naming,
                       const CStyleInfo* style, bool embedded, bool check);
    int16_t ExportToFolder(std::filesystem::path& folder, const std::string& name, const SFontNamingInfo* naming,
                           const CStyleInfo* style, bool embedded);
    // A new handler on this handler's font object (which this handler still
    // owns: deleting the new one leaves the font alone) after the interactive check.
    CFontHandler* ConvertTo(const SFontLocation& location, uint32_t typeCode, bool embedded);
    CFontHandler* Duplicate(const SFontLocation& location, uint32_t typeCode);
    CFontHandler* DetachToNewHandler(const SFontLocation* location, uint32_t typeCode);
    // Without a document and without projects left, a successful copy deletes
    // this handler: the caller must not touch it after a true answer unless it
    // knows the handler stays (a document or a project keeps it).
    bool AddFontToProject(CFamilyDocument* project, bool embedded, bool reuseFile);
    bool CheckFormatCompatibility(CDocumentStorage* converter, const SFontNamingInfo* naming,
                                  const CStyleInfo* style, bool embedded, std::string* errors);
    // Turns the folder into a path of the folder that does not exist yet for
    // the name with the extension of the type given out; false when none is free.
    bool MakeUniqueFileName(uint32_t& typeCode, const std::string& name, std::filesystem::path& folder) const;
    // Options: kReencodeByOrder, kReencodeFillGaps.
    int16_t ReencodeToCodePage(const CCodePage* codePage, uint32_t options, std::string* errors);
    void Revert();
    std::string GetFormatDisplayName(CDocumentStorage* converter, bool embedded) const;

    // Document link. OnDocumentClosed returns true when it deleted the handler.
    bool OnDocumentClosed(LDocument* document);
    LDocument* OpenDocument();
    LDocument* OpenFromProject(CFamilyDocument* project, const SProjectPosition& position);
    // The document's save-before-closing question; true when the document closed.
    bool AskDocumentToSave();
    void SaveDocumentIfModified();
    bool CreateFontFromProjectSlot(const SFontNamingInfo& naming, const CStyleInfo& style);

    // Project links.
    bool SetCurrentProject(CFamilyDocument* project, const SProjectPosition* position, bool applyNaming);
    CFamilyDocument* GetCurrentProject() const { return mCurrentProject; }
    const SProjectPosition& GetProjectPosition() const { return mPosition; }
    bool IsPositionValid() const { return mPositionValid; }
    void StoreNamingInProject(CFamilyDocument* project, const SProjectPosition& position,
                              const SFontNamingInfo* naming, const CStyleInfo* style);
    void AddProjectRef(CFamilyDocument* project);
    void ReleaseProjectRef(CFamilyDocument* project);
    // The count of a listed project, -1 when it is not listed.
    int32_t GetProjectRefCount(const CFamilyDocument* project) const;
    int32_t CountProjects() const { return static_cast<int32_t>(mProjects.size()); }
    // 0-based; a bad index throws kErrAssert.
    CFamilyDocument* GetProject(int32_t index) const;
    // These two may delete the handler; they return true when it did, and the
    // caller must not touch the handler afterwards.
    bool PurgeProjects();
    bool RemoveProject(CFamilyDocument* project);
    void MarkProjectsChanged(bool modify);
    void RedrawProjectViews();

    // Saves the loaded font through the writing converter of the type (the
    // handler's own when 0), at the handler's location; true on success.
    // A failure is shown and the file keeps its old content.
    bool SaveFont(uint32_t typeCode = 0);
    // Moves the handler to another file and format.
    void Relocate(const std::filesystem::path& path, uint32_t typeCode);

    // Captions.
    std::string FormatSizeText() const;
    static std::string FormatSizeText(bool outline, int32_t pixelSize, int32_t depth, bool gray);
    std::string FormatTitle() const;
    std::string FormatTitle(const SFontNamingInfo& naming, const CStyleInfo& style) const;
    static std::string StyleNames(uint32_t bits, bool longForm, bool markPlain);
    static std::string StyleCodes(uint32_t bits);
    static std::string MakeFileNameBase(bool outline, int32_t depth, int32_t pixelSize, const std::string& family,
                                        uint32_t styleBits, int32_t limit);

    // The type code of new fonts without a file ("DefaultFontFormat"); the
    // application sets it from its options, the native font file by default.
    static void SetDefaultFontType(uint32_t typeCode);
    static uint32_t GetDefaultFontType();

    // The font storage manager the handlers take their converters from.
    static void SetFontManager(CStorageManager* manager);
    static CStorageManager* GetFontManager();

private:
    void BindConverters();
    // Deletes the handler; the alive token tells callers up the stack.
    void DeleteSelf();
    void Register();
    bool LoadFromTemp();
    // Asks for a missing file until one is usable; false on Cancel.
    bool LocateFile(bool& relocated);
    CTmpFileStream& ResetTemp();
    // Removes glyphs through the document's undoable removal, else directly.
    void RemoveGlyphs(const GlyphIndexesArray& glyphs);
    // The glyphs a save leaves out: collected by the check while a save runs
    // (the user's font keeps them) and dropped from the copy that is written.
    GlyphIndexesArray mDropOnWrite;
    bool mCollectDrops = false;
    // A conversion that made this handler checked the font already: its save
    // leaves these glyphs out of the written copy without asking again.
    std::optional<GlyphIndexesArray> mCheckedDrops;
    // The interactive check, collecting the glyphs to leave out instead of
    // removing them from the font; false when the user refused.
    bool CheckCollectingDrops(uint32_t typeCode, const SFontNamingInfo& naming, const CStyleInfo& style,
                              bool embedded, GlyphIndexesArray& drops);
    // Runs a write of the font, on a copy without mDropOnWrite when there are any.
    int16_t WriteWithoutDropped(const std::function<int16_t()>& write);
    std::string MemberFileName(int32_t attempt, const std::string& family, uint32_t styleBits,
                               const std::string& extension) const;
    // Releases the font, storing it first unless a saved state exists.
    void ReleaseKeepingState();
    // A new handler on the same font object, which this handler still owns.
    CFontHandler* MakeSharingHandler(const SFontLocation& location, uint32_t typeCode);
    // The font object passes from owner to this sharing handler.
    void TakeOverFrom(CFontHandler& owner);
    // Moves the attached document to the handler; false when none is attached.
    bool HandDocumentTo(CFontHandler& handler);
    // Deletes a sharing handler, leaving the font object to its owner.
    static void GiveBackAndDelete(CFontHandler* handler);

    CDocumentStorage* mReader = nullptr;
    CDocumentStorage* mWriter = nullptr;
    std::unique_ptr<CTmpFileStream> mTemp;
    std::unique_ptr<CBmpFont> mFont;
    std::unique_ptr<COutlineFont> mOutline;
    SFontLocation mLocation;
    uint32_t mTypeCode = 0;
    std::string mName;
    int16_t mPixelSize = 0;
    int16_t mDepth = 1;
    bool mGray = false;
    LDocument* mDocument = nullptr;
    int32_t mSaveValue = 0;
    SProjectPosition mPosition;
    CFamilyDocument* mCurrentProject = nullptr;
    bool mPositionValid = false;
    struct SProjectRef
    {
        CFamilyDocument* project;
        long count;
    };
    std::vector<SProjectRef> mProjects;
    // Set while the font object belongs to another handler: never deleted here.
    bool mSharedFont = false;
    // Cleared by the destructor: code that may cause the handler's deletion
    // keeps a copy and checks it before touching the handler again.
    std::shared_ptr<bool> mAlive = std::make_shared<bool>(true);
};
