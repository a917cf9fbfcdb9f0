#pragma once
// One reading of a file for the many that identify and read it. While a
// StKeepFileBytes lives on a thread, the plain file asked for through
// KeptFileBytes on that thread is read whole once and its bytes are served
// to every later asker of the same path, until the outermost keeper ends or
// another path is asked for. Only regular files up to kMaxKeptFileBytes are
// kept; for any other file the askers read the disk as they would without.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

constexpr size_t kMaxKeptFileBytes = size_t{8} << 20;

class StKeepFileBytes
{
public:
    StKeepFileBytes();
    ~StKeepFileBytes();
    StKeepFileBytes(const StKeepFileBytes&) = delete;
    StKeepFileBytes& operator=(const StKeepFileBytes&) = delete;
};

// The bytes of the file as they lie on the disk; null when no keeper lives
// on this thread, or the file is not a regular file, cannot be read whole or
// is larger than kMaxKeptFileBytes.
std::shared_ptr<const std::vector<uint8_t>> KeptFileBytes(const std::filesystem::path& path);
// Lets go of the kept bytes (a file about to be written is read again).
void ForgetKeptFileBytes();
