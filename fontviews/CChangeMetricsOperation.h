#pragma once
// The undo record of a metric line dragged in a glyph view. Constructing it
// applies the change; undo applies the opposite amount, redo the amount.
#include <cstdint>

#include "fontdoc/TOperation.h"

class CEditableZoomView;
class CGlyphView;

class CChangeMetricsOperation : public TOperation<CEditableZoomView>
{
public:
    CChangeMetricsOperation(CGlyphView* view, int32_t kind, int32_t value, bool allGlyphs);

    bool Undo() override;
    bool Redo() override;

    int32_t GetKind() const { return m_kind; }
    int32_t GetValue() const { return m_value; }
    bool IsAllGlyphs() const { return m_allGlyphs != 0; }

private:
    // first: the change as the user made it (font-wide changes then record
    // their own font undo).
    void Apply(int32_t value, bool first);

    CGlyphView* m_view;
    int32_t m_kind;
    int32_t m_value;
    int32_t m_allGlyphs;
};
