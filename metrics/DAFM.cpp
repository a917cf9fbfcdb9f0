/*
 * Shows the report of a metrics import and turns the user's answers into option bits and a
 * percentage for the import action. The combo boxes are filled from tables that pair a text with a
 * bit, so a selected position leads straight to its bit. RunMetricsImportDialog sets the report,
 * runs the dialog and passes the options on after OK; OnOK is where positions become bits.
 * Entering the difference field also switches the metrics choice to the entry that uses the
 * percentage.
 */
#include "metrics/DAFM.h"

#include <QDialog>
#include <QGuiApplication>
#include <QScreen>

#include "core/AppServices.h"
#include "fontdoc/ActionDialogs.h"
#include "fontdoc/CFontMetricsImportAction.h"
#include "platform/CComboBox.h"
#include "platform/CDataExchange.h"
#include "ui/controls/DialogUtilities.h"

namespace
{
// One combo entry and the import bit it stands for; a bit of 0 asks for nothing.
struct SChoice
{
    const char* text;
    uint16_t bit;
};

// The order is the order in the combo, and BitOf looks a bit up by that position.
const SChoice kMetricsChoices[] = {
    {"Do nothing", 0},
    {"Replace all metrics in current font", kImportReplaceAllWidths},
    {"Replace only metrics that are close to current", kImportReplaceClose},
    {"Replace only metrics that are thicker than in current font", kImportReplaceNarrower},
    {"Replace only metrics that are wider than in source font", kImportReplaceWider},
};
// Must stay the position of the kImportReplaceClose entry in kMetricsChoices.
constexpr int32_t kCloseChoice = 2;

// "Add new kerning pairs but autokern them" adds nothing.
const SChoice kKerningChoices[] = {
    {"Do nothing", 0},
    {"Completely replace kerning data in current font", kImportReplaceKerning},
    {"Add imported kerning data to the current font", kImportAddKerning},
    {"Add new kerning pairs but autokern them", 0},
};

// These entries carry no bits; their combo is hidden and disabled, and OnOK does not read it.
const char* const kOtherChoices[] = {"Do nothing", "Replace this data in current font"};

// An unsigned number; a text that is none keeps the dialog open with the
// framework's message.
void ExchangePositive(CDataExchange* pDX, CDialog& dialog, UINT id, UINT& value)
{
    // Names the edit being exchanged, so that a failure can put the focus back into it.
    pDX->PrepareEditCtrl(static_cast<int>(id));
    if (!pDX->m_bSaveAndValidate) {
        dialog.SetDlgItemText(id, std::to_string(value));
        return;
    }
    // Parsed into 64 bits first and narrowed only when it is stored.
    int64_t parsed = 0;
    if (!ParseDialogInteger(dialog.GetDlgItemText(id), "%u", parsed)) {
        ShowMessageBox(0, "Please enter a positive integer.", kStrCaption, kMbOk | kMbIconExclamation);
        pDX->Fail();
    }
    value = static_cast<UINT>(parsed);
}

void RegisterTemplate()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    using K = DlgItemKind;
    // The "other data" caption and combo lie at the same coordinates as the kerning pair, at y 131
    // and 142. They must stay hidden as long as both share that place.
    RegisterDialogTemplate({DAFM::kTemplate,
                            "Import Metrics File",
                            260,
                            185,
                            {
                                {K::Static, 0xFFFF, "Import results:", 7, 7, 246, 10, 0},
                                {K::MultiEdit, DAFM::kResultsId, "", 7, 18, 246, 62, DI_READONLY},
                                {K::Static, 0xFFFF, "What do you want to do with &metrics data?", 7, 86, 246, 10, 0},
                                {K::ComboDropList, DAFM::kMetricsId, "", 7, 97, 246, 100, 0},
                                {K::Static, 0xFFFF, "Allowed &difference between metrics:", 7, 115, 150, 10, 0},
                                {K::Edit, DAFM::kDifferenceId, "", 160, 113, 40, 12, 0},
                                {K::Static, 0xFFFF, "%", 204, 115, 10, 10, 0},
                                {K::Static, 0xFFFF, "What do you want to do with &kerning data?", 7, 131, 246, 10, 0},
                                {K::ComboDropList, DAFM::kKerningId, "", 7, 142, 246, 100, 0},
                                {K::Static, 0xFFFF, "What do you want to do with &other data?", 7, 131, 246, 10,
                                 DI_HIDDEN | DI_DISABLED},
                                {K::ComboDropList, DAFM::kOtherId, "", 7, 142, 246, 100, DI_HIDDEN | DI_DISABLED},
                                {K::DefButton, IDOK, "OK", 149, 164, 50, 14, 0},
                                {K::Button, IDCANCEL, "Cancel", 203, 164, 50, 14, 0},
                            }});
}

// Empties the combo before adding, so a second call does not double the entries. The array's size
// comes from its type, which keeps combo and table the same length.
template <size_t N>
void Fill(CWnd& dialog, UINT id, const SChoice (&choices)[N])
{
    if (auto* combo = dynamic_cast<CComboBox*>(dialog.GetDlgItem(id))) {
        combo->ResetContent();
        for (const SChoice& c : choices)
            combo->AddString(c.text);
    }
}

// A position outside the table gives 0, the same as "Do nothing", so a combo without a selection
// adds no option.
template <size_t N>
uint16_t BitOf(const SChoice (&choices)[N], int32_t index)
{
    return index >= 0 && static_cast<size_t>(index) < N ? choices[index].bit : 0;
}
} // namespace

DAFM::DAFM(CWnd* parent) : CDialog(kTemplate, parent) { RegisterTemplate(); }

void DAFM::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    ExchangePositive(pDX, *this, kDifferenceId, m_allowedDifference);
    // The combos work on local copies, and the members change only after the whole exchange has
    // run in the saving direction.
    int kerning = m_kerningChoice, metrics = m_metricsChoice;
    DDX_CBIndex(pDX, kKerningId, kerning);
    DDX_CBIndex(pDX, kMetricsId, metrics);
    DDX_Text(pDX, kResultsId, m_importResults);
    if (pDX->m_bSaveAndValidate) {
        // A combo without a selection reports -1, which is taken as entry 0, "Do nothing".
        m_kerningChoice = kerning < 0 ? 0 : kerning;
        m_metricsChoice = metrics < 0 ? 0 : metrics;
    }
}

bool DAFM::OnInitDialog()
{
    // The lists are filled before the base class call because no transfer follows later in this
    // method: the positions can be selected only if the entries already exist.
    Fill(*this, kMetricsId, kMetricsChoices);
    Fill(*this, kKerningId, kKerningChoices);
    if (auto* other = dynamic_cast<CComboBox*>(GetDlgItem(kOtherId))) {
        other->ResetContent();
        for (const char* text : kOtherChoices)
            other->AddString(text);
    }
    CDialog::OnInitDialog();
    // Centred on the desktop.
    if (QDialog* dialog = Dialog()) {
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            // The frame includes the title bar and borders, and move() places the frame's corner,
            // so the whole window is centred in the area left free by task bars.
            QRect frame = dialog->frameGeometry();
            frame.moveCenter(screen->availableGeometry().center());
            dialog->move(frame.topLeft());
        }
    }
    return true;
}

// A failed transfer returns early and leaves the dialog open with the flags unchanged.
void DAFM::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    // Adds to the flags already present instead of replacing them. Metrics position 2 with kerning
    // position 1 adds kImportReplaceClose and kImportReplaceKerning; kerning position 3 adds
    // nothing.
    m_importFlags = static_cast<uint16_t>(m_importFlags | BitOf(kMetricsChoices, m_metricsChoice) |
                                          BitOf(kKerningChoices, m_kerningChoice));
    CDialog::OnOK();
}

void DAFM::ChooseCloseMetrics()
{
    // A failed transfer puts the focus back into the field: not again.
    if (m_choosing)
        return;
    m_choosing = true;
    // The controls are read first because the transfer back rewrites them all; without it a
    // kerning choice or a percentage not yet taken over would be lost.
    if (UpdateData(TRUE)) {
        m_metricsChoice = kCloseChoice;
        UpdateData(FALSE);
    }
    m_choosing = false;
}

bool DAFM::OnCommand(UINT id)
{
    if (id == kDifferenceId) {
        ChooseCloseMetrics();
        return true;
    }
    return CDialog::OnCommand(id);
}

// Handles the focus notice before the base class sees it; other messages pass through unchanged.
LRESULT DAFM::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Entering the difference field asks for the metrics that are close.
    if (message == WM_COMMAND && LOWORD(wParam) == kDifferenceId && HIWORD(wParam) == EN_SETFOCUS) {
        ChooseCloseMetrics();
        return 0;
    }
    return CDialog::WindowProc(message, wParam, lParam);
}

// An action of another type ends as IDCANCEL before a dialog appears. The dialog is built anew for
// each call, so the choices start at "Do nothing" and the difference at 10 percent.
int RunMetricsImportDialog(const SActionDialogRequest& request)
{
    auto* action = dynamic_cast<CFontMetricsImportAction*>(request.fontAction);
    if (!action)
        return IDCANCEL;
    DAFM dialog(nullptr);
    dialog.m_importResults = action->GetResultsText();
    if (dialog.DoModal() != IDOK)
        return IDCANCEL;
    // Reached only after OK, so a cancelled dialog leaves the action's options as they were.
    action->SetOptions(dialog.m_importFlags, dialog.m_allowedDifference);
    return IDOK;
}
