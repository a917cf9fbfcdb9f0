#include <Types.r>
#define	Include_User_Template
#define	User_Template_File "KVCustomTypes.r"
#include <AppFramework.r>
#include "TraitsDefs.r"
#include "kv_res.h"

#define IDOK 1
#define IDCANCEL 2

resource 'WIND'(IDD_FIND_GLYPH){
  {200, 200, 585, 834},
  movableDBoxProc,
  invisible,
  noGoAway,
  0,
  "Find Glyph",
  noAutoCenter
};

Resource 'PPob' (IDD_FIND_GLYPH){{
 ObjectData { DialogBox {IDD_FIND_GLYPH, modal, noCloseBox, hasTitleBar, noResize, noSizeBox, noZoom, hasShowNew, enabled, hasTarget, noGetSelectClick, noHideOnSuspend, hasDelaySelect, noEraseOnUpdate,
    634, 385, 634, 385, 634, 385, 0, -1, -1}},
 BeginSubs {},
    ObjectData {WindowThemeAttachment {any,execute,hasOwner,activeDialog,inactiveDialog,activeDialog,inactiveDialog}},
    ObjectData {PopupButton {1521, {175, 28}, visible , enabled, unbound, unbound, unbound, unbound, 23, 22, 0,
      defaultSuperView, 1521, noExtended, noCondensed, noShadow, noOutline, noUnderline, noItalic, noBold, alignLeft, 700 , 0, noResMenu, hasFixedWidth, useAppFont, "", 0, 1}},
    ObjectData {PopupButton {1679, {223, 28}, visible , enabled, unbound, unbound, unbound, unbound, 207, 22, 0,
      defaultSuperView, 1679, noExtended, noCondensed, noShadow, noOutline, noUnderline, noItalic, noBold, alignLeft, 701 , 0, noResMenu, hasFixedWidth, useAppFont, "", 0, 1}},
    ObjectData {EditText {1218, {407, 23}, visible , enabled, unbound, unbound, unbound, unbound, 23, 58, 0,
      defaultSuperView, 1218, regular, useAppFont, "", 32767, hasBox, noWordWrap, noAutoScroll, noTextBuffering, noOutlineHilite, noInlineInput, noTextServices, noFilter}},
    ObjectData {CFIListBox {1680, {407, 239}, visible , enabled, unbound, unbound, unbound, unbound, 23, 97, 0,
      defaultSuperView, noHorizScroll, hasVertScroll, noGrowBox, hasFocusBox, 1680, useSystemFont, textList, {}}},
    ObjectData {StaticText {1523, {181, 314}, visible , enabled, unbound, unbound, unbound, unbound, 446, 22, 0,
      defaultSuperView, useAppFont, ""}},
    ObjectData {PushButton {1168, {120, 20}, visible , enabled, unbound, unbound, unbound, unbound, 23, 351, 0,
      defaultSuperView, 1168, 0, textOnly, useAppFont, "Select", notDefault}},
    ObjectData {PushButton {1, {114, 20}, visible , enabled, unbound, unbound, unbound, unbound, 513, 351, 0,
      defaultSuperView, 1, 0, textOnly, useSystemFont, "OK", notDefault}},
    ObjectData {PushButton {2, {114, 20}, visible , enabled, unbound, unbound, unbound, unbound, 388, 351, 0,
      defaultSuperView, 2, 0, textOnly, useSystemFont, "Cancel", notDefault}},
 EndSubs {}
}};
resource 'RidL' (IDD_FIND_GLYPH) {{
  1521,
  1679,
  1218,
  1680,
  1523,
  1168,
  1,
  2,
}};
resource 'WIND'(IDD_GLYPH_PROPERTIES){
  {200, 200, 509, 787},
  movableDBoxProc,
  invisible,
  noGoAway,
  0,
  "Glyph Properties",
  noAutoCenter
};

Resource 'PPob' (IDD_GLYPH_PROPERTIES){{
 ObjectData { DialogBox {IDD_GLYPH_PROPERTIES, modal, noCloseBox, hasTitleBar, noResize, noSizeBox, noZoom, hasShowNew, enabled, hasTarget, noGetSelectClick, noHideOnSuspend, hasDelaySelect, noEraseOnUpdate,
    587, 309, 587, 309, 587, 309, 0, -1, -1}},
 BeginSubs {},
    ObjectData {WindowThemeAttachment {any,execute,hasOwner,activeDialog,inactiveDialog,activeDialog,inactiveDialog}},
    ObjectData {StaticText {1523, {175, 238}, visible , enabled, unbound, unbound, unbound, unbound, 23, 22, 0,
      defaultSuperView, useAppFont, ""}},
    ObjectData {StaticText {0, {131, 16}, visible , enabled, unbound, unbound, unbound, unbound, 216, 26, 0,
      defaultSuperView, useAppFont, "Name:"}},
    ObjectData {PopupButton {1214, {153, 28}, visible , enabled, unbound, unbound, unbound, unbound, 353, 22, 0,
      defaultSuperView, 1214, noExtended, noCondensed, noShadow, noOutline, noUnderline, noItalic, noBold, alignLeft, 702 , 0, noResMenu, hasFixedWidth, useAppFont, "", 0, 1}},
    ObjectData {PushButton {1066, {65, 20}, visible , enabled, unbound, unbound, unbound, unbound, 513, 22, 0,
      defaultSuperView, 1066, 0, textOnly, useAppFont, "", notDefault}},
    ObjectData {StaticText {0, {131, 16}, visible , enabled, unbound, unbound, unbound, unbound, 216, 61, 0,
      defaultSuperView, useAppFont, "Unicode:"}},
    ObjectData {EditText {1206, {153, 23}, visible , enabled, unbound, unbound, unbound, unbound, 353, 57, 0,
      defaultSuperView, 1206, regular, useAppFont, "", 32767, hasBox, noWordWrap, noAutoScroll, noTextBuffering, noOutlineHilite, noInlineInput, noTextServices, noFilter}},
    ObjectData {PushButton {1213, {65, 20}, visible , enabled, unbound, unbound, unbound, unbound, 513, 57, 0,
      defaultSuperView, 1213, 0, textOnly, useAppFont, "", notDefault}},
    ObjectData {StaticText {0, {131, 16}, visible , enabled, unbound, unbound, unbound, unbound, 216, 95, 0,
      defaultSuperView, useAppFont, "Body:"}},
    ObjectData {StaticText {1207, {153, 16}, visible , enabled, unbound, unbound, unbound, unbound, 353, 95, 0,
      defaultSuperView, useAppFont, ""}},
    ObjectData {StaticText {0, {131, 16}, visible , enabled, unbound, unbound, unbound, unbound, 216, 95, 0,
      defaultSuperView, useAppFont, "Left:"}},
    ObjectData {EditText {1208, {153, 23}, visible , enabled, unbound, unbound, unbound, unbound, 353, 91, 0,
      defaultSuperView, 1208, regular, useAppFont, "", 32767, hasBox, noWordWrap, noAutoScroll, noTextBuffering, noOutlineHilite, noInlineInput, noTextServices, noFilter}},
    ObjectData {StaticText {0, {131, 16}, visible , enabled, unbound, unbound, unbound, unbound, 216, 130, 0,
      defaultSuperView, useAppFont, "Right:"}},
    ObjectData {EditText {1209, {153, 23}, visible , enabled, unbound, unbound, unbound, unbound, 353, 126, 0,
      defaultSuperView, 1209, regular, useAppFont, "", 32767, hasBox, noWordWrap, noAutoScroll, noTextBuffering, noOutlineHilite, noInlineInput, noTextServices, noFilter}},
    ObjectData {StaticText {0, {131, 16}, visible , enabled, unbound, unbound, unbound, unbound, 216, 165, 0,
      defaultSuperView, useAppFont, "Width:"}},
    ObjectData {EditText {1211, {153, 23}, visible , enabled, unbound, unbound, unbound, unbound, 353, 160, 0,
      defaultSuperView, 1211, regular, useAppFont, "", 32767, hasBox, noWordWrap, noAutoScroll, noTextBuffering, noOutlineHilite, noInlineInput, noTextServices, noFilter}},
    ObjectData {PushButton {1215, {65, 20}, visible , disabled, unbound, unbound, unbound, unbound, 513, 160, 0,
      defaultSuperView, 1215, 0, textOnly, useAppFont, "", notDefault}},
    ObjectData {StaticText {0, {131, 17}, visible , enabled, unbound, unbound, unbound, unbound, 216, 198, 0,
      defaultSuperView, useAppFont, "Scalable width:"}},
    ObjectData {EditText {1212, {153, 23}, visible , enabled, unbound, unbound, unbound, unbound, 353, 195, 0,
      defaultSuperView, 1212, regular, useAppFont, "", 32767, hasBox, noWordWrap, noAutoScroll, noTextBuffering, noOutlineHilite, noInlineInput, noTextServices, noFilter}},
    ObjectData {StaticText {0, {131, 17}, visible , enabled, unbound, unbound, unbound, unbound, 216, 233, 0,
      defaultSuperView, useAppFont, "Vertical offset:"}},
    ObjectData {EditText {1210, {153, 23}, visible , enabled, unbound, unbound, unbound, unbound, 353, 230, 0,
      defaultSuperView, 1210, regular, useAppFont, "", 32767, hasBox, noWordWrap, noAutoScroll, noTextBuffering, noOutlineHilite, noInlineInput, noTextServices, noFilter}},
    ObjectData {PushButton {1216, {44, 20}, visible , enabled, unbound, unbound, unbound, unbound, 23, 273, 0,
      defaultSuperView, 1216, 0, textOnly, useAppFont, "", notDefault}},
    ObjectData {PushButton {1217, {44, 20}, visible , enabled, unbound, unbound, unbound, unbound, 73, 273, 0,
      defaultSuperView, 1217, 0, textOnly, useAppFont, "", notDefault}},
    ObjectData {PushButton {1, {113, 20}, visible , enabled, unbound, unbound, unbound, unbound, 465, 273, 0,
      defaultSuperView, 1, 0, textOnly, useSystemFont, "OK", notDefault}},
    ObjectData {PushButton {2, {114, 20}, visible , enabled, unbound, unbound, unbound, unbound, 336, 273, 0,
      defaultSuperView, 2, 0, textOnly, useSystemFont, "Cancel", notDefault}},
 EndSubs {}
}};
resource 'RidL' (IDD_GLYPH_PROPERTIES) {{
  1523,
  1214,
  1066,
  1206,
  1213,
  1207,
  1208,
  1209,
  1211,
  1215,
  1212,
  1210,
  1216,
  1217,
  1,
  2,
}};
resource 'MENU' (700) {
  700,
  0,
  0x7FFFFFFF,
  enabled,
  "", {
  }
};

resource 'MENU' (701) {
  701,
  0,
  0x7FFFFFFF,
  enabled,
  "", {
  }
};

resource 'MENU' (702) {
  702,
  0,
  0x7FFFFFFF,
  enabled,
  "", {
  }
};

