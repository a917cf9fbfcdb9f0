// The fonts of windows: a GDI font given to a window's widget.
#include <algorithm>
#include <cstring>
#include <string>

#include <QFont>

#include "platform/CDC.h"
#include "platform/CWnd.h"
#include "platform/GDI.h"
#include "platform/ToolkitFonts.h"

void CWnd::SetFont(CFont* pFont, BOOL bRedraw)
{
    m_font = pFont;
    QWidget* w = m_hWnd.data();
    if (!w)
        return;
    const auto* font = pFont ? static_cast<const GdiFont*>(static_cast<HFONT>(*pFont)) : nullptr;
    if (!font) {
        QFont plain;
        KeepToOwnFace(plain);
        w->setFont(plain);
        return;
    }
    const LOGFONTA& lf = font->lf;
    const std::string face(lf.lfFaceName, strnlen(lf.lfFaceName, sizeof lf.lfFaceName));
    // A family whose faces pass the limits of the import, kept to its own
    // face; else the toolkit's own font.
    QFont f = ToolkitFontOfFamily(face);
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
