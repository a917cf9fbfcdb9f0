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

// The ranges of a Unicode ranges file ("first,last,name" lines after the
// header, comments starting with '%') that lie in the 16-bit range the
// font model keeps, counted without the program's readers.
inline int SixteenBitRangeLines(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::string line;
    int ranges = 0;
    for (bool header = true; std::getline(in, line); header = false)
    {
        if (header || line.empty() || line[0] == '%')
            continue;
        const size_t comma = line.find(',');
        if (comma == std::string::npos)
            continue;
        const unsigned long first = std::stoul(line, nullptr, 16), last = std::stoul(line.substr(comma + 1), nullptr, 16);
        ranges += first <= last && last <= 0xFFFF ? 1 : 0;
    }
    return ranges;
}

inline bool HavePythonModule(const std::string& module)
{
    std::string cmd = "/usr/bin/python3 -c 'import " + module + "' >/dev/null 2>&1";
    return std::filesystem::exists("/usr/bin/python3") && std::system(cmd.c_str()) == 0;
}
} // namespace cattest
