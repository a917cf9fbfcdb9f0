/*
 * Opens the dialogs listed in a resource header, measures their controls and writes them out as
 * Rez text. DumpDialogsToRez drives the work: it reads the ids, then runs a CDialogDump for an id,
 * whose init handler calls WriteDialogRez and ends the dialog at once. One SDialogDumpState is
 * passed to all of them and collects the combo box items, so the menus can only be written after
 * the last dialog. The text grows in a string stream and reaches the output file in a single write
 * at the end.
 */
#include "ui/controls/DialogDump.h"

#include <QLineEdit>
#include <QWidget>

#include <fstream>
#include <sstream>

#include "core/CSafeFileWriter.h"
#include "platform/CButton.h"
#include "platform/CComboBox.h"
#include "platform/CEdit.h"
#include "platform/CListBox.h"
#include "platform/CListCtrl.h"
#include "platform/CStatic.h"

namespace
{
enum EControlType
{
    kStaticText,
    kIconControl,
    kPictureControl,
    kEditText,
    kPushButton,
    kCheckBox,
    kRadioButton,
    kListBox,
    kPopupButton,
    kSeparatorLine,
    kTextGroupBox,
};
// Indexed by EControlType, so both lists must keep the same order and length.
const char* const kTypeNames[] = {"StaticText",  "IconControl", "PictureControl", "EditText",
                                  "PushButton",  "CheckBox",    "RadioButton",    "CFIListBox",
                                  "PopupButton", "SeparatorLine", "TextGroupBox "};

// Enlarges by 10/8 and shifts by 70/8, in whole numbers: 0 gives 8 and 100 gives 1070 / 8 = 133.
// The shift belongs to positions only. A width or height has to be the difference of two scaled
// edges, where the shift drops out.
int32_t Scale(int32_t v) { return (v * 10 + 70) / 8; }

// The control's text as Rez source: no "&", line breaks as \r, backslashes doubled.
std::string RezText(const std::string& text)
{
    std::string out;
    // Only the first 2047 bytes are converted; the result can be longer, since an escape takes two
    // characters.
    for (char c : text.substr(0, 2047))
    {
        if (c == '&')
            continue;
        if (c == '\r' || c == '\n')
            out += "\\r";
        else if (c == '\\')
            out += "\\\\";
        else
            out.push_back(c);
    }
    return out;
}

// A control's rectangle in the dialog's client coordinates.
CRect ClientRect(QWidget* control, QWidget* dialog)
{
    const QPoint topLeft = control->mapTo(dialog, QPoint(0, 0));
    return CRect(topLeft.x(), topLeft.y(), topLeft.x() + control->width(), topLeft.y() + control->height());
}

// The id a control counts with (0xFFFF is 0).
int32_t ControlId(CWnd& control)
{
    const int32_t id = control.GetDlgCtrlID();
    return id == 0xFFFF ? 0 : id;
}

// Returns the direct children that have a permanent CWnd; other child objects of the dialog are
// passed over. The pointers are borrowed and the list is empty when the dialog has no window.
std::vector<CWnd*> ChildControls(CDialog& dialog)
{
    std::vector<CWnd*> out;
    QWidget* dlg = dialog.GetSafeHwnd();
    if (!dlg)
        return out;
    // Creation order is the stacking order, top first.
    for (QObject* child : dlg->children())
        if (auto* w = qobject_cast<QWidget*>(child))
            if (CWnd* wnd = CWnd::FromHandlePermanent(w))
                out.push_back(wnd);
    return out;
}
} // namespace

std::vector<std::pair<std::string, int32_t>> ReadDialogIds(std::istream& header)
{
    std::vector<std::pair<std::string, int32_t>> ids;
    std::string line;
    while (std::getline(header, line))
    {
        // The cut comes before the split into words, so a number beyond the first 511 characters
        // is not seen.
        if (line.size() > 511)
            line.resize(511);
        std::istringstream tokens(line);
        std::string define, name, number;
        if (!(tokens >> define >> name >> number) || define != "#define" || name.compare(0, 4, "IDD_") != 0)
            continue;
        // A decimal number, as " %d" reads it.
        size_t used = 0;
        // std::stol throws when the word does not start with a number or does not fit a long; such
        // a line is skipped and reading goes on. Characters after the digits are ignored, so 130L
        // counts as 130. The range test is needed where long is wider than 32 bits.
        try
        {
            const long value = std::stol(number, &used, 10);
            if (used > 0 && value >= INT32_MIN && value <= INT32_MAX)
                ids.emplace_back(name, int32_t(value));
        }
        catch (...)
        {
        }
    }
    return ids;
}

std::string GetControlIdName(const SDialogDumpState& state, int32_t id)
{
    if (id == 0)
        return "0";
    if (id == 1)
        return "IDOK";
    if (id == 2)
        return "IDCANCEL";
    for (const auto& [name, value] : state.ids)
        if (value == id)
            return name;
    return {};
}

// Writes the window, then the view with its controls, then the id list, all under the same
// resource name. The dialog must already have its window and controls, because sizes, styles and
// texts are read from them. As a side effect the items of its combo boxes are appended to
// state.menus.
void WriteDialogRez(std::ostream& out, SDialogDumpState& state, int32_t id, CDialog& dialog)
{
    const std::string name = GetControlIdName(state, id);
    QWidget* dlg = dialog.GetSafeHwnd();
    const CRect client = dialog.GetClientRect();
    const int32_t W = Scale(client.right) - Scale(client.left);
    const int32_t H = Scale(client.bottom) - Scale(client.top);
    std::string caption = dialog.GetWindowText();
    if (caption.size() > 511)
        caption.resize(511);

    // The rectangle is written as top, left, bottom, right, with its corner at 200, 200. A client
    // area of 400 by 200 from the origin gives W = 508 - 8 = 500 and H = 258 - 8 = 250, hence
    // {200, 200, 450, 700}.
    out << "resource 'WIND'(" << name << "){\n"
        << "  {" << 200 << ", " << 200 << ", " << (H + 200) << ", " << (W + 200) << "},\n"
        << "  movableDBoxProc,\n  invisible,\n  noGoAway,\n  0,\n"
        << "  \"" << caption << "\",\n"
        << "  noAutoCenter\n};\n\n";

    out << "Resource 'PPob' (" << name << "){{\n"
        << " ObjectData { DialogBox {" << name
        << ", modal, noCloseBox, hasTitleBar, noResize, noSizeBox, noZoom, hasShowNew, enabled, hasTarget, "
           "noGetSelectClick, noHideOnSuspend, hasDelaySelect, noEraseOnUpdate,\n"
        << "    " << W << ", " << H << ", " << W << ", " << H << ", " << W << ", " << H << ", 0, -1, -1}},\n"
        << " BeginSubs {},\n"
        << "    ObjectData {WindowThemeAttachment "
           "{any,execute,hasOwner,activeDialog,inactiveDialog,activeDialog,inactiveDialog}},\n";

    const std::vector<CWnd*> controls = ChildControls(dialog);
    // Macintosh buttons stand Cancel left of OK.
    CRect okRect, cancelRect;
    bool haveOk = false, haveCancel = false;
    // A pass of its own, because the main loop may meet OK before Cancel and needs both rectangles
    // by then. The first control with each id counts.
    for (CWnd* c : controls)
    {
        if (ControlId(*c) == IDOK && !haveOk)
        {
            okRect = ClientRect(c->GetSafeHwnd(), dlg);
            haveOk = true;
        }
        else if (ControlId(*c) == IDCANCEL && !haveCancel)
        {
            cancelRect = ClientRect(c->GetSafeHwnd(), dlg);
            haveCancel = true;
        }
    }
    std::vector<int32_t> order;
    for (CWnd* c : controls)
    {
        const int32_t cid = ControlId(*c);
        CRect r = ClientRect(c->GetSafeHwnd(), dlg);
        // The two buttons trade whole rectangles, size included. With only one of them present
        // nothing moves.
        if (haveOk && haveCancel)
        {
            if (cid == IDCANCEL)
                r = okRect;
            else if (cid == IDOK)
                r = cancelRect;
        }
        const int32_t left = Scale(r.left), top = Scale(r.top);
        // Taken from the scaled edges so that the shift in Scale cancels: edges 10 and 90 become
        // 21 and 121, a width of 100, which is 80 * 10 / 8.
        const int32_t width = Scale(r.right) - left;
        int32_t height = Scale(r.bottom) - top;
        const DWORD style = c->GetStyle();
        const DWORD low = style & 0xFF;
        // A control that no branch below recognises stays static text and is written by the
        // default case of the switch.
        EControlType type = kStaticText;
        if (dynamic_cast<CStatic*>(c))
        {
            if (low == SS_ICON)
                type = kIconControl;
            else if (low == SS_ETCHEDHORZ)
                type = kSeparatorLine;
            else if (low == SS_ETCHEDFRAME)
            {
                // An etched frame is kept only when it is flat enough to serve as a line: edges 10
                // and 12 scale to 21 and 23, a height of 2. Any other frame is left out
                // altogether, from the id list too.
                if (height != 2)
                    continue;
                type = kSeparatorLine;
                height = 3;
            }
        }
        else if (dynamic_cast<CEdit*>(c))
        {
            type = kEditText;
            // From here on, edit boxes and the recognised button kinds get a fixed height in place
            // of the measured one; the width stays as scaled.
            height = 23;
        }
        else if (dynamic_cast<CButton*>(c))
        {
            if (low == 0 || low == 1)
            {
                type = kPushButton;
                height = 20;
            }
            else if (low == 4 || low == 9)
            {
                type = kRadioButton;
                height = 16;
            }
            else if (low == 2 || low == 3 || low == 5 || low == 6)
            {
                type = kCheckBox;
                height = 16;
            }
        }
        else if (auto* combo = dynamic_cast<CComboBox*>(c))
        {
            type = kPopupButton;
            std::vector<std::string> items;
            for (int i = 0; i < combo->GetCount(); ++i)
            {
                std::string item;
                combo->GetLBText(i, item);
                items.push_back(item);
            }
            // This must come before the object is written, because the menu number below is taken
            // from the size of the list.
            state.menus.push_back(std::move(items));
        }
        else if (dynamic_cast<CListBox*>(c) || dynamic_cast<CListCtrl*>(c))
            type = kListBox;
        // Controls without an id of their own are still written as objects, but do not enter the
        // id list.
        if (cid != 0)
            order.push_back(cid);
        const std::string idText = std::to_string(cid);
        const std::string text = RezText(c->GetWindowText());
        // The part that all kinds share. It leaves the braces open, and each case of the switch
        // adds its own fields and closes them.
        out << "    ObjectData {" << kTypeNames[type] << " {" << idText << ", {" << width << ", " << height << "}, "
            << "visible , " << (c->IsWindowEnabled() ? "enabled, " : "disabled, ")
            << "unbound, unbound, unbound, unbound, " << left << ", " << top << ", 0,\n"
            << "      defaultSuperView";
        switch (type)
        {
        case kIconControl: out << ", " << idText << ", " << 128 << ", cicn, noTracking, none}},"; break;
        case kEditText:
        {
            auto* line = qobject_cast<QLineEdit*>(c->GetSafeHwnd());
            // Only a single-line edit box has a length limit to ask for; an edit control of
            // another widget class gets 30000.
            out << ", " << idText << ", regular, useAppFont, \"\", " << (line ? line->maxLength() : 30000)
                << ", hasBox, noWordWrap, noAutoScroll, noTextBuffering, noOutlineHilite, noInlineInput, "
                   "noTextServices, noFilter}},";
            break;
        }
        case kPushButton:
            out << ", " << idText << ", 0, textOnly, " << (cid == 1 || cid == 2 ? "useSystemFont" : "useAppFont")
                << ", \"" << text << "\", notDefault}},";
            break;
        case kCheckBox: out << ", " << idText << ", unchecked, useAppFont, \"" << text << "\"}},"; break;
        case kRadioButton: out << ", " << idText << ", off, useAppFont, \"" << text << "\"}},"; break;
        case kListBox:
            out << ", noHorizScroll, hasVertScroll, noGrowBox, hasFocusBox, " << idText
                << ", useSystemFont, textList, {}}},";
            break;
        case kPopupButton:
            // The menu number is 699 plus the menus collected so far, this one included: the first
            // combo box gets 700, the third 702. DumpDialogsToRez numbers the menus as 700 + i
            // over the same list, so the two formulas must change together.
            out << ", " << idText
                << ", noExtended, noCondensed, noShadow, noOutline, noUnderline, noItalic, noBold, alignLeft, "
                << (699 + state.menus.size()) << " , 0, noResMenu, hasFixedWidth, useAppFont, \"" << text
                << "\", 0, 1}},";
            break;
        case kSeparatorLine: out << "}},"; break;
        default:
            out << (low == SS_RIGHT ? ", useAppRightFont, \"" : ", useAppFont, \"") << text << "\"}},";
            break;
        }
        out << "\n";
    }
    out << " EndSubs {}\n}};\n";
    out << "resource 'RidL' (" << name << ") {{\n";
    // The ids follow the child order of the dialog; the exchange of OK and Cancel above moves
    // rectangles only, not places in this list.
    for (int32_t cid : order)
        out << "  " << cid << ",\n";
    out << "}};\n";
}

// The stream and the state are kept as references, so both must outlive the dialog.
CDialogDump::CDialogDump(int32_t id, std::ostream& out, SDialogDumpState& state)
    : CDialog(UINT(id), nullptr), m_id(id), m_out(out), m_state(state)
{
}

// The dump runs inside the init handler, after the base class has done its part. EndDialog then
// lets DoModal return without waiting for a user, which is what allows DumpDialogsToRez to go
// through the ids in a loop.
bool CDialogDump::OnInitDialog()
{
    CDialog::OnInitDialog();
    WriteDialogRez(m_out, m_state, m_id, *this);
    EndDialog(IDOK);
    return true;
}

bool DumpDialogsToRez(const std::filesystem::path& header, const std::filesystem::path& output)
{
    std::ifstream in(header);
    if (!in)
        return false;
    // One state for the whole run: the menu numbers continue from dialog to dialog instead of
    // starting again at 700.
    SDialogDumpState state;
    state.ids = ReadDialogIds(in);
    std::ostringstream out;
    out << "#include <Types.r>\n#define\tInclude_User_Template\n#define\tUser_Template_File \"KVCustomTypes.r\"\n"
           "#include <AppFramework.r>\n#include \"TraitsDefs.r\"\n#include \"kv_res.h\"\n\n"
           "#define IDOK 1\n#define IDCANCEL 2\n\n";
    int32_t last = 0;
    for (const auto& [name, id] : state.ids)
    {
        // Skips an id only when it equals the one just before it: 130, 130, 131 opens two dialogs,
        // while 130, 131, 130 opens three. As last starts at 0, a leading id 0 is skipped as well.
        if (id == last)
            continue;
        last = id;
        CDialogDump dialog(id, out, state);
        dialog.DoModal();
    }
    for (size_t i = 0; i < state.menus.size(); ++i)
    {
        // Must match the number that WriteDialogRez put into the combo box object.
        const size_t number = 700 + i;
        out << "resource 'MENU' (" << number << ") {\n  " << number << ",\n  0,\n  0x7FFFFFFF,\n  enabled,\n"
            << "  \"\", {\n";
        for (const std::string& item : state.menus[i])
            out << "   \"" << item << "\", noIcon, noKey, noMark, plain;\n";
        out << "  }\n};\n\n";
    }
    const std::string text = out.str();
    return CSafeFileWriter::WriteFile(output, text.data(), text.size());
}
