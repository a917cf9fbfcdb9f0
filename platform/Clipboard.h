#pragma once
// Plays the role of the clipboard with registered formats: each registered
// name maps to the MIME type application/x-pixmarque-<name>; the standard
// bitmap format is image/png. Writers open, empty, set data and close; the
// data reaches the system clipboard on close.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/PlatformTypes.h"

struct MemoryHandle;

constexpr UINT CF_TEXT = 1;
constexpr UINT CF_BITMAP = 2;
constexpr UINT kFirstRegisteredFormat = 0xC000;

// The id of a format name (the same name answers the same id); 0 for an empty name.
UINT RegisterClipboardFormat(const std::string& name);
std::string GetClipboardFormatName(UINT format);
// The MIME type of a format: lower-case name, each run of other characters
// than letters and digits made one '-'.
std::string ClipboardFormatMime(UINT format);

bool OpenClipboard();
bool EmptyClipboard();
bool SetClipboardData(UINT format, const void* data, size_t size);
bool CloseClipboard();
bool IsClipboardFormatAvailable(UINT format);
// The bytes of a format on the clipboard (outside data: the caller checks them).
bool GetClipboardData(UINT format, std::vector<uint8_t>& out);
// The text of a format on the clipboard: its bytes up to the first zero, as
// another program may end its text with a terminator; false when the format
// is not there.
bool GetClipboardText(UINT format, std::string& text);

// Copies the bytes of a handle to the clipboard under the format; false for
// a null handle.
bool PutHandleOnClipboard(UINT format, const MemoryHandle* handle);
// Puts a copy of the text's bytes, without a terminator; an empty text puts
// nothing.
bool PutTextOnClipboard(const std::string& text, UINT format);
