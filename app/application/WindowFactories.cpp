#include "app/application/WindowFactories.h"
#include "fontdoc/KeroviaExport.h"
#include "app/TracerOptions.h"

#include "app/application/CPixmarque.h"
#include "app/application/MetricsImportDialogs.h"
#include "fontdoc/CFamilyDocument.h"
#include "ui/windows/CFamilyDocFrame.h"
#include "ui/windows/CFamilyListView.h"
#include "metrics/CFontDocFrame.h"
#include "metrics/CFontSampleDocFrame.h"
#include "metrics/DAKG.h"
#include "metrics/PreviewExportHooks.h"
#include "fontdoc/PictureFileHooks.h"
#include "imageimport/CImageFileConverter.h"
#include "imageimport/CEPSConverter.h"
#include "imageimport/CNewWKDConverter.h"
#include "imageimport/CWKDConverter.h"
#include "fontviews/CGlyphDocFrame.h"
#include "imageimport/CImageDocFrame.h"
#include "editing/zoom/CZoomScroller.h"
#include "imageimport/CImgImportDocument.h"
#include "imageimport/PictureFiles.h"
#include "ui/canvas/CDrawResources.h"
#include "ui/controls/CListBoxCS.h"
#include "ui/options/COptionsBaseDlg.h"
#include "fontviews/CActionDialogs.h"
#include "fontviews/CFilterDialogs.h"
#include "fontviews/CFontView.h"
#include "fontviews/DRESET.h"
#include "editing/tools/CBrushesInfoArray.h"
#include "editing/tools/CBrushesPanel.h"
#include "editing/tools/CColorInfoPalette.h"
#include "editing/tools/CDlgToolOptions.h"
#include "editing/tools/CPalettePanel.h"
#include "editing/tools/EditingPanels.h"
#include "app/application/CMainFrame.h"
#include "app/CTTFrame.h"
#include "app/KeyboardState.h"
#include "fontdoc/CFontDocument.h"
#include "metrics/fontinfo/CNewFontInfoDlg.h"
#include "metrics/fontinfo/CTTO_PQ_Cmap.h"
#include "metrics/fontinfo/CTTO_PQ_Ranges.h"

#include <filesystem>
#include <string>
#include <system_error>
#include <utility>

#include <QApplication>

namespace
{
// The project window: created hidden; the project shows it when asked.
CMDIChildWnd* MakeFamilyWindow(CPixmarque& app, CFamilyDocument* document)
{
    auto* frame = new CFamilyDocFrame;
    if (!app.CreateFrameWindow(frame, CFamilyDocFrame::kTitleStringId, CFamilyDocFrame::kFrameStyle))
    {
        delete frame;
        return nullptr;
    }
    frame->AttachDocument(document);
    if (CFamilyView* view = frame->GetListView())
        view->HideFrame();
    return frame;
}

// The saved brush list: read from the user's copy when there is one, else
// from the installed one; always written to the user's copy.
std::filesystem::path UserBrushesFile()
{
    return std::filesystem::path(ApplicationPathUser) / "Data" / "brushes.dat";
}

// The list as read or last written: an instance that changed nothing leaves
// the file to another that may have.
std::string& BrushesAsStored()
{
    static std::string text;
    return text;
}

void LoadBrushes()
{
    static CBrushesInfoArray brushes;
    SetAppBrushes(&brushes);
    std::error_code ec;
    std::filesystem::path file = UserBrushesFile();
    if (!std::filesystem::is_regular_file(file, ec))
        file = CPixmarque::InstalledDataFolder() / "Data" / "brushes.dat";
    brushes.Load(file);
    BrushesAsStored() = brushes.MakeFileText();
}

void SaveBrushes()
{
    CBrushesInfoArray* brushes = GetAppBrushes();
    if (!brushes)
        return;
    std::string text = brushes->MakeFileText();
    if (text == BrushesAsStored())
        return;
    std::error_code ec;
    std::filesystem::create_directories(UserBrushesFile().parent_path(), ec);
    if (brushes->Save(UserBrushesFile()))
        BrushesAsStored() = std::move(text);
}

// The palette and colour info panels follow the active document window.
void RefreshEditingPanels(CPixmarque& app)
{
    CMainFrame* main = app.m_pMainFrame;
    if (!main)
        return;
    if (CTTFrame* frame = main->GetPanelFrame(CMainFrame::kPalette))
        if (auto* panel = dynamic_cast<CPalettePanel*>(frame->m_panel); panel && panel->GetSafeHwnd())
            panel->UpdateForView();
    if (CTTFrame* frame = main->GetPanelFrame(CMainFrame::kInfo))
        if (auto* panel = dynamic_cast<CColorInfoPalette*>(frame->m_panel); panel && panel->GetSafeHwnd())
            panel->UpdateFromActiveView();
}
} // namespace

void InstallWindowFactories(CPixmarque& app)
{
    app.m_windowFactories.family = [&app](CFamilyDocument* document) { return MakeFamilyWindow(app, document); };
    app.m_windowFactories.font = [&app](CFontDocument* document) -> CMDIChildWnd* {
        return MakeFontWindow(app, document);
    };
    app.m_windowFactories.image = [&app](CImgImportDocument* document) -> CWnd* {
        return MakeImageWindow(app, document);
    };
    // Made once the data folders are known, after the main frame.
    app.m_windowFactories.createDrawResources = [] {
        InstallDrawResources(nullptr);
        LoadBrushes();
    };
    app.m_windowFactories.deleteDrawResources = [] { DeleteDrawResources(); };
    PreviewExportHooks().askFileName = AskSaveImageFileName;
    PreviewExportHooks().save = SavePixMapToImageFile;
    PreviewExportHooks().defaultType = kTypePNG;
    PictureFileHooks().askFileName = [](uint32_t& type, std::filesystem::path& path, int32_t& flag,
                                        const std::string& proposedName) {
        return AskSaveImageFileNameAs(proposedName, type, path, flag, nullptr);
    };
    PictureFileHooks().save = SavePixMapToImageFile;
    // The exports to the outline editor read the options record in place.
    SKeroviaOptions& kerovia = KeroviaOptions();
    kerovia.saveZNB = &app.m_options.SaveZNB;
    kerovia.serverMode = &app.m_options.ServerMode;
    kerovia.outlineMode = &app.m_options.OutlineMode;
    kerovia.askEachTime = &app.m_options.AskEachTime;
    kerovia.dontAskAgain = &app.m_options.DontAskAgain;
    kerovia.replace = &app.m_options.Replace;
    WireTracerSettings(&app.m_options);
    app.m_windowFactories.runOptionsDialog = [](CPixmarque& pixmarque) { RunOptionsDialog(pixmarque); };
    app.m_windowFactories.createPanel = [](int panel) -> CDialog* {
        if (panel == CMainFrame::kToolOptions)
            return new CDlgToolOptions(nullptr);
        if (panel == CMainFrame::kBrushes)
            return CreateBrushesPanel(nullptr);
        return CreateEditingPanel(panel, nullptr);
    };
    app.m_windowFactories.panelExpanded = [](CDialog* panel) -> int {
        auto* brushes = dynamic_cast<CBrushesPanel*>(panel);
        return brushes ? int(brushes->IsExpanded()) : -1;
    };
    app.m_windowFactories.expandPanel = [](CDialog* panel, bool expanded) {
        if (auto* brushes = dynamic_cast<CBrushesPanel*>(panel))
            brushes->SetExpanded(expanded);
    };
    app.m_windowFactories.childActivated = [&app](CWnd*) { RefreshEditingPanels(app); };
    app.m_windowFactories.exitWindows = [] { SaveBrushes(); };
    // The font document's editing services ask the keyboard, the bell and
    // the options; glyph windows and dialogs join as they are made.
    SFontEditingHooks hooks = CFontDocument::EditingHooks();
    hooks.isShiftDown = [] { return IsShiftDown(); };
    hooks.isControlDown = [] { return IsControlDown(); };
    hooks.beep = [] { QApplication::beep(); };
    hooks.runRemoveKerningDialog = RunRemoveKerningDialog;
    hooks.runAutoKerningDialog = RunAutoKerningDialog;
    hooks.generateEmptyGlyphFirst = [] {
        CPixmarque* running = CPixmarque::Get();
        return running && running->m_options.GenerateEmptyGlyphFirst != 0;
    };
    CFontDocument::SetEditingHooks(std::move(hooks));
    // Glyph windows, and the document's hooks that open and find them.
    app.m_windowFactories.glyph = [&app](CFontDocument* document) -> CWnd* { return MakeGlyphWindow(app, document); };
    InstallGlyphWindows();
    // Metrics windows (command 32867 of a font document).
    InstallMetricsWindows();
    // Import Metrics: its open-file dialog and its "Import Metrics File" dialog.
    InstallMetricsImportDialogs(true);
    // The picture converters, in probing order; they make image-import documents.
    if (app.m_imageStorage.GetCount() == 0)
        RegisterImageConverters(app.m_imageStorage, [](CStorageManager& images) {
            images.AddStorage(new CEPSConverter);
            images.AddStorage(new CWKDConverter);
            images.AddStorage(new CNewWKDConverter);
        });
    InstallImageDocumentHooks();
    // The parameter dialogs of the font and image actions.
    RegisterActionDialogs();
    CNewFontInfoDlg::Install();
    // Font Info reaches a project through the set's owner, a CFamilyDocument.
    CTTO_PQ_Cmap::SetReencoder([](void* owner, int32_t codePage, int32_t family, int32_t, int32_t) {
        return owner ? static_cast<CFamilyDocument*>(owner)->ReencodeFamily(codePage, family) : -1;
    });
    CTTO_PQ_Ranges::SetProjectCounter([](void* owner, int32_t family, int32_t style, int32_t* counts, int32_t n) {
        if (owner)
            static_cast<CFamilyDocument*>(owner)->CountUnicodeRanges(family, style, counts, n);
    });
    // Colorize reads its picture through the picture converters.
    CColorizeDialog::SetPictureLoader(LoadPixMapFromImageFile);
    // Font windows show the font view with its glyph drawing and commands.
    CFontView::Install();
    // Name lists of the program tell upper from lower case.
    CListBoxCS::SetDefaultCaseSensitive(TRUE);
    // The project list redraws when its document asks.
    CFamilyDocument::SetViewHook([](CFamilyDocument& document) {
        if (auto* frame = dynamic_cast<CFamilyDocFrame*>(static_cast<CWnd*>(document.GetDocumentWindow())))
            if (CFamilyView* view = frame->GetListView())
                view->InvalidateList();
    });
    // The project commands read and set the list's selection.
    auto listOf = [](const CFamilyDocument& document) -> CFamilyView* {
        auto* frame = dynamic_cast<CFamilyDocFrame*>(static_cast<CWnd*>(document.GetDocumentWindow()));
        return frame ? frame->GetListView() : nullptr;
    };
    CFamilyDocument::SListHooks listHooks;
    listHooks.selected = [listOf](const CFamilyDocument& document) {
        std::vector<SProjectPosition> out;
        if (CFamilyView* view = listOf(document))
        {
            SProjectPosition p;
            int row = 0;
            for (bool more = view->GetFirstSelected(p, row); more; more = view->GetNextSelected(p, row))
                out.push_back(p);
        }
        return out;
    };
    listHooks.select = [listOf](CFamilyDocument& document, const SProjectPosition& position) {
        if (CFamilyView* view = listOf(document))
        {
            view->RebuildRows();
            view->SelectItem(position);
        }
    };
    CFamilyDocument::SetListHooks(std::move(listHooks));
}
