/*
 * Keeps scanner choices as text in the application's profile and plays them back to an open
 * device. A list of settings stays in the order of the last change, and both directions depend on
 * it: RememberSetting moves a changed option to the end, and ApplyScanSettings sends the options
 * in that order. Without a running application the reads give empty results and the writes do
 * nothing.
 */
#include "imageimport/CTWAINSettings.h"

#include <algorithm>
#include <set>

#include "platform/CSettingsStore.h"
#include "platform/CWinApp.h"
#include "platform/SaneScanner.h"

namespace {

constexpr const char* kSourceSection = "Scanner";
constexpr const char* kSourceEntry = "Source";
constexpr const char* kSettingsSection = "Scanner Settings";
// Lines past this many (more than any device has options) are not read.
constexpr size_t kMostLines = 4096;

// Where the first '=' that is not escaped stands.
size_t Separator(const std::string& line)
{
    // A backslash takes the next character with it, so in "a\=b=c" the separator is the second
    // '=', at index 4.
    for (size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '\\')
            ++i;
        else if (line[i] == '=')
            return i;
    }
    return std::string::npos;
}

} // namespace

void RememberSetting(ScanSettings& settings, SScanSetting setting)
{
    std::erase_if(settings, [&](const SScanSetting& s) { return s.name == setting.name; });
    settings.push_back(std::move(setting));
}

void ApplyScanSettings(CSaneScanner& scanner, const ScanSettings& settings)
{
    std::set<std::string> names;
    for (const SScanOption& option : scanner.GetOptions())
        if (!option.name.empty())
            names.insert(option.name);
    std::vector<const SScanSetting*> pending;
    for (const SScanSetting& s : settings)
        if (names.count(s.name))
            pending.push_back(&s);
    // Another round follows only if this one set at least one choice, so the loop ends. If A needs
    // B, the first round refuses A and sets B, and the second sets A; a choice refused alone ends
    // the loop.
    while (!pending.empty()) {
        std::vector<const SScanSetting*> refused;
        for (const SScanSetting* s : pending) {
            const ScanStatus status =
                s->automatic ? scanner.SetOptionAuto(s->name) : scanner.SetOption(s->name, s->value);
            if (status != ScanStatus::kOk)
                refused.push_back(s);
        }
        if (refused.size() == pending.size())
            break;
        pending = std::move(refused);
    }
}

std::string ScanSettingsText(const ScanSettings& settings)
{
    std::string text;
    for (const SScanSetting& s : settings) {
        text += CSettingsStore::Escape(s.name);
        if (!s.automatic)
            text += "=" + CSettingsStore::Escape(s.value);
        text += '\n';
    }
    return text;
}

ScanSettings ParseScanSettings(const std::string& text)
{
    ScanSettings settings;
    size_t at = 0;
    for (size_t lines = 0; at < text.size() && lines < kMostLines; ++lines) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(at, end - at);
        at = end + 1;
        const size_t eq = Separator(line);
        SScanSetting setting;
        // Without a separator eq is npos and the whole line is the name, which means automatic.
        // "mode=" is different: it has a value, though an empty one.
        setting.name = CSettingsStore::Unescape(line.substr(0, eq));
        if (eq == std::string::npos)
            setting.automatic = true;
        else
            setting.value = CSettingsStore::Unescape(line.substr(eq + 1));
        if (!setting.name.empty())
            RememberSetting(settings, std::move(setting));
    }
    return settings;
}

std::string StoredScanSource()
{
    CWinApp* app = AfxGetApp();
    return app ? app->GetProfileString(kSourceSection, kSourceEntry, "") : std::string();
}

void StoreScanSource(const std::string& device)
{
    // The file is written out only after the entry itself was accepted.
    if (CWinApp* app = AfxGetApp(); app && app->WriteProfileString(kSourceSection, kSourceEntry, device))
        app->FlushProfile();
}

ScanSettings StoredScanSettings(const std::string& device)
{
    CWinApp* app = AfxGetApp();
    return app && !device.empty() ? ParseScanSettings(app->GetProfileString(kSettingsSection, device, ""))
                                  : ScanSettings();
}

void StoreScanSettings(const std::string& device, const ScanSettings& settings)
{
    // A device without a name has no entry to write to.
    if (device.empty())
        return;
    if (CWinApp* app = AfxGetApp();
        app && app->WriteProfileString(kSettingsSection, device, ScanSettingsText(settings)))
        app->FlushProfile();
}
