#include "ui/options/COptionsColorButton.h"

#include <QColorDialog>

namespace {
COptionsColorButton::Chooser& CurrentChooser()
{
    static COptionsColorButton::Chooser chooser;
    return chooser;
}

bool RunColorDialog(COptionsColorButton& button, COLORREF& color)
{
    QColor start(int(color & 0xFF), int((color >> 8) & 0xFF), int((color >> 16) & 0xFF));
    QColor chosen = QColorDialog::getColor(start, button.GetSafeHwnd(), QStringLiteral("Other..."));
    if (!chosen.isValid())
        return false;
    color = RGB(chosen.red(), chosen.green(), chosen.blue());
    return true;
}
} // namespace

BEGIN_MESSAGE_MAP(COptionsColorButton, CKitColorButton)
ON_WM_LBUTTONUP()
END_MESSAGE_MAP()

void COptionsColorButton::SetChooser(Chooser chooser) { CurrentChooser() = std::move(chooser); }

void COptionsColorButton::ChooseColor()
{
    COLORREF color = m_color;
    bool chosen = CurrentChooser() ? CurrentChooser()(*this, color) : RunColorDialog(*this, color);
    if (!chosen || !IsWindow())
        return;
    SetColor(color);
    NotifyClicked();
}

void COptionsColorButton::OnLButtonUp(UINT, CPoint point)
{
    if (IsWindowEnabled() && GetClientRect().PtInRect(point))
        ChooseColor();
}
