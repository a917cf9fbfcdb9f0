#include "ui/windows/CFontSubWindow.h"

#include "core/Errors.h"
#include "fontdoc/CFontDocument.h"
#include "ui/windows/CFontSubView.h"

CFontSubWindow::CFontSubWindow() = default;

CFontSubWindow::~CFontSubWindow()
{
    Detach();
    if (m_pOwnedView && m_pOwnedView->GetSubWindow() == this)
        m_pOwnedView->SetSubWindow(nullptr);
}

void CFontSubWindow::Detach()
{
    if (!m_pDocument)
        return;
    m_pDocument->DetachListener(this);
    DetachListener(m_pDocument);
}

bool CFontSubWindow::OnDocumentAttached() { return true; }
void CFontSubWindow::OnSubWindowHook(intptr_t) {}

bool CFontSubWindow::GetSelectedCells(BitSet& set)
{
    return m_pOwnedView ? m_pOwnedView->GetSelectedCells(set) : false;
}

void CFontSubWindow::OnGlyphsRenumbered(const GlyphIndexesArray&) {}
void CFontSubWindow::OnGlyphChanged(int32_t, int32_t) {}
void CFontSubWindow::OnGlyphInserted(int32_t) {}
void CFontSubWindow::OnGlyphDeleted(int32_t) {}

void CFontSubWindow::OnGlyphsDeleted(const GlyphIndexesArray& list)
{
    for (int32_t i = list.GetCount() - 1; i >= 0; --i)
        OnGlyphDeleted(list.GetAt(i));
}

void CFontSubWindow::OnDepthChanged() {}
void CFontSubWindow::OnFontClosing() {}

void CFontSubWindow::ReleaseDocument()
{
    // The document is going: its links go with it.
    Detach();
    m_pDocument = nullptr;
    m_pIndex = nullptr;
    if (m_pOwnedView)
        m_pOwnedView->ForgetDocument();
}

void CFontSubWindow::OnFontInfoChanged() {}
void CFontSubWindow::OnFlush() {}
void CFontSubWindow::OnShHd(void*) {}
void CFontSubWindow::OnCurrentGlyphChanged(const SCurrentGlyphMsg&) {}
void CFontSubWindow::OnKerningPairAdded(int32_t, int32_t, int32_t) {}
void CFontSubWindow::OnKerningPairRemoved(int32_t, int32_t) {}
void CFontSubWindow::OnKerningPairChanged(int32_t, int32_t, int32_t) {}
void CFontSubWindow::OnCurrentKerningPairChanged(int32_t, int32_t) {}
void CFontSubWindow::OnViewCurrentGlyph(CFontSubView*) {}

void CFontSubWindow::AttachDocument()
{
    if (!m_pDocument)
        throw int32_t(kErrAssert);
    m_pIndex = &m_pDocument->GetIndex();
    m_pDocument->AttachListener(this);
    AttachListener(m_pDocument);
    if (!m_pOwnedView)
        throw int32_t(kErrAssert);
    m_pOwnedView->SetSubWindow(this);
    m_pOwnedView->SetDocument(m_pDocument);
    OnDocumentAttached();
}

void CFontSubWindow::SetTitle(const std::string& text)
{
    if (m_pOwnedView)
        m_pOwnedView->SetWindowTitle(text);
}

void CFontSubWindow::ListenToMessage(int32_t message, void* parameter)
{
    StListeningStopper stopper(this);
    switch (message)
    {
    case kMsgGlyphsRenumbered:
        if (parameter)
            OnGlyphsRenumbered(*static_cast<const GlyphIndexesArray*>(parameter));
        break;
    case kMsgGlyphChanged:
        if (parameter)
        {
            const auto* m = static_cast<const SGlyphChangedMsg*>(parameter);
            OnGlyphChanged(m->glyph, int32_t(uint16_t(m->code)));
        }
        break;
    case kMsgGlyphInserted:
        if (parameter)
            OnGlyphInserted(*static_cast<const int32_t*>(parameter));
        break;
    case kMsgGlyphDeleted:
        if (parameter)
            OnGlyphDeleted(*static_cast<const int32_t*>(parameter));
        break;
    case kMsgGlyphsDeleted:
        if (parameter)
            OnGlyphsDeleted(*static_cast<const GlyphIndexesArray*>(parameter));
        break;
    case kMsgDepthChanged: OnDepthChanged(); break;
    case kMsgFontClosing: OnFontClosing(); break;
    case kMsgFontInfoChanged: OnFontInfoChanged(); break;
    case kMsgFlush: OnFlush(); break;
    case kMsgCurrentGlyphChanged:
        if (parameter)
            OnCurrentGlyphChanged(*static_cast<const SCurrentGlyphMsg*>(parameter));
        break;
    case kMsgKernPairAdded:
        if (parameter)
        {
            const auto* k = static_cast<const SKernPairMsg*>(parameter);
            OnKerningPairAdded(k->left, k->right, k->value);
        }
        break;
    case kMsgKernPairRemoved:
        if (parameter)
        {
            const auto* k = static_cast<const SKernPairMsg*>(parameter);
            OnKerningPairRemoved(k->left, k->right);
        }
        break;
    case kMsgKernPairChanged:
        if (parameter)
        {
            const auto* k = static_cast<const SKernPairMsg*>(parameter);
            OnKerningPairChanged(k->left, k->right, k->value);
        }
        break;
    case kMsgCurrentKernPairChanged:
        if (parameter)
        {
            const auto* k = static_cast<const SKernPairMsg*>(parameter);
            OnCurrentKerningPairChanged(k->left, k->right);
        }
        break;
    case kMsgShowHide: OnShHd(parameter); break;
    case kMsgReleaseDocument: ReleaseDocument(); break;
    case kMsgBroadcasterDied:
        // The document went without 'FtKl': forget it rather than keep a
        // dangling pointer.
        if (m_pDocument && parameter == static_cast<LBroadcaster*>(m_pDocument))
        {
            m_pDocument = nullptr;
            m_pIndex = nullptr;
        }
        break;
    default: break;
    }
}
