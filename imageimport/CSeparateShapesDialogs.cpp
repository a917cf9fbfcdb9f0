/*
 * Runs the dialogs that edit the Autosplit options: a full one with a threshold preview, a short
 * one without, and one for smart split that both open through HandleMethodCommand. Each loads a
 * copy into m_values, exchanges it with its controls in DoDataExchange, and stores its edits over
 * a fresh load, so that settings edited elsewhere survive. The full dialog stores while it is
 * still open, because the preview reads the stored options, and puts a snapshot back on cancel.
 * The constructors register the templates, which must exist before a dialog is shown.
 */
#include "imageimport/CSeparateShapesDialogs.h"

#include <algorithm>

#include <QFont>
#include <QWidget>

#include "app/SAppOptions.h"
#include "fontviews/CActionDialogs.h"
#include "platform/CComboBox.h"
#include "platform/CDataExchange.h"
#include "platform/ControlNotify.h"
#include "ui/controls/DialogUtilities.h"

using namespace ActionDialogLayout;

namespace
{
// The stored method number is the position in this list plus one, so "Book smart" at index 3 is
// stored as 4. Reordering the texts changes what stored options mean, and the count given to
// FillCombo must match the length.
const char* const kMethods[] = {"Table with borders", "Table without borders", "Book simple", "Book smart"};
// Numbered from one in the options too: "Color" at index 2 is stored as mode 3.
const char* const kThresholdModes[] = {"Luminosity", "Opacity", "Color"};

void FillCombo(CDialog& d, UINT id, const char* const* texts, int count)
{
    // The cast gives null for a missing control as well as for one of another class, and either is
    // passed over.
    if (auto* combo = dynamic_cast<CComboBox*>(d.GetDlgItem(id))) {
        // Emptied first, so that a second filling does not double the entries.
        combo->ResetContent();
        for (int i = 0; i < count; ++i)
            combo->AddString(texts[i]);
    }
}

void Enable(CDialog& d, UINT id, bool on)
{
    if (CWnd* w = d.GetDlgItem(id))
        w->EnableWindow(on ? TRUE : FALSE);
}

// Changes the weight on a copy of the label's own font, which keeps its family and size.
void MakeBold(CDialog& d, UINT id)
{
    if (QWidget* label = d.GetDlgItemWidget(id)) {
        QFont bold = label->font();
        bold.setWeight(QFont::Bold);
        label->setFont(bold);
    }
}

// The algorithm, spot and baseline controls both separation dialogs share.
void ExchangeMethod(CDataExchange* pDX, AutosplitOptions& v)
{
    // The combo box counts from 0 and the options from 1. With nothing selected the index comes
    // back as -1, and the test below then keeps the old method instead of storing 0.
    int method = v.method - 1;
    DDX_CBIndex(pDX, kIdSepMethod, method);
    if (pDX->m_bSaveAndValidate && method >= 0)
        v.method = method + 1;
    DDX_Check(pDX, kIdSepSkipSpots, v.skipNoise);
    DDX_TextInt(pDX, kIdSepSpotSize, v.noiseArea);
    DDX_Check(pDX, kIdSepBaselines, v.createBaselines);
}

// Stores the values the separation dialogs edit; the smart-split ones stay.
void StoreDialogValues(const AutosplitOptions& v, bool threshold)
{
    // Starts from the current options, not from v, because the options dialog may have stored new
    // smart-split values since v was loaded; writing v whole would undo them.
    AutosplitOptions stored = LoadAutosplitOptions();
    // The 1-bit dialog passes false: it has no threshold controls, so the stored threshold, mode,
    // colour and inversion stay for the next colour or grey image.
    if (threshold) {
        stored.threshold = v.threshold;
        stored.thresholdMode = v.thresholdMode;
        stored.thresholdColor = v.thresholdColor;
        stored.adjustScale = v.adjustScale;
    }
    stored.method = v.method;
    stored.skipNoise = v.skipNoise;
    stored.noiseArea = v.noiseArea;
    stored.createBaselines = v.createBaselines;
    StoreAutosplitOptions(stored);
}

// WM_COMMAND carries the control's number in the low word and the notification code in the high
// word. A new selection (code 1) in the method list (1244, hex 4DC) arrives as hex 000104DC.
bool IsCommand(UINT message, WPARAM wParam, UINT id, UINT code)
{
    return message == WM_COMMAND && LOWORD(wParam) == id && HIWORD(wParam) == code;
}

// A change of algorithm (only "Book smart" has more options) and the "More
// options..." button, alike in both separation dialogs; true when handled.
bool HandleMethodCommand(CDialog& d, UINT message, WPARAM wParam, const AutosplitOptions& v)
{
    if (IsCommand(message, wParam, kIdSepMethod, CBN_SELCHANGE)) {
        // v refers to the m_values of d, so this exchange also refreshes v.method, and the test on
        // the next line sees the new choice. Passing a copy of the values would break that.
        d.UpdateData(TRUE);
        Enable(d, kIdSepMoreOptions, v.method == kSeparateBookSmart);
        return true;
    }
    if (IsCommand(message, wParam, kIdSepMoreOptions, BN_CLICKED)) {
        // Stores its own values on OK, so there is no result to take over here; StoreDialogValues
        // later keeps them by loading afresh.
        CSeparateShapesOptionsDialog options;
        options.DoModal();
        return true;
    }
    return false;
}
} // namespace

// Without current program options the result holds the defaults of AutosplitOptions.
AutosplitOptions LoadAutosplitOptions()
{
    AutosplitOptions v;
    if (const SAppOptions* o = SAppOptions::Current()) {
        const auto& a = o->AutosplitOptions;
        v.smartSplit = a.SmartSplit;
        v.skipNoise = a.SkipNoise;
        v.noiseArea = a.NoiseArea;
        v.mergeCells = a.MergeCells;
        v.intersectionArea = a.IntersectionArea;
        v.mergeUnderlaying = a.MergeUnderlaying;
        v.underlayingArea = a.UnderlayingArea;
        v.createBaselines = a.CreateBaselines;
        v.method = a.AutosplitMethod;
        v.threshold = a.AutosplitThreshold;
        v.thresholdMode = a.AutosplitThrMode;
        // The options keep the colour as a signed number and the dialogs as an unsigned one; the
        // casts here and in StoreAutosplitOptions carry the same 32 bits, so a stored -1 is
        // 4294967295 here.
        v.thresholdColor = uint32_t(a.AutosplitThrColor);
        v.adjustScale = a.AdjustScale;
    }
    return v;
}

// Writes every field, so a caller that edits only some must start from LoadAutosplitOptions.
// Without current program options the call does nothing.
void StoreAutosplitOptions(const AutosplitOptions& v)
{
    SAppOptions* o = SAppOptions::Current();
    if (!o)
        return;
    auto& a = o->AutosplitOptions;
    a.SmartSplit = v.smartSplit;
    a.SkipNoise = v.skipNoise;
    a.NoiseArea = v.noiseArea;
    a.MergeCells = v.mergeCells;
    a.IntersectionArea = v.intersectionArea;
    a.MergeUnderlaying = v.mergeUnderlaying;
    a.UnderlayingArea = v.underlayingArea;
    a.CreateBaselines = v.createBaselines;
    a.AutosplitMethod = v.method;
    a.AutosplitThreshold = v.threshold;
    a.AutosplitThrMode = v.thresholdMode;
    a.AutosplitThrColor = int32_t(v.thresholdColor);
    a.AdjustScale = v.adjustScale;
}

// ---------------------------------------------------------------- the full dialog

CSeparateShapesDialog::CSeparateShapesDialog(CImageAction* action, CWnd* parent)
    : CWholeFontDialog(action, kSeparateShapesTemplate, TRUE, parent)
{
    // The base constructor has already run and was given only the template's number; the template
    // itself is registered here, ahead of showing the dialog.
    RegisterSeparateShapesTemplates();
    m_values = LoadAutosplitOptions();
    m_editValue = m_values.threshold;
}

void CSeparateShapesDialog::DoDataExchange(CDataExchange* pDX)
{
    CWholeFontDialog::DoDataExchange(pDX);
    // Same shift by one as for the method: mode 3 selects index 2, and an index of -1 leaves the
    // mode as it was.
    int mode = m_values.thresholdMode - 1;
    DDX_CBIndex(pDX, kIdSepThresholdBy, mode);
    if (pDX->m_bSaveAndValidate && mode >= 0)
        m_values.thresholdMode = mode + 1;
    DDX_Control(pDX, kIdSepSlider, m_slider);
    DDX_Slider(pDX, kIdSepSlider, m_values.threshold);
    // The edit has a variable of its own because it may differ from the slider while the user
    // types; WindowProc brings the two together.
    DDX_TextInt(pDX, kIdSepThreshold, m_editValue);
    DDX_Check(pDX, kIdSepInverted, m_values.adjustScale);
    ExchangeMethod(pDX, m_values);
    DDX_Control(pDX, kIdSepColor, m_color);
    DDX_Control(pDX, kIdSepPicker, m_picker);
}

// Filling the controls can send the same notifications as user input. The counter makes WindowProc
// leave them to the base class, which prevents a half-filled dialog from being read back. It is a
// counter, not a flag, so nested updates work.
void CSeparateShapesDialog::Write()
{
    ++m_updating;
    UpdateData(FALSE);
    --m_updating;
}

// Goes by m_values and not by the combo box, so the values must be read from the controls before
// the call.
void CSeparateShapesDialog::ShowColorControls()
{
    for (UINT id : {kIdSepColor, kIdSepPicker})
        if (CWnd* w = GetDlgItem(id))
            w->ShowWindow(m_values.thresholdMode == kThresholdColor ? SW_SHOW : SW_HIDE);
}

bool CSeparateShapesDialog::OnInitDialog()
{
    // The lists are filled before the base class sets up the dialog, so that an index written to a
    // combo box finds its entry.
    FillCombo(*this, kIdSepThresholdBy, kThresholdModes, 3);
    FillCombo(*this, kIdSepMethod, kMethods, 4);
    m_editValue = m_values.threshold;
    // Taken before any edit can be stored; OnCancel writes this snapshot back.
    m_saved = LoadAutosplitOptions();
    CWholeFontDialog::OnInitDialog();
    // The range needs the slider attached by DDX_Control, and Write below must follow it so that
    // the position is set on the scale of 0 to 100.
    m_slider.SetRange(0, 100, TRUE);
    m_slider.SetTicFreq(1);
    m_color.EnableOtherButton("Other...");
    m_color.SetColor(COLORREF(m_values.thresholdColor));
    // The picker delivers its colour into m_color, from where the kIdSepColor branch of WindowProc
    // reads it.
    m_picker.SetColorSource(&m_color);
    Write();
    Enable(*this, kIdSepMoreOptions, m_values.method == kSeparateBookSmart);
    ShowColorControls();
    MakeBold(*this, kIdSepMaskLabel);
    MakeBold(*this, kIdSepAlgorithmLabel);
    // Set last: until now WindowProc hands messages to the base class, so the set-up above stores
    // nothing.
    m_controlsReady = true;
    return true;
}

void CSeparateShapesDialog::ParametersChanged()
{
    if (!UpdateData(TRUE))
        return;
    // Stored before NoteChange, because the action's preview takes its parameters from the stored
    // options and not from this dialog.
    StoreDialogValues(m_values, true);
    NoteChange();
}

LRESULT CSeparateShapesDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (m_controlsReady && !m_updating) {
        if (message == WM_HSCROLL) {
            // Reads the slider into m_values.threshold, but also the old text into m_editValue.
            // The next line replaces that text value, and Write shows the new number in the edit.
            UpdateData(TRUE);
            m_editValue = m_values.threshold;
            Write();
            ParametersChanged();
            return 0;
        }
        if (IsCommand(message, wParam, kIdSepThreshold, EN_CHANGE)) {
            UpdateData(TRUE);
            // The exchange above has just set the threshold from the slider, so the typed number
            // must replace it afterwards. Typing 150 gives a threshold of 100 and moves the slider
            // to 100, while the edit still shows 150.
            m_values.threshold = std::clamp(m_editValue, 0, 100);
            // The slider follows; the edit keeps what was typed.
            ++m_updating;
            // Needed before the next UpdateData, which would otherwise bring the slider's old
            // position back into the threshold.
            m_slider.SetPos(m_values.threshold);
            --m_updating;
            StoreDialogValues(m_values, true);
            NoteChange();
            return 1;
        }
        if (IsCommand(message, wParam, kIdSepThresholdBy, CBN_SELCHANGE)) {
            // Comes first, since it reads the new mode that ShowColorControls then tests.
            ParametersChanged();
            ShowColorControls();
            return 1;
        }
        if (HandleMethodCommand(*this, message, wParam, m_values))
            return 1;
        // The check box for baselines is not among these: the preview does not use it, and OnOK
        // reads it with the rest.
        if (IsCommand(message, wParam, kIdSepInverted, BN_CLICKED) ||
            IsCommand(message, wParam, kIdSepSkipSpots, BN_CLICKED) ||
            IsCommand(message, wParam, kIdSepSpotSize, EN_CHANGE)) {
            ParametersChanged();
            return 1;
        }
        if (IsCommand(message, wParam, kIdSepColor, BN_CLICKED)) {
            UpdateData(TRUE);
            // The data exchange attaches the colour button but does not transfer its colour, so it
            // is fetched by hand before the values are stored.
            m_values.thresholdColor = uint32_t(m_color.GetColor());
            Write();
            ParametersChanged();
            return 1;
        }
    }
    return CWholeFontDialog::WindowProc(message, wParam, lParam);
}

void CSeparateShapesDialog::OnOK()
{
    // When the exchange fails the dialog stays open and nothing is stored.
    if (!UpdateData(TRUE))
        return;
    StoreDialogValues(m_values, true);
    EndDialog(IDOK);
}

void CSeparateShapesDialog::OnCancel()
{
    // Also undoes what the options dialog changed.
    StoreAutosplitOptions(m_saved);
    CWholeFontDialog::OnCancel();
}

// ---------------------------------------------------------------- the 1-bit dialog

CSeparateShapesDialogBW::CSeparateShapesDialogBW() : CDialog(kSeparateShapesBWTemplate, nullptr)
{
    RegisterSeparateShapesTemplates();
    m_values = LoadAutosplitOptions();
    // A negative spot size in the options is shown as 0.
    if (m_values.noiseArea < 0)
        m_values.noiseArea = 0;
}

void CSeparateShapesDialogBW::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    ExchangeMethod(pDX, m_values);
}

bool CSeparateShapesDialogBW::OnInitDialog()
{
    FillCombo(*this, kIdSepMethod, kMethods, 4);
    CDialog::OnInitDialog();
    // Reads the controls back, so that m_values agrees with what they show before the button's
    // state is derived from it.
    UpdateData(TRUE);
    Enable(*this, kIdSepMoreOptions, m_values.method == kSeparateBookSmart);
    MakeBold(*this, kIdSepAlgorithmLabel);
    m_ready = true;
    return true;
}

LRESULT CSeparateShapesDialogBW::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (m_ready && HandleMethodCommand(*this, message, wParam, m_values))
        return 1;
    return CDialog::WindowProc(message, wParam, lParam);
}

void CSeparateShapesDialogBW::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    // This dialog has no preview, so its own values are stored only here.
    StoreDialogValues(m_values, false);
    EndDialog(IDOK);
}

// ---------------------------------------------------------------- smart-split options

CSeparateShapesOptionsDialog::CSeparateShapesOptionsDialog() : CDialog(kSeparateShapesOptionsTemplate, nullptr)
{
    RegisterSeparateShapesTemplates();
    m_values = LoadAutosplitOptions();
}

void CSeparateShapesOptionsDialog::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Check(pDX, kIdSepSmartSplit, m_values.smartSplit);
    DDX_Check(pDX, kIdSepMergeCells, m_values.mergeCells);
    DDX_TextInt(pDX, kIdSepIntersection, m_values.intersectionArea);
    DDX_Check(pDX, kIdSepMergeStacked, m_values.mergeUnderlaying);
    DDX_TextInt(pDX, kIdSepUnderlaying, m_values.underlayingArea);
}

void CSeparateShapesOptionsDialog::EnableGroups()
{
    // Smart split governs both groups, and each group's check box governs its own number and
    // labels. With smart split on and merging of overlapping cells off, that box stays usable but
    // its percentage is disabled.
    const bool smart = m_values.smartSplit != 0;
    Enable(*this, kIdSepMergeCells, smart);
    Enable(*this, kIdSepMergeStacked, smart);
    for (UINT id : {kIdSepMergeLabel, kIdSepIntersection, kIdSepMergePercent})
        Enable(*this, id, smart && m_values.mergeCells);
    for (UINT id : {kIdSepStackedLabel, kIdSepUnderlaying, kIdSepStackedPercent})
        Enable(*this, id, smart && m_values.mergeUnderlaying);
}

bool CSeparateShapesOptionsDialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    EnableGroups();
    m_ready = true;
    return true;
}

LRESULT CSeparateShapesOptionsDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // kIdSepSmartSplit and kIdSepMoreOptions are the same number, 1175. That works because they
    // belong to different dialogs; the two controls must not meet in one template.
    if (m_ready && (IsCommand(message, wParam, kIdSepSmartSplit, BN_CLICKED) ||
                    IsCommand(message, wParam, kIdSepMergeCells, BN_CLICKED) ||
                    IsCommand(message, wParam, kIdSepMergeStacked, BN_CLICKED))) {
        // EnableGroups looks at m_values, so the clicked state has to be read first.
        UpdateData(TRUE);
        EnableGroups();
        return 1;
    }
    return CDialog::WindowProc(message, wParam, lParam);
}

void CSeparateShapesOptionsDialog::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    // Only the five smart-split fields are replaced; the method, threshold and spot settings stay
    // as the calling dialog last stored them.
    AutosplitOptions stored = LoadAutosplitOptions();
    stored.smartSplit = m_values.smartSplit;
    stored.mergeCells = m_values.mergeCells;
    stored.intersectionArea = m_values.intersectionArea;
    stored.mergeUnderlaying = m_values.mergeUnderlaying;
    stored.underlayingArea = m_values.underlayingArea;
    StoreAutosplitOptions(stored);
    EndDialog(IDOK);
}

void RegisterSeparateShapesTemplates()
{
    // The constructors call this each time, and the flag lets only the first call register the
    // templates.
    static bool done = false;
    if (done)
        return;
    done = true;
    const DLGITEMDEF ok{DlgItemKind::DefButton, IDOK, "OK", 200, 8, 50, 14, 0};
    const DLGITEMDEF cancel = Button(IDCANCEL, "Cancel", 200, 26, 50, 14);
    // The own controls right of the preview, in the frame of the preview dialogs.
    DLGTEMPLATEDEF full = Frame(
        kSeparateShapesTemplate, "Separate Shapes",
        {Label("Separation mask:", 133, 8, 120, kIdSepMaskLabel), Label("&Threshold by:", 141, 24, 60, 1395),
         ActionDialogLayout::Combo(kIdSepThresholdBy, 205, 22, 80), Button(kIdSepColor, "", 289, 22, 16, 12),
         Button(kIdSepPicker, "", 307, 22, 16, 12),
         Slider(kIdSepSlider, 141, 40, 140), Edit(kIdSepThreshold, 285, 40, 30),
         Check(kIdSepInverted, "&Inverted mode", 141, 58, 120),
         Label("Separation &algorithm:", 133, 78, 120, kIdSepAlgorithmLabel),
         ActionDialogLayout::Combo(kIdSepMethod, 141, 92, 120),
         Check(kIdSepSkipSpots, "&Skip spots that are less than", 141, 110, 110), Edit(kIdSepSpotSize, 253, 109, 30),
         Label("pixels", 287, 111, 30), Check(kIdSepBaselines, "A&utomatically detect global baselines", 141, 128, 170),
         Button(kIdSepMoreOptions, "&More options...", 141, 146, 70, 14)},
        false, 330, 196);
    // Frame contributes items beyond the list above, such as the whole-font check box; their texts
    // are changed here, before the template is registered.
    for (DLGITEMDEF& item : full.items) {
        if (item.id == kIdWholeFontCheck)
            item.text = "Apply to whole &font";
        // Signs that the preview's set-up replaces by its pictures.
        if (item.id == kIdZoomOut)
            item.text = "+";
        if (item.id == kIdZoomIn)
            item.text = "-";
    }
    RegisterDialogTemplate(full);
    RegisterDialogTemplate(DLGTEMPLATEDEF{
        kSeparateShapesBWTemplate, "Separate Shapes", 258, 110,
        {Label("Separation &algorithm:", 8, 8, 120, kIdSepAlgorithmLabel),
         ActionDialogLayout::Combo(kIdSepMethod, 16, 22, 120),
         Check(kIdSepSkipSpots, "&Skip spots that are less than", 16, 40, 110), Edit(kIdSepSpotSize, 128, 39, 30),
         Label("pixels", 162, 41, 30), Check(kIdSepBaselines, "A&utomatically detect global baselines", 16, 58, 170),
         Button(kIdSepMoreOptions, "More &options...", 16, 78, 70, 14), ok, cancel}});
    RegisterDialogTemplate(DLGTEMPLATEDEF{
        kSeparateShapesOptionsTemplate, "Separate Shapes Options", 258, 110,
        {Check(kIdSepSmartSplit, "Activate &Smart Split feature", 8, 8, 180),
         Check(kIdSepMergeCells, "A&utomatically merge overlapping cells", 16, 24, 180),
         Label("Merge &only if overlapping area is greater than", 24, 40, 150, kIdSepMergeLabel),
         Edit(kIdSepIntersection, 24, 52, 30), Label("%", 58, 54, 10, kIdSepMergePercent),
         Check(kIdSepMergeStacked, "Automatically merge stac&ked cells", 16, 68, 180),
         Label("Only if &length of common projection is greater than", 24, 84, 170, kIdSepStackedLabel),
         Edit(kIdSepUnderlaying, 24, 96, 30), Label("%", 58, 98, 10, kIdSepStackedPercent), ok, cancel}});
}
