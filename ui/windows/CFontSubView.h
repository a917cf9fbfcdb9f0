#pragma once
// CFontSubView: the mix-in of every view that shows part of a font document.
// It holds the document and its index, listens to the document, dispatches
// the document's messages to virtual handlers (empty by default), sends the
// view's own changes with its own listening suspended, and moves the current
// glyph to the next or previous cell that holds one.
//
// The view's window is an opaque pointer, sent as the source of 'CGlC'.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "bmpfont/GlyphIndexesArray.h"
#include "core/BitSet.h"
#include "core/CCmdUI.h"
#include "core/LBroadcaster.h"
#include "core/LListener.h"
#include "fontdoc/CFontDocumentEditing.h"
#include "fontdoc/FontDocumentMessage.h"
#include "ui/windows/CFontDocMessageHandlers.h"

class CFontDocument;
class CFontIndex;
class CFontSubWindow;

class CFontSubView : public virtual LListener,
                     public virtual LBroadcaster,
                     public CFontSelectionSource,
                     public CFontDocMessageHandlers
{
public:
    explicit CFontSubView(void* ownerWindow = nullptr);
    ~CFontSubView() override;
    CFontSubView(const CFontSubView&) = delete;
    CFontSubView& operator=(const CFontSubView&) = delete;

    virtual void SetWindowTitle(const std::string& text);
    // The nearest cell with a glyph after (step 1) or before (step -1) the
    // current one; false when there is none.
    bool FindNeighbourGlyph(int32_t step, GlyphIndexEx& found);
    virtual void GoToNextGlyph();
    virtual void GoToPreviousGlyph();
    virtual void UpdateGoToNextGlyph(CCmdUI* cmdUI);
    virtual void UpdateGoToPreviousGlyph(CCmdUI* cmdUI);
    // Default: tells the owning frame (OnViewCurrentGlyph).
    virtual void SetCurrentGlyph(int32_t glyph, int32_t code);
    virtual void OnSubViewHook();
    // The selected cells; default false with the set untouched.
    bool GetSelectedCells(BitSet& set) override;
    // Detaches from the previous document, attaches to this one (or none).
    virtual void SetDocument(CFontDocument* document);
    // {glyph, code} of the view's current glyph; default {-1, 0}.
    virtual GlyphIndexEx GetCurrentEntry();
    virtual int32_t GetPlacementKind(const char* name);
    // 'FtKV': the document is going away.
    virtual void ForgetDocument();

    // LListener: dispatches a document message with listening suspended.
    void ListenToMessage(int32_t message, void* parameter) override;

    // GetCurrentEntry in two parts.
    void GetCurrentGlyph(int32_t& glyph, int32_t& code);
    // {glyph, code} of a cell of the document's index; {-1, 0} outside it.
    GlyphIndexEx GetIndexEntry(int32_t cell) const;
    // Broadcasts 'GlCh' with the view's own listening suspended.
    void NotifyGlyphChanged(const SGlyphChangedMsg& change);
    // Broadcasts 'CGlC' {glyph, code, owner window}, listening suspended.
    void NotifyCurrentGlyph(int32_t glyph, int32_t code);
    // Broadcasts 'KPCc' {left, right}, listening suspended.
    void NotifyCurrentKerningPair(int32_t left, int32_t right);
    // Properties (command 3410): the Glyph Info window for the current glyph.
    void OnGlyphProperties();
    void OnUpdateGlyphProperties(CCmdUI* cmdUI);
    // Runs the modal Glyph Info window for a glyph of a document; installed
    // by the window that provides it (nothing happens while unset).
    static std::function<void(CFontDocument&, int32_t glyph, int32_t code)>& GlyphInfoRunner();
    // The block of the last glyph drag of any font view, for the views it
    // is dropped on.
    static std::vector<int32_t>& GlyphDragList();
    bool IsAtFirstCell();
    bool IsAtLastCell();
    // "Win%d%s%d" of the placement kind, the name and the number.
    std::string MakePlacementKey(const char* name, int32_t number);

    CFontDocument* GetDocument() const { return m_pDocument; }
    CFontIndex* GetFontIndex() const { return m_pIndex; }
    void* GetOwnerWindow() const { return m_ownerWindow; }
    void SetOwnerWindow(void* window) { m_ownerWindow = window; }
    CFontSubWindow* GetSubWindow() const { return m_pSubWindow; }
    void SetSubWindow(CFontSubWindow* frame) { m_pSubWindow = frame; }

protected:
    CFontDocument* m_pDocument = nullptr;
    CFontIndex* m_pIndex = nullptr;
    void* m_ownerWindow = nullptr;
    CFontSubWindow* m_pSubWindow = nullptr;

private:
    void Detach();
};
