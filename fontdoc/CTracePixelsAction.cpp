/*
 * Turns each glyph's bitmap into an outline that follows its pixel edges, at the pixel size read
 * once in the constructor. No settings are involved, so RunTracePixels goes straight from the
 * depth check to the run.
 */
#include "fontdoc/CTracePixelsAction.h"

#include <memory>

#include "bmpfont/CBmpFont.h"
#include "bmpfont/CFontDimensions.h"
#include "bmpfont/CGlyph.h"
#include "fontdoc/CFontDocument.h"
#include "outline/bridge/COutlineContour.h"

CTracePixelsAction::CTracePixelsAction(bool detached, CBmpFont* font) : CFontTransformAction(detached, font, kTitle)
{
    if (font)
    {
        mPixelsX = font->GetDimensions().GetPixelSize(true);
        mPixelsY = font->GetDimensions().GetPixelSize(false);
    }
}

int32_t CTracePixelsAction::ChangeGlyph(bool)
{
    mCurrentGlyph->GetPixMap(mWork, false);
    auto outline = std::make_unique<COutlineContour>();
    outline->TraceFromPixMap(mWork, mPixelsX, mPixelsY, 1000.0, true);
    // Replaces the outline without testing the trace's result, and the glyph takes over the new
    // one through release().
    mCurrentGlyph->SetOutline(outline.release());
    return 1;
}

bool CanTracePixels(const CFontDocument& document)
{
    const CBmpFont* font = document.GetFont();
    return font && font->GetDepth() == 1;
}

void RunTracePixels(CFontDocument& document)
{
    if (!CanTracePixels(document))
        return;
    CTracePixelsAction action(false, document.GetFont());
    action.Run();
}
