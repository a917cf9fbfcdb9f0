#pragma once
// Control notifications: the header every WM_NOTIFY carries, the notification
// codes of the controls, and the keys under which message maps file control
// handlers (ON_CONTROL, ON_NOTIFY and their ranges).
#include "platform/PlatformTypes.h"

struct NMHDR
{
    HWND hwndFrom = nullptr;
    UINT_PTR idFrom = 0;
    UINT code = 0;
};
using LPNMHDR = NMHDR*;

// Button notifications (WM_COMMAND, high word).
constexpr UINT BN_CLICKED = 0;
constexpr UINT BN_PAINT = 1;
constexpr UINT BN_DOUBLECLICKED = 5;
constexpr UINT BN_DBLCLK = BN_DOUBLECLICKED;
constexpr UINT BN_SETFOCUS = 6;
constexpr UINT BN_KILLFOCUS = 7;

// Edit notifications.
constexpr UINT EN_SETFOCUS = 0x0100;
constexpr UINT EN_KILLFOCUS = 0x0200;
constexpr UINT EN_CHANGE = 0x0300;
constexpr UINT EN_UPDATE = 0x0400;
constexpr UINT EN_MAXTEXT = 0x0501;

// Static notifications (SS_NOTIFY).
constexpr UINT STN_CLICKED = 0;
constexpr UINT STN_DBLCLK = 1;

// Common notifications (WM_NOTIFY).
constexpr UINT NM_FIRST = 0u;
constexpr UINT NM_CLICK = NM_FIRST - 2;
constexpr UINT NM_DBLCLK = NM_FIRST - 3;
constexpr UINT NM_RETURN = NM_FIRST - 4;
constexpr UINT NM_RCLICK = NM_FIRST - 5;
constexpr UINT NM_SETFOCUS = NM_FIRST - 7;
constexpr UINT NM_KILLFOCUS = NM_FIRST - 8;

// Up-down (spin) notifications.
constexpr UINT UDN_FIRST = 0u - 721;
constexpr UINT UDN_DELTAPOS = UDN_FIRST - 1;

struct NMUPDOWN
{
    NMHDR hdr;
    int iPos = 0;
    int iDelta = 0;
};
using LPNMUPDOWN = NMUPDOWN*;

// Message-map keys of control notifications: above every window message
// number, so that they never meet a real message.
constexpr UINT ControlNotifyKey(UINT code, UINT id)
{
    return 0x80000000u | ((code & 0x3FFFu) << 16) | (id & 0xFFFFu);
}
constexpr UINT NotifyKey(UINT code, UINT id)
{
    return 0xC0000000u | ((code & 0x3FFFu) << 16) | (id & 0xFFFFu);
}
