/*
 * Ties a frame window to one font document and one owned sub-view. SetDocument and SetOwnedView
 * only store pointers; AttachDocument needs both and then links frame and document as listeners of
 * each other and hands the document to the view. Document messages arrive in ListenToMessage,
 * which tries the handler dispatch first and deals with the document's release or death itself.
 */
#include "ui/windows/CFontSubWindow.h"

#include <QAction>
#include <QKeySequence>
#include <QWidget>

#include "core/Errors.h"
#include "fontdoc/CFontDocument.h"
#include "ui/windows/CFontSubView.h"

CFontSubWindow::CFontSubWindow() = default;

CFontSubWindow::~CFontSubWindow()
{
    Detach();
    // The view's back pointer is cleared only while it still names this frame, so a view already
    // given to another frame keeps its link.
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




void CFontSubWindow::ReleaseDocument()
{
    // The document is going: its links go with it.
    Detach();
    // Detach reads m_pDocument, so the pointers are cleared only after it.
    m_pDocument = nullptr;
    m_pIndex = nullptr;
    if (m_pOwnedView)
        m_pOwnedView->ForgetDocument();
}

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
    // The view learns its frame before the document, so whatever SetDocument sets off can already
    // reach the frame.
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
    if (DispatchFontDocMessage(message, parameter))
        return;
    switch (message)
    {
    case kMsgReleaseDocument: ReleaseDocument(); break;
    // The parameter is compared as an LBroadcaster pointer, because that base may lie at a
    // different address than the document object.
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

void CFontSubWindow::LoadToolKeys(const SToolKey* keys)
{
    QWidget* window = GetSafeHwnd();
    if (!window || !keys)
        return;
    for (const SToolKey* k = keys; k->key; ++k)
    {
        QAction* action = MakeAction(k->command, QString(), window);
        action->setShortcut(QKeySequence(QString(QChar(k->key))));
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        window->addAction(action);
    }
}
