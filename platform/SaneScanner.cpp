/*
 * Scanners are listed, opened, set up and read through one SANE handle that CSaneScanner keeps in
 * mHandle. Init must succeed before ListDevices or Open can give anything, and the option,
 * parameter and scan calls need an open handle, without which they return an empty list, false or
 * kNoDevice. Option values cross this interface as text: GetOptions writes SANE's words out as
 * text, and SetOption parses text back into words that Control sends to the backend. Scan collects
 * one frame, or three colour planes that it merges, and hands the picture over once it is
 * complete. When a SANE call fails during opening, setting or scanning, Fail keeps SANE's message
 * in mFailureText.
 */
#include "platform/SaneScanner.h"

#include "platform/SaneCancelHook.h"

#include <sane/sane.h>
#include <sane/saneopts.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string_view>
#include <vector>

// The hook lives in its own file; this reference keeps it in every program
// that scans.
uint64_t CSaneScanner::DeferredCancelRequests() { return SaneDeferredCancelRequests(); }

namespace {

// One sane_read returns at most this many bytes, so it also bounds how much arrives between two
// calls of progress, and thus between two chances to stop.
constexpr int32_t kReadChunk = 65536;
// Values longer than this are not taken (SANE's largest are gamma tables).
constexpr SANE_Int kLargestValue = 1 << 20;
// Word lists longer than this are cut.
constexpr SANE_Word kLongestWordList = 4096;

SANE_Handle Handle(void* h) { return static_cast<SANE_Handle>(h); }

// Six significant digits hide the rounding of SANE's fixed numbers, which count in steps of
// 1/65536: 215.9 is stored as 14149222, which is 215.899994, and is written as 215.9 again.
// to_chars ignores the locale, so the decimal sign stays a point and cannot clash with the comma
// between list elements.
std::string NumberText(double value)
{
    char buffer[64];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 6);
    return std::string(buffer, r.ptr);
}

// The whole text must be one finite number; "12mm", an empty text, "inf" and "nan" are refused.
// value is meaningful only when the result is true.
bool ParseNumber(std::string_view text, double& value)
{
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    // from_chars takes a minus sign but no plus sign and no leading spaces, so these are removed
    // first.
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    const char* end = text.data() + text.size();
    const auto r = std::from_chars(text.data(), end, value);
    // The test of r.ptr refuses trailing characters, which from_chars would otherwise leave unread
    // without an error.
    return !text.empty() && r.ec == std::errc() && r.ptr == end && std::isfinite(value);
}

// The option's number by name, 0 when the device has none.
SANE_Int FindOption(SANE_Handle h, const std::string& name, const SANE_Option_Descriptor** found)
{
    // Option 0 holds the number of options, itself included, so the real options run from 1 to
    // count - 1.
    SANE_Int count = 0;
    if (name.empty() || sane_control_option(h, 0, SANE_ACTION_GET_VALUE, &count, nullptr) != SANE_STATUS_GOOD)
        return 0;
    for (SANE_Int i = 1; i < count; ++i) {
        const SANE_Option_Descriptor* d = sane_get_option_descriptor(h, i);
        // Groups and some other options may have no name, so it is tested before the comparison.
        // With duplicate names the lowest number wins.
        if (d && d->name && name == d->name) {
            *found = d;
            return i;
        }
    }
    return 0;
}

// A number as SANE's frontends write it: an integer, or a fixed number with
// six significant digits.
std::string WordText(SANE_Value_Type type, SANE_Word word)
{
    if (type == SANE_TYPE_FIXED)
        return NumberText(SANE_UNFIX(word));
    if (type == SANE_TYPE_BOOL)
        return word ? "yes" : "no";
    return std::to_string(word);
}

bool IsNumeric(SANE_Value_Type type) { return type == SANE_TYPE_INT || type == SANE_TYPE_FIXED; }

// The words a value of the descriptor holds (1 for a switch or a number).
size_t WordCount(const SANE_Option_Descriptor& d)
{
    if (d.type == SANE_TYPE_STRING || d.type == SANE_TYPE_BUTTON || d.type == SANE_TYPE_GROUP)
        return 0;
    // The size is in bytes: a gamma table of 1024 bytes has 256 words. A size below one word still
    // counts as one element.
    return std::max<size_t>(1, size_t(d.size) / sizeof(SANE_Word));
}

// A buffer for the descriptor's value, with room to spare.
std::vector<SANE_Word> ValueBuffer(const SANE_Option_Descriptor& d)
{
    // The division drops up to three bytes, which the two extra words make good: a string of 10
    // bytes gets 2 + 2 words, 16 bytes. The zero fill leaves a terminator after a short string,
    // and a vector of words is aligned for numbers and text alike.
    return std::vector<SANE_Word>(size_t(std::max<SANE_Int>(d.size, 0)) / sizeof(SANE_Word) + 2, 0);
}

// The value in the buffer as text.
std::string ValueText(const SANE_Option_Descriptor& d, const std::vector<SANE_Word>& value)
{
    if (d.type == SANE_TYPE_STRING) {
        const char* text = reinterpret_cast<const char*>(value.data());
        // The length is bounded by the descriptor's size, so a backend that fills the whole value
        // without a terminator does not make the read run on.
        return std::string(text, strnlen(text, size_t(d.size)));
    }
    std::string out;
    const size_t words = WordCount(d);
    for (size_t i = 0; i < words; ++i) {
        if (i)
            out += ',';
        out += WordText(d.type, value[i]);
    }
    return out;
}

ScanOptionType TypeOf(SANE_Value_Type type)
{
    switch (type) {
    case SANE_TYPE_BOOL: return ScanOptionType::kBool;
    case SANE_TYPE_FIXED: return ScanOptionType::kFixed;
    case SANE_TYPE_STRING: return ScanOptionType::kString;
    case SANE_TYPE_BUTTON: return ScanOptionType::kButton;
    case SANE_TYPE_GROUP: return ScanOptionType::kGroup;
    // SANE_TYPE_INT comes here, together with types this switch does not know.
    default: return ScanOptionType::kInt;
    }
}

ScanUnit UnitOf(SANE_Unit unit)
{
    switch (unit) {
    case SANE_UNIT_PIXEL: return ScanUnit::kPixel;
    case SANE_UNIT_BIT: return ScanUnit::kBit;
    case SANE_UNIT_MM: return ScanUnit::kMm;
    case SANE_UNIT_DPI: return ScanUnit::kDpi;
    case SANE_UNIT_PERCENT: return ScanUnit::kPercent;
    case SANE_UNIT_MICROSECOND: return ScanUnit::kMicrosecond;
    default: return ScanUnit::kNone;
    }
}

// The option as the settings window shows it; false for a descriptor that
// cannot be shown (no value buffer of a sane size).
bool DescribeOption(SANE_Handle h, SANE_Int n, const SANE_Option_Descriptor& d, SScanOption& option)
{
    option.number = n;
    option.name = d.name ? d.name : "";
    // An option without a title shows its name, so the name has to be set before this line.
    option.title = d.title && *d.title ? d.title : option.name;
    option.description = d.desc ? d.desc : "";
    option.type = TypeOf(d.type);
    option.unit = UnitOf(d.unit);
    option.active = SANE_OPTION_IS_ACTIVE(d.cap);
    option.settable = SANE_OPTION_IS_SETTABLE(d.cap);
    option.readable = (d.cap & SANE_CAP_SOFT_DETECT) != 0;
    option.automatic = (d.cap & SANE_CAP_AUTOMATIC) != 0;
    option.advanced = (d.cap & SANE_CAP_ADVANCED) != 0;
    option.emulated = (d.cap & SANE_CAP_EMULATED) != 0;
    // Groups and buttons carry no value, so they leave before the size test, which would refuse a
    // size of 0.
    if (option.type == ScanOptionType::kGroup || option.type == ScanOptionType::kButton)
        return true;
    // ValueBuffer allocates from this size and ValueText reads by it, so it is checked before
    // either is called. Types other than strings must fill whole words.
    if (d.size <= 0 || d.size > kLargestValue || (d.type != SANE_TYPE_STRING && d.size % sizeof(SANE_Word)))
        return false;
    option.count = d.type == SANE_TYPE_STRING ? 1 : int32_t(WordCount(d));
    // Only an active option that can be read has a value to read.
    if (option.active && option.readable) {
        std::vector<SANE_Word> value = ValueBuffer(d);
        // If the read fails, the option is still listed, with its value left empty.
        if (sane_control_option(h, n, SANE_ACTION_GET_VALUE, value.data(), nullptr) == SANE_STATUS_GOOD)
            option.value = ValueText(d, value);
    }
    if (d.constraint_type == SANE_CONSTRAINT_STRING_LIST && d.constraint.string_list) {
        option.constraint = ScanConstraint::kStringList;
        // The list ends with a null pointer.
        for (const SANE_String_Const* s = d.constraint.string_list; *s; ++s)
            option.choices.emplace_back(*s);
    } else if (d.constraint_type == SANE_CONSTRAINT_WORD_LIST && d.constraint.word_list && IsNumeric(d.type)) {
        option.constraint = ScanConstraint::kWordList;
        // The first word of the list is its length and the entries follow from index 1: {3, 100,
        // 200, 300} gives the choices 100, 200 and 300. A length of 0 gives no choices.
        const SANE_Word count = std::min(d.constraint.word_list[0], kLongestWordList);
        for (SANE_Word i = 1; i <= count; ++i)
            option.choices.push_back(WordText(d.type, d.constraint.word_list[i]));
    } else if (d.constraint_type == SANE_CONSTRAINT_RANGE && d.constraint.range && IsNumeric(d.type)) {
        option.constraint = ScanConstraint::kRange;
        const bool fixed = d.type == SANE_TYPE_FIXED;
        auto number = [fixed](SANE_Word w) { return fixed ? SANE_UNFIX(w) : double(w); };
        option.minimum = number(d.constraint.range->min);
        option.maximum = number(d.constraint.range->max);
        // SANE uses a quant of 0 for a range without fixed steps, so step can be 0 and must not be
        // divided by unchecked.
        option.step = number(d.constraint.range->quant);
    }
    return true;
}

// The word a number option stores for one number's text: a word list's own
// word when the text names one, else the number in SANE's layout.
bool ParseWord(const SANE_Option_Descriptor& d, std::string_view text, SANE_Word& word)
{
    // Comparing texts gives back the exact word behind a choice that DescribeOption offered. A
    // list word of 14149223 is shown as 215.9, but converting 215.9 afresh gives 14149222, which
    // is not in the list. Text that matches no entry goes on to be parsed as a number.
    if (d.constraint_type == SANE_CONSTRAINT_WORD_LIST && d.constraint.word_list) {
        const SANE_Word count = std::min(d.constraint.word_list[0], kLongestWordList);
        for (SANE_Word i = 1; i <= count; ++i)
            if (WordText(d.type, d.constraint.word_list[i]) == text) {
                word = d.constraint.word_list[i];
                return true;
            }
    }
    double number = 0.0;
    if (!ParseNumber(text, number))
        return false;
    if (d.type == SANE_TYPE_FIXED) {
        // A fixed number has 16 bits after the point in a 32-bit word, so 32768 would become 2 to
        // the power of 31 and overflow, while -32768 just fits.
        if (number < -32768.0 || number >= 32768.0)
            return false;
        word = SANE_FIX(number);
    } else {
        // The range is tested as a double before the conversion, which would otherwise cut off the
        // high bits. Fractions are then rounded, halves away from zero: 300.5 becomes 301.
        if (number < -2147483648.0 || number > 2147483647.0)
            return false;
        word = SANE_Word(std::llround(number));
    }
    return true;
}

// The words of a number option's value from text: one number for every
// element, or as many numbers as it has elements.
bool ParseWords(const SANE_Option_Descriptor& d, const std::string& text, std::vector<SANE_Word>& value)
{
    std::vector<SANE_Word> words;
    size_t at = 0;
    // Each turn takes the piece up to the next comma. An empty text or a trailing comma yields an
    // empty piece, which ParseWord refuses, so the whole value is refused.
    for (;;) {
        const size_t comma = text.find(',', at);
        const std::string_view piece =
            std::string_view(text).substr(at, comma == std::string::npos ? std::string_view::npos : comma - at);
        SANE_Word word = 0;
        if (!ParseWord(d, piece, word))
            return false;
        words.push_back(word);
        if (comma == std::string::npos)
            break;
        at = comma + 1;
    }
    const size_t count = WordCount(d);
    if (words.size() != 1 && words.size() != count)
        return false;
    // A single number fills the whole value: "128" for an option of 256 words sets all 256. The
    // caller's buffer must hold WordCount words, as one from ValueBuffer does.
    for (size_t i = 0; i < count; ++i)
        value[i] = words[words.size() == 1 ? 0 : i];
    return true;
}

} // namespace

CSaneScanner::~CSaneScanner() { Exit(); }

// Repeated calls are harmless once one has succeeded; after a failure the next call tries
// sane_init again.
bool CSaneScanner::Init()
{
    if (mInitialised)
        return true;
    SANE_Int version = 0;
    mInitialised = sane_init(&version, nullptr) == SANE_STATUS_GOOD;
    return mInitialised;
}

// The device is closed first, because its handle is not valid after sane_exit. A second call finds
// nothing open and does nothing, so the destructor may follow an explicit Exit.
void CSaneScanner::Exit()
{
    Close();
    if (mInitialised)
        sane_exit();
    mInitialised = false;
}

// SANE_TRUE limits the search to devices attached to this machine. An empty result means no
// devices, a failed search or a missing Init alike.
std::vector<SScannerDevice> CSaneScanner::ListDevices()
{
    std::vector<SScannerDevice> out;
    const SANE_Device** list = nullptr;
    if (!mInitialised || sane_get_devices(&list, SANE_TRUE) != SANE_STATUS_GOOD || !list)
        return out;
    for (const SANE_Device** d = list; *d; ++d) {
        auto text = [](const char* s) { return s ? std::string(s) : std::string(); };
        // The strings are copied because SANE owns the list and may replace it at the next
        // sane_get_devices.
        out.push_back({text((*d)->name), text((*d)->vendor), text((*d)->model), text((*d)->type)});
    }
    return out;
}

// Records SANE's message and maps its status to ours in one step, so callers can return the result
// directly. Statuses without a case of their own, such as a paper jam, become kFailed and differ
// only in the text.
ScanStatus CSaneScanner::Fail(int status)
{
    mFailureText = sane_strstatus(static_cast<SANE_Status>(status));
    switch (status) {
    case SANE_STATUS_CANCELLED: return ScanStatus::kCancelled;
    case SANE_STATUS_DEVICE_BUSY: return ScanStatus::kBusy;
    case SANE_STATUS_NO_MEM: return ScanStatus::kNoMemory;
    case SANE_STATUS_ACCESS_DENIED: return ScanStatus::kNoDevice;
    case SANE_STATUS_UNSUPPORTED: return ScanStatus::kUnsupported;
    default: return ScanStatus::kFailed;
    }
}

// One device is open at a time. Opening the same name again succeeds and keeps the handle; another
// name gives kBusy until Close is called.
ScanStatus CSaneScanner::Open(const std::string& device)
{
    mFailureText.clear();
    if (!mInitialised)
        return ScanStatus::kNoDevice;
    if (mHandle)
        return device == mDevice ? ScanStatus::kOk : ScanStatus::kBusy;
    SANE_Handle h = nullptr;
    const SANE_Status status = sane_open(device.c_str(), &h);
    if (status != SANE_STATUS_GOOD || !h) {
        // An unknown name is no device, whatever the backend calls it.
        const ScanStatus failed = Fail(status == SANE_STATUS_GOOD ? SANE_STATUS_INVAL : status);
        // A good status with a null handle was passed to Fail as SANE_STATUS_INVAL, so it ends
        // here as kNoDevice too. Busy, out of memory and the other mapped results keep their
        // meaning.
        return failed == ScanStatus::kFailed ? ScanStatus::kNoDevice : failed;
    }
    mHandle = h;
    mDevice = device;
    return ScanStatus::kOk;
}

// A scan still under way is cancelled before its handle is closed. Without a handle nothing is
// sent to SANE.
void CSaneScanner::Close()
{
    if (mHandle) {
        sane_cancel(Handle(mHandle));
        sane_close(Handle(mHandle));
    }
    mHandle = nullptr;
    mDevice.clear();
}

std::vector<SScanOption> CSaneScanner::GetOptions()
{
    std::vector<SScanOption> out;
    if (!mHandle)
        return out;
    SANE_Handle h = Handle(mHandle);
    SANE_Int count = 0;
    if (sane_control_option(h, 0, SANE_ACTION_GET_VALUE, &count, nullptr) != SANE_STATUS_GOOD)
        return out;
    // Options that cannot be described are left out, so a position in the result need not match
    // SANE's number; option.number holds that.
    for (SANE_Int n = 1; n < count; ++n) {
        const SANE_Option_Descriptor* d = sane_get_option_descriptor(h, n);
        SScanOption option;
        if (d && DescribeOption(h, n, *d, option))
            out.push_back(std::move(option));
    }
    return out;
}

// Shared end of SetOption, SetOptionAuto and PressButton, which check mHandle before calling it.
ScanStatus CSaneScanner::Control(int n, int action, void* value, unsigned* info)
{
    SANE_Int flags = 0;
    const SANE_Status status =
        sane_control_option(Handle(mHandle), n, static_cast<SANE_Action>(action), value, &flags);
    // SANE's flags are masked and not translated, so the kScanInfo constants must have the same
    // bit values as SANE's own. A reload flag tells the caller that options or parameters read
    // earlier are out of date.
    if (info)
        *info = unsigned(flags) & (kScanInfoInexact | kScanInfoReloadOptions | kScanInfoReloadParams);
    if (status == SANE_STATUS_GOOD)
        return ScanStatus::kOk;
    // Fail is called for its text alone; whatever the backend's reason, the caller sees
    // kUnsupported.
    Fail(status);
    return ScanStatus::kUnsupported;
}

// The text has the form GetOptions returns, so a value read there can be sent back here. Text that
// does not fit the option's type is refused before the backend is asked.
ScanStatus CSaneScanner::SetOption(const std::string& name, const std::string& text, unsigned* info)
{
    mFailureText.clear();
    if (info)
        *info = 0;
    if (!mHandle)
        return ScanStatus::kNoDevice;
    const SANE_Option_Descriptor* d = nullptr;
    const SANE_Int n = FindOption(Handle(mHandle), name, &d);
    // FindOption leaves d null when it returns 0, so the test of n must stay first.
    if (n == 0 || !SANE_OPTION_IS_SETTABLE(d->cap) || !SANE_OPTION_IS_ACTIVE(d->cap) || d->size <= 0 ||
        d->size > kLargestValue)
        return ScanStatus::kUnsupported;
    std::vector<SANE_Word> value = ValueBuffer(*d);
    switch (d->type) {
    case SANE_TYPE_STRING:
        // The size of a string option includes its terminator: a size of 4 takes at most three
        // characters.
        if (text.size() + 1 > size_t(d->size))
            return ScanStatus::kUnsupported;
        std::memcpy(value.data(), text.c_str(), text.size() + 1);
        break;
    case SANE_TYPE_BOOL:
        if (text == "yes" || text == "1")
            value[0] = SANE_TRUE;
        else if (text == "no" || text == "0")
            value[0] = SANE_FALSE;
        else
            return ScanStatus::kUnsupported;
        break;
    case SANE_TYPE_INT:
    case SANE_TYPE_FIXED:
        if (!ParseWords(*d, text, value))
            return ScanStatus::kUnsupported;
        break;
    default: return ScanStatus::kUnsupported;
    }
    return Control(n, SANE_ACTION_SET_VALUE, value.data(), info);
}

// Lets the backend choose the value, which is why no value is passed; the option must declare that
// it can do so.
ScanStatus CSaneScanner::SetOptionAuto(const std::string& name, unsigned* info)
{
    mFailureText.clear();
    if (info)
        *info = 0;
    if (!mHandle)
        return ScanStatus::kNoDevice;
    const SANE_Option_Descriptor* d = nullptr;
    const SANE_Int n = FindOption(Handle(mHandle), name, &d);
    if (n == 0 || !(d->cap & SANE_CAP_AUTOMATIC) || !SANE_OPTION_IS_SETTABLE(d->cap) || !SANE_OPTION_IS_ACTIVE(d->cap))
        return ScanStatus::kUnsupported;
    return Control(n, SANE_ACTION_SET_AUTO, nullptr, info);
}

ScanStatus CSaneScanner::PressButton(const std::string& name, unsigned* info)
{
    mFailureText.clear();
    if (info)
        *info = 0;
    if (!mHandle)
        return ScanStatus::kNoDevice;
    const SANE_Option_Descriptor* d = nullptr;
    const SANE_Int n = FindOption(Handle(mHandle), name, &d);
    if (n == 0 || d->type != SANE_TYPE_BUTTON || !SANE_OPTION_IS_SETTABLE(d->cap) || !SANE_OPTION_IS_ACTIVE(d->cap))
        return ScanStatus::kUnsupported;
    // A button has no value of its own; this word just gives the call a valid pointer.
    SANE_Word unused = 0;
    return Control(n, SANE_ACTION_SET_VALUE, &unused, info);
}

// Before a scan starts, SANE gives these as its best estimate. The height may be -1 when the
// length is not known, and a single colour plane counts as colour.
bool CSaneScanner::GetParameters(SScanFormat& format)
{
    if (!mHandle)
        return false;
    SANE_Parameters p{};
    if (sane_get_parameters(Handle(mHandle), &p) != SANE_STATUS_GOOD)
        return false;
    format.kind = p.format == SANE_FRAME_GRAY ? SScanImage::kGray : SScanImage::kColor;
    format.width = p.pixels_per_line;
    format.height = p.lines;
    format.depth = p.depth;
    return true;
}

// accept is asked once, after the device has started and before picture data is read; returning
// false gives kRefused. progress gets the whole lines read of the current frame, so it starts
// again with each plane of a three-pass scan, and returning false cancels. image is emptied at the
// start and filled only on success.
ScanStatus CSaneScanner::Scan(SScanImage& image, const std::function<bool(const SScanFormat&)>& accept,
                              const std::function<bool(int32_t)>& progress)
{
    image = SScanImage{};
    mFailureText.clear();
    if (!mHandle)
        return ScanStatus::kNoDevice;
    SANE_Handle h = Handle(mHandle);
    // Every way out ends the scan on the device.
    struct StCancel
    {
        SANE_Handle h;
        // SANE wants this call after a completed scan as well, so the successful return needs it
        // too.
        ~StCancel() { sane_cancel(h); }
    } cancel{h};
    SScanImage out;
    // Red, green and blue frames wait here, in that order, until the last has arrived, whatever
    // order the device sends them in.
    std::vector<uint8_t> planes[3];
    bool first = true, threePass = false;
    std::vector<uint8_t> buffer(kReadChunk);
    for (;;) {
        SANE_Status status = sane_start(h);
        if (status != SANE_STATUS_GOOD)
            return Fail(status);
        SANE_Parameters p{};
        // The parameters are read after sane_start, when they are exact and describe this frame.
        status = sane_get_parameters(h, &p);
        if (status != SANE_STATUS_GOOD)
            return Fail(status);
        // samples counts the values per pixel within this frame; plane is the colour of a
        // single-colour frame, or -1 when the frame is a whole picture.
        int samples = 1, plane = -1;
        switch (p.format) {
        case SANE_FRAME_GRAY: break;
        case SANE_FRAME_RGB: samples = 3; break;
        case SANE_FRAME_RED: plane = 0; break;
        case SANE_FRAME_GREEN: plane = 1; break;
        case SANE_FRAME_BLUE: plane = 2; break;
        default: return ScanStatus::kUnsupported;
        }
        const bool colour = p.format != SANE_FRAME_GRAY;
        if ((p.depth != 1 && p.depth != 8 && p.depth != 16) || (plane >= 0 && p.depth == 1) ||
            (samples == 3 && p.depth == 1))
            return ScanStatus::kUnsupported;
        // The least bytes a line can have, rounded up: 2550 pixels of 1 bit need 319. A longer
        // line is accepted as padding, a shorter one would make later reads run past the data. A
        // height of -1 means unknown, and the cap on the line length keeps the sizes computed
        // below small enough.
        const int64_t needed = (int64_t(p.pixels_per_line) * samples * p.depth + 7) / 8;
        if (p.pixels_per_line < 1 || p.bytes_per_line < needed || p.lines == 0 || p.lines < -1 ||
            p.bytes_per_line > (1 << 24))
            return ScanStatus::kUnsupported;
        if (first) {
            const SScanFormat format{colour ? SScanImage::kColor : SScanImage::kGray, p.pixels_per_line, p.lines,
                                     p.depth};
            if (accept && !accept(format))
                return ScanStatus::kRefused;
            // Tested after accept, so the caller can turn down a too tall picture with its own
            // kRefused first.
            if (p.lines > kLargestHeight)
                return ScanStatus::kUnsupported;
            out.kind = format.kind;
            out.width = p.pixels_per_line;
            out.height = p.lines;
            out.depth = p.depth;
            out.bytesPerLine = p.bytes_per_line;
            threePass = plane >= 0;
            first = false;
        } else if (!threePass || plane < 0 || p.pixels_per_line != out.width || p.depth != out.depth ||
                   p.bytes_per_line != out.bytesPerLine || (out.height > 0 && p.lines != out.height)) {
            // A further frame after a gray or RGB one ends here, and so does a plane of another
            // width, depth or line length, because the merge below reads the three planes with one
            // layout.
            return ScanStatus::kUnsupported;
        }
        // With a known height this is the exact size of the frame; otherwise the largest height
        // bounds what a device that keeps sending can make us store.
        const int64_t limit = int64_t(p.bytes_per_line) * (p.lines > 0 ? p.lines : kLargestHeight);
        std::vector<uint8_t> frame;
        try {
            if (p.lines > 0)
                frame.reserve(size_t(limit));
        } catch (...) {
            mFailureText = sane_strstatus(SANE_STATUS_NO_MEM);
            return ScanStatus::kNoMemory;
        }
        for (;;) {
            SANE_Int got = 0;
            status = sane_read(h, buffer.data(), kReadChunk, &got);
            if (status == SANE_STATUS_EOF)
                break;
            if (status != SANE_STATUS_GOOD)
                return Fail(status);
            // The count is checked before it is used as a length into buffer.
            if (got < 0 || got > kReadChunk)
                return ScanStatus::kUnsupported;
            if (int64_t(frame.size()) + got > limit)
                return ScanStatus::kUnsupported;
            try {
                frame.insert(frame.end(), buffer.data(), buffer.data() + got);
            } catch (...) {
                mFailureText = sane_strstatus(SANE_STATUS_NO_MEM);
                return ScanStatus::kNoMemory;
            }
            // The division counts complete lines: 65536 bytes at 2550 a line report 25.
            if (progress && !progress(int32_t(int64_t(frame.size()) / p.bytes_per_line)))
                return Fail(SANE_STATUS_CANCELLED);
        }
        int32_t lines = p.lines;
        if (lines < 0) {
            // With an unknown height the data decides: 1050 bytes at 100 a line make 10 lines, and
            // the resize drops the 50 bytes of the unfinished one. Less than one line is an error.
            lines = int32_t(int64_t(frame.size()) / p.bytes_per_line);
            if (lines < 1 || (out.height > 0 && lines != out.height))
                return Fail(SANE_STATUS_IO_ERROR);
            frame.resize(size_t(int64_t(lines) * p.bytes_per_line));
            out.height = lines;
        }
        // A frame that ends early is no picture: nothing is handed on.
        if (int64_t(frame.size()) != int64_t(lines) * p.bytes_per_line)
            return Fail(SANE_STATUS_IO_ERROR);
        if (plane >= 0)
            planes[plane] = std::move(frame);
        else
            out.data = std::move(frame);
        // Without this flag the device has another frame, which the next turn fetches with a new
        // sane_start.
        if (p.last_frame)
            break;
    }
    if (threePass) {
        // A plane is empty here when the device marked its last frame before sending all three
        // colours.
        if (planes[0].empty() || planes[1].empty() || planes[2].empty())
            return ScanStatus::kUnsupported;
        // Planes of 1 bit were refused above, so this is 1 or 2 bytes per sample.
        const int bytes = out.depth / 8;
        const int64_t rowBytes = int64_t(out.width) * 3 * bytes;
        try {
            // The planes stay in memory until the merge is done, so a three-pass scan needs about
            // twice the picture's size for a while.
            out.data.assign(size_t(rowBytes * out.height), 0);
        } catch (...) {
            mFailureText = sane_strstatus(SANE_STATUS_NO_MEM);
            return ScanStatus::kNoMemory;
        }
        // Samples are interleaved as red, green, blue and padding is left behind. At 16 bits, the
        // green sample of pixel 1 goes to byte (1 * 3 + 1) * 2 = 8 of its row and comes from byte
        // 2 of the green plane's line.
        for (int32_t y = 0; y < out.height; ++y)
            for (int32_t x = 0; x < out.width; ++x)
                for (int c = 0; c < 3; ++c)
                    std::memcpy(&out.data[size_t(y * rowBytes + (int64_t(x) * 3 + c) * bytes)],
                                &planes[c][size_t(int64_t(y) * out.bytesPerLine + int64_t(x) * bytes)], size_t(bytes));
        // Until here bytesPerLine was the length of a plane's line, which the loop above reads by,
        // so it may change only after the loop.
        out.bytesPerLine = int32_t(rowBytes);
    }
    image = std::move(out);
    return ScanStatus::kOk;
}
