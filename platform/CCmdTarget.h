/*
 * Routes window messages, command ids and control notifications to member functions through
 * constant tables, one per class that declares a map, each linked to its base class's table. The
 * ON_ macros write entries whose small lambdas unpack WPARAM and LPARAM into the handler's
 * arguments and turn its answer into an LRESULT. DispatchMapMessage looks up messages, and also
 * notifications, which are filed as messages under a combined key; OnCmdMsg looks up commands and
 * their update handlers. An entry that matches counts as handled whatever its handler does, so a
 * handler that wants the default action has to ask for it itself.
 */
#pragma once
// The message-map owner: an object that receives window messages and commands
// through a static table per class (BEGIN_MESSAGE_MAP … END_MESSAGE_MAP).
#include "core/CCmdUI.h"
#include "platform/ControlNotify.h"
#include "platform/PlatformTypes.h"

class CCmdTarget;

using AFX_PMSG = LRESULT (*)(CCmdTarget* target, WPARAM wParam, LPARAM lParam);

// Part of the lookup key beside the number, so a command id may equal a message number, or have
// both a Command and an UpdateUI entry, without a clash.
enum class MsgKind : uint8_t
{
    // Marks the end of a table. FindEntry stops at this kind and knows no length, so a table
    // without it would be read past its end.
    End,
    Message,  // a window message: fn(wParam, lParam)
    Command,  // a command id (range lastId): fn() or fn(id)
    UpdateUI, // an update handler for a command id (range lastId): fn(CCmdUI*)
};

// One row of a table. The macros fill it by position, so a change in the order of the fields means
// changing the macros as well.
struct AFX_MSGMAP_ENTRY
{
    MsgKind kind;
    UINT id;
    // Inclusive. A single number has lastId equal to id; 100 to 109 covers ten ids.
    UINT lastId;
    // A plain function pointer: the macros' lambdas capture nothing and so convert to it. For a
    // Command entry wParam is the command id; for UpdateUI, lParam holds the CCmdUI pointer.
    AFX_PMSG fn;
};

// A class's table with the link to its base class's table. Both parts are static data that outlive
// the objects using them.
struct AFX_MSGMAP
{
    // A function instead of a pointer to the map, so the base table is built when first asked for
    // and does not depend on the order in which source files are initialised. Null in the root
    // map.
    const AFX_MSGMAP* (*pfnGetBaseMap)();
    const AFX_MSGMAP_ENTRY* entries;
};

// How OnCmdMsg is asked: run the command, run its update handler, or only
// tell whether a command handler exists.
enum CmdMsgCode : int
{
    // Answers true once an entry is found, even if the handler decided to do nothing.
    CN_COMMAND = 0,
    // Looks only at UpdateUI entries, so a command with a handler but no update handler answers
    // false here. A null ui answers false too.
    CN_UPDATE_COMMAND_UI = 1,
    // Searches the same Command entries as CN_COMMAND, so the two agree on whether a command has a
    // handler, but nothing is run.
    CN_PROBE = 2,
};

// Base of the objects that own a message map. It holds no data of its own: the tables belong to
// the classes, and the virtual GetMessageMap picks the one for the object's real type.
class CCmdTarget
{
public:
    CCmdTarget() = default;
    // Deleting the copy here also keeps derived classes from getting an implicit copy constructor
    // or assignment.
    CCmdTarget(const CCmdTarget&) = delete;
    CCmdTarget& operator=(const CCmdTarget&) = delete;
    // Virtual, so a target can be deleted through a CCmdTarget pointer.
    virtual ~CCmdTarget() = default;

    // Routes a command: CN_COMMAND runs it, CN_UPDATE_COMMAND_UI runs its
    // update handler with ui, CN_PROBE answers whether a command handler
    // exists. True when this target (or its routing chain) handled it.
    virtual bool OnCmdMsg(UINT id, int code, CCmdUI* ui);

    // Looks up a window message in the message map chain; true with the
    // handler's answer in result when found.
    bool DispatchMapMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);
    // Whether the message map chain has a handler for the message.
    bool HandlesMessage(UINT message) const { return FindEntry(MsgKind::Message, message) != nullptr; }

    // Static, so that a derived class's map can store its address as the base link. GetMessageMap
    // is the virtual way in: it starts the search at the most derived table, and the static links
    // lead on from there.
    static const AFX_MSGMAP* GetThisMessageMap();
    virtual const AFX_MSGMAP* GetMessageMap() const { return GetThisMessageMap(); }

private:
    // First matching entry in the chain, or null. The pointer refers to static tables and stays
    // valid after the target is gone.
    const AFX_MSGMAP_ENTRY* FindEntry(MsgKind kind, UINT id) const;
};

// Run-time class information is C++'s own here (dynamic_cast): the
// declarations compile to nothing.
#define DECLARE_DYNAMIC(theClass)
#define DECLARE_DYNCREATE(theClass)
#define IMPLEMENT_DYNAMIC(theClass, baseClass)
#define IMPLEMENT_DYNCREATE(theClass, baseClass)

// Goes inside the class body and leaves the access at private, so members written after it are
// private unless the class says otherwise. GetThisMessageMap has to be public because the map of a
// derived class takes its address.
#define DECLARE_MESSAGE_MAP()                                                                       \
public:                                                                                             \
    static const AFX_MSGMAP* GetThisMessageMap();                                                   \
    const AFX_MSGMAP* GetMessageMap() const override { return GetThisMessageMap(); }                \
                                                                                                    \
private:

// Opens the body of GetThisMessageMap and leaves the entry array unfinished; the ON_ lines fill it
// and END_MESSAGE_MAP closes it. As the entries are written inside a member function, their
// lambdas may call private and protected handlers. ThisClass is the name by which those lambdas
// know the class, so the ON_ macros do not work outside this pair.
#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                                      \
    const AFX_MSGMAP* theClass::GetThisMessageMap()                                                 \
    {                                                                                               \
        using ThisClass = theClass;                                                                 \
        using TheBaseClass = baseClass;                                                             \
        static const AFX_MSGMAP_ENTRY entries[] = {

// Adds the End row, then closes the array and the function opened by BEGIN_MESSAGE_MAP. The
// entries bring their own trailing commas, so none is needed before it. The statics are built on
// the first call and shared by the objects of the class from then on.
#define END_MESSAGE_MAP()                                                                           \
    {MsgKind::End, 0, 0, nullptr}                                                                   \
    }                                                                                               \
    ;                                                                                               \
    static const AFX_MSGMAP map = {&TheBaseClass::GetThisMessageMap, entries};                      \
    return &map;                                                                                    \
    }

// For fn(WPARAM, LPARAM) with its answer passed through. The cast is sound because a table is
// reached just from objects of its class or of classes derived from it. The number is read once,
// when the table is first built, so a message number made at run time must be assigned before the
// first lookup.
#define ON_MESSAGE(msg, fn)                                                                         \
    {MsgKind::Message, UINT(msg), UINT(msg),                                                        \
     [](CCmdTarget* t, WPARAM w, LPARAM l) -> LRESULT { return static_cast<ThisClass*>(t)->fn(w, l); }},

// For fn() without arguments; what it returns is dropped. The 1 plays no part in routing, as
// OnCmdMsg answers from the lookup and not from the handler.
#define ON_COMMAND(id, fn)                                                                          \
    {MsgKind::Command, UINT(id), UINT(id), [](CCmdTarget* t, WPARAM, LPARAM) -> LRESULT {           \
         static_cast<ThisClass*>(t)->fn();                                                          \
         return 1;                                                                                  \
     }},

// Passes the id on, so one handler can tell its commands apart: with a range of 100 to 109,
// command 104 calls fn(104).
#define ON_COMMAND_RANGE(first, last, fn)                                                           \
    {MsgKind::Command, UINT(first), UINT(last), [](CCmdTarget* t, WPARAM w, LPARAM) -> LRESULT {    \
         static_cast<ThisClass*>(t)->fn(UINT(w));                                                   \
         return 1;                                                                                  \
     }},

// The pointer travels through LPARAM and is cast back here. OnCmdMsg has already turned away a
// null one, so the handler need not test for it.
#define ON_UPDATE_COMMAND_UI(id, fn)                                                                \
    {MsgKind::UpdateUI, UINT(id), UINT(id), [](CCmdTarget* t, WPARAM, LPARAM l) -> LRESULT {        \
         static_cast<ThisClass*>(t)->fn(reinterpret_cast<CCmdUI*>(l));                              \
         return 1;                                                                                  \
     }},

// Unlike ON_COMMAND_RANGE, the handler is not given the id as an argument; it receives just the
// CCmdUI.
#define ON_UPDATE_COMMAND_UI_RANGE(first, last, fn)                                                 \
    {MsgKind::UpdateUI, UINT(first), UINT(last), [](CCmdTarget* t, WPARAM, LPARAM l) -> LRESULT {   \
         static_cast<ThisClass*>(t)->fn(reinterpret_cast<CCmdUI*>(l));                              \
         return 1;                                                                                  \
     }},

// Objects named by message parameters (a window handle, a device-context
// handle, a scroll-bar control's handle); null when there is none.
class CWnd;
class CDC;
class CScrollBar;
// These take a plain integer because the handle may come out of either WPARAM or LPARAM. Since
// they return pointers, the forward declarations are enough and this header need not include the
// window classes.
CWnd* AfxWndFromMessageParam(uintptr_t handle);
CDC* AfxDCFromMessageParam(uintptr_t handle);
CScrollBar* AfxScrollBarFromMessageParam(uintptr_t handle);

// A handler without parameters answering 0.
#define ON_MESSAGE_VOID(msg, fn)                                                                    \
    {MsgKind::Message, UINT(msg), UINT(msg), [](CCmdTarget* t, WPARAM, LPARAM) -> LRESULT {        \
         static_cast<ThisClass*>(t)->fn();                                                          \
         return 0;                                                                                  \
     }},
// A message number made at run time (RegisterWindowMessage).
#define ON_REGISTERED_MESSAGE(msgVar, fn) ON_MESSAGE(msgVar, fn)

// Standard messages with their handlers' fixed signatures.
#define ON_WM_CLOSE()                                                                               \
    {MsgKind::Message, WM_CLOSE, WM_CLOSE, [](CCmdTarget* t, WPARAM, LPARAM) -> LRESULT {           \
         static_cast<ThisClass*>(t)->OnClose();                                                     \
         return 0;                                                                                  \
     }},
// Width is the low word and height the next one, both without sign: 0x02580320 gives 800 by 600.
#define ON_WM_SIZE()                                                                                \
    {MsgKind::Message, WM_SIZE, WM_SIZE, [](CCmdTarget* t, WPARAM w, LPARAM l) -> LRESULT {         \
         static_cast<ThisClass*>(t)->OnSize(UINT(w), int(l & 0xFFFF), int((l >> 16) & 0xFFFF));     \
         return 0;                                                                                  \
     }},
// Passes on the timer id alone; the LPARAM is ignored.
#define ON_WM_TIMER()                                                                               \
    {MsgKind::Message, WM_TIMER, WM_TIMER, [](CCmdTarget* t, WPARAM w, LPARAM) -> LRESULT {         \
         static_cast<ThisClass*>(t)->OnTimer(UINT(w));                                              \
         return 0;                                                                                  \
     }},
#define ON_WM_ACTIVATEAPP()                                                                         \
    {MsgKind::Message, WM_ACTIVATEAPP, WM_ACTIVATEAPP, [](CCmdTarget* t, WPARAM w, LPARAM) -> LRESULT { \
         static_cast<ThisClass*>(t)->OnActivateApp(w != 0);                                         \
         return 0;                                                                                  \
     }},
// The handler edits the sender's structure in place, so its changes are the answer and the 0 says
// nothing about them.
#define ON_WM_GETMINMAXINFO()                                                                       \
    {MsgKind::Message, WM_GETMINMAXINFO, WM_GETMINMAXINFO, [](CCmdTarget* t, WPARAM, LPARAM l) -> LRESULT { \
         static_cast<ThisClass*>(t)->OnGetMinMaxInfo(reinterpret_cast<MINMAXINFO*>(l));             \
         return 0;                                                                                  \
     }},
// The rectangle is the sender's own and the handler may move it in place. The entry answers 1
// where most of its neighbours answer 0, to say that the message was processed.
#define ON_WM_MOVING()                                                                              \
    {MsgKind::Message, WM_MOVING, WM_MOVING, [](CCmdTarget* t, WPARAM w, LPARAM l) -> LRESULT {     \
         static_cast<ThisClass*>(t)->OnMoving(UINT(w), reinterpret_cast<CRect*>(l));                \
         return 1;                                                                                  \
     }},
// Hands w over in one piece, so a handler that wants just the activation state takes the low word
// itself.
#define ON_WM_ACTIVATE()                                                                            \
    {MsgKind::Message, WM_ACTIVATE, WM_ACTIVATE, [](CCmdTarget* t, WPARAM w, LPARAM) -> LRESULT {   \
         static_cast<ThisClass*>(t)->OnActivate(UINT(w));                                           \
         return 0;                                                                                  \
     }},

// Common frame for the entries below: body is ordinary code that sees w, l and the typed target
// self, and it has to return the LRESULT itself. The unused marks are there because many bodies
// need only some of the three. Commas in body must stand inside parentheses, or the preprocessor
// would take them for further macro arguments.
#define PM_MSG_ENTRY(msg, body)                                                                     \
    {MsgKind::Message, msg, msg, [](CCmdTarget* t, [[maybe_unused]] WPARAM w,                       \
                                    [[maybe_unused]] LPARAM l) -> LRESULT {                         \
         [[maybe_unused]] ThisClass* self = static_cast<ThisClass*>(t);                             \
         body                                                                                       \
     }},
// Reads both halves as signed 16-bit values, since the pointer can be left of or above the window
// while the mouse is captured: 0x0014FFF6 gives (-10, 20).
#define PM_MOUSE_POINT(l) CPoint(GET_X_LPARAM(uint64_t(l)), GET_Y_LPARAM(uint64_t(l)))

// int OnCreate(LPCREATESTRUCT): -1 fails the creation.
#define ON_WM_CREATE() PM_MSG_ENTRY(WM_CREATE, return self->OnCreate(reinterpret_cast<LPCREATESTRUCT>(l));)
// OnDestroy returns nothing, so the body supplies the 0 itself; the other entries with void
// handlers do the same.
#define ON_WM_DESTROY() PM_MSG_ENTRY(WM_DESTROY, self->OnDestroy(); return 0;)
// No device context comes with the call, so OnPaint has to obtain its own.
#define ON_WM_PAINT() PM_MSG_ENTRY(WM_PAINT, self->OnPaint(); return 0;)
// BOOL OnEraseBkgnd(CDC*): wParam is the device context's handle.
#define ON_WM_ERASEBKGND()                                                                          \
    PM_MSG_ENTRY(WM_ERASEBKGND, return self->OnEraseBkgnd(AfxDCFromMessageParam(w)) ? 1 : 0;)
// Signed, unlike the sizes of ON_WM_SIZE, because a window may lie left of or above the origin: a
// low word of 0xFFFB means x = -5.
#define ON_WM_MOVE()                                                                                \
    PM_MSG_ENTRY(WM_MOVE, self->OnMove(GET_X_LPARAM(uint64_t(l)), GET_Y_LPARAM(uint64_t(l))); return 0;)
// void OnXxx(UINT nFlags, CPoint point): client coordinates.
#define ON_WM_MOUSEMOVE() PM_MSG_ENTRY(WM_MOUSEMOVE, self->OnMouseMove(UINT(w), PM_MOUSE_POINT(l)); return 0;)
// w carries the state of the mouse buttons and modifier keys as MK_ flags, and reaches the handler
// unchanged as nFlags.
#define ON_WM_LBUTTONDOWN()                                                                         \
    PM_MSG_ENTRY(WM_LBUTTONDOWN, self->OnLButtonDown(UINT(w), PM_MOUSE_POINT(l)); return 0;)
#define ON_WM_LBUTTONUP() PM_MSG_ENTRY(WM_LBUTTONUP, self->OnLButtonUp(UINT(w), PM_MOUSE_POINT(l)); return 0;)
// A double click has an entry of its own and does not fall back to OnLButtonDown, so a class that
// treats both alike needs both entries.
#define ON_WM_LBUTTONDBLCLK()                                                                       \
    PM_MSG_ENTRY(WM_LBUTTONDBLCLK, self->OnLButtonDblClk(UINT(w), PM_MOUSE_POINT(l)); return 0;)
// The right and middle buttons unpack w and l exactly as the left one does, so handlers for the
// three buttons share a signature.
#define ON_WM_RBUTTONDOWN()                                                                         \
    PM_MSG_ENTRY(WM_RBUTTONDOWN, self->OnRButtonDown(UINT(w), PM_MOUSE_POINT(l)); return 0;)
#define ON_WM_RBUTTONUP() PM_MSG_ENTRY(WM_RBUTTONUP, self->OnRButtonUp(UINT(w), PM_MOUSE_POINT(l)); return 0;)
#define ON_WM_RBUTTONDBLCLK()                                                                       \
    PM_MSG_ENTRY(WM_RBUTTONDBLCLK, self->OnRButtonDblClk(UINT(w), PM_MOUSE_POINT(l)); return 0;)
#define ON_WM_MBUTTONDOWN()                                                                         \
    PM_MSG_ENTRY(WM_MBUTTONDOWN, self->OnMButtonDown(UINT(w), PM_MOUSE_POINT(l)); return 0;)
#define ON_WM_MBUTTONUP() PM_MSG_ENTRY(WM_MBUTTONUP, self->OnMButtonUp(UINT(w), PM_MOUSE_POINT(l)); return 0;)
#define ON_WM_MBUTTONDBLCLK()                                                                       \
    PM_MSG_ENTRY(WM_MBUTTONDBLCLK, self->OnMButtonDblClk(UINT(w), PM_MOUSE_POINT(l)); return 0;)
// BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt): pt in screen coordinates.
#define ON_WM_MOUSEWHEEL()                                                                          \
    PM_MSG_ENTRY(WM_MOUSEWHEEL,                                                                     \
                 return self->OnMouseWheel(UINT(LOWORD(w)), short(GET_WHEEL_DELTA_WPARAM(w)), PM_MOUSE_POINT(l)) \
                            ? 1 : 0;)
// Carries no position, so a handler that needs the last point must have kept it from an earlier
// move.
#define ON_WM_MOUSELEAVE() PM_MSG_ENTRY(WM_MOUSELEAVE, self->OnMouseLeave(); return 0;)
#define ON_WM_MOUSEHOVER() PM_MSG_ENTRY(WM_MOUSEHOVER, self->OnMouseHover(UINT(w), PM_MOUSE_POINT(l)); return 0;)
// void OnXxx(UINT nChar, UINT nRepCnt, UINT nFlags).
#define ON_WM_KEYDOWN()                                                                             \
    PM_MSG_ENTRY(WM_KEYDOWN, self->OnKeyDown(UINT(w), UINT(LOWORD(l)), UINT(HIWORD(l))); return 0;)
// The low word of l is the repeat count and the high word the flags, so bit 30 of l, the previous
// key state, shows up as 0x4000 in nFlags. The other key entries split l the same way.
#define ON_WM_KEYUP() PM_MSG_ENTRY(WM_KEYUP, self->OnKeyUp(UINT(w), UINT(LOWORD(l)), UINT(HIWORD(l))); return 0;)
// Here nChar is a character code, while in the key-down and key-up entries it is a virtual key
// code.
#define ON_WM_CHAR() PM_MSG_ENTRY(WM_CHAR, self->OnChar(UINT(w), UINT(LOWORD(l)), UINT(HIWORD(l))); return 0;)
// Keys pressed together with Alt arrive here and not in OnKeyDown. As a match counts as handled, a
// handler that ignores a key should pass it to the default processing, or the menu keys stop
// working.
#define ON_WM_SYSKEYDOWN()                                                                          \
    PM_MSG_ENTRY(WM_SYSKEYDOWN, self->OnSysKeyDown(UINT(w), UINT(LOWORD(l)), UINT(HIWORD(l))); return 0;)
#define ON_WM_SYSKEYUP()                                                                            \
    PM_MSG_ENTRY(WM_SYSKEYUP, self->OnSysKeyUp(UINT(w), UINT(LOWORD(l)), UINT(HIWORD(l))); return 0;)
#define ON_WM_SYSCHAR()                                                                             \
    PM_MSG_ENTRY(WM_SYSCHAR, self->OnSysChar(UINT(w), UINT(LOWORD(l)), UINT(HIWORD(l))); return 0;)
// void OnSetFocus(CWnd* pOldWnd) / void OnKillFocus(CWnd* pNewWnd).
#define ON_WM_SETFOCUS() PM_MSG_ENTRY(WM_SETFOCUS, self->OnSetFocus(AfxWndFromMessageParam(w)); return 0;)
// The window is the one gaining the focus, the reverse of ON_WM_SETFOCUS, and is null when there
// is none.
#define ON_WM_KILLFOCUS() PM_MSG_ENTRY(WM_KILLFOCUS, self->OnKillFocus(AfxWndFromMessageParam(w)); return 0;)
// BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message).
#define ON_WM_SETCURSOR()                                                                           \
    PM_MSG_ENTRY(WM_SETCURSOR,                                                                      \
                 return self->OnSetCursor(AfxWndFromMessageParam(w), UINT(int16_t(LOWORD(l))), UINT(HIWORD(l))) \
                            ? 1 : 0;)
// void OnXxx(UINT nSBCode, UINT nPos, CScrollBar*): null for a window's own bar.
#define ON_WM_HSCROLL()                                                                             \
    PM_MSG_ENTRY(WM_HSCROLL,                                                                        \
                 self->OnHScroll(UINT(LOWORD(w)), UINT(HIWORD(w)), AfxScrollBarFromMessageParam(uintptr_t(l))); \
                 return 0;)
// nPos has 16 bits, so a position above 65535 does not fit: 70000 would arrive as 4464. With long
// ranges the handler should read the position from the bar.
#define ON_WM_VSCROLL()                                                                             \
    PM_MSG_ENTRY(WM_VSCROLL,                                                                        \
                 self->OnVScroll(UINT(LOWORD(w)), UINT(HIWORD(w)), AfxScrollBarFromMessageParam(uintptr_t(l))); \
                 return 0;)
// void OnContextMenu(CWnd* pWnd, CPoint pos): screen coordinates, (-1, -1) from the keyboard.
#define ON_WM_CONTEXTMENU()                                                                         \
    PM_MSG_ENTRY(WM_CONTEXTMENU, self->OnContextMenu(AfxWndFromMessageParam(w), PM_MOUSE_POINT(l)); return 0;)
// void OnCaptureChanged(CWnd* pWnd): the window that takes the capture.
#define ON_WM_CAPTURECHANGED()                                                                      \
    PM_MSG_ENTRY(WM_CAPTURECHANGED, self->OnCaptureChanged(AfxWndFromMessageParam(uintptr_t(l))); return 0;)
// void OnMDIActivate(BOOL bActivate, CWnd* pActivateWnd, CWnd* pDeactivateWnd):
// wParam is the child losing activation, lParam the one gaining it.
#define ON_WM_MDIACTIVATE()                                                                         \
    PM_MSG_ENTRY(WM_MDIACTIVATE,                                                                    \
                 self->OnMDIActivate(self->GetSafeHwnd() != nullptr &&                               \
                                         uintptr_t(self->GetSafeHwnd()) == uintptr_t(l),             \
                                     AfxWndFromMessageParam(uintptr_t(l)), AfxWndFromMessageParam(w)); \
                 return 0;)
// void OnShowWindow(BOOL bShow, UINT nStatus).
#define ON_WM_SHOWWINDOW() PM_MSG_ENTRY(WM_SHOWWINDOW, self->OnShowWindow(BOOL(w != 0), UINT(l)); return 0;)
#define ON_WM_CANCELMODE() PM_MSG_ENTRY(WM_CANCELMODE, self->OnCancelMode(); return 0;)
// UINT OnGetDlgCode().
#define ON_WM_GETDLGCODE() PM_MSG_ENTRY(WM_GETDLGCODE, return LRESULT(self->OnGetDlgCode());)
// The handler gets no arguments and has to fetch the new colours itself.
#define ON_WM_SYSCOLORCHANGE() PM_MSG_ENTRY(WM_SYSCOLORCHANGE, self->OnSysColorChange(); return 0;)
// void OnEnable(BOOL bEnable).
#define ON_WM_ENABLE() PM_MSG_ENTRY(WM_ENABLE, self->OnEnable(BOOL(w != 0)); return 0;)
// void OnStyleChanged(int nStyleType, LPSTYLESTRUCT).
#define ON_WM_STYLECHANGED()                                                                        \
    PM_MSG_ENTRY(WM_STYLECHANGED, self->OnStyleChanged(int(intptr_t(w)), reinterpret_cast<LPSTYLESTRUCT>(l)); \
                 return 0;)

// ---- Control notifications ------------------------------------------------------
// A click is a command: ON_BN_CLICKED and ON_COMMAND are the same entry.
// Other WM_COMMAND codes from a control and WM_NOTIFY are filed under keys
// made of the code and the control id.
#define ON_CONTROL(code, id, fn)                                                                    \
    {MsgKind::Message, ControlNotifyKey(UINT(code), UINT(id)), ControlNotifyKey(UINT(code), UINT(id)), \
     [](CCmdTarget* t, WPARAM, LPARAM) -> LRESULT {                                                 \
         static_cast<ThisClass*>(t)->fn();                                                          \
         return 1;                                                                                  \
     }},
// void fn(UINT id).
#define ON_CONTROL_RANGE(code, first, last, fn)                                                     \
    {MsgKind::Message, ControlNotifyKey(UINT(code), UINT(first)), ControlNotifyKey(UINT(code), UINT(last)), \
     [](CCmdTarget* t, WPARAM w, LPARAM) -> LRESULT {                                               \
         static_cast<ThisClass*>(t)->fn(UINT(w));                                                   \
         return 1;                                                                                  \
     }},
// Filed as a Command entry, so it is reached through OnCmdMsg and not DispatchMapMessage. A menu
// item with the same id runs the same handler, and CN_PROBE finds it.
#define ON_BN_CLICKED(id, fn) ON_COMMAND(id, fn)
// Other button codes are looked up as messages under a key of code and id, so CN_PROBE does not
// see them.
#define ON_BN_DOUBLECLICKED(id, fn) ON_CONTROL(BN_DOUBLECLICKED, id, fn)
// A second name for the same key as ON_BN_DOUBLECLICKED. If a table lists both for one id, the
// upper line wins.
#define ON_BN_DBLCLK(id, fn) ON_CONTROL(BN_DOUBLECLICKED, id, fn)
#define ON_BN_SETFOCUS(id, fn) ON_CONTROL(BN_SETFOCUS, id, fn)
#define ON_BN_KILLFOCUS(id, fn) ON_CONTROL(BN_KILLFOCUS, id, fn)
// The handler is not told which control changed; several edit fields sharing one function need
// ON_CONTROL_RANGE to receive the id.
#define ON_EN_CHANGE(id, fn) ON_CONTROL(EN_CHANGE, id, fn)
#define ON_EN_UPDATE(id, fn) ON_CONTROL(EN_UPDATE, id, fn)
#define ON_EN_SETFOCUS(id, fn) ON_CONTROL(EN_SETFOCUS, id, fn)
#define ON_EN_KILLFOCUS(id, fn) ON_CONTROL(EN_KILLFOCUS, id, fn)
// The combo box entries differ in their code alone, so one control can have several of them, each
// with its own handler.
#define ON_CBN_SELCHANGE(id, fn) ON_CONTROL(CBN_SELCHANGE, id, fn)
#define ON_CBN_DBLCLK(id, fn) ON_CONTROL(CBN_DBLCLK, id, fn)
#define ON_CBN_EDITCHANGE(id, fn) ON_CONTROL(CBN_EDITCHANGE, id, fn)
#define ON_CBN_DROPDOWN(id, fn) ON_CONTROL(CBN_DROPDOWN, id, fn)
#define ON_CBN_CLOSEUP(id, fn) ON_CONTROL(CBN_CLOSEUP, id, fn)
#define ON_CBN_SETFOCUS(id, fn) ON_CONTROL(CBN_SETFOCUS, id, fn)
#define ON_CBN_KILLFOCUS(id, fn) ON_CONTROL(CBN_KILLFOCUS, id, fn)
#define ON_LBN_SELCHANGE(id, fn) ON_CONTROL(LBN_SELCHANGE, id, fn)
#define ON_LBN_DBLCLK(id, fn) ON_CONTROL(LBN_DBLCLK, id, fn)
// A click on a static control takes the command path like a button's, while its double click below
// goes through a notification key.
#define ON_STN_CLICKED(id, fn) ON_COMMAND(id, fn)
#define ON_STN_DBLCLK(id, fn) ON_CONTROL(STN_DBLCLK, id, fn)

// void fn(NMHDR* pNMHDR, LRESULT* pResult): the answer is *pResult (0 first).
#define ON_NOTIFY(code, id, fn)                                                                     \
    {MsgKind::Message, NotifyKey(UINT(code), UINT(id)), NotifyKey(UINT(code), UINT(id)),            \
     [](CCmdTarget* t, WPARAM, LPARAM l) -> LRESULT {                                               \
         LRESULT result = 0;                                                                        \
         static_cast<ThisClass*>(t)->fn(reinterpret_cast<NMHDR*>(l), &result);                      \
         return result;                                                                             \
     }},
// void fn(UINT id, NMHDR*, LRESULT*).
#define ON_NOTIFY_RANGE(code, first, last, fn)                                                      \
    {MsgKind::Message, NotifyKey(UINT(code), UINT(first)), NotifyKey(UINT(code), UINT(last)),       \
     [](CCmdTarget* t, WPARAM w, LPARAM l) -> LRESULT {                                             \
         LRESULT result = 0;                                                                        \
         static_cast<ThisClass*>(t)->fn(UINT(w), reinterpret_cast<NMHDR*>(l), &result);             \
         return result;                                                                             \
     }},
// BOOL fn(UINT id, NMHDR*, LRESULT*): the answer is *pResult.
#define ON_NOTIFY_EX(code, id, fn)                                                                  \
    {MsgKind::Message, NotifyKey(UINT(code), UINT(id)), NotifyKey(UINT(code), UINT(id)),            \
     [](CCmdTarget* t, WPARAM w, LPARAM l) -> LRESULT {                                             \
         LRESULT result = 0;                                                                        \
         static_cast<ThisClass*>(t)->fn(UINT(w), reinterpret_cast<NMHDR*>(l), &result);             \
         return result;                                                                             \
     }},
// Like ON_NOTIFY_EX but for a span of ids, with the id of the control taken from w. The handler's
// own BOOL is dropped: returning FALSE does not send the notification on to the base class's map,
// and the sender sees just the value left in result, 0 unless the handler sets it.
#define ON_NOTIFY_EX_RANGE(code, first, last, fn)                                                   \
    {MsgKind::Message, NotifyKey(UINT(code), UINT(first)), NotifyKey(UINT(code), UINT(last)),       \
     [](CCmdTarget* t, WPARAM w, LPARAM l) -> LRESULT {                                             \
         LRESULT result = 0;                                                                        \
         static_cast<ThisClass*>(t)->fn(UINT(w), reinterpret_cast<NMHDR*>(l), &result);             \
         return result;                                                                             \
     }},
