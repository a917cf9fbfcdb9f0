/*
 * Lets the user pick two open fonts, a matching rule, a blend mode, an opacity, a shift and a
 * destination, and keeps the choices in gBlend globals that outlive the dialog. The constructor
 * refills the two font lists, OnInitDialog fills the combos from them, DoDataExchange moves values
 * between globals and controls, and OnOK clamps the shifts before the base takes over. Combo and
 * radio choices are stored from 1 while the controls count from 0, so a stored 0 means no
 * selection.
 */
#include "fontviews/CMergeDialog.h"

#include <algorithm>
#include <string>

#include "fontdoc/ActionDialogs.h"
#include "fontdoc/CFontDocument.h"
#include "fontdoc/CMergeAction.h"
#include "platform/CComboBox.h"
#include "platform/CDataExchange.h"
#include "platform/ControlNotify.h"
#include "ui/controls/DialogUtilities.h"

using namespace ActionDialogLayout;

namespace
{
// gBlendMode holds the position in this list plus one, so "Multiply" is stored as 3. Moving an
// entry changes the meaning of a stored number.
const char* const kBlendModes[] = {"Normal",     "Behind",      "Multiply",   "Screen",     "Soft Light",
                                   "Hard Light", "Color Dodge", "Color Burn", "Darken",     "Lighten",
                                   "Difference", "Hue",         "Saturation", "Luminosity", "Copy Red",
                                   "Copy Green", "Copy Blue",   "Copy Opacity"};
const char* const kBlendInto[] = {"Current font", "New font"};

std::vector<SFilterValueDef> OpacityValues()
{
    return {{kIdBlendOpacitySlider, kIdBlendOpacityEdit, &gBlendOpacity, 0, 255, 0, 255}};
}

// Does nothing when the control is missing or is not a combo box. Rows keep the array's order,
// which the stored choices rely on.
void FillCombo(CWnd* dialog, UINT id, const char* const* texts, size_t count)
{
    if (auto* combo = dynamic_cast<CComboBox*>(dialog->GetDlgItem(id)))
    {
        combo->ResetContent();
        for (size_t i = 0; i < count; ++i)
            combo->AddString(texts[i]);
    }
}

// A combo's 1-based choice: unchanged without a selection.
void ExchangeChoice(CDataExchange* pDX, UINT id, int32_t& value)
{
    // A stored 1 selects row 0, and a stored 0 becomes -1, which is no selection. When reading, -1
    // is dropped and the old value stays.
    int index = value - 1;
    DDX_CBIndex(pDX, static_cast<int>(id), index);
    if (pDX->m_bSaveAndValidate && index >= 0)
        value = index + 1;
}
} // namespace

CMergeDialog::CMergeDialog(CFontAction* action) : CSliderFilterDialog(action, kIdBlendTemplate, OpacityValues())
{
    RegisterMergeDialogTemplate();
    m_showWholeFontCheck = 0;
    // Choices are positions in these lists, so the lists are refilled before the positions are
    // checked against their counts.
    FillOpenFontList(BlendBackgroundFonts());
    FillOpenFontList(BlendForegroundFonts());
    // A position left by an earlier dialog may lie past the end of today's list: 5 with three
    // fonts open becomes 3, and an empty list gives 0.
    gBlendBackground = std::min(gBlendBackground, BlendBackgroundFonts().GetCount());
    gBlendForeground = std::min(gBlendForeground, BlendForegroundFonts().GetCount());
    KeepOnCancel(&gBlendMatchBy);
    KeepOnCancel(&gBlendMode);
    KeepOnCancel(&gBlendBackground);
    KeepOnCancel(&gBlendForeground);
    KeepOnCancel(&gBlendInto);
    KeepOnCancel(&gBlendShiftX);
    KeepOnCancel(&gBlendShiftY);
}

// The leading :: calls the free function. Without it the member would call itself without end.
void CMergeDialog::FillOpenFontList(TArray<CFontDocument*>& list) { ::FillOpenFontList(list); }

int32_t CMergeDialog::FillFontCombo(UINT comboId, TArray<CFontDocument*>& list)
{
    auto* combo = dynamic_cast<CComboBox*>(GetDlgItem(comboId));
    if (combo)
        combo->ResetContent();
    int32_t current = 0;
    CBmpFont* sample = GetFontAction() ? GetFontAction()->GetFont() : nullptr;
    // The list counts from 1 and the combo from 0, so list[1] is row 0. The position is worked out
    // even when the combo is missing.
    for (int32_t i = 1; i <= list.GetCount(); ++i)
    {
        std::string name;
        list[i]->GetDocumentName(name);
        if (combo)
            combo->AddString(name.c_str());
        // The first match wins, because current is no longer 0 after it. Without a sample font or
        // a match the answer stays 0.
        if (current == 0 && sample && list[i]->GetFont() == sample)
            current = i;
    }
    return current;
}

void CMergeDialog::DoDataExchange(CDataExchange* pDX)
{
    CSliderFilterDialog::DoDataExchange(pDX);
    DDX_TextInt(pDX, kIdBlendShiftX, gBlendShiftX);
    DDX_TextInt(pDX, kIdBlendShiftY, gBlendShiftY);
    // DDX_Radio counts the buttons of the group from 0: by name is 0 and stored as 1, by Unicode
    // is 1 and stored as 2. With no button set it gives -1, and the stored value stays.
    int match = gBlendMatchBy - 1;
    DDX_Radio(pDX, kIdBlendByName, match);
    if (pDX->m_bSaveAndValidate && match >= 0)
        gBlendMatchBy = match + 1;
    ExchangeChoice(pDX, kIdBlendMode, gBlendMode);
    ExchangeChoice(pDX, kIdBlendBackground, gBlendBackground);
    ExchangeChoice(pDX, kIdBlendForeground, gBlendForeground);
    ExchangeChoice(pDX, kIdBlendInto, gBlendInto);
}

bool CMergeDialog::OnInitDialog()
{
    // The rows go in before the values are shown, since an index can be selected only when its row
    // exists.
    FillCombo(this, kIdBlendMode, kBlendModes, std::size(kBlendModes));
    FillCombo(this, kIdBlendInto, kBlendInto, std::size(kBlendInto));
    // Both lists start at the current font.
    gBlendBackground = FillFontCombo(kIdBlendBackground, BlendBackgroundFonts());
    gBlendForeground = FillFontCombo(kIdBlendForeground, BlendForegroundFonts());
    CSliderFilterDialog::OnInitDialog();
    Exchange(FALSE);
    return true;
}

bool CMergeDialog::OnControlCommand(UINT id, UINT code)
{
    // Just the notification that reports a changed value is handled for each control. Other codes
    // from the same control break out of the switch and go to the base.
    switch (id)
    {
    case kIdBlendShiftX:
    case kIdBlendShiftY:
        if (code != EN_CHANGE)
            break;
        NoteChange();
        return true;
    case kIdBlendByName:
    case kIdBlendByUnicode:
        if (code != BN_CLICKED)
            break;
        NoteChange();
        return true;
    case kIdBlendMode:
    case kIdBlendBackground:
    case kIdBlendForeground:
    case kIdBlendInto:
        if (code != CBN_SELCHANGE)
            break;
        NoteChange();
        return true;
    default:
        break;
    }
    return CSliderFilterDialog::OnControlCommand(id, code);
}

void CMergeDialog::OnOK()
{
    // The edits are read first, so that the clamp works on what the user typed and not on the
    // values from before.
    Exchange(TRUE);
    gBlendShiftX = std::clamp(gBlendShiftX, -kBlendShiftLimit, kBlendShiftLimit);
    gBlendShiftY = std::clamp(gBlendShiftY, -kBlendShiftLimit, kBlendShiftLimit);
    // The closing read takes the clamped values back from the edits.
    Exchange(FALSE);
    CSliderFilterDialog::OnOK();
}

void CMergeDialog::Install()
{
    RegisterActionDialog("CMergeDialog", [](const SActionDialogRequest& request) {
        if (!request.fontAction)
            return kNoActionDialog;
        CMergeDialog dialog(request.fontAction);
        return static_cast<int>(dialog.DoModal());
    });
}

void RegisterMergeDialogTemplate()
{
    static bool done = false;
    // The constructor calls this for each dialog, and the flag keeps the template from being
    // registered twice.
    if (done)
        return;
    done = true;
    // The Name button carries DI_GROUP and the Unicode button follows it directly. DDX_Radio needs
    // that order to number them 0 and 1.
    std::vector<DLGITEMDEF> own{
        Label("Fonts to blend:", 135, 8, 150, 1944, DI_BOLD),
        Label("&Background:", 135, 22, 55),
        Combo(kIdBlendBackground, 192, 20, 128),
        Label("Fore&ground:", 135, 38, 55),
        Combo(kIdBlendForeground, 192, 36, 128),
        Label("Match glyphs by:", 135, 54, 60),
        {DlgItemKind::RadioButton, kIdBlendByName, "&Name", 198, 53, 45, 10, DI_GROUP},
        {DlgItemKind::RadioButton, kIdBlendByUnicode, "&Unicode codepoint", 245, 53, 80, 10, 0},
        Label("Options:", 135, 70, 150, 1945, DI_BOLD),
        Label("Blend &mode:", 135, 84, 55),
        Combo(kIdBlendMode, 192, 82, 128),
        Label("Foreground o&pacity:", 135, 100, 75),
        Edit(kIdBlendOpacityEdit, 212, 98, 30),
        Label("0", 135, 116, 8, 1398),
        Slider(kIdBlendOpacitySlider, 145, 114, 150),
        Label("255", 297, 116, 18, 1400),
        Label("Shift background", 135, 134, 65),
        Label("&X:", 203, 134, 10),
        Edit(kIdBlendShiftX, 214, 132, 35),
        Label("&Y:", 255, 134, 10),
        Edit(kIdBlendShiftY, 266, 132, 35),
        Label("Blend &into:", 135, 152, 55),
        Combo(kIdBlendInto, 192, 150, 128),
    };
    DLGTEMPLATEDEF t = Frame(kIdBlendTemplate, "Blend Fonts", own, false, 330, 200);
    // The whole-font check box is not among the items above, so its text is changed here by id, in
    // the finished frame.
    for (DLGITEMDEF& item : t.items)
        if (item.id == kIdWholeFontCheck)
            item.text = "Export entire &font";
    RegisterDialogTemplate(t);
}
