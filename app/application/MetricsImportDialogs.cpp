/*
 * Registers a file chooser and a parameter dialog as callbacks for the metrics import, and
 * withdraws both on request.
 */
#include "app/application/MetricsImportDialogs.h"

#include <QFileDialog>
#include <QStringList>

#include "fontdoc/ActionDialogs.h"
#include "fontdoc/CFontMetricsImportAction.h"
#include "metrics/DAFM.h"
#include "platform/FileDialogs.h"
#include "ui/controls/DialogUtilities.h"

namespace
{
bool RunMetricsOpenDialog(const SMetricsOpenRequest& request, std::filesystem::path& chosen, int32_t& kind)
{
    QString start;
    // The last file used wins over the folder remembered under the profile name; with neither,
    // start stays empty.
    if (!request.lastPath.empty())
        start = QString::fromStdString(request.lastPath.string());
    else if (const char* folder = GetProfileDirectory(request.profileName.c_str()))
        start = QString::fromUtf8(folder);
    const QString filter = QString::fromStdString(ConvertFileFilter(request.filter));
    QString selected;
    const QString path =
        QFileDialog::getOpenFileName(nullptr, QString::fromStdString(request.title), start, filter, &selected);
    // Cancelling leaves chosen, kind and the remembered folder as they were.
    if (path.isEmpty())
        return false;
    chosen = path.toStdString();
    // Kind counts from one: picking the second of three filters gives index 1 and kind 2, while an
    // unmatched selection gives kind 1.
    const qsizetype index = filter.split(";;").indexOf(selected);
    kind = index >= 0 ? static_cast<int32_t>(index) + 1 : 1;
    SaveProfileDirectory(chosen, request.profileName.c_str());
    return true;
}
} // namespace

void InstallMetricsImportDialogs(bool install)
{
    if (install) {
        SetMetricsOpenRunner(RunMetricsOpenDialog);
        RegisterActionDialog(kMetricsImportDialogName, RunMetricsImportDialog);
    } else {
        SetMetricsOpenRunner(nullptr);
        UnregisterActionDialog(kMetricsImportDialogName);
    }
}
