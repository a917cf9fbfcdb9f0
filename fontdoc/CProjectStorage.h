#pragma once
// The tree of one font project: families (sorted by script, then name),
// their styles and font items, the project's texts and property lines and
// the identity of its file. Positions count from 1; 0 stands for a whole
// level. A bad index or a null entry throws kErrAssert.
//
// A storage with an owner belongs to a project document: its items hold
// project references on their handlers. A storage without one is temporary
// (a converter's) and owns the handlers it holds.
#include "bmpfont/CKeyedLines.h"
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "fontdoc/CFamily.h"
#include "fontdoc/SSendFontEvent.h"
#include "fontdoc/SProjectPosition.h"
#include "fontdoc/SSourceFont.h"

struct SProjectFileData;
class CFontHandlersTable;
class CProjectConverter;
class CFamilyFileConverter;
class CDocumentStorage;
class CUnicodeMap;

// What a walk over the tree asks of its caller.
class CProjectVisitor
{
public:
    virtual ~CProjectVisitor() = default;
    // A family or style without fonts (or an empty project) is visited
    // itself, with no handler.
    virtual bool WantsEmptyContainers() { return false; }
    // Every item whose visit answers true is marked for removal.
    virtual bool MarksVisitedItems() { return false; }
    virtual bool Visit(const SProjectPosition& position, CFontHandler* handler) = 0;
};

class CProjectStorage
{
public:
    CProjectStorage(const std::filesystem::path& path, uint32_t typeCode, CFamilyDocument* owner = nullptr);
    CProjectStorage(const CProjectStorage&) = delete;
    CProjectStorage& operator=(const CProjectStorage&) = delete;
    ~CProjectStorage();

    // File and format; the capability flags come from the family converter
    // of the type (all false when there is none).
    void SetFile(const std::filesystem::path& path, uint32_t typeCode);
    const std::filesystem::path& GetPath() const { return mPath; }
    uint32_t GetTypeCode() const { return mTypeCode; }
    CFamilyDocument* GetOwner() const { return mOwner; }
    CFamilyFileConverter* GetFamilyConverter(uint32_t capability) const;
    bool KeepsFontReferences() const { return mKeepsReferences; }
    bool FontsStayInOwnFiles() const { return mFontsInOwnFiles; }
    bool SharesItemsInProject() const { return mSharesItems; }
    // Owner: every handler forgets the project; temporary: the handlers are
    // deleted, except those a project or a font document holds. Then every
    // family goes.
    void Clear();

    // Access.
    int32_t GetCount() const { return static_cast<int32_t>(mFamilies.size()); }
    CFamily* GetFamily(int32_t n) const;
    CStyle* GetStyle(int32_t family, int32_t style) const { return GetFamily(family)->GetStyle(style); }
    CProjectItem* GetItem(const SProjectPosition& p) const { return GetFamily(p.family)->GetItem(p.style, p.item); }
    CFontHandler* GetFontHandler(const SProjectPosition& p) const;
    SSourceFont GetSourceFont(const SProjectPosition& p) const;

    // Counting.
    int32_t CountFonts(bool bitmapOnly) const;
    int32_t CountFontsAt(const SProjectPosition& p) const;
    // Resets the three counters and counts into them; the number of items.
    int32_t CountFontsDetailed(int32_t& embedded, int32_t& notEmbedded, int32_t& passed) const;

    // Finding.
    int32_t FindFamily(const std::string& name) const;
    // The first unmarked item of the handler, family by family.
    bool FindHandler(const CFontHandler* handler, SProjectPosition& position) const;
    bool ContainsFile(const std::filesystem::path& path) const;
    // One record per distinct (handler, embedded) pair.
    void CollectHandlers(std::vector<SHandlerRec>& out, bool bitmapOnly) const;
    void CollectSourcesOf(const CFontHandler* handler, std::vector<SSourceFont>& out) const;
    // shared: more than one item lists the handler; atPosition: then the
    // first of them is at the position. Both 0 for a handler listed once or never.
    void IsHandlerShared(const CFontHandler* handler, const SProjectPosition& position, int32_t& shared,
                         int32_t& atPosition) const;
    bool IsSingleFamilyStyle() const;
    bool HasMultiBitFonts() const;

    // Building.
    int32_t AddFamily(const SFontNamingInfo& naming);
    int32_t AddStyle(int32_t family, const CStyleInfo& record) { return GetFamily(family)->AddStyle(record); }
    void AddStandardStyles();
    // The full position of the item; with replaceNaming an existing family
    // takes the naming except its identity (name, family id, code page).
    SProjectPosition AddFont(const SFontNamingInfo& naming, const CStyleInfo& record, CFontHandler* handler,
                             bool embedded, bool replaceNaming);
    // Adds the handler to the style at (family, style); the item number goes
    // into the position.
    void AddItemByReference(SProjectPosition& position, CFontHandler* handler, bool embedded);
    // A copy of the font becomes a member of this project's own file at
    // (family, style). The position receives the new item's full position,
    // or item 0 when nothing was added (the font could not be copied or saved).
    void AddFontCopy(SProjectPosition& position, CFontHandler* handler, bool embedded);

    // Transfers between projects. With now false the event is queued on the
    // owner document (none throws kErrAssert); with now true every font below
    // the event's source position is handed to the target storage.
    void SendFont(const SSendFontEvent& event, bool now);
    // Files one font of the source storage here: into the given family and
    // style (then the font takes their naming), else into those named like
    // the source's (made when missing). False when nothing was to be done
    // (a drop back onto the font's own family or style).
    bool ReceiveItem(CProjectStorage& source, const SProjectPosition& from, int16_t mode, int32_t targetFamily,
                     int32_t targetStyle);
    // Adds the source item at (family, style) by moving, linking or copying
    // it; the new item's full position goes into the position.
    void TransferItem(CProjectStorage& source, CProjectItem& item, SProjectPosition& position, int16_t mode);

    // Removing.
    void MarkAt(const SProjectPosition& p);
    bool RemoveMarked();
    void RemoveHandler(const CFontHandler* handler);
    // Removes every item of the handler; true when any was removed.
    bool RemoveFontHandler(const CFontHandler* handler);
    void RemoveFamily(int32_t n);

    // Flags.
    bool IsEmbedded(const SProjectPosition& p) const;
    void SetEmbedded(const SProjectPosition& p, bool value);
    // Expanded on the addressed non-empty styles; families untouched.
    void Expand(const SProjectPosition& p);
    void SetStyleExpanded(int32_t family, int32_t style, int32_t value);
    void ClearCheckResults();
    void SetCheckResults(bool value);
    bool AllPassed(bool strict) const;

    // Checking before a write in the converter's format. Every item gets its
    // pass or fail result; the problems are appended to errors as lines.
    // Without errors the problems are shown and the user chooses whether to
    // write what passed (true) or not. Family IDs that the check would have
    // to change are listed, and changed only when the write goes on.
    bool Verify(CDocumentStorage* converter, std::string* errors);
    // Duplicated family names and IDs, after giving the families unique IDs;
    // the IDs before that go to oldIds.
    bool CheckFamilies(std::string& errors, std::vector<int32_t>* oldIds);

    // Naming.
    void GetNamingAndStyle(const SProjectPosition& p, SFontNamingInfo& naming, CStyleInfo& record) const;
    // Keeps the style's flags word; the owner is marked changed.
    void SetNamingAndStyle(const SProjectPosition& p, const SFontNamingInfo& naming, const CStyleInfo& record);
    // Pushes the family naming and style record into the fonts with open documents.
    void ApplyNaming(const SProjectPosition& p);
    void AssignUniqueFondIds();
    // The smallest font ID from 128 up that no item's handler uses.
    int32_t FreeFontId() const;

    // Visits the positions below p, last to first, for an item action.
    void Walk(const SProjectPosition& p, CProjectVisitor& visitor);

    // Fonts and their documents.
    // Asks every open font document to save its changes; false as soon as
    // one stays open.
    bool CloseFontDocuments();
    void SaveFontDocuments();
    // The family count; 0 without an owner (then nothing is released).
    int32_t ReleaseAllFonts(bool store);

    // Glyph data of the bitmap fonts of a style (fonts loaded for it are
    // released again); nothing for a family or project position.
    void GetEncodedUnicodes(const SProjectPosition& p, CUnicodeMap& set);
    void CountUnicodeRanges(const SProjectPosition& p, int32_t* counts, int32_t n);

    void Sort();
    static int32_t CompareFamilies(const CFamily& a, const CFamily& b);

    // Lines.
    void AddCommentLine(const std::string& text) { mComments.push_back(text); }
    const std::string& GetCommentLine(int32_t n) const;
    void RemoveAllComments() { mComments.clear(); }
    const std::vector<std::string>& GetCommentLines() const { return mComments; }
    // The key is the first word; a line replaces the first line with the same
    // key word, except COMMENT lines, which accumulate.
    void SetPropertyLine(const std::string& line);
    const std::string& GetPropertyLine(int32_t n) const;
    // The first property line whose key word is the key (its first word),
    // 1-based; 0 when none.
    int32_t FindPropertyLine(const std::string& key) const;
    void RemoveAllProperties() { mProperties.Clear(); }
    std::vector<std::string> GetPropertyLines() const { return mProperties.Lines(); }

    // The records of the project file, and the tree from them (handlers
    // found or made in the table).
    void ToFileData(SProjectFileData& data) const;
    void FromFileData(const SProjectFileData& data, CFontHandlersTable& handlers);
    // Reads or writes the project file; the storage is bound to the path
    // only when the operation succeeded.
    int16_t ReadFile(CProjectConverter& converter, const std::filesystem::path& path, CFontHandlersTable& handlers);
    int16_t SaveAs(CProjectConverter& converter, const std::filesystem::path& path);

    std::string project, copyright, foundry, notice, version, longVersion;
    int32_t versMajor = 0, versMinor = 0, versFix = 0, versStage = 0, versBuild = 0, countryCode = 0;

private:
    // Calls f(position, item) for every item below p, first to last.
    template <typename F>
    void ForEachItem(const SProjectPosition& p, F&& f) const;
    void WalkFamily(int32_t family, CProjectVisitor& visitor);
    void WalkStyle(int32_t family, int32_t style, CProjectVisitor& visitor);
    void WalkItem(const SProjectPosition& p, CProjectVisitor& visitor);

    std::vector<std::unique_ptr<CFamily>> mFamilies;
    std::vector<std::string> mComments;
    CKeyedLines mProperties;
    std::filesystem::path mPath;
    uint32_t mTypeCode = 0x3F3F3F3F;
    CFamilyDocument* mOwner = nullptr;
    bool mKeepsReferences = false;
    bool mFontsInOwnFiles = false;
    bool mSharesItems = false;
};
