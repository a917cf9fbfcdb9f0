#pragma once
// The messages through which a font document keeps the views of its font up
// to date: a four-character code and a pointer to a payload that lives on the
// sender's stack for the length of the broadcast (receivers copy what they keep).
#include <cstdint>

#include "core/Errors.h"

class GlyphIndexesArray;

enum FontDocumentMessage : int32_t
{
    kMsgGlyphChanged = FourCC("GlCh"),        // SGlyphChangedMsg; glyph -1 = all glyphs
    kMsgGlyphInserted = FourCC("GlIn"),       // int32_t glyph
    kMsgGlyphDeleted = FourCC("GlDl"),        // int32_t glyph
    kMsgGlyphsDeleted = FourCC("GlDB"),       // GlyphIndexesArray of deleted glyphs
    kMsgGlyphsRenumbered = FourCC("FMCh"),    // GlyphIndexesArray: old number -> new number
    kMsgDepthChanged = FourCC("CtCh"),        // none: depth, size or resolution changed
    kMsgFontInfoChanged = FourCC("FiCh"),     // none
    kMsgFlush = FourCC("FshD"),               // none: commit pending edits now
    kMsgFontClosing = FourCC("FtCl"),         // none: glyph set rebuilt or font closing
    kMsgForgetDocument = FourCC("FtKV"),      // none: sub-views forget the document
    kMsgReleaseDocument = FourCC("FtKl"),     // none: frames release the document
    kMsgCurrentGlyphChanged = FourCC("CGlC"), // SCurrentGlyphMsg
    kMsgKernPairAdded = FourCC("KPAd"),       // SKernPairMsg
    kMsgKernPairRemoved = FourCC("KPRm"),     // SKernPairMsg (value unused)
    kMsgKernPairChanged = FourCC("KPCd"),     // SKernPairMsg
    kMsgCurrentKernPairChanged = FourCC("KPCc"), // SKernPairMsg (value unused)
    kMsgShowHide = FourCC("ShHd"),            // reserved, never sent
    kMsgGlyphShownQuery = FourCC("GlSh"),     // SGlyphShownQuery: does a glyph view show the glyph?
};

#pragma pack(push, 1)
struct SGlyphChangedMsg
{
    int32_t glyph = -1;
    int16_t code = 0; // code position of the cell concerned, else 0
};

struct SCurrentGlyphMsg
{
    int32_t glyph = -1;
    int16_t code = 0;
    void* source = nullptr; // the window of the sub-view that changed
};
#pragma pack(pop)

// A glyph view that shows the glyph sets shown.
struct SGlyphShownQuery
{
    int32_t glyph = -1;
    bool shown = false;
};

struct SKernPairMsg
{
    int32_t left = 0;
    int32_t right = 0;
    int32_t value = 0;
};

// True for the codes views route as font-document messages (not 'FtKV', 'FtKl').
constexpr bool IsFontDocumentMessage(int32_t code)
{
    switch (code)
    {
    case kMsgCurrentGlyphChanged:
    case kMsgDepthChanged:
    case kMsgGlyphsRenumbered:
    case kMsgFontInfoChanged:
    case kMsgFlush:
    case kMsgFontClosing:
    case kMsgGlyphChanged:
    case kMsgGlyphsDeleted:
    case kMsgGlyphDeleted:
    case kMsgGlyphInserted:
    case kMsgKernPairAdded:
    case kMsgCurrentKernPairChanged:
    case kMsgKernPairChanged:
    case kMsgKernPairRemoved:
    case kMsgShowHide:
        return true;
    default:
        return false;
    }
}
