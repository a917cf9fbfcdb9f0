#pragma once
// The message-map owner: an object that receives window messages and commands
// through a static table per class, the way the design's classes declare them.
#include "core/CCmdUI.h"
#include "platform/PlatformTypes.h"

class CCmdTarget;

using AFX_PMSG = LRESULT (*)(CCmdTarget* target, WPARAM wParam, LPARAM lParam);

enum class MsgKind : uint8_t
{
    End,
    Message,  // a window message: fn(wParam, lParam)
    Command,  // a command id (range lastId): fn() or fn(id)
    UpdateUI, // an update handler for a command id (range lastId): fn(CCmdUI*)
};

struct AFX_MSGMAP_ENTRY
{
    MsgKind kind;
    UINT id;
    UINT lastId;
    AFX_PMSG fn;
};

struct AFX_MSGMAP
{
    const AFX_MSGMAP* (*pfnGetBaseMap)();
    const AFX_MSGMAP_ENTRY* entries;
};

// How OnCmdMsg is asked: run the command, run its update handler, or only
// tell whether a command handler exists.
enum CmdMsgCode : int
{
    CN_COMMAND = 0,
    CN_UPDATE_COMMAND_UI = 1,
    CN_PROBE = 2,
};

class CCmdTarget
{
public:
    CCmdTarget() = default;
    CCmdTarget(const CCmdTarget&) = delete;
    CCmdTarget& operator=(const CCmdTarget&) = delete;
    virtual ~CCmdTarget() = default;

    // Routes a command: CN_COMMAND runs it, CN_UPDATE_COMMAND_UI runs its
    // update handler with ui, CN_PROBE answers whether a command handler
    // exists. True when this target (or its routing chain) handled it.
    virtual bool OnCmdMsg(UINT id, int code, CCmdUI* ui);

    // Looks up a window message in the message map chain; true with the
    // handler's answer in result when found.
    bool DispatchMapMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);

    static const AFX_MSGMAP* GetThisMessageMap();
    virtual const AFX_MSGMAP* GetMessageMap() const { return GetThisMessageMap(); }

private:
    const AFX_MSGMAP_ENTRY* FindEntry(MsgKind kind, UINT id) const;
};

#define DECLARE_MESSAGE_MAP()                                                                       \
public:                                                                                             \
    static const AFX_MSGMAP* GetThisMessageMap();                                                   \
    const AFX_MSGMAP* GetMessageMap() const override { return GetThisMessageMap(); }                \
                                                                                                    \
private:

#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                                      \
    const AFX_MSGMAP* theClass::GetThisMessageMap()                                                 \
    {                                                                                               \
        using ThisClass = theClass;                                                                 \
        using TheBaseClass = baseClass;                                                             \
        static const AFX_MSGMAP_ENTRY entries[] = {

#define END_MESSAGE_MAP()                                                                           \
    {MsgKind::End, 0, 0, nullptr}                                                                   \
    }                                                                                               \
    ;                                                                                               \
    static const AFX_MSGMAP map = {&TheBaseClass::GetThisMessageMap, entries};                      \
    return &map;                                                                                    \
    }

#define ON_MESSAGE(msg, fn)                                                                         \
    {MsgKind::Message, UINT(msg), UINT(msg),                                                        \
     [](CCmdTarget* t, WPARAM w, LPARAM l) -> LRESULT { return static_cast<ThisClass*>(t)->fn(w, l); }},

#define ON_COMMAND(id, fn)                                                                          \
    {MsgKind::Command, UINT(id), UINT(id), [](CCmdTarget* t, WPARAM, LPARAM) -> LRESULT {           \
         static_cast<ThisClass*>(t)->fn();                                                          \
         return 1;                                                                                  \
     }},

#define ON_COMMAND_RANGE(first, last, fn)                                                           \
    {MsgKind::Command, UINT(first), UINT(last), [](CCmdTarget* t, WPARAM w, LPARAM) -> LRESULT {    \
         static_cast<ThisClass*>(t)->fn(UINT(w));                                                   \
         return 1;                                                                                  \
     }},

#define ON_UPDATE_COMMAND_UI(id, fn)                                                                \
    {MsgKind::UpdateUI, UINT(id), UINT(id), [](CCmdTarget* t, WPARAM, LPARAM l) -> LRESULT {        \
         static_cast<ThisClass*>(t)->fn(reinterpret_cast<CCmdUI*>(l));                              \
         return 1;                                                                                  \
     }},

#define ON_UPDATE_COMMAND_UI_RANGE(first, last, fn)                                                 \
    {MsgKind::UpdateUI, UINT(first), UINT(last), [](CCmdTarget* t, WPARAM, LPARAM l) -> LRESULT {   \
         static_cast<ThisClass*>(t)->fn(reinterpret_cast<CCmdUI*>(l));                              \
         return 1;                                                                                  \
     }},

// Standard messages with the design's handler signatures.
#define ON_WM_CLOSE()                                                                               \
    {MsgKind::Message, WM_CLOSE, WM_CLOSE, [](CCmdTarget* t, WPARAM, LPARAM) -> LRESULT {           \
         static_cast<ThisClass*>(t)->OnClose();                                                     \
         return 0;                                                                                  \
     }},
#define ON_WM_SIZE()                                                                                \
    {MsgKind::Message, WM_SIZE, WM_SIZE, [](CCmdTarget* t, WPARAM w, LPARAM l) -> LRESULT {         \
         static_cast<ThisClass*>(t)->OnSize(UINT(w), int(l & 0xFFFF), int((l >> 16) & 0xFFFF));     \
         return 0;                                                                                  \
     }},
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
#define ON_WM_GETMINMAXINFO()                                                                       \
    {MsgKind::Message, WM_GETMINMAXINFO, WM_GETMINMAXINFO, [](CCmdTarget* t, WPARAM, LPARAM l) -> LRESULT { \
         static_cast<ThisClass*>(t)->OnGetMinMaxInfo(reinterpret_cast<MINMAXINFO*>(l));             \
         return 0;                                                                                  \
     }},
#define ON_WM_MOVING()                                                                              \
    {MsgKind::Message, WM_MOVING, WM_MOVING, [](CCmdTarget* t, WPARAM w, LPARAM l) -> LRESULT {     \
         static_cast<ThisClass*>(t)->OnMoving(UINT(w), reinterpret_cast<CRect*>(l));                \
         return 1;                                                                                  \
     }},
#define ON_WM_ACTIVATE()                                                                            \
    {MsgKind::Message, WM_ACTIVATE, WM_ACTIVATE, [](CCmdTarget* t, WPARAM w, LPARAM) -> LRESULT {   \
         static_cast<ThisClass*>(t)->OnActivate(UINT(w));                                           \
         return 0;                                                                                  \
     }},
