/*
 * Watches the application's key presses while a CPageKeys lives and turns Tab combinations within
 * one dialog into page commands or a move of the focus. Ctrl combinations are posted as
 * WM_COMMAND, so the dialog handles them like a button click; plain Tab on the tree calls the
 * link's focusPage, for which FocusFirstPageControl does the search.
 */
#include "metrics/PageKeys.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QWidget>

#include "platform/ControlNotify.h"

CPageKeys::CPageKeys(SPageKeysLink link) : mLink(std::move(link))
{
    // Installed on the application because a key press goes to the widget with the focus, not to
    // the dialog.
    if (QCoreApplication* app = QCoreApplication::instance())
        app->installEventFilter(this);
}

CPageKeys::~CPageKeys()
{
    if (QCoreApplication* app = QCoreApplication::instance())
        app->removeEventFilter(this);
}

bool CPageKeys::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType() || !mLink.dialog)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() != Qt::Key_Tab && key->key() != Qt::Key_Backtab)
        return false;
    QWidget* dialog = mLink.dialog->GetSafeHwnd();
    auto* widget = static_cast<QWidget*>(watched);
    // window() is the widget's top-level window, so keys typed in other windows pass through.
    if (!dialog || widget->window() != dialog)
        return false;
    const auto mods = key->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
    if (mods & Qt::ControlModifier)
    {
        if (mods & Qt::AltModifier)
            return false;
        // Qt usually reports Shift+Tab as Key_Backtab, so either sign means backwards.
        const bool previous = (mods & Qt::ShiftModifier) || key->key() == Qt::Key_Backtab;
        // Posted rather than sent, so this key event is over before the page that holds the focus
        // may be hidden.
        mLink.dialog->PostMessage(WM_COMMAND,
                                  MAKEWPARAM(previous ? mLink.previousCommand : mLink.nextCommand, BN_CLICKED), 0);
        return true;
    }
    CWnd* tree = mLink.tree ? mLink.tree() : nullptr;
    if (!mods && key->key() == Qt::Key_Tab && tree && widget == tree->GetSafeHwnd() && mLink.hasPage &&
        mLink.hasPage() && mLink.focusPage)
    {
        mLink.focusPage();
        return true;
    }
    return false;
}

void FocusFirstPageControl(CWnd& page)
{
    QWidget* w = page.GetSafeHwnd();
    if (!w)
        return;
    // The focus chain is a ring through the whole window: isAncestorOf skips widgets outside the
    // page, and coming back to w ends the search.
    for (QWidget* child = w->nextInFocusChain(); child && child != w; child = child->nextInFocusChain())
        if (w->isAncestorOf(child) && (child->focusPolicy() & Qt::TabFocus) && child->isEnabled() &&
            child->isVisible())
        {
            child->setFocus(Qt::TabFocusReason);
            return;
        }
    page.SetFocus();
}
