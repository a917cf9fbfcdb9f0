#pragma once
// What a font action works on. The base stands for a bare font: every glyph,
// no document, no questions. CDocFontActionTarget stands for a font document:
// its cells, the user's selection, the busy flag, the confirmation question
// and the change notifications.
#include <cstdint>

#include "bmpfont/GlyphIndexesArray.h"
#include "core/BitSet.h"

class CBmpFont;
class CFontAction;
class CFontDocument;
class CGlyph;

class CFontActionTarget
{
public:
    explicit CFontActionTarget(CBmpFont* font);
    CFontActionTarget(const CFontActionTarget&) = delete;
    CFontActionTarget& operator=(const CFontActionTarget&) = delete;
    virtual ~CFontActionTarget() = default;

    // Sets the process-wide whole-font flags for the action's run.
    virtual void Attach(CFontAction* action);
    virtual int32_t GetPositionCount(bool whole);
    virtual GlyphIndexEx GetEntry(int32_t position);
    // Gives the glyph the identity of a slot of the current arrangement:
    // 1 in the encoding arrangement, 2 in the Unicode-range and code-page
    // arrangements, else 0.
    virtual int32_t AssignCellIdentity(int32_t slot, CGlyph& glyph);
    // A cursor starts at -1; true while the moved cursor names a position.
    virtual bool NextPosition(int32_t& position, bool whole);
    virtual void SetBusy() {}
    virtual void ClearBusy() {}
    virtual bool IsBareFont() { return true; }
    virtual bool ConfirmWholeFont(int32_t a, int32_t b, int32_t titleId);
    virtual int32_t FontChanged();
    // Called before the glyphs are read.
    virtual void Begin() {}
    // The glyph the parameter dialogs show first.
    virtual CGlyph* GetSampleGlyph();
    // Reads the user's selection again (Attach does it too).
    virtual void ReadSelection() {}

    CBmpFont* GetFont() const { return mFont; }
    int32_t GetGlyphCount() const { return mGlyphCount; }

protected:
    CBmpFont* mFont;
    int32_t mGlyphCount;
};

class CDocFontActionTarget : public CFontActionTarget
{
public:
    explicit CDocFontActionTarget(CFontDocument* document);

    void Attach(CFontAction* action) override;
    int32_t GetPositionCount(bool whole) override;
    GlyphIndexEx GetEntry(int32_t position) override;
    int32_t AssignCellIdentity(int32_t slot, CGlyph& glyph) override;
    bool NextPosition(int32_t& position, bool whole) override;
    void SetBusy() override;
    void ClearBusy() override;
    bool IsBareFont() override { return false; }
    bool ConfirmWholeFont(int32_t a, int32_t b, int32_t titleId) override;
    int32_t FontChanged() override;
    void Begin() override;
    CGlyph* GetSampleGlyph() override;
    void ReadSelection() override;

    CFontDocument* GetDocument() const { return mDocument; }
    const BitSet& GetSelectedPositions() const { return mSelected; }
    bool SelectionHoldsGlyph() const { return mSelectionHoldsGlyph != 0; }

private:
    CFontDocument* mDocument;
    BitSet mSelected;
    int32_t mSelectionReported = 0;
    int32_t mSelectionHoldsGlyph = 0;
};
