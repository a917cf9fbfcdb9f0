/*
 * Edits the settings for turning bitmap glyphs into outlines and shows one glyph built with them.
 * The settings live in the object that PixelFontExportSettings() returns, shared by the data
 * exchange and the preview, so nothing is copied out after OK. WindowProc handles zooming and
 * keeps linked scales equal, OnControlCommand reports changes, and UpdatePreview limits the
 * settings, builds the glyph and passes it to the sample window. While m_updating is set, control
 * changes made by the code itself are ignored.
 */
#include "fontviews/CKeroviaExportFFDialog.h"

#include <algorithm>
#include <string>
#include <utility>

#include "bmpfont/CBmpFont.h"
#include "bmpfont/CFontDimensions.h"
#include "bmpfont/CGlyph.h"
#include "core/AppServices.h"
#include "core/Rounding.h"
#include "fontdoc/ActionDialogs.h"
#include "fontdoc/CFontAction.h"
#include "fontdoc/CKVExportFFAction.h"
#include "fontdoc/PixelPrimitives.h"
#include "fontviews/CSampleGlyphWnd.h"
#include "outline/engine/GLYPH.h"
#include "pixmap/CPixMap.h"
#include "platform/CComboBox.h"
#include "platform/CDataExchange.h"
#include "ui/controls/ControlPictures.h"

using namespace ActionDialogLayout;

namespace
{
// The order matters: a name's position plus one is the stored kind, so "Squares" is 1 and "Shapes
// by Luminance" is 10. ShowControlsForKind depends on these numbers too.
const char* const kPrimitiveNames[] = {"Squares",         "Circles",      "Horizontal Lines", "Vertical Lines",
                                       "Slash Lines",     "Backslash Lines", "Plus Crosses",  "X Crosses",
                                       "-",               "Shapes by Luminance"};

void RegisterTemplate()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    using D = CKeroviaExportFFDialog;
    const int16_t cx = 380, cy = 176;
    // This button opens the radio group and the overlap button must follow it directly, because
    // the exchange stores the position in the group as the overlap value, 0 or 1.
    DLGITEMDEF editable{DlgItemKind::RadioButton, D::kIdEditable, "Pixels are &editable in Vectorion with Pixel tool",
                        10, 112, 240, 10, 0};
    editable.style = WS_GROUP | WS_TABSTOP;
    RegisterDialogTemplate(DLGTEMPLATEDEF{
        D::kTemplateId,
        "Outline Pixelfont Export",
        cx,
        cy,
        {Label("Target font &size:", 10, 12, 70),
         {DlgItemKind::ComboDropDown, D::kIdTargetSize, "", 85, 10, 50, 80, 0, CBS_DROPDOWN | WS_VSCROLL | WS_TABSTOP},
         Label("Source PPM:", 145, 12, 50), Label("", 195, 12, 40, D::kIdSourcePPM),
         Label("Pi&xel primitives:", 10, 30, 70), Combo(D::kIdPrimitive, 85, 28, 110),
         Label("Primitive &width:", 10, 48, 70, 1222), Edit(D::kIdWidth, 85, 46, 40), Label("%", 128, 48, 10, 1223),
         Label("&Horizontal scale:", 10, 66, 70, 1226), Edit(D::kIdHorizontal, 85, 64, 40),
         Label("%", 128, 66, 10, 1224),
         Label("&Vertical scale:", 10, 84, 70, 1228), Edit(D::kIdVertical, 85, 82, 40), Label("%", 128, 84, 10, 1227),
         Check(D::kIdLinked, "&Linked", 152, 74, 50),
         {DlgItemKind::Icon, D::kIdLinkedChain, "", 140, 68, 9, 22, 0},
         editable,
         {DlgItemKind::RadioButton, D::kIdOverlap, "&Overlap pixels (not editable)", 10, 126, 240, 10, 0},
         {DlgItemKind::Frame, D::kIdSample, "", 262, 10, 110, 110, DI_HIDDEN | DI_DISABLED},
         Button(D::kIdSampleZoomIn, "+", 290, 124, 14, 12),
         Button(D::kIdSampleZoomLabel, "100%", 305, 124, 26, 12),
         Button(D::kIdSampleZoomOut, "-", 332, 124, 14, 12),
         Check(kIdWholeFontCheck, "Export all glyphs of the &font", 10, int16_t(cy - 22), 120),
         {DlgItemKind::DefButton, IDOK, "Export", int16_t(cx - 112), int16_t(cy - 22), 50, 14, 0},
         Button(IDCANCEL, "Cancel", int16_t(cx - 57), int16_t(cy - 22), 50, 14)}});
}

int RunExportFFDialog(const SActionDialogRequest& request)
{
    // The constructor that takes an action must not get null, so a request without one is turned
    // away first.
    if (!request.fontAction)
        return kNoActionDialog;
    CKeroviaExportFFDialog dialog(request.fontAction, nullptr);
    return dialog.DoModal() == IDOK ? kIdOk : kIdCancel;
}
} // namespace

CKeroviaExportFFDialog::CKeroviaExportFFDialog(CFontAction* action, CWnd* parent)
    : CSampledActionDialog<CSimpleWholeFontDialog>(kTemplateId, parent), m_sourcePixels(0)
{
    RegisterTemplate();
    SetAction(action);
    // Read only after SetAction, since the sample font belongs to the action; without a sample
    // font the source size is 0.
    m_sourcePixels = m_sampleFont ? m_sampleFont->GetDimensions().GetPixelSize(false) : 0;
}

CKeroviaExportFFDialog::CKeroviaExportFFDialog(CWnd* parent, int32_t sourcePixels)
    : CSampledActionDialog<CSimpleWholeFontDialog>(kTemplateId, parent), m_sourcePixels(sourcePixels)
{
    RegisterTemplate();
}

// m_sample is declared after m_sampleWnd, so the default order would destroy the glyph first while
// the window still had its raw pointer.
CKeroviaExportFFDialog::~CKeroviaExportFFDialog()
{
    // The window goes before the glyph it shows.
    m_sampleWnd.reset();
}

void CKeroviaExportFFDialog::Install()
{
    RegisterTemplate();
    RegisterActionDialog("CKeroviaExportFFDialog", &RunExportFFDialog);
}

bool CKeroviaExportFFDialog::OnInitDialog()
{
    // The lists are filled before the base class's OnInitDialog, which loads the settings into the
    // controls: a kind can be selected only once its entry exists.
    if (auto* sizes = dynamic_cast<CComboBox*>(GetDlgItem(kIdTargetSize)))
        for (const char* s : {"8", "10", "12"})
            sizes->AddString(s);
    if (auto* kinds = dynamic_cast<CComboBox*>(GetDlgItem(kIdPrimitive)))
        for (const char* name : kPrimitiveNames)
            kinds->AddString(name);
    SetDlgItemText(kIdSourcePPM, std::to_string(m_sourcePixels));
    SetControlPicture(this, kIdLinkedChain, kLinkedChainPicture);
    m_sampleWnd = CSampleGlyphWnd::CreateOver(*this, kIdSample, kIdSampleZoomIn, kIdSampleZoomOut);
    // Loading the controls raises change notifications; the flag keeps them from counting as edits
    // by the user.
    m_updating = true;
    CSampledActionDialog<CSimpleWholeFontDialog>::OnInitDialog();
    m_updating = false;
    // Needs the selection that the base class has just loaded, as it reads the kind from the combo
    // box.
    ShowControlsForKind();
    UpdatePreview();
    return true;
}

void CKeroviaExportFFDialog::UpdatePreview()
{
    SPixelFontExportSettings& s = PixelFontExportSettings();
    // Kept to notice whether the limits below changed a value, in which case the controls must be
    // rewritten.
    const SPixelFontExportSettings before = s;
    s.width = std::clamp(s.width, 0, 10000);
    s.horizontalScale = std::clamp(s.horizontalScale, 0, 1000);
    s.verticalScale = std::clamp(s.verticalScale, 0, 1000);
    // The data exchange clamped typed values already: the controls show them.
    const bool shownClamped = GetSafeHwnd() && ((GetDlgItem(kIdWidth) && GetDlgItemText(kIdWidth) != std::to_string(s.width)) ||
                                                GetDlgItemText(kIdHorizontal) != std::to_string(s.horizontalScale) ||
                                                GetDlgItemText(kIdVertical) != std::to_string(s.verticalScale));
    // Rewrites the controls only when needed. If 1200 is typed as a scale, the exchange has
    // already stored 1000, so the settings look unchanged and only the text comparison finds the
    // difference.
    if (s.width != before.width || s.horizontalScale != before.horizontalScale ||
        s.verticalScale != before.verticalScale || shownClamped)
        Exchange(FALSE);
    std::unique_ptr<GLYPH> sample;
    try
    {
        if (m_fontAction)
            m_fontAction->GetSampleGlyph(m_sampleFont, m_sampleGlyph);
        if (m_sampleFont && m_sampleGlyph)
        {
            // Limited again because the settings may not have passed through the exchange; a size
            // of 0 would divide by zero below.
            const int32_t size = std::clamp(s.targetSize, 1, 2048);
            // The outline em is 1000 units, so this is one target pixel in units: size 8 gives
            // 125, size 12 gives 83.
            const int32_t step = RoundHalfDownToInt(1000.0 / size);
            // Source pixels per target pixel: a 16-pixel font exported at size 8 gives 2.0.
            const double ratio = static_cast<double>(m_sampleFont->GetDimensions().GetPixelSize(false)) / size;
            CPixMap work;
            m_sampleFont->SetupPixMap(work);
            sample.reset(BuildPixelGlyph(work, *m_sampleGlyph, s.kind, s.overlap ? 3 : 0, s.horizontalScale,
                                         s.verticalScale, step, ratio, 0.0, s.width, s.overlap));
        }
    }
    catch (...)
    {
        // A failed sample shows the empty glyph.
        sample.reset();
    }
    // Also reached without a sample font or glyph, so the window and GetSample() get a real, empty
    // glyph instead of null.
    if (!sample)
        sample = std::make_unique<GLYPH>(1);
    if (m_sampleWnd)
    {
        // The window must switch to the new glyph before m_sample takes it over below, because
        // that assignment destroys the glyph shown until now.
        m_sampleWnd->SetGlyph(sample.get(), 1000);
        SetDlgItemText(kIdSampleZoomLabel, m_sampleWnd->FormatScalePercent());
    }
    m_sample = std::move(sample);
}

bool CKeroviaExportFFDialog::OnControlCommand(UINT id, UINT code)
{
    (void)id;
    // The id is not looked at: a change in any control counts, unless the code itself is writing
    // to the controls.
    if (!m_updating && (code == EN_CHANGE || code == CBN_SELCHANGE || code == CBN_EDITCHANGE || code == BN_CLICKED))
        NoteChange();
    return false;
}

void CKeroviaExportFFDialog::DoDataExchange(CDataExchange* pDX)
{
    CSampledActionDialog<CSimpleWholeFontDialog>::DoDataExchange(pDX);
    SPixelFontExportSettings& s = PixelFontExportSettings();
    // The settings are copied to locals because the combo box counts kinds from 0 and the settings
    // from 1, and because typed values must be limited before they are stored.
    int size = s.targetSize, kind = s.kind - 1, width = s.width, h = s.horizontalScale, v = s.verticalScale;
    int linked = s.linked, overlap = s.overlap;
    DDX_Text(pDX, kIdTargetSize, size);
    DDX_CBIndex(pDX, kIdPrimitive, kind);
    DDX_Text(pDX, kIdWidth, width);
    DDX_Text(pDX, kIdHorizontal, h);
    DDX_Text(pDX, kIdVertical, v);
    DDX_Check(pDX, kIdLinked, linked);
    DDX_Radio(pDX, kIdEditable, overlap);
    if (!pDX->m_bSaveAndValidate)
        return;
    s.targetSize = std::clamp(size, 1, 2048);
    // With nothing selected the index is -1, which becomes 0 here and is raised to kind 1.
    s.kind = std::clamp(kind + 1, 1, 10);
    s.width = std::clamp(width, 0, 10000);
    s.horizontalScale = std::clamp(h, 0, 1000);
    s.verticalScale = std::clamp(v, 0, 1000);
    s.linked = linked;
    // Position 1 means overlapping pixels; the editable button, or no button at all, gives 0.
    s.overlap = overlap == 1 ? 1 : 0;
}

void CKeroviaExportFFDialog::ShowControlsForKind()
{
    auto* kinds = dynamic_cast<CComboBox*>(GetDlgItem(kIdPrimitive));
    // Reads the combo box and not the settings: when called from WindowProc, the new selection has
    // not been exchanged yet.
    const int kind = kinds ? kinds->GetCurSel() + 1 : PixelFontExportSettings().kind;
    for (UINT id : {1222u, 1223u, kIdWidth})
        if (CWnd* w = GetDlgItem(id))
            w->ShowWindow(kind >= 3 && kind <= 9 ? SW_SHOW : SW_HIDE);
    for (UINT id : {kIdHorizontal, 1226u, 1224u, kIdVertical, 1228u, 1227u, kIdLinkedChain, kIdLinked})
        if (CWnd* w = GetDlgItem(id))
        {
            // Kind 10 has no use for the scales. Their controls are both hidden and disabled, and
            // choosing another kind undoes both.
            w->ShowWindow(kind != 10 ? SW_SHOW : SW_HIDE);
            w->EnableWindow(kind != 10);
        }
}

LRESULT CKeroviaExportFFDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND && m_sampleWnd)
    {
        const UINT id = LOWORD(wParam), code = HIWORD(wParam);
        // The zoom buttons are dealt with before the base class sees them, since zooming changes
        // no setting. A quick second click arrives as a double click and must zoom as well; the
        // percentage button fits the glyph to the window.
        if ((code == BN_CLICKED || code == BN_DOUBLECLICKED) &&
            (id == kIdSampleZoomIn || id == kIdSampleZoomOut || id == kIdSampleZoomLabel))
        {
            if (id == kIdSampleZoomIn)
                m_sampleWnd->ZoomIn();
            else if (id == kIdSampleZoomOut)
                m_sampleWnd->ZoomOut();
            else
                m_sampleWnd->Fit();
            SetDlgItemText(kIdSampleZoomLabel, m_sampleWnd->FormatScalePercent());
            return 1;
        }
    }
    if (message == WM_COMMAND && !m_updating)
    {
        const UINT id = LOWORD(wParam), code = HIWORD(wParam);
        if (id == kIdPrimitive && code == CBN_SELCHANGE)
            ShowControlsForKind();
        // "Linked" keeps the two scales equal.
        if ((id == kIdHorizontal || id == kIdVertical) && code == EN_CHANGE && IsDlgButtonChecked(kIdLinked))
        {
            // Setting the other field raises its own EN_CHANGE, which would come back here and
            // copy the text the other way. Typing 80 into the horizontal scale just writes 80 into
            // the vertical one.
            m_updating = true;
            SetDlgItemText(id == kIdHorizontal ? kIdVertical : kIdHorizontal, GetDlgItemText(id));
            m_updating = false;
        }
        // Ticking the box makes the horizontal scale win: 120 and 90 become 120 and 120.
        if (id == kIdLinked && code == BN_CLICKED && IsDlgButtonChecked(kIdLinked))
        {
            m_updating = true;
            SetDlgItemText(kIdVertical, GetDlgItemText(kIdHorizontal));
            m_updating = false;
        }
    }
    // The message goes on only after the linked scale is copied, so the base class's handling
    // finds both fields already equal.
    return CSampledActionDialog<CSimpleWholeFontDialog>::WindowProc(message, wParam, lParam);
}
