#include "fontviews/CGlyphView.h"

#include <algorithm>

#include "bmpfont/CBmpFont.h"
#include "bmpfont/CFontDimensions.h"
#include "bmpfont/CGlyph.h"
#include "fontdoc/CFontDocument.h"
#include "fontdoc/CFontIndex.h"
#include "pixmap/CPixMap.h"

namespace
{
// Defaults of the editor's fit options (percent of the pixel size).
constexpr int32_t kFitAscender = 85;
constexpr int32_t kFitDescender = -25;

} // namespace

CGlyphView::CGlyphView() : CFontSubView(nullptr) { SetOwnerWindow(this); }

CGlyphView::~CGlyphView()
{
    m_name.clear();
    SetDocument(nullptr);
}

void CGlyphView::ListenToMessage(int32_t message, void* parameter)
{
    if (IsFontDocumentMessage(message))
        CFontSubView::ListenToMessage(message, parameter);
    else
        CEditableZoomView::ListenToMessage(message, parameter);
}

void CGlyphView::SetGlyph(int32_t glyph, int32_t code, bool force)
{
    if (!force && glyph == m_currentGlyph)
        return;
    ResetEditState();
    m_currentGlyph = glyph;
    m_currentCode = code;
    LoadGlyph();
}

void CGlyphView::LoadGlyph()
{
    CBmpFont* font = m_pDocument ? m_pDocument->GetFont() : nullptr;
    if (m_currentGlyph != -1 && (!font || m_currentGlyph < 0 || m_currentGlyph >= font->GetGlyphCount())) {
        m_currentGlyph = -1;
        m_currentCode = 0;
    }
    CGlyph* glyph = m_currentGlyph >= 0 && font ? font->GetGlyph(m_currentGlyph) : nullptr;
    if (!glyph) {
        m_currentGlyph = -1;
        if (m_image)
            m_image->Clear();
        InvalidateClient(1);
        return;
    }
    const SCellGeometry cell = font->ComputeCellRect(glyph, false, 0, 0);
    m_advancePos = cell.originX + glyph->GetAdvance();
    const int depth = font->GetDepth();
    if (m_image && m_image->Depth() == depth) {
        // Same colour model: the glyph is drawn into the image we have.
        ResizeImage(PixRect{0, 0, cell.width, cell.height}, cell.originX, cell.originY, 0, 0);
        m_image->Clear();
        font->RenderGlyphAt(m_currentGlyph, cell.originX, cell.originY, *m_image);
        SetImageDirty(0);
    } else {
        if (m_image)
            m_image->Clear();
        CreateImage(cell.width, cell.height, cell.originX, cell.originY, depth, font->GetPixColorTable(), 0);
        font->RenderGlyphAt(m_currentGlyph, cell.originX, cell.originY, *m_image);
        SetImageDirty(0);
    }
    m_name = glyph->GetName();
    if (IsWindow()) {
        const int32_t p = font->GetDimensions().GetPixelSize(true);
        const PixPoint centre{cell.originX + glyph->GetAdvance() / 2,
                              cell.originY - (kFitAscender * p / 100 + kFitDescender * p / 100) / 2};
        ScrollToImagePoint(centre, nullptr);
    }
    InvalidateClient(1);
}

void CGlyphView::StoreGlyph()
{
    if (m_currentGlyph == -1 || !m_pDocument || !m_image)
        return;
    CBmpFont* font = m_pDocument->GetFont();
    if (!font || m_currentGlyph >= font->GetGlyphCount())
        return;
    m_pDocument->SaveGlyphUndo(m_currentGlyph);
    const PixPoint origin = GetRulerOrigin();
    font->StoreGlyphBitmap(*m_image, origin.x, origin.y, m_currentGlyph, m_advancePos);
    SGlyphChangedMsg change;
    change.glyph = m_currentGlyph;
    change.code = static_cast<int16_t>(m_currentCode);
    NotifyGlyphChanged(change);
    m_pDocument->SetModified(true);
    m_pDocument->UpdateTitle();
    InvalidateClient(1);
}

void CGlyphView::RedrawGlyphImage()
{
    if (!m_image)
        return;
    m_image->Clear();
    CBmpFont* font = m_pDocument ? m_pDocument->GetFont() : nullptr;
    if (font && m_currentGlyph >= 0) {
        const PixPoint origin = GetRulerOrigin();
        font->RenderGlyphAt(m_currentGlyph, origin.x, origin.y, *m_image);
    }
    InvalidateClient(1);
}

void CGlyphView::DropGlyph()
{
    ResetEditState();
    m_currentGlyph = -1;
    m_currentCode = 0;
    LoadGlyph();
}

void CGlyphView::InitView()
{
    CEditableZoomView::InitView();
    if (m_currentGlyph != -1)
        DropGlyph();
}

void CGlyphView::SetWindowTitle(const std::string& text)
{
    CWnd* parent = GetParent();
    CWnd* frame = parent ? parent->GetParent() : nullptr;
    if (frame)
        frame->SetWindowText(text.c_str());
}

void CGlyphView::SetCurrentGlyph(int32_t glyph, int32_t code)
{
    SetGlyph(glyph, code, false);
    CFontSubView::SetCurrentGlyph(glyph, code);
}

void CGlyphView::OnGlyphsRenumbered(const GlyphIndexesArray& table)
{
    if (m_currentGlyph < 0)
        return;
    if (m_currentGlyph < table.GetCount())
        m_currentGlyph = table[m_currentGlyph];
    else
        m_currentGlyph = -1;
    m_currentCode = 0;
}

void CGlyphView::OnGlyphChanged(int32_t glyph, int32_t)
{
    if (glyph != -1 && glyph != m_currentGlyph)
        return;
    if (m_currentGlyph == -1)
        InvalidateClient(1);
    else
        SetGlyph(m_currentGlyph, m_currentCode, true);
}

void CGlyphView::OnGlyphInserted(int32_t glyph)
{
    if (m_currentGlyph >= 0 && m_currentGlyph >= glyph)
        ++m_currentGlyph;
}

void CGlyphView::OnGlyphDeleted(int32_t glyph)
{
    if (m_currentGlyph < 0)
        return;
    if (glyph == m_currentGlyph)
        DropGlyph();
    else if (glyph < m_currentGlyph)
        --m_currentGlyph;
}

void CGlyphView::OnGlyphsDeleted(const GlyphIndexesArray& list)
{
    if (m_currentGlyph < 0)
        return;
    int32_t below = 0;
    for (int32_t i = 0; i < list.GetCount(); ++i) {
        if (list[i] == m_currentGlyph) {
            DropGlyph();
            return;
        }
        if (list[i] < m_currentGlyph)
            ++below;
    }
    m_currentGlyph -= below;
}

void CGlyphView::OnDepthChanged()
{
    SetImageDirty(0);
    ResetEditState();
    if (m_image)
        ReleaseImage();
    LoadGlyph();
}

void CGlyphView::OnFontClosing()
{
    if (m_currentGlyph != -1)
        DropGlyph();
}

void CGlyphView::OnFlush()
{
    // Pending pixels go to the font now.
    OnDeferredUpdate();
}

bool CGlyphView::GetSelectedCells(BitSet& set)
{
    if (!m_pDocument)
        return false;
    set.ClearAll();
    bool any = false;
    if (m_currentGlyph < 0)
        return false;
    CFontIndex& index = m_pDocument->GetIndex();
    for (int32_t cell = index.FindGlyph(m_currentGlyph); cell >= 0; cell = index.FindGlyphFrom(m_currentGlyph, cell)) {
        set.SetBit(cell);
        any = true;
    }
    return any;
}

GlyphIndexEx CGlyphView::GetCurrentEntry()
{
    GlyphIndexEx entry;
    entry.glyph = m_currentGlyph;
    entry.slot = static_cast<uint16_t>(m_currentCode);
    return entry;
}
