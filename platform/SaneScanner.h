#pragma once
// Scanners through SANE, in place of the TWAIN source manager: the list of
// devices, one open device with the scan options the acquire dialog shows,
// and the transfer of one whole image. Nothing here knows pixmaps; the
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

// One scan option as the acquire dialog shows it.
struct SScanOption
{
    std::string name;                 // "mode", "depth", "resolution", ...
    std::string title;
    std::string value;                // the current value as text
    std::vector<std::string> choices; // the values allowed (empty: any in the range)
    double minimum = 0.0, maximum = 0.0, step = 0.0;
    bool active = true;
};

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

    // The options the acquire dialog offers (mode, depth, resolution and the
    // scan area) that the open device has.
    std::vector<SScanOption> GetOptions();
    // Sets an option by name from text (numbers locale-free; yes/no for
    // switches). kUnsupported for an unknown option or a value it refuses.
    ScanStatus SetOption(const std::string& name, const std::string& value);

    // Scans one image. accept sees the format before any data is read and
    // may refuse it (kRefused, nothing transferred); progress gets the rows
    // read so far and answers false to cancel. On anything but kOk the
    // image is left empty: no part of a failed scan is handed on.
    ScanStatus Scan(SScanImage& image, const std::function<bool(const SScanFormat&)>& accept = {},
                    const std::function<bool(int32_t)>& progress = {});

    // SANE's text for the last failure (empty when there was none).
    const std::string& LastFailureText() const { return mFailureText; }

private:
    ScanStatus Fail(int status);

    bool mInitialised = false;
    void* mHandle = nullptr;
    std::string mDevice;
    std::string mFailureText;
};
