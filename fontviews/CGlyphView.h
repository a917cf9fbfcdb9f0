#pragma once
// CGlyphView: one glyph of a font document edited pixel by pixel. The
// glyph's bitmap, origin and advance width are loaded into the view's image;
// committed edits are stored back into the font with the document's undo.
// The view follows renumbering, insertion and deletion of glyphs, draws the
// glyph and font metrics as draggable lines and the font and template boxes.
#include <cstdint>
#include <string>

#include "editing/view/CEditableZoomView.h"
#include "ui/windows/CFontSubView.h"

class CBmpFont;
class CGlyphMetricsHotLinesGroup;
class CGlyphBaselineHotLinesGroup;
class CFontMetricsHotLinesGroup;

// Display commands of the glyph views.
constexpr UINT kCmdShowGrid = 32959;
constexpr UINT kCmdShowOutline = 32960;
constexpr UINT kCmdShowGlyphMetrics = 32961;
constexpr UINT kCmdShowFontMetrics = 32962;
constexpr UINT kCmdShowBaseline = 32963;
constexpr UINT kCmdShowFontBBox = 32964;
constexpr UINT kCmdShowTemplateBBox = 32965;
// Other commands of the glyph views.
constexpr UINT kCmdMetricsTool = 3347;
constexpr UINT kCmdGlyphProperties = 3410;
constexpr UINT kCmdNextGlyph = 40551;
constexpr UINT kCmdPreviousGlyph = 40552;
constexpr UINT kCmdOpenFontWindow = 33026;
// Context menu of the glyph views.
constexpr int kGlyphContextMenu = 317;
// The side of the template bounding box, in pixels.
constexpr int32_t kTemplateBoxSize = 24;
// Strength of the box tints, percent.
constexpr int32_t kBoxTintPercent = 10;

class CGlyphView : public CEditableZoomView, public CFontSubView
{
public:
    CGlyphView();
    ~CGlyphView() override;

    // Shows a glyph (reloads it when force is set or the glyph differs).
    void SetGlyph(int32_t glyph, int32_t code, bool force);
    virtual void LoadGlyph();
    virtual void StoreGlyph();
    virtual void RedrawGlyphImage();

    int32_t GetGlyphNumber() const { return m_currentGlyph; }
    int32_t GetGlyphCode() const { return m_currentCode; }
    int32_t GetAdvancePosition() const { return m_advancePos; }
    void SetAdvancePosition(int32_t x) { m_advancePos = x; }
    PixPoint GetGlyphOrigin() const { return GetRulerOrigin(); }
    const std::string& GetItemName() const { return m_name; }
    // The font of the document (null without one).
    CBmpFont* GetGlyphFont() const;

    // Moves the glyph origin by (dx, dy) image pixels; with withOutline the
    // outline keeps its place over the pixels.
    void ShiftOrigin(int32_t dx, int32_t dy, bool withOutline);
    // Whether the font or the template bounding box is shown.
    int ShowsBoundingBox() const { return m_showFontBBox || m_showTemplateBBox; }
    // Where a pasted picture of pastedRect's size goes ("Pasting" "Position").
    void GetPastePosition(const PixRect& pastedRect, PixPoint& out);
    // The relative-offset clipboard record: written while copying (the
    // clipboard is open); read when pasting (answers whether it was there).
    void WriteRelativeOffset();
    bool ReadRelativeOffset(PixPoint& out);
    // The context menu at a client point (the menu manager shows menu 317).
    virtual void ShowContextMenu(CPoint point);
    // The metrics tool of the view (3347; null for other ids).
    CStEditTool* CreateViewTool(int32_t id);

    // ---- CZoomView ----
    void ReadBackgroundSettings() override;
    void OnUpdateBackgroundCommand(CCmdUI* cmdUI) override;
    int OnBackgroundCommand(UINT id) override;
    void ReloadImage() override { LoadGlyph(); }
    int ShowsOutline() override { return m_showOutline; }
    int SupportsOutline() override { return 1; }
    int ShowsHotLines() override { return m_showGlyphMetrics || m_showBaseline || m_showFontMetrics; }
    int IsYAxisUp() override { return 1; }
    void WriteState(LStream& stream) override;
    void ReadState(LStream& stream) override;
    HBITMAP DrawImageOverlay(CDrawCanvas& canvas, const CRect& clip, const CRect& viewRect, const PixRect& imageRect,
                             HBITMAP bitmap) override;
    void GetOutlineColor(uint8_t rgb[3]) override;
    int GetOutlineStyle() override;
    using CZoomView::OnContextMenu;
    void OnContextMenu(int32_t x, int32_t y) override { ShowContextMenu(CPoint(x, y)); }

    // ---- CEditableZoomView ----
    void CommitImage() override { StoreGlyph(); }
    void InitView() override;
    void AdjustPastePosition(PixRect& rect, PixPoint& point) override { GetPastePosition(rect, point); }
    CStEditTool* CreateCustomTool(int32_t id) override;
    void OnBeforeCopy() override { WriteRelativeOffset(); }
    bool IsPastePointFixed(const PixPoint& point) override;

    // CFontSubView
    void SetWindowTitle(const std::string& text) override;
    void SetCurrentGlyph(int32_t glyph, int32_t code) override;
    void OnGlyphsRenumbered(const GlyphIndexesArray& table) override;
    void OnGlyphChanged(int32_t glyph, int32_t code) override;
    void OnGlyphInserted(int32_t glyph) override;
    void OnGlyphDeleted(int32_t glyph) override;
    void OnGlyphsDeleted(const GlyphIndexesArray& list) override;
    void OnDepthChanged() override;
    void OnFontClosing() override;
    void OnFlush() override;
    bool GetSelectedCells(BitSet& set) override;
    GlyphIndexEx GetCurrentEntry() override;

    // Font-document messages go to the sub-view, the rest to the editable view.
    void ListenToMessage(int32_t message, void* parameter) override;

    // ---- message handlers ----
    BOOL OnEraseBkgnd(CDC* dc);
    void OnSetFocus(CWnd* oldWindow);
    void OnViewCommandRange(UINT id) { OnBackgroundCommand(id); }
    void OnMetricsTool();
    void OnUpdateMetricsTool(CCmdUI* cmdUI);
    void OnProperties() { OnGlyphProperties(); }
    void OnUpdateProperties(CCmdUI* cmdUI);
    void OnNextGlyph() { GoToNextGlyph(); }
    void OnUpdateNextGlyph(CCmdUI* cmdUI) { UpdateGoToNextGlyph(cmdUI); }
    void OnPreviousGlyph() { GoToPreviousGlyph(); }
    void OnUpdatePreviousGlyph(CCmdUI* cmdUI) { UpdateGoToPreviousGlyph(cmdUI); }
    void OnOpenFontWindow();
    void OnUpdateOpenFontWindow(CCmdUI* cmdUI);

    // Show flags.
    int32_t m_showGlyphMetrics = 1;
    int32_t m_showBaseline = 1;
    int32_t m_showFontBBox = 0;
    int32_t m_showFontMetrics = 1;
    int32_t m_showTemplateBBox = 0;
    int32_t m_showOutline = 0;

    // The number of context menus asked for (the menu itself belongs to the
    // toolbar kit's manager).
    int32_t m_contextMenuRequests = 0;

    DECLARE_MESSAGE_MAP()

protected:
    // Editing state reset, no glyph, empty view.
    void DropGlyph();
    // Shows no glyph any more, and tells the document that it left the
    // glyph it showed (a glyph made only to be opened may go again).
    void ReleaseShownGlyph();
    // The show flag of a display command (null for other ids).
    int32_t* ShowFlagOf(UINT id);

    int32_t m_advancePos = 0;
    int32_t m_currentGlyph = -1;
    int32_t m_currentCode = 0;
    std::string m_name;
    CGlyphMetricsHotLinesGroup* m_glyphMetricsLines = nullptr;
    CGlyphBaselineHotLinesGroup* m_baselineLines = nullptr;
    CFontMetricsHotLinesGroup* m_fontMetricsLines = nullptr;
};
