/*
 * Two commands each run a modal dialog, then pass the fonts taken from it to one shared routine,
 * which opens them in windows or gathers them in a new project. An exception from either stage
 * ends in a failure report naming the command.
 */
#include "app/application/InstalledFontCommands.h"

#include "app/application/CPixmarque.h"
#include "bmpfont/CBmpFont.h"
#include "core/AppServices.h"
#include "core/CommandFailure.h"
#include "fontdoc/CFamilyDocument.h"
#include "fontdoc/CFontHandler.h"
#include "fontviews/CKVImportSheet.h"
#include "fontviews/CPQOpenInstalledDlg.h"

void PlaceImportedFonts(CPixmarque& app, std::vector<std::unique_ptr<CBmpFont>> fonts, bool asProject)
{
    if (fonts.empty())
        return;
    if (asProject)
    {
        // The name is read before any font is released. A null project, as after a cancel, falls
        // through to the separate windows below.
        if (CFamilyDocument* project = NewProjectNamed(app, fonts.front()->GetNaming().FAMILY_NAME))
        {
            // Each font leaves the vector's ownership here; one that gets no handler is not added.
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
    try {
        CPQOpenInstalledDlg dialog(app.m_pMainWnd);
        if (dialog.DoModal() == IDOK)
            PlaceImportedFonts(app, dialog.TakeFonts(), CPQOpenInstalledDlg::ImportAsOneProject());
    } catch (...) {
        ReportCommandFailure("Open Installed", std::current_exception());
    }
}

void OnImportOutlineFont(CPixmarque& app)
{
    try {
        CKVImportSheet sheet(app.m_pMainWnd);
        if (sheet.DoModal() == IDOK)
            PlaceImportedFonts(app, sheet.TakeFonts(), CKVImportSheet::ImportAsOneProject());
    } catch (...) {
        ReportCommandFailure("Outline Font", std::current_exception());
    }
}
