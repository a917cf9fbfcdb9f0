#pragma once
// Windows printer font metrics files (PFM) into and out of a metrics record.
#include <cstdint>
#include <filesystem>

class FONT;
class METRICSFILE;

constexpr int32_t kPfmForceCodePage = 0x1000;

// 0 on success; -2 for a reversed character range; 1 when reading failed.
int32_t ReadPFM(METRICSFILE& metrics, const std::filesystem::path& path);
// 0 on success; -2 when no character has a code (the file is left empty);
// non-zero when writing failed. Mode kPfmForceCodePage: the code page and
// character set 0. font: the FONT the record was made from, or null.
int32_t WritePFM(const METRICSFILE& metrics, const std::filesystem::path& path, int32_t mode, const FONT* font);
