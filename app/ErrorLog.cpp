/*
 * Writes the error log and keeps user interface state in the application's profile. AppendErrorLog
 * reads the limit and path from the profile and leaves the file work to AppendErrorLogTo; the
 * other logging functions build a text and go through it. Window placements, fonts and integer
 * arrays are packed into byte blocks and stored as binary values, and reading them back falls back
 * to defaults, an empty array or an untouched window when a block is missing or does not fit. The
 * profile is reached through CWinApp::Current(), which is tested for null before use. The
 * remaining functions are small helpers for dialogs, list controls and text.
 */
#include "app/ErrorLog.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QScreen>
#include <QStyle>

#include "app/StringTable.h"
#include "platform/CDialog.h"
#include "platform/CListCtrl.h"
#include "platform/GDI.h"
#include "platform/CFrameWnd.h"
#include "platform/CWinApp.h"

std::string FormatErrorLogStamp(const std::tm& t)
{
    // tm_year counts from 1900, so 124 becomes 24, while 99 stays 99.
    int year = t.tm_year >= 100 ? t.tm_year - 100 : t.tm_year;
    char buf[64];
    std::snprintf(buf, sizeof buf, "\r\n%02d.%02d.%02d %02d:%02d:%02d  ", t.tm_mday, t.tm_mon + 1, year, t.tm_hour,
                  t.tm_min, t.tm_sec);
    return buf;
}

void AppendErrorLogTo(const std::filesystem::path& path, int32_t limitKB, const std::string& text,
                      const std::tm& local)
{
    // A negative limit clamps to 0 and so writes nothing; 1 KB gives 1024 bytes and the highest
    // limit 104857600.
    int64_t limit = int64_t(std::clamp(limitKB, 0, kErrLogMaxKB)) * 1024;
    if (limit == 0)
        return;
    // "r+b" keeps the existing content but cannot create a file, which is left to "w+b".
    std::FILE* f = std::fopen(path.c_str(), "r+b");
    if (!f)
        f = std::fopen(path.c_str(), "w+b");
    if (!f)
        return;
    if (std::fseek(f, 0, SEEK_END) != 0) {
        std::fclose(f);
        return;
    }
    long size = std::ftell(f);
    // The size is tested before the entry is written, so the file can pass the limit by one entry.
    // With 1 KB, a file of exactly 1024 bytes still takes an entry, and the next call empties it
    // first.
    if (size > limit) {
        std::fclose(f);
        f = std::fopen(path.c_str(), "w+b");
        if (!f)
            return;
    }
    std::string stamp = FormatErrorLogStamp(local);
    std::fwrite(stamp.data(), 1, stamp.size(), f);
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
}

void AppendErrorLog(const std::string& text)
{
    CWinApp* app = CWinApp::Current();
    if (!app)
        return;
    int32_t limit = app->GetProfileInt("Log", "ErrFileSize", 0);
    std::string path = app->GetProfileString("Log", "ErrLogPath", "PQLOG.log");
    // Tested here as well, so that with logging off, which is the default, the function stops
    // before it asks for the time.
    if (std::clamp(limit, 0, kErrLogMaxKB) == 0)
        return;
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    AppendErrorLogTo(path, limit, text, local);
}

std::string FormatLastErrorText(uint32_t code)
{
    // With code 0 the function has to be called straight after the failure, before another library
    // call changes errno. Code 2, for example, gives "Error: 2 (0x2) " followed by the system's
    // text for 2.
    if (code == 0)
        code = uint32_t(errno);
    if (code == 0)
        return {};
    char buf[64];
    std::snprintf(buf, sizeof buf, "Error: %u (0x%x) ", code, code);
    return std::string(buf) + std::strerror(int(code));
}

void LogLastError(uint32_t code) { AppendErrorLog(FormatLastErrorText(code)); }

void LogLastErrorAndShow(uint32_t code)
{
    // Built once and before logging: the file work can change errno, and the box must show the
    // same error as the log.
    std::string text = FormatLastErrorText(code);
    AppendErrorLog(text);
    CWnd* main = AfxGetMainWnd();
    QMessageBox::critical(main ? main->GetSafeHwnd() : nullptr, QStringLiteral("Error message"),
                          QString::fromStdString(text));
}

void LogStringResource(int32_t id)
{
    const char* s = LoadAppString(id);
    // An id without a string still leaves an entry, which names the number.
    AppendErrorLog(s ? std::string(s) : "Can't load string from resource: " + std::to_string(id));
}

namespace {
void Put32(std::vector<uint8_t>& b, int32_t v)
{
    // Shifting the unsigned value writes the low byte first on any machine: 44 becomes 2C 00 00 00
    // and -1 becomes FF FF FF FF.
    uint32_t u = uint32_t(v);
    for (int i = 0; i < 4; ++i)
        b.push_back(uint8_t(u >> (8 * i)));
}

int32_t Get32(const uint8_t* p)
{
    // The inverse of Put32. It reads four bytes without a length test, so callers check the
    // block's size first.
    uint32_t u = 0;
    for (int i = 0; i < 4; ++i)
        u |= uint32_t(p[i]) << (8 * i);
    return int32_t(u);
}
} // namespace

std::vector<uint8_t> SWindowPlacement::ToBytes() const
{
    std::vector<uint8_t> b;
    // Eleven values of 4 bytes make the 44 bytes that FromBytes() requires, and it reads them back
    // by position. A change of order or number here needs the same change there.
    for (int32_t v : {length, flags, showCmd, minPosition.x, minPosition.y, maxPosition.x, maxPosition.y, normal.left,
                      normal.top, normal.right, normal.bottom})
        Put32(b, v);
    return b;
}

bool SWindowPlacement::FromBytes(const std::vector<uint8_t>& b)
{
    // A block of another size is refused before a field is written, so the record keeps its
    // values.
    if (b.size() != 44)
        return false;
    const uint8_t* p = b.data();
    length = Get32(p);
    flags = Get32(p + 4);
    showCmd = Get32(p + 8);
    minPosition = {Get32(p + 12), Get32(p + 16)};
    maxPosition = {Get32(p + 20), Get32(p + 24)};
    normal = {Get32(p + 28), Get32(p + 32), Get32(p + 36), Get32(p + 40)};
    return true;
}

CRect RestoredWindowRect(const CRect& current, const SWindowPlacement& stored, const CRect& bounding,
                         int borderWidth, int borderHeight, int captionHeight)
{
    // 3 is the maximised state as SaveWindowPlacement() stores it. With a bounding rectangle of
    // 1000 by 800 at 0,0, borders of 4 and a caption of 20, the result ends at 992 and 776.
    if (stored.showCmd == 3)
        return {bounding.left, bounding.top, bounding.right - 2 * borderWidth,
                bounding.bottom - borderHeight - captionHeight};
    // Just the size of the stored rectangle is used, not its position. A window at left 100 with a
    // stored width of 800 would end at 900; a bounding right of 800 cuts it to a width of 700. A
    // window that starts beyond the edge gets a negative width, which RestoreWindowPlacement()
    // raises to 0.
    CRect r{current.left, current.top, current.left + stored.normal.Width(), current.top + stored.normal.Height()};
    r.right = std::min(r.right, bounding.right);
    r.bottom = std::min(r.bottom, bounding.bottom);
    return r;
}

int SaveWindowPlacement(CWnd* window, const std::string& valueName)
{
    QWidget* w = window ? window->GetSafeHwnd() : nullptr;
    if (!w)
        return 0;
    SWindowPlacement wp;
    // Minimised is stored as 2, but restoring singles out 3 alone, so such a window comes back
    // with its normal size.
    wp.showCmd = w->isMaximized() ? 3 : (w->isMinimized() ? 2 : 1);
    QRect g = w->isWindow() ? w->normalGeometry() : w->geometry();
    if (!g.isValid())
        g = w->geometry();
    // An MDI child inside its area is not a top-level window, so its maximised geometry was taken
    // above. It is replaced by the normal one where Qt knows it, so that the size before
    // maximising is stored.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(w); sub && sub->isMaximized())
        g = sub->normalGeometry().isValid() ? sub->normalGeometry() : sub->geometry();
    // The edges are computed from the width and height because QRect::right() is left + width - 1.
    // Left 10 and width 200 give right 210, and the width read back is 200 again.
    wp.normal = {g.left(), g.top(), g.left() + g.width(), g.top() + g.height()};
    if (CWinApp* app = CWinApp::Current()) {
        std::vector<uint8_t> b = wp.ToBytes();
        app->WriteProfileBinary("WindowPos", valueName, b.data(), b.size());
    }
    return 1;
}

int RestoreWindowPlacement(CWnd* window, const std::string& valueName)
{
    QWidget* w = window ? window->GetSafeHwnd() : nullptr;
    CWinApp* app = CWinApp::Current();
    if (!w || !app)
        return 0;
    std::vector<uint8_t> bytes;
    SWindowPlacement wp;
    if (!app->GetProfileBinary("WindowPos", valueName, bytes) || !wp.FromBytes(bytes))
        return 0;
    QWidget* parent = w->parentWidget();
    // An MDI child is measured against the viewport it is laid out in, another child widget
    // against its parent, and a window without a parent against its screen's size.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(w); sub && sub->mdiArea())
        parent = sub->mdiArea()->viewport();
    CRect bounding;
    if (parent) {
        bounding = {0, 0, parent->width(), parent->height()};
    } else if (QScreen* s = w->screen()) {
        QRect a = s->geometry();
        bounding = {0, 0, a.width(), a.height()};
    }
    int border = w->style() ? w->style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth) : 0;
    int caption = w->style() ? w->style()->pixelMetric(QStyle::PM_TitleBarHeight) : 0;
    CRect current{w->x(), w->y(), w->x() + w->width(), w->y() + w->height()};
    CRect r = RestoredWindowRect(current, wp, bounding, border, border, caption);
    // A window stored as maximised is given a geometry that fills the bounds and does not enter
    // the maximised state. Otherwise it is resized where it stands.
    if (wp.showCmd == 3)
        w->setGeometry(r.left, r.top, std::max(0, r.Width()), std::max(0, r.Height()));
    else
        w->resize(std::max(0, r.Width()), std::max(0, r.Height()));
    return 1;
}

void SaveFontToProfile(const std::string& valueName, const LOGFONTA& font)
{
    if (CWinApp* app = CWinApp::Current()) {
        auto b = font.ToBytes();
        app->WriteProfileBinary("Fonts", valueName, b.data(), b.size());
    }
}

int LoadFontFromProfile(const std::string& valueName, LOGFONTA& font, bool modernFamily)
{
    std::vector<uint8_t> b;
    CWinApp* app = CWinApp::Current();
    // Each failure, from no application to bytes that do not convert, ends in the same fallback to
    // the application's font, so the answer is 1 in either case. The record is reset there, so
    // nothing the caller had in it remains.
    if (!app || !app->GetProfileBinary("Fonts", valueName, b) || !font.FromBytes(b.data(), b.size())) {
        QFont sys = QApplication::font();
        font = LOGFONTA{};
        font.lfHeight = -sys.pixelSize();
        if (font.lfHeight == 0)
            font.lfHeight = -int32_t(sys.pointSizeF() * 96 / 72 + 0.5);
        font.lfWeight = sys.bold() ? 700 : 400;
        font.SetFace(sys.family().toStdString().c_str());
    }
    // Applies to a stored font as well as to the fallback. The bits are added by OR, so those
    // already set stay.
    if (modernFamily)
        font.lfPitchAndFamily |= 0x30;
    return 1;
}

void WriteProfileLongArray(const std::string& section, const std::string& valueName,
                           const std::vector<int32_t>& values)
{
    if (CWinApp* app = CWinApp::Current()) {
        std::vector<uint8_t> b;
        for (int32_t v : values)
            Put32(b, v);
        app->WriteProfileBinary(section, valueName, b.data(), b.size());
    }
}

bool GetProfileLongArray(const std::string& section, const std::string& valueName, std::vector<int32_t>& values)
{
    values.clear();
    std::vector<uint8_t> b;
    CWinApp* app = CWinApp::Current();
    // Zero is a multiple of 4, so an empty block that was read answers true with no values, while
    // a missing one answers false.
    if (!app || !app->GetProfileBinary(section, valueName, b) || b.size() % 4 != 0)
        return false;
    for (size_t i = 0; i < b.size(); i += 4)
        values.push_back(Get32(b.data() + i));
    return true;
}

void SaveLongArrayToProfile(const std::string& valueName, const std::vector<int32_t>& values)
{
    WriteProfileLongArray("TempLongArrays", valueName, values);
}

int LoadLongArrayFromProfile(const std::string& valueName, std::vector<int32_t>& values)
{
    // The result is dropped and the answer is 1 even after a failed read, so a caller can tell a
    // missing array only by its being empty.
    GetProfileLongArray("TempLongArrays", valueName, values);
    return 1;
}

void EnableDlgItem(CWnd* window, UINT controlId, bool enable)
{
    // A null window, a window that is not a dialog and a missing control all end in a null pointer
    // here, and nothing is done.
    auto* dlg = dynamic_cast<CDialog*>(window);
    if (QWidget* w = dlg ? dlg->GetDlgItemWidget(controlId) : nullptr)
        w->setEnabled(enable);
}

void EnableChildWindows(CWnd* window, bool enable)
{
    QWidget* w = window ? window->GetSafeHwnd() : nullptr;
    if (!w)
        return;
    // Direct children are enough, as Qt disables a widget's descendants together with it.
    for (QWidget* child : w->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        child->setEnabled(enable);
}

void MoveDlgItem(CWnd* window, UINT controlId, const CRect& r)
{
    auto* dlg = dynamic_cast<CDialog*>(window);
    if (QWidget* w = dlg ? dlg->GetDlgItemWidget(controlId) : nullptr)
        w->setGeometry(r.left, r.top, r.Width(), r.Height());
}

CRect GetWindowRectInParent(CWnd* window)
{
    if (!window || !window->IsWindow())
        return {};
    CRect r = window->GetWindowRect();
    // A child at left 150 in a parent at left 100 gets 50; the size does not change. Without a
    // parent the rectangle is returned as it is.
    if (CWnd* parent = window->GetParent()) {
        CRect p = parent->GetWindowRect();
        r = {r.left - p.left, r.top - p.top, r.right - p.left, r.bottom - p.top};
    }
    return r;
}

int32_t GetStoredColumnWidth(int index, const std::vector<int32_t>& widths, int32_t defaultWidth,
                             int32_t screenWidth)
{
    int32_t w = (index >= 0 && size_t(index) < widths.size()) ? widths[size_t(index)] : defaultWidth;
    // The default passes through the clamp too. The inner max keeps the upper bound from falling
    // below 10, as std::clamp needs ordered bounds: a screen width of 0 gives 10.
    return std::clamp(w, 10, std::max(10, screenWidth));
}

void SaveListColumnWidths(const CListCtrl& list, const std::string& valueName)
{
    std::vector<int32_t> widths;
    for (int i = 0; i < list.GetColumnCount(); ++i)
        widths.push_back(list.GetColumnWidth(i));
    SaveLongArrayToProfile(valueName, widths);
}

void RestoreListColumnWidths(CListCtrl& list, const std::string& valueName)
{
    std::vector<int32_t> widths;
    LoadLongArrayFromProfile(valueName, widths);
    const int32_t screen = GetSystemMetrics(SM_CXSCREEN);
    // A column beyond the stored widths takes the default, so the list may have gained columns
    // since they were saved.
    for (int i = 0; i < list.GetColumnCount(); ++i)
        list.SetColumnWidth(i, GetStoredColumnWidth(i, widths, std::min<int32_t>(100, std::max(10, screen)), screen));
}

void SetupListView(CListCtrl& list, uint32_t viewStyle)
{
    if (viewStyle == 0)
        viewStyle = LVS_REPORT | LVS_SHOWSELALWAYS | LVS_NOSORTHEADER;
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    list.SetBkColor(face);
    list.SetTextBkColor(face);
    list.ModifyListStyle(LVS_TYPEMASK, viewStyle);
    // The present extended style is merged in, so bits set before this call are kept.
    list.SetExtendedStyle(list.GetExtendedStyle() | LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
}

int GetSelectedListItem(const CListCtrl& list) { return list.GetNextItem(-1, LVNI_SELECTED); }

void SelectListItem(CListCtrl& list, int index)
{
    // The old selection is cleared row by row, which also covers a list with several selected
    // rows. The search goes on after row i, so clearing that row does not disturb it.
    for (int i = list.GetNextItem(-1, LVNI_SELECTED); i >= 0; i = list.GetNextItem(i, LVNI_SELECTED))
        list.SetItemState(i, 0, LVIS_SELECTED);
    const int count = list.GetItemCount();
    if (count == 0)
        return;
    // A negative index selects the first row, and one past the end the last. The return above for
    // an empty list keeps the upper bound from being -1.
    index = std::clamp(index, 0, count - 1);
    list.SetItemState(index, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    list.EnsureVisible(index, false);
}

std::string FormatIntString(int64_t value) { return std::to_string(value); }

std::string FormatTimeStampText(const std::string& t)
{
    // The length is the one thing tested; the characters need not be digits. Those from position
    // 14 on are dropped.
    if (t.size() != 24)
        return {};
    return t.substr(6, 2) + "." + t.substr(4, 2) + "." + t.substr(0, 4) + "  " + t.substr(8, 2) + ":" +
           t.substr(10, 2) + ":" + t.substr(12, 2);
}

int PumpMessages()
{
    // Event handlers run inside this call, so a window may have been closed or deleted when it
    // returns.
    QApplication::processEvents();
    return 0;
}
