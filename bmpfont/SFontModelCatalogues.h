#pragma once
// The global catalogues of the font model and their start-up loading from
// the four data folders, in the order and with the searches that the
// application's data initialisation uses for each of them.
#include "bmpfont/CEncodingArray.h"
#include "bmpfont/CFontTemplate.h"
#include "bmpfont/CNameTable.h"
#include "bmpfont/CPaletteArray.h"
#include "bmpfont/CUnicodeRangeArray.h"
#include "bmpfont/CVendorsList.h"
#include "bmpfont/CodePageArray.h"
#include "bmpfont/ColorTableArray.h"
#include "outline/files/TemplateFont.h"
#include "outline/font/ENCODINGFILES.h"
#include "outline/font/NAMETABLE.h"

#include <filesystem>
#include <string>

struct SDataFolders
{
    std::filesystem::path sharedUser, appUser, sharedMachine, appMachine;
    // The folder the program's own files lie in (colour tables); the
    // installed data folder when empty.
    std::filesystem::path program;
};

struct SCatalogueOptions
{
    std::string namesFileName = "STANDARD.NAM"; // reset when the file is not found
    std::string rangesFileName = "uranges.dat";
    bool useTec = false;
    TemplatePreferences templatePrefs;
};

struct SFontModelCatalogues
{
    CPaletteArray palettes;
    ColorTableArray colorTables;
    NAMETABLE outlineNames;
    CNameTable names;
    CVendorsList vendors;
    CodePageArray codePages;
    CUnicodeRangeArray ranges;
    CEncodingArray encodings;
    CFontTemplate fontTemplate;

    SFontModelCatalogues();
    ~SFontModelCatalogues();
    SFontModelCatalogues(const SFontModelCatalogues&) = delete;
    SFontModelCatalogues& operator=(const SFontModelCatalogues&) = delete;

    // Loads every catalogue; also settles the data folders of FindDataFile,
    // the outline library's encoding-file registry and alias list and the
    // template store. The large tables (names, code pages, ranges, encodings,
    // aliases, name ranges, and the template when there is no sink to tell)
    // are read when their accessors first answer them; a missing file is
    // told of now.
    void Load(const SDataFolders& folders, SCatalogueOptions& options, TemplateMessageSink* sink = nullptr);
    // Reads now whatever Load put off.
    void LoadDeferred();

private:
    void CancelDeferred();
};
