#pragma once
// CGlyphView: one glyph of a font document edited pixel by pixel. The
// glyph's bitmap, origin and advance width are loaded into the view's image;
// committed edits are stored back into the font with the document's undo.
// The view follows renumbering, insertion and deletion of glyphs.
#include <cstdint>
#include <string>

#include "editing/view/CEditableZoomView.h"
#include "ui/windows/CFontSubView.h"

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

    // CEditableZoomView
    void CommitImage() override { StoreGlyph(); }
    void InitView() override;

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

    // Show flags.
    int32_t m_showGlyphMetrics = 1;
    int32_t m_showBaseline = 1;
    int32_t m_showFontBBox = 0;
    int32_t m_showFontMetrics = 1;
    int32_t m_showTemplateBBox = 0;
    int32_t m_showOutline = 0;

protected:
    // Editing state reset, no glyph, empty view.
    void DropGlyph();

    int32_t m_advancePos = 0;
    int32_t m_currentGlyph = -1;
    int32_t m_currentCode = 0;
    std::string m_name;
};
