#pragma once
// What a font handler asks of the font document that edits its font. The
// handler keeps its document as an LDocument and reaches these through a
// dynamic_cast; a document without them only gets the LDocument calls.
class CFontHandler;
class GlyphIndexesArray;

class CFontDocumentHooks
{
public:
    virtual ~CFontDocumentHooks() = default;

    // The font's naming or style changed ('FiCh').
    virtual void OnFontInfoChanged() = 0;
    // The font's glyphs or metrics changed: redraw and mark modified.
    virtual void OnFontChanged() = 0;
    // The handler joined or left a project, or its current project changed.
    virtual void OnProjectMembershipChanged() = 0;
    // The handler's font object was replaced (or refilled) by a saved state.
    virtual void OnFontReplaced() = 0;
    // The document edits the font of another handler from now on.
    virtual void SwitchToHandler(CFontHandler& handler) = 0;
    // Drops every pointer into the font before the handler deletes it.
    virtual void ReleaseFontReferences() = 0;
    // The handler goes away: the document forgets it.
    virtual void ForgetHandler() = 0;
    // Brings the document's frame window to the top.
    virtual void BringToFront() = 0;
    // Saves the document now; true on success.
    virtual bool SaveNow() = 0;
    // Removes glyphs through the document's undoable removal.
    virtual void RemoveGlyphsUndoable(const GlyphIndexesArray& glyphs) = 0;
};
