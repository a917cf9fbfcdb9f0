/*
 * Builds the options dialog and its pages as tables of controls and registers them under their
 * template ids. Small helpers make one control each, Page wraps a list of them into a child
 * template with a hidden caption, and a function per group registers that group's pages.
 * RegisterOptionsTemplates runs them all once and has to be called before a dialog or page is
 * created from these ids. The control ids are a contract with the page classes, whose message maps
 * and exchanges use the same numbers. Order in a list matters too, since it decides which radio
 * buttons form a group.
 */
#include "ui/options/OptionsTemplates.h"

#include "platform/CComboBox.h"
#include "platform/CDialog.h"
#include "platform/CTreeCtrl.h"

namespace {
// Shared by the items that no code needs to find; a label that must be enabled or disabled gets an
// id of its own.
constexpr UINT kStatic = 0xFFFF;
// Distance between rows. Check boxes are 10 high and combos and edits 12, which leaves a gap of 4
// or 2.
constexpr int16_t kRow = 14;

// Sits 2 below the given y so that its height of 8 is centred beside a 12 high combo on the same
// row: for y 8 the text covers 10 to 18 and the combo 8 to 20. The cast is required, as y + 2 is
// an int and braces don't allow narrowing it.
DLGITEMDEF Label(const char* text, int16_t x, int16_t y, int16_t cx, UINT id = kStatic, uint32_t flags = 0)
{
    return {DlgItemKind::Static, id, text, x, int16_t(y + 2), cx, 8, flags};
}
// To pass flags a caller has to spell out the default width of 250 as well.
DLGITEMDEF Check(UINT id, const char* text, int16_t x, int16_t y, int16_t cx = 250, uint32_t flags = 0)
{
    return {DlgItemKind::CheckBox, id, text, x, y, cx, 10, flags};
}
// Only the first button of a set carries DI_GROUP; the following ones join it until the next item
// with that flag. The buttons of a set must therefore be listed one after another.
DLGITEMDEF Radio(UINT id, const char* text, int16_t x, int16_t y, int16_t cx, bool first)
{
    return {DlgItemKind::RadioButton, id, text, x, y, cx, 10, first ? DI_GROUP : 0u};
}
// Adds DI_GROUP in every case, so a combo listed after radio buttons ends their group. Edit does
// the same.
DLGITEMDEF Combo(UINT id, int16_t x, int16_t y, int16_t cx, uint32_t flags = 0)
{
    return {DlgItemKind::ComboDropList, id, "", x, y, cx, 12, flags | DI_GROUP};
}
DLGITEMDEF Edit(UINT id, int16_t x, int16_t y, int16_t cx, uint32_t flags = 0)
{
    return {DlgItemKind::Edit, id, "", x, y, cx, 12, flags | DI_GROUP};
}
// Adds no group flag of its own; a button that has to end a radio group needs DI_GROUP from the
// caller.
DLGITEMDEF Button(UINT id, const char* text, int16_t x, int16_t y, int16_t cx, int16_t cy, uint32_t flags = 0)
{
    return {DlgItemKind::Button, id, text, x, y, cx, cy, flags};
}
// The page's caption, read by the dialog.
DLGITEMDEF Caption(const char* text)
{
    return {DlgItemKind::Static, 1171, text, 0, 0, 200, 8, DI_HIDDEN};
}
// Hidden controls are disabled too. They stay in the templates because the pages still exchange
// values with their ids.
constexpr uint32_t kHidden = DI_HIDDEN | DI_DISABLED;

// All pages share the size 280 by 166, the same as frame 1921 in the dialog. The items are taken
// by value, since the caption is put in front of them before the list is moved on.
DLGTEMPLATEDEF Page(UINT id, const char* caption, std::vector<DLGITEMDEF> items)
{
    items.insert(items.begin(), Caption(caption));
    DLGTEMPLATEDEF def{id, caption, 280, 166, std::move(items)};
    // A page is shown inside the options dialog, not as a window of its own.
    def.style = WS_CHILD;
    return def;
}

void RegisterDialog()
{
    // The hidden frame 1921 marks the page area: it starts at 156, 27 and ends at 436, 193, inside
    // the 449 wide dialog and above the button row at 200. Changing the page size means changing
    // this frame and Page together.
    DLGTEMPLATEDEF def{27420, "Options", 449, 222, {
        {DlgItemKind::Tree, 1920, "", 11, 8, 134, 187, 0,
         TVS_HASLINES | TVS_HASBUTTONS | TVS_LINESATROOT | TVS_SHOWSELALWAYS | WS_TABSTOP},
        {DlgItemKind::Static, 1474, "", 159, 11, 247, 8, DI_BOLD},
        {DlgItemKind::EtchedHorz, kStatic, "", 156, 23, 280, 1, 0},
        {DlgItemKind::Frame, 1921, "", 156, 27, 280, 166, DI_HIDDEN},
        Button(1950, "", 409, 10, 14, 12),
        Button(1949, "", 424, 10, 14, 12),
        {DlgItemKind::DefButton, 1, "OK", 294, 200, 46, 14, 0},
        Button(2, "Cancel", 345, 200, 46, 14),
        Button(3, "&Apply", 396, 200, 46, 14),
        Button(1979, "", 130, 200, 16, 14),
        Button(1980, "", 10, 200, 16, 14),
        Button(1981, "", 29, 200, 16, 14),
    }};
    RegisterDialogTemplate(def);
}

void RegisterGeneralPages()
{
    // The tooltip box is created hidden, while CGeneralInterfaceOptionsPage goes on exchanging its
    // value.
    RegisterDialogTemplate(Page(27468, "Interface options", {
        Check(1058, "Create new document at startup", 7, 8),
        Check(1060, "Show tooltips", 7, 8 + kRow, 250, kHidden),
    }));
    // The label of the image import combo is hidden along with the combo, or it would be left
    // standing alone on its row.
    RegisterDialogTemplate(Page(128, "Other options", {
        Label("Undo levels:", 7, 8, 60),
        Edit(1062, 70, 8, 40),
        Check(1064, "Constrain the Scale bar alignment to vertical direction", 7, 8 + kRow),
        Label("When importing images:", 7, 8 + 2 * kRow, 100, kStatic, DI_HIDDEN),
        Combo(1066, 110, 8 + 2 * kRow, 160, kHidden),
        Check(1068, "Enable Text Encoding Converter's encodings", 7, 8 + 3 * kRow, 250, kHidden),
    }));
    RegisterDialogTemplate(Page(27469, "Windows management", {
        Check(1070, "Hide all windows of inactive projects", 7, 8),
        Check(1072, "Hide all font windows of inactive projects", 7, 8 + kRow),
        Check(1074, "Hide all windows of inactive fonts", 7, 8 + 2 * kRow),
    }));
}

void RegisterFontWindowPages()
{
    RegisterDialogTemplate(Page(132, "Font window", {
        Check(1165, "Open glyph in new window", 7, 8),
        Check(1166, "Double-click creates empty glyph first", 7, 8 + kRow),
    }));
    // The font list is written out because Combo has no style argument and this list needs
    // CBS_SORT. The page finds its face by text, so sorting does no harm there. From the fourth
    // row on, 4 is added to set the check boxes apart from the combos.
    RegisterDialogTemplate(Page(27473, "Chart cells", {
        Label("Default font mode:", 7, 8, 90),
        Combo(1146, 100, 8, 120),
        Label("Caption content:", 7, 8 + kRow, 90),
        Combo(1153, 100, 8 + kRow, 120),
        Label("Caption font:", 7, 8 + 2 * kRow, 90),
        {DlgItemKind::ComboDropList, 1149, "", 100, int16_t(8 + 2 * kRow), 120, 12, DI_GROUP, CBS_SORT},
        Combo(1151, 225, 8 + 2 * kRow, 30),
        Check(1155, "Show glyph template images in empty cells", 7, 8 + 3 * kRow + 4),
        Check(1157, "Show outline if no bitmap is present", 7, 8 + 4 * kRow + 4),
        Check(1159, "Enlarge glyphs in cells beyond their point size", 7, 8 + 5 * kRow + 4),
        Label("Max. enlargement:", 19, 8 + 6 * kRow + 4, 78),
        Combo(1161, 100, 8 + 6 * kRow + 4, 50),
    }));
    // The indent of 19 marks the method as depending on the check box above it, which also enables
    // it.
    RegisterDialogTemplate(Page(27474, "Drag-drop options", {
        Check(1163, "Keep replaced glyphs under new names", 7, 8),
        Check(1167, "Resample dropped glyphs to match destination point size", 7, 8 + kRow),
        Label("Resampling method:", 19, 8 + 2 * kRow, 78),
        Combo(1172, 100, 8 + 2 * kRow, 100),
    }));
}

void RegisterEditorPages()
{
    // Two columns, each with an x for its labels and one for its controls. The right one ends at
    // 215 + 50 = 265, within the page width of 280.
    const int16_t c1 = 7, b1 = 80, c2 = 140, b2 = 215;
    // Makes a 50 by 12 button without text. The template leaves it hidden although the label
    // beside it is visible, so putting something on show there is up to the code using the page.
    auto color = [](UINT id, int16_t x, int16_t y) {
        return DLGITEMDEF{DlgItemKind::Button, id, "", x, y, 50, 12, DI_HIDDEN};
    };
    RegisterDialogTemplate(Page(131, "View options", {
        Label("Grid:", c1, 8, 70),
        color(1230, b1, 8),
        Label("Starting from zoom:", c2, 8, 72),
        Combo(1108, b2, 8, 50),
        Label("Glyph metrics:", c1, 8 + kRow, 70),
        color(1235, b1, 8 + kRow),
        Label("Font metrics:", c1, 8 + 2 * kRow, 70),
        color(1226, b1, 8 + 2 * kRow),
        Label("Font bounding box:", c1, 8 + 3 * kRow, 70),
        color(1223, b1, 8 + 3 * kRow),
        Check(1110, "Metrics lines are one-pixel wide", c2, 8 + kRow, 135, kHidden),
        Label("Outline:", c1, 8 + 4 * kRow, 70),
        color(1244, b1, 8 + 4 * kRow),
        Label("Outline display:", c2, 8 + 4 * kRow, 72),
        Combo(1131, b2, 8 + 4 * kRow, 50),
        Check(1111, "Show nodes", c2, 8 + 5 * kRow, 135),
        Label("Cell:", c1, 8 + 6 * kRow, 70),
        color(1241, b1, 8 + 6 * kRow),
        Label("Selected cell:", c1, 8 + 7 * kRow, 70),
        color(1238, b1, 8 + 7 * kRow),
        Label("Cell mask:", c1, 8 + 8 * kRow, 70),
        color(1247, b1, 8 + 8 * kRow),
    }));
    // Both radio buttons come before the size edits, although the second sits a row lower, because
    // an edit between them would split the group. The fourth row is left empty as a gap.
    RegisterDialogTemplate(Page(27471, "Glyph window dimensions", {
        Label("Canvas size:", 7, 8, 100),
        Radio(1112, "Fixed:", 19, 8 + kRow, 40, true),
        Radio(1253, "Relative to font bounds", 19, 8 + 2 * kRow, 150, false),
        Edit(1115, 62, 8 + kRow, 36),
        Label("x", 101, 8 + kRow, 8),
        Edit(1118, 111, 8 + kRow, 36),
        Label("Visual &ascender:", 7, 8 + 4 * kRow, 62),
        Edit(1003, 72, 8 + 4 * kRow, 30),
        Label("and descender:", 107, 8 + 4 * kRow, 56),
        Edit(1004, 165, 8 + 4 * kRow, 30),
        Label("% of PPM", 200, 8 + 4 * kRow, 50),
    }));
    // The colour button is written out to get DI_GROUP, which ends the radio group before it.
    RegisterDialogTemplate(Page(27472, "Display transparency as", {
        Radio(1134, "Color:", 7, 8, 50, true),
        Radio(1250, "Grid:", 7, 8 + kRow, 50, false),
        {DlgItemKind::Button, 1232, "", 60, 8, 50, 12, DI_HIDDEN | DI_GROUP},
        Combo(1137, 60, 8 + kRow, 70),
    }));
    RegisterDialogTemplate(Page(133, "Bitmap pasting", {
        Label("Image position:", 7, 8, 110),
        Combo(1174, 120, 8, 150),
        Label("Drag-drop image resize:", 7, 8 + kRow, 110),
        Combo(1176, 120, 8 + kRow, 150),
        Label("Tool active after image pasting:", 7, 8 + 2 * kRow, 110),
        Combo(1186, 120, 8 + 2 * kRow, 150),
    }));
    // The list order differs from the screen order: the third radio button is on the fourth row
    // but is listed before the combo of the third row, whose DI_GROUP would otherwise cut it off
    // from the first two.
    RegisterDialogTemplate(Page(27475, "Color mapping options", {
        Radio(1178, "Keep font color table", 7, 8, 200, true),
        Radio(1212, "Generate new color table from image", 7, 8 + kRow, 200, false),
        Radio(1214, "Adapt existing color table", 7, 8 + 3 * kRow, 200, false),
        Combo(1182, 19, 8 + 2 * kRow, 150),
        {DlgItemKind::Slider, 1184, "", 19, int16_t(8 + 4 * kRow), 150, 12, DI_GROUP},
        Edit(1267, 175, 8 + 4 * kRow, 30),
        Check(1180, "Change font color mode automatically", 7, 8 + 5 * kRow + 4),
    }));
}

void RegisterExportPages()
{
    // Check box 1015 is phrased the other way round from its stored value; CFontsImportOptionsPage
    // does the inversion.
    RegisterDialogTemplate(Page(125, "Import options", {
        Check(1013, "Correct glyph metrics", 7, 8),
        Check(1015, "Omit warning messages (quiet mode)", 7, 8 + kRow),
        Check(1017, "Keep comments", 7, 8 + 2 * kRow),
    }));
    // The combo starts without lines; CGeneralExportOptionsPage adds one per available format.
    RegisterDialogTemplate(Page(27470, "Export options", {
        Label("Default font storage format: ", 7, 8, 110),
        Combo(1076, 120, 8, 150),
        Label("Default format is used for saving fonts along with .fnp projects.", 7, 8 + kRow + 4, 260),
    }));
    RegisterDialogTemplate(Page(27465, "BDF/ABF export options", {
        Check(1043, "Generate _XFREE86_GLYPH_RANGES fields", 7, 8),
        Check(1040, "Pad cells", 7, 8 + kRow),
        Check(1046, "Write encoding codepoints instead of Unicode codepoints", 7, 8 + 2 * kRow),
        Label("Line terminator:", 7, 8 + 3 * kRow + 4, 70),
        Combo(1039, 80, 8 + 3 * kRow + 4, 60),
    }));
    // The third check box is narrowed to 190, so it ends at 197 and leaves room for the combo at
    // 200.
    RegisterDialogTemplate(Page(27463, "TrueType-based OpenType SBIT export options", {
        Check(1027, "Embed bitmaps only in existing outline glyphs", 7, 8),
        Check(1038, "Export bitmaps by glyphs order, ignore Unicodes", 7, 8 + kRow),
        Check(1029, "Always generate missing outline glyphs consisting of:", 7, 8 + 2 * kRow, 190),
        Combo(1021, 200, 8 + 2 * kRow, 70),
        Label("Generate bitmap scaling table from:", 7, 8 + 3 * kRow + 4, 125),
        Edit(1023, 135, 8 + 3 * kRow + 4, 24),
        Label("PPM  to:", 163, 8 + 3 * kRow + 4, 30),
        Edit(1025, 195, 8 + 3 * kRow + 4, 24),
        Label("PPM", 223, 8 + 3 * kRow + 4, 20),
    }));
    // Three labels have the real ids 1318 to 1320, because the page disables them together with
    // the controls they describe. The first label serves both combos under it.
    RegisterDialogTemplate(Page(27464, "Lumiglyph export options", {
        Label("Put glyph data:", 7, 8, 70),
        Combo(1033, 80, 8, 110),
        Combo(1031, 80, 8 + kRow, 110),
        Label("Crop by:", 7, 8 + 2 * kRow, 70, 1318),
        Combo(1035, 80, 8 + 2 * kRow, 110),
        Label("Extra space:", 7, 8 + 3 * kRow, 70, 1319),
        Edit(1037, 80, 8 + 3 * kRow, 30),
        Label("% of font PPM", 115, 8 + 3 * kRow, 80, 1320),
    }));
    RegisterDialogTemplate(Page(27466, "HP Soft Font export options", {
        Label("Format:", 7, 8, 60),
        Combo(1052, 70, 8, 100),
        Label("Font type:", 7, 8 + kRow, 60),
        Combo(1049, 70, 8 + kRow, 100),
        Label("Orientation:", 7, 8 + 2 * kRow, 60),
        Combo(1055, 70, 8 + 2 * kRow, 100),
    }));
    RegisterDialogTemplate(Page(27467, "Mac Suitcase export options", {
        Check(1019, "Save resources in the data fork (.dfont)", 7, 8),
        Label("Note: the fonts saved in the data fork will not work in MacOS 9.", 7, 8 + kRow + 4, 260),
    }));
}

void RegisterConversionPages()
{
    // The two radio buttons have no text; the icon to the right of each serves as its label. With
    // y at 28 and a height of 10 they sit close to the middle of the 20 high icons, which start at
    // 22. The first icon's DI_GROUP ends the radio group.
    RegisterDialogTemplate(Page(136, "Image to font conversion", {
        Label("Cells ordering:", 7, 8, 100),
        Radio(1086, "", 19, 8 + kRow + 6, 12, true),
        Radio(1091, "", 79, 8 + kRow + 6, 12, false),
        {DlgItemKind::Icon, 290, "", 33, int16_t(8 + kRow), 20, 20, DI_GROUP},
        {DlgItemKind::Icon, 288, "", 93, int16_t(8 + kRow), 20, 20, 0},
        Check(1078, "Replace glyphs if already exist in the destination font", 7, 8 + 3 * kRow, 260, DI_GROUP),
        Check(1080, "Ignore glyph scaling set by the Scale tool", 7, 8 + 4 * kRow),
        Label("Sidebearings:", 7, 8 + 5 * kRow + 4, 100),
        Radio(1082, "Calculate automatically", 19, 8 + 6 * kRow + 4, 150, true),
        Radio(1094, "Use fixed:", 19, 8 + 7 * kRow + 4, 50, false),
        Label("Left:", 72, 8 + 7 * kRow + 4, 18),
        Edit(1084, 92, 8 + 7 * kRow + 4, 30),
        Label("Right:", 127, 8 + 7 * kRow + 4, 24),
        Edit(1088, 153, 8 + 7 * kRow + 4, 30),
        Label("UPM 1000 units", 188, 8 + 7 * kRow + 4, 70),
    }));
    // The opening text is written out since Label is fixed at a height of 8 and this one needs 18.
    // The server radio buttons are too, as Radio takes no flags to hide them. Static 1090 uses + 6
    // where its row uses + 4, the same shift of 2 that Label makes.
    RegisterDialogTemplate(Page(130, "Outline font editor", {
        {DlgItemKind::Static, kStatic,
         "Kerovia outline font editor such as Hanvector, Vectorion or Quenlark is required if you want to "
         "export scalable fonts.",
         7, 8, 266, 18, 0},
        Label("Trace outlines:", 7, 8 + 2 * kRow, 60),
        Combo(1093, 70, 8 + 2 * kRow, 100),
        Check(1096, "Ask me every time", 7, 8 + 3 * kRow, 250, DI_GROUP),
        Check(1100, "Activate server application automatically", 7, 8 + 4 * kRow, 250, kHidden),
        Check(1313, "Export outline font into ZNB file", 7, 8 + 5 * kRow),
        Label("Search server options:", 7, 8 + 6 * kRow + 4, 120, kStatic, DI_HIDDEN),
        {DlgItemKind::RadioButton, 1098, "Automatically search for server on local disks", 19,
         int16_t(8 + 7 * kRow + 4), 200, 10, kHidden | DI_GROUP},
        {DlgItemKind::RadioButton, 1209, "Use:", 19, int16_t(8 + 8 * kRow + 4), 30, 10, kHidden},
        {DlgItemKind::Static, 1090, "", 52, int16_t(8 + 8 * kRow + 6), 160, 8, kHidden | DI_GROUP},
        Button(1206, "Select...", 215, 8 + 8 * kRow + 2, 50, 14, kHidden),
    }));
}
} // namespace

// Can be called repeatedly: the flag lasts for the life of the program, and later calls return at
// once.
void RegisterOptionsTemplates()
{
    static bool registered = false;
    if (registered)
        return;
    // Set before the work starts, so a call made from within the registration would return too.
    registered = true;
    RegisterDialog();
    RegisterGeneralPages();
    RegisterFontWindowPages();
    RegisterEditorPages();
    RegisterExportPages();
    RegisterConversionPages();
}
