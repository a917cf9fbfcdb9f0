#pragma once
// What the scanner link remembers between sessions and runs: the source that
// Select Source chose, and for each source the values set in its settings
// window, in the order they were last set. Both live in the settings store.
#include <string>
#include <vector>

class CSaneScanner;

// One remembered choice: an option's value, or the device choosing it itself.
struct SScanSetting
{
    std::string name;
    std::string value;
    bool automatic = false;
    bool operator==(const SScanSetting&) const = default;
};
using ScanSettings = std::vector<SScanSetting>;

// Adds the choice last, in place of an earlier one of the same option.
void RememberSetting(ScanSettings& settings, SScanSetting setting);

// Sets the choices on the open device in their order. A choice the device
// refuses (an option that another choice makes active) is tried again after
// the others, as long as a round sets one more. Choices of options the device
// lacks are passed over.
void ApplyScanSettings(CSaneScanner& scanner, const ScanSettings& settings);

// The choices as one text of lines "name=value", escaped as the settings
// store escapes (a name alone: automatic), and back; a line that names no
// option is skipped and a later choice of an option replaces an earlier one.
std::string ScanSettingsText(const ScanSettings& settings);
ScanSettings ParseScanSettings(const std::string& text);

// The remembered source and a source's settings in the running
// application's settings store (empty without one). Storing writes the
// store's file at once.
std::string StoredScanSource();
void StoreScanSource(const std::string& device);
ScanSettings StoredScanSettings(const std::string& device);
void StoreScanSettings(const std::string& device, const ScanSettings& settings);
