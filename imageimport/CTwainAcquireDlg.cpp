/*
 * Builds a settings window from the options the open scanner reports and sends changes to the
 * device as they are made. Reload reads the options, lays out their rows and shows the resulting
 * image size; the handlers find the option from the control id and go through Apply, which calls
 * Reload again when the device may have changed other values. m_busy marks the program's own
 * changes to the controls, whose notifications are ignored. The choices gathered in m_chosen are
 * what the caller remembers after OK.
 */
#include "imageimport/CTwainAcquireDlg.h"

#include <QFont>
#include <QScrollArea>
#include <QScrollBar>
#include <QWidget>
#include <algorithm>
#include <charconv>
#include <utility>

#include "core/AppServices.h"
#include "platform/CButton.h"
#include "platform/CComboBox.h"
#include "platform/CEdit.h"
#include "platform/CStatic.h"

namespace {

// Dialog units of the window and of an option's row.
constexpr int kWidth = 300, kHeight = 250;
constexpr int kAreaX = 7, kAreaY = 22, kAreaCx = 286, kAreaCy = 186;
constexpr int kRowCy = 16, kHeadingCy = 14;
constexpr int kLabelX = 4, kLabelCx = 104;
constexpr int kControlX = 110, kControlCx = 112, kNumberCx = 54;
constexpr int kAutoX = 226, kAutoCx = 36;
constexpr int kContentCx = 266;

// Control ids: four an option, by its number.
constexpr UINT kFirstOptionId = 3000;
// Option 8000 has the ids 35000 to 35003, the end of the ranges in the message map; BuildRows
// makes no row for a higher number.
constexpr int32_t kLastOptionNumber = 8000;

// The template is registered by the first dialog and found by later ones. The option area is not
// part of it, as OnInitDialog adds that at run time.
void RegisterAcquireTemplate()
{
    if (FindDialogTemplate(IDD_TWAIN_ACQUIRE))
        return;
    using K = DlgItemKind;
    RegisterDialogTemplate({IDD_TWAIN_ACQUIRE,
                            "Acquire",
                            kWidth,
                            kHeight,
                            {{K::Static, UINT(-1), "Source:", 7, 8, 40, 8, 0},
                             {K::Static, IDC_TWAIN_DEVICE, "", 50, 8, 243, 8, 0},
                             {K::Static, IDC_TWAIN_PARAMETERS, "", 7, 213, 286, 8, 0},
                             {K::DefButton, UINT(IDOK), "Scan", 189, 229, 50, 14, 0},
                             {K::Button, UINT(IDCANCEL), "Cancel", 243, 229, 50, 14, 0}},
                            DS_MODALFRAME});
}

const char* UnitText(ScanUnit unit)
{
    switch (unit) {
    case ScanUnit::kPixel: return "pixels";
    case ScanUnit::kBit: return "bits";
    case ScanUnit::kMm: return "mm";
    case ScanUnit::kDpi: return "dpi";
    case ScanUnit::kPercent: return "%";
    case ScanUnit::kMicrosecond: return "\u00b5s";
    default: return "";
    }
}

// A number's text with at most four decimals, without a needless fraction
// (and whatever the locale's decimal point).
std::string Number(double value)
{
    // For example, 25.4 is written as "25.4000" and cut to "25.4", 300 as "300.0000" and cut to
    // "300", and -0.00001 as "-0.0000" and cut to "-0", which is returned as "0".
    char buffer[64];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 4);
    std::string text(buffer, r.ptr);
    if (text.find('.') != std::string::npos) {
        while (text.back() == '0')
            text.pop_back();
        if (text.back() == '.')
            text.pop_back();
    }
    return text == "-0" ? "0" : text;
}

// What the note after a number's edit says: its range and unit, or its unit.
std::string NoteOf(const SScanOption& option)
{
    // A range of 0 to 215.9 in steps of 0.1 mm gives "0..215.9 by 0.1 mm". A step of 0 or 1 is
    // left out, and "each" marks an option that holds several values.
    std::string note;
    if (option.constraint == ScanConstraint::kRange) {
        note = Number(option.minimum) + ".." + Number(option.maximum);
        if (option.step > 0 && option.step != 1)
            note += " by " + Number(option.step);
    }
    if (option.count > 1)
        note += note.empty() ? "each" : " each";
    const std::string unit = UnitText(option.unit);
    if (!unit.empty())
        note += (note.empty() ? "" : " ") + unit;
    return note;
}

QRect Pixels(int x, int y, int cx, int cy)
{
    int px = x, py = y, pcx = cx, pcy = cy;
    CDialog::DialogUnitsToPixels(px, py);
    CDialog::DialogUnitsToPixels(pcx, pcy);
    return QRect(px, py, pcx, pcy);
}

} // namespace

// The controls of one option; the label is the group's heading for a group.
struct CTwainAcquireDlg::SRow
{
    // The option's own number, by which a row is found again after a rebuild. The pointers below
    // stay null for controls the option does not need.
    int32_t number = 0;
    std::unique_ptr<CWnd> label;
    std::unique_ptr<CWnd> control;
    std::unique_ptr<CWnd> note;
    std::unique_ptr<CWnd> automatic;
    // The text the edit showed when it was filled from the device.
    std::string shown;
};

BEGIN_MESSAGE_MAP(CTwainAcquireDlg, CDialog)
ON_COMMAND_RANGE(kFirstOptionId, kFirstOptionId + 4 * kLastOptionNumber + 3, OnOptionCommand)
ON_CONTROL_RANGE(CBN_SELCHANGE, kFirstOptionId, kFirstOptionId + 4 * kLastOptionNumber + 3, OnOptionChoice)
ON_CONTROL_RANGE(EN_KILLFOCUS, kFirstOptionId, kFirstOptionId + 4 * kLastOptionNumber + 3, OnOptionEdited)
END_MESSAGE_MAP()

UINT CTwainAcquireDlg::LabelId(int32_t number) { return kFirstOptionId + 4 * UINT(number); }
// Option 5 has 3020 for its label, 3021 for its control, 3022 for its note and 3023 for its Auto
// button. OptionOf reverses this by dividing by four, so the step and the offsets have to change
// together.
UINT CTwainAcquireDlg::ControlId(int32_t number) { return kFirstOptionId + 4 * UINT(number) + 1; }
UINT CTwainAcquireDlg::AutoId(int32_t number) { return kFirstOptionId + 4 * UINT(number) + 3; }

CTwainAcquireDlg::CTwainAcquireDlg(CSaneScanner& scanner, const std::string& sourceLine, ScanSettings remembered,
                                   CWnd* parent)
    : CDialog(IDD_TWAIN_ACQUIRE, parent), m_scanner(scanner), m_sourceLine(sourceLine), m_chosen(std::move(remembered))
{
    RegisterAcquireTemplate();
}

CTwainAcquireDlg::~CTwainAcquireDlg()
{
    // The controls' widgets live in the dialog's: they go first.
    m_rows.clear();
    m_retired.clear();
}

bool CTwainAcquireDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetDlgItemText(IDC_TWAIN_DEVICE, m_sourceLine);
    if (QWidget* dialog = GetSafeHwnd()) {
        m_area = new QScrollArea(dialog);
        m_area->setObjectName(QStringLiteral("ScanOptions"));
        m_area->setGeometry(Pixels(kAreaX, kAreaY, kAreaCx, kAreaCy));
        m_area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // The scroll area takes ownership of this widget, and the dialog's widget owns the scroll
        // area.
        m_area->setWidget(new QWidget);
        m_area->show();
    }
    Reload();
    return true;
}

// Replaces m_options, so a pointer or reference into it is dead afterwards; the handlers copy the
// option before they call Apply. The rows are built from the new list and must follow it.
void CTwainAcquireDlg::Reload()
{
    m_options = m_scanner.GetOptions();
    BuildRows();
    ShowParameters();
}

void CTwainAcquireDlg::BuildRows()
{
    QWidget* content = m_area ? m_area->widget() : nullptr;
    if (!content)
        return;
    // Filling the new controls can send notifications, which must not reach the device. The old
    // value is put back at the end because Apply may already have set the flag.
    const bool wasBusy = m_busy;
    m_busy = true;
    // The control with the focus gets it back in its new row.
    int32_t focused = -1;
    for (const auto& row : m_rows)
        for (CWnd* w : {row->control.get(), row->automatic.get()})
            if (w && w->GetSafeHwnd() && w->GetSafeHwnd()->hasFocus())
                focused = row->number;
    // Controls retired by the previous rebuild are destroyed now, while the present ones are only
    // hidden and kept. A rebuild can run inside a notification of one of them, such as an Auto
    // button's click, and that control must still exist when its handler returns. Their id is set
    // to 0 so that a lookup finds the new control.
    m_retired.clear();
    for (auto& row : m_rows)
        for (auto* w : {&row->label, &row->control, &row->note, &row->automatic})
            if (*w) {
                (*w)->ShowWindow(SW_HIDE);
                (*w)->SetDlgCtrlID(0);
                m_retired.push_back(std::move(*w));
            }
    m_rows.clear();

    int y = 2;
    // Made as a child of the dialog (so that it notifies the dialog), then
    // moved into the scrolled area.
    auto place = [&](CWnd* wnd, int x, int cx, int cy) {
        if (QWidget* w = wnd->GetSafeHwnd()) {
            w->setParent(content);
            w->setGeometry(Pixels(x, y, cx, cy));
            w->show();
        }
    };
    const CRect none(0, 0, 0, 0);
    for (const SScanOption& option : m_options) {
        if (option.number < 0 || option.number > kLastOptionNumber)
            continue;
        auto row = std::make_unique<SRow>();
        row->number = option.number;
        const QString tip = QString::fromStdString(option.description);
        if (option.type == ScanOptionType::kGroup) {
            auto heading = std::make_unique<CStatic>();
            if (heading->Create(option.title.c_str(), WS_CHILD | SS_LEFT, none, this, LabelId(option.number))) {
                y += 2;
                place(heading.get(), kLabelX, kContentCx - kLabelX, 10);
                QFont bold = heading->GetSafeHwnd()->font();
                bold.setBold(true);
                heading->GetSafeHwnd()->setFont(bold);
                y += kHeadingCy - 2;
            }
            row->label = std::move(heading);
            m_rows.push_back(std::move(row));
            continue;
        }
        // Setting and reading are separate: an active option that can be read but not set shows
        // its value disabled, and one that can be set but not read starts empty.
        const bool enabled = option.active && option.settable;
        const bool shown = option.active && option.readable;
        const DWORD style = WS_CHILD | WS_TABSTOP | (enabled ? 0 : WS_DISABLED);
        std::unique_ptr<CWnd> control;
        if (option.type == ScanOptionType::kButton) {
            auto button = std::make_unique<CButton>();
            if (button->Create(option.title.c_str(), style | BS_PUSHBUTTON, none, this, ControlId(option.number)))
                place(button.get(), kControlX, kControlCx, 14);
            control = std::move(button);
        } else {
            auto label = std::make_unique<CStatic>();
            const std::string text = option.title + ":";
            if (label->Create(text.c_str(), WS_CHILD | SS_LEFT | (option.active ? 0 : WS_DISABLED), none, this,
                              LabelId(option.number))) {
                place(label.get(), kLabelX, kLabelCx, 8);
                label->GetSafeHwnd()->move(label->GetSafeHwnd()->x(), label->GetSafeHwnd()->y() + 3);
                label->GetSafeHwnd()->setToolTip(tip);
            }
            row->label = std::move(label);
            // Combo boxes and check boxes hold a single value, so an option of several values gets
            // an edit, even if its values come from a list.
            const bool list = (option.constraint == ScanConstraint::kStringList ||
                               option.constraint == ScanConstraint::kWordList) &&
                              option.count == 1;
            if (option.type == ScanOptionType::kBool && option.count == 1) {
                auto check = std::make_unique<CButton>();
                if (check->Create("", style | BS_AUTOCHECKBOX, none, this, ControlId(option.number))) {
                    place(check.get(), kControlX, kControlCx, 12);
                    check->SetCheck(shown && option.value == "yes" ? 1 : 0);
                }
                control = std::move(check);
            } else if (list) {
                auto combo = std::make_unique<CComboBox>();
                if (combo->Create(style | CBS_DROPDOWNLIST | WS_VSCROLL, none, this, ControlId(option.number))) {
                    place(combo.get(), kControlX, kControlCx, 12);
                    for (const std::string& choice : option.choices)
                        combo->AddString(choice.c_str());
                    // A value that is unreadable or not among the choices leaves nothing selected,
                    // and OnOptionChoice ignores that state.
                    combo->SetCurSel(shown ? combo->FindStringExact(-1, option.value.c_str()) : -1);
                }
                control = std::move(combo);
            } else {
                auto edit = std::make_unique<CEdit>();
                const bool number = option.type != ScanOptionType::kString;
                if (edit->Create(style | ES_AUTOHSCROLL, none, this, ControlId(option.number))) {
                    place(edit.get(), kControlX, number ? kNumberCx : kControlCx, 12);
                    // The edit's text is later compared with this copy, so an edit that was only
                    // visited sends nothing.
                    row->shown = shown ? option.value : std::string();
                    edit->SetWindowText(row->shown);
                }
                control = std::move(edit);
                const std::string note = number ? NoteOf(option) : std::string();
                if (!note.empty()) {
                    auto text = std::make_unique<CStatic>();
                    if (text->Create(note.c_str(), WS_CHILD | SS_LEFT | (option.active ? 0 : WS_DISABLED), none,
                                     this, LabelId(option.number) + 2)) {
                        place(text.get(), kControlX + kNumberCx + 3, kControlCx - kNumberCx - 3 + kAutoCx, 8);
                        text->GetSafeHwnd()->move(text->GetSafeHwnd()->x(), text->GetSafeHwnd()->y() + 3);
                    }
                    row->note = std::move(text);
                }
            }
        }
        if (control && control->GetSafeHwnd())
            control->GetSafeHwnd()->setToolTip(tip);
        row->control = std::move(control);
        if (option.automatic) {
            auto button = std::make_unique<CButton>();
            if (button->Create("Auto", style | BS_PUSHBUTTON, none, this, AutoId(option.number)))
                place(button.get(), kAutoX, kAutoCx, 12);
            row->automatic = std::move(button);
        }
        y += kRowCy;
        m_rows.push_back(std::move(row));
    }
    // The area scrolls by the size of this widget, which is not adjusted by itself. Three plain
    // options bring y to 2 + 3 * 16 = 50 and the height to 52 units.
    content->resize(Pixels(0, 0, kContentCx, y + 2).size());
    // The option may have lost its row or been disabled by the change, and then the focus is left
    // alone.
    if (focused >= 0)
        if (SRow* row = RowOf(focused); row && row->control && row->control->IsWindowEnabled())
            row->control->SetFocus();
    m_busy = wasBusy;
}

void CTwainAcquireDlg::ShowParameters()
{
    SScanFormat format;
    std::string text;
    // A negative height means that the length is not known and shows as "?"; without parameters
    // the line is cleared.
    if (m_scanner.GetParameters(format)) {
        const char* kind = format.kind == SScanImage::kColor ? "color" : format.depth == 1 ? "line art" : "gray";
        text = "Image: " + std::to_string(format.width) + " x " +
               (format.height < 0 ? std::string("?") : std::to_string(format.height)) + " pixels, " + kind + ", " +
               std::to_string(format.depth) + " bits per sample";
    }
    SetDlgItemText(IDC_TWAIN_PARAMETERS, text);
}

const SScanOption* CTwainAcquireDlg::OptionOf(UINT id) const
{
    if (id < kFirstOptionId)
        return nullptr;
    // All four ids of a row lead to the same option: 3020 to 3023 give 5.
    const int32_t number = int32_t((id - kFirstOptionId) / 4);
    for (const SScanOption& option : m_options)
        if (option.number == number)
            return &option;
    return nullptr;
}

CTwainAcquireDlg::SRow* CTwainAcquireDlg::RowOf(int32_t number)
{
    for (const auto& row : m_rows)
        if (row->number == number)
            return row.get();
    return nullptr;
}

// Pressing a button can change other options on the device. Those whose value differs from before,
// or which have just become active, are added to the choices, so that they can be set again later
// without the button press.
void CTwainAcquireDlg::RememberChanges(const std::vector<SScanOption>& before)
{
    for (const SScanOption& option : m_options) {
        if (option.type == ScanOptionType::kGroup || option.type == ScanOptionType::kButton || !option.active ||
            !option.settable || !option.readable)
            continue;
        const auto was = std::find_if(before.begin(), before.end(),
                                      [&](const SScanOption& o) { return o.name == option.name; });
        if (was == before.end() || !was->active || was->value != option.value)
            RememberSetting(m_chosen, {option.name, option.value});
    }
}

// The option must not refer into m_options, since Reload can replace that list while this runs.
bool CTwainAcquireDlg::Apply(const SScanOption& option, Change change, const std::string& text)
{
    // Notifications of the controls while the device changes are not the user's.
    const bool wasBusy = m_busy;
    m_busy = true;
    const bool applied = ApplyNow(option, change, text);
    m_busy = wasBusy;
    return applied;
}

bool CTwainAcquireDlg::ApplyNow(const SScanOption& option, Change change, const std::string& text)
{
    const std::vector<SScanOption> before = change == Change::kPress ? m_options : std::vector<SScanOption>();
    unsigned info = 0;
    ScanStatus status = ScanStatus::kUnsupported;
    switch (change) {
    case Change::kValue: status = m_scanner.SetOption(option.name, text, &info); break;
    case Change::kAuto: status = m_scanner.SetOptionAuto(option.name, &info); break;
    case Change::kPress: status = m_scanner.PressButton(option.name, &info); break;
    }
    const int32_t number = option.number;
    if (status != ScanStatus::kOk) {
        // The message is put together before Reload, which makes further calls to the scanner, and
        // shown after it, when the controls already hold the device's values.
        std::string message = change == Change::kValue
                                  ? "The scanner does not take \"" + text + "\" as its " + option.title + "."
                                  : "The scanner refused " + option.title + ".";
        if (!m_scanner.LastFailureText().empty())
            message += "\n" + m_scanner.LastFailureText() + ".";
        // The controls show the device's values again.
        Reload();
        ShowMessageBox(0, message, kStrCaption, kMbIconExclamation);
        if (SRow* row = RowOf(number); row && row->control && row->control->IsWindowEnabled())
            row->control->SetFocus();
        return false;
    }
    // A button has no value of its own to keep; for kAuto the value stays empty and the automatic
    // flag is set.
    if (change != Change::kPress)
        RememberSetting(m_chosen,
                        {option.name, change == Change::kValue ? text : std::string(), change == Change::kAuto});
    // An inexact value shows what the device took; other options may have
    // changed with it.
    if (info & (kScanInfoReloadOptions | kScanInfoInexact) || change != Change::kValue) {
        // After Auto or a button press the resulting value is known only to the device, so the
        // options are read again whatever info says.
        Reload();
        if (change == Change::kPress)
            RememberChanges(before);
        return true;
    }
    // The device took the value as it was given.
    for (SScanOption& o : m_options)
        if (o.number == number)
            o.value = text;
    // Otherwise leaving the edit or pressing Scan would send the same text again.
    if (SRow* row = RowOf(number))
        row->shown = text;
    if (info & kScanInfoReloadParams)
        ShowParameters();
    return true;
}

void CTwainAcquireDlg::OnOptionCommand(UINT id)
{
    const SScanOption* found = m_busy ? nullptr : OptionOf(id);
    if (!found)
        return;
    const SScanOption option = *found;
    // The Auto button is told by its id before the type is looked at, as a check box option can
    // have one too.
    if (id == AutoId(option.number)) {
        Apply(option, Change::kAuto, std::string());
    } else if (option.type == ScanOptionType::kButton) {
        Apply(option, Change::kPress, std::string());
    } else if (option.type == ScanOptionType::kBool) {
        // An on/off option of several values has an edit under this id, so the cast gives null and
        // nothing is sent.
        auto* check = dynamic_cast<CButton*>(GetDlgItem(int(id)));
        if (check)
            Apply(option, Change::kValue, check->GetCheck() ? "yes" : "no");
    }
}

void CTwainAcquireDlg::OnOptionChoice(UINT id)
{
    const SScanOption* found = m_busy ? nullptr : OptionOf(id);
    auto* combo = dynamic_cast<CComboBox*>(GetDlgItem(int(id)));
    if (!found || !combo || combo->GetCurSel() < 0)
        return;
    const SScanOption option = *found;
    std::string value;
    combo->GetLBText(combo->GetCurSel(), value);
    if (value != option.value)
        Apply(option, Change::kValue, value);
}

void CTwainAcquireDlg::OnOptionEdited(UINT id)
{
    // Once the dialog has ended, an edit that loses the focus no longer sends its text.
    const SScanOption* found = m_busy || IsEnded() ? nullptr : OptionOf(id);
    SRow* row = found ? RowOf(found->number) : nullptr;
    if (!row || !row->control || id != ControlId(found->number) || !dynamic_cast<CEdit*>(row->control.get()))
        return;
    const std::string text = row->control->GetWindowText();
    if (text != row->shown)
        Apply(SScanOption(*found), Change::kValue, text);
}

bool CTwainAcquireDlg::ApplyEdits()
{
    // Goes by index and takes a copy, because Apply may rebuild m_options and the rows; the row is
    // looked up anew on each turn for the same reason.
    for (size_t i = 0; i < m_options.size(); ++i) {
        const SScanOption option = m_options[i];
        SRow* row = RowOf(option.number);
        if (!row || !dynamic_cast<CEdit*>(row->control.get()) || !row->control->IsWindowEnabled())
            continue;
        const std::string text = row->control->GetWindowText();
        if (text != row->shown && !Apply(option, Change::kValue, text))
            return false;
    }
    return true;
}

// Pressing Enter can start the scan while an edit still has the focus, so its text is sent here
// first. If the device refuses a value, the dialog stays open and Apply has shown the reason.
void CTwainAcquireDlg::OnOK()
{
    if (!ApplyEdits())
        return;
    EndDialog(IDOK);
}
