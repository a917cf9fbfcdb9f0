/*
 * Gives the multi-font formats their common behaviour and links them to the project layer through
 * one installed CFamilyServices object. Opening and saving go from the converter to the services,
 * which are passed the converter itself and so can call back its ReadFamily and WriteFamily. Those
 * overrides in turn use the protected helpers here to add members, list items and load or release
 * fonts. Without installed services, the calls that need them return null, false or a status, or
 * do nothing. The save calls also turn exceptions into a status.
 */
#include "formats/CFamilyFileConverter.h"

#include <cstdio>

#include "bmpfont/CBmpFont.h"
#include "core/CStorageManager.h"
#include "core/Errors.h"
#include "core/LDocument.h"
#include "formats/CFontFileConverter.h"

namespace
{
// Shared by the family converters and not owned here: installing another object does not delete
// the old one.
CFamilyServices* gFamilyServices = nullptr;
}

void SetFamilyServices(CFamilyServices* services) { gFamilyServices = services; }

// The special members are defined here because the header only declares CBmpFont, and destroying
// its unique_ptr needs the complete class.
SFamilyMember::SFamilyMember() = default;
SFamilyMember::SFamilyMember(const SFontLocation& location, uint32_t typeCode, int16_t pixelSize, int16_t depth,
                             bool gray, const SFontNamingInfo& naming, const CStyleInfo& style, bool embedded)
    : location(location), typeCode(typeCode), pixelSize(pixelSize), depth(depth), gray(gray), naming(naming),
      style(style), embedded(embedded)
{
}
SFamilyMember::SFamilyMember(SFamilyMember&&) noexcept = default;
SFamilyMember& SFamilyMember::operator=(SFamilyMember&&) noexcept = default;
SFamilyMember::~SFamilyMember() = default;
CFamilyServices* GetFamilyServices() { return gFamilyServices; }

CFamilyFileConverter::CFamilyFileConverter(const std::string& formatName, uint32_t typeCode,
                                           const std::string& extension, uint32_t flags)
    : CDocumentStorage(formatName, typeCode, extension, flags)
{
    SetKind(kKindFamily);
}

CFamilyFileConverter::CFamilyFileConverter(int32_t formatNameId, uint32_t typeCode, int32_t extensionId,
                                           uint32_t flags, const char* formatName, const char* extension)
    : CDocumentStorage(formatNameId, typeCode, extensionId, flags, formatName, extension)
{
    SetKind(kKindFamily);
}

uint32_t CFamilyFileConverter::GetExportConstraints(const CBmpFont* font, uint32_t typeCode)
{
    uint32_t mask = GetOwnExportConstraints(font, typeCode);
    if (font && HasOwnExportConstraints())
        return mask | GetOwnExportConstraints(font, typeCode);
    // A type given by the caller goes before the converter's own member type. When both are
    // kTypeNone, the format's own constraints are the whole answer.
    const uint32_t member = typeCode != kTypeNone ? typeCode : GetMemberFontType();
    if (member == kTypeNone)
        return mask;
    CStorageManager* manager = GetFontManager();
    CDocumentStorage* writer = manager ? manager->FindStorage(member, kCanWrite) : nullptr;
    // A member type that no registered converter can write is treated as an error, not as a format
    // without limits.
    if (!writer)
        ThrowNilPointer();
    // If the manager finds this very converter, the call below would come back here with the same
    // type and never end.
    if (writer == this)
        return mask;
    return mask | writer->GetExportConstraints(font, member);
}

CStorageManager* CFamilyFileConverter::GetFontManager() const
{
    // A manager set with SetFontManager goes first. The result is null when none is set and none
    // is registered, so callers must test it.
    if (mFontManager)
        return mFontManager;
    TArray<CStorageManager*>* all = CStorageManager::AllManagers();
    return (all && all->GetCount() > 0) ? (*all)[1] : nullptr;
}

// The requested operations play no part; a document qualifies if it offers either the family or
// the single-font link.
bool CFamilyFileConverter::CanPerform(uint32_t, LDocument* document)
{
    return dynamic_cast<CFamilyDocumentLink*>(document) != nullptr ||
           dynamic_cast<CFontDocumentLink*>(document) != nullptr;
}

bool CFamilyFileConverter::RecognizeFile(const std::filesystem::path& path)
{
    // A file that makes the check throw counts as not recognized, so the exception does not reach
    // the caller.
    try
    {
        return IdentifyFile(path);
    }
    catch (...)
    {
        return false;
    }
}

bool CFamilyFileConverter::ShouldReportErrors() const { return ImportWarningsOption(); }

LDocument* CFamilyFileConverter::OpenFile(CStorageManager& manager, const std::filesystem::path& path)
{
    SetFileNameFromPath(path);
    if (!gFamilyServices)
        return nullptr;
    return gFamilyServices->OpenFamilyFile(*this, manager, path);
}

int16_t CFamilyFileConverter::SaveDocument(const std::filesystem::path& path, LDocument* document)
{
    if (!dynamic_cast<CFamilyDocumentLink*>(document) || !gFamilyServices)
        return kStatusWrongDocument;
    // Lives until the function returns, so it covers the whole save, including one that ends in an
    // exception.
    StWaitCursor wait(*this, GetWriteTitleId());
    try
    {
        return gFamilyServices->SaveFamilyDocument(*this, path, document);
    }
    catch (...)
    {
        return kStatusWriteFailed;
    }
}

// This and the defaults below refuse: a format recognizes no file and reads or writes no project
// until it overrides them.
bool CFamilyFileConverter::IdentifyFile(const std::filesystem::path&) { return false; }

uint32_t CFamilyFileConverter::GetOwnExportConstraints(const CBmpFont*, uint32_t) { return 0; }

int16_t CFamilyFileConverter::ReadFamily(const std::filesystem::path&, CProjectStorage&) { return kStatusWrongDocument; }

int16_t CFamilyFileConverter::WriteFamily(const std::filesystem::path&, CProjectStorage&)
{
    return kStatusWrongDocument;
}

int16_t CFamilyFileConverter::SaveFontAsFamily(CFontHandlerLink& handler, bool skipCheck)
{
    if (!handler.GetLoadedFont() || !gFamilyServices)
        return kStatusWrongDocument;
    try
    {
        return gFamilyServices->SaveFontAsFamily(*this, handler, skipCheck);
    }
    catch (...)
    {
        return kStatusWriteFailed;
    }
}

CBmpFont* CFamilyFileConverter::OpenAsSingleFont(CFontHandlerLink& handler)
{
    if (!gFamilyServices)
        return nullptr;
    try
    {
        return gFamilyServices->OpenAsSingleFont(*this, handler);
    }
    catch (...)
    {
        return nullptr;
    }
}

// The fonts in contents pass to the project's handlers, so the caller must not use them
// afterwards. Exceptions from the services go on to the caller.
int16_t CFamilyFileConverter::AddMembers(CProjectStorage& storage, SFamilyContents& contents)
{
    if (!gFamilyServices)
        return kStatusWrongDocument;
    gFamilyServices->AddMembers(*this, storage, contents);
    return kStatusOk;
}

int16_t CFamilyFileConverter::CollectItems(CProjectStorage& storage, SFamilyWriteSet& set)
{
    if (!gFamilyServices)
        return kStatusWrongDocument;
    gFamilyServices->CollectItems(storage, set);
    return kStatusOk;
}

bool CFamilyFileConverter::LoadItem(SFamilyItem& item, bool report)
{
    std::string error;
    if (gFamilyServices && gFamilyServices->LoadMember(item, error))
        return true;
    if (!report)
        return false;
    // The text is empty when no services are installed or when LoadMember gave no reason; a
    // general line is then built from the item's name, id and file.
    if (error.empty())
    {
        char line[1400];
        std::snprintf(line, sizeof line, "Cannot load the font '%s' (ID=%d) from the file '%s'\n", item.name.c_str(),
                      static_cast<int>(item.location.fontId), item.fileName.c_str());
        error = line;
    }
    ReportError(error);
    return false;
}

void CFamilyFileConverter::ReportSkipped(const SFamilyItem& item)
{
    char line[600];
    std::snprintf(line, sizeof line, "Inappropriate font '%s' skipped.", item.name.c_str());
    ReportError(line);
}

bool CFamilyFileConverter::LoadBitmapItem(SFamilyItem& item)
{
    // Checked before loading, so a skipped item costs no file access and gets the skip message,
    // not a load error.
    if (item.IsOutline() || item.notValid)
    {
        ReportSkipped(item);
        return false;
    }
    // Loading can succeed without giving a bitmap font, so the pointer is tested too; callers may
    // use item.font after true.
    return LoadItem(item) && item.font;
}

void CFamilyFileConverter::ReleaseAllFonts(CProjectStorage& storage)
{
    if (gFamilyServices)
        gFamilyServices->ReleaseAllFonts(storage);
}
