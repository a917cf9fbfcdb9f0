#pragma once
// "Open Installed Font": lists the installed faces (or the faces of one font
// file), shows the chosen face at the chosen sizes, and on Import makes one
// bitmap font per point size, which the caller places in windows or a project.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "fontviews/CFontColorModeDialog.h"
#include "fontviews/CFontMultiDimensionsDialog.h"
#include "fontviews/COIImportSheetBase.h"
#include "fontviews/CTypeAheadListCtrl.h"
#include "formats/InstalledFontReader.h"
#include "formats/InstalledFontSample.h"
#include "platform/CListCtrl.h"
#include "platform/CWnd.h"

class CBmpFont;

// The face in its own glyphs, one row per size (at most 24 pixels high,
// with the size under rows drawn smaller), drawn as the import renders them
// and within its limits: a face whose sample passes them is named, not drawn.
class CInstalledFontPreview : public CWnd
{
public:
    CInstalledFontPreview();
    ~CInstalledFontPreview() override;
    // The face shown (opened and walked once, when it changes).
    void SetFace(const InstalledFontEntry& entry);
    const InstalledFontEntry& Face() const { return m_face; }
    // Why the last paint named the face instead of drawing it; empty when
    // it drew the face.
    const std::string& NotShown() const { return m_notShown; }

    std::string m_text = "ABCabc123";
    std::vector<int32_t> m_sizes;
    bool m_blackAndWhite = true;

    void OnPaint();
    DECLARE_MESSAGE_MAP()

private:
    InstalledFontEntry m_face;
    std::unique_ptr<CInstalledFontSampler> m_sampler;
    std::string m_notShown;
};

class CPQOpenInstalledDlg : public CFontMultiDimensionsDialog<CFontColorModeDialog<COIImportSheetBase>>
{
public:
    static constexpr UINT kTemplateId = 777;
    static constexpr UINT kIdFontList = 1269;
    static constexpr UINT kIdPreviewPlace = 2085;
    static constexpr UINT kIdFontName = 2044;
    static constexpr UINT kIdOneProject = 1057;
    static constexpr UINT kIdOutlines = 1058;
    static constexpr UINT kIdPreview = 10;
    // The strip of font-type pictures and the picture of each type.
    static constexpr int32_t kFontTypeBitmap = 740;
    static constexpr int32_t kImageColumnWidth = 20;
    static int32_t FontTypeImage(int32_t type);
    // Compares two entries for a sort column: 0 font type, 1 full name
    // (byte-wise, case-sensitive), any other the entries' order; entries
    // alike in the column by their files and faces.
    static int CompareEntries(const InstalledFontEntry& a, int32_t indexA, const InstalledFontEntry& b,
                              int32_t indexB, int32_t column);

    explicit CPQOpenInstalledDlg(CWnd* parent = nullptr);
    // Lists these faces (of one font file) in place of the installed ones.
    void SetEntries(std::vector<InstalledFontEntry> entries, const std::string& caption);

    void DoDataExchange(CDataExchange* pDX) override;
    bool OnInitDialog() override;
    bool Import() override;
    void OnSizesChanged() override;
    void OnModeChanged() override;
    void OnDepthChanged() override;
    void OnTableChanged() override;

    // entry −1 selects nothing.
    void SelectFont(int32_t entry);
    const std::vector<InstalledFontEntry>& Entries() const { return m_entries; }
    // Re-sorts the list by a column (as a click on its title does).
    void SortBy(int32_t column);
    int32_t SortColumn() const { return m_sortColumn; }
    CTypeAheadListCtrl& FontList() { return m_list; }
    CInstalledFontPreview& Preview() { return m_preview; }
    int32_t SelectedEntry() const { return m_selected; }
    // The fonts the import made, handed over.
    std::vector<std::unique_ptr<CBmpFont>> TakeFonts();
    // The settings the import reads with.
    InstalledFontSettings CurrentSettings() const;

    // Kept while the program runs.
    static bool& ImportAsOneProject();
    static bool& ImportOutlines();
    static std::string& LastFontName();
    // The file and face of the font selected last, chosen again before a
    // font of the same name.
    static std::pair<std::filesystem::path, int32_t>& LastFontFace();

private:
    void FillList();
    void RefreshPreview();
    void OnListNotify(UINT code, const NMLISTVIEW& info);

    std::vector<InstalledFontEntry> m_entries;
    bool m_entriesGiven = false;
    std::string m_caption;
    int32_t m_selected = -1;
    int32_t m_sortColumn = 1;
    CTypeAheadListCtrl m_list;
    std::string m_nameText;
    CInstalledFontPreview m_preview;
    std::vector<std::unique_ptr<CBmpFont>> m_fonts;
};

// Registers the template of the dialog (done by its constructor too).
void RegisterOpenInstalledTemplate();
