#pragma once
// Scanners through SANE, in place of the TWAIN source manager: the list of
// devices, one open device with its options as SANE describes them, and the
// transfer of one whole image. Nothing here knows pixmaps; the
// image-import library turns the frames into pictures.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct SScannerDevice
{
    std::string name;   // what sane_open takes
    std::string vendor;
    std::string model;
    std::string type;
};

// The outcome of a scanner call.
enum class ScanStatus
{
    kOk,
    kCancelled,   // the device or the user cancelled
    kNoDevice,    // no such device, or it went away
    kBusy,        // the device is in use
    kNoMemory,
    kUnsupported, // a frame the program cannot take
    kRefused,     // the caller refused the image's format
    kFailed,      // any other device failure (jam, I/O error, ...)
};

// The kinds of value an option holds; a group only heads the options after it.
enum class ScanOptionType
{
    kBool,
    kInt,
    kFixed,  // a number with fractions
    kString,
    kButton, // no value: setting it makes the device act
    kGroup,
};

// The unit of an option's numbers.
enum class ScanUnit
{
    kNone,
    kPixel,
    kBit,
    kMm,
    kDpi,
    kPercent,
    kMicrosecond,
};

// What limits an option's values.
enum class ScanConstraint
{
    kNone,
    kRange,      // minimum .. maximum in steps of step (0: any)
    kWordList,   // one of the numbers in choices
    kStringList, // one of the texts in choices
};

// One option of the open device, from SANE's descriptor: the settings
// window builds a control from it.
struct SScanOption
{
    int32_t number = 0;               // SANE's option number
    std::string name;                 // "mode", "depth", "resolution", ... (empty for a group)
    std::string title;
    std::string description;
    ScanOptionType type = ScanOptionType::kInt;
    ScanUnit unit = ScanUnit::kNone;
    int32_t count = 1;                // numbers an option holds (more than 1: an array)
    ScanConstraint constraint = ScanConstraint::kNone;
    std::string value;                // the current value as text, arrays comma-separated
    std::vector<std::string> choices; // the values allowed (word or string list)
    double minimum = 0.0, maximum = 0.0, step = 0.0;
    bool active = true;
    bool settable = false;            // the program may set it (soft select)
    bool readable = false;            // its value can be read (soft detect)
    bool automatic = false;           // the device can choose the value itself
    bool advanced = false;
    bool emulated = false;
};

// What a change of an option tells (SANE_INFO_*): the value was rounded,
// other options changed, the image's parameters changed.
constexpr unsigned kScanInfoInexact = 1;
constexpr unsigned kScanInfoReloadOptions = 2;
constexpr unsigned kScanInfoReloadParams = 4;

// A whole scanned image: samples in rows of bytesPerLine, colour samples
// interleaved red, green, blue; 16-bit samples in the machine's order.
struct SScanImage
{
    enum Kind { kGray, kColor };
    Kind kind = kGray;
    int32_t width = 0;
    int32_t height = 0;
    int32_t depth = 8; // bits per sample: 1 (line art, 1 = black), 8 or 16
    int32_t bytesPerLine = 0;
    std::vector<uint8_t> data;
};

// The format of the image that a scan is about to transfer (height -1 when
// the device does not know it).
struct SScanFormat
{
    SScanImage::Kind kind = SScanImage::kGray;
    int32_t width = 0;
    int32_t height = 0;
    int32_t depth = 8;
};

class CSaneScanner
{
public:
    // The tallest image taken (also the limit of a scan of unknown height).
    static constexpr int32_t kLargestHeight = 0x7FFF;

    CSaneScanner() = default;
    CSaneScanner(const CSaneScanner&) = delete;
    CSaneScanner& operator=(const CSaneScanner&) = delete;
    ~CSaneScanner();

    // Starts and ends the use of SANE (the source manager's open and close).
    bool Init();
    void Exit();
    bool IsInitialised() const { return mInitialised; }

    // The devices SANE finds (local ones only, so that no network scan slows
    // the answer); empty when none or when SANE is not started.
    std::vector<SScannerDevice> ListDevices();

    ScanStatus Open(const std::string& device);
    void Close();
    bool IsOpen() const { return mHandle != nullptr; }
    const std::string& DeviceName() const { return mDevice; }

    // Every option of the open device in its order, groups included; empty
    // when no device is open.
    std::vector<SScanOption> GetOptions();
    // Sets an option by name from text (numbers locale-free, an array's
    // values comma-separated or one value for all; yes/no for switches).
    // kUnsupported for an unknown or unsettable option or a value it
    // refuses (LastFailureText says why). info gets the kScanInfo* flags.
    ScanStatus SetOption(const std::string& name, const std::string& value, unsigned* info = nullptr);
    // Lets the device choose the option's value (an automatic option).
    ScanStatus SetOptionAuto(const std::string& name, unsigned* info = nullptr);
    // Presses a button option.
    ScanStatus PressButton(const std::string& name, unsigned* info = nullptr);
    // The format the next scan is expected to have (height -1 when unknown).
    bool GetParameters(SScanFormat& format);

    // Scans one image. accept sees the format before any data is read and
    // may refuse it (kRefused, nothing transferred); progress gets the rows
    // read so far and answers false to cancel. On anything but kOk the
    // image is left empty: no part of a failed scan is handed on.
    ScanStatus Scan(SScanImage& image, const std::function<bool(const SScanFormat&)>& accept = {},
                    const std::function<bool(int32_t)>& progress = {});

    // SANE's text for the last failure (empty when there was none).
    const std::string& LastFailureText() const { return mFailureText; }

    // How many requests for asynchronous cancellation SANE's backends made
    // in this process, each made deferred (see SaneCancelHook.cpp).
    static uint64_t DeferredCancelRequests();

private:
    ScanStatus Fail(int status);
    // SANE's action on option number n with value in SANE's layout;
    // kUnsupported when the device refuses.
    ScanStatus Control(int n, int action, void* value, unsigned* info);

    bool mInitialised = false;
    void* mHandle = nullptr;
    std::string mDevice;
    std::string mFailureText;
};
