/*
 * Lets code written for the Win32 tree control drive a QTreeWidget. An HTREEITEM is the address of
 * a QTreeWidgetItem with its type changed, so there is no handle table, and a handle is valid just
 * as long as its item lives. The TVI_ values are markers, not addresses, and have to be filtered
 * out before a handle is dereferenced. Changes travel the other way through Qt signals, connected
 * when the widget is created, whose handlers fill an NMTREEVIEW and send it to the parent as
 * WM_NOTIFY.
 */
#include "platform/CTreeCtrl.h"

#include <algorithm>

#include <QHeaderView>
#include <QSignalBlocker>
#include <QTreeWidget>

namespace {
constexpr int kDataRole = Qt::UserRole + 1;

QTreeWidgetItem* Item(HTREEITEM h) { return reinterpret_cast<QTreeWidgetItem*>(h); }
HTREEITEM Handle(QTreeWidgetItem* item) { return reinterpret_cast<HTREEITEM>(item); }

bool IsSpecial(HTREEITEM h) { return h == TVI_ROOT || h == TVI_FIRST || h == TVI_LAST || h == TVI_SORT; }

// The tree widget: tells whether the user (mouse or keys) moved the selection.
class PTreeWidget : public QTreeWidget
{
public:
    explicit PTreeWidget(QWidget* parent) : QTreeWidget(parent) {}
    // Qt emits currentItemChanged while the base handler is still running, so NotifySelChanged
    // finds here which input moved the selection. Outside the two press handlers it is
    // TVC_UNKNOWN.
    UINT cause = TVC_UNKNOWN;

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        cause = TVC_BYMOUSE;
        QTreeWidget::mousePressEvent(event);
        cause = TVC_UNKNOWN;
    }
    void keyPressEvent(QKeyEvent* event) override
    {
        cause = TVC_BYKEYBOARD;
        QTreeWidget::keyPressEvent(event);
        cause = TVC_UNKNOWN;
    }
};

// The text is left out, and stateMask shows that bold is not reported either. A null item, as when
// nothing was selected before, gives a null handle and zeros; an item both selected and expanded
// gives 0x0002 | 0x0020 = 0x0022.
void FillItem(TVITEM& record, QTreeWidgetItem* item)
{
    record.mask = TVIF_HANDLE | TVIF_PARAM | TVIF_STATE;
    record.hItem = Handle(item);
    record.lParam = item ? LPARAM(item->data(0, kDataRole).toULongLong()) : 0;
    record.state = 0;
    if (item) {
        if (item->isSelected())
            record.state |= TVIS_SELECTED;
        if (item->isExpanded())
            record.state |= TVIS_EXPANDED;
    }
    record.stateMask = TVIS_SELECTED | TVIS_EXPANDED;
}
} // namespace

BOOL CTreeCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CWnd::Create("SysTreeView32", nullptr, dwStyle | WS_CHILD, rect, pParentWnd, nID);
}

QWidget* CTreeCtrl::CreateWidgetForWindow(const CREATESTRUCT& cs, QWidget* parent)
{
    const DWORD style = DWORD(cs.style);
    auto* tree = new PTreeWidget(parent);
    tree->setColumnCount(1);
    tree->header()->hide();
    tree->setRootIsDecorated((style & TVS_LINESATROOT) != 0);
    tree->setSelectionMode(QAbstractItemView::SingleSelection);
    tree->setExpandsOnDoubleClick(true);
    // The lambdas capture this; Qt drops each connection when its context object is destroyed.
    QObject::connect(tree, &QTreeWidget::currentItemChanged, Context(),
                     [this](QTreeWidgetItem* now, QTreeWidgetItem* old) { NotifySelChanged(now, old); });
    QObject::connect(tree, &QTreeWidget::itemExpanded, Context(),
                     [this](QTreeWidgetItem* item) { NotifyExpanded(item, TVE_EXPAND); });
    QObject::connect(tree, &QTreeWidget::itemCollapsed, Context(),
                     [this](QTreeWidgetItem* item) { NotifyExpanded(item, TVE_COLLAPSE); });
    return tree;
}

QTreeWidget* CTreeCtrl::Tree() const { return qobject_cast<QTreeWidget*>(GetSafeHwnd()); }

void CTreeCtrl::NotifySelChanged(QTreeWidgetItem* now, QTreeWidgetItem* old)
{
    auto* tree = static_cast<PTreeWidget*>(Tree());
    // A mouse press moves the current item before the selection, so selecting it here makes
    // itemNew carry TVIS_SELECTED.
    if (tree && now)
        now->setSelected(true);
    CWnd* parent = GetParent();
    if (!parent || !tree)
        return;
    NMTREEVIEW nm;
    nm.hdr.hwndFrom = GetSafeHwnd();
    nm.hdr.idFrom = UINT_PTR(GetDlgCtrlID());
    nm.hdr.code = TVN_SELCHANGED;
    nm.action = m_selectCause != TVC_UNKNOWN ? m_selectCause : tree->cause;
    FillItem(nm.itemOld, old);
    FillItem(nm.itemNew, now);
    parent->SendMessage(WM_NOTIFY, WPARAM(GetDlgCtrlID()), reinterpret_cast<LPARAM>(&nm));
}

// Also reached when the program itself opens or closes an item through Expand, SetItemState or
// EnsureVisible, so a handler must expect the message from its own calls.
void CTreeCtrl::NotifyExpanded(QTreeWidgetItem* item, UINT action)
{
    CWnd* parent = GetParent();
    if (!parent)
        return;
    NMTREEVIEW nm;
    nm.hdr.hwndFrom = GetSafeHwnd();
    nm.hdr.idFrom = UINT_PTR(GetDlgCtrlID());
    nm.hdr.code = TVN_ITEMEXPANDED;
    nm.action = action;
    FillItem(nm.itemNew, item);
    parent->SendMessage(WM_NOTIFY, WPARAM(GetDlgCtrlID()), reinterpret_cast<LPARAM>(&nm));
}

HTREEITEM CTreeCtrl::InsertItem(LPCTSTR lpszItem, HTREEITEM hParent, HTREEITEM hInsertAfter)
{
    QTreeWidget* tree = Tree();
    if (!tree)
        return nullptr;
    QTreeWidgetItem* parent = (!hParent || hParent == TVI_ROOT) ? nullptr : Item(hParent);
    if (parent && IsSpecial(hParent))
        return nullptr;
    const QString text = QString::fromUtf8(lpszItem ? lpszItem : "");
    const int count = parent ? parent->childCount() : tree->topLevelItemCount();
    int index = count;
    if (hInsertAfter == TVI_FIRST) {
        index = 0;
    } else if (hInsertAfter == TVI_SORT) {
        // Goes before the first sibling that sorts after the text, ignoring case, so the siblings
        // must already be in order. Equal texts keep their order of insertion: ALPHA added to
        // Alpha, beta passes index 0 (equal) and stops at 1.
        index = 0;
        for (; index < count; ++index) {
            QTreeWidgetItem* sibling = parent ? parent->child(index) : tree->topLevelItem(index);
            if (QString::compare(sibling->text(0), text, Qt::CaseInsensitive) > 0)
                break;
        }
    } else if (hInsertAfter && hInsertAfter != TVI_LAST) {
        // The handle is just compared with the children. A sibling at 2 gives index 3; an item
        // from another branch gives -1, and the new one stays at the end.
        QTreeWidgetItem* after = Item(hInsertAfter);
        const int at = parent ? parent->indexOfChild(after) : tree->indexOfTopLevelItem(after);
        if (at >= 0)
            index = at + 1;
    }
    auto* item = new QTreeWidgetItem(QStringList{text});
    item->setData(0, kDataRole, QVariant::fromValue<qulonglong>(0));
    if (parent)
        parent->insertChild(index, item);
    else
        tree->insertTopLevelItem(index, item);
    return Handle(item);
}

HTREEITEM CTreeCtrl::InsertItem(LPCTSTR lpszItem, int, int, HTREEITEM hParent, HTREEITEM hInsertAfter)
{
    return InsertItem(lpszItem, hParent, hInsertAfter);
}

BOOL CTreeCtrl::DeleteItem(HTREEITEM hItem)
{
    QTreeWidget* tree = Tree();
    if (!tree || !hItem)
        return FALSE;
    if (hItem == TVI_ROOT)
        return DeleteAllItems();
    if (IsSpecial(hItem))
        return FALSE;
    // No notification names an item that is going.
    const QSignalBlocker blocker(tree);
    // Deleting an item takes it out of the tree and destroys its whole subtree, so handles to its
    // descendants die with it. With signals blocked the current item can move without a
    // TVN_SELCHANGED; ask GetSelectedItem afterwards.
    delete Item(hItem);
    return TRUE;
}

BOOL CTreeCtrl::DeleteAllItems()
{
    QTreeWidget* tree = Tree();
    if (!tree)
        return FALSE;
    const QSignalBlocker blocker(tree);
    tree->clear();
    return TRUE;
}

UINT CTreeCtrl::GetCount() const
{
    QTreeWidget* tree = Tree();
    if (!tree)
        return 0;
    UINT n = 0;
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        ++n;
    return n;
}

BOOL CTreeCtrl::SetItemData(HTREEITEM hItem, DWORD_PTR dwData)
{
    if (!hItem || IsSpecial(hItem))
        return FALSE;
    // Stored as 64 bits so that a pointer-sized value comes back whole.
    Item(hItem)->setData(0, kDataRole, QVariant::fromValue<qulonglong>(dwData));
    return TRUE;
}

DWORD_PTR CTreeCtrl::GetItemData(HTREEITEM hItem) const
{
    if (!hItem || IsSpecial(hItem))
        return 0;
    return DWORD_PTR(Item(hItem)->data(0, kDataRole).toULongLong());
}

std::string CTreeCtrl::GetItemText(HTREEITEM hItem) const
{
    if (!hItem || IsSpecial(hItem))
        return {};
    return Item(hItem)->text(0).toStdString();
}

BOOL CTreeCtrl::SetItemText(HTREEITEM hItem, LPCTSTR lpszItem)
{
    if (!hItem || IsSpecial(hItem))
        return FALSE;
    Item(hItem)->setText(0, QString::fromUtf8(lpszItem ? lpszItem : ""));
    return TRUE;
}

UINT CTreeCtrl::GetItemState(HTREEITEM hItem, UINT nStateMask) const
{
    if (!hItem || IsSpecial(hItem))
        return 0;
    QTreeWidgetItem* item = Item(hItem);
    UINT state = 0;
    if (item->isSelected())
        state |= TVIS_SELECTED;
    if (item->isExpanded())
        state |= TVIS_EXPANDED;
    if (item->font(0).bold())
        state |= TVIS_BOLD;
    // A selected bold item has 0x0012; with the mask 0x0010 the caller gets 0x0010.
    return state & nStateMask;
}

// Touches just the states named in nStateMask; a bit in nState without its mask bit has no effect.
// Mask 0x0030 with state 0x0010 makes the item bold and collapses it.
BOOL CTreeCtrl::SetItemState(HTREEITEM hItem, UINT nState, UINT nStateMask)
{
    if (!hItem || IsSpecial(hItem))
        return FALSE;
    QTreeWidgetItem* item = Item(hItem);
    if (nStateMask & TVIS_EXPANDED)
        item->setExpanded((nState & TVIS_EXPANDED) != 0);
    if (nStateMask & TVIS_BOLD) {
        QFont f = item->font(0);
        f.setBold((nState & TVIS_BOLD) != 0);
        item->setFont(0, f);
    }
    if (nStateMask & TVIS_SELECTED)
        item->setSelected((nState & TVIS_SELECTED) != 0);
    return TRUE;
}

// Answers the fields asked for in mask and leaves the others as they were; the caller sets hItem
// first.
BOOL CTreeCtrl::GetItem(TVITEM* pItem) const
{
    if (!pItem || !pItem->hItem || IsSpecial(pItem->hItem))
        return FALSE;
    QTreeWidgetItem* item = Item(pItem->hItem);
    if (pItem->mask & TVIF_PARAM)
        pItem->lParam = LPARAM(item->data(0, kDataRole).toULongLong());
    if (pItem->mask & TVIF_STATE)
        pItem->state = GetItemState(pItem->hItem, pItem->stateMask ? pItem->stateMask : ~0u);
    if ((pItem->mask & TVIF_TEXT) && pItem->pszText && pItem->cchTextMax > 0) {
        const std::string text = item->text(0).toStdString();
        // cchTextMax counts bytes and includes the terminator: with 4, Tools becomes Too plus the
        // zero. The buffer must have room for that many.
        const size_t n = std::min<size_t>(text.size(), size_t(pItem->cchTextMax) - 1);
        text.copy(pItem->pszText, n);
        pItem->pszText[n] = '\0';
    }
    return TRUE;
}

HTREEITEM CTreeCtrl::GetSelectedItem() const
{
    QTreeWidget* tree = Tree();
    return tree ? Handle(tree->currentItem()) : nullptr;
}

BOOL CTreeCtrl::SelectItem(HTREEITEM hItem)
{
    QTreeWidget* tree = Tree();
    if (!tree || (hItem && IsSpecial(hItem)))
        return FALSE;
    m_selectCause = TVC_UNKNOWN;
    if (!hItem) {
        // Clearing the current item raises the notification with a null itemNew; the highlight is
        // a separate state in Qt and is cleared next.
        tree->setCurrentItem(nullptr);
        tree->clearSelection();
        return TRUE;
    }
    tree->setCurrentItem(Item(hItem));
    return TRUE;
}

BOOL CTreeCtrl::EnsureVisible(HTREEITEM hItem)
{
    QTreeWidget* tree = Tree();
    if (!tree || !hItem || IsSpecial(hItem))
        return FALSE;
    // Opens the ancestors, not the item itself; each one that was closed sends TVN_ITEMEXPANDED.
    for (QTreeWidgetItem* p = Item(hItem)->parent(); p; p = p->parent())
        p->setExpanded(true);
    tree->scrollToItem(Item(hItem));
    return TRUE;
}

BOOL CTreeCtrl::Expand(HTREEITEM hItem, UINT nCode)
{
    if (!hItem || IsSpecial(hItem))
        return FALSE;
    QTreeWidgetItem* item = Item(hItem);
    // The low two bits hold the action and higher flags are dropped: 0x4002 acts as TVE_EXPAND. If
    // both low bits are 0 the call fails.
    switch (nCode & 0x3) {
    case TVE_EXPAND: item->setExpanded(true); break;
    case TVE_COLLAPSE: item->setExpanded(false); break;
    case TVE_TOGGLE: item->setExpanded(!item->isExpanded()); break;
    default: return FALSE;
    }
    return TRUE;
}

BOOL CTreeCtrl::ItemHasChildren(HTREEITEM hItem) const
{
    if (!hItem || IsSpecial(hItem))
        return FALSE;
    return Item(hItem)->childCount() > 0 ? TRUE : FALSE;
}

HTREEITEM CTreeCtrl::GetRootItem() const
{
    QTreeWidget* tree = Tree();
    return tree && tree->topLevelItemCount() > 0 ? Handle(tree->topLevelItem(0)) : nullptr;
}

HTREEITEM CTreeCtrl::GetNextSiblingItem(HTREEITEM hItem) const { return GetNextItem(hItem, TVGN_NEXT); }
HTREEITEM CTreeCtrl::GetPrevSiblingItem(HTREEITEM hItem) const { return GetNextItem(hItem, TVGN_PREVIOUS); }
HTREEITEM CTreeCtrl::GetChildItem(HTREEITEM hItem) const { return GetNextItem(hItem, TVGN_CHILD); }
HTREEITEM CTreeCtrl::GetParentItem(HTREEITEM hItem) const { return GetNextItem(hItem, TVGN_PARENT); }

HTREEITEM CTreeCtrl::GetNextItem(HTREEITEM hItem, UINT nCode) const
{
    QTreeWidget* tree = Tree();
    if (!tree)
        return nullptr;
    // These two relations do not depend on hItem, so they are answered before it is checked.
    if (nCode == TVGN_ROOT)
        return GetRootItem();
    if (nCode == TVGN_CARET)
        return GetSelectedItem();
    // Null and TVI_ROOT stand for the invisible root above the top level: it has a first child but
    // no siblings and no parent.
    if (!hItem || hItem == TVI_ROOT)
        return nCode == TVGN_CHILD ? GetRootItem() : nullptr;
    if (IsSpecial(hItem))
        return nullptr;
    QTreeWidgetItem* item = Item(hItem);
    QTreeWidgetItem* parent = item->parent();
    switch (nCode) {
    case TVGN_CHILD: return item->childCount() ? Handle(item->child(0)) : nullptr;
    case TVGN_PARENT: return Handle(parent);
    case TVGN_NEXT:
    case TVGN_PREVIOUS: {
        // A top-level item has a null parent, so its siblings are looked up in the tree itself. Of
        // three, the last has at = 2 and next = 3, which is outside and gives null.
        const int at = parent ? parent->indexOfChild(item) : tree->indexOfTopLevelItem(item);
        const int count = parent ? parent->childCount() : tree->topLevelItemCount();
        const int next = at + (nCode == TVGN_NEXT ? 1 : -1);
        if (at < 0 || next < 0 || next >= count)
            return nullptr;
        return Handle(parent ? parent->child(next) : tree->topLevelItem(next));
    }
    // Follows the rows as displayed, so it can go down to a child or on to an ancestor's sibling.
    case TVGN_NEXTVISIBLE: return Handle(tree->itemBelow(item));
    default: return nullptr;
    }
}
