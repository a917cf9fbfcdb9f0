#pragma once
// Which reader a metric file needs, decided by its content first and its
// extension only when the content says nothing.
#include <cstdint>
#include <filesystem>
#include <string>

class METRICSFILE;

enum class MetricFileKind
{
    kUnknown,
    kAfm,
    kPfm,
};

// The kind of the file's bytes and name.
MetricFileKind IdentifyMetricFile(const std::filesystem::path& path);
// Reads an AFM or PFM file into the record by its kind: 0 on success, else
// the reader's failure, or -1 for a file of no known kind (message filled).
int32_t ReadMetricFile(METRICSFILE& metrics, const std::filesystem::path& path, std::string* message);
