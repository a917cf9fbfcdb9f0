/*
 * Moves the font import and export options between the options object and seven dialog pages. A
 * value goes from m_pOptions into a page's fields in LoadFromOptions, from the fields to the
 * controls in a load exchange, and back through a save exchange and StoreToOptions. Pages with
 * combos fill them in OnInitDialog before the base initialization, since an exchange can select
 * only a line that exists. User edits end in OnPageChanged, on the Lumiglyph page partly through a
 * handler that first updates the enabled controls. m_pOptions must be set before a load or store.
 */
#include "ui/options/COptionsPageExport.h"

#include "app/AppShell.h"
#include "core/CStorageManager.h"
#include "core/Errors.h"
#include "platform/CComboBox.h"
#include "platform/CDataExchange.h"

// ---- CFontsImportOptionsPage

BEGIN_MESSAGE_MAP(CFontsImportOptionsPage, COptionsPage)
ON_BN_CLICKED(1013, OnPageChanged)
ON_BN_CLICKED(1015, OnPageChanged)
ON_BN_CLICKED(1017, OnPageChanged)
END_MESSAGE_MAP()

void CFontsImportOptionsPage::LoadFromOptions()
{
    // Slots 0, 1 and 2 of BDFDefaults belong to this page. CFontsExportBDFOptionsPage uses slots
    // 3, 9 and 10 of the same array, so neither page overwrites the other's values.
    m_CorrectMetrics = m_pOptions->BDFDefaults[0];
    // The stored value has the opposite sense of the check box: 0 loads as checked, and a nonzero
    // value, say 5, loads as unchecked.
    m_QuietMode = m_pOptions->BDFDefaults[1] != 0 ? 0 : 1;
    m_KeepComments = m_pOptions->BDFDefaults[2];
}

void CFontsImportOptionsPage::StoreToOptions()
{
    m_pOptions->BDFDefaults[0] = m_CorrectMetrics;
    // Inverts back and reduces the stored value to 0 or 1: a 5 that was loaded as unchecked is
    // written as 1.
    m_pOptions->BDFDefaults[1] = m_QuietMode != 0 ? 0 : 1;
    m_pOptions->BDFDefaults[2] = m_KeepComments;
}

void CFontsImportOptionsPage::DoDataExchange(CDataExchange* pDX)
{
    COptionsPage::DoDataExchange(pDX);
    // These ids are the ones of template 125 in OptionsTemplates.cpp; an id changed there has to
    // change here and in the message map too.
    DDX_CheckField(pDX, 1013, m_CorrectMetrics);
    DDX_CheckField(pDX, 1015, m_QuietMode);
    DDX_CheckField(pDX, 1017, m_KeepComments);
}

// ---- CGeneralExportOptionsPage

BEGIN_MESSAGE_MAP(CGeneralExportOptionsPage, COptionsPage)
ON_CBN_SELCHANGE(1076, OnPageChanged)
END_MESSAGE_MAP()

bool CGeneralExportOptionsPage::OnInitDialog()
{
    // Emptied along with the combo below, because line i of the combo must stay paired with
    // m_typeCodes[i] if the initialization runs again.
    m_typeCodes.clear();
    auto* combo = dynamic_cast<CComboBox*>(GetDlgItem(1076));
    if (combo)
        combo->ResetContent();
    // Without an application shell both lists stay empty, and DoDataExchange then leaves the
    // format alone.
    if (IAppShell* app = IAppShell::Get()) {
        FormatChoiceList list(app->FontStorage(), 2, uint32_t(FourCC("Font")));
        std::vector<std::string> lines;
        list.FillComboBox(lines);
        // Stops at the shorter of the two counts: with 4 formats but 3 texts, only indexes 0 to 2
        // are added, so a code is not kept without its text.
        for (int32_t i = 0; i < list.GetCount() && size_t(i) < lines.size(); ++i) {
            // The pairing by index holds because AddString appends: the template gives this combo
            // no CBS_SORT. A sorted combo would put lines and codes out of step.
            m_typeCodes.push_back(list.TypeCodeAt(i));
            if (combo)
                combo->AddString(lines[size_t(i)].c_str());
        }
    }
    return COptionsPage::OnInitDialog();
}

void CGeneralExportOptionsPage::LoadFromOptions() { m_DefaultFontFormat = m_pOptions->DefaultFontFormat; }

void CGeneralExportOptionsPage::StoreToOptions() { m_pOptions->DefaultFontFormat = m_DefaultFontFormat; }

void CGeneralExportOptionsPage::DoDataExchange(CDataExchange* pDX)
{
    COptionsPage::DoDataExchange(pDX);
    auto* combo = dynamic_cast<CComboBox*>(GetDlgItem(1076));
    // With nothing to choose from, m_DefaultFontFormat keeps its loaded value, and a later store
    // writes the same value back.
    if (!combo || m_typeCodes.empty())
        return;
    if (pDX->m_bSaveAndValidate) {
        int index = combo->GetCurSel();
        // No selection is a negative index and leaves the field as it is. The sign is tested
        // first, as -1 cast to size_t would become a huge number.
        if (index >= 0 && size_t(index) < m_typeCodes.size())
            m_DefaultFontFormat = int32_t(m_typeCodes[size_t(index)]);
    } else {
        int index = 0;
        for (size_t i = 0; i < m_typeCodes.size(); ++i)
            if (m_typeCodes[i] == uint32_t(m_DefaultFontFormat)) {
                index = int(i);
                break;
            }
        combo->SetCurSel(index);
    }
}

// ---- CFontsExportBDFOptionsPage

BEGIN_MESSAGE_MAP(CFontsExportBDFOptionsPage, COptionsPage)
ON_BN_CLICKED(1043, OnPageChanged)
ON_BN_CLICKED(1040, OnPageChanged)
ON_BN_CLICKED(1046, OnPageChanged)
ON_CBN_SELCHANGE(1039, OnPageChanged)
END_MESSAGE_MAP()

bool CFontsExportBDFOptionsPage::OnInitDialog()
{
    // The order of the lines is the stored encoding: the exchange uses offset 1, so Unix is 1, DOS
    // 2 and Mac 3. Reordering them would change what stored options mean.
    FillDlgComboBox(this, 1039, {"Unix", "DOS", "Mac"});
    return COptionsPage::OnInitDialog();
}

void CFontsExportBDFOptionsPage::LoadFromOptions()
{
    m_GlyphRanges = m_pOptions->BDFDefaults[10];
    m_PadCells = m_pOptions->BDFDefaults[3];
    // An option of its own, unlike the page's other three values, which are slots of BDFDefaults.
    m_GenerateEncoding = m_pOptions->GenerateEncoding;
    m_LineTerminator = m_pOptions->BDFDefaults[9];
}

void CFontsExportBDFOptionsPage::StoreToOptions()
{
    m_pOptions->BDFDefaults[10] = m_GlyphRanges;
    m_pOptions->BDFDefaults[3] = m_PadCells;
    m_pOptions->GenerateEncoding = m_GenerateEncoding;
    m_pOptions->BDFDefaults[9] = m_LineTerminator;
}

void CFontsExportBDFOptionsPage::DoDataExchange(CDataExchange* pDX)
{
    COptionsPage::DoDataExchange(pDX);
    DDX_CheckField(pDX, 1043, m_GlyphRanges);
    DDX_CheckField(pDX, 1040, m_PadCells);
    DDX_CheckField(pDX, 1046, m_GenerateEncoding);
    DDX_CBIndexOffset(pDX, 1039, m_LineTerminator, 1);
}

// ---- CFontsExportTTOptionsPage

BEGIN_MESSAGE_MAP(CFontsExportTTOptionsPage, COptionsPage)
ON_BN_CLICKED(1027, OnPageChanged)
ON_BN_CLICKED(1038, OnPageChanged)
ON_BN_CLICKED(1029, OnPageChanged)
ON_CBN_SELCHANGE(1021, OnPageChanged)
ON_EN_CHANGE(1023, OnPageChanged)
ON_EN_CHANGE(1025, OnPageChanged)
END_MESSAGE_MAP()

bool CFontsExportTTOptionsPage::OnInitDialog()
{
    // Stored from 1 up, by position: Spaces 1, Dots 2, Squares 3.
    FillDlgComboBox(this, 1021, {"Spaces", "Dots", "Squares"});
    return COptionsPage::OnInitDialog();
}

void CFontsExportTTOptionsPage::LoadFromOptions()
{
    m_TTAppendToExisting = m_pOptions->TTAppendToExisting;
    m_TTExportByGlyphOrder = m_pOptions->TTExportByGlyphOrder;
    m_TTAlwaysGenerate = m_pOptions->TTAlwaysGenerate;
    m_TTShape = m_pOptions->TTShape;
    m_TTMinEBSCBounds = m_pOptions->TTMinEBSCBounds;
    m_TTMaxEBSCBounds = m_pOptions->TTMaxEBSCBounds;
}

void CFontsExportTTOptionsPage::StoreToOptions()
{
    m_pOptions->TTAppendToExisting = m_TTAppendToExisting;
    m_pOptions->TTExportByGlyphOrder = m_TTExportByGlyphOrder;
    m_pOptions->TTAlwaysGenerate = m_TTAlwaysGenerate;
    m_pOptions->TTShape = m_TTShape;
    m_pOptions->TTMinEBSCBounds = m_TTMinEBSCBounds;
    m_pOptions->TTMaxEBSCBounds = m_TTMaxEBSCBounds;
}

void CFontsExportTTOptionsPage::DoDataExchange(CDataExchange* pDX)
{
    COptionsPage::DoDataExchange(pDX);
    DDX_CheckField(pDX, 1027, m_TTAppendToExisting);
    DDX_CheckField(pDX, 1038, m_TTExportByGlyphOrder);
    DDX_CheckField(pDX, 1029, m_TTAlwaysGenerate);
    DDX_CBIndexOffset(pDX, 1021, m_TTShape, 1);
    DDX_TextInt(pDX, 1023, m_TTMinEBSCBounds);
    DDX_TextInt(pDX, 1025, m_TTMaxEBSCBounds);
}

// ---- CFontsExportLMGOptionsPage

BEGIN_MESSAGE_MAP(CFontsExportLMGOptionsPage, COptionsPage)
ON_CBN_SELCHANGE(1033, OnSelChangeLayout)
ON_CBN_SELCHANGE(1031, OnSelChangeLayout)
ON_CBN_SELCHANGE(1035, OnPageChanged)
ON_EN_CHANGE(1037, OnPageChanged)
END_MESSAGE_MAP()

bool CFontsExportLMGOptionsPage::OnInitDialog()
{
    // EnableControls relies on the first line of this combo and of the next one having the value
    // 1.
    FillDlgComboBox(this, 1033, {"Inside of font file", "Outside of font file"});
    FillDlgComboBox(this, 1031, {"as separate images", "as one table image", "as one compact image"});
    FillDlgComboBox(this, 1035, {"Glyph's bounding box", "Font bounding box"});
    return COptionsPage::OnInitDialog();
}

void CFontsExportLMGOptionsPage::LoadFromOptions()
{
    m_Embedded = m_pOptions->Embedded;
    m_Separated = m_pOptions->Separated;
    m_LumiglyphBBX = m_pOptions->LumiglyphBBX;
    m_ExtraSpace = m_pOptions->ExtraSpace;
}

void CFontsExportLMGOptionsPage::StoreToOptions()
{
    m_pOptions->Embedded = m_Embedded;
    m_pOptions->Separated = m_Separated;
    m_pOptions->LumiglyphBBX = m_LumiglyphBBX;
    m_pOptions->ExtraSpace = m_ExtraSpace;
}

void CFontsExportLMGOptionsPage::DoDataExchange(CDataExchange* pDX)
{
    COptionsPage::DoDataExchange(pDX);
    DDX_CBIndexOffset(pDX, 1033, m_Embedded, 1);
    DDX_CBIndexOffset(pDX, 1031, m_Separated, 1);
    DDX_CBIndexOffset(pDX, 1035, m_LumiglyphBBX, 1);
    DDX_TextInt(pDX, 1037, m_ExtraSpace);
    // Needed after a load only, when the combos have just taken their selections from the fields.
    // A save exchange reads the controls and leaves the selections as they were.
    if (!pDX->m_bSaveAndValidate)
        EnableControls();
}

void CFontsExportLMGOptionsPage::OnSelChangeLayout()
{
    EnableControls();
    OnPageChanged();
}

// Works from the combos' current selections because OnSelChangeLayout calls it without a save
// exchange first, while the fields still hold the earlier layout.
void CFontsExportLMGOptionsPage::EnableControls()
{
    // The layout as the combos show it (the fields when a combo has no selection).
    int32_t embedded = m_Embedded, separated = m_Separated;
    if (auto* combo = dynamic_cast<CComboBox*>(GetDlgItem(1033)))
        if (combo->GetCurSel() >= 0)
            embedded = combo->GetCurSel() + 1;
    if (auto* combo = dynamic_cast<CComboBox*>(GetDlgItem(1031)))
        if (combo->GetCurSel() >= 0)
            separated = combo->GetCurSel() + 1;
    // Selecting "Inside of font file" is index 0, so embedded is 1 and all five controls below are
    // disabled. Index 1 gives 2 and enables the extra space controls.
    bool outside = embedded != 1;
    // The crop choice and its label also need separate images: with index 1 in combo 1031,
    // separated is 2 and both stay disabled even outside the font file.
    EnableDlgControl(this, 1035, outside && separated == 1);
    EnableDlgControl(this, 1318, outside && separated == 1);
    for (int id : {1037, 1319, 1320})
        EnableDlgControl(this, id, outside);
}

// ---- CFontsExportHPSFOptionsPage

BEGIN_MESSAGE_MAP(CFontsExportHPSFOptionsPage, COptionsPage)
ON_CBN_SELCHANGE(1052, OnPageChanged)
ON_CBN_SELCHANGE(1049, OnPageChanged)
ON_CBN_SELCHANGE(1055, OnPageChanged)
END_MESSAGE_MAP()

bool CFontsExportHPSFOptionsPage::OnInitDialog()
{
    FillDlgComboBox(this, 1052, {"LaserJet", "DeskJet Series"});
    FillDlgComboBox(this, 1049, {"7-bit", "8-bit", "PC-8"});
    FillDlgComboBox(this, 1055, {"Portrait", "Landscape"});
    return COptionsPage::OnInitDialog();
}

void CFontsExportHPSFOptionsPage::LoadFromOptions()
{
    // The bound must match the size of m_HPSFDefaults. Slots 0, 4 and 5 have no control of their
    // own but are carried along.
    for (int i = 0; i < 6; ++i)
        m_HPSFDefaults[i] = m_pOptions->HPSFDefaults[i];
}

void CFontsExportHPSFOptionsPage::StoreToOptions()
{
    for (int i = 0; i < 6; ++i)
        m_pOptions->HPSFDefaults[i] = m_HPSFDefaults[i];
}

void CFontsExportHPSFOptionsPage::DoDataExchange(CDataExchange* pDX)
{
    COptionsPage::DoDataExchange(pDX);
    // Format: LaserJet 0 (descriptor 64), DeskJet 20 (descriptor 68).
    if (auto* combo = dynamic_cast<CComboBox*>(GetDlgItem(1052))) {
        if (pDX->m_bSaveAndValidate) {
            int index = combo->GetCurSel();
            // Without a selection none of the four format values is touched, so a format the combo
            // can't show survives a save.
            if (index == 0 || index == 1) {
                m_HPSFDefaults[1] = index == 0 ? 0 : 20;
                m_HPSFDefaults[0] = index == 0 ? 64 : 68;
                // Slots 4 and 5 get the same numbers for either format, replacing whatever was
                // loaded.
                m_HPSFDefaults[4] = 4;
                m_HPSFDefaults[5] = 14;
            }
        } else {
            // Only slot 1 decides the line: 0 selects LaserJet, 20 selects DeskJet, and another
            // value, say 10, clears the selection.
            combo->SetCurSel(m_HPSFDefaults[1] == 0 ? 0 : m_HPSFDefaults[1] == 20 ? 1 : -1);
        }
    }
    // Offset 0 keeps the line index itself as the value: 7-bit is 0, 8-bit 1 and PC-8 2.
    DDX_CBIndexOffset(pDX, 1049, m_HPSFDefaults[2], 0);
    DDX_CBIndexOffset(pDX, 1055, m_HPSFDefaults[3], 0);
}

// ---- CFontsExportSuitcaseOptionsPage

BEGIN_MESSAGE_MAP(CFontsExportSuitcaseOptionsPage, COptionsPage)
ON_BN_CLICKED(1019, OnPageChanged)
END_MESSAGE_MAP()

void CFontsExportSuitcaseOptionsPage::LoadFromOptions() { m_MakeDFont = m_pOptions->MakeDFont; }

void CFontsExportSuitcaseOptionsPage::StoreToOptions() { m_pOptions->MakeDFont = m_MakeDFont; }

void CFontsExportSuitcaseOptionsPage::DoDataExchange(CDataExchange* pDX)
{
    COptionsPage::DoDataExchange(pDX);
    // The page's only control is a check box, which has no lines to fill, so the page gets by
    // without an OnInitDialog of its own.
    DDX_CheckField(pDX, 1019, m_MakeDFont);
}
