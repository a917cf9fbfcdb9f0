/*
 * Five modal dialogs edit the parameters of whole-font commands, which live in global variables.
 * Each constructor registers the templates and hands its globals to KeepOnCancel; DoDataExchange
 * then moves the values between globals and controls in both directions. OnInitDialog fills the
 * combo boxes first, because a value can be shown only as an entry that is already there. Control
 * notifications either store the fields and write dependent ones back, or are passed on through
 * NoteChange. RegisterGlyphInfoDialogs ties each class name to a runner that opens the dialog
 * modally for the font action of a request.
 */
#include "fontviews/CGlyphInfoDialogs.h"

#include <cstdio>
#include <initializer_list>
#include <string>

#include <QWidget>

#include "bmpfont/CBmpFont.h"
#include "bmpfont/CUnicodeRangeArray.h"
#include "fontdoc/ActionDialogs.h"
#include "fontdoc/CFontAction.h"
#include "fontdoc/FontInfoCommand.h"
#include "fontdoc/GlyphInfoParameters.h"
#include "fontviews/CGetGlyphDlg.h"
#include "fontviews/CGlyphInfoWindow.h"
#include "fontviews/CReencodeFontDialog.h"
#include "platform/CComboBox.h"
#include "platform/CDataExchange.h"
#include "ui/controls/DialogUtilities.h"

using namespace ActionDialogLayout;

namespace
{
// These control numbers are shared by the templates at the end and the exchange and command code,
// so a change here reaches both.
constexpr UINT kNamesHex = 1348, kNamesStandard = 1349, kNamesPrefix = 1350;
constexpr UINT kAssignStart = 1351, kAssignNames = 1352, kAssignRange = 248;
constexpr UINT kLeftMode = 1411, kLeftUnit = 271, kRightMode = 1414, kRightUnit = 272;
constexpr UINT kLeftValue = 1412, kRightValue = 1413;
constexpr UINT kWidthMode = 255, kWidthValue = 1391, kWidthUnit = 274, kWidthAlign = 265;
constexpr UINT kWhiteSpace = 264, kCustomA = 1408, kCustomB = 1309, kKeep = 270, kKeepPercent = 1409;
constexpr UINT kShapeInfluence = 1410, kConversion = 1303;
// Font Info's page of the black-and-white conversion.
constexpr int32_t kConversionPage = 1023;
constexpr UINT kConversionPicture = 819;

// The order is part of the stored values: through ExchangeOneBased, 1 is "Don't change" and 4 is
// "Decrease by". Inserting a text in the middle would change the meaning of values already held.
const std::initializer_list<const char*> kModes = {"Don't change", "Set to", "Increase by", "Decrease by"};
const std::initializer_list<const char*> kUnits = {"Pixels", "Percents"};

// Replaces the entries of a combo box. A control that is missing or is not a CComboBox is skipped
// silently.
void Fill(CWnd& dialog, UINT id, std::initializer_list<const char*> texts)
{
    if (auto* combo = dynamic_cast<CComboBox*>(dialog.GetDlgItem(id)))
    {
        combo->ResetContent();
        for (const char* text : texts)
            combo->AddString(text);
    }
}

// A 1-based value through its combo box index.
void ExchangeOneBased(CDataExchange* pDX, UINT id, int32_t& value)
{
    // Value 3 selects entry 2, and reading entry 2 gives 3 again. A box without a selection reads
    // as -1; the value then stays as it was instead of becoming 0.
    int index = value - 1;
    DDX_CBIndex(pDX, static_cast<int>(id), index);
    if (pDX->m_bSaveAndValidate && index >= 0)
        value = index + 1;
}

void ExchangeIndex(CDataExchange* pDX, UINT id, int32_t& value)
{
    // The same exchange for values that are already zero-based. A local index is used so that a
    // box without a selection cannot put -1 into the value.
    int index = value;
    DDX_CBIndex(pDX, static_cast<int>(id), index);
    if (pDX->m_bSaveAndValidate && index >= 0)
        value = index;
}

// Position among the listed ranges of the range that holds the code.
int32_t ListedRangeOf(uint16_t code)
{
    // No range table and no matching range both end as position 1, so callers can subtract 1 and
    // get a valid first entry rather than a negative index.
    const CUnicodeRangeArray* ranges = CUnicodeRangeArray::Global();
    const int32_t position = ranges ? ranges->FindContaining(code, true) : 0;
    return position > 0 ? position : 1;
}
} // namespace

// ---- Generate Names ----

CMakeNamesFromUnicodeDialog::CMakeNamesFromUnicodeDialog(CFontAction* action)
    : CWholeFontDialog(action, 313, TRUE, nullptr)
{
    // The base class has received only template number 313 so far; the template itself has to be
    // registered before DoModal. Later calls return at once.
    RegisterGlyphInfoDialogTemplates();
    KeepOnCancel(&gNamesSource);
    KeepOnCancel(&gNamesPrefix);
}

void CMakeNamesFromUnicodeDialog::DoDataExchange(CDataExchange* pDX)
{
    CWholeFontDialog::DoDataExchange(pDX);
    // The radio group starts at the standard-names button (value 0).
    int source = gNamesSource;
    DDX_Radio(pDX, kNamesStandard, source);
    DDX_Text(pDX, kNamesPrefix, gNamesPrefix);
    // The second button of the group, kNamesHex, reads as 1. A group with no button checked reads
    // as -1 and is stored as 0, so the global holds only 0 or 1 after a read.
    if (pDX->m_bSaveAndValidate)
        gNamesSource = source == 1 ? 1 : 0;
}

bool CMakeNamesFromUnicodeDialog::OnInitDialog()
{
    CWholeFontDialog::OnInitDialog();
    // Hidden after the base initialization, so that nothing done there can leave the frame
    // visible.
    if (CWnd* pane = GetDlgItem(kIdPreviewFrame))
        pane->ShowWindow(SW_HIDE);
    return true;
}

// ---- Assign Unicode ----

CAssignUnicodeDialog::CAssignUnicodeDialog(CFontAction* action) : CWholeFontDialog(action, 314, TRUE, nullptr)
{
    RegisterGlyphInfoDialogTemplates();
    KeepOnCancel(&gAssignUnicodeStart);
    KeepOnCancel(&gAssignUnicodeNames);
    // The range is derived from the start code, so the two fields agree when they are first shown.
    m_rangePosition = ListedRangeOf(gAssignUnicodeStart);
}

void CAssignUnicodeDialog::DoDataExchange(CDataExchange* pDX)
{
    CWholeFontDialog::DoDataExchange(pDX);
    std::string start;
    if (!pDX->m_bSaveAndValidate)
    {
        // A 16-bit code takes four digits and the terminator, so the buffer has room to spare;
        // code 65 is shown as 0041.
        char text[8];
        std::snprintf(text, sizeof text, "%.4X", gAssignUnicodeStart);
        start = text;
    }
    DDX_Text(pDX, kAssignStart, start);
    ExchangeOneBased(pDX, kAssignNames, gAssignUnicodeNames);
    ExchangeOneBased(pDX, kAssignRange, m_rangePosition);
    if (pDX->m_bSaveAndValidate)
    {
        // Text that is not hexadecimal leaves the start as it was.
        unsigned value = 0;
        char rest = 0;
        // The extra %c catches anything left after the number: "41" converts one item and is
        // taken, "41G" converts two and is refused. Empty text converts none, and "12345" converts
        // but exceeds FFFF; both leave the start alone.
        if (std::sscanf(start.c_str(), "%X%c", &value, &rest) == 1 && value <= 0xFFFF)
            gAssignUnicodeStart = static_cast<uint16_t>(value);
    }
}

bool CAssignUnicodeDialog::OnInitDialog()
{
    if (auto* combo = dynamic_cast<CComboBox*>(GetDlgItem(kAssignRange)))
    {
        combo->ResetContent();
        // Entry 0 stands for position 1. The code relies on these names coming in the same order
        // in which FindContaining and Find count the ranges.
        if (const CUnicodeRangeArray* ranges = CUnicodeRangeArray::Global())
            for (const std::string& name : ranges->TopLevelNames())
                combo->AddString(name.c_str());
    }
    Fill(*this, kAssignNames, {"Assign by new Unicode index", "Clear", "Don't change"});
    CWholeFontDialog::OnInitDialog();
    Exchange(FALSE);
    return true;
}

// The start field and the range box drive each other: a typed start selects the range that holds
// it, and a chosen range puts its first code into the start field.
bool CAssignUnicodeDialog::OnControlCommand(UINT id, UINT code)
{
    // Writing a field can itself raise a change notification. Those that arrive during an update
    // are dropped, otherwise a half-finished exchange would be read back as if the user had typed
    // it.
    if (m_updating)
        return false;
    if (id == kAssignStart && code == EN_CHANGE && !m_writing)
    {
        m_updating = 1;
        Exchange(TRUE);
        // Must follow the read, which also sets m_rangePosition from the old selection of the box.
        // Only the box is written afterwards; a full exchange would turn a half-typed 4 into 0004
        // under the user's hands.
        m_rangePosition = ListedRangeOf(gAssignUnicodeStart);
        if (auto* combo = dynamic_cast<CComboBox*>(GetDlgItem(kAssignRange)))
            combo->SetCurSel(m_rangePosition - 1);
        m_updating = 0;
        return true;
    }
    if (id == kAssignRange && code == CBN_SELCHANGE)
    {
        m_updating = 1;
        // This read stores the newly chosen position and also the old start text; the start is
        // replaced just below. If no range is found at the position, the start keeps the value
        // read here.
        Exchange(TRUE);
        const CUnicodeRangeArray* ranges = CUnicodeRangeArray::Global();
        if (const CUnicodeRange* range = ranges ? ranges->Find(m_rangePosition, true) : nullptr)
            gAssignUnicodeStart = range->first;
        Exchange(FALSE);
        m_updating = 0;
        return true;
    }
    return CWholeFontDialog::OnControlCommand(id, code);
}

// ---- Adjust Sidebearings ----

CSidebearingsAdjustDialog::CSidebearingsAdjustDialog(CFontAction* action)
    : CWholeFontDialog(action, 325, TRUE, nullptr)
{
    RegisterGlyphInfoDialogTemplates();
    KeepOnCancel(&gSidebearingsAdjust);
}

void CSidebearingsAdjustDialog::DoDataExchange(CDataExchange* pDX)
{
    CWholeFontDialog::DoDataExchange(pDX);
    // Each side has its own mode, amount and unit. Modes run from 1 to 4 and units from 1 to 2, in
    // the order of kModes and kUnits.
    ExchangeOneBased(pDX, kLeftMode, gSidebearingsAdjust.leftMode);
    DDX_TextInt(pDX, kLeftValue, gSidebearingsAdjust.leftValue);
    ExchangeOneBased(pDX, kLeftUnit, gSidebearingsAdjust.leftUnit);
    ExchangeOneBased(pDX, kRightMode, gSidebearingsAdjust.rightMode);
    DDX_TextInt(pDX, kRightValue, gSidebearingsAdjust.rightValue);
    ExchangeOneBased(pDX, kRightUnit, gSidebearingsAdjust.rightUnit);
}

bool CSidebearingsAdjustDialog::OnInitDialog()
{
    // Both sides share the same lists, so equal numbers mean the same choice left and right.
    Fill(*this, kLeftMode, kModes);
    Fill(*this, kRightMode, kModes);
    Fill(*this, kLeftUnit, kUnits);
    Fill(*this, kRightUnit, kUnits);
    CWholeFontDialog::OnInitDialog();
    Exchange(FALSE);
    return true;
}

bool CSidebearingsAdjustDialog::OnControlCommand(UINT id, UINT code)
{
    // A new choice in a box and a keystroke in a number field are treated alike. The method reads
    // no values itself; it only reports the change and leaves other notifications to the base
    // class.
    const bool combo = (id == kLeftMode || id == kLeftUnit || id == kRightMode || id == kRightUnit) &&
                       code == CBN_SELCHANGE;
    const bool edit = (id == kLeftValue || id == kRightValue) && code == EN_CHANGE;
    if (combo || edit)
    {
        NoteChange();
        return true;
    }
    return CWholeFontDialog::OnControlCommand(id, code);
}

// ---- Adjust Width ----

CWidthAdjustDialog::CWidthAdjustDialog(CFontAction* action) : CWholeFontDialog(action, 27479, TRUE, nullptr)
{
    RegisterGlyphInfoDialogTemplates();
    KeepOnCancel(&gWidthMode);
    KeepOnCancel(&gWidthValue);
    KeepOnCancel(&gWidthUnit);
    KeepOnCancel(&gWidthAlignment);
}

void CWidthAdjustDialog::DoDataExchange(CDataExchange* pDX)
{
    CWholeFontDialog::DoDataExchange(pDX);
    // Mode, unit and alignment are stored 1-based, so 1 in gWidthAlignment is "Don't align" and 4
    // is "Align right".
    ExchangeOneBased(pDX, kWidthMode, gWidthMode);
    DDX_TextInt(pDX, kWidthValue, gWidthValue);
    ExchangeOneBased(pDX, kWidthUnit, gWidthUnit);
    ExchangeOneBased(pDX, kWidthAlign, gWidthAlignment);
}

bool CWidthAdjustDialog::OnInitDialog()
{
    Fill(*this, kWidthMode, kModes);
    // Width has a third unit that the sidebearings lack, so kUnits cannot be used here; "Scalable
    // Units" is stored as 3.
    Fill(*this, kWidthUnit, {"Pixels", "Percents", "Scalable Units"});
    Fill(*this, kWidthAlign, {"Don't align", "Align left", "Center", "Align right"});
    CWholeFontDialog::OnInitDialog();
    Exchange(FALSE);
    return true;
}

bool CWidthAdjustDialog::OnControlCommand(UINT id, UINT code)
{
    const bool combo = (id == kWidthMode || id == kWidthUnit || id == kWidthAlign) && code == CBN_SELCHANGE;
    if (combo || (id == kWidthValue && code == EN_CHANGE))
    {
        NoteChange();
        return true;
    }
    return CWholeFontDialog::OnControlCommand(id, code);
}

// ---- Generate Metrics ----

CMetricsGenerateDialog::CMetricsGenerateDialog(CFontAction* action) : CWholeFontDialog(action, 322, TRUE, nullptr)
{
    RegisterGlyphInfoDialogTemplates();
    // Six separate globals belong to this dialog. A new setting has to be added here as well as to
    // DoDataExchange.
    for (int32_t* value : {&gMetricsWhiteSpace, &gMetricsShapeInfluence, &gMetricsCustomA, &gMetricsCustomB,
                           &gMetricsKeepExisting, &gMetricsKeepPercent})
        KeepOnCancel(value);
}

void CMetricsGenerateDialog::DoDataExchange(CDataExchange* pDX)
{
    CWholeFontDialog::DoDataExchange(pDX);
    // The boxes of this dialog store zero-based values, unlike those of the sidebearing and width
    // dialogs: "Very little" is 0, not 1.
    ExchangeIndex(pDX, kWhiteSpace, gMetricsWhiteSpace);
    DDX_TextInt(pDX, kCustomA, gMetricsCustomA);
    DDX_TextInt(pDX, kCustomB, gMetricsCustomB);
    ExchangeIndex(pDX, kKeep, gMetricsKeepExisting);
    DDX_TextInt(pDX, kKeepPercent, gMetricsKeepPercent);
    ExchangeIndex(pDX, kShapeInfluence, gMetricsShapeInfluence);
}

bool CMetricsGenerateDialog::OnInitDialog()
{
    // kMetricsWhiteSpaceCustom is stored as an index into this list, so it has to match the place
    // of "Custom", entry 5.
    Fill(*this, kWhiteSpace, {"Very little", "Little", "Medium", "Much", "A lot of", "Custom"});
    Fill(*this, kKeep, {"Never", "If new metrics will differ not more than"});
    Fill(*this, kShapeInfluence, {"Very little", "Little", "Medium", "Greatly", "Very greatly"});
    CWholeFontDialog::OnInitDialog();
    m_conversion.SubclassDlgItem(kConversion, this);
    // Without the picture the button would be blank, since its template text is empty; a short
    // text takes its place.
    if (!m_conversion.SetBitmap(kConversionPicture))
        m_conversion.SetWindowText("B/W");
    if (QWidget* w = m_conversion.GetSafeHwnd())
        w->setToolTip(QStringLiteral("Change B&W conversion options"));
    // Only a font deeper than one bit has a conversion to black and white.
    CFontAction* action = GetFontAction();
    // The document is required as well as the depth, because a click passes it to ShowFontInfo.
    // With a depth of 1, or without an action, font or document, the button is both disabled and
    // hidden.
    const bool deep = action && action->GetFont() && action->GetFont()->GetDepth() >= 2 && action->GetDocument();
    m_conversion.EnableWindow(deep);
    m_conversion.ShowWindow(deep ? SW_SHOW : SW_HIDE);
    Exchange(FALSE);
    return true;
}

bool CMetricsGenerateDialog::OnControlCommand(UINT id, UINT code)
{
    if (id == kConversion && code == BN_CLICKED)
    {
        // The fields are stored before Font Info opens. The change is reported after the call,
        // whether or not anything was altered there.
        Exchange(TRUE);
        if (CFontAction* action = GetFontAction(); action && action->GetDocument())
            ShowFontInfo(*action->GetDocument(), kConversionPage);
        NoteChange();
        return true;
    }
    // Entering a number field chooses the option that makes the number count: the percentage
    // selects the second entry of the keep box, and either custom value selects "Custom".
    if (code == EN_SETFOCUS && (id == kKeepPercent || id == kCustomA || id == kCustomB))
    {
        // Reads everything first; otherwise the write below would put old globals over what the
        // user has just entered in other fields.
        Exchange(TRUE);
        if (id == kKeepPercent)
            gMetricsKeepExisting = 1;
        else
            gMetricsWhiteSpace = kMetricsWhiteSpaceCustom;
        Exchange(FALSE);
        NoteChange();
        return true;
    }
    // These edits need no dependent field updated, so they are only reported.
    const bool combo = (id == kWhiteSpace || id == kKeep || id == kShapeInfluence) && code == CBN_SELCHANGE;
    const bool edit = (id == kCustomA || id == kCustomB || id == kKeepPercent) && code == EN_CHANGE;
    if (combo || edit)
    {
        NoteChange();
        return true;
    }
    return CWholeFontDialog::OnControlCommand(id, code);
}

// ---- templates ----

namespace
{
// The naming and Unicode dialogs show no preview: the preview's place and
// its hidden zoom buttons lie at the right edge, past the own controls,
// which take the preview's room at the left.
DLGTEMPLATEDEF WithoutPreview(UINT id, const char* caption, std::vector<DLGITEMDEF> own)
{
    // The own controls are given in the layout with a preview, where they start at x 135. Less 123
    // they start at 12, and one 185 wide ends at 197, inside the width of 280.
    constexpr int16_t kWidth = 280, kShift = 123;
    for (DLGITEMDEF& item : own)
        item.x = int16_t(item.x - kShift);
    // The shift is done before Frame adds its items, so that only the dialog's own controls move.
    DLGTEMPLATEDEF def = Frame(id, caption, std::move(own), false, kWidth);
    for (DLGITEMDEF& item : def.items)
        if (item.id == kIdPreviewFrame || item.id == kIdZoomOut || item.id == kIdZoomLabel || item.id == kIdZoomIn) {
            // Moved by the full width, an item at any x from 0 up lies outside the dialog. It
            // stays in the template, so a lookup by number still finds it.
            item.x = int16_t(item.x + kWidth);
            item.flags |= DI_HIDDEN;
        }
    return def;
}
} // namespace

void RegisterGlyphInfoDialogTemplates()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    // Only the first button carries WS_GROUP, which opens the group that DDX_Radio counts through.
    auto radio = [](UINT id, const char* text, int16_t x, int16_t y, int16_t cx, bool first) {
        DLGITEMDEF item{DlgItemKind::RadioButton, id, text, x, y, cx, 10, 0};
        if (first)
            item.style = WS_GROUP | WS_TABSTOP;
        return item;
    };
    // The order of the radio items gives their values, not their numbers: standard names come
    // first and read as 0, although kNamesHex has the lower number.
    RegisterDialogTemplate(WithoutPreview(313, "Generate  Names",
                                 {radio(kNamesStandard, "Get names from &standard names table", 135, 12, 185, true),
                                  radio(kNamesHex, "Name is a &hexadecimal Unicode codepoint", 135, 26, 185, false),
                                  Label("&Prefix:", 147, 42, 40), Edit(kNamesPrefix, 190, 40, 60)}));
    RegisterDialogTemplate(WithoutPreview(314, "Assign Unicode Codepoints",
                                 {Label("&Start from:", 135, 12, 55), Edit(kAssignStart, 195, 10, 40),
                                  Combo(kAssignRange, 135, 28, 185), Label("Glyph &name:", 135, 48, 55),
                                  Combo(kAssignNames, 195, 46, 125)}));
    RegisterDialogTemplate(Frame(325, "Adjust Sidebearings",
                                 {Label("&Left sidebearing:", 135, 10, 120), Combo(kLeftMode, 135, 21, 70),
                                  Edit(kLeftValue, 209, 21, 40), Combo(kLeftUnit, 253, 21, 67),
                                  Label("&Right sidebearing:", 135, 42, 120), Combo(kRightMode, 135, 53, 70),
                                  Edit(kRightValue, 209, 53, 40), Combo(kRightUnit, 253, 53, 67)},
                                 false));
    RegisterDialogTemplate(Frame(27479, "Adjust Width",
                                 {Label("&Width:", 135, 10, 60), Combo(kWidthMode, 135, 21, 70),
                                  Edit(kWidthValue, 209, 21, 40), Combo(kWidthUnit, 253, 21, 67),
                                  Label("&Alignment:", 135, 42, 60), Combo(kWidthAlign, 135, 53, 100)},
                                 false));
    // The influence box is narrower than the white space box to leave room for the conversion
    // button: it ends at 300, and the button runs from 302 to 320.
    RegisterDialogTemplate(Frame(322, "Generate Metrics",
                                 {Label("&White space:", 135, 8, 80), Combo(kWhiteSpace, 220, 6, 100),
                                  Label("Custom &left:", 135, 24, 50), Edit(kCustomA, 185, 22, 30),
                                  Label("&right:", 225, 24, 30), Edit(kCustomB, 255, 22, 30),
                                  Label("Shape &influence:", 135, 40, 80), Combo(kShapeInfluence, 220, 38, 80),
                                  Button(kConversion, "", 302, 37, 18, 14),
                                  Label("When do you want to &keep existing metrics?", 135, 56, 185),
                                  Combo(kKeep, 135, 67, 150), Edit(kKeepPercent, 289, 67, 22),
                                  Label("%", 313, 69, 8)},
                                 false));
}

namespace
{
// Adapts a dialog class to the runner signature. A request without a font action opens nothing and
// answers kNoActionDialog; otherwise the answer is the result of DoModal.
template <class Dialog>
int RunFontDialog(const SActionDialogRequest& request)
{
    if (!request.fontAction)
        return kNoActionDialog;
    Dialog dialog(request.fontAction);
    return static_cast<int>(dialog.DoModal());
}
} // namespace

void RegisterGlyphInfoDialogs()
{
    // The strings are the lookup keys and must stay equal to the names the actions ask for, even
    // if a class is renamed.
    RegisterActionDialog("CMakeNamesFromUnicodeDialog", &RunFontDialog<CMakeNamesFromUnicodeDialog>);
    RegisterActionDialog("CAssignUnicodeDialog", &RunFontDialog<CAssignUnicodeDialog>);
    RegisterActionDialog("CSidebearingsAdjustDialog", &RunFontDialog<CSidebearingsAdjustDialog>);
    RegisterActionDialog("CWidthAdjustDialog", &RunFontDialog<CWidthAdjustDialog>);
    RegisterActionDialog("CMetricsGenerateDialog", &RunFontDialog<CMetricsGenerateDialog>);
    RegisterReencodeFontDialog();
    RegisterGetGlyphDialog();
    RegisterGlyphInfoWindow();
}
