#pragma once
// "Blend Fonts": the background and foreground fonts among the open font
// windows, how glyphs match, the blend mode, the foreground's opacity, the
// background's shift and where the result goes; the preview shows the blend
// on the sample glyph.
#include "core/TArray.h"
#include "fontviews/CFilterDialogs.h"

class CFontDocument;

constexpr UINT kIdBlendTemplate = 321;
constexpr UINT kIdBlendBackground = 251;
constexpr UINT kIdBlendForeground = 262;
constexpr UINT kIdBlendInto = 273;
constexpr UINT kIdBlendMode = 1405;
constexpr UINT kIdBlendByName = 269;
constexpr UINT kIdBlendByUnicode = 1250;
constexpr UINT kIdBlendOpacitySlider = 1403;
constexpr UINT kIdBlendOpacityEdit = 1404;
constexpr UINT kIdBlendShiftX = 1401;
constexpr UINT kIdBlendShiftY = 1402;

class CMergeDialog : public CSliderFilterDialog
{
public:
    explicit CMergeDialog(CFontAction* action);

    void DoDataExchange(CDataExchange* pDX) override;
    bool OnInitDialog() override;
    void OnOK() override;

    // Empties the list and appends every open font document in the order of
    // the program's document list.
    static void FillOpenFontList(TArray<CFontDocument*>& list);
    // Lists the documents' names in the combo; answers the 1-based position
    // of the document whose font is the dialog's sample font, 0 when none.
    int32_t FillFontCombo(UINT comboId, TArray<CFontDocument*>& list);

    static void Install();

protected:
    bool OnControlCommand(UINT id, UINT code) override;
};

void RegisterMergeDialogTemplate();
