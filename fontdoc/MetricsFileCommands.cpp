/*
 * Connects the metrics file commands with the code that reads and writes the files. Export asks
 * for a path, then ExportMetricsFile builds the metrics, picks the format from the extension and
 * writes. ExportMetricsFile shows no message itself but returns it in error, so it can also be
 * used without a user at hand. Import leaves the work to CFontMetricsImportAction and looks at its
 * outcome after the run.
 */
#include "fontdoc/MetricsFileCommands.h"

#include <memory>
#include <strings.h>

#include "bmpfont/CBmpFont.h"
#include "bmpfont/CStyleInfo.h"
#include "core/AppServices.h"
#include "core/CStorageManager.h"
#include "core/SaveFailure.h"
#include "fontdoc/ActionDialogs.h"
#include "fontdoc/CFontDocument.h"
#include "fontdoc/CFontMetricsImportAction.h"
#include "outline/files/AfmFile.h"
#include "outline/files/MetricFileText.h"
#include "outline/files/PfmFile.h"
#include "outline/font/METRICSFILE.h"

bool ExportMetricsFile(const CBmpFont& font, const std::filesystem::path& path, std::string& error)
{
    std::unique_ptr<METRICSFILE> metrics(font.BuildMetricsFile());
    // The extension keeps its dot here. Whatever is not .pfm, a name without an extension
    // included, is written as AFM.
    const bool pfm = strcasecmp(path.extension().string().c_str(), ".pfm") == 0;
    StSaveReport report;
    const int32_t result = pfm ? WritePFM(*metrics, path, 0, nullptr) : WriteAFM(*metrics, path, 0);
    std::error_code ec;
    // Nothing was written: a file already there stays as it was.
    if (result == -2) {
        // Characters take their codes by glyph name: a font whose glyphs are
        // named by number (a CID-keyed font) has none to give.
        error = "The PFM file is not written: a PFM file holds only characters of codes 0 to 255, found by "
                "their glyph names, and no glyph of this font has the name of one of them.";
        return false;
    }
    // A zero result is not enough: the file must also exist. The form with ec does not throw, and
    // a failed query counts as no file.
    if (result != 0 || !std::filesystem::is_regular_file(path, ec)) {
        error = WithSaveFailure("The metrics file " + path.string() + " could not be written.");
        return false;
    }
    return true;
}

bool RunExportMetricsCommand(CFontDocument& document)
{
    const CBmpFont* font = document.GetFont();
    if (!font)
        return false;
    SSaveDialogRequest request;
    request.title = "Export Metrics";
    request.filter = "Adobe Font Metrics (*.afm)|*.afm|Printer Font Metrics (*.pfm)|*.pfm||";
    request.defaultExtension = ".afm";
    // The file is named as the font it describes.
    METRICSFILE names(false);
    // These metrics serve just to work out the proposed name; ExportMetricsFile builds its own for
    // the file.
    font->FillMetricsFileInfo(names);
    request.proposedName = MetricFilePostScriptName(names.info);
    std::filesystem::path chosen;
    if (!RunInstalledSaveDialog(request, chosen) || chosen.empty())
        return false;
    std::string error;
    if (ExportMetricsFile(*font, chosen, error))
        return true;
    ShowMessageBox(0, error, kStrCaption, kMbOk | kMbIconExclamation);
    return false;
}

bool CanImportMetrics(const CFontDocument& document)
{
    return document.GetFont() && HasMetricsOpenRunner() && HasActionDialog(kMetricsImportDialogName);
}

bool RunImportMetricsCommand(CFontDocument& document)
{
    CBmpFont* font = document.GetFont();
    if (!font || !CanImportMetrics(document))
        return false;
    CFontMetricsImportAction action(false, font);
    action.Run();
    if (!action.GetError().empty()) {
        ShowMessageBox(0, action.GetError(), kStrCaption, kMbOk | kMbIconExclamation);
        return false;
    }
    // A run that ends without an error but changed nothing also answers false.
    return action.HasChanged();
}
