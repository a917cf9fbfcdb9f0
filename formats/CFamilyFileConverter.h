#pragma once
// The base of the formats that hold several fonts per file: they read and
// write a whole project and can open a file of one font as that font.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bmpfont/CStyleInfo.h"
#include "bmpfont/SFontNamingInfo.h"
#include "core/CDocumentStorage.h"
#include "formats/CFontHandlerLink.h"

class CBmpFont;
class CProjectStorage;
class CFamilyFileConverter;
struct SProjectFileData;

// One font of a family file as its converter read it: what the project
// layer needs to make the font's handler and its project item.
struct SFamilyMember
{
    std::string name; // the handler's name; empty gives its size caption
    SFontLocation location;
    uint32_t typeCode = 0;
    int16_t pixelSize = 0;
    int16_t depth = 0;
    bool gray = true;
    SFontNamingInfo naming; // the family's record
    CStyleInfo style;       // the style's record
    bool embedded = false;  // the item's flag
    bool replaceNaming = true;
    std::unique_ptr<CBmpFont> font;    // the bitmap font read, or null
    std::vector<uint8_t> outlineBytes; // an outline font (sfnt) held whole, or empty
    SFamilyMember();
    // A member with replaceNaming set and no font yet.
    SFamilyMember(const SFontLocation& location, uint32_t typeCode, int16_t pixelSize, int16_t depth, bool gray,
                  const SFontNamingInfo& naming, const CStyleInfo& style, bool embedded);
    SFamilyMember(SFamilyMember&&) noexcept;
    SFamilyMember& operator=(SFamilyMember&&) noexcept;
    ~SFamilyMember();
};

// Everything a family file gave, to go into a project at once.
struct SFamilyContents
{
    bool setProjectName = false;
    std::string projectName;
    bool setCopyright = false;
    std::string copyright;
    std::vector<SFamilyMember> members;
};

// One item of a project as the family writers walk it (family by family,
// style by style, item by item). The fonts belong to the items' handlers.
struct SFamilyItem
{
    int32_t familyNumber = 0, styleNumber = 0, itemNumber = 0; // the position, from 1
    std::string name;                        // the handler's name
    SFontLocation location;
    std::string fileName; // for messages
    bool notValid = false; // the project's check found it not valid
    bool embedded = false;
    const SFontNamingInfo* naming = nullptr; // the family's record
    const CStyleInfo* style = nullptr;       // the style's record
    CFontHandlerLink* handler = nullptr;
    // Filled by LoadMember: the loaded bitmap font or the outline font's bytes.
    CBmpFont* font = nullptr;
    const std::vector<uint8_t>* outlineBytes = nullptr;
    bool IsOutline() const { return location.IsOutline(); }
};

// The items of a project with the project's texts.
struct SFamilyWriteSet
{
    std::string projectName;
    std::string copyright;
    std::vector<SFamilyItem> items;
};

// What the project layer does for the family converters: create project
// documents and temporary projects. Installed by the document layer; without
// it family files cannot be opened as documents.
class CFamilyServices
{
public:
    virtual ~CFamilyServices() = default;
    // Opens a family file as a document (or as its one font); null on failure.
    virtual LDocument* OpenFamilyFile(CFamilyFileConverter& converter, CStorageManager& manager,
                                      const std::filesystem::path& path) = 0;
    // Reads the handler's family file and hands over its one font, or null.
    virtual CBmpFont* OpenAsSingleFont(CFamilyFileConverter& converter, CFontHandlerLink& handler) = 0;
    // Saves one font as a family file; a status.
    virtual int16_t SaveFontAsFamily(CFamilyFileConverter& converter, CFontHandlerLink& handler, bool skipCheck) = 0;
    // Saves a project document; a status.
    virtual int16_t SaveFamilyDocument(CFamilyFileConverter& converter, const std::filesystem::path& path,
                                       LDocument* document) = 0;

    // The read and write seams of the converters' ReadFamily and WriteFamily.
    // Turns what a file gave into handlers and items of the project; the
    // fonts pass to their handlers.
    virtual void AddMembers(CFamilyFileConverter& converter, CProjectStorage& storage,
                            SFamilyContents& contents) = 0;
    // Lists the project's items in order, without loading their fonts.
    virtual void CollectItems(CProjectStorage& storage, SFamilyWriteSet& set) = 0;
    // Loads an item's font; false (with the line of the failure) when it cannot be loaded.
    virtual bool LoadMember(SFamilyItem& item, std::string& error) = 0;
    // Drops every loaded font of the project without storing it.
    virtual void ReleaseAllFonts(CProjectStorage& storage) = 0;
    // The native project file: the records of a project, with every font held
    // in a multi-font file or only in memory first stored as a file of its own
    // in the project's folder in the member format; and the tree from records.
    virtual void MakeProjectFileData(CProjectStorage& storage, const std::filesystem::path& projectPath,
                                     uint32_t memberType, SProjectFileData& data) = 0;
    virtual void AddProjectFileData(CProjectStorage& storage, const SProjectFileData& data) = 0;
};
void SetFamilyServices(CFamilyServices* services);
CFamilyServices* GetFamilyServices();

class CFamilyFileConverter : public CDocumentStorage
{
public:
    CFamilyFileConverter(const std::string& formatName, uint32_t typeCode, const std::string& extension,
                         uint32_t flags);
    CFamilyFileConverter(int32_t formatNameId, uint32_t typeCode, int32_t extensionId, uint32_t flags,
                         const char* formatName, const char* extension);

    uint32_t GetExportConstraints(const CBmpFont* font, uint32_t typeCode) override;
    bool CanPerform(uint32_t operations, LDocument* document) override;
    bool RecognizeFile(const std::filesystem::path& path) override;
    bool ShouldReportErrors() const override;
    LDocument* OpenFile(CStorageManager& manager, const std::filesystem::path& path) override;
    int16_t SaveDocument(const std::filesystem::path& path, LDocument* document) override;

    virtual int32_t GetReadTitleId() const { return kStrReadingFont; }
    virtual int32_t GetWriteTitleId() const { return kStrSavingFont; }
    virtual bool IsFamilyConverter() const { return true; }
    virtual bool OpensSingleFontDirectly() const { return false; }
    virtual bool SupportsOutlineFonts() const { return false; }
    virtual bool HasOwnExportConstraints() const { return false; }
    virtual bool KeepsFontsInSeparateFiles() const { return false; }
    virtual bool GetStorageOption() const { return false; }
    virtual bool CanShareFonts() const { return false; }
    virtual bool GetFormatOption() const { return false; }
    virtual bool IdentifyFile(const std::filesystem::path& path);
    virtual uint32_t GetMemberFontType() const { return kTypeNone; }
    virtual uint32_t GetOwnExportConstraints(const CBmpFont* font, uint32_t typeCode);
    virtual int16_t ReadFamily(const std::filesystem::path& path, CProjectStorage& storage);
    virtual int16_t WriteFamily(const std::filesystem::path& path, CProjectStorage& storage);
    virtual int16_t SaveFontAsFamily(CFontHandlerLink& handler, bool skipCheck);

    CBmpFont* OpenAsSingleFont(CFontHandlerLink& handler);

    // The manager whose converters give the member formats' constraints.
    void SetFontManager(CStorageManager* manager) { mFontManager = manager; }
    // That manager, or the first storage manager.
    CStorageManager* GetFontManager() const;

protected:
    // The seams to the project layer; each fails with -50 without it.
    int16_t AddMembers(CProjectStorage& storage, SFamilyContents& contents);
    int16_t CollectItems(CProjectStorage& storage, SFamilyWriteSet& set);
    // Loads the item's font; with report a failure is reported ("Cannot load the font ...").
    bool LoadItem(SFamilyItem& item, bool report = true);
    // "Inappropriate font '%s' skipped."
    void ReportSkipped(const SFamilyItem& item);
    // A bitmap item whose font is loaded; outline and invalid items are
    // reported as skipped.
    bool LoadBitmapItem(SFamilyItem& item);
    void ReleaseAllFonts(CProjectStorage& storage);

private:
    CStorageManager* mFontManager = nullptr;
};

constexpr int32_t kStrInappropriateFontSkipped = 141;
constexpr int32_t kStrCannotLoadFont = 51570;
