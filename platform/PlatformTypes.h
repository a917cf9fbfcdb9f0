/*
 * Gives window code written against the Win32 names their types and numbers on top of Qt widgets.
 * Fixed-width aliases keep the 32-bit types at 32 bits on every platform, while message parameters
 * are as wide as a pointer. Plain records carry the geometry, the C-prefixed classes derive from
 * them and add arithmetic without adding data, and free functions do the same work through
 * pointers. Everything is constexpr, inline or a type, so the header can be included in many
 * source files without duplicate definitions.
 */
#pragma once
// Basic window-system types and constants: message parameter types, points,
// sizes and rectangles, the standard message numbers, window styles, key and
// mouse codes, scroll-bar codes, cursor ids and show commands. Numbers are the
// ones stored message maps and saved settings expect.
#include <algorithm>
#include <cstdint>

// Declared only, since handles are plain pointers to it; code that calls widget methods needs the
// toolkit's own header.
class QWidget;

using UINT = uint32_t;
using INT = int32_t;
using LONG = int32_t;
using ULONG = uint32_t;
using DWORD = uint32_t;
using WORD = uint16_t;
using BYTE = uint8_t;
using SHORT = int16_t;
using USHORT = uint16_t;
using UINT_PTR = uintptr_t;
using INT_PTR = intptr_t;
using LONG_PTR = intptr_t;
using DWORD_PTR = uintptr_t;
using WPARAM = uintptr_t;
using LPARAM = intptr_t;
using LRESULT = intptr_t;
using BOOL = int32_t;
using LPVOID = void*;
using LPCSTR = const char*;
using LPSTR = char*;
using LPCTSTR = const char*;
using LPTSTR = char*;

#ifndef TRUE
// Guarded because another header may already define the macro. BOOL is a 32-bit integer, not bool.
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

// A window handle is the window's widget.
using HWND = QWidget*;
// Opaque handles of the window layer.
struct HINSTANCE__;
using HINSTANCE = HINSTANCE__*;
// Left incomplete: each handle kind points to a struct type of its own, so the compiler rejects a
// menu handle where a cursor handle is expected.
struct HMENU__;
using HMENU = HMENU__*;
struct HCURSOR__;
using HCURSOR = HCURSOR__*;

// Word packing of message parameters.
constexpr WORD LOWORD(uint64_t v) { return WORD(v & 0xFFFF); }
// Takes bits 16 to 31 and ignores what lies above, so a sign-extended 64-bit parameter unpacks the
// same as a 32-bit one.
constexpr WORD HIWORD(uint64_t v) { return WORD((v >> 16) & 0xFFFF); }
constexpr BYTE LOBYTE(uint64_t v) { return BYTE(v & 0xFF); }
constexpr BYTE HIBYTE(uint64_t v) { return BYTE((v >> 8) & 0xFF); }
// Both halves are masked first, so a negative low part cannot spill into the high one:
// MAKELONG(-1, 2) gives 0x0002FFFF. The result is signed and turns negative once the high half
// reaches 0x8000.
constexpr LONG MAKELONG(uint64_t lo, uint64_t hi) { return LONG(uint32_t((lo & 0xFFFF) | ((hi & 0xFFFF) << 16))); }
// Low byte first in the arguments: MAKEWORD(0x34, 0x12) gives 0x1234.
constexpr WORD MAKEWORD(uint64_t lo, uint64_t hi) { return WORD((lo & 0xFF) | ((hi & 0xFF) << 8)); }
// Widens a signed LONG, so on 64-bit platforms a high half of 0x8000 or more fills the upper bits
// with ones. LOWORD and HIWORD still return the packed halves.
constexpr LPARAM MAKELPARAM(uint64_t lo, uint64_t hi) { return LPARAM(MAKELONG(lo, hi)); }
// Goes through DWORD, so the upper half of a 64-bit WPARAM stays zero, unlike in MAKELPARAM.
constexpr WPARAM MAKEWPARAM(uint64_t lo, uint64_t hi) { return WPARAM(DWORD(MAKELONG(lo, hi))); }
constexpr LRESULT MAKELRESULT(uint64_t lo, uint64_t hi) { return LRESULT(MAKELONG(lo, hi)); }
// Signed coordinates of a mouse message.
constexpr int GET_X_LPARAM(uint64_t v) { return int(int16_t(LOWORD(v))); }
// The cast to int16_t restores the sign, which matters for points above or left of the origin: a
// high word of 0xFFF6 reads as -10, not 65526.
constexpr int GET_Y_LPARAM(uint64_t v) { return int(int16_t(HIWORD(v))); }
// Signed as well: a high word of 0xFF88 is -120, one WHEEL_DELTA in the opposite direction.
constexpr int GET_WHEEL_DELTA_WPARAM(uint64_t w) { return int(int16_t(HIWORD(w))); }
// The low word of the same parameter carries the MK_ flags below.
constexpr UINT GET_KEYSTATE_WPARAM(uint64_t w) { return LOWORD(w); }
// One notch of a standard wheel. Finer devices may report less, so handlers add up deltas rather
// than expect whole multiples.
constexpr int WHEEL_DELTA = 120;

// A plain aggregate without initializers: a local POINT declared without braces holds
// indeterminate values, while CPoint starts at zero. SIZE and RECT behave alike.
struct POINT
{
    LONG x;
    LONG y;
};

struct SIZE
{
    LONG cx;
    LONG cy;
};

struct RECT
{
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
};

// One equality per kind, so that the classes below compare with each other and
// with the plain records without ambiguity.
constexpr bool operator==(const POINT& a, const POINT& b) { return a.x == b.x && a.y == b.y; }
constexpr bool operator==(const SIZE& a, const SIZE& b) { return a.cx == b.cx && a.cy == b.cy; }
// Compares the four edges as they stand, so two empty rectangles at different places are not
// equal.
constexpr bool operator==(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

using LPPOINT = POINT*;
using LPSIZE = SIZE*;
using LPRECT = RECT*;
using LPCRECT = const RECT*;

// Adds no data to SIZE, so converting either way loses nothing. The conversion from SIZE is
// implicit, which lets plain records take part in the arithmetic.
class CSize : public SIZE
{
public:
    constexpr CSize() : SIZE{0, 0} {}
    constexpr CSize(int x, int y) : SIZE{LONG(x), LONG(y)} {}
    constexpr CSize(const SIZE& s) : SIZE(s) {}
    constexpr CSize operator+(const SIZE& o) const { return CSize(cx + o.cx, cy + o.cy); }
    constexpr CSize operator-(const SIZE& o) const { return CSize(cx - o.cx, cy - o.cy); }
    constexpr CSize operator-() const { return CSize(-cx, -cy); }
    constexpr CSize& operator+=(const SIZE& o) { cx += o.cx; cy += o.cy; return *this; }
    constexpr CSize& operator-=(const SIZE& o) { cx -= o.cx; cy -= o.cy; return *this; }
};

// A position, with operators that tell positions from distances: subtracting a SIZE moves the
// point and gives a CPoint, subtracting a POINT gives the distance as a CSize.
class CPoint : public POINT
{
public:
    constexpr CPoint() : POINT{0, 0} {}
    constexpr CPoint(int initX, int initY) : POINT{LONG(initX), LONG(initY)} {}
    constexpr CPoint(const POINT& p) : POINT(p) {}
    // Explicit, so that a size is not silently accepted where a position is asked for.
    constexpr explicit CPoint(const SIZE& s) : POINT{s.cx, s.cy} {}
    void Offset(int dx, int dy) { x += dx; y += dy; }
    void Offset(const POINT& p) { x += p.x; y += p.y; }
    void SetPoint(int X, int Y) { x = X; y = Y; }
    constexpr CPoint operator+(const SIZE& s) const { return CPoint(x + s.cx, y + s.cy); }
    constexpr CPoint operator-(const SIZE& s) const { return CPoint(x - s.cx, y - s.cy); }
    constexpr CPoint operator+(const POINT& p) const { return CPoint(x + p.x, y + p.y); }
    // The way from p to this point: (7, 9) minus (2, 3) is the size (5, 6).
    constexpr CSize operator-(const POINT& p) const { return CSize(x - p.x, y - p.y); }
    constexpr CPoint operator-() const { return CPoint(-x, -y); }
    constexpr CPoint& operator+=(const SIZE& s) { x += s.cx; y += s.cy; return *this; }
    constexpr CPoint& operator-=(const SIZE& s) { x -= s.cx; y -= s.cy; return *this; }
    constexpr CPoint& operator+=(const POINT& p) { x += p.x; y += p.y; return *this; }
    constexpr CPoint& operator-=(const POINT& p) { x -= p.x; y -= p.y; return *this; }
};

// A rectangle; right and bottom are exclusive.
class CRect : public RECT
{
public:
    constexpr CRect() : RECT{0, 0, 0, 0} {}
    constexpr CRect(int l, int t, int r, int b) : RECT{LONG(l), LONG(t), LONG(r), LONG(b)} {}
    constexpr CRect(const RECT& r) : RECT(r) {}
    // Adds the size to the corner, so Width() returns size.cx again: corner (10, 20) with size
    // (30, 40) gives the edges 10, 20, 40, 60.
    constexpr CRect(const POINT& topLeft, const SIZE& size)
        : RECT{topLeft.x, topLeft.y, topLeft.x + size.cx, topLeft.y + size.cy} {}
    // Takes the corners unsorted; call NormalizeRect when they may come in either order, as with a
    // rectangle dragged by mouse.
    constexpr CRect(const POINT& topLeft, const POINT& bottomRight)
        : RECT{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y} {}

    // Negative when right lies left of left: edges 10 and 4 give -6.
    constexpr int Width() const { return right - left; }
    constexpr int Height() const { return bottom - top; }
    constexpr CSize Size() const { return CSize(Width(), Height()); }
    constexpr CPoint TopLeft() const { return CPoint(left, top); }
    constexpr CPoint BottomRight() const { return CPoint(right, bottom); }
    // Integer division rounds toward zero, so edges 0 and 5 give 2, and edges -5 and 0 give -2.
    constexpr CPoint CenterPoint() const { return CPoint((left + right) / 2, (top + bottom) / 2); }
    // Empty when it has no area (width or height 0 or negative).
    constexpr bool IsRectEmpty() const { return right <= left || bottom <= top; }
    // Narrower than IsRectEmpty: (5, 5, 5, 5) is empty but not null.
    constexpr bool IsRectNull() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }
    // The left and top edges belong to the rectangle, the right and bottom ones do not: (0, 0, 10,
    // 10) holds (9, 9) but not (10, 10). With swapped edges no point is inside.
    constexpr bool PtInRect(const POINT& p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }

    void SetRect(int l, int t, int r, int b) { left = l; top = t; right = r; bottom = b; }
    void SetRectEmpty() { SetRect(0, 0, 0, 0); }
    // Reads r without testing it, so it must not be null, unlike for the free helpers below. The
    // cast assigns the record part, which is all the data there is.
    void CopyRect(const RECT* r) { *static_cast<RECT*>(this) = *r; }
    void OffsetRect(int dx, int dy) { left += dx; right += dx; top += dy; bottom += dy; }
    void OffsetRect(const POINT& p) { OffsetRect(p.x, p.y); }
    void OffsetRect(const SIZE& s) { OffsetRect(s.cx, s.cy); }
    // Shifts by the distance from the present corner, so the size is kept.
    void MoveToXY(int x, int y) { OffsetRect(x - left, y - top); }
    void MoveToXY(const POINT& p) { MoveToXY(p.x, p.y); }
    // The right edge must move first, while left still holds the old value: from edges 10 and 30,
    // moving to 50 sets right to 70, then left to 50.
    void MoveToX(int x) { right += x - left; left = x; }
    void MoveToY(int y) { bottom += y - top; top = y; }
    // Moves both opposite edges outward, so the width grows by twice dx: edges 10 and 20 with dx 3
    // become 7 and 23. Negative amounts shrink.
    void InflateRect(int dx, int dy) { left -= dx; top -= dy; right += dx; bottom += dy; }
    void InflateRect(const SIZE& s) { InflateRect(s.cx, s.cy); }
    void InflateRect(int l, int t, int r, int b) { left -= l; top -= t; right += r; bottom += b; }
    // Here the RECT is not an area but four margins, one for each side.
    void InflateRect(const RECT& r) { InflateRect(r.left, r.top, r.right, r.bottom); }
    // Nothing stops the edges from crossing: (0, 0, 10, 10) deflated by 6 becomes (6, 6, 4, 4),
    // which IsRectEmpty reports as empty but whose width is -2.
    void DeflateRect(int dx, int dy) { InflateRect(-dx, -dy); }
    void DeflateRect(const SIZE& s) { InflateRect(-s.cx, -s.cy); }
    void DeflateRect(int l, int t, int r, int b) { InflateRect(-l, -t, -r, -b); }
    void DeflateRect(const RECT& r) { DeflateRect(r.left, r.top, r.right, r.bottom); }
    // Puts crossed edges in order, which the point test, the intersection and the union need,
    // since they treat a rectangle with crossed edges as empty.
    void NormalizeRect()
    {
        if (left > right)
            std::swap(left, right);
        if (top > bottom)
            std::swap(top, bottom);
    }
    // The common part; empty (all zero) and false when they do not overlap.
    bool IntersectRect(const RECT& a, const RECT& b)
    {
        // Built in a local first, because a or b may be this very rectangle, as in operator&=. For
        // (0, 0, 10, 10) and (5, 5, 20, 20) the result is (5, 5, 10, 10).
        CRect r(std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                std::min(a.bottom, b.bottom));
        // Rectangles that merely touch share an edge but no area, so they count as not
        // overlapping.
        if (r.IsRectEmpty()) {
            SetRectEmpty();
            return false;
        }
        *this = r;
        return true;
    }
    // The smallest rectangle holding both; an empty one contributes nothing.
    bool UnionRect(const RECT& a, const RECT& b)
    {
        // Copies, so that the choices below do not depend on whether a or b is this very
        // rectangle.
        const CRect ra(a), rb(b);
        if (ra.IsRectEmpty() && rb.IsRectEmpty()) {
            SetRectEmpty();
            return false;
        }
        // Without this case an empty rectangle at the origin would stretch the result to (0, 0).
        if (ra.IsRectEmpty()) {
            *this = rb;
            return true;
        }
        if (rb.IsRectEmpty()) {
            *this = ra;
            return true;
        }
        // The arguments are computed before SetRect writes, so a or b may again be this object.
        // The result covers the gap too: (0, 0, 10, 10) and (20, 20, 30, 30) give (0, 0, 30, 30).
        SetRect(std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                std::max(a.bottom, b.bottom));
        return true;
    }
    constexpr bool EqualRect(const RECT& o) const
    {
        return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
    }
    // Drops the bool result; when there is no overlap the rectangle becomes all zero, which
    // IsRectEmpty tells.
    CRect& operator&=(const RECT& o) { IntersectRect(*this, o); return *this; }
    CRect& operator|=(const RECT& o) { UnionRect(*this, o); return *this; }
    // Leaves both operands alone and returns the overlap by value.
    CRect operator&(const RECT& o) const { CRect r; r.IntersectRect(*this, o); return r; }
    CRect operator|(const RECT& o) const { CRect r; r.UnionRect(*this, o); return r; }
    CRect operator+(const POINT& p) const { CRect r(*this); r.OffsetRect(p); return r; }
    CRect operator-(const POINT& p) const { CRect r(*this); r.OffsetRect(-p.x, -p.y); return r; }
    CRect& operator+=(const POINT& p) { OffsetRect(p); return *this; }
    CRect& operator-=(const POINT& p) { OffsetRect(-p.x, -p.y); return *this; }

    // Lets a CRect be passed where a function takes a rectangle pointer, including the helpers
    // below. The pointer refers to this object and is good only as long as it lives; a const
    // rectangle converts just to the read-only form.
    operator LPRECT() { return this; }
    operator LPCRECT() const { return this; }
};

// Rectangle helpers on plain RECTs; false on a null pointer.
inline bool SetRect(RECT* r, int l, int t, int rt, int b)
{
    if (!r)
        return false;
    *r = RECT{l, t, rt, b};
    return true;
}
inline bool SetRectEmpty(RECT* r) { return SetRect(r, 0, 0, 0, 0); }
// A null pointer counts as empty, so the answer for it is true.
inline bool IsRectEmpty(const RECT* r) { return !r || r->right <= r->left || r->bottom <= r->top; }
// The null test comes first and keeps the copy from reading through it.
inline bool PtInRect(const RECT* r, POINT p) { return r && CRect(*r).PtInRect(p); }
inline bool InflateRect(RECT* r, int dx, int dy)
{
    if (!r)
        return false;
    r->left -= dx;
    r->top -= dy;
    r->right += dx;
    r->bottom += dy;
    return true;
}
// False means either a null argument, with out untouched, or no overlap, with out set to zero. The
// result is built in a local, so out may be the same record as a or b.
inline bool IntersectRect(RECT* out, const RECT* a, const RECT* b)
{
    if (!out || !a || !b)
        return false;
    CRect r;
    bool any = r.IntersectRect(*a, *b);
    *out = r;
    return any;
}
// Follows the same rules: out may alias an input, stays untouched on a null argument, and is
// zeroed when both inputs are empty.
inline bool UnionRect(RECT* out, const RECT* a, const RECT* b)
{
    if (!out || !a || !b)
        return false;
    CRect r;
    bool any = r.UnionRect(*a, *b);
    *out = r;
    return any;
}
// Two null pointers are not equal: both must point to a record.
inline bool EqualRect(const RECT* a, const RECT* b) { return a && b && CRect(*a) == *b; }

// ---- Messages -------------------------------------------------------------
constexpr UINT WM_NULL = 0x0000;
constexpr UINT WM_CREATE = 0x0001;
constexpr UINT WM_DESTROY = 0x0002;
constexpr UINT WM_MOVE = 0x0003;
constexpr UINT WM_SIZE = 0x0005;
constexpr UINT WM_ACTIVATE = 0x0006;
constexpr UINT WM_SETFOCUS = 0x0007;
constexpr UINT WM_KILLFOCUS = 0x0008;
constexpr UINT WM_ENABLE = 0x000A;
constexpr UINT WM_SETREDRAW = 0x000B;
constexpr UINT WM_SETTEXT = 0x000C;
constexpr UINT WM_GETTEXT = 0x000D;
constexpr UINT WM_GETTEXTLENGTH = 0x000E;
constexpr UINT WM_PAINT = 0x000F;
constexpr UINT WM_CLOSE = 0x0010;
constexpr UINT WM_QUIT = 0x0012;
constexpr UINT WM_ERASEBKGND = 0x0014;
constexpr UINT WM_SYSCOLORCHANGE = 0x0015;
constexpr UINT WM_SHOWWINDOW = 0x0018;
constexpr UINT WM_CTLCOLOR = 0x0019;
constexpr UINT WM_ACTIVATEAPP = 0x001C;
constexpr UINT WM_CANCELMODE = 0x001F;
constexpr UINT WM_SETCURSOR = 0x0020;
constexpr UINT WM_MOUSEACTIVATE = 0x0021;
constexpr UINT WM_GETMINMAXINFO = 0x0024;
constexpr UINT WM_DRAWITEM = 0x002B;
constexpr UINT WM_MEASUREITEM = 0x002C;
constexpr UINT WM_SETFONT = 0x0030;
constexpr UINT WM_GETFONT = 0x0031;
constexpr UINT WM_COMPAREITEM = 0x0039;
constexpr UINT WM_WINDOWPOSCHANGING = 0x0046;
constexpr UINT WM_WINDOWPOSCHANGED = 0x0047;
constexpr UINT WM_NOTIFY = 0x004E;
constexpr UINT WM_CONTEXTMENU = 0x007B;
constexpr UINT WM_STYLECHANGING = 0x007C;
constexpr UINT WM_STYLECHANGED = 0x007D;
constexpr UINT WM_NCHITTEST = 0x0084;
constexpr UINT WM_GETDLGCODE = 0x0087;
// Range marks for testing keyboard messages as a group. This one equals WM_KEYDOWN, so the two
// cannot both be case labels in one switch.
constexpr UINT WM_KEYFIRST = 0x0100;
constexpr UINT WM_KEYDOWN = 0x0100;
constexpr UINT WM_KEYUP = 0x0101;
constexpr UINT WM_CHAR = 0x0102;
constexpr UINT WM_SYSKEYDOWN = 0x0104;
constexpr UINT WM_SYSKEYUP = 0x0105;
constexpr UINT WM_SYSCHAR = 0x0106;
constexpr UINT WM_KEYLAST = 0x0109;
constexpr UINT WM_INITDIALOG = 0x0110;
constexpr UINT WM_COMMAND = 0x0111;
constexpr UINT WM_SYSCOMMAND = 0x0112;
constexpr UINT WM_TIMER = 0x0113;
constexpr UINT WM_HSCROLL = 0x0114;
constexpr UINT WM_VSCROLL = 0x0115;
constexpr UINT WM_INITMENU = 0x0116;
constexpr UINT WM_INITMENUPOPUP = 0x0117;
constexpr UINT WM_MENUSELECT = 0x011F;
constexpr UINT WM_ENTERIDLE = 0x0121;
constexpr UINT WM_CTLCOLORMSGBOX = 0x0132;
// The color messages from here to WM_CTLCOLORSTATIC are consecutive and name the kind of control
// in the number itself, whereas WM_CTLCOLOR is a single number for all kinds.
constexpr UINT WM_CTLCOLOREDIT = 0x0133;
constexpr UINT WM_CTLCOLORLISTBOX = 0x0134;
constexpr UINT WM_CTLCOLORBTN = 0x0135;
constexpr UINT WM_CTLCOLORDLG = 0x0136;
constexpr UINT WM_CTLCOLORSCROLLBAR = 0x0137;
constexpr UINT WM_CTLCOLORSTATIC = 0x0138;
// Equals WM_MOUSEMOVE, and WM_MOUSELAST equals WM_MOUSEHWHEEL. A range test between them also
// takes in the unused numbers within.
constexpr UINT WM_MOUSEFIRST = 0x0200;
constexpr UINT WM_MOUSEMOVE = 0x0200;
constexpr UINT WM_LBUTTONDOWN = 0x0201;
constexpr UINT WM_LBUTTONUP = 0x0202;
constexpr UINT WM_LBUTTONDBLCLK = 0x0203;
constexpr UINT WM_RBUTTONDOWN = 0x0204;
constexpr UINT WM_RBUTTONUP = 0x0205;
constexpr UINT WM_RBUTTONDBLCLK = 0x0206;
constexpr UINT WM_MBUTTONDOWN = 0x0207;
constexpr UINT WM_MBUTTONUP = 0x0208;
constexpr UINT WM_MBUTTONDBLCLK = 0x0209;
constexpr UINT WM_MOUSEWHEEL = 0x020A;
constexpr UINT WM_MOUSEHWHEEL = 0x020E;
constexpr UINT WM_MOUSELAST = 0x020E;
constexpr UINT WM_PARENTNOTIFY = 0x0210;
constexpr UINT WM_ENTERMENULOOP = 0x0211;
constexpr UINT WM_EXITMENULOOP = 0x0212;
constexpr UINT WM_SIZING = 0x0214;
constexpr UINT WM_CAPTURECHANGED = 0x0215;
constexpr UINT WM_MOVING = 0x0216;
constexpr UINT WM_MDICREATE = 0x0220;
constexpr UINT WM_MDIDESTROY = 0x0221;
constexpr UINT WM_MDIACTIVATE = 0x0222;
constexpr UINT WM_MDIRESTORE = 0x0223;
constexpr UINT WM_MDINEXT = 0x0224;
constexpr UINT WM_MDIMAXIMIZE = 0x0225;
constexpr UINT WM_MDITILE = 0x0226;
constexpr UINT WM_MDICASCADE = 0x0227;
constexpr UINT WM_MDIICONARRANGE = 0x0228;
constexpr UINT WM_MDIGETACTIVE = 0x0229;
constexpr UINT WM_MDISETMENU = 0x0230;
constexpr UINT WM_DROPFILES = 0x0233;
constexpr UINT WM_MOUSEHOVER = 0x02A1;
constexpr UINT WM_MOUSELEAVE = 0x02A3;
constexpr UINT WM_CUT = 0x0300;
constexpr UINT WM_COPY = 0x0301;
constexpr UINT WM_PASTE = 0x0302;
constexpr UINT WM_CLEAR = 0x0303;
constexpr UINT WM_UNDO = 0x0304;
// Messages of the class library.
constexpr UINT WM_SETMESSAGESTRING = 0x0362;
constexpr UINT WM_IDLEUPDATECMDUI = 0x0363;
constexpr UINT WM_INITIALUPDATE = 0x0364;
// By Win32 convention, private messages of a window class start here and those of an application
// at WM_APP; a new message is written as an offset from one of them.
constexpr UINT WM_USER = 0x0400;
constexpr UINT WM_APP = 0x8000;

// Size types of WM_SIZE.
constexpr WPARAM SIZE_RESTORED = 0;
constexpr WPARAM SIZE_MINIMIZED = 1;
constexpr WPARAM SIZE_MAXIMIZED = 2;

// WM_ACTIVATE states.
constexpr UINT WA_INACTIVE = 0;
constexpr UINT WA_ACTIVE = 1;
constexpr UINT WA_CLICKACTIVE = 2;

// Dialog answers.
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

// Show commands.
constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;
// Another name for the same command, like SW_MAXIMIZE for SW_SHOWMAXIMIZED.
constexpr int SW_NORMAL = 1;
constexpr int SW_SHOWMINIMIZED = 2;
constexpr int SW_SHOWMAXIMIZED = 3;
constexpr int SW_MAXIMIZE = 3;
constexpr int SW_SHOWNOACTIVATE = 4;
constexpr int SW_SHOW = 5;
constexpr int SW_MINIMIZE = 6;
constexpr int SW_SHOWMINNOACTIVE = 7;
constexpr int SW_SHOWNA = 8;
constexpr int SW_RESTORE = 9;
constexpr int SW_SHOWDEFAULT = 10;
// ScrollWindowEx flags.
constexpr UINT SW_SCROLLCHILDREN = 0x0001;
// These are bits to be combined and share only the prefix with the show commands above:
// SW_INVALIDATE and SW_SHOWMINIMIZED are both 2, and the compiler will not catch a mix-up.
constexpr UINT SW_INVALIDATE = 0x0002;
constexpr UINT SW_ERASE = 0x0004;

// ---- Window styles ----------------------------------------------------------
constexpr DWORD WS_OVERLAPPED = 0x00000000;
// The top bit, which is why styles are unsigned here. Stored in a signed LONG, as in CREATESTRUCT,
// a popup style is negative.
constexpr DWORD WS_POPUP = 0x80000000;
constexpr DWORD WS_CHILD = 0x40000000;
constexpr DWORD WS_MINIMIZE = 0x20000000;
constexpr DWORD WS_VISIBLE = 0x10000000;
constexpr DWORD WS_DISABLED = 0x08000000;
constexpr DWORD WS_CLIPSIBLINGS = 0x04000000;
constexpr DWORD WS_CLIPCHILDREN = 0x02000000;
constexpr DWORD WS_MAXIMIZE = 0x01000000;
// WS_BORDER and WS_DLGFRAME together, so a caption test must compare with the whole mask: a style
// with just WS_BORDER gives 0x00800000 under it, which is not zero.
constexpr DWORD WS_CAPTION = 0x00C00000;
constexpr DWORD WS_BORDER = 0x00800000;
constexpr DWORD WS_DLGFRAME = 0x00400000;
constexpr DWORD WS_VSCROLL = 0x00200000;
constexpr DWORD WS_HSCROLL = 0x00100000;
constexpr DWORD WS_SYSMENU = 0x00080000;
constexpr DWORD WS_THICKFRAME = 0x00040000;
constexpr DWORD WS_GROUP = 0x00020000;
constexpr DWORD WS_TABSTOP = 0x00010000;
// Shares its bit with WS_GROUP, as WS_MAXIMIZEBOX does with WS_TABSTOP. The meaning depends on the
// window: the first names apply to controls in a dialog, the box names to windows with a caption.
constexpr DWORD WS_MINIMIZEBOX = 0x00020000;
constexpr DWORD WS_MAXIMIZEBOX = 0x00010000;
constexpr DWORD WS_CHILDWINDOW = WS_CHILD;
// Adds up to 0x00CF0000, as WS_OVERLAPPED is zero and cannot be tested for as a bit.
constexpr DWORD WS_OVERLAPPEDWINDOW =
    WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;

// Extended styles form a word of their own and reuse the numbers of plain styles:
// WS_EX_CONTROLPARENT has the value of WS_TABSTOP, so the two words must not be merged.
constexpr DWORD WS_EX_DLGMODALFRAME = 0x00000001;
constexpr DWORD WS_EX_NOPARENTNOTIFY = 0x00000004;
constexpr DWORD WS_EX_TOPMOST = 0x00000008;
constexpr DWORD WS_EX_ACCEPTFILES = 0x00000010;
constexpr DWORD WS_EX_TRANSPARENT = 0x00000020;
constexpr DWORD WS_EX_MDICHILD = 0x00000040;
constexpr DWORD WS_EX_TOOLWINDOW = 0x00000080;
constexpr DWORD WS_EX_WINDOWEDGE = 0x00000100;
constexpr DWORD WS_EX_CLIENTEDGE = 0x00000200;
constexpr DWORD WS_EX_CONTEXTHELP = 0x00000400;
constexpr DWORD WS_EX_CONTROLPARENT = 0x00010000;
constexpr DWORD WS_EX_STATICEDGE = 0x00020000;

// GetWindowLong indexes and WM_STYLECHANGED kinds.
constexpr int GWL_STYLE = -16;
constexpr int GWL_EXSTYLE = -20;
constexpr int GWL_ID = -12;

// SetWindowPos.
constexpr UINT SWP_NOSIZE = 0x0001;
// The NO flags switch parts of the call off, so a flags value of 0 asks for move, resize and
// reordering at once. Refreshing just the frame takes NOSIZE, NOMOVE, NOZORDER and FRAMECHANGED,
// together 0x0027.
constexpr UINT SWP_NOMOVE = 0x0002;
constexpr UINT SWP_NOZORDER = 0x0004;
constexpr UINT SWP_NOREDRAW = 0x0008;
constexpr UINT SWP_NOACTIVATE = 0x0010;
constexpr UINT SWP_FRAMECHANGED = 0x0020;
constexpr UINT SWP_SHOWWINDOW = 0x0040;
constexpr UINT SWP_HIDEWINDOW = 0x0080;
constexpr UINT SWP_NOCOPYBITS = 0x0100;
constexpr UINT SWP_NOOWNERZORDER = 0x0200;
constexpr UINT SWP_NOSENDCHANGING = 0x0400;
inline const HWND HWND_TOP = nullptr;
// Marker values for the insert-after argument, not widgets: they may be compared but never
// dereferenced. They are inline const rather than constexpr because a reinterpret_cast is not
// allowed in a constant expression.
inline const HWND HWND_BOTTOM = reinterpret_cast<HWND>(uintptr_t(1));
inline const HWND HWND_TOPMOST = reinterpret_cast<HWND>(intptr_t(-1));
inline const HWND HWND_NOTOPMOST = reinterpret_cast<HWND>(intptr_t(-2));

// RedrawWindow.
constexpr UINT RDW_INVALIDATE = 0x0001;
constexpr UINT RDW_INTERNALPAINT = 0x0002;
constexpr UINT RDW_ERASE = 0x0004;
// Validate, NOINTERNALPAINT, NOERASE and NOFRAME are the counterparts that cancel what INVALIDATE,
// INTERNALPAINT, ERASE and FRAME request.
constexpr UINT RDW_VALIDATE = 0x0008;
constexpr UINT RDW_NOINTERNALPAINT = 0x0010;
constexpr UINT RDW_NOERASE = 0x0020;
constexpr UINT RDW_NOCHILDREN = 0x0040;
constexpr UINT RDW_ALLCHILDREN = 0x0080;
constexpr UINT RDW_UPDATENOW = 0x0100;
constexpr UINT RDW_ERASENOW = 0x0200;
constexpr UINT RDW_FRAME = 0x0400;
constexpr UINT RDW_NOFRAME = 0x0800;

// ---- Mouse and keys ---------------------------------------------------------
// Key-state flags of mouse messages.
constexpr UINT MK_LBUTTON = 0x0001;
// Bits, since several buttons and keys can be down at once. They differ from the virtual-key
// codes: the middle button is 0x10 here and 0x04 there.
constexpr UINT MK_RBUTTON = 0x0002;
constexpr UINT MK_SHIFT = 0x0004;
constexpr UINT MK_CONTROL = 0x0008;
constexpr UINT MK_MBUTTON = 0x0010;

// Virtual-key codes.
constexpr UINT VK_LBUTTON = 0x01;
constexpr UINT VK_RBUTTON = 0x02;
constexpr UINT VK_CANCEL = 0x03;
constexpr UINT VK_MBUTTON = 0x04;
constexpr UINT VK_BACK = 0x08;
constexpr UINT VK_TAB = 0x09;
constexpr UINT VK_CLEAR = 0x0C;
constexpr UINT VK_RETURN = 0x0D;
constexpr UINT VK_SHIFT = 0x10;
constexpr UINT VK_CONTROL = 0x11;
// The Alt key.
constexpr UINT VK_MENU = 0x12;
constexpr UINT VK_PAUSE = 0x13;
constexpr UINT VK_CAPITAL = 0x14;
constexpr UINT VK_ESCAPE = 0x1B;
constexpr UINT VK_SPACE = 0x20;
// Page Up; VK_NEXT is Page Down.
constexpr UINT VK_PRIOR = 0x21;
constexpr UINT VK_NEXT = 0x22;
constexpr UINT VK_END = 0x23;
constexpr UINT VK_HOME = 0x24;
constexpr UINT VK_LEFT = 0x25;
constexpr UINT VK_UP = 0x26;
constexpr UINT VK_RIGHT = 0x27;
constexpr UINT VK_DOWN = 0x28;
constexpr UINT VK_SELECT = 0x29;
constexpr UINT VK_PRINT = 0x2A;
constexpr UINT VK_SNAPSHOT = 0x2C;
constexpr UINT VK_INSERT = 0x2D;
constexpr UINT VK_DELETE = 0x2E;
constexpr UINT VK_HELP = 0x2F;
// '0'..'9' and 'A'..'Z' are their ASCII codes.
constexpr UINT VK_LWIN = 0x5B;
constexpr UINT VK_RWIN = 0x5C;
constexpr UINT VK_APPS = 0x5D;
// The ten digits are consecutive, so a digit is the code minus VK_NUMPAD0: 0x67 gives 7. They
// differ from the codes of the upper digit row.
constexpr UINT VK_NUMPAD0 = 0x60;
constexpr UINT VK_NUMPAD1 = 0x61;
constexpr UINT VK_NUMPAD2 = 0x62;
constexpr UINT VK_NUMPAD3 = 0x63;
constexpr UINT VK_NUMPAD4 = 0x64;
constexpr UINT VK_NUMPAD5 = 0x65;
constexpr UINT VK_NUMPAD6 = 0x66;
constexpr UINT VK_NUMPAD7 = 0x67;
constexpr UINT VK_NUMPAD8 = 0x68;
constexpr UINT VK_NUMPAD9 = 0x69;
constexpr UINT VK_MULTIPLY = 0x6A;
constexpr UINT VK_ADD = 0x6B;
constexpr UINT VK_SEPARATOR = 0x6C;
constexpr UINT VK_SUBTRACT = 0x6D;
constexpr UINT VK_DECIMAL = 0x6E;
constexpr UINT VK_DIVIDE = 0x6F;
// The function keys are consecutive too: key n is VK_F1 + n - 1, so F12 is 0x70 + 11 = 0x7B.
constexpr UINT VK_F1 = 0x70;
constexpr UINT VK_F2 = 0x71;
constexpr UINT VK_F3 = 0x72;
constexpr UINT VK_F4 = 0x73;
constexpr UINT VK_F5 = 0x74;
constexpr UINT VK_F6 = 0x75;
constexpr UINT VK_F7 = 0x76;
constexpr UINT VK_F8 = 0x77;
constexpr UINT VK_F9 = 0x78;
constexpr UINT VK_F10 = 0x79;
constexpr UINT VK_F11 = 0x7A;
constexpr UINT VK_F12 = 0x7B;
constexpr UINT VK_F13 = 0x7C;
constexpr UINT VK_F14 = 0x7D;
constexpr UINT VK_F15 = 0x7E;
constexpr UINT VK_F16 = 0x7F;
constexpr UINT VK_F17 = 0x80;
constexpr UINT VK_F18 = 0x81;
constexpr UINT VK_F19 = 0x82;
constexpr UINT VK_F20 = 0x83;
constexpr UINT VK_F21 = 0x84;
constexpr UINT VK_F22 = 0x85;
constexpr UINT VK_F23 = 0x86;
constexpr UINT VK_F24 = 0x87;
constexpr UINT VK_NUMLOCK = 0x90;
constexpr UINT VK_SCROLL = 0x91;
// Codes that tell the left key from the right one, in addition to the general VK_SHIFT, VK_CONTROL
// and VK_MENU.
constexpr UINT VK_LSHIFT = 0xA0;
constexpr UINT VK_RSHIFT = 0xA1;
constexpr UINT VK_LCONTROL = 0xA2;
constexpr UINT VK_RCONTROL = 0xA3;
constexpr UINT VK_LMENU = 0xA4;
constexpr UINT VK_RMENU = 0xA5;
// The characters noted beside the OEM codes are those of a US keyboard; on other layouts the same
// code may give another character.
constexpr UINT VK_OEM_1 = 0xBA;      // ;:
constexpr UINT VK_OEM_PLUS = 0xBB;   // =+
constexpr UINT VK_OEM_COMMA = 0xBC;  // ,<
constexpr UINT VK_OEM_MINUS = 0xBD;  // -_
constexpr UINT VK_OEM_PERIOD = 0xBE; // .>
constexpr UINT VK_OEM_2 = 0xBF;      // /?
constexpr UINT VK_OEM_3 = 0xC0;      // `~
constexpr UINT VK_OEM_4 = 0xDB;      // [{
constexpr UINT VK_OEM_5 = 0xDC;      // \|
constexpr UINT VK_OEM_6 = 0xDD;      // ]}
constexpr UINT VK_OEM_7 = 0xDE;      // '"

// Mouse tracking (WM_MOUSELEAVE / WM_MOUSEHOVER).
constexpr DWORD TME_HOVER = 0x00000001;
constexpr DWORD TME_LEAVE = 0x00000002;
constexpr DWORD TME_QUERY = 0x40000000;
// Combined with TME_HOVER or TME_LEAVE to withdraw that request.
constexpr DWORD TME_CANCEL = 0x80000000;
constexpr DWORD HOVER_DEFAULT = 0xFFFFFFFF;
struct TRACKMOUSEEVENT
{
    // By Win32 convention the caller sets this to the size of the struct.
    DWORD cbSize;
    DWORD dwFlags;
    HWND hwndTrack;
    DWORD dwHoverTime;
};
using LPTRACKMOUSEEVENT = TRACKMOUSEEVENT*;

// WM_GETDLGCODE answers.
constexpr UINT DLGC_WANTARROWS = 0x0001;
constexpr UINT DLGC_WANTTAB = 0x0002;
constexpr UINT DLGC_WANTALLKEYS = 0x0004;
// The same bit as DLGC_WANTALLKEYS under a second name.
constexpr UINT DLGC_WANTMESSAGE = 0x0004;
constexpr UINT DLGC_HASSETSEL = 0x0008;
constexpr UINT DLGC_DEFPUSHBUTTON = 0x0010;
constexpr UINT DLGC_UNDEFPUSHBUTTON = 0x0020;
constexpr UINT DLGC_RADIOBUTTON = 0x0040;
constexpr UINT DLGC_WANTCHARS = 0x0080;
constexpr UINT DLGC_STATIC = 0x0100;
constexpr UINT DLGC_BUTTON = 0x2000;

// Hit-test codes (WM_SETCURSOR's low word).
constexpr int HTERROR = -2;
// Negative codes do not survive a plain LOWORD: -1 comes back as 65535. Cast the word to int16_t
// before comparing.
constexpr int HTTRANSPARENT = -1;
constexpr int HTNOWHERE = 0;
constexpr int HTCLIENT = 1;
constexpr int HTCAPTION = 2;
constexpr int HTSYSMENU = 3;
constexpr int HTSIZE = 4;
constexpr int HTGROWBOX = 4;
constexpr int HTMENU = 5;
constexpr int HTHSCROLL = 6;
constexpr int HTVSCROLL = 7;
constexpr int HTMINBUTTON = 8;
constexpr int HTMAXBUTTON = 9;
// The eight sizing edges and corners run from 10 to 17, so a range test finds them.
constexpr int HTLEFT = 10;
constexpr int HTRIGHT = 11;
constexpr int HTTOP = 12;
constexpr int HTTOPLEFT = 13;
constexpr int HTTOPRIGHT = 14;
constexpr int HTBOTTOM = 15;
constexpr int HTBOTTOMLEFT = 16;
constexpr int HTBOTTOMRIGHT = 17;
constexpr int HTBORDER = 18;
constexpr int HTCLOSE = 20;
constexpr int HTHELP = 21;

// Standard cursor ids (LoadCursor with no instance, LoadStandardCursor).
constexpr UINT IDC_ARROW = 32512;
// Numbers, not handles: an id has to be turned into an HCURSOR before use.
constexpr UINT IDC_IBEAM = 32513;
constexpr UINT IDC_WAIT = 32514;
constexpr UINT IDC_CROSS = 32515;
constexpr UINT IDC_UPARROW = 32516;
constexpr UINT IDC_SIZE = 32640;
constexpr UINT IDC_ICON = 32641;
constexpr UINT IDC_SIZENWSE = 32642;
constexpr UINT IDC_SIZENESW = 32643;
constexpr UINT IDC_SIZEWE = 32644;
constexpr UINT IDC_SIZENS = 32645;
constexpr UINT IDC_SIZEALL = 32646;
constexpr UINT IDC_NO = 32648;
constexpr UINT IDC_HAND = 32649;
constexpr UINT IDC_APPSTARTING = 32650;
constexpr UINT IDC_HELP = 32651;

// ---- Scroll bars --------------------------------------------------------------
constexpr int SB_HORZ = 0;
// These name which bar is meant; the codes below say what happened to it. The numbers overlap, as
// SB_VERT and SB_LINEDOWN are both 1.
constexpr int SB_VERT = 1;
constexpr int SB_CTL = 2;
constexpr int SB_BOTH = 3;

constexpr UINT SB_LINEUP = 0;
// The horizontal names repeat the vertical numbers, so a switch can list just one name of each
// pair.
constexpr UINT SB_LINELEFT = 0;
constexpr UINT SB_LINEDOWN = 1;
constexpr UINT SB_LINERIGHT = 1;
constexpr UINT SB_PAGEUP = 2;
constexpr UINT SB_PAGELEFT = 2;
constexpr UINT SB_PAGEDOWN = 3;
constexpr UINT SB_PAGERIGHT = 3;
constexpr UINT SB_THUMBPOSITION = 4;
// Sent repeatedly during a drag, while SB_THUMBPOSITION marks its end.
constexpr UINT SB_THUMBTRACK = 5;
constexpr UINT SB_TOP = 6;
constexpr UINT SB_LEFT = 6;
constexpr UINT SB_BOTTOM = 7;
constexpr UINT SB_RIGHT = 7;
constexpr UINT SB_ENDSCROLL = 8;

constexpr UINT SIF_RANGE = 0x0001;
constexpr UINT SIF_PAGE = 0x0002;
constexpr UINT SIF_POS = 0x0004;
constexpr UINT SIF_DISABLENOSCROLL = 0x0008;
constexpr UINT SIF_TRACKPOS = 0x0010;
// Comes to 0x0017: the four value fields without SIF_DISABLENOSCROLL, which is a behavior flag and
// must be added separately.
constexpr UINT SIF_ALL = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_TRACKPOS;

// Zero, so it cannot be tested as a bit; the other values name the arrows to disable, and BOTH is
// the two combined.
constexpr UINT ESB_ENABLE_BOTH = 0x0000;
constexpr UINT ESB_DISABLE_LTUP = 0x0001;
constexpr UINT ESB_DISABLE_RTDN = 0x0002;
constexpr UINT ESB_DISABLE_BOTH = 0x0003;

struct SCROLLINFO
{
    UINT cbSize;
    // SIF_ bits telling which of the following fields count; the others are to be ignored.
    UINT fMask;
    int nMin;
    // Inclusive in the Win32 convention, so with a page the last position is nMax - nPage + 1:
    // range 0 to 99 and page 10 end at 90.
    int nMax;
    UINT nPage;
    int nPos;
    int nTrackPos;
};
using LPSCROLLINFO = SCROLLINFO*;
using LPCSCROLLINFO = const SCROLLINFO*;

// ---- Creation -----------------------------------------------------------------
struct CREATESTRUCT
{
    LPVOID lpCreateParams;
    HINSTANCE hInstance;
    HMENU hMenu;
    HWND hwndParent;
    // Height precedes width and y precedes x, so a positional initializer must list them in that
    // order.
    int cy;
    int cx;
    int y;
    int x;
    // Signed, unlike the WS_ constants; convert to DWORD before comparing with them.
    LONG style;
    LPCSTR lpszName;
    LPCSTR lpszClass;
    DWORD dwExStyle;
};
using CREATESTRUCTA = CREATESTRUCT;
using LPCREATESTRUCT = CREATESTRUCT*;

// WM_STYLECHANGING / WM_STYLECHANGED.
struct STYLESTRUCT
{
    DWORD styleOld;
    // During WM_STYLECHANGING a handler may alter this to change the style about to be set; with
    // WM_STYLECHANGED it merely reports.
    DWORD styleNew;
};
using LPSTYLESTRUCT = STYLESTRUCT*;

// Minimum and maximum tracking sizes asked of a window while it is resized.
struct MINMAXINFO
{
    // The x member is the width and y the height. The two fields start at zero, and as the record
    // holds fewer fields than the Win32 struct of this name, it must not be copied as raw bytes to
    // or from that one.
    CPoint ptMinTrackSize;
    CPoint ptMaxTrackSize;
};
