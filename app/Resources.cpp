/*
 * Supplies the shell's user interface as constant tables, plus a few functions that give pictures.
 * Menus are flat lists in which a depth number gives the nesting, toolbars are lists of command
 * ids, and the dialog templates go to the platform layer through one call that has to come before
 * a dialog uses them. Other tables refer back to the main menu by its texts: the window menus by a
 * top-level text, the tear-off menus by a path of texts. A menu text edited in one place must
 * therefore be edited in the others too.
 */
#include "app/Resources.h"

#include "app/CommandPictures.h"
#include "app/ProgramPictures.h"

#include <QPainter>

// The first number is the depth: a row of depth 1 belongs to the nearest row of depth 0 above it.
// A row with a text but no id opens a popup, as "&New" does for the three rows of depth 2 below
// it; a row with neither splits groups. The part after \t is the shortcut shown beside the item.
// No count is exported, so the row of depth -1 ends the table and must stay last.
const MENUITEMDEF kMainMenu[] = {
    {0, 0, "&File"},
    {1, 0, "&New"},
    {2, ID_FILE_NEW, "&Font...\tCtrl+N"},
    {2, ID_NEW_PROJECT, "&Project..."},
    {2, ID_NEW_IMAGE, "&Image..."},
    {1, ID_FILE_OPEN, "&Open...\tCtrl+O"},
    {1, ID_OPEN_INSTALLED, "Open Ins&talled..."},
    {1, 0, "&Import"},
        {2, ID_IMPORT_OUTLINE, "&Outline Font..."},
    {2, 35004, "&Metrics..."},
    {1, 0, "&Export"},
    {2, 32896, "&Image..."},
    {2, 32898, "&Set of Images..."},
    {2, 32897, "&Outline Font..."},
    {2, 32899, "Outline Pi&xelfont..."},
    {2, 35005, "&Metrics..."},
    {1, 0, "Sc&an"},
    {2, ID_TWAIN_SELECT, "&Select Source..."},
    {2, ID_TWAIN_ACQUIRE, "&Acquire..."},
    {1, 0, nullptr},
    {1, ID_FILE_SAVE, "&Save\tCtrl+S"},
    {1, ID_FILE_SAVE_AS, "Save &As...\tCtrl+Shift+S"},
    {1, 32887, "Save Cop&y As..."},
    {1, 32888, "&Revert"},
    {1, ID_FILE_CLOSE, "&Close"},
    {1, ID_FILE_CLOSE_ALL, "Close &All"},
    {1, 0, nullptr},
    {1, ID_OPTIONS, "&Options..."},
    {1, 0, nullptr},
    {1, ID_FILE_MRU_FILE1, "Recent File"},
    {1, 0, nullptr},
    {1, ID_APP_EXIT, "E&xit"},
    {0, 0, "&Edit"},
    {1, ID_EDIT_UNDO, "&Undo\tCtrl+Z"},
    {1, ID_EDIT_REDO, "&Redo\tCtrl+Y"},
    {1, 0, nullptr},
    {1, ID_EDIT_CUT, "Cu&t\tCtrl+X"},
    {1, ID_EDIT_COPY, "&Copy\tCtrl+C"},
    {1, ID_EDIT_PASTE, "&Paste\tCtrl+V"},
    {1, 3401, "App&end"},
    {1, 3402, "Paste &Outline"},
    {1, 3403, "Append Out&line"},
    {1, 57632, "&Delete"},
    {1, 0, nullptr},
    {1, 57642, "Select &All"},
    {1, 3405, "Select In&verse"},
    {1, 3407, "Deselect"},
    {1, 3409, "&Fill Selection"},
    {1, 0, "&Select"},
    {2, 32881, "Encoded Glyphs"},
    {2, 32882, "Unencoded Glyphs"},
    {2, 32883, "Named Glyphs"},
    {2, 32884, "Unnamed Glyphs"},
    {2, 32885, "Glyphs with Unicode Codepoints"},
    {2, 32886, "Glyphs without Unicode Codepoints"},
    {1, 0, nullptr},
    {1, 3408, "Find &Glyph..."},
    {0, 0, "&View"},
    {1, 0, "&Toolbars"},
    {2, ID_VIEW_STANDARD, "Standard"},
    {2, ID_VIEW_TOOLS, "Tools"},
    {2, ID_VIEW_METRICS, "Metrics"},
    {2, ID_VIEW_OPERATIONS, "Operations"},
    {2, 0, nullptr},
    {2, ID_VIEW_CUSTOMIZE, "&Customize..."},
    {1, ID_VIEW_STATUS_BAR, "Status Bar"},
    {1, 0, nullptr},
    {1, 32869, "&Zoom In"},
    {1, 32870, "Zoo&m Out"},
    {1, 0, "W&idth"},
    {2, 33002, "8"},
    {2, 33003, "16"},
    {2, 33004, "24"},
    {2, 33005, "32"},
    {1, 0, nullptr},
    {1, 32959, "Grid"},
    {1, 32960, "Outline"},
    {1, 32961, "Glyph Metrics"},
    {1, 32962, "Font Metrics"},
    {1, 32963, "Baseline"},
    {1, 32964, "Font Bounding Box"},
    {1, 32965, "KV Template bounding box"},
    {1, 32966, "Image Cells"},
    {1, 32967, "Contour Masks"},
    {1, 0, "T&ransparency"},
    {2, 32968, "As Small Grid"},
    {2, 32969, "As Medium Grid"},
    {2, 32970, "As Large Grid"},
    {2, 32971, "As Color"},
    {2, 32972, "Select Color..."},
    {2, 51501, "Transparency As Grids"},
    {1, 0, nullptr},
    {1, 32867, "&Metrics Window"},
    {1, 33080, "Open Project &Window"},
    {1, 0, nullptr},
    {1, ID_PALETTE_PANEL, "&Palette Panel"},
    {1, ID_INFO_PANEL, "&Info Panel"},
    {1, ID_BRUSHES_PANEL, "&Brushes Panel"},
    {1, ID_TOOLOPTIONS_PANEL, "Tool &Options Panel"},
    {1, 0, nullptr},
    {1, ID_KEYBOARD_SHORTCUTS, "&Keyboard Shortcuts..."},
    {1, 0, nullptr},
    {1, ID_USER_TOOLS_PLACEHOLDER, "User Tools"},
    {0, 0, "&Font"},
    {1, 40553, "Font &Info..."},
    {1, 40533, "&Color Mode..."},
    {1, 40534, "&Size/Resolution..."},
    {1, 40535, "&Blend..."},
    {1, 40536, "&Duplicate"},
    {1, 0, nullptr},
    {1, 40537, "&Add to Project..."},
    {1, 40538, "&Remove from Project"},
    {0, 0, "&Glyph"},
    {1, 40539, "&Create Glyphs"},
    {1, 0, "&Name and Unicode"},
    {2, 40540, "&Clear Names"},
    {2, 40541, "C&lear Unicode"},
    {2, 40542, "&Reencode..."},
    {2, 40543, "&Assign Unicode.."},
    {2, 40544, "Generate &Unicode"},
    {2, 40545, "Generate &Names..."},
    {1, 0, "&Metrics"},
    {2, 40546, "&Generate..."},
    {2, 40547, "&Sidebearings..."},
    {2, 40548, "&Width..."},
    {2, 40549, "&Copy"},
    {2, 40550, "&Paste"},
    {1, 0, nullptr},
    {1, 40551, "Ne&xt"},
    {1, 40552, "&Previous"},
    {1, 0, nullptr},
    {1, 3410, "Properties..."},
    // The project window's commands; Properties opens the project's Project Info.
    {0, 0, "&Project"},
    {1, 32955, "Create &New Family"},
    {1, 32956, "Create New Project &Font..."},
    {1, 3404, "Dupl&icate"},
    {1, 32957, "&Embedded"},
    {1, 0, nullptr},
    {1, 32889, "&Verify Project..."},
    {1, 0, nullptr},
    {1, 3410, "Properties..."},
    {0, 0, "&Tools"},
    {1, 40501, "Flip &Horizontal"},
    {1, 40502, "Flip &Vertical"},
    {1, 0, "&Rotate"},
    {2, 40504, "&Arbitrary..."},
    {2, 40505, "&180\u00B0"},
    {2, 40506, "&90\u00B0 CW"},
    {2, 40507, "90\u00B0 &CCW"},
    {1, 40503, "&Scale..."},
    {1, 40508, "S&lant..."},
    {1, 40509, "Make &Bold..."},
    {1, 40510, "Sh&ift..."},
    {1, 40511, "Clear Bit&map"},
    {1, 0, nullptr},
    {1, 0, "&Adjust"},
    {2, 40517, "&Brightness/Contrast..."},
    {2, 40518, "&Hue/Saturation..."},
    {2, 40519, "&Threshold..."},
    {2, 40520, "&Invert"},
    {2, 40521, "&Colorize..."},
    {2, 40522, "Remove &Background..."},
    {1, 0, "&Filter"},
    {2, 40523, "&Emboss..."},
    {2, 40524, "&Smart Blur..."},
    {2, 40525, "&Gaussian Blur..."},
    {2, 40526, "En&hance..."},
    {2, 40527, "Reduce &Noise..."},
    {2, 40528, "&Median Noise..."},
    {2, 40529, "Sha&rpen..."},
    {2, 40530, "So&ften..."},
    {2, 40531, "C&ustom Filter..."},
    {2, 40532, "F&ind Edges"},
    {1, 0, "O&utline"},
    {2, 40512, "&Rasterize"},
    {2, 40513, "&Fill..."},
    {2, 40514, "&Trace Bitmap..."},
    {2, 40515, "Trace Pi&xels"},
    {2, 40516, "&Clear"},
    {1, 0, nullptr},
    {1, 32865, "Tablet"},
    {0, 0, "&Image"},
    {1, 32974, "&Separate Shapes..."},
    {1, 32975, "&Place into Font..."},
    {1, 0, nullptr},
    {1, 32976, "&Merge Cells"},
    {1, 32977, "Ma&ke Cell from Selection"},
    {1, 32978, "M&ake Selection from Cell"},
    {1, 32990, "&Update With Selection"},
    {1, 32991, "&Remove"},
    {1, 0, nullptr},
    {1, 32983, "&Detect Bounding Boxes"},
    {1, 32984, "&Auto-Baselines"},
    {1, 32985, "Set to Cell &Bottom"},
    {1, 32986, "Align To &Top"},
    {1, 32987, "Align To &Center"},
    {1, 32988, "Align To Botto&m"},
    {1, 32989, "A&uto Align"},
    {1, 0, nullptr},
    {1, 32979, "Sa&ve Separation Info..."},
    {1, 32980, "Load Separation In&fo..."},
    {1, 0, nullptr},
    {1, 32992, "&Image Size..."},
    {1, 32993, "Canvas Si&ze..."},
    {1, 32994, "&Color Mode..."},
    {1, 33050, "Crop b&y Selection"},
    {0, 0, "&Window"},
    {1, ID_WINDOW_CASCADE, "&Cascade"},
    {1, ID_WINDOW_TILE_HORZ, "&Tile"},
    {1, ID_WINDOWS_LIST, "Windows..."},
    {0, 0, "&Help"},
    {1, ID_HELP_ABOUT, "&About Pixmarque..."},
    {1, ID_ABOUT_PRODUCTS, "About &Kerovia Products..."},
    {-1, 0, nullptr},
};

// A 0 splits groups of buttons and is not an end mark: a loop that stopped at the first one would
// show just New, Open and Save. That is why a length goes with the array.
const UINT kStandardBar[] = {ID_FILE_NEW, ID_FILE_OPEN, ID_FILE_SAVE, 0,           ID_EDIT_CUT, ID_EDIT_COPY,
                             ID_EDIT_PASTE, 0,          ID_EDIT_UNDO, ID_EDIT_REDO, 0,           ID_HELP_ABOUT};
// Counts the separators too, 12 entries for 9 commands. It is taken here because the header
// declares the array without its length.
const int kStandardBarCount = int(std::size(kStandardBar));
// The editing tools of the glyph and image windows.
const UINT kToolsBar[] = {1436, 1437, 1438, 0,    3305, 3306, 3307, 3308, 0,    3309, 3310,
                          3311, 3312, 3313, 0,    3348, 1435, 3347, 0,    3315, 3361, 3365};
const int kToolsBarCount = int(std::size(kToolsBar));
// Zoom and the metrics window.
const UINT kMetricsBar[] = {32869, 32870, 0, 32867};
const int kMetricsBarCount = int(std::size(kMetricsBar));
// Transforms of the selected glyphs or the edited bitmap.
const UINT kOperationsBar[] = {40501, 40502, 0, 40506, 40507, 40505, 40504, 0, 40503, 40508, 40509, 40510};
const int kOperationsBarCount = int(std::size(kOperationsBar));

// The flags stand for font, glyph, image and project window, in that order. With a glyph window
// active the Font, Glyph and Tools rows apply, with an image window Tools and Image, with a
// project window Project alone. The texts must equal those of depth 0 in kMainMenu, ampersands
// included.
const SWindowMenu kWindowMenus[] = {
    {"&Font", true, true, false, false},
    {"&Glyph", true, true, false, false},
    {"&Project", false, false, false, true},
    {"&Tools", true, true, true, false},
    {"&Image", false, false, true, false},
};
const int kWindowMenuCount = int(std::size(kWindowMenus));

// Each template is an id, a title, a width and height, and its items; an item is kind, id, text,
// left, top, width, height and flags. Dialog code reaches controls by item id, so an id changed
// here must change there as well.
void RegisterAppDialogTemplates()
{
    // Keeps its value between calls, so a second call returns at once and registers nothing twice.
    static bool done = false;
    if (done)
        return;
    done = true;
    using K = DlgItemKind;
    // Item 1413 has room for the statement, and the bold 1526 for the question. Buttons 6 and 7
    // share one place and start hidden and disabled, so a style that wants one of them must both
    // show and enable it, and cannot show the two together without moving one.
    RegisterDialogTemplate({IDD_MSGDLG,
                            "Attention!",
                            260,
                            79,
                            {{K::Icon, 1317, "", 7, 9, 21, 20, 0},
                             {K::Static, 1413, "", 35, 10, 218, 24, 0},
                             {K::Static, 1526, "", 34, 42, 219, 8, DI_BOLD},
                             {K::Button, 6, "Yes for &all", 65, 58, 64, 14, DI_HIDDEN | DI_DISABLED},
                             {K::Button, 7, "&No", 65, 58, 64, 14, DI_HIDDEN | DI_DISABLED},
                             {K::DefButton, 1, "&Yes, do it", 134, 58, 64, 14, 0},
                             {K::Button, 2, "Cancel", 203, 58, 50, 14, 0},
                             {K::CheckBox, 1759, "Check1", 25, 63, 51, 10, DI_HIDDEN | DI_DISABLED},
                             {K::CheckBox, 1760, "Check1", 9, 63, 51, 10, DI_HIDDEN | DI_DISABLED}}});
    // Keeps the item ids of IDD_MSGDLG, so the same code can drive either template. The visible
    // check box 1759 takes the row at 57, which pushes the buttons down by 15 (58 to 73) and the
    // height up by the same amount (79 to 94).
    RegisterDialogTemplate({IDD_MSGDLG_CHECK,
                            "Attention!",
                            260,
                            94,
                            {{K::Icon, 1317, "", 7, 9, 21, 20, 0},
                             {K::Static, 1413, "", 35, 10, 218, 24, 0},
                             {K::Static, 1526, "", 34, 42, 219, 8, DI_BOLD},
                             {K::CheckBox, 1759, "Check1", 34, 57, 219, 10, 0},
                             {K::CheckBox, 1760, "Check1", 202, 7, 51, 10, DI_HIDDEN | DI_DISABLED},
                             {K::Button, 6, "Yes for &all", 65, 73, 64, 14, DI_HIDDEN | DI_DISABLED},
                             {K::Button, 7, "&No", 65, 73, 64, 14, DI_HIDDEN | DI_DISABLED},
                             {K::DefButton, 1, "&Yes, do it", 134, 73, 64, 14, 0},
                             {K::Button, 2, "Cancel", 203, 73, 50, 14, 0}}});
    // Here id 1 is "&No" and the default button has the id 1900, unlike the message boxes, where 1
    // is the affirmative button. Code that takes 1 for consent would misread a refusal to save.
    RegisterDialogTemplate({IDD_SAVECLOSE,
                            "Attention!",
                            260,
                            76,
                            {{K::Icon, 1317, "", 7, 9, 21, 20, 0},
                             {K::Static, 1183, "", 35, 8, 218, 10, 0},
                             {K::Static, 1481, "", 35, 20, 218, 10, 0},
                             {K::Static, 1526, "", 35, 36, 218, 10, DI_BOLD},
                             {K::DefButton, 1900, "&Yes, save the font", 35, 54, 100, 14, 0},
                             {K::Button, 1, "&No", 141, 54, 54, 14, 0},
                             {K::Button, 2, "Cancel", 201, 54, 52, 14, 0}}});
    // The bar ends at 161 (6 + 155) and the percentage begins at 163, so a wider bar would run
    // into the number. Stop has the id 1300, not the 2 that Cancel has in the other templates.
    RegisterDialogTemplate({IDD_STATUS,
                            "Processing...",
                            185,
                            52,
                            {{K::Static, 1302, "Processing...", 6, 4, 154, 8, 0},
                             {K::Progress, 1303, "", 6, 14, 155, 12, 0},
                             {K::Static, 1301, "100%", 163, 16, 20, 8, 0},
                             {K::Button, 1300, "Stop", 129, 33, 50, 14, 0}}});
    // The read-only text 1315 has the same id, place and size in the three error templates, so one
    // piece of code can fill it in any of them. Button 1 and Skip, 1209, are the two that
    // CExportErrorsDialog takes arguments for.
    RegisterDialogTemplate({IDD_EXPORT_ERRORS,
                            "Pixmarque 3",
                            321,
                            137,
                            {{K::Icon, 1317, "", 7, 9, 21, 20, 0},
                             {K::MultiEdit, 1315, "", 35, 10, 278, 100, DI_READONLY},
                             {K::Button, 2, "Cancel", 263, 115, 50, 14, 0},
                             {K::Button, 1209, "&Skip", 74, 115, 50, 14, 0},
                             {K::DefButton, 1, "&Remove bad glyphs and continue", 127, 115, 132, 14, 0}}});
    // The id 1209, which is Skip in the template above, saves what is possible here, so its
    // meaning goes with the template. OK is hidden and disabled, and its place (200 to 250) falls
    // inside that of 1209 (165 to 257), so showing it would mean moving one of them.
    RegisterDialogTemplate({IDD_CHECK_CONSOLE,
                            "Pixmarque 3",
                            320,
                            137,
                            {{K::Icon, 1317, "", 7, 9, 21, 20, 0},
                             {K::MultiEdit, 1315, "", 35, 10, 278, 100, DI_READONLY},
                             {K::DefButton, 2, "Cancel", 262, 115, 50, 14, 0},
                             {K::Button, 1209, "&Save what is possible", 165, 115, 92, 14, 0},
                             {K::Button, 1, "OK", 200, 115, 50, 14, DI_HIDDEN | DI_DISABLED}}});
    // CErrorsConsoleDialog names this template by the plain number 27435 in its default argument,
    // so that number and IDD_ERRORS_CONSOLE must stay equal.
    RegisterDialogTemplate({IDD_ERRORS_CONSOLE,
                            "Pixmarque 3",
                            320,
                            137,
                            {{K::Icon, 1317, "", 7, 9, 21, 20, 0},
                             {K::MultiEdit, 1315, "", 35, 10, 278, 100, DI_READONLY},
                             {K::DefButton, 1, "OK", 262, 115, 50, 14, 0}}});
    RegisterDialogTemplate({IDD_ABOUTBOX,
                            "About Pixmarque",
                            235,
                            80,
                            {{K::Static, 1000, "Pixmarque 3 Version 3.0.1", 7, 10, 221, 8, DI_BOLD},
                             {K::Static, 1001, "A bitmap font editor. Free software.", 7, 24, 221, 8, 0},
                             {K::Static, 1002, "Kerovia", 7, 38, 221, 8, 0},
                             {K::ComboDropList, 1003, "", 7, 58, 120, 60, 0},
                             // No handler serves it.
                             {K::Button, 1004, "&Go!", 131, 58, 40, 14, DI_DISABLED},
                             {K::DefButton, 1, "OK", 178, 58, 50, 14, 0}}});
}

QIcon CommandIcon(UINT id) { return CommandPicture(id); }

// Goes through NumberedPicture, so the look-up hook hears of each icon asked for. A number without
// a picture gives a null image, which fromImage turns into a null pixmap; callers must be ready
// for that.
QPixmap MessageIcon(int iconId) { return QPixmap::fromImage(NumberedPicture(iconId)); }

// Paints a new pixmap on each call. Qt needs its GUI application object before a QPixmap is made,
// so this cannot run earlier than that.
QPixmap SplashPicture()
{
    QPixmap pm(480, 300);
    QPainter p(&pm);
    QLinearGradient g(0, 0, 480, 300);
    g.setColorAt(0, QColor(0xEC, 0xEF, 0xF4));
    g.setColorAt(1, QColor(0xB0, 0xBE, 0xC5));
    // A new pixmap holds undefined pixels, so this fill of the whole area has to come first.
    p.fillRect(pm.rect(), g);
    // A pixel "P" drawn cell by cell.
    static const char* kGlyph[] = {"11110", "10001", "10001", "11110", "10000", "10000", "10000"};
    // Without a pen drawRect fills exactly 20 by 20; an outline would make the cells larger and
    // narrow the gaps.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x26, 0x32, 0x38));
    // Cells are 22 apart and 20 wide, which leaves gaps of 2. The last column covers 128 to 148
    // (40 + 4 * 22 = 128) and the last row 192 to 212. The bounds 7 and 5 must match the rows and
    // the string length of kGlyph.
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 5; ++x)
            if (kGlyph[y][x] == '1')
                p.drawRect(40 + x * 22, 60 + y * 22, 20, 20);
    // The painter's own font is read-only, so a copy is changed and set back. A size in pixels
    // keeps the title in proportion to the letter whatever the screen's resolution.
    QFont f = p.font();
    f.setPixelSize(34);
    f.setBold(true);
    p.setFont(f);
    // Text is drawn with the pen, which was switched off for the cells; without this line the
    // title would not appear.
    p.setPen(QColor(0x26, 0x32, 0x38));
    p.drawText(QPoint(190, 110), QStringLiteral("Pixmarque 3"));
    return pm;
}

// The row of depth 0 just holds the popup that is shown. The ten user rows share one text and
// differ by id: FIRST + 0 to FIRST + 9 is 32501 to 32510, the value of ID_USER_TOOLBAR_LAST, so a
// longer id range needs more rows here.
const MENUITEMDEF kToolbarContextMenu[] = {
    {0, 0, "Toolbars"},
    {1, ID_VIEW_STANDARD, "Standard"},
    {1, ID_VIEW_TOOLS, "Tools"},
    {1, ID_VIEW_METRICS, "Metrics"},
    {1, ID_VIEW_OPERATIONS, "Operations"},
    {1, ID_USER_TOOLBAR_FIRST + 0, "user toolbar"},
    {1, ID_USER_TOOLBAR_FIRST + 1, "user toolbar"},
    {1, ID_USER_TOOLBAR_FIRST + 2, "user toolbar"},
    {1, ID_USER_TOOLBAR_FIRST + 3, "user toolbar"},
    {1, ID_USER_TOOLBAR_FIRST + 4, "user toolbar"},
    {1, ID_USER_TOOLBAR_FIRST + 5, "user toolbar"},
    {1, ID_USER_TOOLBAR_FIRST + 6, "user toolbar"},
    {1, ID_USER_TOOLBAR_FIRST + 7, "user toolbar"},
    {1, ID_USER_TOOLBAR_FIRST + 8, "user toolbar"},
    {1, ID_USER_TOOLBAR_FIRST + 9, "user toolbar"},
    {1, 0, nullptr},
    {1, ID_VIEW_STATUS_BAR, "Status Bar"},
    {1, 0, nullptr},
    {1, ID_VIEW_CUSTOMIZE, "&Customize..."},
    {-1, 0, nullptr},
};

// A path joins popup texts from the top level down with a slash: 124 is "Sc&an" under "&File". A
// popup text that held a slash itself would make its path ambiguous. The 13 rows use the ids 121
// to 133, which leaves 134 to 137 of the reserved range free.
const STearOffMenu kTearOffMenus[] = {
    {121, "&File"},  {122, "&File/&New"},      {123, "&File/&Import"}, {124, "&File/Sc&an"}, {125, "&Edit"},
    {126, "&View"},  {127, "&View/&Toolbars"}, {128, "&Window"},       {129, "&Help"},
    {130, "&Font"},  {131, "&Glyph"},          {132, "&Tools"},        {133, "&Image"},
};
const int kTearOffMenuCount = int(std::size(kTearOffMenus));
