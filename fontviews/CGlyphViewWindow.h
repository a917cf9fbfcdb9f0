#pragma once
// CGlyphViewWindow: the frame of a glyph window. Its one view is a glyph
// view; the caption tells which glyph of which font it shows.
#include <cstdint>
#include <string>

#include "ui/windows/CFontSubWindow.h"

class CGlyphView;

class CGlyphViewWindow : public CFontSubWindow
{
public:
    CGlyphViewWindow();
    ~CGlyphViewWindow() override;

    // Shows another glyph (code 0, no fit).
    void ShowGlyph(int32_t glyph);
    // The view shows the glyph; the caption follows; with fit the view is
    // fitted to the window. The window is redrawn at once.
    virtual void SetGlyph(int32_t glyph, int32_t code, int fit);
    // "Glyph - <name> (<code points>) from <document>", or "Glyph".
    void UpdateGlyphCaption();
    std::string MakeGlyphCaption();

    CGlyphView* GetGlyphView() const;

    // CFontSubWindow
    void OnSubWindowHook(intptr_t glyph) override;
    void OnGlyphChanged(int32_t glyph, int32_t code) override;
    void OnFontClosing() override;
    void OnFontInfoChanged() override;
    void OnViewCurrentGlyph(CFontSubView* view) override;
    // Throws 'asrt' when the owned view is not a glyph view.
    void AttachDocument() override;

    // ---- virtual operations added here ----
    // {glyph, code} of the view.
    virtual GlyphIndexEx GetCurrentGlyph();
    // Whether the window shows glyphs (always).
    virtual int ShowsGlyphs();
    virtual void SetGlyphCursor();
};
