/*
 * Connects a view of a font to its document and to the document's glyph index. SetDocument links
 * the two as listeners of each other: document messages arrive in ListenToMessage and are
 * dispatched to handlers, while the Notify methods send the view's own changes out. Navigation and
 * the first and last cell tests start from GetCurrentEntry, which derived views override along
 * with SetCurrentGlyph. Detach has to run while the document pointer is still set.
 */
#include "ui/windows/CFontSubView.h"

#include <cstdio>

#include "fontdoc/CFontDocument.h"
#include "fontdoc/CFontIndex.h"
#include "ui/windows/CFontSubWindow.h"

CFontSubView::CFontSubView(void* ownerWindow) : m_ownerWindow(ownerWindow) {}

CFontSubView::~CFontSubView()
{
    // The document must not keep this view as its active one after it is gone.
    if (m_pDocument && m_pDocument->GetActiveSubView() == static_cast<CFontSelectionSource*>(this))
        m_pDocument->SetActiveSubView(nullptr);
    Detach();
}

void CFontSubView::Detach()
{
    if (!m_pDocument)
        return;
    // Both directions are undone, matching the two attach calls in SetDocument. The pointer itself
    // stays set, so callers replace or clear it.
    m_pDocument->DetachListener(this);
    DetachListener(m_pDocument);
}

void CFontSubView::SetWindowTitle(const std::string&) {}

// Walks from the current cell in steps of 1 or -1 and skips cells without a glyph: from cell 1,
// with cell 2 empty, a forward search returns cell 3. If the current entry is not in the index, a
// forward search starts at cell 0 and a backward one fails at once. On failure found is left
// untouched.
bool CFontSubView::FindNeighbourGlyph(int32_t step, GlyphIndexEx& found)
{
    if (!m_pIndex)
        return false;
    const int32_t p = m_pIndex->FindCell(GetCurrentEntry());
    const int32_t n = m_pIndex->GetCount();
    for (int32_t cell = step > 0 ? (p < 0 ? 0 : p + 1) : p - 1; cell >= 0 && cell < n; cell += step)
    {
        const GlyphIndexEx e = m_pIndex->GetEntry(cell);
        if (e.glyph >= 0)
        {
            found = e;
            return true;
        }
    }
    return false;
}

void CFontSubView::GoToNextGlyph()
{
    GlyphIndexEx current = GetCurrentEntry();
    // The result can be ignored: with no neighbour, current keeps its value and the same glyph is
    // set again.
    FindNeighbourGlyph(1, current);
    SetCurrentGlyph(current.glyph, current.slot);
}

void CFontSubView::GoToPreviousGlyph()
{
    GlyphIndexEx current = GetCurrentEntry();
    FindNeighbourGlyph(-1, current);
    SetCurrentGlyph(current.glyph, current.slot);
}

// Enabled while a glyph follows (precedes) the current one in the index.
void CFontSubView::UpdateGoToNextGlyph(CCmdUI* cmdUI)
{
    GlyphIndexEx next;
    if (cmdUI)
        cmdUI->Enable(FindNeighbourGlyph(1, next));
}

void CFontSubView::UpdateGoToPreviousGlyph(CCmdUI* cmdUI)
{
    GlyphIndexEx previous;
    if (cmdUI)
        cmdUI->Enable(FindNeighbourGlyph(-1, previous));
}

// The base version stores nothing and just tells the sub-window, if there is one.
void CFontSubView::SetCurrentGlyph(int32_t, int32_t)
{
    if (m_pSubWindow)
        m_pSubWindow->OnViewCurrentGlyph(this);
}
void CFontSubView::OnSubViewHook() {}



bool CFontSubView::GetSelectedCells(BitSet&) { return false; }

void CFontSubView::SetDocument(CFontDocument* document)
{
    // Unlinks the old document before its pointer is overwritten. Passing null leaves the view
    // without document or index.
    Detach();
    m_pDocument = document;
    if (m_pDocument)
    {
        // Points into the document, so it must be cleared whenever the document goes.
        m_pIndex = &m_pDocument->GetIndex();
        m_pDocument->AttachListener(this);
        AttachListener(m_pDocument);
    }
    else
        m_pIndex = nullptr;
}

GlyphIndexEx CFontSubView::GetCurrentEntry() { return GlyphIndexEx{}; }

int32_t CFontSubView::GetPlacementKind(const char*) { return 0; }

void CFontSubView::ForgetDocument()
{
    // The document goes: its links go with it, the pointers here too.
    Detach();
    m_pDocument = nullptr;
    m_pIndex = nullptr;
}

void CFontSubView::ListenToMessage(int32_t message, void* parameter)
{
    StListeningStopper stopper(this);
    // Messages with a handler end here; what remains concerns the lifetime of the document.
    if (DispatchFontDocMessage(message, parameter))
        return;
    switch (message)
    {
    case kMsgForgetDocument:
        ForgetDocument();
        break;
    case kMsgBroadcasterDied:
        // The document went without 'FtKV': forget it rather than keep a
        // dangling pointer.
        if (m_pDocument && parameter == static_cast<LBroadcaster*>(m_pDocument))
        {
            // No Detach here, since it would call into a document that is being destroyed.
            m_pDocument = nullptr;
            m_pIndex = nullptr;
        }
        break;
    default:
        break;
    }
}

void CFontSubView::GetCurrentGlyph(int32_t& glyph, int32_t& code)
{
    const GlyphIndexEx e = GetCurrentEntry();
    glyph = e.glyph;
    code = e.slot;
}

GlyphIndexEx CFontSubView::GetIndexEntry(int32_t cell) const
{
    if (!m_pIndex || cell < 0 || cell >= m_pIndex->GetCount())
        return GlyphIndexEx{};
    return m_pIndex->GetEntry(cell);
}

void CFontSubView::NotifyGlyphChanged(const SGlyphChangedMsg& change)
{
    StListeningStopper stopper(this);
    // Listeners receive a pointer to this copy, so the caller's record stays as it was.
    SGlyphChangedMsg record = change;
    SendToListeners(kMsgGlyphChanged, &record);
}

void CFontSubView::NotifyCurrentGlyph(int32_t glyph, int32_t code)
{
    StListeningStopper stopper(this);
    SCurrentGlyphMsg record;
    record.glyph = glyph;
    // Stored in 16 bits: 40000 becomes -25536, and a receiver gets 40000 back by converting
    // through uint16_t.
    record.code = int16_t(uint16_t(code));
    record.source = m_ownerWindow;
    SendToListeners(kMsgCurrentGlyphChanged, &record);
}

void CFontSubView::NotifyCurrentKerningPair(int32_t left, int32_t right)
{
    StListeningStopper stopper(this);
    SKernPairMsg record;
    record.left = left;
    record.right = right;
    SendToListeners(kMsgCurrentKernPairChanged, &record);
}

// One runner shared by all sub-views, empty until someone assigns it through this reference.
std::function<void(CFontDocument&, int32_t, int32_t)>& CFontSubView::GlyphInfoRunner()
{
    static std::function<void(CFontDocument&, int32_t, int32_t)> runner;
    return runner;
}

std::vector<int32_t>& CFontSubView::GlyphDragList()
{
    static std::vector<int32_t> list;
    return list;
}

void CFontSubView::OnGlyphProperties()
{
    if (!m_pDocument)
        return;
    const GlyphIndexEx entry = GetCurrentEntry();
    if (entry.glyph < 0)
        return;
    if (GlyphInfoRunner())
        GlyphInfoRunner()(*m_pDocument, entry.glyph, entry.slot);
}

void CFontSubView::OnUpdateGlyphProperties(CCmdUI* cmdUI)
{
    // Grey while no Glyph Info window is installed.
    if (cmdUI)
        cmdUI->Enable(m_pDocument && GlyphInfoRunner() && GetCurrentEntry().glyph >= 0);
}

bool CFontSubView::IsAtFirstCell()
{
    if (!m_pIndex)
        return false;
    // Also true when the current entry is not found, as -1 is below 1.
    return m_pIndex->FindCell(GetCurrentEntry()) < 1;
}

bool CFontSubView::IsAtLastCell()
{
    if (!m_pIndex)
        return false;
    const int32_t p = m_pIndex->FindCell(GetCurrentEntry());
    const int32_t n = m_pIndex->GetCount();
    // With 10 cells this is true from cell 9 on.
    if (n >= 1)
        return p >= n - 1;
    return p != -1;
}

std::string CFontSubView::MakePlacementKey(const char* name, int32_t number)
{
    // Kind 0, name "Chart" and number 2 give "Win0Chart2". Longer results are cut to 127
    // characters, and a null name counts as empty.
    char buffer[128];
    std::snprintf(buffer, sizeof buffer, "Win%d%s%d", int(GetPlacementKind(name)), name ? name : "", int(number));
    return buffer;
}
