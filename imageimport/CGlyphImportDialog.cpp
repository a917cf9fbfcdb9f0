/*
 * Runs the dialog that settles how imported glyphs are named or coded and which font receives
 * them. DoDataExchange moves values between the controls and m_options in both directions,
 * WindowProc reads the naming fields as they are edited, and UpdateControls then shows the
 * controls that belong to the chosen mode. m_writing is raised while the code itself fills
 * controls, so that the notifications this causes are not taken for the user's edits. The options
 * are loaded in the constructor and stored only on OK, while the target index is static and lasts
 * from one dialog to the next.
 */
#include "imageimport/CGlyphImportDialog.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>

#include "core/LDocument.h"
#include "core/NameRange.h"
#include "fontdoc/CFontDocument.h"
#include "fontviews/CActionDialogs.h"
#include "platform/CComboBox.h"
#include "platform/CDataExchange.h"
#include "platform/ControlNotify.h"
#include "platform/CSpinButtonCtrl.h"
#include "ui/controls/DialogUtilities.h"

using namespace ActionDialogLayout;

int32_t CGlyphImportDialog::s_targetIndex = 1;

namespace
{
// The order is fixed by the option values: assignMode is the list index plus 1, so "Names by
// template" at index 2 is mode 3. The bases below follow the same rule.
const char* const kAssignModes[] = {"Names", "Unicode indexes", "Names by template", "Nothing"};
const char* const kBases[] = {"Decimal", "Octal", "Hexadecimal"};
// A number shown and read in a base (1 decimal, 2 octal, 3 hexadecimal;
// hexadecimal shown with at least the given digits); text that does not
// parse keeps the value.
void ExchangeInBase(CDialog& d, CDataExchange* pDX, UINT id, int32_t base, int32_t& value, int minDigits = 0)
{
    if (!d.GetDlgItem(id))
        return;
    if (!pDX->m_bSaveAndValidate) {
        char text[40];
        // With at least 4 digits, 65 is shown as 0041. Hexadecimal and octal show the unsigned
        // pattern, so -1 appears as FFFFFFFF; reading that back exceeds INT32_MAX and leaves the
        // value at -1.
        if (base == 3)
            std::snprintf(text, sizeof text, "%.*X", minDigits, unsigned(value));
        else if (base == 2)
            std::snprintf(text, sizeof text, "%o", unsigned(value));
        else
            std::snprintf(text, sizeof text, "%d", value);
        d.SetDlgItemText(id, text);
        return;
    }
    const std::string text = d.GetDlgItemText(id);
    // Empty text has to be stopped here, since strtoll would turn it into a valid-looking 0.
    if (text.empty() || text.size() > 12)
        return;
    char* end = nullptr;
    // strtoll sets errno on overflow but does not clear it on success, so an old error would spoil
    // the test below.
    errno = 0;
    // The same text depends on the base: "41" gives 41, 33 in octal or 65 in hexadecimal. Text
    // such as "12x" leaves end before the x and is rejected.
    const long long v = std::strtoll(text.c_str(), &end, base == 3 ? 16 : base == 2 ? 8 : 10);
    if (errno == 0 && end && *end == '\0' && v >= INT32_MIN && v <= INT32_MAX)
        value = int32_t(v);
}

// Null when the control is absent or is not a combo box, so callers test the result.
CComboBox* Combo(CDialog& d, UINT id) { return dynamic_cast<CComboBox*>(d.GetDlgItem(id)); }

void Show(CDialog& d, UINT id, bool on)
{
    if (CWnd* w = d.GetDlgItem(id)) {
        w->ShowWindow(on ? SW_SHOW : SW_HIDE);
        w->EnableWindow(on ? TRUE : FALSE);
    }
}
} // namespace

CGlyphImportDialog::CGlyphImportDialog(UINT templateId) : CDialog(templateId, nullptr)
{
    // The template has to be registered before a dialog with its id can be created.
    RegisterGlyphImportTemplate();
    m_options = SGlyphImportOptions::Load();
}

void CGlyphImportDialog::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Check(pDX, kIdImportPlaceAll, m_placeAll);
    DDX_Check(pDX, kIdImportSkipEmpty, m_options.skipEmpty);
    DDX_Text(pDX, kIdImportPrefix, m_options.prefix);
    DDX_Text(pDX, kIdImportSuffix, m_options.suffix);
    DDX_TextInt(pDX, kIdImportDigits, m_options.digits);
    // The start number is exchanged before m_options.base is updated at the end, so its text is
    // read in the base in which it was shown.
    ExchangeInBase(*this, pDX, kIdImportStart, m_options.base, m_options.startNumber);
    ExchangeInBase(*this, pDX, kIdImportUnicodeStart, 3, m_options.startUnicode, 4);
    // Combo indexes count from 0 and the stored choices from 1. An index of -1, no selection,
    // leaves the stored choice as it was.
    int target = s_targetIndex - 1, mode = m_options.assignMode - 1, base = m_options.base - 1;
    DDX_CBIndex(pDX, kIdImportTarget, target);
    DDX_CBIndex(pDX, kIdImportAssignMode, mode);
    DDX_CBIndex(pDX, kIdImportBase, base);
    if (pDX->m_bSaveAndValidate) {
        if (target >= 0)
            s_targetIndex = target + 1;
        if (mode >= 0)
            m_options.assignMode = mode + 1;
        if (base >= 0)
            m_options.base = base + 1;
    }
}

CFontDocument* CGlyphImportDialog::GetTargetDocument() const
{
    // Index 1 is the new font and 2 is the first entry of m_targets. The upper test catches an
    // index beyond the list: with one target, 3 gives null.
    if (s_targetIndex <= 1 || size_t(s_targetIndex - 1) > m_targets.size())
        return nullptr;
    return m_targets[size_t(s_targetIndex - 2)].document;
}

void CGlyphImportDialog::FillTargetCombo()
{
    if (CComboBox* combo = Combo(*this, kIdImportTarget)) {
        combo->ResetContent();
        combo->AddString("New font...");
        for (const CImportTarget& t : m_targets)
            combo->AddString(t.name.c_str());
    }
    // The index may come from an earlier dialog with more fonts open. With two targets the range
    // is 1 to 3, so 5 becomes 3.
    s_targetIndex = m_targets.empty() ? 1 : std::clamp<int32_t>(s_targetIndex, 1, int32_t(m_targets.size()) + 1);
    ++m_writing;
    // Writes every exchanged control, not just the target, which is why m_writing is raised around
    // it.
    UpdateData(FALSE);
    --m_writing;
}

void CGlyphImportDialog::UpdateControls()
{
    // The three groups share the same rows of the template, so at most one may be visible; mode 4
    // hides them all. A control added to a mode needs its id in that mode's list, its label's
    // included.
    const int32_t mode = m_options.assignMode;
    for (UINT id : {1206u, UINT(kIdImportNameRange)})
        Show(*this, id, mode == 1);
    for (UINT id : {1185u, UINT(kIdImportUnicodeStart), 1186u, 1203u})
        Show(*this, id, mode == 2);
    for (UINT id : {1204u, UINT(kIdImportPrefix), UINT(kIdImportStart), 1189u, UINT(kIdImportBase),
                    UINT(kIdImportDigits), UINT(kIdImportDigitsSpin), 1194u, 1202u, UINT(kIdImportSuffix),
                    UINT(kIdImportSample), 1196u})
        Show(*this, id, mode == 3);
    if (mode == 3)
        SetDlgItemText(kIdImportSample, MakeTemplateName(m_options, m_options.startNumber));
}

bool CGlyphImportDialog::OnInitDialog()
{
    // The lists need their strings before values are exchanged, as an index can be selected only
    // when its entry exists.
    if (CComboBox* combo = Combo(*this, kIdImportAssignMode))
        for (const char* t : kAssignModes)
            combo->AddString(t);
    if (CComboBox* combo = Combo(*this, kIdImportBase))
        for (const char* t : kBases)
            combo->AddString(t);
    // The range first: setting it writes the spin's position into the edit.
    if (auto* spin = dynamic_cast<CSpinButtonCtrl*>(GetDlgItem(kIdImportDigitsSpin)))
        spin->SetRange32(0, 64);
    CDialog::OnInitDialog();
    // Until this point WindowProc passes every command on, so filling the controls changes no
    // options.
    m_initialised = true;
    if (CWnd* box = GetDlgItem(kIdImportPlaceAll))
        box->EnableWindow(m_placeAllEnabled ? TRUE : FALSE);
    RefreshTargets();
    FillNameRanges();
    UpdateControls();
    return true;
}

void CGlyphImportDialog::FillNameRanges()
{
    CComboBox* combo = Combo(*this, kIdImportNameRange);
    if (!combo)
        return;
    combo->ResetContent();
    const NameRangeList& ranges = TheNameRangeList();
    for (int32_t i = 0; i < ranges.GetCount(); ++i)
        combo->AddString(ranges.GetAt(i)->GetName());
    const int32_t found = ranges.FindByName(m_options.nameRange.c_str());
    // A name that is not found becomes index 0; an empty list gets no selection.
    combo->SetCurSel(ranges.GetCount() > 0 ? std::max(found, 0) : -1);
}

LRESULT CGlyphImportDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND && m_initialised && !m_writing) {
        const UINT id = LOWORD(wParam), code = HIWORD(wParam);
        if ((id == kIdImportAssignMode && code == CBN_SELCHANGE) ||
            ((id == kIdImportPrefix || id == kIdImportStart || id == kIdImportDigits || id == kIdImportSuffix) &&
             code == EN_CHANGE)) {
            UpdateData(TRUE);
            // Digits are held within 1 to 64 while the user types: 80 turns into 64 in both the
            // option and the field. Writing the field sends EN_CHANGE again, which m_writing keeps
            // from re-entering this branch.
            if (m_options.digits < 1 || m_options.digits > 64) {
                m_options.digits = std::clamp(m_options.digits, 1, 64);
                ++m_writing;
                SetDlgItemInt(kIdImportDigits, UINT(m_options.digits));
                --m_writing;
            }
            UpdateControls();
            return 1;
        }
        if (id == kIdImportBase && code == CBN_SELCHANGE) {
            // The number keeps its value and is shown in the new base.
            const int32_t start = m_options.startNumber;
            // The text is still in the old base here, and only the new base is wanted from this
            // read. A start of 31 is then written back as 1F when hexadecimal is chosen.
            UpdateData(TRUE);
            m_options.startNumber = start;
            ++m_writing;
            UpdateData(FALSE);
            --m_writing;
            UpdateControls();
            return 1;
        }
    }
    return CDialog::WindowProc(message, wParam, lParam);
}

void CGlyphImportDialog::OnOK()
{
    // A failed exchange leaves the dialog open with nothing stored.
    if (!UpdateData(TRUE))
        return;
    m_options.digits = m_options.digits > 0 ? m_options.digits : 1;
    // The range is taken from the combo only in the names mode; in other modes the name stored
    // earlier is kept.
    if (m_options.assignMode == 1) {
        const NameRange* range = nullptr;
        if (CComboBox* combo = Combo(*this, kIdImportNameRange))
            range = TheNameRangeList().GetAt(combo->GetCurSel());
        m_options.nameRange = range ? range->GetName() : "";
    }
    m_options.Store();
    EndDialog(IDOK);
}

void CFontDocGlyphImportDialog::FillTargets()
{
    m_targets.clear();
    TArray<LDocument*>& all = LDocument::AllDocuments();
    // This array counts from 1, while m_targets counts from 0. Documents of other kinds are
    // skipped, and the order found here is the order of the combo's entries after "New font...".
    for (int32_t i = 1; i <= all.GetCount(); ++i)
        if (auto* document = dynamic_cast<CFontDocument*>(all[i])) {
            std::string name;
            document->GetDocumentName(name);
            if (name.empty())
                name = "Untitled";
            m_targets.push_back(CImportTarget{name.substr(0, 255), document});
        }
}

void RegisterGlyphImportTemplate()
{
    // Each dialog's constructor calls this, but the template is registered once per run.
    static bool done = false;
    if (done)
        return;
    done = true;
    // The spin must directly follow the digits edit, because UDS_AUTOBUDDY pairs it with the
    // control before it. Labels that UpdateControls switches carry an id of their own.
    RegisterDialogTemplate(DLGTEMPLATEDEF{
        kGlyphImportTemplate, "Place into Font", 270, 176,
        {Label("&Target:", 8, 10, 40), ActionDialogLayout::Combo(kIdImportTarget, 60, 8, 140),
         Label("&Assign:", 8, 28, 40), ActionDialogLayout::Combo(kIdImportAssignMode, 60, 26, 140),
         Label("&Names:", 8, 48, 40, 1206), ActionDialogLayout::Combo(kIdImportNameRange, 60, 46, 140),
         Label("Start from:", 8, 48, 48, 1185), Edit(kIdImportUnicodeStart, 60, 46, 40),
         Label("(hex)", 104, 48, 30, 1186),
         Label("Glyph names will be automatically generated from Unicode codepoints", 8, 64, 200, 1203),
         Label("Prefi&x:", 8, 48, 40, 1204), Edit(kIdImportPrefix, 60, 46, 50),
         Label("S&uffix:", 120, 48, 30, 1202), Edit(kIdImportSuffix, 152, 46, 48),
         Label("Start &from:", 8, 66, 48, 1189), Edit(kIdImportStart, 60, 64, 50),
         ActionDialogLayout::Combo(kIdImportBase, 120, 64, 80), Label("&Digits:", 8, 84, 40, 1194),
         Edit(kIdImportDigits, 60, 82, 30),
         {DlgItemKind::Spin, kIdImportDigitsSpin, "", 90, 82, 10, 12, 0, UDS_AUTOBUDDY | UDS_SETBUDDYINT | UDS_ARROWKEYS},
         Label("Sample:", 8, 102, 40, 1196),
         Label("", 60, 102, 140, kIdImportSample),
         Check(kIdImportPlaceAll, "Place all ce&lls", 8, 124, 120),
         Check(kIdImportSkipEmpty, "S&kip empty cells", 8, 140, 120),
         {DlgItemKind::DefButton, IDOK, "OK", 212, 8, 50, 14, 0}, Button(IDCANCEL, "Cancel", 212, 26, 50, 14)}});
}
