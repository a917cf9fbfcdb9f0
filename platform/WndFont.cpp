// The fonts of windows: a GDI font given to a window's widget.
#include <algorithm>
#include <cstring>

#include <QFont>

#include "platform/CDC.h"
#include "platform/CWnd.h"
#include "platform/GDI.h"

void CWnd::SetFont(CFont* pFont, BOOL bRedraw)
{
    m_font = pFont;
    QWidget* w = m_hWnd.data();
    if (!w)
        return;
    const auto* font = pFont ? static_cast<const GdiFont*>(static_cast<HFONT>(*pFont)) : nullptr;
    if (!font) {
        w->setFont(QFont());
        return;
    }
    const LOGFONTA& lf = font->lf;
    QFont f(QString::fromUtf8(lf.lfFaceName, int(strnlen(lf.lfFaceName, sizeof lf.lfFaceName))));
    // A negative height is the character height, a positive one the cell's.
    if (lf.lfHeight < 0)
        f.setPixelSize(-lf.lfHeight);
    else if (lf.lfHeight > 0)
        f.setPixelSize(std::max(1, lf.lfHeight * 4 / 5));
    if (lf.lfWeight > 0)
        f.setBold(lf.lfWeight >= 600);
    f.setItalic(lf.lfItalic != 0);
    f.setUnderline(lf.lfUnderline != 0);
    f.setStrikeOut(lf.lfStrikeOut != 0);
    w->setFont(f);
    if (bRedraw)
        w->update();
}
