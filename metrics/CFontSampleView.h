#pragma once
// The sample view of the metrics window: a sample text set in the font of one
// font document, in four modes (preview, text, metrics, kerning), zoomed and
// scrolled, with the font's vertical metrics as draggable lines.
#include <cstdint>
#include <string>
#include <vector>

#include "editing/zoom/CHotLine.h"
#include "platform/CWnd.h"
#include "platform/PlatformTypes.h"
#include "ui/windows/CDragWnd.h"
#include "ui/windows/CFontCellChartSubView.h"

class CDrawCanvas;
class CBmpFont;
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
constexpr UINT ID_SAMPLE_WRAPPING = 32973;
constexpr UINT ID_SAMPLE_UNDERLINE = 33013;
constexpr UINT ID_SAMPLE_HEADER = 33015;
constexpr UINT ID_SAMPLE_MODE_PREVIEW = 33711;
constexpr UINT ID_SAMPLE_MODE_KERNING = 33714;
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
    // A stored sample line: backslash-n breaks the line; other characters are
    // looked up by their Unicode value.
    void SetTextFromString(const std::string& text);
    void SetTextFromLine(int32_t index);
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
    void ToggleOption(UINT id);
    void LoadSettings();
    void LoadViewState(CFontDocument* document);
    bool m_showSidebearings = true, m_showMetrics = true, m_showBaselines = true, m_showUnderline = true;
    bool m_wrapping = false, m_showHeader = true;
    COLORREF m_background = RGB(255, 255, 255);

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
    CPoint GetScroll() const { return CPoint(m_scrollX, m_scrollY); }
    SIZE GetContentSize() const { return SIZE{m_contentW, m_contentH}; }
    int32_t GetAscentOffset() const { return m_ascentOffset; }
    int32_t GetLineHeight() const { return m_lineHeight; }
    int32_t GetMargin() const { return m_margin; }
    int32_t GetCaretLine() const { return m_caretLine; }
    int32_t GetCaret() const { return m_caret; }
    void SetCaret(int32_t caret);
    // The caret rectangle (view pixels); false without a caret.
    bool GetCaretRect(RECT& rect);

    // ---- hot lines -------------------------------------------------------------------
    void RebuildHotLines();
    CHotLinesList& HotLines() { return m_hotLines; }
    // The baseline of the caret's line (font pixels).
    int32_t CaretBaseline() const;
    void SnapshotCurrent() { m_snapshot = true; }
    void ClearSnapshot() { m_snapshot = false; }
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

    // Header strip above the view.
    CWnd* m_pHeader = nullptr;
    // Bottom bar told of mode changes (may be null).
    class CDlgFontSampleBottom* m_pBottomBar = nullptr;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    bool OnCommand(UINT id) override;

private:
    void OnPaintMessage();
    void DrawGlyph(CDrawCanvas& canvas, int32_t glyph, const RECT& ink, int32_t left, int32_t top);
    void ParseInto(const std::string& text);
    void RepaintAll();

    std::vector<SSampleItem> m_items;
    std::vector<std::string> m_sampleLines;
    std::string m_storedText;
    std::string m_textBox;
    CHotLinesList m_hotLines;
    int32_t m_caret = -1;
    int32_t m_caretLine = 0;
    int m_zoom = 5;
    int m_mode = 0;
    int m_tableMode = 0;
    int32_t m_scrollX = 0, m_scrollY = 0;
    int32_t m_contentW = 0, m_contentH = 0;
    int32_t m_ascentOffset = 0, m_lineHeight = 0, m_margin = 0;
    int32_t m_lineStep[2] = {1, 1};
    int32_t m_pageStep[2] = {10, 10};
    bool m_barShown[2] = {false, false};
    bool m_snapshot = false;
    bool m_layingOut = false;
};

// The header strip: draws through the view's ruler.
class CFSVHeader : public CWnd
{
public:
    CFontSampleView* m_pView = nullptr;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};
