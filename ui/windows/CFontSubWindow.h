#pragma once
// CFontSubWindow: the MDI child frame base of the windows that show a font
// document. It holds the document and one owned sub-view, listens to the
// document and dispatches its messages to frame handlers (empty by default).
#include <cstdint>
#include <string>

#include "bmpfont/GlyphIndexesArray.h"
#include "core/BitSet.h"
#include "core/LBroadcaster.h"
#include "core/LListener.h"
#include "fontdoc/FontDocumentMessage.h"
#include "ui/windows/CFontDocMessageHandlers.h"
#include "platform/CFrameWnd.h"

class CFontDocument;
class CFontIndex;
class CFontSubView;

class CFontSubWindow : public CMDIChildWnd,
                       public virtual LBroadcaster,
                       public virtual LListener,
                       public CFontDocMessageHandlers
{
public:
    CFontSubWindow();
    ~CFontSubWindow() override;

    virtual bool OnDocumentAttached();
    virtual void OnSubWindowHook(intptr_t argument);
    // The owned view's selected cells; false without a view.
    virtual bool GetSelectedCells(BitSet& set);
    // 'FtKl': lets go of the document, then the owned view forgets it.
    virtual void ReleaseDocument();
    // A sub-view's current glyph changed (its default SetCurrentGlyph).
    virtual void OnViewCurrentGlyph(CFontSubView* view);
    // Links the frame and its owned view to the document; throws 'asrt'
    // without a document or an owned view.
    virtual void AttachDocument();

    // LListener: dispatches a document message with listening suspended.
    void ListenToMessage(int32_t message, void* parameter) override;
    // Hands the text to the owned view's SetWindowTitle.
    void SetTitle(const std::string& text);

    CFontDocument* GetDocument() const { return m_pDocument; }
    void SetDocument(CFontDocument* document) { m_pDocument = document; }
    CFontIndex* GetFontIndex() const { return m_pIndex; }
    CFontSubView* GetOwnedView() const { return m_pOwnedView; }
    void SetOwnedView(CFontSubView* view) { m_pOwnedView = view; }

    // A letter of a frame's tool keys and the command it sends.
    struct SToolKey
    {
        char key;
        UINT command;
    };

protected:
    // Plain letter keys (the list ends with key 0) that send their commands
    // while the frame or one of its children has the focus; the view keeps
    // printable keys for itself while its keys are unlocked.
    void LoadToolKeys(const SToolKey* keys);

    CFontIndex* m_pIndex = nullptr;
    int32_t m_value1 = 0;
    std::string m_caption;
    int32_t m_value2 = 0;
    CFontDocument* m_pDocument = nullptr;
    CFontSubView* m_pOwnedView = nullptr;

private:
    void Detach();
};
