#pragma once
// Adobe font metrics text files (AFM) into and out of a metrics record.
#include <cstdint>
#include <filesystem>

class METRICSFILE;

// Fills the record from the file: 0, or 1 when reading failed. A file that
// cannot be opened gives 0 and leaves the record as it is.
int32_t ReadAFM(METRICSFILE& metrics, const std::filesystem::path& path);
// Writes the record; non-zero when writing failed. Mode bits 0 and 1: may
// "AdobeStandardEncoding" be written (0 never, 1 always, 2 for a standard
// record, 3 never). Sorts the record's characters.
int32_t WriteAFM(METRICSFILE& metrics, const std::filesystem::path& path, int32_t mode);
