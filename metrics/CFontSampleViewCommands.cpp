// The sample view's window messages, its commands with their enabling
// rules, and its context menus.
#include <algorithm>
#include <climits>

#include "app/AppShell.h"
#include "bmpfont/CBmpFont.h"
#include "core/CCmdUI.h"
#include "fontdoc/CFontDocument.h"
#include "fontdoc/CFontDocumentWindow.h"
#include "metrics/CFontSampleView.h"
#include "metrics/CFontSampleViewMM.h"
#include "metrics/PreviewExportHooks.h"
#include "metrics/SampleContextMenus.h"
#include "platform/CContextMenuManager.h"
#include "platform/CWinApp.h"
#include "platform/Clipboard.h"
#include "platform/ColorDialog.h"


// Routes window messages to the view's caret, mouse, scroll and menu methods, and command ids to
// its actions with their enabling rules. A left-button message passes along a chain (hand
// scrolling, text mouse, hot lines, items) and the first handler that takes it ends the walk, so
// the order decides who wins where targets overlap. Messages that break out of the switch go on to
// CDragWnd, while those that return do not. Commands enter through OnCmdMsg, which offers them to
// RunCommand or UpdateCommand before the base class, and both work on the same mode, zoom,
// selection and font state.
LRESULT CFontSampleView::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_PAINT:
        OnPaintMessage();
        return 0;
    case WM_SIZE:
        // A scroll bar that appears or goes during a layout changes the client size and sends
        // WM_SIZE again; the flag keeps that from starting a nested layout.
        if (!m_layingOut)
            Relayout(false);
        break;
    case WM_HSCROLL:
        // The thumb position is only the signed high word of wParam, so it spans -32768 to 32767.
        OnScroll(0, UINT(LOWORD(wParam)), int(int16_t(HIWORD(wParam))), true);
        return 0;
    case WM_VSCROLL:
        OnScroll(1, UINT(LOWORD(wParam)), int(int16_t(HIWORD(wParam))), true);
        return 0;
    case WM_KEYDOWN:
        if (wParam == VK_APPS)
        {
            ShowContextMenu(CaretMenuPoint());
            return 0;
        }
        // The cursor depends on these keys too, so it is chosen again without waiting for a mouse
        // move. The key is not used up here and still reaches the tests below.
        if (wParam == VK_SPACE || wParam == VK_CONTROL || wParam == VK_SHIFT)
            UpdateCursorAtPointer();
        if (OnArrowKey(UINT(wParam)))
            return 0;
        if (wParam == VK_BACK || wParam == VK_DELETE)
        {
            // The key is taken even when nothing could be removed. Neither this branch nor
            // DeleteItems looks at the mode.
            if (DeleteItems(wParam == VK_DELETE))
                Invalidate(FALSE);
            return 0;
        }
        break;
    case WM_KEYUP:
        if (wParam == VK_SPACE || wParam == VK_CONTROL || wParam == VK_SHIFT)
            UpdateCursorAtPointer();
        break;
    case WM_CHAR:
        // Backspace arrives as a key; other control characters but CR type nothing.
        if (m_mode == kSampleModeText && (wParam == '\r' || wParam >= 0x20) && wParam != 0x7F)
        {
            // A character the font lacks is still used up here; only the repaint depends on
            // whether the text changed.
            if (TypeChar(uint32_t(wParam)))
                Invalidate(FALSE);
            return 0;
        }
        // Outside Text mode a character finds a glyph for the current item.
        if (m_mode != kSampleModeText && wParam > 0x20 && wParam != 0x7F)
        {
            // The tick lets TypeAhead tell whether the character extends the earlier ones. A space
            // is not matched outside Text mode and goes on to the base class.
            if (TypeAhead(uint32_t(wParam), uint32_t(GetTickCount())))
                Invalidate(FALSE);
            return 0;
        }
        break;
    case WM_SETCURSOR:
        // Borders and scroll bars fall through to the base class and keep their own cursors. TRUE
        // stops any further cursor choice for the client area.
        if (int16_t(LOWORD(lParam)) == HTCLIENT)
        {
            UpdateCursorAtPointer();
            return TRUE;
        }
        break;
    case WM_SETFOCUS:
        // Font actions take their glyphs from the Metrics window's view with
        // the focus (a font window's sample pane leaves them to the chart).
        if (auto* container = dynamic_cast<CFontSampleViewMM*>(GetParent());
            m_pDocument && !(container && container->m_fontWindow))
            m_pDocument->SetActiveSubView(this);
        // The text caret is painted only while the view has the focus, so both gaining and losing
        // it need a repaint.
        Invalidate(FALSE);
        break;
    case WM_KILLFOCUS:
        Invalidate(FALSE);
        break;
    case WM_RBUTTONDOWN:
    {
        SetFocus();
        CPoint point(int16_t(LOWORD(lParam)), int16_t(HIWORD(lParam)));
        // This message carries client coordinates while ShowContextMenu wants screen ones;
        // WM_CONTEXTMENU below already brings screen coordinates.
        ClientToScreen(&point);
        ShowContextMenu(point);
        return 0;
    }
    case WM_CONTEXTMENU:
    {
        // From the keyboard (-1, -1): at the caret.
        CPoint point(int16_t(LOWORD(lParam)), int16_t(HIWORD(lParam)));
        // The signed casts turn the words 0xFFFF into -1, which this test relies on, and keep real
        // negative positions on a monitor left of or above the primary one.
        if (point.x == -1 && point.y == -1)
            point = CaretMenuPoint();
        ShowContextMenu(point);
        return 0;
    }
    case WM_LBUTTONDBLCLK:
        OnDoubleClick(CPoint(int16_t(LOWORD(lParam)), int16_t(HIWORD(lParam))), UINT(wParam));
        return 0;
    case WM_SAMPLE_REPAINT:
        Invalidate(FALSE);
        return 0;
    case WM_LBUTTONDOWN:
        if (OnHandScroll(message, wParam, lParam) || OnTextMouse(message, wParam, lParam))
            return 0;
        // Hot lines are asked before items, so a press where a metric line crosses a glyph takes
        // the line.
        if ((m_mode == kSampleModeMetrics || m_mode == kSampleModeKerning) &&
            m_hotLines.BeginDrag(CPoint(int16_t(LOWORD(lParam)), int16_t(HIWORD(lParam))), uint16_t(wParam)))
        {
            // With the capture, moves and the release still arrive when the pointer leaves the
            // view; without it a drag could miss its end.
            SetCapture();
            return 0;
        }
        if (OnItemMouse(message, wParam, lParam))
            return 0;
        break;
    case WM_MOUSEMOVE:
        if (OnHandScroll(message, wParam, lParam) || OnTextMouse(message, wParam, lParam))
            return 0;
        if (m_hotLines.DragTo(CPoint(int16_t(LOWORD(lParam)), int16_t(HIWORD(lParam))), uint16_t(wParam)))
            return 0;
        if (OnItemMouse(message, wParam, lParam))
            return 0;
        break;
    case WM_LBUTTONUP:
        if (OnHandScroll(message, wParam, lParam) || OnTextMouse(message, wParam, lParam))
            return 0;
        if (m_hotLines.EndDrag(CPoint(int16_t(LOWORD(lParam)), int16_t(HIWORD(lParam))), uint16_t(wParam)))
        {
            // Another window may have taken the capture meanwhile, and ReleaseCapture would take
            // it away from that window.
            if (CWnd::GetCapture() == this)
                ReleaseCapture();
            Relayout(false);
            return 0;
        }
        if (OnItemMouse(message, wParam, lParam))
            return 0;
        break;
    default:
    {
        LRESULT result = 0;
        if (OnDragMessage(message, wParam, lParam, result))
            return result;
        break;
    }
    }
    return CDragWnd::WindowProc(message, wParam, lParam);
}

// True means the id belongs to this view, even if the action changed nothing; false lets the
// command travel on. The enabling rules are not consulted here.
bool CFontSampleView::RunCommand(UINT id)
{
    if (id == ID_SAMPLE_ZOOM_OUT || id == ID_SAMPLE_ZOOM_IN || id == ID_SAMPLE_ZOOM_UP || id == ID_SAMPLE_ZOOM_DOWN)
    {
        const bool up = id == ID_SAMPLE_ZOOM_IN || id == ID_SAMPLE_ZOOM_UP;
        // The limits 1 and 10 are the ones UpdateCommand enables by, so they must change together.
        // At 10, zooming in asks for 11 and is clamped back to 10.
        SetZoom(std::clamp(m_zoom + (up ? 1 : -1), 1, 10), true);
    }
    else if (id == ID_SAMPLE_PROPERTIES)
        OnGlyphProperties();
    else if (id == ID_SAMPLE_OPEN_FONT_WINDOW)
    {
        if (CFontDocumentWindow* window = m_pDocument ? m_pDocument->GetWindow() : nullptr)
            window->BringToFront();
    }
    else if (id == ID_SAMPLE_SIDEBEARINGS || id == ID_SAMPLE_METRICS || id == ID_SAMPLE_BASELINES ||
             id == ID_SAMPLE_WRAPPING || id == ID_SAMPLE_UNDERLINE || id == ID_SAMPLE_HEADER)
    {
        ToggleOption(id);
        // Rebuilt after the toggle, so that the lines are made from the new switch values.
        RebuildHotLines();
    }
    else if (id >= ID_SAMPLE_MODE_PREVIEW && id <= ID_SAMPLE_MODE_KERNING)
        SetMode(int(id - ID_SAMPLE_MODE_PREVIEW), true, true);
    else if (id == ID_SAMPLE_AUTO_KERNING || id == ID_SAMPLE_REMOVE_KERNING)
        RunKerningCommand(id);
    else if (id == ID_SAMPLE_BACKGROUND)
        ChooseBackground();
    else if (id == ID_SAMPLE_EXPORT_PREVIEW)
        ExportPreviewCommand();
    else if (id == ID_SAMPLE_EDIT_LINES)
        EditTextLines();
    else if (id == ID_SAMPLE_NEXT_LINE || id == ID_SAMPLE_PREVIOUS_LINE)
        StepSampleLine(id == ID_SAMPLE_NEXT_LINE ? 1 : -1);
    else if (id == ID_SAMPLE_DELETE)
        DeleteItems(true);
    else if (id == ID_SAMPLE_COPY)
        CopyText();
    else if (id == ID_SAMPLE_CUT)
        CutText();
    else if (id == ID_SAMPLE_PASTE)
        PasteText();
    else if (id == ID_SAMPLE_SELECT_ALL)
        SelectAll();
    else if (id == ID_SAMPLE_DESELECT)
        ClearSelection();
    else if (id == ID_SAMPLE_NEXT_GLYPH || id == ID_SAMPLE_PREVIOUS_GLYPH)
        StepGlyph(id == ID_SAMPLE_NEXT_GLYPH ? 1 : -1);
    else
        return false;
    // One repaint serves every branch above; the window test lets commands run before the view has
    // been created.
    if (IsWindow())
        Invalidate(FALSE);
    return true;
}

bool CFontSampleView::UpdateCommand(CCmdUI& ui)
{
    const UINT id = ui.m_nID;
    const bool editing = m_mode == kSampleModeMetrics || m_mode == kSampleModeKerning;
    // Text commands wait while a font action runs.
    const bool ready = Font() != nullptr && !m_pDocument->IsBusy();
    switch (id)
    {
    case ID_SAMPLE_SIDEBEARINGS:
        ui.SetCheck(m_showSidebearings);
        ui.Enable(editing);
        return true;
    case ID_SAMPLE_METRICS:
        ui.SetCheck(m_showMetrics);
        ui.Enable(editing);
        return true;
    case ID_SAMPLE_BASELINES:
        ui.SetCheck(m_showBaselines);
        ui.Enable(editing);
        return true;
    case ID_SAMPLE_WRAPPING:
        ui.SetCheck(m_wrapping);
        ui.Enable(true);
        return true;
    case ID_SAMPLE_UNDERLINE:
        ui.SetCheck(m_showUnderline);
        ui.Enable(m_mode == kSampleModePreview);
        return true;
    case ID_SAMPLE_HEADER:
        ui.SetCheck(m_showHeader);
        ui.Enable(true);
        return true;
    case ID_SAMPLE_BACKGROUND:
        ui.Enable(true);
        return true;
    case ID_SAMPLE_ZOOM_OUT:
    case ID_SAMPLE_ZOOM_IN:
        // This pair depends on the zoom limits alone, while the pair below also needs a font and
        // an idle document.
        ui.Enable(id == ID_SAMPLE_ZOOM_IN ? m_zoom < 10 : m_zoom > 1);
        return true;
    case ID_SAMPLE_ZOOM_UP:
    case ID_SAMPLE_ZOOM_DOWN:
        ui.Enable(ready && (id == ID_SAMPLE_ZOOM_UP ? m_zoom < 10 : m_zoom > 1));
        return true;
    case ID_SAMPLE_PROPERTIES:
        OnUpdateGlyphProperties(&ui);
        // Must follow the shared rule above, since it overrides whatever that rule enabled.
        if (!ready)
            ui.Enable(false);
        return true;
    case ID_SAMPLE_OPEN_FONT_WINDOW:
        ui.Enable(m_pDocument && m_pDocument->GetWindow());
        ui.SetCheck(0);
        return true;
    case ID_SAMPLE_AUTO_KERNING:
    case ID_SAMPLE_REMOVE_KERNING:
        ui.Enable(Font() != nullptr);
        return true;
    case ID_SAMPLE_EXPORT_PREVIEW:
        ui.Enable(Font() != nullptr && PreviewExportHooks().Installed());
        return true;
    case ID_SAMPLE_EDIT_LINES:
        ui.Enable(true);
        return true;
    case ID_SAMPLE_NEXT_LINE:
    case ID_SAMPLE_PREVIOUS_LINE:
        ui.Enable(!m_sampleLines.empty() && m_pBottomBar != nullptr);
        return true;
    case ID_SAMPLE_DELETE:
    // Delete needs no selection, because DeleteItems(true) then removes the item after the caret.
    case ID_SAMPLE_SELECT_ALL: ui.Enable(ready); return true;
    case ID_SAMPLE_COPY:
    case ID_SAMPLE_CUT:
    case ID_SAMPLE_DESELECT: ui.Enable(ready && m_selStart >= 0); return true;
    // Windows offers CF_TEXT as a converted format when only Unicode text was put on the
    // clipboard, so one test covers both.
    case ID_SAMPLE_PASTE: ui.Enable(ready && IsClipboardFormatAvailable(CF_TEXT)); return true;
    case ID_SAMPLE_NEXT_GLYPH:
    case ID_SAMPLE_PREVIOUS_GLYPH:
    {
        // Starts as an empty range, which no target can fall into.
        int32_t first = 0, last = -1;
        // A missing caret counts as position 0. With a range of 0 to 5 and the caret at 5, the
        // next position is 6 and the command is greyed.
        const int32_t target = (m_caret < 0 ? 0 : m_caret) + (id == ID_SAMPLE_NEXT_GLYPH ? 1 : -1);
        ui.Enable(ready && ValidRange(first, last) && target >= first && target <= last);
        return true;
    }
    default:
        if (id >= ID_SAMPLE_MODE_PREVIEW && id <= ID_SAMPLE_MODE_KERNING)
        {
            ui.Enable(true);
            // The mode ids run in mode order, so the difference is the mode: 33713 - 33711 = 2,
            // Metrics.
            ui.SetRadio(int(id - ID_SAMPLE_MODE_PREVIEW) == m_mode);
            return true;
        }
        return false;
    }
}

bool CFontSampleView::OnCmdMsg(UINT id, int code, CCmdUI* ui)
{
    if (code == CN_COMMAND && RunCommand(id))
        return true;
    // The ui object must describe the same id as the call, otherwise the wrong item would be
    // enabled.
    if (code == CN_UPDATE_COMMAND_UI && ui && ui->m_nID == id && UpdateCommand(*ui))
        return true;
    return CDragWnd::OnCmdMsg(id, code, ui);
}

CPoint CFontSampleView::CaretMenuPoint()
{
    RECT caret;
    CPoint point(0, 0);
    // The rectangle is filled only when there is a caret; without one the menu opens at the client
    // area's top left corner.
    if (GetCaretRect(caret))
        point = CPoint(caret.left, caret.bottom);
    ClientToScreen(&point);
    return point;
}

UINT CFontSampleView::ShowContextMenu(CPoint screen)
{
    if (m_selecting || m_snap.active || !IsWindow())
        return 0;
    auto* container = dynamic_cast<CFontSampleViewMM*>(GetParent());
    // A parent that is not a CFontSampleViewMM counts like a font window here.
    const UINT menu = SampleContextMenuId(m_mode, container && !container->m_fontWindow);
    RegisterSampleContextMenus();
    // The menu's commands go to the view with the focus (a font window
    // offers them to its chart otherwise).
    if (GetFocus() != this)
        SetFocus();
    // Zero covers both a mode without a menu and a menu that could not be shown.
    return menu && CContextMenuManager::ShowForWindow(menu, QPoint(screen.x, screen.y), this) ? menu : 0;
}

void CFontSampleView::ChooseBackground()
{
    // The dialog works on a copy, so a cancelled choice leaves the background as it was.
    COLORREF colour = m_background;
    if (!RunColorDialog(IsWindow() ? GetSafeHwnd() : nullptr, colour))
        return;
    m_background = colour;
    // Under an application object without the options the colour still applies to this view but is
    // not stored.
    if (auto* app = dynamic_cast<IAppShell*>(AfxGetApp()))
        app->Options().SampleBackground = int32_t(colour & 0xFFFFFF);
    RepaintAll();
}

void CFontSampleView::RunKerningCommand(UINT id)
{
    if (!m_pDocument || !Font())
        return;
    GlyphIndexesArray glyphs;
    // Line breaks go in as -1, so that indexes in the list match those in m_items.
    for (const SSampleItem& item : m_items)
        glyphs.Add(item.glyph);
    const int32_t current = CurrentItem();
    // The position is 1-based with 0 for no current item: current item 2 is passed as 3.
    const int32_t position = current < 0 ? 0 : current + 1;
    if (id == ID_SAMPLE_AUTO_KERNING)
        m_pDocument->AutoKerning(glyphs, position);
    else
        m_pDocument->RemoveKerning(glyphs, position);
}
