/*
 * Hosts a CGlyphView in a font sub-window and keeps the window caption in step with the glyph it
 * shows. The view holds the glyph number, so the caption is rebuilt from the view and the
 * document's font after each change reported here. AttachDocument insists on a glyph view, while
 * the other methods also cope with having none.
 */
#include "fontviews/CGlyphViewWindow.h"

#include "bmpfont/CBmpFont.h"
#include "bmpfont/CGlyph.h"
#include "core/Errors.h"
#include "editing/zoom/CZoomScroller.h"
#include "fontdoc/CFontDocument.h"
#include "fontviews/CGlyphView.h"

CGlyphViewWindow::CGlyphViewWindow() = default;
CGlyphViewWindow::~CGlyphViewWindow() = default;

// Null when there is no owned view or it is of another type, so callers test the result.
CGlyphView* CGlyphViewWindow::GetGlyphView() const { return dynamic_cast<CGlyphView*>(m_pOwnedView); }

void CGlyphViewWindow::ShowGlyph(int32_t glyph) { SetGlyph(glyph, 0, 0); }

void CGlyphViewWindow::OnSubWindowHook(intptr_t glyph) { ShowGlyph(static_cast<int32_t>(glyph)); }

void CGlyphViewWindow::SetGlyph(int32_t glyph, int32_t code, int fit)
{
    CGlyphView* view = GetGlyphView();
    if (!view)
        return;
    view->SetGlyph(glyph, code, false);
    // Must follow the view's SetGlyph, because the caption reads the glyph number back from the
    // view.
    UpdateGlyphCaption();
    if (fit)
        if (CZoomScroller* scroller = view->GetScroller())
            scroller->FitToWindow();
    if (IsWindow())
        RedrawWindow(nullptr, nullptr, RDW_UPDATENOW | RDW_ERASE | RDW_INVALIDATE);
}

std::string CGlyphViewWindow::MakeGlyphCaption()
{
    CGlyphView* view = GetGlyphView();
    CBmpFont* font = m_pDocument ? m_pDocument->GetFont() : nullptr;
    const int32_t number = view ? view->GetGlyphNumber() : -1;
    CGlyph* glyph = font && number >= 0 && number < font->GetGlyphCount() ? font->GetGlyph(number) : nullptr;
    // A glyph is found only through the document's font, so past this test m_pDocument is known to
    // be set.
    if (!glyph)
        return "Glyph";
    std::string text = glyph->GetName();
    const std::string codes = glyph->GetUnicodesText();
    // For a glyph named A with codes text X in document D the caption is "Glyph - A (X) from D";
    // without codes the brackets are left out.
    if (!codes.empty())
        text += " (" + codes + ")";
    std::string name;
    m_pDocument->GetDocumentName(name);
    return "Glyph - " + text + " from " + name;
}

void CGlyphViewWindow::UpdateGlyphCaption()
{
    const std::string caption = MakeGlyphCaption();
    // Kept even while there is no window to show it.
    m_caption = caption;
    if (IsWindow())
        SetWindowText(caption);
}

void CGlyphViewWindow::OnGlyphChanged(int32_t glyph, int32_t)
{
    CGlyphView* view = GetGlyphView();
    // A glyph number of -1 refreshes the caption whichever glyph is shown.
    if (glyph == -1 || (view && glyph == view->GetGlyphNumber()))
        UpdateGlyphCaption();
}

void CGlyphViewWindow::OnFontClosing() {}
void CGlyphViewWindow::OnFontInfoChanged() {}

void CGlyphViewWindow::OnViewCurrentGlyph(CFontSubView* view)
{
    // Reports from views other than the window's own are ignored.
    if (view && view == m_pOwnedView)
        UpdateGlyphCaption();
}

void CGlyphViewWindow::AttachDocument()
{
    CFontSubWindow::AttachDocument();
    // The check runs after the base class has attached. The error is thrown as a plain int32_t, so
    // a handler must catch that type.
    if (!GetGlyphView())
        throw int32_t(kErrAssert);
}

GlyphIndexEx CGlyphViewWindow::GetCurrentGlyph()
{
    CGlyphView* view = GetGlyphView();
    GlyphIndexEx entry;
    if (view)
        entry = view->GetCurrentEntry();
    return entry;
}

int CGlyphViewWindow::ShowsGlyphs() { return 1; }

void CGlyphViewWindow::SetGlyphCursor() { ::SetCursor(::LoadCursor(nullptr, IDC_ARROW)); }
