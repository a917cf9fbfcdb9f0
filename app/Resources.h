#pragma once
// The program's menus, toolbars and dialog templates, as data.
#include <QIcon>

#include "platform/CDialog.h"
#include "platform/CFrameWnd.h"

// Command ids of the shell.
enum : UINT
{
    ID_FILE_NEW = 57600,
    ID_FILE_OPEN = 57601,
    ID_FILE_CLOSE = 57602,
    ID_FILE_SAVE = 57603,
    ID_FILE_SAVE_AS = 57604,
    ID_APP_ABOUT = 57664,
    ID_APP_EXIT = 57665,
    ID_EDIT_COPY = 57634,
    ID_EDIT_CUT = 57635,
    ID_EDIT_PASTE = 57637,
    ID_EDIT_UNDO = 57643,
    ID_EDIT_REDO = 57644,
    ID_WINDOW_CASCADE = 57650,
    ID_WINDOW_TILE_HORZ = 57651,
    ID_NEW_PROJECT = 32890,
    ID_NEW_IMAGE = 32891,
    ID_FILE_OPEN_ALT = 32893,
    ID_OPEN_INSTALLED = 33007,
    ID_IMPORT_OUTLINE = 32892,
    ID_TWAIN_SELECT = 32894,
    ID_TWAIN_ACQUIRE = 32895,
    ID_FILE_CLOSE_ALL = 32900,
    ID_OPTIONS = 32771,
    ID_VIEW_STANDARD = 32876,
    ID_VIEW_OPERATIONS = 32877,
    ID_VIEW_TOOLS = 32878,
    ID_VIEW_STATUS_BAR = 32880,
    ID_VIEW_METRICS = 32715,
    ID_VIEW_BAR_385 = 385,
    ID_PALETTE_PANEL = 32874,
    ID_INFO_PANEL = 32875,
    ID_BRUSHES_PANEL = 32873,
    ID_TOOLOPTIONS_PANEL = 32879,
    ID_USER_TOOLBAR_FIRST = 32501,
    ID_USER_TOOLBAR_LAST = 32510,
    ID_VIEW_CUSTOMIZE = 32996,
    ID_WINDOWS_LIST = 32997,
    ID_KEYBOARD_SHORTCUTS = 33053,
    ID_HELP_ABOUT = 32947,
    ID_ABOUT_PRODUCTS = 32866,
    ID_IGNORED_1 = 3500,
    ID_IGNORED_2 = 3501,
};

// Dialog template ids.
enum : UINT
{
    IDD_ABOUTBOX = 100,
    IDD_SAVECLOSE = 528,
    IDD_MSGDLG = 555,
    IDD_MSGDLG_CHECK = 1482,
    IDD_EXPORT_ERRORS = 27433,
    IDD_CHECK_CONSOLE = 27434,
    IDD_ERRORS_CONSOLE = 27435,
    IDD_STATUS = 27439,
    IDD_PANEL_PALETTE = 27428,
    IDD_PANEL_INFO = 27429,
    IDD_PANEL_BRUSHES = 27430,
    IDD_PANEL_TOOLOPTIONS = 27476,
};

extern const MENUITEMDEF kMainMenu[];
extern const UINT kStandardBar[];
extern const int kStandardBarCount;
extern const UINT kToolsBar[];
extern const int kToolsBarCount;
extern const UINT kMetricsBar[];
extern const int kMetricsBarCount;
extern const UINT kOperationsBar[];
extern const int kOperationsBarCount;

// Top-level menus of the document windows: shown only while a window of a
// kind they serve is active (font window, glyph window, image window,
// project window).
struct SWindowMenu
{
    const char* text;
    bool font, glyph, image, project;
};
extern const SWindowMenu kWindowMenus[];
extern const int kWindowMenuCount;

// Registers the dialog templates with the platform layer (once).
void RegisterAppDialogTemplates();
// The image of a command (toolbar buttons and menu items), drawn by code.
QIcon CommandIcon(UINT id);
// The message-box icons 315, 426, 427, 428.
QPixmap MessageIcon(int iconId);
// The splash picture, drawn by code.
QPixmap SplashPicture();

// Menu 308: the bars' context menu (its first submenu is shown); the
// user-toolbar entries show only for the user toolbars that exist.
extern const MENUITEMDEF kToolbarContextMenu[];

// The kit's user tools: the placeholder menu command and the tool commands.
enum : UINT
{
    ID_USER_TOOLS_PLACEHOLDER = 32995,
    ID_USER_TOOL_FIRST = 5001,
    ID_USER_TOOL_LAST = 5008,
};

// Tear-off menus: the popups of the menus that carry a tear-off id, named by
// their path of popup texts ("&File/&New"); ids above those listed are kept
// for the document windows' menus.
enum : UINT
{
    ID_TEAROFF_FIRST = 121,
    ID_TEAROFF_LAST = 137,
};
struct STearOffMenu
{
    UINT id;
    const char* path;
};
extern const STearOffMenu kTearOffMenus[];
extern const int kTearOffMenuCount;

// The recent-file list: the first entry's command (the placeholder of the
// File menu) and the seven after it.
enum : UINT
{
    ID_FILE_MRU_FILE1 = 57616,
    ID_FILE_MRU_LAST = 57623,
};
