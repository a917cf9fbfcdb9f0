#include "platform/SaneScanner.h"

#include <sane/sane.h>
#include <sane/saneopts.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

namespace {

constexpr int32_t kReadChunk = 65536;
// The options the acquire dialog offers, in its order.
const char* const kShownOptions[] = {SANE_NAME_SCAN_MODE, SANE_NAME_BIT_DEPTH, SANE_NAME_SCAN_RESOLUTION};

SANE_Handle Handle(void* h) { return static_cast<SANE_Handle>(h); }

std::string NumberText(double value)
{
    char buffer[64];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, r.ptr);
}

bool ParseNumber(const std::string& text, double& value)
{
    const char* end = text.data() + text.size();
    const auto r = std::from_chars(text.data(), end, value);
    return r.ec == std::errc() && r.ptr == end && std::isfinite(value);
}

// The option's number by name, 0 when the device has none.
SANE_Int FindOption(SANE_Handle h, const std::string& name, const SANE_Option_Descriptor** found)
{
    SANE_Int count = 0;
    if (sane_control_option(h, 0, SANE_ACTION_GET_VALUE, &count, nullptr) != SANE_STATUS_GOOD)
        return 0;
    for (SANE_Int i = 1; i < count; ++i) {
        const SANE_Option_Descriptor* d = sane_get_option_descriptor(h, i);
        if (d && d->name && name == d->name) {
            *found = d;
            return i;
        }
    }
    return 0;
}

std::string WordText(SANE_Value_Type type, SANE_Word word)
{
    if (type == SANE_TYPE_FIXED)
        return NumberText(SANE_UNFIX(word));
    if (type == SANE_TYPE_BOOL)
        return word ? "yes" : "no";
    return std::to_string(word);
}

} // namespace

CSaneScanner::~CSaneScanner() { Exit(); }

bool CSaneScanner::Init()
{
    if (mInitialised)
        return true;
    SANE_Int version = 0;
    mInitialised = sane_init(&version, nullptr) == SANE_STATUS_GOOD;
    return mInitialised;
}

void CSaneScanner::Exit()
{
    Close();
    if (mInitialised)
        sane_exit();
    mInitialised = false;
}

std::vector<SScannerDevice> CSaneScanner::ListDevices()
{
    std::vector<SScannerDevice> out;
    const SANE_Device** list = nullptr;
    if (!mInitialised || sane_get_devices(&list, SANE_TRUE) != SANE_STATUS_GOOD || !list)
        return out;
    for (const SANE_Device** d = list; *d; ++d) {
        auto text = [](const char* s) { return s ? std::string(s) : std::string(); };
        out.push_back({text((*d)->name), text((*d)->vendor), text((*d)->model), text((*d)->type)});
    }
    return out;
}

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
        return failed == ScanStatus::kFailed ? ScanStatus::kNoDevice : failed;
    }
    mHandle = h;
    mDevice = device;
    return ScanStatus::kOk;
}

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
    for (const char* name : kShownOptions) {
        const SANE_Option_Descriptor* d = nullptr;
        const SANE_Int n = FindOption(h, name, &d);
        if (n == 0 || !SANE_OPTION_IS_SETTABLE(d->cap))
            continue;
        SScanOption option;
        option.name = name;
        option.title = d->title ? d->title : name;
        option.active = SANE_OPTION_IS_ACTIVE(d->cap);
        if (d->size <= 0 || d->size > 4096)
            continue;
        std::vector<SANE_Word> value(size_t(d->size) / sizeof(SANE_Word) + 2, 0);
        if (sane_control_option(h, n, SANE_ACTION_GET_VALUE, value.data(), nullptr) == SANE_STATUS_GOOD) {
            if (d->type == SANE_TYPE_STRING) {
                const char* text = reinterpret_cast<const char*>(value.data());
                option.value.assign(text, strnlen(text, size_t(d->size)));
            } else if (d->type == SANE_TYPE_INT || d->type == SANE_TYPE_FIXED || d->type == SANE_TYPE_BOOL) {
                option.value = WordText(d->type, value[0]);
            }
        }
        if (d->constraint_type == SANE_CONSTRAINT_STRING_LIST && d->constraint.string_list) {
            for (const SANE_String_Const* s = d->constraint.string_list; *s; ++s)
                option.choices.emplace_back(*s);
        } else if (d->constraint_type == SANE_CONSTRAINT_WORD_LIST && d->constraint.word_list) {
            const SANE_Word count = d->constraint.word_list[0];
            for (SANE_Word i = 1; i <= count && i <= 1024; ++i)
                option.choices.push_back(WordText(d->type, d->constraint.word_list[i]));
        } else if (d->constraint_type == SANE_CONSTRAINT_RANGE && d->constraint.range) {
            const bool fixed = d->type == SANE_TYPE_FIXED;
            auto number = [fixed](SANE_Word w) { return fixed ? SANE_UNFIX(w) : double(w); };
            option.minimum = number(d->constraint.range->min);
            option.maximum = number(d->constraint.range->max);
            option.step = number(d->constraint.range->quant);
        }
        out.push_back(std::move(option));
    }
    return out;
}

ScanStatus CSaneScanner::SetOption(const std::string& name, const std::string& text)
{
    mFailureText.clear();
    if (!mHandle)
        return ScanStatus::kNoDevice;
    SANE_Handle h = Handle(mHandle);
    const SANE_Option_Descriptor* d = nullptr;
    const SANE_Int n = FindOption(h, name, &d);
    if (n == 0 || !SANE_OPTION_IS_SETTABLE(d->cap) || d->size <= 0 || d->size > 4096)
        return ScanStatus::kUnsupported;
    std::vector<SANE_Word> value(size_t(d->size) / sizeof(SANE_Word) + 2, 0);
    switch (d->type) {
    case SANE_TYPE_STRING: {
        if (text.size() + 1 > size_t(d->size))
            return ScanStatus::kUnsupported;
        std::memcpy(value.data(), text.c_str(), text.size() + 1);
        break;
    }
    case SANE_TYPE_BOOL:
        if (text == "yes" || text == "1")
            value[0] = SANE_TRUE;
        else if (text == "no" || text == "0")
            value[0] = SANE_FALSE;
        else
            return ScanStatus::kUnsupported;
        break;
    case SANE_TYPE_INT:
    case SANE_TYPE_FIXED: {
        double number = 0.0;
        if (!ParseNumber(text, number) || std::fabs(number) > 32767.0)
            return ScanStatus::kUnsupported;
        const SANE_Word word =
            d->type == SANE_TYPE_FIXED ? SANE_FIX(number) : static_cast<SANE_Word>(std::lround(number));
        // Array options take the value in every element.
        std::fill(value.begin(), value.begin() + std::max<size_t>(1, size_t(d->size) / sizeof(SANE_Word)), word);
        break;
    }
    default:
        return ScanStatus::kUnsupported;
    }
    SANE_Int info = 0;
    const SANE_Status status = sane_control_option(h, n, SANE_ACTION_SET_VALUE, value.data(), &info);
    if (status == SANE_STATUS_GOOD)
        return ScanStatus::kOk;
    Fail(status);
    return ScanStatus::kUnsupported;
}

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
        ~StCancel() { sane_cancel(h); }
    } cancel{h};
    SScanImage out;
    std::vector<uint8_t> planes[3];
    bool first = true, threePass = false;
    std::vector<uint8_t> buffer(kReadChunk);
    for (;;) {
        SANE_Status status = sane_start(h);
        if (status != SANE_STATUS_GOOD)
            return Fail(status);
        SANE_Parameters p{};
        status = sane_get_parameters(h, &p);
        if (status != SANE_STATUS_GOOD)
            return Fail(status);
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
        const int64_t needed = (int64_t(p.pixels_per_line) * samples * p.depth + 7) / 8;
        if (p.pixels_per_line < 1 || p.bytes_per_line < needed || p.lines == 0 || p.lines < -1 ||
            p.bytes_per_line > (1 << 24))
            return ScanStatus::kUnsupported;
        if (first) {
            const SScanFormat format{colour ? SScanImage::kColor : SScanImage::kGray, p.pixels_per_line, p.lines,
                                     p.depth};
            if (accept && !accept(format))
                return ScanStatus::kRefused;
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
            return ScanStatus::kUnsupported;
        }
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
            if (progress && !progress(int32_t(int64_t(frame.size()) / p.bytes_per_line)))
                return Fail(SANE_STATUS_CANCELLED);
        }
        int32_t lines = p.lines;
        if (lines < 0) {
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
        if (p.last_frame)
            break;
    }
    if (threePass) {
        if (planes[0].empty() || planes[1].empty() || planes[2].empty())
            return ScanStatus::kUnsupported;
        const int bytes = out.depth / 8;
        const int64_t rowBytes = int64_t(out.width) * 3 * bytes;
        try {
            out.data.assign(size_t(rowBytes * out.height), 0);
        } catch (...) {
            mFailureText = sane_strstatus(SANE_STATUS_NO_MEM);
            return ScanStatus::kNoMemory;
        }
        for (int32_t y = 0; y < out.height; ++y)
            for (int32_t x = 0; x < out.width; ++x)
                for (int c = 0; c < 3; ++c)
                    std::memcpy(&out.data[size_t(y * rowBytes + (int64_t(x) * 3 + c) * bytes)],
                                &planes[c][size_t(int64_t(y) * out.bytesPerLine + int64_t(x) * bytes)], size_t(bytes));
        out.bytesPerLine = int32_t(rowBytes);
    }
    image = std::move(out);
    return ScanStatus::kOk;
}
