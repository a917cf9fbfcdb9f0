#pragma once
// The folder picker on a Qt folder dialog: the caption, the prompt above the
// folders, the root and the folder selected at the start; the selection hook
// decides whether OK is enabled for a folder and gives a status text.
#include <cstdint>
#include <functional>
#include <string>

class CWnd;
class QFileDialog;

class CDirDialog
{
public:
    CDirDialog() = default;
    virtual ~CDirDialog() = default;

    // 1 when the user chose a folder (its path then in m_resultPath), 0 when
    // the user cancelled or anything failed.
    int DoBrowse(CWnd* pParentWnd = nullptr);
    // Whether OK is enabled for the folder; statusText is shown with
    // m_showStatusText. The default enables every folder.
    virtual bool OnSelectionChanged(const std::string& path, std::string& statusText);

    std::string m_windowCaption;  // empty: the dialog's own caption
    std::string m_resultPath;     // the chosen folder
    std::string m_rootFolder;     // where browsing starts; empty: the home folder
    std::string m_initialFolder;  // selected at the start; empty: none
    std::string m_prompt;         // empty: "Open"
    int32_t m_imageIndex = 0;     // no system image list here: always 0
    int32_t m_showStatusText = 0; // the dialog shows the hook's status text
    // The status text of the last selection.
    std::string m_statusText;

    // Tests: runs in place of the dialog's event loop; answers whether the
    // dialog was accepted.
    using BrowseHook = std::function<bool(QFileDialog&, CDirDialog&)>;
    static void SetBrowseHook(BrowseHook hook);
    // The dialog's selection moved to path (the selection callback).
    void SelectionChanged(QFileDialog& dialog, const std::string& path);
};
