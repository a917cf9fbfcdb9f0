/*
 * Implements the parameter dialogs of the filters, which edit global filter settings in place. A
 * table row ties a slider and an edit to one global value; the common base class keeps the three
 * in step, notes changes and puts the old values back on request. Dialogs with combo boxes,
 * colours or checks add their own exchange and command handling and pass the rest down to the
 * base. Control ids are the link between the value tables, the handlers and the templates at the
 * end, so a changed id must be changed in each of them.
 */
#include "fontviews/CFilterDialogs.h"

#include <algorithm>
#include <utility>

#include "fontdoc/ActionParameters.h"
#include "platform/FileDialogs.h"
#include "platform/CDataExchange.h"
#include "ui/controls/ControlPictures.h"
#include "ui/controls/DialogUtilities.h"

using namespace ActionDialogLayout;

namespace
{
int32_t Clamp(int32_t v, int32_t lo, int32_t hi) { return std::min(std::max(v, lo), hi); }

// The byte order red, green, blue is the same one the colour button handler uses when it stores a
// choice.
COLORREF SpecColor(const ThresholdSettings& spec) { return RGB(spec.color[0], spec.color[1], spec.color[2]); }

std::vector<SFilterValueDef> ContrastValues()
{
    // A row holds the slider id, the edit id, the address of the value, the slider's range and
    // then the range that typed values are clamped to.
    return {{1320, 1374, &gBrightness, -100, 100, -100, 100},
            {1322, 1375, &gContrast, -100, 100, -100, 100},
            {1324, 1376, &gTransparency, -100, 100, -100, 100}};
}
std::vector<SFilterValueDef> AdjustValues()
{
    return {{1270, 1386, &gHue, -100, 100, -100, 100},
            {1268, 1387, &gSaturation, -100, 100, -100, 100},
            {1316, 1319, &gLightness, -100, 100, -100, 100}};
}
std::vector<SFilterValueDef> EmbossValues()
{
    return {{1326, 1380, &gEmbossAngle, 0, 360, 0, 360},
            {1328, 1381, &gEmbossHeight, 1, 5, 1, 5},
            {1330, 1382, &gEmbossAmount, 0, 100, 0, 100}};
}
std::vector<SFilterValueDef> One(UINT slider, UINT edit, int32_t* value, int32_t lo, int32_t hi, int32_t clampLo,
                                 int32_t clampHi)
{
    return {{slider, edit, value, lo, hi, clampLo, clampHi}};
}
std::vector<SFilterValueDef> ThresholdValues() { return One(1332, 1389, &gThresholdSpec.level, 0, 100, 0, 100); }
std::vector<SFilterValueDef> SquareValues()
{
    return {{1345, 1392, &gReduceNoiseThreshold, 0, 100, 0, 100}, {1343, 1314, &gReduceNoiseArea, 1, 1000, 1, 1000}};
}
} // namespace

// ---- CSliderFilterDialog ----

CSliderFilterDialog::CSliderFilterDialog(CFontAction* action, UINT templateId, std::vector<SFilterValueDef> values)
    : CWholeFontDialog(action, templateId, TRUE, nullptr)
{
    // The base constructor has only been given the template id; Init registers the templates
    // themselves, so they exist before the dialog can be shown.
    Init(std::move(values));
}

CSliderFilterDialog::CSliderFilterDialog(CImageAction* action, UINT templateId, std::vector<SFilterValueDef> values)
    : CWholeFontDialog(action, templateId, TRUE, nullptr)
{
    Init(std::move(values));
}

void CSliderFilterDialog::Init(std::vector<SFilterValueDef> values)
{
    RegisterFilterDialogTemplates();
    for (const SFilterValueDef& def : values) {
        // Items live on the heap because each holds a slider control that the data exchange binds
        // to a window; its address must not move when the vector grows.
        auto item = std::make_unique<Item>();
        item->def = def;
        item->editValue = *def.value;
        // saved is the value RestoreParameters goes back to, so it is taken once here and not
        // refreshed when the dialog opens.
        item->saved = *def.value;
        m_items.push_back(std::move(item));
    }
}

void CSliderFilterDialog::DoDataExchange(CDataExchange* pDX)
{
    CWholeFontDialog::DoDataExchange(pDX);
    for (auto& item : m_items) {
        // Sliders and edits are exchanged into different places: the slider into the global value,
        // the edit into editValue. After a read the two may differ, and the caller decides which
        // wins: the edit handler takes editValue, the scroll handler takes the global. A control
        // the template lacks is skipped.
        if (!GetDlgItem(item->def.slider))
            continue;
        DDX_Control(pDX, item->def.slider, item->slider);
        DDX_Slider(pDX, item->def.slider, *item->def.value);
    }
    for (auto& item : m_items)
        if (GetDlgItem(item->def.edit))
            DDX_TextInt(pDX, item->def.edit, item->editValue);
}

bool CSliderFilterDialog::OnInitDialog()
{
    // Refreshes the edit copies, since the globals may have changed after construction. These
    // copies also carry the values through the base call below.
    for (auto& item : m_items)
        item->editValue = *item->def.value;
    CWholeFontDialog::OnInitDialog();
    for (auto& item : m_items) {
        if (item->slider.GetSafeHwnd()) {
            item->slider.SetRange(item->def.sliderMin, item->def.sliderMax, TRUE);
            item->slider.SetTicFreq(1);
            item->slider.SetBitmaps();
        }
        // The first read ran while the sliders had their default range.
        *item->def.value = item->editValue;
    }
    // With ranges and values now in place, this write puts the sliders at their true positions.
    Exchange(FALSE);
    return true;
}

bool CSliderFilterDialog::OnControlCommand(UINT id, UINT code)
{
    if (code != EN_CHANGE)
        return false;
    for (auto& item : m_items) {
        if (item->def.edit != id)
            continue;
        // The read fills editValue with the typed number but also sets the global from the slider,
        // which still has its old position. The clamped edit value therefore replaces the global,
        // and the write back moves the slider and corrects the text. Typing 150 for brightness
        // gives 100 in the global, the slider and the edit.
        Exchange(TRUE);
        item->editValue = Clamp(item->editValue, item->def.clampMin, item->def.clampMax);
        *item->def.value = item->editValue;
        Exchange(FALSE);
        NoteChange();
        return true;
    }
    // Commands that belong to no item are reported as unhandled, so derived classes test their own
    // controls before calling this.
    return false;
}

bool CSliderFilterDialog::OnHScroll(HWND)
{
    if (m_items.empty())
        return false;
    // The sender is not looked at: the read takes the position of each slider, the edit copies
    // follow the globals, and the write updates the texts. Without the copy the edits would be
    // written back with their old numbers.
    Exchange(TRUE);
    for (auto& item : m_items)
        item->editValue = *item->def.value;
    Exchange(FALSE);
    NoteChange();
    return true;
}

void CSliderFilterDialog::RestoreParameters()
{
    // The base call comes first, then the slider values return to what they were at construction.
    // Derived classes need not register slider values with KeepOnCancel.
    CWholeFontDialog::RestoreParameters();
    for (auto& item : m_items)
        *item->def.value = item->saved;
}

// ---- the plain slider dialogs ----

#define PM_FILTER_DIALOG_BODY(Name, templateId, values)                                                          \
    Name::Name(CFontAction* action) : CSliderFilterDialog(action, templateId, values) {}                         \
    Name::Name(CImageAction* action) : CSliderFilterDialog(action, templateId, values) {}

// Each row defines the font and the image constructor of one dialog from its template id and value
// table. Control ids such as 1332 and 1389 recur because they need to be unique only within a
// template. Sharpen and Soften give their sliders 1 to 100 but clamp typed values to 0 to 100.
PM_FILTER_DIALOG_BODY(CContrastDialog, 293, ContrastValues())
PM_FILTER_DIALOG_BODY(CAdjustDialog, 292, AdjustValues())
PM_FILTER_DIALOG_BODY(CEmbossDialog, 295, EmbossValues())
PM_FILTER_DIALOG_BODY(CSmartBlurDialog, 298, One(1332, 1389, &gSmartBlurLevel, 1, 1000, 1, 1000))
PM_FILTER_DIALOG_BODY(CGaussianBlurDialog, 300, One(1335, 1385, &gGaussianRadius, 1, 200, 1, 200))
PM_FILTER_DIALOG_BODY(CSmartDeNoiseDialog, 299, One(1333, 1383, &gEnhanceLevel, 1, 1000, 1, 1000))
PM_FILTER_DIALOG_BODY(CMedianFilterDialog, 305, One(1332, 1389, &gMedianRadius, 1, 5, 1, 5))
PM_FILTER_DIALOG_BODY(CSharpenDialog, 304, One(1332, 1389, &gSharpenLevel, 1, 100, 0, 100))
PM_FILTER_DIALOG_BODY(CSoftenDialog, 303, One(1332, 1389, &gSoftenLevel, 1, 100, 0, 100))
#undef PM_FILTER_DIALOG_BODY

// ---- Threshold and Reduce Noise ----

CThresholdModeDialog::CThresholdModeDialog(CFontAction* action, UINT templateId, std::vector<SFilterValueDef> values,
                                           ThresholdSettings* spec, UINT combo, UINT colorButton, UINT picker)
    : CSliderFilterDialog(action, templateId, std::move(values)), m_spec(spec), m_combo(combo),
      m_colorId(colorButton), m_pickerId(picker), m_savedMode(spec->mode)
{
    // The colour is an array and cannot be copied in the initializer list like the mode, so it is
    // saved here. The image constructor below must save the same state.
    for (int i = 0; i < 3; ++i)
        m_savedColor[i] = spec->color[i];
}

CThresholdModeDialog::CThresholdModeDialog(CImageAction* action, UINT templateId, std::vector<SFilterValueDef> values,
                                           ThresholdSettings* spec, UINT combo, UINT colorButton, UINT picker)
    : CSliderFilterDialog(action, templateId, std::move(values)), m_spec(spec), m_combo(combo),
      m_colorId(colorButton), m_pickerId(picker), m_savedMode(spec->mode)
{
    // Same saved colour as in the font constructor; RestoreParameters relies on it whichever
    // constructor ran.
    for (int i = 0; i < 3; ++i)
        m_savedColor[i] = spec->color[i];
}

void CThresholdModeDialog::RestoreParameters()
{
    // Slider values are restored by the base class; the mode and the colour have no slider item
    // and are put back here.
    CSliderFilterDialog::RestoreParameters();
    m_spec->mode = m_savedMode;
    for (int i = 0; i < 3; ++i)
        m_spec->color[i] = m_savedColor[i];
}

void CThresholdModeDialog::DoDataExchange(CDataExchange* pDX)
{
    CSliderFilterDialog::DoDataExchange(pDX);
    // Binding the button and the picker moves no colour: the colour is stored by the click handler
    // in OnControlCommand.
    if (GetDlgItem(m_colorId))
        DDX_Control(pDX, m_colorId, m_colorButton);
    if (GetDlgItem(m_pickerId))
        DDX_Control(pDX, m_pickerId, m_picker);
    // Modes count from 1 and combo entries from 0, so "Opacity" at index 1 is mode 2. With no
    // selection the index is -1 and the mode stays as it was.
    int index = m_spec->mode - 1;
    DDX_CBIndex(pDX, m_combo, index);
    if (pDX->m_bSaveAndValidate && index >= 0)
        m_spec->mode = index + 1;
}

bool CThresholdModeDialog::OnInitDialog()
{
    // The entries must exist before the base initialization, whose data exchange selects one of
    // them by index.
    if (auto* combo = dynamic_cast<CComboBox*>(GetDlgItem(m_combo))) {
        combo->ResetContent();
        for (const char* text : {"Luminosity", "Opacity", "Color"})
            combo->AddString(text);
    }
    CSliderFilterDialog::OnInitDialog();
    // The button has a window only after the exchange in the base call has bound it, so its setup
    // has to come after that call.
    if (m_colorButton.GetSafeHwnd())
    {
        m_colorButton.EnableOtherButton("Other...");
        m_colorButton.SetColor(SpecColor(*m_spec));
    }
    // The picker works through the colour button, so it is connected only when both controls are
    // present.
    if (m_picker.GetSafeHwnd() && m_colorButton.GetSafeHwnd())
        m_picker.SetColorSource(&m_colorButton);
    ShowColorControls();
    return true;
}

void CThresholdModeDialog::ShowColorControls()
{
    // Visibility follows the stored mode, not the combo box, so the mode must be up to date when
    // this is called. The templates create both controls hidden.
    const int show = m_spec->mode == kThresholdColor ? SW_SHOW : SW_HIDE;
    for (UINT id : {m_colorId, m_pickerId})
        if (CWnd* control = GetDlgItem(id))
            control->ShowWindow(show);
}

bool CThresholdModeDialog::OnControlCommand(UINT id, UINT code)
{
    if (id == m_combo && code == CBN_SELCHANGE) {
        NoteChange();
        ShowColorControls();
        return true;
    }
    if (id == m_colorId && code == BN_CLICKED) {
        // The button holds the newly chosen colour. It is split into the three bytes of the
        // settings before the controls are rewritten and the change is noted.
        const COLORREF color = m_colorButton.GetColor();
        m_spec->color[0] = GetRValue(color);
        m_spec->color[1] = GetGValue(color);
        m_spec->color[2] = GetBValue(color);
        Exchange(FALSE);
        NoteChange();
        ShowColorControls();
        return true;
    }
    return CSliderFilterDialog::OnControlCommand(id, code);
}

// Level, mode and colour all live in gThresholdSpec, yet the level is saved as a slider value and
// the other two by CThresholdModeDialog. Here 1297 is the colour button and 1298 the picker.
CTresholdDialog::CTresholdDialog(CFontAction* action)
    : CThresholdModeDialog(action, 302, ThresholdValues(), &gThresholdSpec, 245, 1297, 1298)
{
}
CTresholdDialog::CTresholdDialog(CImageAction* action)
    : CThresholdModeDialog(action, 302, ThresholdValues(), &gThresholdSpec, 245, 1297, 1298)
{
}

// In this template 1298 is the colour button and 1299 the picker, one higher than in the Threshold
// dialog. The settings object supplies the mode and colour, while the threshold and the area are
// separate globals in the slider table.
CSquareFilterDialog::CSquareFilterDialog(CFontAction* action)
    : CThresholdModeDialog(action, 311, SquareValues(), &gReduceNoiseSpec, 1344, 1298, 1299)
{
}
CSquareFilterDialog::CSquareFilterDialog(CImageAction* action)
    : CThresholdModeDialog(action, 311, SquareValues(), &gReduceNoiseSpec, 1344, 1298, 1299)
{
}

// ---- Fill Outline ----

namespace
{
constexpr UINT kFillColor = 1371, kFillShiftX = 1362, kFillShiftY = 1364;
// Opacity runs from 0 to 255 because it is also used as the opacity part of the fill colour.
std::vector<SFilterValueDef> FillValues() { return One(1366, 1384, &gFillOpacity, 0, 255, 0, 255); }
} // namespace

CFillContourDialog::CFillContourDialog(CFontAction* action) : CSliderFilterDialog(action, 320, FillValues()) { Keep(); }
CFillContourDialog::CFillContourDialog(CImageAction* action) : CSliderFilterDialog(action, 320, FillValues())
{
    Keep();
}

void CFillContourDialog::Keep()
{
    // The opacity is missing here because it is a slider value, which the base class already
    // saves.
    KeepOnCancel(&gFillColor);
    KeepOnCancel(&gFillShiftX);
    KeepOnCancel(&gFillShiftY);
}

void CFillContourDialog::DoDataExchange(CDataExchange* pDX)
{
    CSliderFilterDialog::DoDataExchange(pDX);
    if (GetDlgItem(kFillColor))
        DDX_Control(pDX, kFillColor, m_colorButton);
    DDX_TextInt(pDX, kFillShiftX, gFillShiftX);
    DDX_TextInt(pDX, kFillShiftY, gFillShiftY);
    if (pDX->m_bSaveAndValidate) {
        // The opacity is kept twice, in gFillOpacity and inside gFillColor. The base exchange has
        // just read the slider, so the colour is rebuilt with that opacity and its own red, green
        // and blue: opacity 128 with 10, 20, 30 gives Make(128, 10, 20, 30).
        const RGBAColor c = gFillColor;
        gFillColor = RGBAColor::Make(uint32_t(Clamp(gFillOpacity, 0, 255)), c.Red(), c.Green(), c.Blue());
    }
}

bool CFillContourDialog::OnInitDialog()
{
    CSliderFilterDialog::OnInitDialog();
    // The button shows the three colour channels without the opacity, and it can be set up only
    // once the base call has bound it.
    const RGBAColor c = gFillColor;
    if (m_colorButton.GetSafeHwnd())
    {
        m_colorButton.EnableOtherButton("Other...");
        m_colorButton.SetColor(RGB(c.Red(), c.Green(), c.Blue()));
    }
    return true;
}

bool CFillContourDialog::OnControlCommand(UINT id, UINT code)
{
    if (id == kFillColor && code == BN_CLICKED) {
        // The button returns no opacity, so the current one is joined to the chosen channels;
        // otherwise a new colour would lose the slider's setting.
        const COLORREF color = m_colorButton.GetColor();
        gFillColor = RGBAColor::Make(uint32_t(Clamp(gFillOpacity, 0, 255)), GetRValue(color), GetGValue(color),
                                     GetBValue(color));
        NoteChange();
        return true;
    }
    // The shifts have no slider item, so the base handler would report these edits as unhandled.
    if ((id == kFillShiftX || id == kFillShiftY) && code == EN_CHANGE) {
        NoteChange();
        return true;
    }
    return CSliderFilterDialog::OnControlCommand(id, code);
}

// ---- Colorize ----

namespace
{
constexpr UINT kAssignBy = 1416, kAssignColor = 1302, kAssignPicker = 1298, kColorizeMode = 257;
constexpr UINT kNewColor = 1427, kNewColorLabel = 1428, kAddNoise = 1429, kNoiseRed = 1430, kNoiseGreen = 1431,
               kNoiseBlue = 1432, kAmountSlider = 1423, kAmountEdit = 1424, kAlignment = 1421, kBrowse = 1417,
               kPath = 1419;
// These three arrays are the groups that ShowModeControls switches. This one belongs to Color
// mode; the combo box that chooses the mode is in no group, since it must stay visible.
const UINT kColorModeControls[] = {kNewColor, kNewColorLabel, kAddNoise};
// The red, green and blue swatches and their pictures.
constexpr std::pair<UINT, UINT> kNoiseSwatches[] = {{1308, 788}, {1309, 789}, {1310, 790}};
// Shown in Color mode while noise is switched on. The "Add noise" box is kept out of this group,
// or it could not be ticked again after hiding it.
const UINT kNoiseControls[] = {1311, 1433, 1435, 1308, 1309, 1310, kNoiseRed, kNoiseGreen, kNoiseBlue,
                               kAmountSlider, kAmountEdit};
// Shown in Picture mode, at places the Color controls use in the other mode.
const UINT kPictureControls[] = {kBrowse, 1418, kPath, kAlignment, 1422};
std::vector<SFilterValueDef> ColorizeValues() { return One(kAmountSlider, kAmountEdit, &gColorizeAmount, 0, 255, 0, 255); }
CColorizeDialog::FileChooser& Chooser()
{
    // A function-local static is built at first use, so the setter works whenever it is called.
    // Until then the chooser is empty, which Browse takes as a request for the file dialog.
    static CColorizeDialog::FileChooser chooser;
    return chooser;
}
void StoreColor(uint8_t* rgb, COLORREF color)
{
    // rgb must point to at least three bytes, in the order red, green, blue.
    rgb[0] = GetRValue(color);
    rgb[1] = GetGValue(color);
    rgb[2] = GetBValue(color);
}
void IndexExchange(CDataExchange* pDX, UINT id, int32_t& value)
{
    // "Bottom Right" at index 10 of the alignment list is stored as 11. A read without a selection
    // gives -1 and keeps the old value.
    int index = value - 1;
    DDX_CBIndex(pDX, int(id), index);
    if (pDX->m_bSaveAndValidate && index >= 0)
        value = index + 1;
}
void CheckExchange(CDataExchange* pDX, UINT id, int32_t& value)
{
    int check = value;
    DDX_Check(pDX, int(id), check);
    // Reading reduces the check state to 0 or 1, so a third state of 2 would also be stored as 1.
    if (pDX->m_bSaveAndValidate)
        value = check ? 1 : 0;
}
void Fill(CWnd* control, std::initializer_list<const char*> texts)
{
    // A null control or one of another type gives a null cast and is ignored. Clearing first
    // avoids duplicate entries if the list is filled again.
    if (auto* combo = dynamic_cast<CComboBox*>(control)) {
        combo->ResetContent();
        for (const char* text : texts)
            combo->AddString(text);
    }
}
} // namespace

void CColorizeDialog::SetFileChooser(FileChooser chooser) { Chooser() = std::move(chooser); }

namespace {
CColorizeDialog::PictureLoader& Loader()
{
    // Empty until a loader is set; Browse then treats the chosen file as one that gives no
    // picture.
    static CColorizeDialog::PictureLoader loader;
    return loader;
}
} // namespace

void CColorizeDialog::SetPictureLoader(PictureLoader loader) { Loader() = std::move(loader); }
// The reference is to the shared loader itself, which may be empty, so test it before calling.
const CColorizeDialog::PictureLoader& CColorizeDialog::GetPictureLoader() { return Loader(); }

CColorizeDialog::CColorizeDialog(CFontAction* action) : CSliderFilterDialog(action, 327, ColorizeValues()) { Keep(); }
CColorizeDialog::CColorizeDialog(CImageAction* action) : CSliderFilterDialog(action, 327, ColorizeValues()) { Keep(); }

void CColorizeDialog::Keep()
{
    // The picture is not put back: a newly loaded one replaced the old.
    KeepOnCancel(&gColorizeMode);
    KeepOnCancel(&gColorizeAssignBy);
    // The colours are arrays of single bytes, so each channel is registered under its own address.
    for (int i = 0; i < 3; ++i) {
        KeepOnCancel(&gColorizeAssignColor[i]);
        KeepOnCancel(&gColorizeNewColor[i]);
    }
    // The noise amount is not in this list because the base class keeps it as its slider value.
    KeepOnCancel(&gColorizeAddNoise);
    KeepOnCancel(&gColorizeRed);
    KeepOnCancel(&gColorizeGreen);
    KeepOnCancel(&gColorizeBlue);
    KeepOnCancel(&gColorizeAlignment);
}

void CColorizeDialog::DoDataExchange(CDataExchange* pDX)
{
    CSliderFilterDialog::DoDataExchange(pDX);
    // The three bound controls carry no data in this exchange. Both colours are stored by the
    // click handlers, so a read here does not change them.
    if (GetDlgItem(kAssignColor))
        DDX_Control(pDX, kAssignColor, m_assignColor);
    if (GetDlgItem(kNewColor))
        DDX_Control(pDX, kNewColor, m_newColor);
    if (GetDlgItem(kAssignPicker))
        DDX_Control(pDX, kAssignPicker, m_picker);
    // The combo boxes hold options counted from 1, so the order in which OnInitDialog fills them
    // fixes the meaning of the stored numbers.
    IndexExchange(pDX, kAssignBy, gColorizeAssignBy);
    IndexExchange(pDX, kColorizeMode, gColorizeMode);
    IndexExchange(pDX, kAlignment, gColorizeAlignment);
    CheckExchange(pDX, kAddNoise, gColorizeAddNoise);
    CheckExchange(pDX, kNoiseRed, gColorizeRed);
    CheckExchange(pDX, kNoiseGreen, gColorizeGreen);
    CheckExchange(pDX, kNoiseBlue, gColorizeBlue);
}

bool CColorizeDialog::OnInitDialog()
{
    // Filled before the base call, so that its data exchange can select entries. Adding an entry
    // anywhere but at the end would shift the stored numbers after it; ShowAssignColor, for one,
    // relies on "Color" being the third.
    Fill(GetDlgItem(kAssignBy), {"Luminosity", "Opacity", "Color", "Transparency"});
    Fill(GetDlgItem(kColorizeMode), {"Color", "Picture"});
    Fill(GetDlgItem(kAlignment), {"Random", "Whole", "Top Left", "Top Centered", "Top Right", "Centered Left",
                                  "Centered", "Centered Right", "Bottom Left", "Bottom Centered", "Bottom Right"});
    CSliderFilterDialog::OnInitDialog();
    // From here on the colour buttons are bound to their windows by the exchange in the base call.
    m_newColor.EnableOtherButton("Other...");
    m_newColor.SetColor(RGB(gColorizeNewColor[0], gColorizeNewColor[1], gColorizeNewColor[2]));
    // The path is plain display text and not part of DoDataExchange, so it is written here and
    // again after a successful Browse.
    SetDlgItemText(kPath, gColorizePicturePath.string());
    ShowModeControls();
    m_assignColor.EnableOtherButton("Other...");
    // The picker hands its colour to the assign button, so it has to know that button before it is
    // used.
    m_picker.SetColorSource(&m_assignColor);
    m_assignColor.SetColor(RGB(gColorizeAssignColor[0], gColorizeAssignColor[1], gColorizeAssignColor[2]));
    for (const auto& [swatch, picture] : kNoiseSwatches)
        SetControlPicture(this, swatch, picture);
    ShowAssignColor();
    Exchange(FALSE);
    return true;
}

void CColorizeDialog::ShowModeControls()
{
    // Stored mode 2 is "Picture", the second entry; other values count as Color.
    const bool colorMode = gColorizeMode != 2;
    for (UINT id : kColorModeControls)
        if (CWnd* c = GetDlgItem(id))
            c->ShowWindow(colorMode ? SW_SHOW : SW_HIDE);
    // Both conditions are needed: in Picture mode the noise controls stay hidden even if
    // gColorizeAddNoise is still 1, and they come back with it when Color mode returns.
    for (UINT id : kNoiseControls)
        if (CWnd* c = GetDlgItem(id))
            c->ShowWindow(colorMode && gColorizeAddNoise ? SW_SHOW : SW_HIDE);
    for (UINT id : kPictureControls)
        if (CWnd* c = GetDlgItem(id))
            c->ShowWindow(colorMode ? SW_HIDE : SW_SHOW);
}

void CColorizeDialog::ShowAssignColor()
{
    // Assign by 3 is "Color", the third entry and the one choice that needs a colour to compare
    // with.
    for (UINT id : {kAssignColor, kAssignPicker})
        if (CWnd* c = GetDlgItem(id))
            c->ShowWindow(gColorizeAssignBy == 3 ? SW_SHOW : SW_HIDE);
}

void CColorizeDialog::Browse()
{
    std::filesystem::path path;
    // An installed chooser takes the place of the file dialog; in both cases an empty path means
    // nothing was chosen.
    if (Chooser()) {
        path = Chooser()();
    } else {
        const auto chosen = RunOpenFileDialog(
            this, "Open", "Image files (*.pict;*.tiff;*.png)|*.pict;*.tiff;*.png|All files (*.*)|*.*||", false);
        if (!chosen.empty())
            path = chosen.front();
    }
    if (path.empty())
        return;
    // With the error code overload, a file system error yields false here instead of an exception.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec))
        return;
    // Each early return, including a missing loader or a failed load, leaves the current picture
    // and the shown path as they were and notes no change.
    CPixMap* picture = Loader() ? Loader()(path) : nullptr;
    if (!picture)
        return;
    // Picture and path are replaced together, so the text in the dialog keeps naming the picture
    // in use.
    SetColorizePicture(picture, path);
    SetDlgItemText(kPath, path.string());
    NoteChange();
}

bool CColorizeDialog::OnControlCommand(UINT id, UINT code)
{
    if (id == kAssignBy && code == CBN_SELCHANGE) {
        NoteChange();
        ShowAssignColor();
        return true;
    }
    if (id == kAssignColor && code == BN_CLICKED) {
        // The chosen colour is stored first, since the exchange that follows does not carry it.
        StoreColor(gColorizeAssignColor, m_assignColor.GetColor());
        Exchange(FALSE);
        NoteChange();
        ShowAssignColor();
        return true;
    }
    if ((id == kColorizeMode && code == CBN_SELCHANGE) || (id == kAddNoise && code == BN_CLICKED)) {
        // ShowModeControls looks at the globals, so the new mode or check state has to be read
        // from the controls before it runs.
        Exchange(TRUE);
        ShowModeControls();
        NoteChange();
        return true;
    }
    if (id == kNewColor && code == BN_CLICKED) {
        StoreColor(gColorizeNewColor, m_newColor.GetColor());
        NoteChange();
        return true;
    }
    // These options change no visibility, so noting the change is enough.
    if ((id == kAlignment && code == CBN_SELCHANGE) ||
        ((id == kNoiseRed || id == kNoiseGreen || id == kNoiseBlue) && code == BN_CLICKED)) {
        NoteChange();
        return true;
    }
    // Browse notes the change itself, and only when a new picture was loaded, so nothing more is
    // done here.
    if (id == kBrowse && code == BN_CLICKED) {
        Browse();
        return true;
    }
    return CSliderFilterDialog::OnControlCommand(id, code);
}

// ---- templates ----

void RegisterFilterDialogTemplates()
{
    // The slider dialog constructors reach this through Init each time, so the flag lets the
    // templates be registered once.
    static bool done = false;
    if (done)
        return;
    done = true;
    {
        std::vector<DLGITEMDEF> own;
        // The ids must match the rows of ContrastValues, or the exchange would not find the
        // controls. The last number is the vertical position; the rows stand 30 units apart.
        SliderRow(own, "&Brightness:", 1320, 1374, 10);
        SliderRow(own, "&Contrast:", 1322, 1375, 40);
        SliderRow(own, "&Transparency:", 1324, 1376, 70);
        RegisterDialogTemplate(Frame(293, "Brightness/Contrast", own, false));
    }
    {
        std::vector<DLGITEMDEF> own;
        SliderRow(own, "&Hue:", 1270, 1386, 10);
        SliderRow(own, "&Saturation:", 1268, 1387, 40);
        SliderRow(own, "&Lightness:", 1316, 1319, 70);
        RegisterDialogTemplate(Frame(292, "Hue/Saturation", own, false));
    }
    {
        std::vector<DLGITEMDEF> own;
        SliderRow(own, "&Angle:", 1326, 1380, 10);
        SliderRow(own, "&Height:", 1328, 1381, 40);
        SliderRow(own, "A&mount:", 1330, 1382, 70);
        RegisterDialogTemplate(Frame(295, "Emboss", own, false));
    }
    struct SOne
    {
        UINT id;
        const char* caption;
        const char* label;
        UINT slider, edit;
    };
    // One line per dialog with a single slider; template, slider and edit ids repeat those in the
    // constructor rows above and must change with them.
    const SOne ones[] = {
        {298, "Smart Blur", "&Level:", 1332, 1389},   {300, "Gaussian Blur", "&Radius:", 1335, 1385},
        {299, "Enhance", "&Level:", 1333, 1383},      {305, "Median Noise", "&Radius:", 1332, 1389},
        {304, "Sharpen", "&Level:", 1332, 1389},      {303, "Soften", "&Level:", 1332, 1389},
    };
    for (const SOne& one : ones) {
        std::vector<DLGITEMDEF> own;
        SliderRow(own, one.label, one.slider, one.edit, 10);
        RegisterDialogTemplate(Frame(one.id, one.caption, own, false));
    }
    {
        // The colour button and picker start hidden and appear when ShowColorControls finds the
        // colour mode.
        std::vector<DLGITEMDEF> own{Label("&Threshold by:", 135, 12, 60), Combo(245, 200, 10, 80),
                                    Button(1297, "", 285, 10, 16, 12, DI_HIDDEN),
                                    Button(1298, "", 303, 10, 16, 12, DI_HIDDEN)};
        SliderRow(own, "&Level:", 1332, 1389, 35);
        RegisterDialogTemplate(Frame(302, "Threshold", own, false));
    }
    {
        // Ids 1298 and 1299 are the colour button and the picker, in the order CSquareFilterDialog
        // passes them.
        std::vector<DLGITEMDEF> own{Label("&Threshold by:", 135, 12, 60), Combo(1344, 200, 10, 80),
                                    Button(1298, "", 285, 10, 16, 12, DI_HIDDEN),
                                    Button(1299, "", 303, 10, 16, 12, DI_HIDDEN)};
        SliderRow(own, "&Level:", 1345, 1392, 35);
        SliderRow(own, "&Area:", 1343, 1314, 65);
        RegisterDialogTemplate(Frame(311, "Reduce Noise", own, false));
    }
    {
        // The colour button is visible from the start here, as the fill needs a colour whatever
        // the other settings are.
        std::vector<DLGITEMDEF> own{Label("&Color:", 135, 12, 50), Button(kFillColor, "", 190, 10, 24, 12)};
        SliderRow(own, "&Opacity:", 1366, 1384, 30);
        own.push_back(Label("Shift &X:", 135, 65, 40));
        own.push_back(Edit(kFillShiftX, 180, 63, 36));
        own.push_back(Label("Shift &Y:", 135, 82, 40));
        own.push_back(Edit(kFillShiftY, 180, 80, 36));
        RegisterDialogTemplate(Frame(320, "Fill Outline", own, false));
    }
    {
        // The red, green and blue swatches beside the channel checks.
        auto Swatch = [](UINT id, int16_t x) { return DLGITEMDEF{DlgItemKind::Icon, id, "", x, 80, 8, 11, DI_HIDDEN}; };
        // Color and Picture controls share the same area: "Browse..." and the new colour button
        // both start at y 46, and the alignment box overlaps the noise row. ShowModeControls must
        // therefore hide one group when it shows the other. The noise, picture and assign colour
        // controls start hidden. Each swatch is 8 wide and ends where its check begins, for
        // example 180 plus 8 is 188.
        std::vector<DLGITEMDEF> own{
            Label("&Assign by:", 135, 12, 50), Combo(kAssignBy, 190, 10, 80),
            Button(kAssignColor, "", 275, 10, 20, 12, DI_HIDDEN), Button(kAssignPicker, "", 298, 10, 16, 12, DI_HIDDEN),
            Label("&Colorize with:", 135, 30, 50), Combo(kColorizeMode, 190, 28, 80),
            Label("&New color:", 135, 48, 50, kNewColorLabel), Button(kNewColor, "", 190, 46, 24, 12),
            Check(kAddNoise, "Add noise", 135, 62, 80),
            {DlgItemKind::GroupBox, 1311, "", 131, 74, 190, 50, DI_HIDDEN},
            Label("A&pply to:", 135, 82, 40, 1433, DI_HIDDEN),
            Swatch(1308, 180), Check(kNoiseRed, "", 188, 81, 20, DI_HIDDEN),
            Swatch(1309, 212), Check(kNoiseGreen, "", 220, 81, 20, DI_HIDDEN),
            Swatch(1310, 244), Check(kNoiseBlue, "", 252, 81, 20, DI_HIDDEN),
            Label("Amo&unt:", 135, 96, 40, 1435, DI_HIDDEN), Slider(kAmountSlider, 175, 94, 105, DI_HIDDEN),
            Edit(kAmountEdit, 285, 95, 34, DI_HIDDEN),
            Button(kBrowse, "Browse...", 135, 46, 50, 14, DI_HIDDEN), Label("Picture:", 135, 64, 40, 1418, DI_HIDDEN),
            Edit(kPath, 175, 62, 145, DI_HIDDEN | DI_READONLY), Label("A&lignment:", 135, 82, 40, 1422, DI_HIDDEN),
            Combo(kAlignment, 180, 80, 90, DI_HIDDEN)};
        RegisterDialogTemplate(Frame(327, "Colorize", own, false));
    }
}
