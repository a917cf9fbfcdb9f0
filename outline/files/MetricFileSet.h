#pragma once
// The set of metric files that goes with an outline font: AFM with its INF
// companion and PFM, written from the font and found and read back beside it.
#include <cstdint>
#include <filesystem>

class FONT;
class METRICSFILE;

// The INF file of a record; non-zero when writing failed. Mode bits 0 and 1
// as for the AFM writer. cyrillicAsZero: write character set 204 as 0.
int32_t WriteINF(const METRICSFILE& metrics, const std::filesystem::path& path, int32_t mode,
                 bool cyrillicAsZero = false);

// Export flags (the upper half of flags).
constexpr int32_t kExportPfm = 0x10000;
constexpr int32_t kExportAfmInf = 0x20000;
constexpr int32_t kExportNoMmm = 0x40000;

// Writes the files the flags ask for beside path (the font's own file when
// path is empty), each with the folder and base name of path. A font of two
// or more masters gets its MMM file alone unless kExportNoMmm. master < 0:
// the current weights. -1 when no kind is asked or there is no path; else
// the result of the last file written.
int32_t ExportMetricFiles(FONT& font, const std::filesystem::path& path, int32_t flags, int32_t master);

// Finds the font file's AFM (with its INF) or PFM in its folder or its
// subfolder "pfm" and applies it to the font: 0 on success, -1 when none is
// found, else the reader's result. With a negative mode a font of two or
// more masters first looks for its MMM file there.
int32_t FindAndImportMetrics(FONT& font, const std::filesystem::path& fontPath, int32_t mode);
// The same with the files given (empty paths: none); with a negative mode a
// font of two or more masters reads the AFM path as an MMM file.
int32_t ImportMetricFiles(FONT& font, const std::filesystem::path& afm, const std::filesystem::path& pfm,
                          const std::filesystem::path& inf, int32_t mode);
