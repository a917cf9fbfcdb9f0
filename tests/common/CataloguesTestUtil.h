#pragma once
// Helpers of the catalogue tests: scratch folders and small files.
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace cattest
{
inline std::filesystem::path RepoData() { return std::filesystem::path(PM_SOURCE_DIR) / "data"; }
inline std::filesystem::path Fixtures() { return std::filesystem::path(PM_TEST_DATA) / "catalogues"; }

// A fresh empty folder under the system temporary folder.
inline std::filesystem::path ScratchDir(const std::string& name)
{
    auto p = std::filesystem::temp_directory_path() /
             ("pm_catalogues_" + name + "_" + std::to_string(::getpid()));
    std::filesystem::remove_all(p);
    std::filesystem::create_directories(p);
    return p;
}

inline void WriteFile(const std::filesystem::path& p, const std::string& text)
{
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
}

inline bool HavePythonModule(const std::string& module)
{
    std::string cmd = "/usr/bin/python3 -c 'import " + module + "' >/dev/null 2>&1";
    return std::filesystem::exists("/usr/bin/python3") && std::system(cmd.c_str()) == 0;
}
} // namespace cattest
