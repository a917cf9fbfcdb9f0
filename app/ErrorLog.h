#pragma once
// The error log file and the window-placement, font and integer-array
// values kept in the profile.
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/LOGFONT.h"
#include "platform/PlatformTypes.h"

class CListCtrl;
class CWnd;

constexpr int32_t kErrLogMaxKB = 102400;

// "\r\nDD.MM.YY hh:mm:ss  " of a local time.
std::string FormatErrorLogStamp(const std::tm& local);
// Appends one entry to the log at path with a size limit in kilobytes
// (clamped to 0..102400; 0 writes nothing). A log longer than the limit is
// started anew first. Fails silently.
void AppendErrorLogTo(const std::filesystem::path& path, int32_t limitKB, const std::string& text,
                      const std::tm& local);
// The same with the path and limit of the profile section "Log" and the local time now.
void AppendErrorLog(const std::string& text);
// "Error: %u (0x%x) " and the system's text of the code; code 0 stands for
// the last error (errno); empty when that is 0 too.
std::string FormatLastErrorText(uint32_t code);
void LogLastError(uint32_t code);
void LogLastErrorAndShow(uint32_t code);
void LogStringResource(int32_t id);

// The 44-byte placement record: length, flags, show command, minimised
// position, maximised position, normal rectangle (little-endian 32-bit).
struct SWindowPlacement
{
    int32_t length = 44;
    int32_t flags = 0;
    int32_t showCmd = 1;
    CPoint minPosition{-1, -1};
    CPoint maxPosition{-1, -1};
    CRect normal;
    std::vector<uint8_t> ToBytes() const;
    bool FromBytes(const std::vector<uint8_t>& bytes);
};

// The rectangle a restored window takes: stored maximised, the bounding
// rectangle shrunk by the borders and caption; else the current position
// with the stored size, cut at the bounding rectangle's right and bottom.
CRect RestoredWindowRect(const CRect& current, const SWindowPlacement& stored, const CRect& bounding,
                         int borderWidth, int borderHeight, int captionHeight);
int SaveWindowPlacement(CWnd* window, const std::string& valueName);
int RestoreWindowPlacement(CWnd* window, const std::string& valueName);

void SaveFontToProfile(const std::string& valueName, const LOGFONTA& font);
int LoadFontFromProfile(const std::string& valueName, LOGFONTA& font, bool modernFamily);
void SaveLongArrayToProfile(const std::string& valueName, const std::vector<int32_t>& values);
int LoadLongArrayFromProfile(const std::string& valueName, std::vector<int32_t>& values);
// The same in any section: 32-bit little-endian integers, 4 bytes each. The
// read answers false (values empty) for a missing value or one whose size is
// not a multiple of 4.
void WriteProfileLongArray(const std::string& section, const std::string& valueName,
                           const std::vector<int32_t>& values);
bool GetProfileLongArray(const std::string& section, const std::string& valueName, std::vector<int32_t>& values);

// Dialog helpers: each does nothing for a missing control.
void EnableDlgItem(CWnd* window, UINT controlId, bool enable);
void EnableChildWindows(CWnd* window, bool enable);
void MoveDlgItem(CWnd* window, UINT controlId, const CRect& rect);
// The window's rectangle relative to its parent's window rectangle.
CRect GetWindowRectInParent(CWnd* window);
// Stored width i (or the default) clamped to 10..screen width.
int32_t GetStoredColumnWidth(int index, const std::vector<int32_t>& widths, int32_t defaultWidth,
                             int32_t screenWidth);
// The widths of every column of a list, kept in "TempLongArrays" under the
// value name, and given back: a stored width clamped to 10..screen width,
// 100 (at most the screen width) for a column without one.
void SaveListColumnWidths(const CListCtrl& list, const std::string& valueName);
void RestoreListColumnWidths(CListCtrl& list, const std::string& valueName);
// A list's look: the button-face colour behind it and its texts, the view
// style's bits (0: a report view that always shows its selection, with a
// header that does not sort), full-row selection and grid lines.
void SetupListView(CListCtrl& list, uint32_t viewStyle);
// The first selected row, -1 when none.
int GetSelectedListItem(const CListCtrl& list);
// Makes the row (at most the last) the only selected one, focused and in view.
void SelectListItem(CListCtrl& list, int index);

std::string FormatIntString(int64_t value);
// "YYYYMMDDhhmmss..." (24 characters) as "DD.MM.YYYY  hh:mm:ss"; other lengths give "".
std::string FormatTimeStampText(const std::string& text);
int PumpMessages();
