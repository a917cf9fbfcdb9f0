/*
 * Keeps the check marks in the Qt list items themselves, so no separate array has to follow
 * insertions and removals; without a widget or item, GetCheck answers 0 and SetCheck does nothing.
 */
#include "platform/CCheckListBox.h"

#include <QListWidget>

int CCheckListBox::AddCheckItem(LPCTSTR text)
{
    const int index = AddString(text);
    // A Qt item shows no check box until it has a check state.
    SetCheck(index, 0);
    return index;
}

int CCheckListBox::GetCheck(int index) const
{
    auto* list = qobject_cast<QListWidget*>(GetSafeHwnd());
    QListWidgetItem* item = list && index >= 0 ? list->item(index) : nullptr;
    return item && item->checkState() == Qt::Checked ? 1 : 0;
}

void CCheckListBox::SetCheck(int index, int check)
{
    auto* list = qobject_cast<QListWidget*>(GetSafeHwnd());
    QListWidgetItem* item = list && index >= 0 ? list->item(index) : nullptr;
    if (!item)
        return;
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(check ? Qt::Checked : Qt::Unchecked);
}
