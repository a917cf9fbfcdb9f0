/*
 * Refills the sample view with the visited glyphs' numbers; BeginGlyphs uses mView unchecked,
 * relying on RunDialog to turn down a null view.
 */
#include "fontdoc/CSendToSampleAction.h"

CSendToSampleAction::CSendToSampleAction(bool detached, CBmpFont* font, CSampleTextReceiver* view)
    : CFontAction(detached, font, -1), mView(view)
{
}

void CSendToSampleAction::BeginGlyphs() { mView->ClearText(); }

int32_t CSendToSampleAction::ChangeGlyph(bool)
{
    mView->AppendGlyph(mCurrentGlyphNumber);
    return 0;
}

void CSendToSampleAction::EndGlyphs() { mView->TextComplete(); }
