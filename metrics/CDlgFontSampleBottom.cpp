/*
 * Builds the strip of controls under a sample view and turns its clicks into commands. Create
 * makes the controls and fills the menus, Layout places them again after a resize, and OnCommand
 * sorts what they send: zoom codes go straight to the view, while the rest goes through
 * RunMenuCommand, which tries the view first and posts what it refuses to the main window. Check
 * marks and greying are changed by copying a button's items, clearing the menu and appending them
 * again with new flags. The owner sets m_pView, m_fontWindow and the pane callbacks before Create,
 * which reads the first two to fill the menus.
 */
#include "metrics/CDlgFontSampleBottom.h"

#include <QComboBox>
#include <QLineEdit>

#include <algorithm>

#include "core/CCmdUI.h"
#include "metrics/CFontSampleView.h"
#include "platform/CDC.h"
#include "platform/CFrameWnd.h"
#include "platform/CWinApp.h"
#include "platform/GDI.h"
#include "ui/canvas/CDrawCanvas.h"

namespace
{
struct SBarMenuItem
{
    UINT id;
    const char* text; // null: a separator
};

// The order counts: the item at position i stands for zoom code i + 1 and has id 51448 + i. "100%"
// is at position 4, so it has id 51452 and zoom code 5.
constexpr SBarMenuItem kSizeMenu[] = {
    {51448, "6%"}, {51449, "12.5%"}, {51450, "25%"}, {51451, "50%"}, {51452, "100%"},
    {51453, "2x"}, {51454, "3x"},    {51455, "4x"},  {51456, "5x"},  {51457, "6x"}};
// A mode number is a position in this table, and the ids run without a gap so that id − 33711
// gives it: 33713 is mode 2, "Metrics".
constexpr SBarMenuItem kModeMenu[] = {
    {33711, "Preview"}, {33712, "Text"}, {33713, "Metrics"}, {33714, "Kerning"}};
// The Metrics window's Options menu; the font window's lacks "&Table".
constexpr SBarMenuItem kOptionsMenu[] = {
    {33013, "&Underline"}, {0, nullptr}, {ID_SAMPLE_TABLE, "&Table"}, {33015, "&Ruler"}, {0, nullptr},
    {32973, "&Auto Line Feed"}};
constexpr SBarMenuItem kToolsMenu[] = {
    {35004, "&Import Metrics..."},   {35005, "E&xport Metrics..."},    {0, nullptr},
    {40546, "&Generate Metrics..."}, {40547, "Adjust &Sidebearings..."}, {40548, "Adjust &Width..."},
    {0, nullptr},                    {33023, "Auto &Kerning..."},      {33024, "&Remove Kerning..."},
    {0, nullptr},                    {33001, "Export &Preview as Image..."}};

// N is deduced from the table, so a menu can grow without a count to update. Without withTable the
// "&Table" item is left out but the separators stay, which gives Underline, a separator, Ruler, a
// separator and Auto Line Feed.
template <size_t N>
void FillMenu(CBevelButton& button, const SBarMenuItem (&items)[N], bool withTable)
{
    button.ClearMenu();
    for (const SBarMenuItem& item : items)
    {
        if (!item.text)
            button.AppendMenuA(CBevelButton::MF_SEPARATOR);
        else if (item.id != ID_SAMPLE_TABLE || withTable)
            button.AppendMenuA(CBevelButton::MF_STRING, item.id, item.text);
    }
}

// Left edge and width of the bar's controls, in pixels.
constexpr int kSizeW = 56, kStepW = 18, kModeW = 76, kOptionsW = 72, kToolsW = 60, kComboMinW = 60, kLoadW = 20,
              kTableW = 20;
} // namespace

UINT CSampleMenuButton::TrackDropDownMenu(int x, int y)
{
    // Runs before the base class opens the menu, so the items appear with the state they have at
    // this moment.
    if (m_onOpen)
        m_onOpen(*this);
    return CBevelButton::TrackDropDownMenu(x, y);
}

void CDlgFontSampleBottom::UpdateMenuItems(CBevelButton& button)
{
    // A copy, because ClearMenu empties the button's own list before the loop appends the items
    // again.
    std::vector<SBevelMenuItem> items = button.GetMenuItems();
    button.ClearMenu();
    for (SBevelMenuItem& item : items)
    {
        if (item.flags & CBevelButton::MF_SEPARATOR)
        {
            button.AppendMenuA(CBevelButton::MF_SEPARATOR);
            continue;
        }
        bool enabled = true, checked = false;
        if (item.id == ID_SAMPLE_TABLE)
            checked = m_tableChecked;
        else
        {
            // The view first, then the window that would run it.
            CCmdUI ui(item.id);
            // Starts disabled, so an item stays grey unless a handler both takes the command and
            // enables it.
            ui.Enable(false);
            bool handled = m_pView && m_pView->UpdateCommand(ui);
            if (!handled)
                if (CWnd* frame = GetParentFrame())
                    handled = frame->OnCmdMsg(item.id, CN_UPDATE_COMMAND_UI, &ui);
            enabled = handled && ui.IsEnabled();
            checked = handled && ui.GetCheck() != 0;
        }
        button.AppendMenuA((enabled ? CBevelButton::MF_STRING : CBevelButton::MF_GRAYED) |
                               (checked ? CBevelButton::MF_CHECKED : 0),
                           item.id, item.text.c_str());
    }
}

// Gives FALSE as soon as one control cannot be made. The controls start at one pixel and get their
// places from the Layout call at the end.
BOOL CDlgFontSampleBottom::Create(const RECT& rect, CWnd* parent, UINT id)
{
    if (!CWnd::Create(nullptr, "", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, rect, parent, id))
        return FALSE;
    const CRect none(0, 0, 1, 1);
    if (!m_btnSize.Create("100%", WS_CHILD | WS_VISIBLE, none, this, IDC_SIZE) ||
        !m_btnZoomOut.Create("", WS_CHILD | WS_VISIBLE, none, this, IDC_ZOOM_OUT) ||
        !m_btnZoomIn.Create("", WS_CHILD | WS_VISIBLE, none, this, IDC_ZOOM_IN) ||
        !m_btnMode.Create("Preview", WS_CHILD | WS_VISIBLE, none, this, IDC_MODE) ||
        !m_btnOptions.Create("Options", WS_CHILD | WS_VISIBLE, none, this, IDC_OPTIONS) ||
        !m_btnTools.Create("Tools", WS_CHILD | WS_VISIBLE, none, this, IDC_TOOLS) ||
        !m_preview.Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | CBS_DROPDOWN, none, this, IDC_PREVIEW) ||
        !m_btnLoad.Create("...", WS_CHILD | WS_VISIBLE, none, this, IDC_LOAD) ||
        !m_btnTable.Create("", WS_CHILD | WS_VISIBLE, none, this, IDC_TABLE))
        return FALSE;
    // The field shows the sample text; only the list chooses another.
    if (auto* combo = qobject_cast<QComboBox*>(m_preview.GetSafeHwnd()); combo && combo->lineEdit())
        combo->lineEdit()->setReadOnly(true);
    // The pictures of the steps and of the table button, with a sign in
    // their place when the program has none.
    if (!m_btnZoomOut.SetBitmap(kZoomOutImage))
        m_btnZoomOut.SetWindowText("-");
    if (!m_btnZoomIn.SetBitmap(kZoomInImage))
        m_btnZoomIn.SetWindowText("+");
    if (QWidget* w = m_btnTable.GetSafeHwnd())
        w->setToolTip("Open the glyph view");
    FillMenu(m_btnSize, kSizeMenu, false);
    // The zoom code less one is the menu position: code 5 gives 4, "100%", which is also the
    // choice without a view. It must follow FillMenu, since SetZoomItem only marks items already
    // in the menu.
    SetZoomItem(m_pView ? m_pView->GetZoom() - 1 : 4);
    if (QWidget* w = m_btnZoomOut.GetSafeHwnd())
        w->setToolTip("Decrease text size");
    if (QWidget* w = m_btnZoomIn.GetSafeHwnd())
        w->setToolTip("Increase text size");
    FillMenu(m_btnMode, kModeMenu, false);
    // The table item is put in or left out here alone; later updates rebuild the menu from the
    // items it already has.
    FillMenu(m_btnOptions, kOptionsMenu, m_fontWindow == 0);
    FillMenu(m_btnTools, kToolsMenu, false);
    m_btnOptions.m_onOpen = [this](CSampleMenuButton& button) { UpdateMenuItems(button); };
    m_btnTools.m_onOpen = [this](CSampleMenuButton& button) { UpdateMenuItems(button); };
    // Shows a mode that was set before the button existed; like the zoom item, it needs the filled
    // menu.
    SetMode(m_mode);
    const CRect client = GetClientRect();
    Layout(client.Width(), client.Height());
    return TRUE;
}

void CDlgFontSampleBottom::Layout(int cx, int cy)
{
    // A resize that arrives before Create has made the buttons has nothing to place.
    if (!m_btnMode.IsWindow())
        return;
    int x = 0;
    m_btnSize.MoveWindow(x, 0, kSizeW, cy);
    x += kSizeW;
    m_btnZoomOut.MoveWindow(x, 0, kStepW, cy);
    x += kStepW;
    m_btnZoomIn.MoveWindow(x, 0, kStepW, cy);
    x += kStepW;
    m_btnMode.MoveWindow(x, 0, kModeW, cy);
    x += kModeW;
    m_btnOptions.MoveWindow(x, 0, kOptionsW, cy);
    x += kOptionsW;
    m_btnTools.MoveWindow(x, 0, kToolsW, cy);
    x += kToolsW;
    // The table button at the right end, outside the font window only.
    const bool table = m_fontWindow == 0;
    const int tableRoom = table ? kTableW + 2 : 0;
    // The fixed controls before the combo box take 300 pixels. A bar of 600 with the table button
    // leaves 600 − 300 − 20 − 22 − 4 = 254 for the combo box, and 276 in a font window. A bar of
    // 350 would leave 4, so the minimum of 60 applies and the last buttons run past the right
    // edge.
    const int comboWidth = std::max(kComboMinW, cx - x - kLoadW - tableRoom - 4);
    m_preview.MoveWindow(x, 0, comboWidth, cy);
    m_btnLoad.MoveWindow(x + comboWidth + 2, 0, kLoadW, cy);
    m_btnTable.ShowWindow(table ? SW_SHOW : SW_HIDE);
    m_btnTable.EnableWindow(table);
    if (table)
        m_btnTable.MoveWindow(x + comboWidth + 2 + kLoadW + 2, 0, kTableW, cy);
}

// The number is stored even when the button does not exist yet or the mode is out of range; in
// both cases the button's text and check marks stay as they were.
void CDlgFontSampleBottom::SetMode(int mode)
{
    m_mode = mode;
    if (m_btnMode.IsWindow() && mode >= 0 && mode < int(std::size(kModeMenu)))
    {
        m_btnMode.SetWindowText(kModeMenu[mode].text);
        std::vector<SBevelMenuItem> items = m_btnMode.GetMenuItems();
        m_btnMode.ClearMenu();
        for (size_t i = 0; i < items.size(); ++i)
            m_btnMode.AppendMenuA((items[i].flags & ~CBevelButton::MF_CHECKED) |
                                      (int(i) == mode ? CBevelButton::MF_CHECKED : 0),
                                  items[i].id, items[i].text.c_str());
        m_btnMode.Invalidate(FALSE);
    }
    if (IsWindow())
        Invalidate(FALSE);
}

// A position outside the table, or a call before Create, changes nothing. The view's zoom is not
// touched either: this only shows a zoom set elsewhere.
void CDlgFontSampleBottom::SetZoomItem(int position)
{
    if (!m_btnSize.IsWindow() || position < 0 || position >= int(std::size(kSizeMenu)))
        return;
    m_btnSize.SetWindowText(kSizeMenu[position].text);
    std::vector<SBevelMenuItem> items = m_btnSize.GetMenuItems();
    m_btnSize.ClearMenu();
    for (size_t i = 0; i < items.size(); ++i)
        m_btnSize.AppendMenuA(int(i) == position ? CBevelButton::MF_CHECKED : CBevelButton::MF_STRING, items[i].id,
                              items[i].text.c_str());
    m_btnSize.Invalidate(FALSE);
}

void CDlgFontSampleBottom::UpdateTableButton()
{
    const bool shown = m_paneShown ? m_paneShown() : true;
    m_paneImage = shown ? kGlyphPaneShownImage : kGlyphPaneHiddenImage;
    // Set before ShowOptionsChecks, which rebuilds the Options menu from this flag.
    m_tableChecked = shown;
    if (m_btnTable.IsWindow())
    {
        m_btnTable.SetBitmap(UINT(m_paneImage));
        m_btnTable.Invalidate(FALSE);
    }
    ShowOptionsChecks();
    if (IsWindow())
        Invalidate(FALSE);
}

void CDlgFontSampleBottom::ShowOptionsChecks()
{
    if (m_btnOptions.IsWindow())
        UpdateMenuItems(m_btnOptions);
}

// One entry is added per line in the given order, because SelectPreviewLine hands the entry's
// position to the view as the line number. Cutting an entry to 250 bytes affects just the list, as
// the view gets the number and not the text.
void CDlgFontSampleBottom::FillPreviewCombo(const std::vector<std::string>& lines)
{
    if (!m_preview.IsWindow())
        return;
    m_preview.ResetContent();
    for (const std::string& line : lines)
        m_preview.AddString(line.substr(0, 250).c_str());
    // No line is chosen until the user picks one.
    m_preview.SetCurSel(-1);
}

void CDlgFontSampleBottom::ShowSampleText(const std::string& text)
{
    auto* combo = qobject_cast<QComboBox*>(m_preview.GetSafeHwnd());
    if (!combo || !combo->lineEdit())
        return;
    // One line in the field: a line break shows as a blank.
    std::string shown = text;
    // Each character is replaced by itself, so "a\r\nb" shows with two blanks and the length stays
    // the same.
    for (char& c : shown)
        if (c == '\n' || c == '\r')
            c = ' ';
    combo->lineEdit()->setText(QString::fromStdString(shown));
    // Shows a long text from its beginning.
    combo->lineEdit()->setCursorPosition(0);
}

int CDlgFontSampleBottom::GetPreviewIndex() const { return m_preview.IsWindow() ? m_preview.GetCurSel() : -1; }

void CDlgFontSampleBottom::SelectPreviewLine(int index)
{
    if (m_preview.IsWindow())
        m_preview.SetCurSel(index);
    // An index of −1 clears the choice in the combo box but leaves the view's text and focus
    // alone.
    if (m_pView && index >= 0)
    {
        m_pView->SetTextFromLine(index);
        if (m_pView->IsWindow())
            m_pView->SetFocus();
    }
}

void CDlgFontSampleBottom::RunMenuCommand(UINT id)
{
    if (id == ID_SAMPLE_TABLE)
    {
        if (m_onTogglePane)
            m_onTogglePane();
        if (m_pView && m_pView->IsWindow())
            m_pView->SetFocus();
        return;
    }
    if (m_pView && m_pView->RunCommand(id))
    {
        // The bar takes over a mode only once the view has accepted it: 33714 − 33711 gives mode
        // 3, "Kerning".
        if (id >= 33711 && id <= 33714)
            SetMode(int(id - 33711));
        // The command may have flipped a switch that the Options menu shows with a check mark.
        ShowOptionsChecks();
    }
    else if (CWnd* main = AfxGetMainWnd())
        main->PostMessage(WM_COMMAND, id, 0);
    if (m_pView && m_pView->IsWindow())
        m_pView->SetFocus();
}

bool CDlgFontSampleBottom::OnCommand(UINT id)
{
    // Separators have id 0 and no text; testing the text keeps a command with id 0 from matching
    // them.
    const auto known = [id](const auto& items) {
        return std::any_of(std::begin(items), std::end(items), [id](const SBarMenuItem& i) { return i.text && i.id == id; });
    };
    // The load button stands for the command that edits the sample lines. That id is in none of
    // the menu tables, so the last test names it separately.
    if (id == IDC_LOAD)
        id = ID_SAMPLE_EDIT_LINES;
    if (id >= ID_ZOOM_FIRST && id <= ID_ZOOM_LAST)
    {
        if (m_pView)
        {
            // Id 51452 gives 51452 − 51448 + 1 = 5, the code for "100%". Without a view the
            // command is still taken, with no effect.
            m_pView->SetZoom(int(id - ID_ZOOM_FIRST) + 1, true);
            if (m_pView->IsWindow())
            {
                m_pView->Invalidate(FALSE);
                m_pView->SetFocus();
            }
        }
        return true;
    }
    if (id == IDC_TABLE)
    {
        // The owner's table or glyph pane; the view keeps the focus.
        RunMenuCommand(ID_SAMPLE_TABLE);
        return true;
    }
    if (id == IDC_ZOOM_OUT || id == IDC_ZOOM_IN)
    {
        RunMenuCommand(id == IDC_ZOOM_IN ? ID_SAMPLE_ZOOM_IN : ID_SAMPLE_ZOOM_OUT);
        return true;
    }
    if (known(kModeMenu) || known(kOptionsMenu) || known(kToolsMenu) || id == ID_SAMPLE_EDIT_LINES)
    {
        RunMenuCommand(id);
        return true;
    }
    return CWnd::OnCommand(id);
}

LRESULT CDlgFontSampleBottom::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_PAINT:
    {
        // Constructed even though the drawing goes through the canvas, which takes its paint
        // structure from it. The background is filled offscreen and copied in one go.
        CPaintDC dc(this);
        CDrawCanvas canvas;
        canvas.SetPaintStruct(dc.m_ps);
        canvas.BeginOffscreen();
        canvas.FillSolidRect(GetClientRect(), GetSysColor(COLOR_BTNFACE));
        canvas.FlushOffscreen(1);
        return 0;
    }
    case WM_SIZE:
        Layout(LOWORD(lParam), HIWORD(lParam));
        break;
    case WM_COMMAND:
        // Just a change of the choice is handled here; other notifications of the combo box go on
        // to the base class.
        if (LOWORD(wParam) == IDC_PREVIEW && HIWORD(wParam) == CBN_SELCHANGE)
        {
            SelectPreviewLine(GetPreviewIndex());
            return 0;
        }
        break;
    default:
        break;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}
