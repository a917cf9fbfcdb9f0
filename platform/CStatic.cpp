/*
 * Shows text, pictures, filled rectangles or frames with a single QLabel, whose look is set from
 * the style bits at creation. Later pictures arrive through SetBitmap(), called directly or by
 * STM_SETIMAGE, which stores the handle and passes the pixels on to SetImage(). Text messages go
 * to a shared helper before the base class sees them.
 */
#include "platform/CStatic.h"

#include <algorithm>
#include <cstring>

#include <QLabel>
#include <QPixmap>

#include "platform/CDialog.h"

BOOL CStatic::Create(LPCTSTR lpszText, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CWnd::Create("STATIC", lpszText, dwStyle | WS_CHILD, rect, pParentWnd, nID);
}

QWidget* CStatic::CreateWidgetForWindow(const CREATESTRUCT& cs, QWidget* parent)
{
    const DWORD style = DWORD(cs.style);
    // The low bits hold one type number, not separate flags: SS_ICON is 3, the same bits as
    // SS_CENTER and SS_RIGHT together.
    const DWORD type = style & SS_TYPEMASK;
    auto* label = new QLabel(parent);
    // Otherwise QLabel would detect markup, and text such as "<b>" would be formatted instead of
    // shown.
    label->setTextFormat(Qt::PlainText);
    switch (type) {
    case SS_ICON:
    case SS_BITMAP:
        label->setAlignment((style & SS_CENTERIMAGE) ? Qt::AlignCenter : (Qt::AlignLeft | Qt::AlignTop));
        break;
    case SS_BLACKRECT:
    case SS_GRAYRECT:
    case SS_WHITERECT: {
        // A label does not paint its Window colour by default, so without this the rectangle would
        // not show.
        label->setAutoFillBackground(true);
        QPalette p = label->palette();
        p.setColor(QPalette::Window, type == SS_BLACKRECT ? Qt::black : type == SS_WHITERECT ? Qt::white : Qt::gray);
        label->setPalette(p);
        break;
    }
    case SS_BLACKFRAME:
    case SS_GRAYFRAME:
    case SS_WHITEFRAME: label->setFrameShape(QFrame::Box); break;
    case SS_ETCHEDHORZ:
        label->setFrameShape(QFrame::HLine);
        label->setFrameShadow(QFrame::Sunken);
        break;
    case SS_ETCHEDVERT:
        label->setFrameShape(QFrame::VLine);
        label->setFrameShadow(QFrame::Sunken);
        break;
    case SS_ETCHEDFRAME:
        label->setFrameShape(QFrame::Box);
        label->setFrameShadow(QFrame::Sunken);
        break;
    default: {
        label->setText(QString::fromUtf8(cs.lpszName ? cs.lpszName : ""));
        label->setWordWrap(type != SS_LEFTNOWORDWRAP && type != SS_SIMPLE);
        const Qt::Alignment h = type == SS_CENTER ? Qt::AlignHCenter : type == SS_RIGHT ? Qt::AlignRight : Qt::AlignLeft;
        label->setAlignment(h | ((style & SS_CENTERIMAGE) ? Qt::AlignVCenter : Qt::AlignTop));
        break;
    }
    }
    // Runs after the switch, so the sunken panel replaces a frame chosen there.
    if (style & SS_SUNKEN) {
        label->setFrameShape(QFrame::Panel);
        label->setFrameShadow(QFrame::Sunken);
    }
    return label;
}

HBITMAP CStatic::SetBitmap(HBITMAP hBitmap)
{
    // Neither bitmap is deleted here; the previous handle goes back to the caller.
    HBITMAP old = m_bitmap;
    m_bitmap = hBitmap;
    SetImage(hBitmap ? ImageFromBitmap(hBitmap) : QImage());
    return old;
}

void CStatic::SetImage(const QImage& image)
{
    // A null image gives an empty pixmap, which clears the label; a picture also replaces any
    // text.
    if (auto* label = qobject_cast<QLabel*>(GetSafeHwnd()))
        label->setPixmap(image.isNull() ? QPixmap() : QPixmap::fromImage(image));
}

LRESULT CStatic::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    QWidget* w = GetSafeHwnd();
    switch (message) {
    case STM_SETIMAGE: return LRESULT(SetBitmap(reinterpret_cast<HBITMAP>(lParam)));
    case STM_GETIMAGE: return LRESULT(m_bitmap);
    default: {
        LRESULT result = 0;
        if (HandleControlTextMessage(w, message, wParam, lParam, result))
            return result;
        return CWnd::DefWindowProc(message, wParam, lParam);
    }
    }
}
