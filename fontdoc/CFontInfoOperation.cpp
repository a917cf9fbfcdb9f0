/*
 * Undoes and redoes changes to a font's general information by exchanging snapshots. The
 * constructor saves the font's state, so it must run before the change. Undo and Redo both call
 * Swap, which puts the saved state into the font and keeps the replaced one for the next call.
 */
#include "fontdoc/CFontInfoOperation.h"

#include <string>
#include <vector>

#include "bmpfont/CBmpFont.h"
#include "bmpfont/CFontDimensions.h"
#include "fontdoc/CFontDocument.h"
#include "fontdoc/CFontUndo.h"

struct CFontInfoOperation::State
{
    explicit State(const CBmpFont& font)
        : naming(font.GetNaming()), style(font.GetStyle()), format(font.GetFormat()),
          dimensions(font.GetDimensions()), comments(font.GetComments()), threshold(font.GetThreshold())
    {
        properties.CopyLines(font.GetProperties());
    }
    void Into(CBmpFont& font) const
    {
        font.GetNaming() = naming;
        font.GetStyle() = style;
        font.GetFormat() = format;
        font.GetDimensions() = dimensions;
        font.GetComments() = comments;
        font.GetProperties().CopyLines(properties);
        font.GetThreshold() = threshold;
    }
    SFontNamingInfo naming;
    CStyleInfo style;
    CFormatSpecificInfo format;
    CFontDimensions dimensions;
    CCommentsList comments;
    CPropertiesList properties;
    ThresholdSettings threshold;
};

CFontInfoOperation::CFontInfoOperation(CBmpFont* font)
    : TOperation<CBmpFont>(font), mSaved(std::make_unique<State>(*font))
{
}

CFontInfoOperation::~CFontInfoOperation() = default;

void CFontInfoOperation::Swap()
{
    // Taken before Into overwrites the font, or the next call would have nothing to go back to.
    auto current = std::make_unique<State>(*mOwner);
    mSaved->Into(*mOwner);
    mSaved = std::move(current);
    // Comes last so that the document is told once the restored values are in place.
    if (CFontDocument* document = FontDocumentOf(mOwner))
        document->NotifyFontChanged();
}

bool CFontInfoOperation::Undo()
{
    Swap();
    return true;
}

bool CFontInfoOperation::Redo()
{
    Swap();
    return true;
}
