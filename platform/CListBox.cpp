/*
 * Answers the LB_ messages on top of a Qt item view. The public methods are thin wrappers that
 * send a message to the window itself, and DefWindowProc does the work through the view's model,
 * so a handler that sees messages earlier can still step in. Reading, searching and selecting need
 * just a model, while adding and deleting need a real QListWidget. Indexes travel as WPARAM and
 * are cast back to int, which keeps -1 intact.
 */
#include "platform/CListBox.h"
#include "core/TextUtilities.h"

#include <cstring>
#include <vector>

#include <QAbstractItemView>
#include <QListView>
#include <QListWidget>

// Visits each item once, wrapping at the end, with startAfter itself last. With 5 items and
// startAfter 3 the order is 4, 0, 1, 2, 3. A startAfter outside the list counts as -1 and starts
// at item 0.
int StandardListSearch(const std::vector<std::string>& items, int startAfter, const char* text, bool exact)
{
    if (!text)
        return LB_ERR;
    const int count = int(items.size());
    if (count == 0)
        return LB_ERR;
    if (startAfter < -1 || startAfter >= count)
        startAfter = -1;
    const std::string key = AsciiUpper(text);
    for (int n = 0; n < count; ++n) {
        const int i = (startAfter + 1 + n) % count;
        const std::string item = AsciiUpper(items[size_t(i)]);
        // For a prefix search compare() looks at no more than key.size() characters, so an item
        // shorter than the key is unequal.
        if (exact ? item == key : item.compare(0, key.size(), key) == 0)
            return i;
    }
    return LB_ERR;
}

BOOL CListBox::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CWnd::Create("LISTBOX", "", style | WS_CHILD, rect, parent, id);
}

QWidget* CListBox::CreateWidgetForWindow(const CREATESTRUCT&, QWidget* parent)
{
    auto* list = new QListWidget(parent);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    // The parent hears of a new current row only if the list has LBS_NOTIFY; the control id goes
    // in the low word and the notification code in the high word.
    QObject::connect(list, &QListWidget::currentRowChanged, Context(), [this](int) {
        if ((GetStyle() & LBS_NOTIFY) && GetParent())
            GetParent()->SendMessage(WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(), LBN_SELCHANGE), LPARAM(GetSafeHwnd()));
    });
    return list;
}

QAbstractItemView* CListBox::View() const { return qobject_cast<QAbstractItemView*>(GetSafeHwnd()); }

LRESULT CListBox::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    QAbstractItemView* view = View();
    QAbstractItemModel* model = view ? view->model() : nullptr;
    if (!model)
        return CWnd::DefWindowProc(message, wParam, lParam);
    // A QListView can show a column other than the model's first, so texts are read from the
    // column on display.
    auto* listView = qobject_cast<QListView*>(view);
    const int column = listView ? listView->modelColumn() : 0;
    auto textAt = [&](int row) {
        return model->data(model->index(row, column), Qt::DisplayRole).toString().toStdString();
    };
    const int count = model->rowCount();
    auto* list = qobject_cast<QListWidget*>(view);
    switch (message) {
    case LB_GETCOUNT: return count;
    case LB_GETTEXTLEN:
        if (int(wParam) < 0 || int(wParam) >= count)
            return LB_ERR;
        return LRESULT(textAt(int(wParam)).size());
    case LB_GETTEXT: {
        if (int(wParam) < 0 || int(wParam) >= count || !lParam)
            return LB_ERR;
        const std::string text = textAt(int(wParam));
        // Copies the text and its terminating zero without knowing the buffer's size. The caller
        // has to provide LB_GETTEXTLEN plus one bytes, as GetText does.
        std::memcpy(reinterpret_cast<char*>(lParam), text.c_str(), text.size() + 1);
        return LRESULT(text.size());
    }
    case LB_GETCURSEL: {
        const QModelIndex current = view->currentIndex();
        return current.isValid() ? current.row() : LB_ERR;
    }
    case LB_SETCURSEL: {
        const int row = int(wParam);
        if (row < 0 || row >= count) {
            view->setCurrentIndex(QModelIndex());
            view->clearSelection();
            return LB_ERR; // also for -1, which only clears the selection
        }
        view->setCurrentIndex(model->index(row, column));
        return row;
    }
    case LB_FINDSTRING:
    case LB_FINDSTRINGEXACT:
    case LB_SELECTSTRING: {
        std::vector<std::string> items;
        items.reserve(size_t(count));
        for (int i = 0; i < count; ++i)
            items.push_back(textAt(i));
        const int found = StandardListSearch(items, int(wParam), reinterpret_cast<const char*>(lParam),
                                             message == LB_FINDSTRINGEXACT);
        // Sent as a message rather than handled here, so the selection takes the same path as
        // SetCurSel.
        if (message == LB_SELECTSTRING && found != LB_ERR)
            SendMessage(LB_SETCURSEL, WPARAM(found), 0);
        return found;
    }
    case LB_ADDSTRING:
    case LB_INSERTSTRING: {
        if (!list || !lParam)
            return LB_ERR;
        const QString text = QString::fromStdString(reinterpret_cast<const char*>(lParam));
        int row = message == LB_ADDSTRING ? count : int(wParam);
        // An index of -1 or one past the count appends.
        if (row < 0 || row > count)
            row = count;
        // Walks past every item not greater than the new one, which relies on the rows being in
        // order already. Adding "b" to A, B, C gives row 2, after its equal. LB_INSERTSTRING
        // ignores the sort style and can break that order.
        if (message == LB_ADDSTRING && (GetStyle() & LBS_SORT)) {
            row = 0;
            const std::string key = AsciiUpper(text.toStdString());
            while (row < count && AsciiUpper(textAt(row)) <= key)
                ++row;
        }
        list->insertItem(row, text);
        return row;
    }
    case LB_DELETESTRING: {
        if (!list || int(wParam) < 0 || int(wParam) >= count)
            return LB_ERR;
        // takeItem hands the item over to the caller, so it must be deleted here. The answer is
        // the number of items left.
        delete list->takeItem(int(wParam));
        return count - 1;
    }
    case LB_RESETCONTENT:
        if (list)
            list->clear();
        return 0;
    default: return CWnd::DefWindowProc(message, wParam, lParam);
    }
}

int CListBox::AddString(LPCTSTR text) { return int(SendMessage(LB_ADDSTRING, 0, LPARAM(text))); }
int CListBox::InsertString(int index, LPCTSTR text)
{
    return int(SendMessage(LB_INSERTSTRING, WPARAM(index), LPARAM(text)));
}
int CListBox::DeleteString(UINT index) { return int(SendMessage(LB_DELETESTRING, index, 0)); }
void CListBox::ResetContent() { SendMessage(LB_RESETCONTENT, 0, 0); }
// SendMessage is not const, hence the cast; the query itself changes nothing.
int CListBox::GetCount() const { return int(const_cast<CListBox*>(this)->SendMessage(LB_GETCOUNT, 0, 0)); }
int CListBox::GetCurSel() const { return int(const_cast<CListBox*>(this)->SendMessage(LB_GETCURSEL, 0, 0)); }
int CListBox::SetCurSel(int index) { return int(SendMessage(LB_SETCURSEL, WPARAM(index), 0)); }
int CListBox::GetTextLen(int index) const
{
    return int(const_cast<CListBox*>(this)->SendMessage(LB_GETTEXTLEN, WPARAM(index), 0));
}
int CListBox::GetText(int index, std::string& text) const
{
    // The length is asked first to size the buffer, with one more byte for the terminating zero. A
    // bad index ends here with an empty text.
    const int length = GetTextLen(index);
    if (length < 0) {
        text.clear();
        return LB_ERR;
    }
    std::vector<char> buffer(size_t(length) + 1, '\0');
    const int got = int(const_cast<CListBox*>(this)->SendMessage(LB_GETTEXT, WPARAM(index), LPARAM(buffer.data())));
    text = got < 0 ? std::string() : std::string(buffer.data());
    return got;
}
int CListBox::FindString(int startAfter, LPCTSTR text) const
{
    return int(const_cast<CListBox*>(this)->SendMessage(LB_FINDSTRING, WPARAM(startAfter), LPARAM(text)));
}
int CListBox::FindStringExact(int startAfter, LPCTSTR text) const
{
    return int(const_cast<CListBox*>(this)->SendMessage(LB_FINDSTRINGEXACT, WPARAM(startAfter), LPARAM(text)));
}
int CListBox::SelectString(int startAfter, LPCTSTR text)
{
    return int(SendMessage(LB_SELECTSTRING, WPARAM(startAfter), LPARAM(text)));
}
