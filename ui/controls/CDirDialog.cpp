/*
 * Runs a Qt file dialog limited to folders and stores the chosen folder as a cleaned absolute
 * path. DoBrowse prepares the start folder and the dialog, then waits for the event loop or the
 * hook; meanwhile each change of the current entry passes through SelectionChanged, which asks the
 * virtual OnSelectionChanged and sets the accept button. When DoBrowse returns 0, m_resultPath
 * keeps its earlier value.
 */
#include "ui/controls/CDirDialog.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QPushButton>

#include "platform/CWnd.h"

namespace {
CDirDialog::BrowseHook& Hook()
{
    // One hook serves all dialogs of the process and is built on first use.
    static CDirDialog::BrowseHook hook;
    return hook;
}

QPushButton* OkButton(QFileDialog& dialog)
{
    auto* box = dialog.findChild<QDialogButtonBox*>();
    if (!box)
        return nullptr;
    if (QPushButton* b = box->button(QDialogButtonBox::Open))
        return b;
    return box->button(QDialogButtonBox::Save);
}
} // namespace

void CDirDialog::SetBrowseHook(BrowseHook hook) { Hook() = std::move(hook); }

bool CDirDialog::OnSelectionChanged(const std::string&, std::string& statusText)
{
    statusText.clear();
    return true;
}

void CDirDialog::SelectionChanged(QFileDialog& dialog, const std::string& path)
{
    // Only folders have a file-system path to offer.
    const std::string folder = QFileInfo(QString::fromStdString(path)).isDir() ? path : std::string();
    std::string status;
    const bool enable = OnSelectionChanged(folder, status);
    if (m_showStatusText) {
        m_statusText = status;
        // The file type label serves as the status line.
        dialog.setLabelText(QFileDialog::FileType, QString::fromStdString(status));
    }
    if (QPushButton* ok = OkButton(dialog))
        ok->setEnabled(enable);
}

int CDirDialog::DoBrowse(CWnd* pParentWnd)
{
    // The folder selected at the start loses trailing blanks and one
    // trailing separator.
    std::string initial = m_initialFolder;
    while (!initial.empty() && (initial.back() == ' ' || initial.back() == '\t' || initial.back() == '\n' ||
                                initial.back() == '\r'))
        initial.pop_back();
    // A lone "/" is kept, since removing it would leave no folder at all.
    if (!initial.empty() && (initial.back() == '/' || initial.back() == '\\') && initial.size() > 1)
        initial.pop_back();
    if (!m_rootFolder.empty() && !QFileInfo(QString::fromStdString(m_rootFolder)).isDir())
        return 0;

    QWidget* parent = pParentWnd ? pParentWnd->GetSafeHwnd() : nullptr;
    QFileDialog dialog(parent);
    // OkButton looks for a button box among the dialog's child widgets, which a native dialog
    // would not provide.
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    const QString prompt = QString::fromStdString(m_prompt.empty() ? std::string("Open") : m_prompt);
    dialog.setLabelText(QFileDialog::LookIn, prompt);
    dialog.setWindowTitle(m_windowCaption.empty() ? prompt : QString::fromStdString(m_windowCaption));
    if (!m_rootFolder.empty())
        dialog.setDirectory(QString::fromStdString(m_rootFolder));
    if (!initial.empty()) {
        // "/data/maps" opens "/data" with "maps" selected, in place of the root set above. With
        // its separator left on, "/data/maps/" would open the folder itself and have no name to
        // select.
        const QFileInfo info(QString::fromStdString(initial));
        dialog.setDirectory(info.absolutePath());
        dialog.selectFile(info.absoluteFilePath());
    }
    QObject::connect(&dialog, &QFileDialog::currentChanged, &dialog,
                     [this, &dialog](const QString& path) { SelectionChanged(dialog, path.toStdString()); });

    const bool accepted = Hook() ? Hook()(dialog, *this) : dialog.exec() == QDialog::Accepted;
    if (!accepted)
        return 0;
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty())
        return 0;
    const QFileInfo info(chosen.front());
    if (!info.isDir())
        return 0;
    m_imageIndex = 0;
    // Cleaning turns "/data/./maps" into "/data/maps".
    m_resultPath = QDir::cleanPath(info.absoluteFilePath()).toStdString();
    return 1;
}
