/*
 * Lists the visible subwindows of an MDI frame and lets the user activate or close one. Fill
 * rebuilds the rows and stores the subwindow in each item; both actions go through SelectedWindow,
 * which gives a window only while the area still holds it visible. Activating ends the dialog,
 * closing refreshes the list and keeps it open.
 */
#include "platform/CWindowsListDlg.h"

#include <QDialog>
#include <QMdiArea>
#include <QMdiSubWindow>

#include "platform/CFrameWnd.h"

namespace {
void RegisterTemplate()
{
    using K = DlgItemKind;
    using D = CWindowsListDlg;
    RegisterDialogTemplate({D::IDD,
                            "Windows",
                            250,
                            150,
                            {{K::Static, D::IDC_LABEL, "&Select window:", 7, 7, 170, 8, 0},
                             {K::DefButton, D::IDC_ACTIVATE, "&Activate", 186, 18, 57, 14, 0},
                             {K::Button, D::IDC_CLOSE_WINDOW, "&Close Window", 186, 36, 57, 14, 0},
                             {K::Button, IDOK, "OK", 186, 129, 57, 14, 0}}});
}
} // namespace

CWindowsListDlg::CWindowsListDlg(CMDIFrameWnd* frame) : CDialog(IDD, frame), mFrame(frame) { RegisterTemplate(); }

bool CWindowsListDlg::OnInitDialog()
{
    mList = new QListWidget(Dialog());
    PlaceControl(mList, 7, 18, 172, 125);
    mList->show();
    QObject::connect(mList, &QListWidget::itemDoubleClicked, Context(), [this](QListWidgetItem*) { OnActivate(); });
    Fill();
    return true;
}

void CWindowsListDlg::Fill()
{
    if (!mList || !mFrame)
        return;
    mList->clear();
    CMDIChildWnd* active = mFrame->MDIGetActive();
    // In the order the windows were opened.
    if (QMdiArea* area = mFrame->MDIClient())
        for (QMdiSubWindow* sub : area->subWindowList(QMdiArea::CreationOrder)) {
            // A closed subwindow can stay in the area, hidden, until Qt deletes it; without this
            // test the refill after a close would list it again.
            if (sub->isHidden())
                continue;
            auto* item = new QListWidgetItem(sub->windowTitle(), mList);
            item->setData(Qt::UserRole, QVariant::fromValue(static_cast<QObject*>(sub)));
            if (active && active->SubWindow() == sub)
                mList->setCurrentItem(item);
        }
    // Reached without a current item when no child is active or the active one is hidden; the
    // buttons then act on the first row.
    if (!mList->currentItem() && mList->count() > 0)
        mList->setCurrentRow(0);
}

bool CWindowsListDlg::OnCommand(UINT id)
{
    switch (id) {
    case IDC_ACTIVATE: OnActivate(); return true;
    case IDC_CLOSE_WINDOW: OnCloseWindow(); return true;
    default: return CDialog::OnCommand(id);
    }
}

namespace {
QMdiSubWindow* SelectedWindow(QListWidget* list, QMdiArea* area)
{
    QListWidgetItem* item = list ? list->currentItem() : nullptr;
    if (!item || !area)
        return nullptr;
    auto* sub = qobject_cast<QMdiSubWindow*>(item->data(Qt::UserRole).value<QObject*>());
    // Only a window that is still in the area.
    return sub && area->subWindowList().contains(sub) && !sub->isHidden() ? sub : nullptr;
}
} // namespace

void CWindowsListDlg::OnActivate()
{
    QMdiSubWindow* sub = SelectedWindow(mList, mFrame ? mFrame->MDIClient() : nullptr);
    if (!sub)
        return;
    // Done before EndDialog, while the selection can still be read from the list.
    mFrame->MDIClient()->setActiveSubWindow(sub);
    EndDialog(IDOK);
}

void CWindowsListDlg::OnCloseWindow()
{
    QMdiSubWindow* sub = SelectedWindow(mList, mFrame ? mFrame->MDIClient() : nullptr);
    if (!sub)
        return;
    // The window may refuse to close, so the rows are rebuilt from the area rather than the item
    // being removed.
    sub->close();
    Fill();
}
