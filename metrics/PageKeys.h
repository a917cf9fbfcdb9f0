#pragma once
// The page keys of the dialogs with a tree of pages (Font Info, Project
// Info): Ctrl+Tab anywhere in the dialog posts its "next page" command,
// Ctrl+Shift+Tab "previous page"; plain Tab on the tree moves the focus into
// the current page. Listens while it lives.
#include <functional>

#include <QObject>

#include "platform/CWnd.h"

// The pictures of the dialogs' previous-page and next-page buttons.
constexpr UINT kPreviousPagePicture = 490, kNextPagePicture = 489;

class CPageKeys : public QObject
{
public:
    struct SPageKeysLink
    {
        CWnd* dialog = nullptr;
        UINT nextCommand = 0, previousCommand = 0;
        std::function<CWnd*()> tree;
        std::function<bool()> hasPage;
        std::function<void()> focusPage;
    };
    explicit CPageKeys(SPageKeysLink link);
    ~CPageKeys() override;
    CPageKeys(const CPageKeys&) = delete;
    CPageKeys& operator=(const CPageKeys&) = delete;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    SPageKeysLink mLink;
};

// Gives the focus to the first control of a page that takes Tab, else to
// the page itself.
void FocusFirstPageControl(CWnd& page);
