#include "fontviews/CKVImportSheet.h"

#include <algorithm>

#include "bmpfont/CBmpFont.h"
#include "bmpfont/CFontDimensions.h"
#include "bmpfont/CFormatSpecificInfo.h"
#include "core/AppServices.h"
#include "fontviews/CActionDialogs.h"
#include "platform/CListBox.h"
#include "ui/controls/ControlPictures.h"

using namespace ActionDialogLayout;

BEGIN_MESSAGE_MAP(CKVImportSheet, CDialog)
ON_WM_TIMER()
ON_WM_ACTIVATEAPP()
END_MESSAGE_MAP()

bool& CKVImportSheet::ImportAsOneProject()
{
    static bool value = false;
    return value;
}

bool& CKVImportSheet::ImportOutlines()
{
    static bool value = true;
    return value;
}

std::string& CKVImportSheet::SampleText()
{
    static std::string value = "ABCabc";
    return value;
}

CKVImportSheet::CKVImportSheet(CWnd* parent)
    : CFontMultiDimensionsDialog<CFontColorModeDialog<CKVImportSheetBase>>(kTemplateId, parent)
{
    RegisterKVImportSheetTemplate();
    m_source.Refill();
}

CKVImportSheet::~CKVImportSheet() = default;

void CKVImportSheet::DoDataExchange(CDataExchange* pDX)
{
    CFontMultiDimensionsDialog::DoDataExchange(pDX);
    int oneProject = ImportAsOneProject() ? 1 : 0, outlines = ImportOutlines() ? 1 : 0;
    DDX_Check(pDX, kIdOneProject, oneProject);
    DDX_Check(pDX, kIdOutlines, outlines);
    DDX_Text(pDX, kIdSampleText, SampleText());
    if (pDX->m_bSaveAndValidate)
    {
        ImportAsOneProject() = oneProject != 0;
        ImportOutlines() = outlines != 0;
        if (SampleText().size() >= CKVSampleView::kTextLimit)
            SampleText().resize(CKVSampleView::kTextLimit - 1);
    }
}

bool CKVImportSheet::OnInitDialog()
{
    const bool result = CFontMultiDimensionsDialog::OnInitDialog();
    if (CWnd* place = GetDlgItem(kIdSamplePlace))
    {
        CRect r = place->GetWindowRect();
        ScreenToClient(&r);
        m_sample.Create(nullptr, "", WS_CHILD | WS_VISIBLE, r, this, kIdSamplePlace);
    }
    SetControlPicture(this, kIdRefresh, kRefreshPicture);
    SetTimer(kSampleTimer, kSampleInterval);
    ShowOutlinesOption();
    m_listReady = true;
    FillFontList(false);
    ShowColorData();
    // An editor that cannot be reached is said once; the list stays empty.
    if (m_source.GetLastError() != 0)
        ReportImportError(m_source.GetLastError());
    return result;
}

void CKVImportSheet::ShowOutlinesOption()
{
    if (CWnd* check = GetDlgItem(kIdOutlines))
        check->ShowWindow(SW_SHOW);
    RefreshSample();
}

SFontImportChoice CKVImportSheet::CurrentChoice() const
{
    SFontImportChoice c;
    const char* name = m_source.GetName(m_selected);
    c.fontName = name ? name : "";
    c.sourceIndex = m_source.GetFontIndex(m_selected);
    c.keepOutlines = ImportOutlines();
    c.resolutionX = m_resolutionX;
    c.resolutionY = m_resolutionY;
    c.depth = m_depth;
    c.palette = m_tableIndex;
    return c;
}

void CKVImportSheet::RefreshSample()
{
    m_sample.SetSample(m_source.GetFontIndex(m_selected), SampleText(), m_sizes.data(),
                       static_cast<int32_t>(m_sizes.size()), m_depth > 1);
    // The sample is built on the timer's tick, which runs only while one is due.
    if (m_sample.IsDirty() && IsWindow())
        SetTimer(kSampleTimer, kSampleInterval);
}

void CKVImportSheet::FillFontList(bool keep)
{
    auto* list = dynamic_cast<CListBox*>(GetDlgItem(kIdFontList));
    const int32_t remembered = list ? list->GetCurSel() : m_selected;
    if (list)
    {
        list->ResetContent();
        for (int32_t i = 0; i < m_source.GetCount(); ++i)
        {
            list->AddString(m_source.GetName(i));
            if (i == 0)
                list->SetCurSel(0);
        }
        list->SetCurSel(keep && remembered >= 0 && remembered < m_source.GetCount() ? remembered
                        : m_source.GetCount() > 0                                      ? 0
                                                                                       : -1);
    }
    OnFontSelected();
}

void CKVImportSheet::CreateImporter() { m_importer = std::make_unique<CKeroviaFontImporter>(CurrentChoice()); }

void CKVImportSheet::OnFontSelected()
{
    auto* list = dynamic_cast<CListBox*>(GetDlgItem(kIdFontList));
    m_selected = m_source.GetCount() == 0 ? -1 : list ? list->GetCurSel() : 0;
    // Import needs a font of the editor.
    if (CWnd* ok = GetDlgItem(IDOK))
        ok->EnableWindow(m_selected >= 0 ? TRUE : FALSE);
    OnFontChanged();
    RefreshSample();
}

void CKVImportSheet::UpdateFontList()
{
    if (m_source.Update())
        FillFontList(true);
}

void CKVImportSheet::OnSizesChanged() { RefreshSample(); }

void CKVImportSheet::OnModeChanged()
{
    CFontMultiDimensionsDialog::OnModeChanged();
    RefreshSample();
}

void CKVImportSheet::OnDepthChanged()
{
    CFontMultiDimensionsDialog::OnDepthChanged();
    RefreshSample();
}

void CKVImportSheet::OnTableChanged()
{
    CFontMultiDimensionsDialog::OnTableChanged();
    RefreshSample();
}

void CKVImportSheet::OnTimer(UINT id)
{
    if (id != kSampleTimer)
        return;
    if (m_sample.GetSafeHwnd())
        m_sample.SendMessage(WM_IDLEUPDATECMDUI);
    if (!m_sample.IsDirty())
        KillTimer(kSampleTimer);
}

void CKVImportSheet::OnActivateApp(bool active)
{
    if (active && m_listReady)
        UpdateFontList();
}

bool CKVImportSheet::Import()
{
    if (!UpdateData(TRUE))
        return false;
    m_fonts.clear();
    if (m_sizes.empty())
        return true;
    CreateImporter();
    bool ok = false;
    try
    {
        ok = m_importer->Open();
        if (ok && m_importer->Prepare(1000))
            for (size_t i = 0; i < m_sizes.size() && ok && !m_importer->IsCancelled(); ++i)
            {
                std::unique_ptr<CBmpFont> font = m_importer->BuildFont(m_sizes[i]);
                // A glyph the link failed to give ends the import, reported.
                if (!font || m_importer->HasReported())
                {
                    ok = false;
                    break;
                }
                font->GetDimensions().AVERAGE_WIDTH = font->ComputeAverageWidth();
                font->GetFormat().BuildXlfdName(font->GetNaming(), font->GetStyle(), font->GetDimensions());
                m_fonts.push_back(std::move(font));
            }
    }
    catch (...)
    {
        ok = false;
    }
    const bool reported = m_importer->HasReported();
    const std::string overworked = ok ? m_importer->DescribeOverworked() : std::string();
    m_importer.reset();
    if (!overworked.empty())
        ShowMessageBox(0, overworked, kStrCaption, kMbIconExclamation);
    // Nothing half made is handed on.
    if (!ok)
        m_fonts.clear();
    if (!ok && !reported)
    {
        std::string text = kTextFontImportError;
        const char* name = m_source.GetName(m_selected);
        text.replace(text.find("%s"), 2, name ? name : "");
        ShowMessageBox(0, text, kStrCaption, kMbIconStop);
    }
    return true;
}

std::vector<std::unique_ptr<CBmpFont>> CKVImportSheet::TakeFonts() { return std::move(m_fonts); }

LRESULT CKVImportSheet::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND && m_listReady && !IsWritingControls())
    {
        const UINT id = LOWORD(wParam), code = HIWORD(wParam);
        if (id == kIdFontList && code == LBN_SELCHANGE)
        {
            UpdateData(TRUE);
            OnFontSelected();
            return 1;
        }
        if (id == kIdFontList && code == LBN_DBLCLK)
        {
            if (m_selected >= 0)
                OnOK();
            return 1;
        }
        if (id == kIdSampleText && code == EN_CHANGE)
        {
            UpdateData(TRUE);
            RefreshSample();
            return 1;
        }
        if (id == kIdRefresh && code == BN_CLICKED)
        {
            UpdateFontList();
            return 1;
        }
    }
    return CFontMultiDimensionsDialog::WindowProc(message, wParam, lParam);
}

void RegisterKVImportSheetTemplate()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    constexpr int16_t x = 195, e = 252;
    std::vector<DLGITEMDEF> items{
        Label("&Available fonts:", 7, 7, 130, 1944, DI_BOLD),
        Button(CKVImportSheet::kIdRefresh, "", 167, 3, 20, 14, DI_HIDDEN),
        {DlgItemKind::ListBox, CKVImportSheet::kIdFontList, "", 7, 18, 180, 150, 0,
         LBS_NOTIFY | WS_VSCROLL | WS_TABSTOP},
        {DlgItemKind::Static, CKVImportSheet::kIdSamplePlace, "", x, 7, 188, 90, DI_HIDDEN},
        Edit(CKVImportSheet::kIdSampleText, x, 100, 188),
        Label("Font properties:", x, 118, 188, 1945, DI_BOLD),
        Label("Point &sizes:", x, 132, 55),
        Edit(kIdPointSizesEdit, e, 130, 110),
        Label("pt", e + 114, 132, 14),
        Label("&Resolution:", x, 148, 55),
        Edit(kIdResolutionXEdit, e, 146, 30),
        Label("x", e + 33, 148, 6),
        Edit(kIdResolutionYEdit, e + 41, 146, 30),
        Check(kIdProportionalCheck, "Pr&oportional", e + 76, 147, 58),
        Label("&Color mode:", x, 164, 55),
        ActionDialogLayout::Combo(kIdColorModeCombo, e, 162, 110),
        Label("Co&lors:", x, 180, 55, kIdColorDepthLabel),
        ActionDialogLayout::Combo(kIdColorDepthCombo, e, 178, 110),
        Label("Color &table:", x, 196, 55, kIdColorTableLabel),
        ActionDialogLayout::Combo(kIdColorTableCombo, e, 194, 131),
        Check(CKVImportSheet::kIdOneProject, "Import as one pro&ject", 7, 172, 180),
        Check(CKVImportSheet::kIdOutlines, "Import glyph outlines into internal outline layer", 7, 184, 185,
              DI_HIDDEN),
        {DlgItemKind::DefButton, IDOK, "Import", 7, 204, 50, 14, 0},
        Button(IDCANCEL, "Cancel", 62, 204, 50, 14)};
    RegisterDialogTemplate(DLGTEMPLATEDEF{CKVImportSheet::kTemplateId, " ", 390, 225, std::move(items)});
}
