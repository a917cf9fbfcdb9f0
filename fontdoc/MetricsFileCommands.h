#pragma once
// Import Metrics (35004): glyph metrics and kerning read from an AFM or PFM
// file; Export Metrics (35005): the font's metrics written as one.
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

// Import Metrics runs only when the windows installed its open-file dialog
// and the "Import Metrics File" dialog, and the document has a font.
bool CanImportMetrics(const CFontDocument& document);
// Runs the import on the document's font; a file that cannot be read is
// shown. False when cancelled or failed.
bool RunImportMetricsCommand(CFontDocument& document);
