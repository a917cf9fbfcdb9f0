#include "bmpfont/SFontModelCatalogues.h"

#include "core/NameRange.h"
#include "outline/font/FindDataFile.h"
#include "outline/font/GLYPHALIASES.h"

SFontModelCatalogues::SFontModelCatalogues() { GlobalNameTable = &outlineNames; }

SFontModelCatalogues::~SFontModelCatalogues()
{
    if (GlobalNameTable == &outlineNames)
        GlobalNameTable = nullptr;
    GlobalAliases().Free();
}

void SFontModelCatalogues::Load(const SDataFolders& f, SCatalogueOptions& options, TemplateMessageSink* sink)
{
    SetDataFolders(DataFolderOrder(f.sharedUser, f.appUser, f.sharedMachine, f.appMachine));

    palettes.LoadPalettes((f.appMachine / "Palettes" / "*").string());
    colorTables.LoadFolder(f.program.empty() ? f.appMachine : f.program);
    TheNameRangeList().LoadFolder(f.program.empty() ? f.appMachine : f.program);

    std::filesystem::path p;
    if (!FindDataFile(p, "mapping", options.namesFileName))
    {
        options.namesFileName = "STANDARD.NAM";
        FindDataFile(p, "mapping", options.namesFileName);
    }
    outlineNames.ReadFile(p);
    names.LoadNameTable(p);
    if (FindDataFile(p, "mapping", "GCGID Registry.dat"))
        names.LoadGcgidRegistry(p);

    // The vendor list looks in the application folders first.
    std::filesystem::path vendorPath;
    for (const auto* base : {&f.appUser, &f.appMachine, &f.sharedUser, &f.sharedMachine})
    {
        vendorPath = FindFileNoCase(*base, "data", "vendor.dat");
        if (!vendorPath.empty())
            break;
        vendorPath = *base / "data" / "vendor.dat";
    }
    vendors.Load(vendorPath);

    LoadCodePages(codePages, {f.sharedUser, f.appUser, f.sharedMachine, f.appMachine}, options.useTec);

    if (FindDataFile(p, "data", options.rangesFileName))
        ranges.Load(p);
    // The composite builder's alias recipes (empty without the file).
    GlobalAliases().Free();
    GlobalAliases().Read("aliases.dat");

    ENCODINGFILES& files = GlobalEncodingFiles();
    files.Clear();
    for (const auto* base : {&f.appMachine, &f.sharedMachine, &f.appUser, &f.sharedUser})
        files.ScanFolders(*base);
    encodings.DeleteAll();
    encodings.LoadFiles(files);
    encodings.LoadAll();

    GlobalTemplateStore().Clear();
    for (const auto* base : {&f.sharedUser, &f.appUser, &f.sharedMachine, &f.appMachine})
        if (LoadTemplateFont(*base, options.templatePrefs, sink) == 1)
            break;
}
