#include "app/application/InstalledFontCommands.h"

#include "app/application/CPixmarque.h"
#include "bmpfont/CBmpFont.h"
#include "core/AppServices.h"
#include "fontdoc/CFamilyDocument.h"
#include "fontdoc/CFontHandler.h"
#include "fontviews/CPQOpenInstalledDlg.h"
#include "formats/InstalledFontReader.h"
#include "platform/FileDialogs.h"

namespace fs = std::filesystem;

namespace
{
constexpr const char* kOutlineFilter =
    "Outline fonts (*.ttf;*.otf;*.ttc;*.pfa;*.pfb;*.t1)|*.ttf;*.otf;*.ttc;*.pfa;*.pfb;*.t1|All files (*.*)|*.*||";

void RunDialog(CPixmarque& app, CPQOpenInstalledDlg& dialog)
{
    if (dialog.DoModal() != IDOK)
        return;
    PlaceImportedFonts(app, dialog.TakeFonts(), CPQOpenInstalledDlg::ImportAsOneProject());
}
} // namespace

void PlaceImportedFonts(CPixmarque& app, std::vector<std::unique_ptr<CBmpFont>> fonts, bool asProject)
{
    if (fonts.empty())
        return;
    if (asProject)
    {
        if (CFamilyDocument* project = NewProjectNamed(app, fonts.front()->GetNaming().FAMILY_NAME))
        {
            for (std::unique_ptr<CBmpFont>& font : fonts)
                if (CFontHandler* handler = CFontHandler::CreateForFont(font.release(), false))
                    handler->AddFontToProject(project, false, false);
            project->Save();
            return;
        }
    }
    for (std::unique_ptr<CBmpFont>& font : fonts)
        CFontHandler::CreateForFont(font.release(), true);
}

void OnOpenInstalledFont(CPixmarque& app)
{
    CPQOpenInstalledDlg dialog(app.m_pMainWnd);
    RunDialog(app, dialog);
}

void OnImportOutlineFont(CPixmarque& app)
{
    const std::vector<fs::path> paths = RunOpenFileDialog(app.m_pMainWnd, "Import Outline Font", kOutlineFilter, false);
    if (paths.empty() || paths.front().empty())
        return;
    std::vector<InstalledFontEntry> faces = ListFontFileFaces(paths.front());
    if (faces.empty())
    {
        ShowMessageBox(0, "The file '" + paths.front().string() + "' is not an outline font that can be read.",
                       kStrCaption, kMbIconStop);
        return;
    }
    CPQOpenInstalledDlg dialog(app.m_pMainWnd);
    dialog.SetEntries(std::move(faces), "Import Outline Font");
    RunDialog(app, dialog);
}
