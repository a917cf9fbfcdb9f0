/*
 * Lets the user pick the target of a re-encoding from a modal list and hands the choice back
 * through the request that asked for it. The kind selects both the explaining texts and the global
 * table that fills the list. RunReencodeDialog, registered under the dialog's name, builds the
 * dialog from the request, sets the Unicode charset, runs it and copies the results back on IDOK
 * alone. The selection is mirrored in a member at each list change, so it can be read after
 * DoModal has returned.
 */
#include "fontviews/CReencodeFontDialog.h"

#include <string>
#include <vector>

#include "bmpfont/CEncodingArray.h"
#include "bmpfont/CUnicodeRangeArray.h"
#include "bmpfont/CodePageArray.h"
#include "fontdoc/ActionDialogs.h"
#include "fontdoc/FontReencodeCommand.h"
#include "platform/CListBox.h"

namespace
{
constexpr UINT kList = 1414, kHeader = 1588, kSource = 1945, kClosing = 1170;
constexpr int kVkMenu = 0x12; // Alt

struct SKindTexts
{
    const char* header;
    const char* source;
    const char* prompt;
    const char* closing;
};

// Indexed by m_kind, so the rows must stay in the order code page, encoding, Unicode range.
const SKindTexts kTexts[] = {
    {"With this operation you can reassign the Unicode indexes to characters of the current codepage to support "
     "another codepage.",
     "The source codepage is ", "Select a codepage to which you want to reencode the current font:",
     "Character names will be recalculated during this operation as well."},
    {"With this operation you can reassign names to characters of the current encoding to support another encoding.",
     "The source encoding is ", "Select an encoding to which you want to reencode the current font:",
     "The Unicode indexes will be recalculated during this operation as well."},
    {"With this operation you can reassign Unicode indexes to characters of the current Unicode range to support "
     "another Unicode range.",
     "The source range is ", "Select a Unicode range to which you want to reencode the current font:",
     "Character names will be recalculated during this operation as well."},
};

// A global table that does not exist gives an empty list, so callers need no null check of their
// own.
std::vector<std::string> EntriesOf(int32_t kind)
{
    switch (kind)
    {
    case kReencodeCodePage:
        return CodePageArray::Global() ? CodePageArray::Global()->Names() : std::vector<std::string>{};
    case kReencodeEncoding:
        return CEncodingArray::Global() ? CEncodingArray::Global()->Names() : std::vector<std::string>{};
    default:
        return CUnicodeRangeArray::Global() ? CUnicodeRangeArray::Global()->Names() : std::vector<std::string>{};
    }
}

// Strips spaces and tabs at both ends: "  Greek " has first 2 and last 6, so five characters from
// 2 remain. Blank text finds no first character and gives an empty string.
std::string Trimmed(const std::string& text)
{
    const size_t first = text.find_first_not_of(" \t");
    const size_t last = text.find_last_not_of(" \t");
    return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
}
} // namespace

// A kind outside 0 to 2 becomes 0, which keeps the later lookup in kTexts within its three rows.
// The high bit of GetKeyState means the key is down.
CReencodeFontDialog::CReencodeFontDialog(int32_t sourceIndex, int32_t kind, CWnd* parent)
    : CDialog(kTemplate, parent), m_sourceIndex(sourceIndex), m_kind(kind < 0 || kind > 2 ? 0 : kind),
      m_readingOrder((GetKeyState(kVkMenu) & 0x8000) != 0 ? 1 : 0)
{
    RegisterReencodeFontDialogTemplate();
}

void CReencodeFontDialog::FillList()
{
    auto* list = dynamic_cast<CListBox*>(GetDlgItem(kList));
    if (!list)
        return;
    list->ResetContent();
    for (const std::string& name : EntriesOf(m_kind))
        list->AddString(name.c_str());
    // The source is 1-based and the rows 0-based: source 3 selects row 2, and source 0 gives -1,
    // no row. This needs the rows in the table's order.
    list->SetCurSel(UnicodeSource() ? -1 : m_sourceIndex - 1);
    m_selection = list->GetCurSel();
}

bool CReencodeFontDialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    FillList();
    const SKindTexts& texts = kTexts[m_kind];
    SetDlgItemText(kHeader, texts.header);
    SetDlgItemText(kClosing, texts.closing);
    // The reading order takes precedence over a Unicode source, and that over the name from the
    // table.
    std::string middle;
    if (m_readingOrder)
        middle = "Source glyphs order defined by the reading order";
    else if (UnicodeSource())
        middle = "The source is Unicode (" + m_unicodeCharset + "); the glyphs keep their Unicode values";
    else
    {
        const std::vector<std::string> entries = EntriesOf(m_kind);
        // Keeps the lookup below inside the vector: with 5 entries, sources 0 and 6 are unknown
        // and leave the name empty.
        const bool known = m_sourceIndex >= 1 && m_sourceIndex <= static_cast<int32_t>(entries.size());
        middle = texts.source + (known ? Trimmed(entries[static_cast<size_t>(m_sourceIndex - 1)]) : std::string());
    }
    SetDlgItemText(kSource, middle + ". " + texts.prompt);
    return true;
}

LRESULT CReencodeFontDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND && LOWORD(wParam) == kList && HIWORD(wParam) == LBN_SELCHANGE)
    {
        if (auto* list = dynamic_cast<CListBox*>(GetDlgItem(kList)))
            m_selection = list->GetCurSel();
        return 0;
    }
    return CDialog::WindowProc(message, wParam, lParam);
}

namespace
{
int RunReencodeDialog(const SActionDialogRequest& request)
{
    // The cast is unchecked, so whoever opens this dialog by name must put an SReencodeRequest, or
    // null, in extra.
    auto* reencode = static_cast<SReencodeRequest*>(request.extra);
    if (!reencode)
        return kNoActionDialog;
    CReencodeFontDialog dialog(reencode->source, reencode->kind, nullptr);
    // Has to precede DoModal, because OnInitDialog reads the charset for the first selection and
    // the source text.
    dialog.SetUnicodeSource(reencode->unicodeCharset);
    const int answer = static_cast<int>(dialog.DoModal());
    if (answer == IDOK)
    {
        // A 0-based row, unlike the 1-based source; it is -1 if OK comes while no row is selected.
        reencode->selection = dialog.GetSelection();
        reencode->readingOrder = dialog.GetReadingOrder();
    }
    return answer;
}
} // namespace

void RegisterReencodeFontDialog()
{
    RegisterReencodeFontDialogTemplate();
    RegisterActionDialog("CReencodeFontDialog", &RunReencodeDialog);
}

void RegisterReencodeFontDialogTemplate()
{
    // Each dialog's constructor calls this function, so the flag limits the registration to the
    // first call.
    static bool done = false;
    if (done)
        return;
    done = true;
    DLGTEMPLATEDEF t{CReencodeFontDialog::kTemplate, "Reencode", 260, 200, {}};
    // The three texts are empty here because they depend on the kind; OnInitDialog fills them in.
    t.items = {
        {DlgItemKind::Static, kHeader, "", 7, 7, 246, 20, 0},
        {DlgItemKind::Static, kSource, "", 7, 30, 246, 20, 0},
        {DlgItemKind::ListBox, kList, "", 7, 52, 246, 100, 0},
        {DlgItemKind::Static, kClosing, "", 7, 156, 246, 12, 0},
        {DlgItemKind::DefButton, IDOK, "OK", 149, 176, 50, 14, 0},
        {DlgItemKind::Button, IDCANCEL, "Cancel", 203, 176, 50, 14, 0},
    };
    RegisterDialogTemplate(t);
}
