/*
 * Takes a scanner connection through three nested states: manager open, source open, source
 * enabled. A command opens them in that order, EnableSource shows the acquire dialog and calls
 * Acquire, and Close undoes them in reverse. The steps leave their outcome in m_returnCode and
 * m_conditionCode, which ReportError later turns into a message box or into silence. Scanned bytes
 * go through PixMapFromScan and reach the parent window as a new picture. The chosen source and
 * the values of a device are read from the settings store at first use and written back after an
 * OK.
 */
#include "imageimport/CTWAIN.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "app/AppShell.h"
#include "app/StringTable.h"
#include "core/AppServices.h"
#include "core/CCmdUI.h"
#include "imageimport/CImageFileConverter.h"
#include "imageimport/CTWAINSettings.h"
#include "imageimport/CTwainSourceDlg.h"
#include "imageimport/PicturePalettes.h"
#include "pixmap/CPixMap.h"
#include "platform/CWinApp.h"
#include "platform/CWnd.h"

namespace {

struct SMessage
{
    int32_t id;
    const char* text;
};
constexpr SMessage kNoManager{61250, "Unable to initialize TWAIN SourceManager.\nMake sure TWAIN installed properly."};
constexpr SMessage kUnsupported{61251,
                                "Can't acquire color and grayscale images.\nOnly monochrome images are supported."};
constexpr SMessage kCompressed{61252, "Pixmarque can't configure Source for uncompressed data transfer.\nPixmarque "
                                      "does not support compressed data transfer, operation aborted."};
constexpr SMessage kMaxConnections{61254, "No free connections to Source available."};
constexpr SMessage kLowMemory{61255, "Not enough free memory to complete operation."};
constexpr SMessage kNoSource{61256, "No Source available."};
constexpr SMessage kConditionCode{61257, "Internal error. Communication with TWAIN failed (C-%04X)."};
constexpr SMessage kUnknownCondition{
    61258, "Internal error. Communication with TWAIN failed due to an unknown reason (C-%04X)."};
constexpr SMessage kInternal{61259, "Internal error. Communication with TWAIN failed (S-%04X)."};
// SANE's sources have no window of their own to report a failure in.
constexpr SMessage kScannerFailed{61260, "The scanner stopped: %s.\nNo image was acquired."};
constexpr SMessage kSourceGone{61261, "The scanner \"%s\" cannot be found.\nMake sure that it is connected and "
                                      "switched on, or choose another one with Select Source."};
constexpr SMessage kWidthLimit{
    50449, "The image width exceeded the limit for the selected color mode (for the %s image the width limit is %d "
           "pixels). You should decrease the width of the image or change its color mode."};

std::string Text(const SMessage& m)
{
    const char* loaded = LoadAppString(m.id);
    return loaded ? loaded : m.text;
}

void Show(const std::string& text) { ShowMessageBox(0, text, kStrCaption, kMbIconStop); }

// The message with the text in place of its %s.
std::string WithText(const SMessage& m, const std::string& text)
{
    // The text is spliced in rather than formatted, so a percent sign in a device name or failure
    // text stays as it is, and a loaded string without %s is shown unchanged.
    std::string format = Text(m);
    const size_t at = format.find("%s");
    if (at != std::string::npos)
        format.replace(at, 2, text);
    return format;
}

// Puts the code into the message as four hex digits, for example kTwainBadState as "(S-A003)" in
// kInternal. A loaded string that lacks %04X comes back without the code.
std::string WithCode(const SMessage& m, unsigned code)
{
    const std::string format = Text(m);
    const size_t at = format.find("%04X");
    if (at == std::string::npos)
        return format;
    char hex[8];
    std::snprintf(hex, sizeof hex, "%04X", code & 0xFFFFu);
    return format.substr(0, at) + hex + format.substr(at + 4);
}

// The colour mode's name of a depth, as the width message shows it.
int32_t ColorModeNameId(int depth)
{
    switch (depth) {
    case 2: return 51793;
    case 4: return 51795;
    case 8: return 50315;
    case 16: return 51796;
    case 32: return 50319;
    default: return 51791;
    }
}

const char* ColorModeName(int depth)
{
    switch (depth) {
    case 2: return "Four Colors";
    case 4: return "16 Colors";
    case 8: return "256 Colors";
    case 16: return "Thousand Colors";
    case 32: return "Million Colors";
    default: return "Black/White";
    }
}

// The pixmap depth of a scan.
int TargetDepth(const SScanFormat& format)
{
    // Colour becomes 32-bit whatever its sample depth, and grey of 16 bits is reduced to 8.
    // AcceptFormat and PixMapFromScan both ask here, so the width limit checked for a scan is that
    // of the picture made from it.
    if (format.kind == SScanImage::kColor)
        return 32;
    return format.depth == 1 ? 1 : 8;
}

// A row of 8-bit samples from one of 8 or 16 bits (machine order).
void EightBitRow(const uint8_t* in, int32_t samples, int depth, uint8_t* out)
{
    if (depth == 8) {
        std::copy(in, in + samples, out);
        return;
    }
    // Keeps the high byte of each sample, so 0x12FF becomes 0x12. The bytes are copied with memcpy
    // because a row in a byte buffer need not be aligned for uint16_t.
    for (int32_t i = 0; i < samples; ++i) {
        uint16_t v;
        std::memcpy(&v, in + size_t(i) * 2, 2);
        out[i] = uint8_t(v >> 8);
    }
}

} // namespace

CPixMap* PixMapFromScan(const SScanImage& scan)
{
    // The product is taken in 64 bits, since bytesPerLine times height can pass the 32-bit range.
    // Data shorter than the stated rows is refused.
    if (scan.width < 1 || scan.height < 1 || scan.bytesPerLine < 1 ||
        int64_t(scan.data.size()) < int64_t(scan.bytesPerLine) * scan.height)
        return nullptr;
    const bool colour = scan.kind == SScanImage::kColor;
    const int samples = colour ? 3 : 1;
    if (scan.depth == 1 && colour)
        return nullptr;
    const SScanFormat format{scan.kind, scan.width, scan.height, scan.depth};
    const int depth = TargetDepth(format);
    try {
        // The unique_ptr frees the picture on an early return and when an allocation below throws;
        // release() hands it to the caller, who then has to delete it or pass it on.
        std::unique_ptr<CPixMap> image(new CPixMap(PixRect{0, 0, scan.width, scan.height}, depth,
                                                   depth == 8 ? GrayTableForDepth(8) : nullptr, 0, nullptr, false));
        if (image->IsEmpty())
            return nullptr;
        if (depth == 1) {
            // SANE's line art has 1 for black, as the pixmap's ink.
            if (!image->ImportRawRows(scan.data.data(), scan.width, scan.height, scan.bytesPerLine, 1, 1, 1))
                return nullptr;
            image->ClearRowPadding();
            return image.release();
        }
        const int32_t rowSamples = scan.width * samples;
        std::vector<uint8_t> row(static_cast<size_t>(rowSamples));
        for (int32_t y = 0; y < scan.height; ++y) {
            EightBitRow(scan.data.data() + size_t(y) * size_t(scan.bytesPerLine), rowSamples, scan.depth, row.data());
            std::vector<uint32_t> colours(static_cast<size_t>(scan.width));
            for (int32_t x = 0; x < scan.width; ++x) {
                const uint8_t* p = row.data() + size_t(x) * samples;
                colours[size_t(x)] = colour ? RGBAColor::Make(255, p[0], p[1], p[2]) : RGBAColor::Make(255, p[0], p[0], p[0]);
            }
            image->WriteRowRGB(0, y, scan.width, colours.data());
        }
        return image.release();
    } catch (...) {
        // A failed allocation ends as null just as unusable data does, and Acquire reports either
        // as low memory.
        return nullptr;
    }
}

CTWAIN::CTWAIN() { InitIdentity(); }

CTWAIN::~CTWAIN() { Shutdown(); }

void CTWAIN::InitIdentity()
{
    const char* name = LoadAppString(kStrCaption);
    m_appName = name ? name : "Pixmarque 3";
}

void CTWAIN::SetParentWindow(CWnd* window) { m_parent = window ? window : AfxGetMainWnd(); }

// Succeeds at once when the manager is already open. Otherwise a parent window must be known
// first, because the dialogs and the finished picture go to it.
bool CTWAIN::LoadSourceManager()
{
    if (m_managerOpen)
        return true;
    if (!m_parent) {
        m_returnCode = kTwainNoWindow;
        return false;
    }
    if (!m_scanner.Init()) {
        m_returnCode = kTwainNoManager;
        return false;
    }
    m_managerOpen = true;
    m_returnCode = TWRC_SUCCESS;
    return true;
}

bool CTWAIN::CloseSourceManager()
{
    if (!m_managerOpen)
        return true;
    if (!m_parent) {
        m_returnCode = kTwainNoWindow;
        return false;
    }
    m_scanner.Exit();
    m_managerOpen = false;
    return true;
}

// Translates a scanner status into the return code and answers true only for kOk, so callers can
// return its result directly. The four cases that break are failures with a condition code and a
// text from the scanner; the others set the return code alone.
bool CTWAIN::Failure(ScanStatus status)
{
    switch (status) {
    case ScanStatus::kOk: m_returnCode = TWRC_SUCCESS; return true;
    case ScanStatus::kCancelled: m_returnCode = TWRC_CANCEL; return false;
    case ScanStatus::kRefused: m_returnCode = kTwainReported; return false;
    case ScanStatus::kUnsupported: m_returnCode = kTwainUnsupportedImage; return false;
    case ScanStatus::kNoDevice: m_conditionCode = TWCC_NODS; break;
    case ScanStatus::kBusy: m_conditionCode = TWCC_MAXCONNECTIONS; break;
    case ScanStatus::kNoMemory: m_conditionCode = TWCC_LOWMEMORY; break;
    case ScanStatus::kFailed: m_conditionCode = TWCC_OPERATIONERROR; break;
    }
    m_returnCode = TWRC_FAILURE;
    m_failureText = m_scanner.LastFailureText();
    return false;
}

const std::string& CTWAIN::GetSourceName()
{
    if (!m_sourceKnown)
        SetSourceName(StoredScanSource());
    return m_source;
}

const ScanSettings& CTWAIN::SettingsOf(const std::string& device)
{
    // The store is asked once for each device and its answer kept in the map. EnableSource later
    // assigns to the element it reads here, so it works on a copy.
    auto found = m_settings.find(device);
    if (found == m_settings.end())
        found = m_settings.emplace(device, StoredScanSettings(device)).first;
    return found->second;
}

bool CTWAIN::OpenSource()
{
    if (!m_managerOpen) {
        m_returnCode = kTwainBadState;
        return false;
    }
    if (m_sourceOpen)
        return true;
    // The chosen source, else the one SANE_DEFAULT_DEVICE names, else the
    // first SANE finds.
    std::string device = GetSourceName();
    if (device.empty())
        if (const char* preset = std::getenv("SANE_DEFAULT_DEVICE"))
            device = preset;
    // Tells a device asked for by name from one picked out of the list: if a named one is missing,
    // the message gives its name, otherwise the failure is the general one of no source.
    const bool named = !device.empty();
    if (!named) {
        const std::vector<SScannerDevice> devices = m_scanner.ListDevices();
        if (!devices.empty())
            device = devices.front().name;
    }
    if (device.empty())
        return Failure(ScanStatus::kNoDevice);
    const ScanStatus status = m_scanner.Open(device);
    if (status == ScanStatus::kNoDevice && named) {
        // The name comes from the settings store or the environment: a
        // message shows at most the start of a long one.
        constexpr size_t kLongestShown = 200;
        m_returnCode = kTwainSourceGone;
        m_failureText = device.size() > kLongestShown ? device.substr(0, kLongestShown) + "..." : device;
        return false;
    }
    if (!Failure(status))
        return false;
    m_sourceOpen = true;
    return true;
}

void CTWAIN::CloseSource()
{
    if (m_sourceOpen)
        m_scanner.Close();
    m_sourceOpen = false;
}

// Runs the whole visit to the source: remembered values, dialog, scan and the closing of
// everything. It answers true once the dialog was run, also when the user cancelled or the scan
// failed; Acquire shows its own errors, so the caller neither reports nor closes again.
bool CTWAIN::EnableSource()
{
    if (!m_sourceOpen) {
        m_returnCode = kTwainBadState;
        return false;
    }
    if (m_sourceEnabled)
        return true;
    if (!m_parent) {
        m_returnCode = kTwainNoWindow;
        return false;
    }
    m_sourceEnabled = true;
    // The earlier choices come back on the device first.
    const std::string name = m_scanner.DeviceName();
    // The settings go by the name of the opened device, because the default one may be open while
    // m_source is empty.
    const ScanSettings remembered = SettingsOf(name);
    ApplyScanSettings(m_scanner, remembered);
    SScannerDevice shown{name, "", "", ""};
    for (const SScannerDevice& device : m_scanner.ListDevices())
        if (device.name == shown.name)
            shown = device;
    CTwainAcquireDlg dialog(m_scanner, CTwainSourceDlg::DeviceLine(shown), remembered, m_parent);
    if (dialog.DoModal() == IDOK) {
        // Stored before the scan, so that the choices survive a transfer that fails; Cancel leaves
        // the earlier ones in place.
        m_settings[name] = dialog.GetSettings();
        StoreScanSettings(name, dialog.GetSettings());
        Acquire();
    }
    // The source's interface was closed: the source asks to be closed.
    Close();
    return true;
}

void CTWAIN::DisableSource() { m_sourceEnabled = false; }

bool CTWAIN::SelectSource()
{
    if (m_sourceOpen) {
        m_returnCode = kTwainBadState;
        return false;
    }
    std::vector<SScannerDevice> devices = m_scanner.ListDevices();
    if (devices.empty())
        return Failure(ScanStatus::kNoDevice);
    CTwainSourceDlg dialog(std::move(devices), GetSourceName(), m_parent);
    // Set before the dialog, so that leaving it with Cancel counts as success too and the source
    // stays as it was.
    m_returnCode = TWRC_SUCCESS;
    if (dialog.DoModal() == IDOK) {
        SetSourceName(dialog.GetChoice());
        StoreScanSource(m_source);
    }
    return true;
}

// Goes from the inner state to the outer and skips states that are not set, so a second call does
// nothing more. Called from the destructor, this resolves to CTWAIN's own version even if a
// derived class overrides it.
void CTWAIN::Close()
{
    if (m_sourceEnabled)
        DisableSource();
    if (m_sourceOpen)
        CloseSource();
    if (m_managerOpen)
        CloseSourceManager();
}

void CTWAIN::Shutdown() { Close(); }

// Passed to Scan as its check of the format. A height below 0, which the acquire dialog shows as
// unknown, passes, since only values above the limit are refused.
bool CTWAIN::AcceptFormat(const SScanFormat& format)
{
    const int depth = TargetDepth(format);
    const int32_t limit = PictureWidthLimit(depth);
    if (format.width > limit || format.height > CSaneScanner::kLargestHeight) {
        const char* name = LoadAppString(ColorModeNameId(depth));
        ShowPictureError(kWidthLimit.id, kWidthLimit.text,
                         {name ? name : ColorModeName(depth), std::to_string(limit + 1)});
        return false;
    }
    return true;
}

bool CTWAIN::Acquire()
{
    m_conditionCode = 0;
    m_failureText.clear();
    if (!m_sourceEnabled) {
        m_returnCode = kTwainBadState;
        ReportError();
        return false;
    }
    SScanImage scan;
    const ScanStatus status =
        m_scanner.Scan(scan, [this](const SScanFormat& format) { return AcceptFormat(format); });
    if (!Failure(status)) {
        ReportError();
        return false;
    }
    // Set ahead of the conversion because PixMapFromScan gives no reason with its null.
    m_conditionCode = TWCC_LOWMEMORY;
    CPixMap* image = PixMapFromScan(scan);
    // Lets go of the raw bytes before the picture is sent on, so the receiver does not work with
    // both in memory.
    scan = SScanImage{};
    if (!image) {
        m_returnCode = TWRC_FAILURE;
        ReportError();
        return false;
    }
    m_conditionCode = 0;
    if (!m_parent) {
        delete image;
        m_returnCode = kTwainNoWindow;
        ReportError();
        return false;
    }
    // The receiver owns the image once it answers -1.
    if (m_parent->SendMessage(kMsgImageAcquired, 0, reinterpret_cast<LPARAM>(image)) != -1)
        delete image;
    m_returnCode = TWRC_XFERDONE;
    return true;
}

void CTWAIN::ReportError()
{
    // Outcomes that need no words, such as success, cancel and a finished transfer, return
    // silently. Codes without a case of their own, kTwainNoWindow and kTwainBadState among them,
    // appear as hex in the internal error message.
    switch (m_returnCode) {
    case TWRC_FAILURE:
        switch (m_conditionCode) {
        case TWCC_LOWMEMORY: Show(Text(kLowMemory)); return;
        case TWCC_NODS: Show(Text(kNoSource)); return;
        case TWCC_MAXCONNECTIONS: Show(Text(kMaxConnections)); return;
        case TWCC_OPERATIONERROR:
            Show(WithText(kScannerFailed, m_failureText.empty() ? "Error during device I/O" : m_failureText));
            return;
        case 6:
        case 9:
        case 10:
        case 11:
        case 12: Show(WithCode(kConditionCode, m_conditionCode)); return;
        default: Show(WithCode(kUnknownCondition, m_conditionCode)); return;
        }
    case TWRC_SUCCESS:
    case 2:
    case TWRC_CANCEL:
    case 4:
    case 5:
    case TWRC_XFERDONE:
    case 7:
    case kTwainReported: return;
    case kTwainNoManager: Show(Text(kNoManager)); return;
    case kTwainUnsupportedImage: Show(Text(kUnsupported)); return;
    case kTwainCompressed:
    case kTwainCompressed + 1: Show(Text(kCompressed)); return;
    case kTwainSourceGone: Show(WithText(kSourceGone, m_failureText)); return;
    default: Show(WithCode(kInternal, m_returnCode)); return;
    }
}

bool CTWAIN::OnSelectSource()
{
    // IsUnavailable is true while no connection is open, so the command does nothing when one is
    // already under way, for instance while the acquire dialog is up.
    if (!IsUnavailable())
        return false;
    if (!m_parent)
        SetParentWindow(nullptr);
    if (!LoadSourceManager()) {
        ReportError();
        return false;
    }
    if (!SelectSource())
        ReportError();
    const bool ok = m_returnCode == TWRC_SUCCESS;
    CloseSourceManager();
    return ok;
}

// A step that fails undoes what the earlier ones opened. The error is reported first, because
// closing can overwrite the return code it is read from.
bool CTWAIN::OnAcquire()
{
    if (!IsUnavailable())
        return false;
    if (!m_parent)
        SetParentWindow(nullptr);
    if (!LoadSourceManager()) {
        ReportError();
        return false;
    }
    if (!OpenSource()) {
        ReportError();
        CloseSourceManager();
        return false;
    }
    if (!EnableSource()) {
        ReportError();
        Close();
        return false;
    }
    // EnableSource has closed the source and the manager by now, so nothing is left to undo.
    return true;
}

void CTWAIN::OnUpdateSelectSource(CCmdUI* ui) { ui->Enable(IsUnavailable()); }

void CTWAIN::OnUpdateAcquire(CCmdUI* ui) { ui->Enable(IsUnavailable()); }
