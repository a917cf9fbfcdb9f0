/*
 * Supplies the template and the data exchange of the outline font question, registering the
 * template when the first dialog is constructed, and keeps one program-wide rasterize flag that
 * the dialog itself does not touch.
 */
#include "app/application/COpenOutlineDlg.h"

#include "platform/CDataExchange.h"

namespace
{
void RegisterOpenOutlineTemplate()
{
    if (FindDialogTemplate(COpenOutlineDlg::kTemplateId))
        return;
    using K = DlgItemKind;
    RegisterDialogTemplate(
        {COpenOutlineDlg::kTemplateId,
         "Make bitmap font from outline font?",
         260,
         112,
         {{K::Static, 1251,
           "Pixmarque cannot edit outline fonts but it can make a bitmap font from the outline font. Pixmarque "
           "can rasterize the outline glyphs into bitmap glyphs or can leave the bitmap glyphs blank.",
           7, 7, 246, 40, 0},
          {K::RadioButton, COpenOutlineDlg::kIdRasterize, "Create bitmaps by rasterizing the outlines", 14, 52,
           230, 10, DI_GROUP},
          {K::RadioButton, COpenOutlineDlg::kIdLeaveBlank, "Leave bitmaps blank", 14, 66, 230, 10, 0},
          {K::DefButton, 1, "OK", 147, 90, 50, 14, DI_GROUP},
          {K::Button, 2, "Cancel", 203, 90, 50, 14, 0}}});
}
} // namespace

// The static starts as true and lasts until the program ends, so a caller can change the choice
// through the reference.
bool& OutlineRasterizeChoice()
{
    static bool rasterize = true;
    return rasterize;
}

COpenOutlineDlg::COpenOutlineDlg(CWnd* parent) : CDialog(kTemplateId, parent) { RegisterOpenOutlineTemplate(); }

void COpenOutlineDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    // DI_GROUP on the first button makes both buttons one group, so choosing kIdLeaveBlank gives
    // 1.
    DDX_Radio(pDX, kIdRasterize, m_choice);
}
