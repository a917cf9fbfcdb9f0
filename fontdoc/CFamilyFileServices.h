#pragma once
// The project side of the family converters: it opens family files as
// project documents, turns what a converter read into font handlers and
// project items and hands a project's items back to the writers.
#include "formats/CFamilyFileConverter.h"

class CFontHandler;

class CFamilyFileServices : public CFamilyServices
{
public:
    LDocument* OpenFamilyFile(CFamilyFileConverter& converter, CStorageManager& manager,
                              const std::filesystem::path& path) override;
    CBmpFont* OpenAsSingleFont(CFamilyFileConverter& converter, CFontHandlerLink& handler) override;
    int16_t SaveFontAsFamily(CFamilyFileConverter& converter, CFontHandlerLink& handler, bool skipCheck) override;
    int16_t SaveFamilyDocument(CFamilyFileConverter& converter, const std::filesystem::path& path,
                               LDocument* document) override;

    void AddMembers(CFamilyFileConverter& converter, CProjectStorage& storage, SFamilyContents& contents) override;
    void CollectItems(CProjectStorage& storage, SFamilyWriteSet& set) override;
    bool LoadMember(SFamilyItem& item, std::string& error) override;
    void ReleaseAllFonts(CProjectStorage& storage) override;
    void MakeProjectFileData(CProjectStorage& storage, const std::filesystem::path& projectPath,
                             uint32_t memberType, SProjectFileData& data) override;
    void AddProjectFileData(CProjectStorage& storage, const SProjectFileData& data) override;

    // Whether the project file must store the handler's font as a file of
    // its own: a bitmap font read from a multi-font file, or one that lives
    // only in memory.
    static bool NeedsOwnFile(CFontHandler& handler);

private:
    // The caller's handler of SaveFontAsFamily keeps its font loaded.
    CFontHandler* mKeepLoaded = nullptr;
};

// Installs the services above for the family converters (at start-up).
void InstallFamilyFileServices();
