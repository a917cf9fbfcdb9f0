/*
 * Runs the flip, scale, rotate, slant and embolden commands, each as an action built over the
 * document's font. The id is checked against a range first, then the font, and a switch picks the
 * action type. The three fixed rotations share one action class and differ only in the angle
 * passed to it.
 */
#include "fontdoc/FontTransformCommands.h"

#include "fontdoc/CBoldAction.h"
#include "fontdoc/CFlipHorizontalAction.h"
#include "fontdoc/CFlipVerticalAction.h"
#include "fontdoc/CFontDocument.h"
#include "fontdoc/CFreeRotateAction.h"
#include "fontdoc/CItalizeAction.h"
#include "fontdoc/CRotateAction.h"
#include "fontdoc/CScaleAction.h"

// Relies on the ids being consecutive, from 40501 to 40509. The next value, 40510, is
// kCmdShiftGlyphs in another command group, so the range cannot simply grow upwards.
bool IsFontTransformCommand(uint32_t command) { return command >= kCmdFlipHorizontal && command <= kCmdMakeBold; }

namespace
{
// Extra arguments follow the two that all these actions take, so CRotateAction gets its angle
// third. The action is a local and is destroyed as soon as Run returns.
template <class Action, class... Extra>
void RunAction(CBmpFont* font, Extra... extra)
{
    Action action(false, font, extra...);
    action.Run();
}
} // namespace

bool RunFontTransformCommand(CFontDocument& document, uint32_t command)
{
    if (!IsFontTransformCommand(command))
        return false;
    CBmpFont* font = document.GetFont();
    if (!font)
        return true;
    switch (command)
    {
    case kCmdFlipHorizontal:
        RunAction<CFlipHorizontalAction>(font);
        break;
    case kCmdFlipVertical:
        RunAction<CFlipVerticalAction>(font);
        break;
    case kCmdScaleGlyphs:
        RunAction<CScaleAction>(font);
        break;
    case kCmdRotateArbitrary:
        RunAction<CFreeRotateAction>(font);
        break;
    case kCmdRotate180:
        RunAction<CRotateAction>(font, int32_t(180));
        break;
    case kCmdRotate90CW:
        // Positive angles turn counter-clockwise, so a clockwise quarter turn is -90.
        RunAction<CRotateAction>(font, int32_t(-90));
        break;
    case kCmdRotate90CCW:
        RunAction<CRotateAction>(font, int32_t(90));
        break;
    case kCmdSlantGlyphs:
        RunAction<CItalizeAction>(font);
        break;
    case kCmdMakeBold:
        RunAction<CBoldAction>(font);
        break;
    default:
        return false;
    }
    return true;
}
