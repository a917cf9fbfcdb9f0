/*
 * Fills and reads the option pages for glyph editing, canvas size, transparency display and bitmap
 * pasting. Each page copies record fields into members, exchanges the members with its controls
 * and copies them back on store, so a new setting has to be added to all of these steps.
 * OnInitDialog prepares combo entries, colour buttons and the slider ahead of the base class call,
 * so they are ready for the exchange. Most notifications go straight to OnPageChanged; the colour
 * mapping page first brings its edit box, slider and enabled states into line.
 */
#include "ui/options/COptionsPageEditor.h"

#include <string>

#include "platform/CDataExchange.h"
#include "platform/CSliderCtrl.h"

// ---- CEditorOptionsPage

const UINT CEditorOptionsPage::kColorIds[kColorButtons] = {1230, 1235, 1226, 1223, 1244, 1241, 1238, 1247};

// The first eight entries repeat the ids of kColorIds; a colour button added there needs an entry
// here too, or its clicks would not reach OnPageChanged.
BEGIN_MESSAGE_MAP(CEditorOptionsPage, COptionsPage)
ON_BN_CLICKED(1230, OnPageChanged)
ON_BN_CLICKED(1235, OnPageChanged)
ON_BN_CLICKED(1226, OnPageChanged)
ON_BN_CLICKED(1223, OnPageChanged)
ON_BN_CLICKED(1244, OnPageChanged)
ON_BN_CLICKED(1241, OnPageChanged)
ON_BN_CLICKED(1238, OnPageChanged)
ON_BN_CLICKED(1247, OnPageChanged)
ON_CBN_SELCHANGE(1108, OnPageChanged)
ON_BN_CLICKED(1110, OnPageChanged)
ON_CBN_SELCHANGE(1131, OnPageChanged)
ON_BN_CLICKED(1111, OnPageChanged)
END_MESSAGE_MAP()

bool CEditorOptionsPage::OnInitDialog()
{
    // Entry order matters, because the exchange stores index plus 1: "5 : 1" is entry 4 and stores
    // a zoom of 5.
    FillDlgComboBox(this, 1108, {"1 : 1", "2 : 1", "3 : 1", "4 : 1", "5 : 1", "6 : 1", "7 : 1", "8 : 1"});
    FillDlgComboBox(this, 1131, {"Thin", "Thick"});
    // The template places the colour buttons hidden; they show once they are ours.
    for (int i = 0; i < kColorButtons; ++i)
        if (m_colorButtons[i].SubclassDlgItem(kColorIds[i], this))
            m_colorButtons[i].ShowWindow(SW_SHOW);
    return COptionsPage::OnInitDialog();
}

void CEditorOptionsPage::LoadFromOptions()
{
    const SAppOptions& o = *m_pOptions;
    m_Grids = o.Grids;
    m_Metrics = o.Metrics;
    m_ColorsAscent = o.ColorsAscent;
    m_ColorsBBX = o.ColorsBBX;
    m_Contour = o.Contour;
    m_Cell = o.Cell;
    m_SelCell = o.SelCell;
    m_CellMask = o.CellMask;
    m_GridZoom = o.GridZoom;
    m_OnePixelWideLine = o.OnePixelWideLine;
    m_OutlineStyle = o.OutlineStyle;
    m_ShowNodes = o.ShowNodes;
    // From here on the fields have no control on this page; they are read only so that
    // StoreToOptions can write them back.
    m_ShowGrid = o.ShowGrid;
    m_FontBBX = o.FontBBX;
    m_EditorAscent = o.EditorAscent;
    m_GlyphMetrics = o.GlyphMetrics;
    m_EditorShowOutline = o.EditorShowOutline;
    m_ShowCells = o.ShowCells;
    m_ShowMask = o.ShowMask;
}

void CEditorOptionsPage::StoreToOptions()
{
    SAppOptions& o = *m_pOptions;
    o.Grids = m_Grids;
    o.Metrics = m_Metrics;
    o.ColorsAscent = m_ColorsAscent;
    o.ColorsBBX = m_ColorsBBX;
    o.Contour = m_Contour;
    o.Cell = m_Cell;
    o.SelCell = m_SelCell;
    o.CellMask = m_CellMask;
    o.GridZoom = m_GridZoom;
    o.OnePixelWideLine = m_OnePixelWideLine;
    o.OutlineStyle = m_OutlineStyle;
    o.ShowNodes = m_ShowNodes;
    // These go back as they were at load time, so a change made to them in the record since
    // LoadFromOptions is overwritten.
    o.ShowGrid = m_ShowGrid;
    o.FontBBX = m_FontBBX;
    o.EditorAscent = m_EditorAscent;
    o.GlyphMetrics = m_GlyphMetrics;
    o.EditorShowOutline = m_EditorShowOutline;
    o.ShowCells = m_ShowCells;
    o.ShowMask = m_ShowMask;
}

void CEditorOptionsPage::DoDataExchange(CDataExchange* pDX)
{
    COptionsPage::DoDataExchange(pDX);
    // The order must match kColorIds, since one index pairs a button with a member: index 2 is
    // button 1226 and m_ColorsAscent.
    int32_t* colors[kColorButtons] = {&m_Grids, &m_Metrics, &m_ColorsAscent, &m_ColorsBBX,
                                      &m_Contour, &m_Cell, &m_SelCell, &m_CellMask};
    for (int i = 0; i < kColorButtons; ++i)
        DDX_ColorButton(pDX, m_colorButtons[i], *colors[i]);
    // A zoom of 3 selects entry 2; a stored 0 shows no selection and stays 0 until an entry is
    // picked.
    DDX_CBIndexOffset(pDX, 1108, m_GridZoom, 1);
    DDX_CheckField(pDX, 1110, m_OnePixelWideLine);
    // Offset 1 again: 1 shows "Thin" and 2 shows "Thick".
    DDX_CBIndexOffset(pDX, 1131, m_OutlineStyle, 1);
    DDX_CheckField(pDX, 1111, m_ShowNodes);
}

// ---- CEditorCanvasOptionsPage

BEGIN_MESSAGE_MAP(CEditorCanvasOptionsPage, COptionsPage)
ON_BN_CLICKED(1112, OnPageChanged)
ON_BN_CLICKED(1253, OnPageChanged)
ON_EN_CHANGE(1115, OnPageChanged)
ON_EN_CHANGE(1118, OnPageChanged)
ON_EN_CHANGE(1003, OnPageChanged)
ON_EN_CHANGE(1004, OnPageChanged)
END_MESSAGE_MAP()

void CEditorCanvasOptionsPage::LoadFromOptions()
{
    m_CanvasSizeMode = m_pOptions->CanvasSizeMode;
    m_CanvasSizeWidth = m_pOptions->CanvasSizeWidth;
    m_CanvasSizeHeight = m_pOptions->CanvasSizeHeight;
    m_FitAscender = m_pOptions->FitAscender;
    m_FitDescender = m_pOptions->FitDescender;
}

void CEditorCanvasOptionsPage::StoreToOptions()
{
    m_pOptions->CanvasSizeMode = m_CanvasSizeMode;
    m_pOptions->CanvasSizeWidth = m_CanvasSizeWidth;
    m_pOptions->CanvasSizeHeight = m_CanvasSizeHeight;
    m_pOptions->FitAscender = m_FitAscender;
    m_pOptions->FitDescender = m_FitDescender;
}

void CEditorCanvasOptionsPage::DoDataExchange(CDataExchange* pDX)
{
    COptionsPage::DoDataExchange(pDX);
    // The mode is the checked button's position in the group that starts at 1112, so 1112 itself
    // stores 0.
    DDX_RadioKeep(pDX, 1112, m_CanvasSizeMode);
    DDX_TextInt(pDX, 1115, m_CanvasSizeWidth);
    DDX_TextInt(pDX, 1118, m_CanvasSizeHeight);
    DDX_TextInt(pDX, 1003, m_FitAscender);
    DDX_TextInt(pDX, 1004, m_FitDescender);
}

// ---- CEditorTransparencyOptionsPage

BEGIN_MESSAGE_MAP(CEditorTransparencyOptionsPage, COptionsPage)
ON_BN_CLICKED(1134, OnPageChanged)
ON_BN_CLICKED(1250, OnPageChanged)
ON_BN_CLICKED(1232, OnPageChanged)
ON_CBN_SELCHANGE(1137, OnPageChanged)
END_MESSAGE_MAP()

bool CEditorTransparencyOptionsPage::OnInitDialog()
{
    // The stored size is the bare entry index, from 0 for "Small" to 2 for "Large".
    FillDlgComboBox(this, 1137, {"Small", "Medium", "Large"});
    // If the control cannot be subclassed, the button has no window and the exchange leaves
    // m_Background as loaded.
    if (m_backgroundButton.SubclassDlgItem(1232, this))
        m_backgroundButton.ShowWindow(SW_SHOW);
    return COptionsPage::OnInitDialog();
}

void CEditorTransparencyOptionsPage::LoadFromOptions()
{
    m_Mode = m_pOptions->Mode;
    m_Background = m_pOptions->Background;
    m_TransparencySize = m_pOptions->TransparencySize;
}

void CEditorTransparencyOptionsPage::StoreToOptions()
{
    m_pOptions->Mode = m_Mode;
    m_pOptions->Background = m_Background;
    m_pOptions->TransparencySize = m_TransparencySize;
}

void CEditorTransparencyOptionsPage::DoDataExchange(CDataExchange* pDX)
{
    COptionsPage::DoDataExchange(pDX);
    DDX_RadioKeep(pDX, 1134, m_Mode);
    DDX_ColorButton(pDX, m_backgroundButton, m_Background);
    DDX_CBIndexOffset(pDX, 1137, m_TransparencySize, 0);
}

// ---- CPastingOptionsPage

BEGIN_MESSAGE_MAP(CPastingOptionsPage, COptionsPage)
ON_CBN_SELCHANGE(1174, OnPageChanged)
ON_CBN_SELCHANGE(1176, OnPageChanged)
ON_CBN_SELCHANGE(1186, OnPageChanged)
END_MESSAGE_MAP()

bool CPastingOptionsPage::OnInitDialog()
{
    // In all three lists the entry index is the stored value, so inserting or reordering texts
    // would change the meaning of options already stored. "Paste centered in canvas", for example,
    // is position 2.
    FillDlgComboBox(this, 1174,
                    {"Paste lower left at origin", "Paste upper left at ascender", "Paste centered in canvas",
                     "Paste centered in font bounding box"});
    FillDlgComboBox(this, 1176, {"Don't scale image", "Reduce to fit bounding box", "Reduce to fit font ascender"});
    FillDlgComboBox(this, 1186, {"Don't change", "Select", "Select Region", "Edit Metrics"});
    return COptionsPage::OnInitDialog();
}

void CPastingOptionsPage::LoadFromOptions()
{
    m_Position = m_pOptions->Position;
    m_PastingSize = m_pOptions->PastingSize;
    m_Tool = m_pOptions->Tool;
}

void CPastingOptionsPage::StoreToOptions()
{
    m_pOptions->Position = m_Position;
    m_pOptions->PastingSize = m_PastingSize;
    m_pOptions->Tool = m_Tool;
}

void CPastingOptionsPage::DoDataExchange(CDataExchange* pDX)
{
    COptionsPage::DoDataExchange(pDX);
    DDX_CBIndexOffset(pDX, 1174, m_Position, 0);
    DDX_CBIndexOffset(pDX, 1176, m_PastingSize, 0);
    DDX_CBIndexOffset(pDX, 1186, m_Tool, 0);
}

// ---- CPastingMappingOptionsPage

namespace {
// These bounds serve both the slider's range and the clamp in OnChangeQuality, so every clamped
// quality has a slider position.
constexpr int kQualityMin = 1;
constexpr int kQualityMax = 30;
} // namespace

// The quality edit and the slider have handlers of their own because each must update the other;
// the slider reports its moves through WM_HSCROLL.
BEGIN_MESSAGE_MAP(CPastingMappingOptionsPage, COptionsPage)
ON_BN_CLICKED(1178, OnColorMode)
ON_BN_CLICKED(1212, OnColorMode)
ON_BN_CLICKED(1214, OnColorMode)
ON_CBN_SELCHANGE(1182, OnPageChanged)
ON_EN_CHANGE(1267, OnChangeQuality)
ON_BN_CLICKED(1180, OnPageChanged)
ON_WM_HSCROLL()
END_MESSAGE_MAP()

bool CPastingMappingOptionsPage::OnInitDialog()
{
    FillDlgComboBox(this, 1182, {"Most frequently used colors    ", "Weighted distribution of colors"});
    if (CSliderCtrl* slider = Slider()) {
        // The range is set before the exchange places the slider, so the stored quality lands on
        // the right scale.
        slider->SetRange(kQualityMin, kQualityMax);
        slider->SetPageSize(1);
    }
    return COptionsPage::OnInitDialog();
}

void CPastingMappingOptionsPage::LoadFromOptions()
{
    m_PastingColor = m_pOptions->PastingColor;
    m_PastingMethod = m_pOptions->PastingMethod;
    m_PastingQuality = m_pOptions->PastingQuality;
    m_AllowDepthSwitch = m_pOptions->AllowDepthSwitch;
}

void CPastingMappingOptionsPage::StoreToOptions()
{
    m_pOptions->PastingColor = m_PastingColor;
    m_pOptions->PastingMethod = m_PastingMethod;
    m_pOptions->PastingQuality = m_PastingQuality;
    m_pOptions->AllowDepthSwitch = m_AllowDepthSwitch;
}

void CPastingMappingOptionsPage::DoDataExchange(CDataExchange* pDX)
{
    COptionsPage::DoDataExchange(pDX);
    DDX_RadioKeep(pDX, 1178, m_PastingColor);
    DDX_CBIndexOffset(pDX, 1182, m_PastingMethod, 0);
    DDX_TextInt(pDX, 1267, m_PastingQuality);
    // The slider is positioned on load but not read on save: the edit box is the one source of the
    // stored quality.
    if (!pDX->m_bSaveAndValidate)
        if (CSliderCtrl* slider = Slider())
            slider->SetPos(m_PastingQuality);
    DDX_CheckField(pDX, 1180, m_AllowDepthSwitch);
    // This runs after the radio group has been filled, because EnableControls looks at the
    // buttons.
    if (!pDX->m_bSaveAndValidate)
        EnableControls();
}

void CPastingMappingOptionsPage::OnColorMode()
{
    EnableControls();
    OnPageChanged();
}

void CPastingMappingOptionsPage::EnableControls()
{
    int mode = GetCheckedRadioButton(1178, 1214);
    if (mode == 0) {
        // No button checked: the field's value decides.
        mode = m_PastingColor == 0 ? 1178 : m_PastingColor == 1 ? 1212 : m_PastingColor == 2 ? 1214 : 0;
    }
    // A mode of 1178 disables all four controls below.
    EnableDlgControl(this, 1182, mode == 1212);
    EnableDlgControl(this, 1184, mode == 1214);
    EnableDlgControl(this, 1267, mode == 1214);
    EnableDlgControl(this, 1180, mode != 1178);
}

void CPastingMappingOptionsPage::OnChangeQuality()
{
    // An edit box emptied while the user retypes a number keeps the last quality, instead of
    // having a number forced into it.
    if (GetDlgItemText(1267).empty())
        return;
    int quality = m_PastingQuality;
    {
        // This separate exchange reads just the one edit box into a local variable, so an
        // unclamped number does not reach the member here.
        CDataExchange dx(this, TRUE);
        DDX_TextInt(&dx, 1267, quality);
    }
    // For example 45 becomes 30, 0 becomes 1 and 12 stays 12.
    int clamped = quality < kQualityMin ? kQualityMin : quality > kQualityMax ? kQualityMax : quality;
    // The text is rewritten only when it has to change, which leaves a valid entry undisturbed
    // while typing. A change notification caused by the rewrite finds a number in range and does
    // not rewrite it again.
    if (clamped != quality)
        SetDlgItemText(1267, std::to_string(clamped));
    if (CSliderCtrl* slider = Slider())
        slider->SetPos(clamped);
    // This comes last so that the full exchange reads the clamped text.
    OnPageChanged();
}

// Null when control 1184 is absent or is not a slider object, so callers test the result.
CSliderCtrl* CPastingMappingOptionsPage::Slider() const { return dynamic_cast<CSliderCtrl*>(GetDlgItem(1184)); }

// A slider move only changes the text of edit 1267; the edit's change notification then runs
// OnChangeQuality, which updates the member and enables Apply.
void CPastingMappingOptionsPage::OnHScroll(UINT, UINT, CScrollBar*)
{
    CSliderCtrl* slider = Slider();
    if (!slider)
        return;
    // The position is asked of the slider itself, so the message's own arguments are not needed.
    int position = slider->GetPos();
    // Equal text is left alone, so repeated scroll messages at one position do not count as
    // further edits.
    if (GetDlgItemText(1267) != std::to_string(position))
        SetDlgItemText(1267, std::to_string(position));
}
