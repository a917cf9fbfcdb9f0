/*
 * Fills the font model's catalogues from the data folders, reading small files at once and arming
 * lazy loads for the large ones. Load first cancels what is pending, then settles the folder order
 * that the FindDataFile searches use, and only then looks for files. Some loads belong to this
 * object's members, others to program-wide tables; gArmedBy records which object armed the latter
 * last. LoadDeferred forces the pending loads, and the destructor cancels them because their
 * closures hold this object's address.
 */
#include "bmpfont/SFontModelCatalogues.h"

#include "core/NameRange.h"
#include "outline/font/FindDataFile.h"
#include "outline/font/GLYPHALIASES.h"

// The object constructed last provides the program-wide name table.
SFontModelCatalogues::SFontModelCatalogues() { GlobalNameTable = &outlineNames; }

SFontModelCatalogues::~SFontModelCatalogues()
{
    // Must run while GlobalNameTable still points here, as the cancelling checks that pointer.
    CancelDeferred();
    // Another object may have put its own table here since; that one is left alone.
    if (GlobalNameTable == &outlineNames)
        GlobalNameTable = nullptr;
    GlobalAliases().Free();
}

namespace
{
// The catalogues whose Load armed the program-wide loads last.
const SFontModelCatalogues* gArmedBy = nullptr;
} // namespace

void SFontModelCatalogues::CancelDeferred()
{
    // The program-wide loads refer to this object's folders and tables.
    if (GlobalNameTable == &outlineNames)
        GlobalNameTable.Deferred().Cancel();
    // When another object has called Load since, the armed loads are its own and must survive this
    // one's end.
    if (gArmedBy == this)
    {
        NameRangeListDeferred().Cancel();
        GlobalAliasesDeferred().Cancel();
        GlobalTemplateStoreDeferred().Cancel();
        gArmedBy = nullptr;
    }
    for (LazyLoad* load : {&names.deferred, &codePages.deferred, &ranges.deferred, &encodings.deferred})
        load->Cancel();
}

void SFontModelCatalogues::LoadDeferred()
{
    palettes.EnsureLoaded();
    colorTables.EnsureLoaded();
    // These four run whichever object armed them; gArmedBy is not consulted.
    GlobalNameTable.Deferred().Ensure();
    NameRangeListDeferred().Ensure();
    GlobalAliasesDeferred().Ensure();
    GlobalTemplateStoreDeferred().Ensure();
    for (LazyLoad* load : {&names.deferred, &codePages.deferred, &ranges.deferred, &encodings.deferred})
        load->Ensure();
}

void SFontModelCatalogues::Load(const SDataFolders& f, SCatalogueOptions& options, TemplateMessageSink* sink)
{
    // Drops loads still pending from an earlier call, which would read from the old folders.
    CancelDeferred();
    gArmedBy = this;
    SetDataFolders(DataFolderOrder(f.sharedUser, f.appUser, f.sharedMachine, f.appMachine));

    // What tells of a missing file is read now; the palettes, the colour
    // tables' files and the large tables when first used.
    palettes.LoadPalettesOnFirstUse((f.appMachine / "Palettes" / "*").string());
    colorTables.LoadFolderOnFirstUse(f.program.empty() ? f.appMachine : f.program);
    const std::filesystem::path program = f.program.empty() ? f.appMachine : f.program;
    // The folder is captured by value because the load runs after this function's locals are gone.
    NameRangeListDeferred().Arm([program] { TheNameRangeList().LoadFolder(program); });

    std::filesystem::path p;
    if (!FindDataFile(p, "mapping", options.namesFileName))
    {
        // The fallback is written into the caller's options, so the caller sees which name was
        // used in the end.
        options.namesFileName = "STANDARD.NAM";
        FindDataFile(p, "mapping", options.namesFileName);
    }
    std::filesystem::path gcgid;
    if (!FindDataFile(gcgid, "mapping", "GCGID Registry.dat"))
        gcgid.clear();
    GlobalNameTable.Deferred().Arm([this, p] { outlineNames.ReadFile(p); });
    const auto loadNames = [this, p, gcgid] {
        names.LoadNameTable(p);
        if (!gcgid.empty())
            names.LoadGcgidRegistry(gcgid);
    };
    // Only a file that exists is put off.
    if (IsExistingDataFile(p))
        names.deferred.Arm(loadNames);
    else
        loadNames(); // tells of the missing file

    // The vendor list looks in the application folders first.
    std::filesystem::path vendorPath;
    // The first folder with the file wins. When none has it, the path left over is the one in
    // sharedMachine, and Load is given that.
    for (const auto* base : {&f.appUser, &f.appMachine, &f.sharedUser, &f.sharedMachine})
    {
        vendorPath = FindFileNoCase(*base, "data", "vendor.dat");
        if (!vendorPath.empty())
            break;
        vendorPath = *base / "data" / "vendor.dat";
    }
    vendors.Load(vendorPath);

    const std::vector<std::filesystem::path> pageFolders{f.sharedUser, f.appUser, f.sharedMachine, f.appMachine};
    const bool useTec = options.useTec;
    codePages.deferred.Arm([this, pageFolders, useTec] { LoadCodePages(codePages, pageFolders, useTec); });

    if (FindDataFile(p, "data", options.rangesFileName))
    {
        if (IsExistingDataFile(p))
            ranges.deferred.Arm([this, p] { ranges.Load(p); });
        else
            ranges.Load(p);
    }
    // The composite builder's alias recipes (empty without the file).
    GlobalAliases().Free();
    GlobalAliasesDeferred().Arm([] { GlobalAliases().Read("aliases.dat"); });

    ENCODINGFILES& files = GlobalEncodingFiles();
    files.Clear();
    for (const auto* base : {&f.appMachine, &f.sharedMachine, &f.appUser, &f.sharedUser})
        files.ScanFolders(*base);
    encodings.DeleteAll();
    // The registry is read when the load runs, not copied here, so it must still hold the scan
    // made above.
    encodings.deferred.Arm([this] {
        encodings.LoadFiles(GlobalEncodingFiles());
        encodings.LoadAll();
    });

    // The template's messages are the start-up's: with someone to tell, it
    // is read now.
    const std::vector<std::filesystem::path> templateFolders{f.sharedUser, f.appUser, f.sharedMachine, f.appMachine};
    // Folders are tried in order until LoadTemplateFont returns 1; the store is emptied first, so
    // nothing from an earlier template remains.
    const auto loadTemplate = [templateFolders](TemplatePreferences& prefs, TemplateMessageSink* to) {
        GlobalTemplateStore().Clear();
        for (const auto& base : templateFolders)
            if (LoadTemplateFont(base, prefs, to) == 1)
                break;
    };
    // The immediate load works on the caller's own preferences. The deferred one gets a copy,
    // since the options may be gone by then, and is mutable because the loader takes a non-const
    // reference.
    if (sink)
        loadTemplate(options.templatePrefs, sink);
    else
        GlobalTemplateStoreDeferred().Arm([loadTemplate, prefs = options.templatePrefs]() mutable {
            loadTemplate(prefs, nullptr);
        });
}
