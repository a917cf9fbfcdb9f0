/*
 * Edits the options of the font window, its chart cells and its drag and drop, each page holding
 * working copies between the options object and the controls. The chart cell page is the involved
 * one: a single caption combo serves several font modes, and m_shownMode remembers which mode's
 * content it currently shows. Controls that depend on a check box are enabled from the box's live
 * state, both after a load exchange and on each click. Combos are filled before the base
 * initialization so that their lines exist when a value is selected.
 */
#include "ui/options/COptionsPageFontWindow.h"

#include "platform/CComboBox.h"
#include "platform/CDataExchange.h"
#include "platform/InstalledFonts.h"

// ---- CFontChartOptionsPage

BEGIN_MESSAGE_MAP(CFontChartOptionsPage, COptionsPage)
ON_BN_CLICKED(1165, OnPageChanged)
ON_BN_CLICKED(1166, OnPageChanged)
END_MESSAGE_MAP()

void CFontChartOptionsPage::LoadFromOptions()
{
    m_OpenInNewWindow = m_pOptions->OpenInNewWindow;
    m_GenerateEmptyGlyphFirst = m_pOptions->GenerateEmptyGlyphFirst;
}

void CFontChartOptionsPage::StoreToOptions()
{
    m_pOptions->OpenInNewWindow = m_OpenInNewWindow;
    m_pOptions->GenerateEmptyGlyphFirst = m_GenerateEmptyGlyphFirst;
}

void CFontChartOptionsPage::DoDataExchange(CDataExchange* pDX)
{
    COptionsPage::DoDataExchange(pDX);
    DDX_CheckField(pDX, 1165, m_OpenInNewWindow);
    DDX_CheckField(pDX, 1166, m_GenerateEmptyGlyphFirst);
}

// ---- CFontChartViewOptionsPage

BEGIN_MESSAGE_MAP(CFontChartViewOptionsPage, COptionsPage)
ON_CBN_SELCHANGE(1146, OnSelChangeFontMode)
ON_CBN_SELCHANGE(1153, OnPageChanged)
ON_CBN_SELCHANGE(1149, OnPageChanged)
ON_CBN_SELCHANGE(1151, OnPageChanged)
ON_BN_CLICKED(1155, OnPageChanged)
ON_BN_CLICKED(1157, OnPageChanged)
ON_BN_CLICKED(1159, OnSmallZoom)
ON_CBN_SELCHANGE(1161, OnPageChanged)
END_MESSAGE_MAP()

std::vector<std::string> CFontChartViewOptionsPage::CaptionFontFaces()
{
    // Keeps the order in which the enumeration delivers the families and filters none out.
    std::vector<std::string> faces;
    for (const SInstalledFontFamily& family : EnumInstalledFontFamilies())
        faces.push_back(family.name);
    return faces;
}

bool CFontChartViewOptionsPage::OnInitDialog()
{
    // The lines stand for modes 1 to 4. m_CaptionContentForMode has a fifth slot, which is loaded
    // and stored with the others.
    FillDlgComboBox(this, 1146, {"Name Table", "Unicode Range", "Codepage", "Index"});
    // The content is stored as the line index: None 0, Name 1, Hex Code 7. Inserting a line in the
    // middle would shift the stored values after it.
    FillDlgComboBox(this, 1153,
                    {"None", "Name", "Unicode", "Index", "ASCII", "Decimal Code", "Octal Code", "Hex Code", "Width",
                     "Left Sidebearing", "Right Sidebearing", "Bottom Sidebearing", "Body Width", "Body Height",
                     "Unicodes Count"});
    FillDlgComboBox(this, 1151, {"6", "7", "8", "9", "10", "11", "12"});
    FillDlgComboBox(this, 1161, {"1 : 1", "2 : 1", "3 : 1", "4 : 1", "5 : 1", "6 : 1", "7 : 1", "8 : 1"});
    // The member has to be attached to the dialog's control before it can fill it, so a failed
    // attachment skips the filling.
    if (m_captionFonts.SubclassDlgItem(1149, this))
        m_captionFonts.Fill();
    return COptionsPage::OnInitDialog();
}

void CFontChartViewOptionsPage::LoadFromOptions()
{
    m_FontMode = m_pOptions->FontMode;
    for (int i = 0; i < kModes; ++i)
        m_CaptionContentForMode[i] = m_pOptions->CaptionContentForMode[i];
    m_sCaptionFont = m_pOptions->sCaptionFont;
    m_CaptionFontSize = m_pOptions->CaptionFontSize;
    m_ShowTemplate = m_pOptions->ShowTemplate;
    m_FontChartShowOutline = m_pOptions->FontChartShowOutline;
    m_SmallZoom = m_pOptions->SmallZoom;
    m_SmallZoomLimit = m_pOptions->SmallZoomLimit;
}

void CFontChartViewOptionsPage::StoreToOptions()
{
    m_pOptions->FontMode = m_FontMode;
    for (int i = 0; i < kModes; ++i)
        m_pOptions->CaptionContentForMode[i] = m_CaptionContentForMode[i];
    m_pOptions->sCaptionFont = m_sCaptionFont;
    m_pOptions->CaptionFontSize = m_CaptionFontSize;
    m_pOptions->ShowTemplate = m_ShowTemplate;
    m_pOptions->FontChartShowOutline = m_FontChartShowOutline;
    m_pOptions->SmallZoom = m_SmallZoom;
    m_pOptions->SmallZoomLimit = m_SmallZoomLimit;
}

void CFontChartViewOptionsPage::DoDataExchange(CDataExchange* pDX)
{
    COptionsPage::DoDataExchange(pDX);
    // Set on a load only. During a save m_shownMode must still name the mode whose content is on
    // screen, even though the next exchange may already change m_FontMode.
    if (!pDX->m_bSaveAndValidate)
        m_shownMode = m_FontMode;
    DDX_CBIndexOffset(pDX, 1146, m_FontMode, 1);
    // The caption content belongs to the mode shown with it.
    int32_t unused = -1;
    // Mode 1 uses slot 0 and mode 5 slot 4. A mode outside 1 to kModes is given the local instead,
    // so the exchange can't index past the array.
    int32_t& content = (m_shownMode >= 1 && m_shownMode <= kModes) ? m_CaptionContentForMode[m_shownMode - 1] : unused;
    DDX_CBIndexOffset(pDX, 1153, content, 0);
    if (auto* fonts = dynamic_cast<CComboBox*>(GetDlgItem(1149))) {
        if (pDX->m_bSaveAndValidate) {
            int index = fonts->GetCurSel();
            std::string face;
            // Without a selection, or when the text can't be read, the previous face name stays.
            if (index >= 0 && fonts->GetLBText(index, face) >= 0)
                m_sCaptionFont = face;
        } else {
            // The face is looked up by name, as its position depends on the installed fonts. If it
            // isn't found the first line is selected, and a later save takes that line's name; an
            // empty list gets no selection.
            int index = fonts->FindStringExact(-1, m_sCaptionFont.c_str());
            fonts->SetCurSel(index >= 0 ? index : (fonts->GetCount() > 0 ? 0 : -1));
        }
    }
    // Offset 6 turns the position into the printed size: "6" at index 0 is 6 and "12" at index 6
    // is 12.
    DDX_CBIndexOffset(pDX, 1151, m_CaptionFontSize, 6);
    DDX_CheckField(pDX, 1155, m_ShowTemplate);
    DDX_CheckField(pDX, 1157, m_FontChartShowOutline);
    DDX_CheckField(pDX, 1159, m_SmallZoom);
    // The value is the enlargement factor: "3 : 1" at index 2 is stored as 3.
    DDX_CBIndexOffset(pDX, 1161, m_SmallZoomLimit, 1);
    if (!pDX->m_bSaveAndValidate)
        EnableControls();
}

void CFontChartViewOptionsPage::OnSelChangeFontMode()
{
    // The caption content shown goes to the old mode, then the new mode's shows.
    UpdateData(TRUE);
    // Must follow the save exchange above. Going from mode 1 to 3, that exchange puts the visible
    // content into slot 0 and sets m_FontMode to 3; only then may the combo switch to slot 2.
    m_shownMode = m_FontMode;
    if (m_shownMode >= 1 && m_shownMode <= kModes) {
        // An exchange for this one combo, so the other controls are not written again.
        CDataExchange dx(this, FALSE);
        DDX_CBIndexOffset(&dx, 1153, m_CaptionContentForMode[m_shownMode - 1], 0);
    }
    OnPageChanged();
}

void CFontChartViewOptionsPage::OnSmallZoom()
{
    EnableControls();
    OnPageChanged();
}

void CFontChartViewOptionsPage::EnableControls()
{
    // Asks the check box itself, because OnSmallZoom runs no save exchange and m_SmallZoom may
    // still hold the state before the click.
    EnableDlgControl(this, 1161, IsDlgButtonChecked(1159) != 0);
}

// ---- CFontChartDDOptionsPage

BEGIN_MESSAGE_MAP(CFontChartDDOptionsPage, COptionsPage)
ON_BN_CLICKED(1163, OnPageChanged)
ON_BN_CLICKED(1167, OnResampleGlyphs)
ON_CBN_SELCHANGE(1172, OnPageChanged)
END_MESSAGE_MAP()

bool CFontChartDDOptionsPage::OnInitDialog()
{
    // Stored by position from 0, so Bilinear is 2.
    FillDlgComboBox(this, 1172, {"Simple", "Nearest Neighbor", "Bilinear", "Gaussian", "Hamming", "Blackman"});
    return COptionsPage::OnInitDialog();
}

void CFontChartDDOptionsPage::LoadFromOptions()
{
    m_KeepReplaced = m_pOptions->KeepReplaced;
    m_ResampleGlyphs = m_pOptions->ResampleGlyphs;
    m_ResampleMethod = m_pOptions->ResampleMethod;
}

void CFontChartDDOptionsPage::StoreToOptions()
{
    m_pOptions->KeepReplaced = m_KeepReplaced;
    m_pOptions->ResampleGlyphs = m_ResampleGlyphs;
    m_pOptions->ResampleMethod = m_ResampleMethod;
}

void CFontChartDDOptionsPage::DoDataExchange(CDataExchange* pDX)
{
    COptionsPage::DoDataExchange(pDX);
    DDX_CheckField(pDX, 1163, m_KeepReplaced);
    DDX_CheckField(pDX, 1167, m_ResampleGlyphs);
    DDX_CBIndexOffset(pDX, 1172, m_ResampleMethod, 0);
    // Comes after the exchange of 1167, whose check state decides whether the method combo is
    // enabled.
    if (!pDX->m_bSaveAndValidate)
        EnableControls();
}

void CFontChartDDOptionsPage::OnResampleGlyphs()
{
    EnableControls();
    OnPageChanged();
}

void CFontChartDDOptionsPage::EnableControls()
{
    EnableDlgControl(this, 1172, IsDlgButtonChecked(1167) != 0);
}
