/*
 * Keeps one pending set of data for the process, which writes fill and closing hands to Qt's
 * clipboard in one step. OpenClipboard must come first, since emptying, writing and closing fail
 * without a pending set. Reads bypass that set and ask the system clipboard, so they don't see
 * data written but not yet closed. Format numbers are turned into MIME types on the way, and one
 * without a type is refused.
 */
#include "platform/Clipboard.h"

#include <algorithm>
#include <map>
#include <memory>

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include "core/MemoryHandle.h"

namespace {
// A name's index plus kFirstRegisteredFormat is its id; entries are only appended, so an id stays
// valid for the whole run.
std::vector<std::string>& Names()
{
    static std::vector<std::string> names;
    return names;
}

std::unique_ptr<QMimeData>& Pending()
{
    static std::unique_ptr<QMimeData> pending;
    return pending;
}

// Whether the open clipboard was emptied or written: only then does closing
// it replace the system clipboard (opening to read changes nothing).
bool& Written()
{
    static bool written = false;
    return written;
}

QString MimeOf(UINT format)
{
    if (format == CF_TEXT)
        return QStringLiteral("text/plain");
    if (format == CF_BITMAP)
        return QStringLiteral("image/png");
    return QString::fromStdString(ClipboardFormatMime(format));
}
} // namespace

UINT RegisterClipboardFormat(const std::string& name)
{
    if (name.empty())
        return 0;
    auto& names = Names();
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == name)
            return UINT(kFirstRegisteredFormat + i);
    names.push_back(name);
    return UINT(kFirstRegisteredFormat + names.size() - 1);
}

std::string GetClipboardFormatName(UINT format)
{
    auto& names = Names();
    // The first test keeps the unsigned subtraction in the second from wrapping for small format
    // numbers.
    if (format < kFirstRegisteredFormat || format - kFirstRegisteredFormat >= names.size())
        return {};
    return names[format - kFirstRegisteredFormat];
}

std::string ClipboardFormatMime(UINT format)
{
    if (format == CF_TEXT)
        return "text/plain";
    if (format == CF_BITMAP)
        return "image/png";
    std::string name = GetClipboardFormatName(format);
    if (name.empty())
        return {};
    std::string out = "application/x-pixmarque-";
    bool dash = false;
    for (unsigned char c : name) {
        bool alnum = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (alnum) {
            // The '-' is written only once a letter or digit follows, so a trailing run adds
            // nothing, and the prefix's own final '-' absorbs a leading run: "(My  Format)" ends
            // in my-format.
            if (dash && out.back() != '-')
                out += '-';
            dash = false;
            out += char(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        } else {
            dash = true;
        }
    }
    return out;
}

bool OpenClipboard()
{
    // Opening again drops whatever an earlier open left unclosed.
    Pending() = std::make_unique<QMimeData>();
    Written() = false;
    return true;
}

bool EmptyClipboard()
{
    if (!Pending())
        return false;
    Pending() = std::make_unique<QMimeData>();
    Written() = true;
    return true;
}

bool SetClipboardData(UINT format, const void* data, size_t size)
{
    QString mime = MimeOf(format);
    // A null pointer is accepted with size 0, which stores an empty entry.
    if (!Pending() || mime.isEmpty() || (size && !data))
        return false;
    Pending()->setData(mime, QByteArray(static_cast<const char*>(data), qsizetype(size)));
    Written() = true;
    return true;
}

bool CloseClipboard()
{
    if (!Pending())
        return false;
    QClipboard* cb = QGuiApplication::clipboard();
    // With nothing written, the set is dropped and the clipboard keeps its content; that still
    // counts as success unless Qt has no clipboard.
    if (!cb || !Written()) {
        Pending().reset();
        return cb != nullptr;
    }
    Written() = false;
    // Qt takes ownership of the released object, which leaves Pending() null, so a second close
    // returns false.
    cb->setMimeData(Pending().release());
    return true;
}

bool IsClipboardFormatAvailable(UINT format)
{
    QClipboard* cb = QGuiApplication::clipboard();
    const QMimeData* data = cb ? cb->mimeData() : nullptr;
    QString mime = MimeOf(format);
    return data && !mime.isEmpty() && data->hasFormat(mime);
}

bool GetClipboardData(UINT format, std::vector<uint8_t>& out)
{
    out.clear();
    QClipboard* cb = QGuiApplication::clipboard();
    const QMimeData* data = cb ? cb->mimeData() : nullptr;
    QString mime = MimeOf(format);
    if (!data || mime.isEmpty() || !data->hasFormat(mime))
        return false;
    QByteArray bytes = data->data(mime);
    out.assign(bytes.begin(), bytes.end());
    return true;
}

bool GetClipboardText(UINT format, std::string& text)
{
    text.clear();
    std::vector<uint8_t> bytes;
    if (!GetClipboardData(format, bytes))
        return false;
    // Without a zero byte std::find returns the end, so all bytes are taken.
    text.assign(bytes.begin(), std::find(bytes.begin(), bytes.end(), uint8_t(0)));
    return true;
}

bool PutHandleOnClipboard(UINT format, const MemoryHandle* handle)
{
    if (!handle || (handle->size && !handle->data))
        return false;
    return SetClipboardData(format, handle->data, handle->size);
}

bool PutTextOnClipboard(const std::string& text, UINT format)
{
    if (text.empty())
        return false;
    // Other programs take every byte of the data as text: no terminator.
    return SetClipboardData(format, text.data(), text.size());
}
