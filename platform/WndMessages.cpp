// Objects named by message parameters, for the message-map entries.
#include "platform/CScrollBar.h"
#include "platform/CWnd.h"

#if __has_include("platform/CDC.h")
#include "platform/CDC.h"
#define PM_HAVE_CDC 1
#endif

CWnd* AfxWndFromMessageParam(uintptr_t handle) { return CWnd::FromHandle(reinterpret_cast<QWidget*>(handle)); }

// A null handle gives null, and so does every handle in a build that has no CDC header.
CDC* AfxDCFromMessageParam(uintptr_t handle)
{
#ifdef PM_HAVE_CDC
    return handle ? CDC::FromHandle(reinterpret_cast<HDC>(handle)) : nullptr;
#else
    (void)handle;
    return nullptr;
#endif
}

CScrollBar* AfxScrollBarFromMessageParam(uintptr_t handle)
{
    if (!handle)
        return nullptr;
    // The lookup takes permanent wrappers only, and the cast turns a window that is not a
    // CScrollBar into null.
    return dynamic_cast<CScrollBar*>(CWnd::FromHandlePermanent(reinterpret_cast<QWidget*>(handle)));
}
