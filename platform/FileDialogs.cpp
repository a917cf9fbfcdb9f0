/*
 * Shows Qt's modal open, save and folder dialogs and hands the chosen names back as filesystem
 * paths. The open and save calls pass their filter through ConvertFileFilter, which cuts it at the
 * bars with SplitBars and rebuilds it pair by pair; the folder dialog takes no filter. A cancelled
 * dialog comes back as an empty list or an empty path, and no state is kept between calls.
 */
#include "platform/FileDialogs.h"

#include <QFileDialog>

#include "platform/CWnd.h"

namespace {
// Keeps empty pieces between bars but drops an empty tail: "A|*.a||" gives "A", "*.a" and "".
std::vector<std::string> SplitBars(const std::string& filter)
{
    std::vector<std::string> parts;
    std::string cur;
    for (char c : filter) {
        if (c == '|') {
            parts.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    if (!cur.empty())
        parts.push_back(cur);
    return parts;
}
} // namespace

std::string ConvertFileFilter(const std::string& filter)
{
    std::vector<std::string> parts = SplitBars(filter);
    std::string out;
    // Pieces go in pairs of name and patterns, so a last piece without a partner is ignored.
    for (size_t i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].empty())
            break;
        std::string patterns;
        std::string p;
        auto flush = [&]() {
            if (p.empty())
                return;
            // As a plain wildcard "*.*" would miss names without a dot.
            if (p == "*.*")
                p = "*";
            if (!patterns.empty())
                patterns += ' ';
            patterns += p;
            p.clear();
        };
        for (char c : parts[i + 1]) {
            if (c == ';' || c == ' ')
                flush();
            else
                p += c;
        }
        // The last pattern has no separator after it, so it is still waiting in p.
        flush();
        std::string name = parts[i];
        // The name usually shows its patterns already; Qt needs them in parentheses.
        size_t paren = name.rfind(" (");
        // Any closing parenthesised part is cut, not just patterns: "Maps (old)" becomes "Maps".
        if (paren != std::string::npos && name.back() == ')')
            name = name.substr(0, paren);
        if (!out.empty())
            out += ";;";
        out += name + " (" + patterns + ")";
    }
    return out;
}

std::vector<std::filesystem::path> RunOpenFileDialog(CWnd* parent, const std::string& title,
                                                     const std::string& filter, bool multiple)
{
    QWidget* owner = parent ? parent->GetSafeHwnd() : nullptr;
    QString f = QString::fromStdString(ConvertFileFilter(filter));
    std::vector<std::filesystem::path> out;
    if (multiple) {
        for (const QString& s : QFileDialog::getOpenFileNames(owner, QString::fromStdString(title), QString(), f))
            out.emplace_back(s.toStdString());
    } else {
        QString s = QFileDialog::getOpenFileName(owner, QString::fromStdString(title), QString(), f);
        if (!s.isEmpty())
            out.emplace_back(s.toStdString());
    }
    return out;
}

std::filesystem::path RunSaveFileDialog(CWnd* parent, const std::string& title, const std::string& filter,
                                        const std::string& proposedName)
{
    QWidget* owner = parent ? parent->GetSafeHwnd() : nullptr;
    // The proposed name goes in as Qt's starting path, which preselects that file.
    QString s = QFileDialog::getSaveFileName(owner, QString::fromStdString(title),
                                             QString::fromStdString(proposedName),
                                             QString::fromStdString(ConvertFileFilter(filter)));
    return s.toStdString();
}

std::filesystem::path RunFolderDialog(CWnd* parent, const std::string& title)
{
    QWidget* owner = parent ? parent->GetSafeHwnd() : nullptr;
    return QFileDialog::getExistingDirectory(owner, QString::fromStdString(title)).toStdString();
}
