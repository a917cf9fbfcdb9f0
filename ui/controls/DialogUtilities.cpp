/*
 * Moves numbers between edit boxes and variables, remembers folders in the profile, and converts
 * lists of character codes to and from text. The typed DDX functions for integers all end in
 * DDX_TextFormat, where a printf-like format selects the variable's width; those for reals end in
 * DDX_TextReal. When saving, both read the box through ReadBox, which evaluates an expression
 * first. They differ on unreadable text: an integer variable keeps its value, a real one becomes
 * 0.
 */
#include "ui/controls/DialogUtilities.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <set>
#include <system_error>

#include "platform/CWinApp.h"
#include "ui/controls/Calculator.h"

namespace {
enum class IntKind { Short, Int, UInt, Long, ULong, None };

// The format must match exactly; anything else, null included, gives None, and the callers then do
// nothing.
IntKind KindOf(const char* format)
{
    if (!format)
        return IntKind::None;
    if (std::strcmp(format, "%hd") == 0 || std::strcmp(format, "%sd") == 0)
        return IntKind::Short;
    if (std::strcmp(format, "%d") == 0)
        return IntKind::Int;
    if (std::strcmp(format, "%u") == 0)
        return IntKind::UInt;
    if (std::strcmp(format, "%ld") == 0)
        return IntKind::Long;
    if (std::strcmp(format, "%lu") == 0)
        return IntKind::ULong;
    return IntKind::None;
}

// The box's text as the exchange reads it: at most 31 characters, an
// expression replaced by its result (cut to 31 characters).
std::string ReadBox(CWnd* box)
{
    std::string text = box->GetWindowText();
    if (text.size() > 31)
        text.resize(31);
    // The text was cut before this test, so an expression longer than 31 characters is evaluated
    // from its first 31 only.
    if (IsExpressionText(text)) {
        text = EvaluateExpression(text);
        if (text.size() > 31)
            text.resize(31);
    }
    return text;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The digits are significant digits, not decimals: with 6 of them 1234567 becomes 1.23457e+06, and
// 0.5 stays 0.5.
std::string FormatReal(double value, int digits)
{
    char buffer[64];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, digits);
    return ec == std::errc() ? std::string(buffer, end) : std::string();
}

void SetBoxText(CWnd* box, const std::string& text)
{
    if (box->GetWindowText() != text)
        box->SetWindowText(text);
}

CWnd* EditBox(CDataExchange* pDX, int nIDC)
{
    pDX->PrepareEditCtrl(nIDC);
    return pDX->m_pDlgWnd ? pDX->m_pDlgWnd->GetDlgItem(nIDC) : nullptr;
}
} // namespace

// Accepts blanks, a number and blanks, and nothing more. The value is written only on success, so
// a caller's variable survives a false result.
bool ParseDialogInteger(const std::string& text, const char* format, int64_t& value)
{
    const IntKind kind = KindOf(format);
    if (kind == IntKind::None)
        return false;
    const bool isSigned = kind == IntKind::Short || kind == IntKind::Int || kind == IntKind::Long;
    size_t i = 0;
    while (i < text.size() && IsBlank(text[i]))
        ++i;
    const char* first = text.c_str() + i;
    // An unsigned format refuses a minus sign outright, even in -0.
    if (!isSigned && *first == '-')
        return false;
    // Base-10 conversion as the C library does it: an optional sign, digits;
    // a value beyond the 32-bit range saturates.
    const char* p = first;
    bool negative = false;
    if (*p == '+' || *p == '-') {
        negative = *p == '-';
        ++p;
    }
    const char* digits = p;
    uint64_t magnitude = 0;
    bool overflow = false;
    while (*p >= '0' && *p <= '9') {
        magnitude = magnitude * 10 + uint64_t(*p - '0');
        // Pinning the magnitude just above 32 bits keeps the next multiplication by ten well
        // inside 64 bits. The loop still runs over the remaining digits, so that the check for
        // trailing text starts behind the number.
        if (magnitude > 0xFFFFFFFFull)
            overflow = true, magnitude = 0xFFFFFFFFull + 1;
        ++p;
    }
    if (p == digits)
        p = first; // nothing converted
    int64_t v = 0;
    if (isSigned) {
        // The negative side reaches one further: 3000000000 becomes 2147483647, and -3000000000
        // becomes -2147483648.
        const int64_t limit = negative ? int64_t(INT32_MAX) + 1 : int64_t(INT32_MAX);
        const int64_t m = int64_t(std::min<uint64_t>(magnitude, uint64_t(limit)));
        v = negative ? -m : m;
    } else {
        const uint64_t m = overflow ? 0xFFFFFFFFull : std::min<uint64_t>(magnitude, 0xFFFFFFFFull);
        // A minus sign wraps, as the C library's unsigned conversion does.
        v = negative ? int64_t(uint32_t(0u - uint32_t(m))) : int64_t(m);
    }
    // A zero counts only when the text starts with the digit 0. This is how an empty box or one
    // holding letters is told from a real 0; +0 and -0 are refused too.
    if (v == 0 && *first != '0')
        return false;
    while (*p && IsBlank(*p))
        ++p;
    if (*p)
        return false;
    // A short is refused when out of range, not saturated: 40000 fails with %hd, although
    // 3000000000 passes with %d as the largest value.
    if (kind == IntKind::Short && (v < INT16_MIN || v > INT16_MAX))
        return false;
    value = v;
    return true;
}

// Reads the number at the start of the text and ignores what follows: 12.5 mm gives 12.5. Text
// without a number gives 0, so the caller cannot tell it from a typed 0.
double ParseDialogReal(const std::string& text)
{
    size_t i = 0;
    while (i < text.size() && IsBlank(text[i]))
        ++i;
    const char* first = text.c_str() + i;
    const char* last = text.c_str() + text.size();
    bool negative = false;
    const char* p = first;
    if (*p == '+' || *p == '-') {
        negative = *p == '-';
        ++p;
    }
    // std::from_chars takes a minus sign itself, so without this test --5 would come out as 5.
    if (*p == '+' || *p == '-')
        return 0.0;
    double v = 0.0;
    auto [end, ec] = std::from_chars(p, last, v, std::chars_format::general);
    if (end == p)
        return 0.0;
    // In this case from_chars leaves v untouched, and the sign of the exponent tells which way the
    // number went: 1e999 gives infinity, 1e-999 gives 0.
    if (ec == std::errc::result_out_of_range) {
        // Too large gives infinity, too small zero, as the C library's.
        const char* e = std::find_if(p, end, [](char c) { return c == 'e' || c == 'E'; });
        v = (e != end && e + 1 < end && e[1] == '-') ? 0.0 : std::numeric_limits<double>::infinity();
    }
    return negative ? -v : v;
}

// The value must point to a variable of the width the format names, int16_t for %hd and 32 bits
// for the others; the void pointer hides a mismatch from the compiler.
void DDX_TextFormat(CDataExchange* pDX, int nIDC, const char* format, void* value)
{
    const IntKind kind = KindOf(format);
    CWnd* box = EditBox(pDX, nIDC);
    if (!box || !value || kind == IntKind::None)
        return;
    if (!pDX->m_bSaveAndValidate) {
        std::string text;
        switch (kind) {
        case IntKind::Short: text = std::to_string(*static_cast<int16_t*>(value)); break;
        case IntKind::Int:
        case IntKind::Long: text = std::to_string(*static_cast<int32_t*>(value)); break;
        case IntKind::UInt:
        case IntKind::ULong: text = std::to_string(*static_cast<uint32_t*>(value)); break;
        case IntKind::None: break;
        }
        SetBoxText(box, text);
        return;
    }
    int64_t v = 0;
    if (!ParseDialogInteger(ReadBox(box), format, v))
        return; // the variable keeps its value; no message
    switch (kind) {
    case IntKind::Short: *static_cast<int16_t*>(value) = int16_t(v); break;
    case IntKind::Int:
    case IntKind::Long: *static_cast<int32_t*>(value) = int32_t(v); break;
    case IntKind::UInt:
    case IntKind::ULong: *static_cast<uint32_t*>(value) = uint32_t(v); break;
    case IntKind::None: break;
    }
}

// Shows current when loading and writes value only when saving.
void DDX_TextReal(CDataExchange* pDX, int nIDC, double& value, double current, int digits)
{
    CWnd* box = EditBox(pDX, nIDC);
    if (!box)
        return;
    if (!pDX->m_bSaveAndValidate) {
        SetBoxText(box, FormatReal(current, digits));
        return;
    }
    value = ParseDialogReal(ReadBox(box));
}

void DDX_TextShort(CDataExchange* pDX, int nIDC, int16_t& value) { DDX_TextFormat(pDX, nIDC, "%hd", &value); }
void DDX_TextInt(CDataExchange* pDX, int nIDC, int32_t& value) { DDX_TextFormat(pDX, nIDC, "%d", &value); }
void DDX_TextUInt(CDataExchange* pDX, int nIDC, uint32_t& value) { DDX_TextFormat(pDX, nIDC, "%u", &value); }
void DDX_TextLong(CDataExchange* pDX, int nIDC, int32_t& value) { DDX_TextFormat(pDX, nIDC, "%ld", &value); }
void DDX_TextULong(CDataExchange* pDX, int nIDC, uint32_t& value) { DDX_TextFormat(pDX, nIDC, "%lu", &value); }

void DDX_TextLong(CDataExchange* pDX, int nIDC, long& value)
{
    // A long can have 64 bits, so the exchange works on a 32-bit copy: 5000000000 is shown as
    // 2147483647. The copy goes back only when saving, so merely showing the box leaves the
    // caller's variable alone.
    int32_t v = int32_t(std::clamp<long>(value, INT32_MIN, INT32_MAX));
    DDX_TextLong(pDX, nIDC, v);
    if (pDX->m_bSaveAndValidate)
        value = v;
}

void DDX_TextULong(CDataExchange* pDX, int nIDC, unsigned long& value)
{
    uint32_t v = uint32_t(std::min<unsigned long>(value, UINT32_MAX));
    DDX_TextULong(pDX, nIDC, v);
    if (pDX->m_bSaveAndValidate)
        value = v;
}

void DDX_TextFloat(CDataExchange* pDX, int nIDC, float& value)
{
    double v = value;
    // Six significant digits hide the noise of widening a float: 0.1f is shown as 0.1, not
    // 0.100000001490116.
    DDX_TextReal(pDX, nIDC, v, double(value), 6);
    if (pDX->m_bSaveAndValidate)
        value = float(v);
}

void DDX_TextDouble(CDataExchange* pDX, int nIDC, double& value)
{
    double v = value;
    DDX_TextReal(pDX, nIDC, v, value, 15);
    if (pDX->m_bSaveAndValidate)
        value = v;
}

// The pointer refers to one static buffer that the next lookup overwrites, so a caller that needs
// the folder for longer must copy it. A missing or empty entry gives null.
const char* GetProfileDirectory(const char* purpose)
{
    static std::string buffer;
    CWinApp* app = AfxGetApp();
    if (!app || !purpose)
        return nullptr;
    buffer = app->GetProfileString("Directories", purpose, "");
    return buffer.empty() ? nullptr : buffer.c_str();
}

void SaveProfileDirectory(const std::filesystem::path& path, const char* purpose)
{
    CWinApp* app = AfxGetApp();
    if (!app || !purpose || path.empty())
        return;
    std::error_code ec;
    std::filesystem::path full = std::filesystem::absolute(path, ec);
    if (ec)
        return;
    // Normalizing resolves dots before the cut: /data/a/../b/x.txt is stored as /data/b/. A folder
    // must come with its trailing slash, as /data/maps would be stored as /data/.
    const std::string text = full.lexically_normal().string();
    // The folder part: everything up to the last separator, which stays.
    const size_t slash = text.find_last_of('/');
    if (slash == std::string::npos)
        return;
    app->WriteProfileString("Directories", purpose, text.substr(0, slash + 1));
}

// Reads codes and ranges from 0 to 255 separated by anything else: 65-67, 80 gives 65, 66, 67, 80.
// The set sorts them and drops duplicates.
std::vector<uint8_t> ParseCodeRanges(const std::string& text)
{
    std::set<int> codes;
    size_t i = 0;
    const size_t n = text.size();
    auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    auto readNumber = [&](long& v) {
        v = 0;
        const size_t start = i;
        while (i < n && isDigit(text[i])) {
            // Further digits are consumed but no longer added, so a long row of them cannot
            // overflow; the value is far above 255 by then and is refused below.
            if (v < 100000)
                v = v * 10 + (text[i] - '0');
            ++i;
        }
        return i > start;
    };
    while (i < n) {
        long first = 0;
        if (!readNumber(first)) {
            ++i; // separators and anything else
            continue;
        }
        long last = first;
        // Looks ahead past blanks for a dash, so 5 - 9 is a range too. The main position moves
        // only when a dash is found.
        size_t j = i;
        while (j < n && IsBlank(text[j]))
            ++j;
        if (j < n && text[j] == '-') {
            ++j;
            while (j < n && IsBlank(text[j]))
                ++j;
            i = j;
            if (!readNumber(last))
                last = -1;
        }
        // A bad range is dropped whole, not trimmed: 250-300, 9-5 and a 5- without an end add
        // nothing.
        if (last < 0 || first > 255 || last > 255 || last < first)
            continue;
        for (long c = first; c <= last; ++c)
            codes.insert(int(c));
    }
    return std::vector<uint8_t>(codes.begin(), codes.end());
}

// Writes sorted codes with runs joined, in a form ParseCodeRanges reads back to the same codes: 7,
// 1, 2, 3 becomes 1-3, 7.
std::string FormatCodeRanges(const std::vector<uint8_t>& codes)
{
    std::vector<int> sorted(codes.begin(), codes.end());
    std::sort(sorted.begin(), sorted.end());
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    std::string out;
    for (size_t i = 0; i < sorted.size();) {
        size_t j = i;
        while (j + 1 < sorted.size() && sorted[j + 1] == sorted[j] + 1)
            ++j;
        if (!out.empty())
            out += ", ";
        out += std::to_string(sorted[i]);
        if (j > i)
            out += "-" + std::to_string(sorted[j]);
        i = j + 1;
    }
    return out;
}
