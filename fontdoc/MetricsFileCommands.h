#pragma once
// Export Metrics (35005): the font's metrics written as an AFM or PFM file.
#include <cstdint>
#include <filesystem>
#include <string>

class CBmpFont;
class CFontDocument;

constexpr uint32_t kCmdImportMetrics = 35004;
constexpr uint32_t kCmdExportMetrics = 35005;

// Writes a PFM file when the extension is "pfm" (any case), else an AFM
// file; false with a message when the file could not be written.
bool ExportMetricsFile(const CBmpFont& font, const std::filesystem::path& path, std::string& error);
// Asks for the file (the Save dialog) and writes it; a failure is shown.
// False when cancelled or failed.
bool RunExportMetricsCommand(CFontDocument& document);
