/*
 * Carries font bytes between the tests and the outside tools. Bytes are patched or inspected in
 * memory as big-endian values, saved with WriteFile under TempDir, and named in a command line
 * through Quote for RunCommand. PM_TEST_DATA and PM_SOURCE_DIR must be defined wherever this is
 * compiled.
 */
#pragma once
// Files, outside tools and temporary folders of the OpenType tests.
#include "tests/common/RunCommand.h"
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace ottest {

inline const char* kPython = "/usr/bin/python3";

inline std::filesystem::path DejaVuSans() { return "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"; }
inline std::filesystem::path DataDir() { return std::filesystem::path(PM_TEST_DATA) / "outline" / "opentype"; }
inline std::filesystem::path CffFixture() { return DataDir() / "NimbusSans-Regular-cff.otf"; }

inline std::vector<uint8_t> ReadFile(const std::filesystem::path& p)
{
    // A file that cannot be opened gives an empty vector, not an error, so callers check for that
    // first.
    std::ifstream in(p, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline bool WriteFile(const std::filesystem::path& p, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return bool(out);
}

using pmtest::RunCommand;

inline std::string Quote(const std::filesystem::path& p) { return "'" + p.string() + "'"; }

// A folder of its own for one test program run.
inline std::filesystem::path TempDir()
{
    // The process id makes the name, so each call in one process gives the same folder, created
    // again if an earlier test removed it.
    auto d = std::filesystem::temp_directory_path() / ("pm_opentype_" + std::to_string(::getpid()));
    std::filesystem::create_directories(d);
    return d;
}

inline std::string ToolScript(const char* name)
{
    return (std::filesystem::path(PM_SOURCE_DIR) / "tools" / name).string();
}

inline uint32_t Get32(const std::vector<uint8_t>& b, size_t at)
{
    return (uint32_t{b[at]} << 24) | (uint32_t{b[at + 1]} << 16) | (uint32_t{b[at + 2]} << 8) | b[at + 3];
}

inline void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + size_t(i)] = uint8_t(v >> (24 - 8 * i));
}

} // namespace ottest
