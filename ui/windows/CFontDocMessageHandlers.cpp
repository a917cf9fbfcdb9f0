/*
 * Turns a font document's numbered messages into typed handler calls. DispatchFontDocMessage casts
 * the untyped payload to the type that belongs to the message and calls one virtual handler, so a
 * derived class overrides just the events it cares about. Apart from OnGlyphsDeleted, which breaks
 * a list into single deletions, the default handlers do nothing. The return value tells the caller
 * whether the message was one of these, so it can go on to handle others itself.
 */
#include "ui/windows/CFontDocMessageHandlers.h"

void CFontDocMessageHandlers::OnGlyphsRenumbered(const GlyphIndexesArray&) {}
void CFontDocMessageHandlers::OnGlyphChanged(int32_t, int32_t) {}
void CFontDocMessageHandlers::OnGlyphInserted(int32_t) {}
void CFontDocMessageHandlers::OnGlyphDeleted(int32_t) {}

// Going backwards keeps the remaining indexes valid when the list is in rising order: for 2 and 5,
// glyph 5 goes first and 2 still names the same glyph, whereas removing 2 first would shift 5 to
// 4. An empty list starts at -1 and calls nothing.
void CFontDocMessageHandlers::OnGlyphsDeleted(const GlyphIndexesArray& list)
{
    for (int32_t i = list.GetCount() - 1; i >= 0; --i)
        OnGlyphDeleted(list.GetAt(i));
}

void CFontDocMessageHandlers::OnDepthChanged() {}
void CFontDocMessageHandlers::OnFontClosing() {}
void CFontDocMessageHandlers::OnFontInfoChanged() {}
void CFontDocMessageHandlers::OnFlush() {}
void CFontDocMessageHandlers::OnCurrentGlyphChanged(const SCurrentGlyphMsg&) {}
void CFontDocMessageHandlers::OnKerningPairAdded(int32_t, int32_t, int32_t) {}
void CFontDocMessageHandlers::OnKerningPairRemoved(int32_t, int32_t) {}
void CFontDocMessageHandlers::OnKerningPairChanged(int32_t, int32_t, int32_t) {}
void CFontDocMessageHandlers::OnCurrentKerningPairChanged(int32_t, int32_t) {}
void CFontDocMessageHandlers::OnShHd(void*) {}

bool CFontDocMessageHandlers::DispatchFontDocMessage(int32_t message, void* parameter)
{
    // Cast before the message is known, so kern may be read only in the kerning pair cases.
    const auto* kern = static_cast<const SKernPairMsg*>(parameter);
    switch (message)
    {
    case kMsgGlyphsRenumbered:
        // A null payload skips the handler, yet the message still counts as handled.
        if (parameter)
            OnGlyphsRenumbered(*static_cast<const GlyphIndexesArray*>(parameter));
        return true;
    case kMsgGlyphChanged:
        if (parameter)
        {
            const auto* m = static_cast<const SGlyphChangedMsg*>(parameter);
            // The code is widened without its sign: a stored -25536 reaches the handler as 40000.
            OnGlyphChanged(m->glyph, int32_t(uint16_t(m->code)));
        }
        return true;
    case kMsgGlyphInserted:
        if (parameter)
            OnGlyphInserted(*static_cast<const int32_t*>(parameter));
        return true;
    case kMsgGlyphDeleted:
        if (parameter)
            OnGlyphDeleted(*static_cast<const int32_t*>(parameter));
        return true;
    case kMsgGlyphsDeleted:
        if (parameter)
            OnGlyphsDeleted(*static_cast<const GlyphIndexesArray*>(parameter));
        return true;
    case kMsgDepthChanged: OnDepthChanged(); return true;
    case kMsgFontClosing: OnFontClosing(); return true;
    case kMsgFontInfoChanged: OnFontInfoChanged(); return true;
    case kMsgFlush: OnFlush(); return true;
    case kMsgCurrentGlyphChanged:
        if (parameter)
            OnCurrentGlyphChanged(*static_cast<const SCurrentGlyphMsg*>(parameter));
        return true;
    case kMsgKernPairAdded:
        if (kern)
            OnKerningPairAdded(kern->left, kern->right, kern->value);
        return true;
    case kMsgKernPairRemoved:
        if (kern)
            OnKerningPairRemoved(kern->left, kern->right);
        return true;
    case kMsgKernPairChanged:
        if (kern)
            OnKerningPairChanged(kern->left, kern->right, kern->value);
        return true;
    case kMsgCurrentKernPairChanged:
        if (kern)
            OnCurrentKerningPairChanged(kern->left, kern->right);
        return true;
    case kMsgShowHide: OnShHd(parameter); return true;
    default: return false;
    }
}
