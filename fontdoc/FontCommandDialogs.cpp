/*
 * Maps command numbers to dialog class names, and from that tells whether a command can be
 * offered. Both functions read the one table, so a command missing from it counts as needing no
 * dialog.
 */
#include "fontdoc/FontCommandDialogs.h"

#include "fontdoc/ActionDialogs.h"

namespace
{
struct SCommandDialog
{
    uint32_t command;
    const char* dialog;
};

// The numbers repeat the commands' own constants, such as 3408 for kCmdFindGlyph and 40514 for
// kCmdTraceBitmap, so a change there must be made here too.
const SCommandDialog kCommandDialogs[] = {
    {3408, "CGetGlyphDlg"},
    {32898, "CExportImagesDlg"},
    {32899, "CKeroviaExportFFDialog"},
    {40503, "CScaleDialog"},
    {40504, "CRotateDialog"},
    {40508, "CItalizeDialog"},
    {40509, "CMakeBoldDialog"},
    {40510, "CShiftGlyphsDialog"},
    {40513, "CFillContourDialog"},
    {40514, "CTracingOptionsDialog"},
    {40517, "CContrastDialog"},
    {40518, "CAdjustDialog"},
    {40519, "CTresholdDialog"},
    {40521, "CColorizeDialog"},
    {40522, "CRemoveBackgroundDialog"},
    {40523, "CEmbossDialog"},
    {40524, "CSmartBlurDialog"},
    {40525, "CGaussianBlurDialog"},
    {40526, "CSmartDeNoiseDialog"},
    {40527, "CSquareFilterDialog"},
    {40528, "CMedianFilterDialog"},
    {40529, "CSharpenDialog"},
    {40530, "CSoftenDialog"},
    {40531, "CFilterDialog"},
    {40533, "CChangeDepthDialog"},
    {40534, "CChangePPMDialog"},
    {40535, "CMergeDialog"},
    {40542, "CReencodeFontDialog"},
    {40543, "CAssignUnicodeDialog"},
    {40545, "CMakeNamesFromUnicodeDialog"},
    {40546, "CMetricsGenerateDialog"},
    {40547, "CSidebearingsAdjustDialog"},
    {40548, "CWidthAdjustDialog"},
};
} // namespace

const char* FontCommandDialogName(uint32_t command)
{
    for (const SCommandDialog& c : kCommandDialogs)
        if (c.command == command)
            return c.dialog;
    return nullptr;
}

bool FontCommandDialogAvailable(uint32_t command)
{
    const char* dialog = FontCommandDialogName(command);
    // The null test comes first: 40515 (kCmdTracePixels) has no row and is available without
    // HasActionDialog being asked.
    return !dialog || HasActionDialog(dialog);
}
