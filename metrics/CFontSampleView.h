#pragma once
// The sample view of the metrics window: a sample text set in the font of one
// font document, in four modes (preview, text, metrics, kerning), zoomed and
// scrolled, with the font's vertical metrics as draggable lines.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "editing/zoom/CHotLine.h"
#include "platform/CWnd.h"
#include "platform/PlatformTypes.h"
#include "ui/windows/CDragWnd.h"
#include "ui/windows/CFontCellChartSubView.h"

class CDrawCanvas;
class CBmpFont;
class CPixMap;
class CFontSampleView;

// Modes of the view.
constexpr int kSampleModePreview = 0;
constexpr int kSampleModeText = 1;
constexpr int kSampleModeMetrics = 2;
constexpr int kSampleModeKerning = 3;

// Commands the view answers.
constexpr UINT ID_SAMPLE_ZOOM_OUT = 1274;
constexpr UINT ID_SAMPLE_ZOOM_IN = 1275;
constexpr UINT ID_SAMPLE_SIDEBEARINGS = 32961;
constexpr UINT ID_SAMPLE_METRICS = 32962;
constexpr UINT ID_SAMPLE_BASELINES = 32963;
constexpr UINT ID_SAMPLE_BACKGROUND = 32972;
constexpr UINT ID_SAMPLE_WRAPPING = 32973;
constexpr UINT ID_SAMPLE_UNDERLINE = 33013;
constexpr UINT ID_SAMPLE_HEADER = 33015;
constexpr UINT ID_SAMPLE_MODE_PREVIEW = 33711;
constexpr UINT ID_SAMPLE_MODE_KERNING = 33714;
constexpr UINT ID_SAMPLE_EXPORT_PREVIEW = 33001;
constexpr UINT ID_SAMPLE_AUTO_KERNING = 33023;
constexpr UINT ID_SAMPLE_REMOVE_KERNING = 33024;
constexpr UINT ID_SAMPLE_EDIT_LINES = 1232;
constexpr UINT ID_SAMPLE_NEXT_LINE = 35006;
constexpr UINT ID_SAMPLE_PREVIOUS_LINE = 35007;
// Text editing.
constexpr UINT ID_SAMPLE_DELETE = 57632;
constexpr UINT ID_SAMPLE_COPY = 57634;
constexpr UINT ID_SAMPLE_CUT = 57635;
constexpr UINT ID_SAMPLE_PASTE = 57637;
constexpr UINT ID_SAMPLE_SELECT_ALL = 57642;
constexpr UINT ID_SAMPLE_DESELECT = 3407;
constexpr UINT ID_SAMPLE_NEXT_GLYPH = 40551;
constexpr UINT ID_SAMPLE_PREVIOUS_GLYPH = 40552;
constexpr UINT ID_SAMPLE_PROPERTIES = 3410;
constexpr UINT ID_SAMPLE_OPEN_FONT_WINDOW = 33026;
constexpr UINT ID_SAMPLE_ZOOM_UP = 32869;
constexpr UINT ID_SAMPLE_ZOOM_DOWN = 32870;
// Cursor resources of the view (0: the system arrow; -1: a hot line's).
constexpr int kSampleCursorHand = 284;
constexpr int kSampleCursorText = 348;
constexpr int kSampleCursorEdge = 369;
constexpr int kSampleCursorBaseline = 1097;
constexpr int kSampleCursorBody = 5136;
constexpr int kSampleCursorBodyShift = 5137;
constexpr int kSampleCursorBodyCtrl = 5138;
constexpr int kSampleCursorAdvance = 5139;
constexpr int kSampleCursorHotLine = -1;
// Repaints the whole view.
constexpr UINT WM_SAMPLE_REPAINT = 0x40C;

// One item of the sample: a glyph, or a line break (glyph -1).
struct SSampleItem
{
    int32_t glyph = -1;
    int32_t unicodeSlot = 0;
    int32_t kerning = 0;
    int32_t advance = 0;
    int32_t hasPrevious = 0;
    int32_t selected = 0;
    // Font pixels: pen x, baseline and line of the layout.
    int32_t x = 0, baseline = 0, line = 0;
    // View pixels.
    RECT cell{0, 0, 0, 0};
    RECT ink{0, 0, 0, 0};
};

// The current item while it is dragged (font pixels).
struct SSampleSnapshot
{
    int32_t offsetX = 0, offsetY = 0, advance = 0, kerning = 0;
    int32_t previousGlyph = -1, currentGlyph = -1;
    int32_t itemX = 0, itemBaseline = 0;
    bool active = false;
};

class CFontSampleView : public CDragWnd, public CFontSubView
{
public:
    CFontSampleView();
    ~CFontSampleView() override;

    virtual BOOL Create(const RECT& rect, CWnd* parent, UINT id);
    using CWnd::Create;

    // ---- text -------------------------------------------------------------------
    void ClearText(bool relayout);
    void AppendGlyph(int32_t glyph, bool sync);
    void AppendLineBreak();
    void SyncTextBox();
    // The sample text as the text box shows it.
    std::string TextBoxText() const;
    // A stored sample line (UTF-8, else single-byte text): backslash-n
    // breaks the line; the rest is glyph text (\XXXX, /name, \\, //).
    void SetTextFromString(const std::string& text);
    void SetTextFromLine(int32_t index);
    // Command 1232: the preview texts edited in the "Load Text" dialog.
    void EditTextLines();
    // Stores the texts (one a line) as the preview-text file of the user's
    // data folder and reads them back; false, with a message, when the file
    // cannot be written.
    bool StoreSampleLines(const std::string& text);
    // Commands 35006 and 35007: the next or previous sample line, wrapping.
    void StepSampleLine(int step);
    // The sample lines of a preview-text file, one a line.
    static std::vector<std::string> ReadSampleLines(const std::filesystem::path& file);
    // The item at the current item's position plus offset gets the glyph; a
    // position outside the items inserts one there. Nothing without caret.
    void ReplaceItem(int32_t glyph, int32_t offset);
    // Text editing at the caret: an item inserted after it, the selected
    // items (else the one after or before the caret) removed, a typed
    // character (CR a line break; one the font lacks beeps and changes
    // nothing). Each answers whether the text changed.
    bool InsertItem(int32_t glyph);
    bool DeleteItems(bool forward);
    bool TypeChar(uint32_t character);
    // The pair around the caret (the table's selected pair).
    void ShowPair(int32_t left, int32_t right);

    // ---- caret and selection ------------------------------------------------------
    // Items selStart+1 to selEnd (positions) are selected; -1 none.
    int32_t GetSelStart() const { return m_selStart; }
    int32_t GetSelEnd() const { return m_selEnd; }
    void SetSelection(int32_t start, int32_t end);
    void ClearSelection();
    void SelectAll();
    // After a caret move in Text mode: the selection follows with shift,
    // else goes.
    void ExtendSelection(int32_t oldCaret, bool shift);
    // Whether the caret may stop at a position, and the range it is kept in.
    bool IsStop(int32_t position) const;
    bool ValidRange(int32_t& first, int32_t& last) const;
    // The caret keys (arrows, Home, End, Page Up and Down); Ctrl with Left
    // or Right outside Text mode steps the current metric instead.
    bool MoveCaret(UINT key, bool shift, bool ctrl);
    // Commands 40551 and 40552: the next or previous stop.
    void StepGlyph(int step);
    // The caret position a view point gives.
    // atLineEnd tells whether it is the end of a wrapped line.
    int32_t CaretPositionAt(CPoint point, bool* atLineEnd = nullptr) const;

    // ---- clipboard and type-ahead -----------------------------------------------------
    // The selected items as text (a CR a line break; glyphs without Unicode
    // value give nothing).
    std::string SelectedText() const;
    // Puts the selected text on the clipboard; false, with a message, when
    // the clipboard did not take it (or there is none).
    bool CopyText();
    void CutText();
    void PasteText();
    // Glyph text at the caret (a selection replaced): UTF-8, else single-byte
    // text; lines end at CR, LF or CR LF, a line break between lines, at most
    // kMaxPastedLine characters of a line and kMaxPastedLines lines (the
    // user is told when more were left out). Answers whether all were taken.
    bool InsertLines(const std::string& text);
    static constexpr size_t kMaxPastedLine = 2047;
    static constexpr size_t kMaxPastedLines = 10000;
    // String-table text telling that lines of a pasted text were left out.
    static constexpr int kStrPasteLinesLeftOut = 59579;
    // A character (below U+FFFF) as UTF-8, the text form of the view.
    static void AppendUtf8(std::string& out, uint32_t character);
    // Writes sample text to the clipboard; tests put their own in its place.
    static std::function<bool(const std::string&)>& TextClipboardWriter();
    // A character typed outside Text mode at a tick (ms): within 1000 ms of
    // the last one it extends the typed text; the glyph found replaces the
    // current item.
    bool TypeAhead(uint32_t character, uint32_t tick);
    const std::string& GetTypeAhead() const { return m_typeAhead; }

    // ---- cursors, hand scrolling, drops ------------------------------------------------
    // Chooses and shows the cursor for a view point and the mouse-key flags;
    // answers its resource (kSampleCursor...).
    int SetCursorFor(int32_t x, int32_t y, UINT flags);
    int GetCursorShown() const { return m_cursorShown; }
    bool IsHandScrolling() const { return m_handScrolling; }
    // Glyphs dragged from a view of the same document inserted at the drop
    // point (Alt: in place of the text); false when refused.
    bool DropGlyphs(CWnd* source, bool replaceAll);
    bool AcceptsDrop(int kind, CWnd* source) const;
    void SetGlyphNameText(const std::string& text, bool refresh);
    void GetGlyphNameText(std::string& out) const;
    const std::string& GetTextBox() const { return m_textBox; }
    const std::vector<SSampleItem>& GetItems() const { return m_items; }
    std::vector<std::string>& SampleLines() { return m_sampleLines; }
    const std::string& GetStoredText() const { return m_storedText; }

    // ---- modes and switches -------------------------------------------------------
    void SetMode(int mode, bool save, bool redraw);
    int GetMode() const { return m_mode; }
    int GetTableMode() const { return m_tableMode; }
    // Passes the table mode (Metrics or Kerning) to the table.
    void SyncTableMode();
    // The pair and metrics table of the same window (may be null).
    class CKerningView* m_pTable = nullptr;
    void ToggleOption(UINT id);
    void LoadSettings();
    void LoadViewState(CFontDocument* document);
    bool m_showSidebearings = true, m_showMetrics = true, m_showBaselines = true, m_showUnderline = true;
    bool m_wrapping = false, m_showHeader = true;
    COLORREF m_background = RGB(255, 255, 255);
    // The widths of the view's four divisions ("HDivWidth" 0 to 3), kept
    // from one window to the next.
    static constexpr int kDivisions = 4;
    static constexpr int32_t kDefaultDivWidth = 100;
    int32_t m_divWidths[kDivisions] = {kDefaultDivWidth, kDefaultDivWidth, kDefaultDivWidth, kDefaultDivWidth};

    // The context menu of the mode at a screen point (none while a text
    // selection or an item drag runs); answers the menu resource shown, 0
    // for none.
    UINT ShowContextMenu(CPoint screen);
    // Command 32972: the background colour from the colour dialog, kept in
    // the options.
    void ChooseBackground();

    // ---- zoom and coordinates -------------------------------------------------------
    void SetZoom(int code, bool relayout);
    int GetZoom() const { return m_zoom; }
    int ZoomFactor() const;
    int32_t ToView(int32_t v) const;
    int32_t ToFont(int32_t v) const;
    // axis 0 horizontal, 1 vertical.
    int32_t FontToView(int32_t v, int axis) const;
    int32_t ViewToFont(int32_t v, int axis) const;
    static int LastZoom();

    // ---- layout, scrolling, painting ----------------------------------------------
    void Layout(CDrawCanvas* canvas, SIZE* size, const RECT* region);
    void Relayout(bool force);
    void UpdateScrollBars();
    bool ScrollBy(int32_t dx, int32_t dy, bool apply);
    void OnScroll(int axis, UINT request, int thumb, bool apply);
    void EnsureCaretVisible();
    void Paint(CDrawCanvas& canvas, const RECT& clip);
    void DrawRuler(CDrawCanvas& canvas, const RECT& strip);
    // The side-bearing marks of every glyph (Text, Metrics and Kerning modes).
    void DrawSidebearings(CDrawCanvas& canvas, const CRect& client);
    static constexpr COLORREF kSidebearingColour = RGB(0, 160, 0);
    // The current item's edges with its advance (Metrics mode) or its
    // kerning (Kerning mode), following the drag snapshot.
    void DrawFeedback(CDrawCanvas& canvas);
    // The text caret: a 1-pixel bar, inverted, in Text mode while the view
    // has the focus.
    void DrawTextCaret(CDrawCanvas& canvas, const CRect& client);
    static constexpr COLORREF kFeedbackColour = RGB(102, 0, 153);
    CPoint GetScroll() const { return CPoint(m_scrollX, m_scrollY); }
    SIZE GetContentSize() const { return SIZE{m_contentW, m_contentH}; }
    int32_t GetAscentOffset() const { return m_ascentOffset; }
    int32_t GetLineHeight() const { return m_lineHeight; }
    int32_t GetMargin() const { return m_margin; }
    int32_t GetCaretLine() const { return m_caretLine; }
    // The caret stands at the end of a wrapped line (drawn after the item
    // before it) rather than at the start of the next line.
    bool IsCaretAtLineEnd() const;
    int32_t GetCaret() const { return m_caret; }
    void SetCaret(int32_t caret);
    // The caret rectangle (view pixels) and, for the current item, its
    // point (pen x, baseline in view pixels) and value (advance in Metrics
    // mode, kerning in Kerning mode); false without a caret.
    bool GetCaretRect(RECT& rect);
    bool GetCaretRect(RECT& rect, POINT& point, int32_t& value);

    // ---- metric and kerning editing ------------------------------------------------
    // Finds the drag handle of the current item under a view point.
    bool HitHandle(int32_t x, int32_t y);
    void BeginItemDrag(CPoint point, UINT flags);
    void DragItem(CPoint point, UINT flags);
    void EndItemDrag(CPoint point);
    // Ctrl+Left/Right outside Text mode: the advance or the kerning by delta.
    void NudgeCurrent(int32_t delta);
    bool OnArrowKey(UINT key);
    // The item (0-based) whose cell holds the view point; -1 for none.
    int32_t ItemAt(CPoint point) const;
    // Makes item (0-based) the current one; -1 leaves the view without caret.
    // Unless quiet, a new current glyph (and in Kerning mode pair) is
    // announced to the document's views.
    void SetCurrentItem(int32_t item, bool quiet = false);
    int32_t GetLeftDelta() const { return m_leftDelta; }
    int32_t GetRightDelta() const { return m_rightDelta; }

    // ---- preview export ----------------------------------------------------------------
    // The sample at 100 % from the unscrolled origin with a 30-pixel border,
    // as a 32-bit picture; null without a font.
    std::unique_ptr<CPixMap> RenderPreview();
    bool ExportPreview(const std::filesystem::path& path, uint32_t typeCode);
    // Command 33001: asks for the file, then exports.
    void ExportPreviewCommand();

    // ---- hot lines -------------------------------------------------------------------
    void RebuildHotLines();
    CHotLinesList& HotLines() { return m_hotLines; }
    // The baseline of the caret's line (font pixels).
    int32_t CaretBaseline() const;
    // The drag snapshot of the current item: the layout draws the item
    // from it until the release commits it.
    void SnapshotCurrent();
    void ClearSnapshot() { m_snap.active = false; }
    const SSampleSnapshot& Snapshot() const { return m_snap; }
    int32_t CurrentItem() const;
    CBmpFont* Font() const;

    // ---- sub-view ----------------------------------------------------------------------
    GlyphIndexEx GetCurrentEntry() override;
    bool GetSelectedCells(BitSet& set) override;
    void OnGlyphChanged(int32_t glyph, int32_t code) override;
    void OnGlyphInserted(int32_t glyph) override;
    void OnGlyphDeleted(int32_t glyph) override;
    void OnGlyphsDeleted(const GlyphIndexesArray& list) override;
    void OnGlyphsRenumbered(const GlyphIndexesArray& table) override;
    void OnDepthChanged() override;
    void OnFontClosing() override;
    void OnFlush() override;
    void OnFontInfoChanged() override;
    // Sets the Metrics window's caption (not a font window's).
    void SetWindowTitle(const std::string& text) override;

    // Header strip above the view.
    CWnd* m_pHeader = nullptr;
    // Bottom bar told of mode changes (may be null).
    class CDlgFontSampleBottom* m_pBottomBar = nullptr;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    bool OnCmdMsg(UINT id, int code, CCmdUI* ui) override;
    // The view's own commands and their enabling; false for others.
    bool RunCommand(UINT id);
    bool UpdateCommand(CCmdUI& ui);

private:
    void OnPaintMessage();
    void DrawGlyph(CDrawCanvas& canvas, int32_t glyph, const RECT& ink, int32_t left, int32_t top);
    // The items of one line of glyph text, and of lines with a line break
    // between each two.
    void ParseLine(const std::u16string& line, std::vector<SSampleItem>& out) const;
    void ParseLines(const std::vector<std::u16string>& lines, std::vector<SSampleItem>& out) const;
    void ApplySelectionFlags();
    // Mouse in Text mode (caret and selection), hand scrolling, the drag
    // protocol's messages; true when taken.
    bool OnTextMouse(UINT message, WPARAM wParam, LPARAM lParam);
    bool OnHandScroll(UINT message, WPARAM wParam, LPARAM lParam);
    bool OnDragMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);
    void OnDoubleClick(CPoint point, UINT flags);
    void UpdateCursorAtPointer();
    // Where a context menu opened from the keyboard goes (screen).
    CPoint CaretMenuPoint();
    int32_t PositionOnLine(int32_t line, int32_t x, bool* atLineEnd = nullptr) const;
    void RepaintAll();

    std::vector<SSampleItem> m_items;
    std::vector<std::string> m_sampleLines;
    std::string m_storedText;
    std::string m_textBox;
    CHotLinesList m_hotLines;
    int32_t m_caret = -1;
    int32_t m_caretLine = 0;
    bool m_caretAtLineEnd = false;
    int m_zoom = 5;
    int m_mode = 0;
    int m_tableMode = 0;
    int32_t m_scrollX = 0, m_scrollY = 0;
    int32_t m_contentW = 0, m_contentH = 0;
    int32_t m_ascentOffset = 0, m_lineHeight = 0, m_margin = 0;
    int32_t m_lineStep[2] = {1, 1};
    int32_t m_pageStep[2] = {10, 10};
    bool m_barShown[2] = {false, false};
    SSampleSnapshot m_snap;
    // Drag state: the last font point, the press point, which handle.
    CPoint m_lastFontPoint{0, 0}, m_pressPoint{0, 0};
    bool m_thresholdPending = false, m_itemPressed = false;
    bool m_dragAdvance = false, m_dragLeftEdge = false, m_dragRightEdge = false, m_dragBaseline = false;
    int32_t m_leftDelta = 0, m_rightDelta = 0;
    bool OnItemMouse(UINT message, WPARAM wParam, LPARAM lParam);
    bool StartsLine(int32_t item) const;
    // Auto Kerning and Remove Kerning over the sample's glyphs.
    void RunKerningCommand(UINT id);
    bool m_layingOut = false;
    int32_t m_selStart = -1, m_selEnd = -1;
    bool m_selecting = false;
    std::string m_typeAhead;
    uint32_t m_typeAheadTick = 0;
    int m_cursorShown = 0;
    bool m_handScrolling = false;
    CPoint m_handPoint{0, 0};
    bool m_dropping = false;
    CWnd* m_dropSource = nullptr;
};

// The header strip: draws through the view's ruler.
class CFSVHeader : public CWnd
{
public:
    CFontSampleView* m_pView = nullptr;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};
