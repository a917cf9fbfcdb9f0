/*
 * Dispatches the commands that work on glyph names, Unicode values and metrics. Most build an
 * action over the font through RunFontAction, while Find Glyph and Reencode go to their own
 * functions with the whole document. Copying and pasting metrics are linked through the metrics
 * clipboard, whose content also decides whether Paste can be chosen.
 */
#include "fontdoc/GlyphInfoCommands.h"

#include "core/CCmdUI.h"
#include "fontdoc/CAssignUnicodeAction.h"
#include "fontdoc/CClearNamesAction.h"
#include "fontdoc/CClearUnicodeAction.h"
#include "fontdoc/CFontDocument.h"
#include "fontdoc/CFontMetricsAction.h"
#include "fontdoc/CFontMetricsCopyAction.h"
#include "fontdoc/CFontMetricsGenerateAction.h"
#include "fontdoc/CFontMetricsPasteAction.h"
#include "fontdoc/CFontSidebearingsAdjustAction.h"
#include "fontdoc/CFontWidthAdjustAction.h"
#include "fontdoc/CMakeNamesFromUnicode.h"
#include "fontdoc/CMakeUnicodeFromName.h"
#include "fontdoc/FindGlyphCommand.h"
#include "fontdoc/FontReencodeCommand.h"

// The range from 40540 to 40550 also takes in kCmdReencode, 40542, which is declared with the
// re-encoding code. Shift is 40510 and lies outside the range, so it is compared singly.
bool IsGlyphInfoCommand(uint32_t command)
{
    return command == kCmdShiftGlyphs || command == kCmdFindGlyph ||
           (command >= kCmdClearNames && command <= kCmdPasteMetrics);
}

bool RunGlyphInfoCommand(CFontDocument& document, uint32_t command)
{
    if (!IsGlyphInfoCommand(command))
        return false;
    CBmpFont* font = document.GetFont();
    // Without a font every command of the group, Find Glyph and Reencode included, is reported as
    // handled and does nothing.
    if (!font)
        return true;
    switch (command)
    {
    case kCmdFindGlyph: FindGlyph(document); break;
    case kCmdShiftGlyphs: RunFontAction<CFontMetricsAction>(font); break;
    case kCmdClearNames: RunFontAction<CClearNamesAction>(font); break;
    case kCmdClearUnicode: RunFontAction<CClearUnicodeAction>(font); break;
    case kCmdReencode: ReencodeFont(document); break;
    case kCmdAssignUnicode: RunFontAction<CAssignUnicodeAction>(font); break;
    case kCmdGenerateUnicode: RunFontAction<CMakeUnicodeFromName>(font); break;
    case kCmdGenerateNames: RunFontAction<CMakeNamesFromUnicode>(font); break;
    case kCmdGenerateMetrics: RunFontAction<CFontMetricsGenerateAction>(font); break;
    case kCmdAdjustSidebearings: RunFontAction<CFontSidebearingsAdjustAction>(font); break;
    case kCmdAdjustWidth: RunFontAction<CFontWidthAdjustAction>(font); break;
    case kCmdCopyMetrics: RunFontAction<CFontMetricsCopyAction>(font); break;
    case kCmdPasteMetrics: RunFontAction<CFontMetricsPasteAction>(font); break;
    // The range test above accepts any id between its ends, so a new id placed there without a
    // case of its own ends up here and is refused.
    default: return false;
    }
    return true;
}

bool UpdateGlyphInfoCommand(CCmdUI& ui)
{
    if (!IsGlyphInfoCommand(ui.m_nID))
        return false;
    // Only Paste has a condition: it is enabled once the metrics clipboard holds something. No
    // document is passed in, so the other items are enabled without regard to a font.
    ui.Enable(ui.m_nID != kCmdPasteMetrics || !MetricsClipboard().empty());
    return true;
}
