/*
 * A modal editor for one glyph's name, Unicode values, widths and offsets that is also a sub-view
 * of the font document. ShowGlyph copies the glyph into member fields and from there into the
 * controls; OnControl reads edits back and recomputes the fields that depend on them. The glyph
 * itself changes only in ApplyChanges, which OK and the Previous and Next buttons call: it checks
 * the fields, records an undo operation, stores and notifies. m_updating keeps the window's own
 * writes from being taken for user edits. The document's callbacks keep m_current on the same
 * glyph while others are inserted, deleted or renumbered.
 */
#include "fontviews/CGlyphInfoWindow.h"

#include <QWidget>

#include <cctype>
#include <cstdio>
#include <cstring>

#include "bmpfont/CBmpFont.h"
#include "bmpfont/CFontDimensions.h"
#include "bmpfont/CGlyph.h"
#include "bmpfont/CNameTable.h"
#include "bmpfont/GlyphIndexesArray.h"
#include "core/AppServices.h"
#include "core/TextUtilities.h"
#include "fontdoc/CFontDocument.h"
#include "fontdoc/CFontUndo.h"
#include "platform/CComboBox.h"
#include "platform/CDataExchange.h"
#include "ui/controls/ControlPictures.h"
#include "ui/controls/DialogUtilities.h"

namespace
{
// The numeric fields with their controls, in the order of the dialog.
struct SNumberField
{
    UINT id;
    // A pointer to member lets one loop serve all the numeric fields of whatever window it is
    // applied to.
    int32_t CGlyphInfoWindow::*field;
};
// A row added here takes part in both DoDataExchange and UpdateControls. Any rule by which one
// number follows from another belongs in OnControl.
const SNumberField kNumberFields[] = {
    {CGlyphInfoWindow::kLeft, &CGlyphInfoWindow::m_left},
    {CGlyphInfoWindow::kRight, &CGlyphInfoWindow::m_right},
    {CGlyphInfoWindow::kVerticalOffset, &CGlyphInfoWindow::m_verticalOffset},
    {CGlyphInfoWindow::kWidth, &CGlyphInfoWindow::m_width},
    {CGlyphInfoWindow::kScalableWidth, &CGlyphInfoWindow::m_scalableWidth},
};

// Pads to at least four digits and never cuts: 41 hexadecimal gives 0041, while 1F600 keeps its
// five digits.
std::string Hex4(uint32_t value)
{
    char text[16];
    std::snprintf(text, sizeof text, "%.4X", value);
    return text;
}

// A period followed by digits only: the name table's numbered variants.
bool IsNumberedVariant(const char* name)
{
    // ".12" counts as a variant, while "." alone and ".notdef" do not. The cast below is needed
    // because isdigit is undefined for negative char values.
    if (name[0] != '.' || name[1] == 0)
        return false;
    for (const char* p = name + 1; *p; ++p)
        if (!std::isdigit(static_cast<unsigned char>(*p)))
            return false;
    return true;
}

// The fields are 32 bits wide but the glyph is given 16-bit numbers, so this test has to pass
// before ApplyChanges narrows them.
bool Fits16(int32_t value) { return value >= INT16_MIN && value <= INT16_MAX; }

// Why a Unicode text cannot be kept by a glyph, empty when it can.
std::string CheckUnicodeText(const std::string& text)
{
    char message[160];
    // Hexadecimal values (U+ allowed before one), separated by blanks,
    // commas or periods, ranges joined by a dash.
    for (char c : text)
        if (HexDigit(c) < 0 && !std::strchr(" ,.\t\n\r-_Uu+", c))
            return "\"" + text + "\" is not a list of hexadecimal Unicode values.";
    for (const SUnicodeList::SRange& r : SUnicodeList::ParseRanges(text.c_str()))
    {
        // A range that runs backwards holds no values, so there is nothing in it to refuse.
        if (r.last < r.first)
            continue;
        if (r.last > 0x10FFFF)
        {
            // Names the first value that breaks the rule: 10FFF0-110005 reports 110000, while a
            // range starting at 110003 reports 110003.
            const uint32_t bad = r.first > 0x10FFFF ? r.first : 0x110000;
            std::snprintf(message, sizeof message,
                          "%X is not a Unicode value: Unicode values end at 10FFFF.", bad);
            return message;
        }
        // Tests for overlap, not only for the ends: D700-E100 begins and ends outside the
        // surrogates but still contains them, and is reported with D800.
        if (r.first <= 0xDFFF && r.last >= 0xD800)
        {
            const uint32_t bad = r.first >= 0xD800 ? r.first : 0xD800;
            std::snprintf(message, sizeof message,
                          "%.4X is a surrogate code point, which is no character and cannot be given to a glyph.",
                          bad);
            return message;
        }
        // FFFF alone means no value (it is what "Auto" gives for an unknown name).
        if (r.last > 0xFFFF)
        {
            // For FFF0-10010 the message names 10000, the first value beyond 16 bits.
            const uint32_t bad = r.first > 0xFFFF ? r.first : 0x10000;
            std::snprintf(message, sizeof message,
                          "%X cannot be kept: the glyphs of a font hold Unicode values up to FFFE.", bad);
            return message;
        }
    }
    return {};
}
} // namespace

CGlyphInfoWindow::CGlyphInfoWindow(CFontDocument* document, CWnd* parent)
    : CDialog(kTemplate, parent), CFontSubView(this)
{
    // Makes sure the template exists before the dialog is run, also for a caller that did not
    // register it. Later calls return at once.
    RegisterGlyphInfoWindow();
    SetDocument(document);
}

CGlyphInfoWindow::~CGlyphInfoWindow()
{
    // The preview has been given the document separately, so it has to be released separately,
    // while both objects still exist.
    m_preview.SetDocument(nullptr);
    SetDocument(nullptr);
}

CBmpFont* CGlyphInfoWindow::GetFont() const { return m_pDocument ? m_pDocument->GetFont() : nullptr; }

CGlyph* CGlyphInfoWindow::GetShownGlyphObject() const
{
    CBmpFont* font = GetFont();
    // A negative m_current means that no glyph is shown. Callers get null for that and for a
    // missing font, and have to test for it.
    return font && m_current >= 0 ? font->GetGlyph(m_current) : nullptr;
}

void CGlyphInfoWindow::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, kName, m_name);
    DDX_Text(pDX, kUnicode, m_unicodeText);
    for (const SNumberField& f : kNumberFields)
        DDX_TextInt(pDX, static_cast<int>(f.id), this->*f.field);
    // The body size is display only: it is written to its control but never read back.
    if (!pDX->m_bSaveAndValidate)
        SetDlgItemText(kBody, m_bodyText);
}

bool CGlyphInfoWindow::OnInitDialog()
{
    // Filling the controls below can raise change notifications; while this is set, OnControl does
    // not treat them as edits.
    m_updating = 1;
    CDialog::OnInitDialog();
    m_nameCombo.SubclassDlgItem(kName, this);
    // Glyph names differ by case: "a" and "A" are two glyphs, so the list must not match one for
    // the other.
    m_nameCombo.SetCaseSensitive(TRUE);
    if (QWidget* frame = GetDlgItemWidget(kPreview))
    {
        // The frame in the template only marks the place; the preview is created over it under the
        // same number. The 1 is added because QRect's right and bottom are the last pixel inside,
        // while CRect's lie one past it: left 10 and width 80 give 89, so 90 is passed.
        const QRect g = frame->geometry();
        frame->hide();
        m_preview.CreateEx(0, "", "", WS_CHILD | WS_VISIBLE, CRect(g.left(), g.top(), g.right() + 1, g.bottom() + 1),
                           this, kPreview);
        m_preview.SetDocument(m_pDocument);
    }
    FillNameCombo();
    m_updating = 0;
    // A ShowGlyph call made before the window existed only recorded the index. It is repeated now
    // that there are controls to fill; without a glyph, -1 clears and disables them.
    if (m_current >= 0)
        ShowGlyph(m_current);
    else
        ShowGlyph(-1);
    const struct
    {
        UINT id;
        UINT picture;
        const char* tip;
    } buttons[] = {{kNameFromUnicode, 476, "Auto"},
                   {kUnicodeFromName, 476, "Auto"},
                   {kWidthAuto, 476, nullptr},
                   {kPrevious, 490, "Go Previous Glyph"},
                   {kNext, 489, "Go Next Glyph"}};
    for (const auto& b : buttons)
        SetControlPicture(this, b.id, b.picture, b.tip);
    return true;
}

void CGlyphInfoWindow::FillNameCombo()
{
    CComboBox* combo = dynamic_cast<CComboBox*>(GetDlgItem(kName));
    if (!combo)
        return;
    // ResetContent may drop the text in the edit part, so it is saved here and put back after the
    // list is filled.
    const std::string text = combo->GetWindowText();
    combo->ResetContent();
    if (const CNameTable* table = CNameTable::Global())
        for (int32_t i = 0; i < table->GetCount(); ++i)
        {
            // Goes through the table in its sorted order rather than its storage order, so the
            // list needs no sorting of its own. Empty names and numbered variants are left out.
            const char* name = table->GetName(table->GetSortedNumber(i));
            if (name[0] != 0 && !IsNumberedVariant(name))
                combo->AddString(name);
        }
    combo->SetWindowText(text);
}

void CGlyphInfoWindow::ShowGlyph(int32_t glyph)
{
    // The index is kept even when there is no window or document yet, so that OnInitDialog can
    // show the glyph later.
    m_current = glyph;
    if (!IsWindow() || !m_pDocument)
        return;
    const CGlyph* g = GetShownGlyphObject();
    m_name.clear();
    m_unicodeText.clear();
    // Everything is reset first, so that a missing glyph or one without a bitmap leaves no numbers
    // of the glyph shown before.
    m_left = m_right = m_verticalOffset = m_width = m_scalableWidth = m_bodyWidth = 0;
    m_bodyText = "empty";
    m_hasBitmap = g && g->HasBitmap() && g->GetWidth() > 0 && g->GetHeight() > 0;
    if (g)
    {
        m_name = g->HasName() ? g->GetRawName() : "";
        m_unicodeText = g->GetUnicodesText();
        m_width = g->GetAdvance();
        m_scalableWidth = g->GetScalableWidth();
        if (m_hasBitmap)
        {
            m_left = g->GetXOffset();
            m_bodyWidth = g->GetWidth();
            // The right sidebearing is not stored in the glyph but is what remains of the advance:
            // width 10, body 6 and left 1 give right 3.
            m_right = m_width - m_bodyWidth - m_left;
            m_verticalOffset = g->GetYOffset();
            char body[48];
            std::snprintf(body, sizeof body, "%dx%d pixels", int(g->GetWidth()), int(g->GetHeight()));
            m_bodyText = body;
        }
    }
    for (UINT id : {kName, kUnicode, kNameFromUnicode, kUnicodeFromName, kWidth, kScalableWidth})
        if (CWnd* w = GetDlgItem(id))
            w->EnableWindow(g != nullptr);
    // Offsets place a bitmap, so without one these fields are off even though the name and widths
    // can be edited.
    for (UINT id : {kLeft, kRight, kVerticalOffset})
        if (CWnd* w = GetDlgItem(id))
            w->EnableWindow(m_hasBitmap);
    if (m_preview.IsWindow())
        m_preview.SetGlyph(g ? m_current : -1, 0, GetFont());
    UpdateButtons();
    UpdateControls();
}

void CGlyphInfoWindow::UpdateButtons()
{
    // Enabled exactly when a step finds a glyph to go to.
    GlyphIndexEx neighbour;
    const bool shown = GetShownGlyphObject() != nullptr;
    // FindNeighbourGlyph is asked only for its answer; the glyph it finds is not used here.
    if (CWnd* w = GetDlgItem(kPrevious))
        w->EnableWindow(shown && FindNeighbourGlyph(-1, neighbour));
    if (CWnd* w = GetDlgItem(kNext))
        w->EnableWindow(shown && FindNeighbourGlyph(1, neighbour));
}

void CGlyphInfoWindow::ReadFields()
{
    // A counter rather than a flag, so that an inner update cannot lift the guard of an outer one.
    m_updating++;
    UpdateData(TRUE);
    m_updating--;
}

void CGlyphInfoWindow::UpdateControls(UINT except)
{
    // The control being typed in is passed as the exception. Writing its number back would replace
    // half-typed text, such as a lone minus sign, with a formatted value.
    m_updating++;
    if (except != kName)
        SetDlgItemText(kName, m_name);
    if (except != kUnicode)
        SetDlgItemText(kUnicode, m_unicodeText);
    for (const SNumberField& f : kNumberFields)
        if (f.id != except)
            SetDlgItemText(f.id, std::to_string(this->*f.field));
    SetDlgItemText(kBody, m_bodyText);
    m_updating--;
}

void CGlyphInfoWindow::ScalableFromWidth()
{
    // Used after the pixel width was set, so the scalable width follows. Without a font the old
    // value stays.
    if (CBmpFont* font = GetFont())
        m_scalableWidth = font->GetDimensions().PixelsToScalable(m_width, true);
}

void CGlyphInfoWindow::WidthFromScalable()
{
    // The opposite direction, used when the user types the scalable width. Converting only away
    // from the typed field keeps that number exactly as entered.
    if (CBmpFont* font = GetFont())
        m_width = font->GetDimensions().ScalableToPixels(m_scalableWidth, true);
}

// Answers the reason why the fields cannot be stored, or an empty text when they can. It changes
// nothing.
std::string CGlyphInfoWindow::CheckFields() const
{
    const CBmpFont* font = GetFont();
    const CGlyph* glyph = GetShownGlyphObject();
    if (!font || !glyph)
        return {};
    const std::string stored = glyph->HasName() ? glyph->GetRawName() : "";
    // The name rules apply only to a changed name, so a glyph that has no name can still get new
    // widths.
    if (m_name != stored)
    {
        if (m_name.empty())
            return "A glyph name cannot be empty.";
        if (m_name.size() > kMaxNameLength)
            return "The glyph name is too long: a name has at most 63 characters.";
        // Finding the shown glyph itself is no conflict; only a different index is.
        const GlyphIndexEx other = font->FindGlyphByName(m_name.c_str(), false);
        if (other.glyph >= 0 && other.glyph != m_current)
            return "The name \"" + m_name + "\" is already used by another glyph.";
    }
    std::string message = CheckUnicodeText(m_unicodeText);
    if (!message.empty())
        return message;
    // The offsets are tested only with a bitmap, as they are stored only then. The right
    // sidebearing needs no test because it is not stored.
    if (!Fits16(m_width) || !Fits16(m_scalableWidth) || (m_hasBitmap && (!Fits16(m_left) || !Fits16(m_verticalOffset))))
        return "The width, the offsets and the scalable width must lie between -32768 and 32767.";
    return {};
}

// Answers true when the values are stored or there was nothing to store, and false when they are
// refused; callers must then stay on this glyph.
bool CGlyphInfoWindow::ApplyChanges()
{
    ReadFields();
    CBmpFont* font = GetFont();
    CGlyph* glyph = GetShownGlyphObject();
    if (!glyph)
        return true;
    // The text is parsed so that values are compared, not spellings: writing the same value
    // another way is no change.
    SUnicodeList list;
    list.Parse(m_unicodeText.c_str());
    const std::string stored = glyph->HasName() ? glyph->GetRawName() : "";
    // An empty bitmap shows no offsets; its stored ones stay as they are.
    const bool offsetsSame = !m_hasBitmap || (m_left == glyph->GetXOffset() && m_verticalOffset == glyph->GetYOffset());
    // Without a difference no undo operation is recorded, so stepping through glyphs just to look
    // at them does not fill the undo list.
    if (m_name == stored && offsetsSame && m_width == glyph->GetAdvance() &&
        m_scalableWidth == glyph->GetScalableWidth() && list.Equals(glyph->GetUnicodes()))
        return true;
    // Checked before the undo operation is added, so a refusal leaves both the glyph and the undo
    // list untouched.
    const std::string refusal = CheckFields();
    if (!refusal.empty())
    {
        ShowMessageBox(0, refusal, kStrCaption, kMbOk | kMbIconStop);
        return false;
    }
    GlyphIndexesArray one(m_current, 1);
    // Has to be created before the first setter runs, since it is built from the font as it is now
    // and would otherwise find the new values.
    m_pDocument->AddUndoOperation(new CGlyphsInfoOperation(font, one));
    if (m_name != stored)
    {
        if (m_name.empty())
            glyph->ClearName();
        else
            glyph->SetName(m_name.c_str());
    }
    glyph->SetUnicodesFromText(m_unicodeText.c_str());
    // The casts lose nothing because CheckFields has held both numbers to 16 bits. The scalable
    // width comes first, then the pixel width; swapping them would still compile.
    glyph->SetWidths(static_cast<int16_t>(m_scalableWidth), static_cast<int16_t>(m_width));
    if (m_hasBitmap)
    {
        glyph->SetXOffset(static_cast<int16_t>(m_left));
        glyph->SetYOffset(static_cast<int16_t>(m_verticalOffset));
    }
    // Sent after the last setter, so that whoever receives it finds the finished glyph.
    SGlyphChangedMsg change;
    change.glyph = m_current;
    NotifyGlyphChanged(change);
    return true;
}

void CGlyphInfoWindow::OnOK()
{
    // A refused change keeps the dialog open with the user's text still in the fields.
    if (!ApplyChanges())
        return;
    CDialog::OnOK();
}

void CGlyphInfoWindow::Step(int32_t direction)
{
    // Edits are stored before moving on, because showing another glyph overwrites the fields. A
    // later Cancel therefore drops only the edits made since the last step.
    if (!ApplyChanges())
        return;
    if (direction > 0)
        GoToNextGlyph();
    else
        GoToPreviousGlyph();
}

LRESULT CGlyphInfoWindow::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The low word is the control number and the high word the notification code. Commands not
    // handled here, such as OK, go on to CDialog.
    if (message == WM_COMMAND && OnControl(LOWORD(wParam), HIWORD(wParam)))
        return 0;
    return CDialog::WindowProc(message, wParam, lParam);
}

bool CGlyphInfoWindow::OnControl(UINT id, UINT code)
{
    // The second of two quick clicks can arrive as a double click; counting it lets fast clicking
    // on Next step once per click.
    const bool clicked = code == BN_CLICKED || code == BN_DOUBLECLICKED;
    if (clicked && (id == kNext || id == kPrevious))
    {
        Step(id == kNext ? 1 : -1);
        return true;
    }
    if (m_updating)
        return false;
    if (clicked && id == kNameFromUnicode)
    {
        ReadFields();
        SUnicodeList list;
        list.Parse(m_unicodeText.c_str());
        const CNameTable* table = CNameTable::Global();
        // With no value to start from or no name table the name stays, but the click still counts
        // as handled.
        if (m_unicodeText.empty() || list.GetCount() == 0 || !table)
            return true;
        // Only the primary value decides the name, even when the glyph has several.
        m_name = table->GetGlyphName(list.GetPrimary());
        UpdateControls();
        return true;
    }
    if (clicked && id == kUnicodeFromName)
    {
        ReadFields();
        const CNameTable* table = CNameTable::Global();
        m_unicodeText = Hex4(table ? table->FindUnicode(m_name.c_str(), true) : 0xFFFF);
        UpdateControls();
        return true;
    }
    if (id == kName && code == CBN_SELCHANGE)
    {
        ReadFields();
        std::string chosen;
        const int selected = m_nameCombo.GetCurSel();
        // The edit part may still hold the previous text when this notification arrives, so the
        // name is taken from the selected list entry.
        if (selected >= 0 && m_nameCombo.GetLBText(selected, chosen) >= 0)
            m_name = chosen;
        // Number 0 means the table does not know the name; the Unicode text is then left alone.
        if (const CNameTable* table = CNameTable::Global())
            if (const int32_t number = table->FindName(m_name.c_str()))
                m_unicodeText = Hex4(table->GetUnicode(number));
        UpdateControls();
        return true;
    }
    if (code != EN_CHANGE && code != CBN_EDITCHANGE)
        return false;
    // Width is always left plus body plus right. Typing right changes the width: left 1, body 6
    // and right 5 give 12. Typing either width or left changes right instead, and the body never
    // changes. The name and Unicode fields have no dependents, so nothing is written back for
    // them.
    switch (id)
    {
    case kName:
    case kUnicode:
        ReadFields();
        return true;
    case kRight:
        ReadFields();
        m_width = m_right + m_bodyWidth + m_left;
        ScalableFromWidth();
        break;
    case kWidth:
        ReadFields();
        ScalableFromWidth();
        m_right = m_width - m_bodyWidth - m_left;
        break;
    case kScalableWidth:
        ReadFields();
        WidthFromScalable();
        m_right = m_width - m_bodyWidth - m_left;
        break;
    case kLeft:
        ReadFields();
        // The width stays, so no conversion to scalable units is needed.
        m_right = m_width - m_bodyWidth - m_left;
        break;
    default:
        // The vertical offset ends up here: no other field depends on it, and ApplyChanges reads
        // it along with the rest.
        return false;
    }
    UpdateControls(id);
    return true;
}

// ---- as a sub-view of the document ----

void CGlyphInfoWindow::SetCurrentGlyph(int32_t glyph, int32_t code)
{
    ShowGlyph(glyph);
    CFontSubView::SetCurrentGlyph(glyph, code);
}

GlyphIndexEx CGlyphInfoWindow::GetCurrentEntry() { return {m_current, 0}; }

bool CGlyphInfoWindow::GetSelectedCells(BitSet& set) { return m_preview.GetSelectedCells(set); }

void CGlyphInfoWindow::OnGlyphsRenumbered(const GlyphIndexesArray& table)
{
    // The table is indexed by the old number and holds the new one: if entry 5 is 2, glyph 5 is
    // now glyph 2. The fields stay, since it is the same glyph.
    if (m_current != -1 && m_current < table.GetCount())
        m_current = table[m_current];
}

void CGlyphInfoWindow::OnGlyphChanged(int32_t glyph, int32_t)
{
    // The index -1 stands for a change to all glyphs. Showing the glyph again replaces edits not
    // yet stored.
    if (glyph == -1 || glyph == m_current)
        ShowGlyph(m_current);
}

void CGlyphInfoWindow::OnGlyphInserted(int32_t glyph)
{
    // An insertion at or before the shown glyph moves it up: with 5 shown, inserting at 5 makes it
    // 6, while inserting at 6 changes nothing.
    if (m_current >= 0 && m_current >= glyph)
        ++m_current;
}

void CGlyphInfoWindow::OnGlyphDeleted(int32_t glyph)
{
    // Deleting the shown glyph empties the dialog; deleting an earlier one only lowers the index,
    // as the glyph itself remains.
    if (glyph == m_current)
        ShowGlyph(-1);
    else if (glyph < m_current)
        --m_current;
}

void CGlyphInfoWindow::OnGlyphsDeleted(const GlyphIndexesArray& list)
{
    for (int32_t i = 0; i < list.GetCount(); ++i)
    {
        if (list[i] == m_current)
        {
            ShowGlyph(-1);
            return;
        }
        if (list[i] < m_current)
            --m_current;
    }
}

void CGlyphInfoWindow::OnCurrentGlyphChanged(const SCurrentGlyphMsg& record) { ShowGlyph(record.glyph); }

void CGlyphInfoWindow::OnFontClosing()
{
    // The font goes: the dialog lets go of it and ends without storing.
    ShowGlyph(-1);
    m_preview.SetDocument(nullptr);
    SetDocument(nullptr);
    if (IsWindow())
        EndDialog(IDCANCEL);
}

// ---- template and runner ----

void RegisterGlyphInfoWindow()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    using W = CGlyphInfoWindow;
    DLGTEMPLATEDEF t{W::kTemplate, "Glyph Properties", 268, 152, {}};
    // A label sits 2 units below the top of its field so that the texts line up. The labels share
    // number 0xFFFF because no code addresses them.
    auto label = [](const char* text, int16_t y) { return DLGITEMDEF{DlgItemKind::Static, 0xFFFF, text, 95, static_cast<int16_t>(y + 2), 60, 8, 0}; };
    auto edit = [](UINT id, int16_t y) { return DLGITEMDEF{DlgItemKind::Edit, id, "", 158, y, 70, 13, 0}; };
    // The order matters for the keyboard: Tab follows it, and the & letter of a label moves to the
    // control after it, so each label stands directly before its field.
    t.items = {
        {DlgItemKind::Frame, W::kPreview, "", 7, 7, 80, 117, 0},
        label("&Name:", 7),
        {DlgItemKind::ComboDropDown, W::kName, "", 158, 7, 70, 120, 0, CBS_DROPDOWN | WS_VSCROLL | WS_TABSTOP},
        {DlgItemKind::Button, W::kNameFromUnicode, "", 231, 7, 30, 13, 0},
        label("&Unicode:", 24),
        edit(W::kUnicode, 24),
        {DlgItemKind::Button, W::kUnicodeFromName, "", 231, 24, 30, 13, 0},
        {DlgItemKind::Static, 0xFFFF, "Body:", 95, 43, 60, 8, DI_HIDDEN},
        {DlgItemKind::Static, W::kBody, "", 158, 43, 70, 8, DI_HIDDEN},
        label("&Left:", 41),
        edit(W::kLeft, 41),
        label("&Right:", 58),
        edit(W::kRight, 58),
        label("&Width:", 75),
        edit(W::kWidth, 75),
        {DlgItemKind::Button, W::kWidthAuto, "", 231, 75, 30, 13, DI_DISABLED},
        label("&Scalable width:", 92),
        edit(W::kScalableWidth, 92),
        label("&Vertical offset:", 109),
        edit(W::kVerticalOffset, 109),
        {DlgItemKind::Button, W::kPrevious, "", 7, 131, 20, 14, 0},
        {DlgItemKind::Button, W::kNext, "", 30, 131, 20, 14, 0},
        {DlgItemKind::DefButton, IDOK, "OK", 150, 131, 52, 14, 0},
        {DlgItemKind::Button, IDCANCEL, "Cancel", 209, 131, 52, 14, 0},
    };
    RegisterDialogTemplate(t);
    // Installs the function through which sub-views open this dialog without knowing its class.
    // The dialog lives on the stack for one modal run, and the glyph is set before that run
    // starts.
    CFontSubView::GlyphInfoRunner() = [](CFontDocument& document, int32_t glyph, int32_t) {
        CGlyphInfoWindow dialog(&document);
        dialog.ShowGlyph(glyph);
        dialog.DoModal();
    };
}
