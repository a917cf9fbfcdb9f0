#pragma once
// The handlers of a font document's messages shared by the sub-views and the
// sub-windows (empty by default), and the one dispatch that calls them.
#include <cstdint>

#include "bmpfont/GlyphIndexesArray.h"
#include "fontdoc/FontDocumentMessage.h"

class CFontDocMessageHandlers
{
public:
    virtual ~CFontDocMessageHandlers() = default;

    virtual void OnGlyphsRenumbered(const GlyphIndexesArray& table);
    virtual void OnGlyphChanged(int32_t glyph, int32_t code);
    virtual void OnGlyphInserted(int32_t glyph);
    virtual void OnGlyphDeleted(int32_t glyph);
    // Default: OnGlyphDeleted for each listed glyph, the last entry first.
    virtual void OnGlyphsDeleted(const GlyphIndexesArray& list);
    virtual void OnDepthChanged();
    virtual void OnFontClosing();
    virtual void OnFontInfoChanged();
    virtual void OnFlush();
    virtual void OnCurrentGlyphChanged(const SCurrentGlyphMsg& record);
    virtual void OnKerningPairAdded(int32_t left, int32_t right, int32_t value);
    virtual void OnKerningPairRemoved(int32_t left, int32_t right);
    virtual void OnKerningPairChanged(int32_t left, int32_t right, int32_t value);
    virtual void OnCurrentKerningPairChanged(int32_t left, int32_t right);
    virtual void OnShHd(void* payload);

protected:
    // Calls the handler of a document message; false for other messages.
    bool DispatchFontDocMessage(int32_t message, void* parameter);
};
