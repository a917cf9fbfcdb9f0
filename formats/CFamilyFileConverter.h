#pragma once
// The base of the formats that hold several fonts per file: they read and
// write a whole project and can open a file of one font as that font.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "core/CDocumentStorage.h"
#include "formats/CFontHandlerLink.h"

class CBmpFont;
class CProjectStorage;
class CFamilyFileConverter;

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

private:
    CStorageManager* mFontManager = nullptr;
};
