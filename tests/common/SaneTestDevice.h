#pragma once
// SANE's "test" backend for the scanner tests: a configuration folder of the
// test's own that enables only that backend (SANE_CONFIG_DIR), the PNM image
// that scanimage gives for a set of options, and a small PNM reader.
#include <dlfcn.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/common/RunCommand.h"

namespace pmtest
{

// A folder of its own (removed afterwards) whose dll.conf names only "test",
// set as SANE_CONFIG_DIR for the object's life; testConf, when given, is the
// test backend's own configuration (its defaults, "test-picture ...").
class SaneTestConfig
{
public:
    explicit SaneTestConfig(const std::string& testConf = std::string())
    {
        // The test backend leaks a read buffer when a scan is cancelled; kept
        // loaded, its frames stay readable for the leak suppressions.
        static void* const kept = [] {
            for (const char* dir : {"/usr/lib/x86_64-linux-gnu/sane/", "/usr/lib/aarch64-linux-gnu/sane/",
                                    "/usr/lib64/sane/", "/usr/lib/sane/"})
                if (void* h = ::dlopen((std::string(dir) + "libsane-test.so.1").c_str(), RTLD_NOW | RTLD_NODELETE))
                    return h;
            return static_cast<void*>(nullptr);
        }();
        (void)kept;
        std::string pattern = (std::filesystem::temp_directory_path() / "pm-sane-XXXXXX").string();
        if (::mkdtemp(pattern.data()))
            mFolder = pattern;
        std::ofstream(mFolder / "dll.conf") << "test\n";
        if (!testConf.empty())
            std::ofstream(mFolder / "test.conf") << testConf;
        const char* old = std::getenv("SANE_CONFIG_DIR");
        mHadOld = old != nullptr;
        if (old)
            mOld = old;
        ::setenv("SANE_CONFIG_DIR", mFolder.c_str(), 1);
    }
    ~SaneTestConfig()
    {
        if (mHadOld)
            ::setenv("SANE_CONFIG_DIR", mOld.c_str(), 1);
        else
            ::unsetenv("SANE_CONFIG_DIR");
        std::error_code ec;
        if (!mFolder.empty())
            std::filesystem::remove_all(mFolder, ec);
    }
    SaneTestConfig(const SaneTestConfig&) = delete;
    SaneTestConfig& operator=(const SaneTestConfig&) = delete;
    const std::filesystem::path& Folder() const { return mFolder; }

private:
    std::filesystem::path mFolder;
    std::string mOld;
    bool mHadOld = false;
};

struct Pnm
{
    char kind = 0; // '4' bitmap (1 = black), '5' grey, '6' colour
    int width = 0, height = 0, maxValue = 1;
    std::vector<uint8_t> data;
};

inline bool ReadPnm(const std::string& bytes, Pnm& pnm)
{
    size_t at = 0;
    auto token = [&]() {
        for (;;) {
            while (at < bytes.size() && std::isspace(static_cast<unsigned char>(bytes[at])))
                ++at;
            if (at < bytes.size() && bytes[at] == '#') {
                while (at < bytes.size() && bytes[at] != '\n')
                    ++at;
                continue;
            }
            break;
        }
        const size_t start = at;
        while (at < bytes.size() && !std::isspace(static_cast<unsigned char>(bytes[at])))
            ++at;
        return bytes.substr(start, at - start);
    };
    const std::string magic = token();
    if (magic.size() != 2 || magic[0] != 'P')
        return false;
    pnm.kind = magic[1];
    pnm.width = std::stoi(token());
    pnm.height = std::stoi(token());
    pnm.maxValue = pnm.kind == '4' ? 1 : std::stoi(token());
    ++at; // the one white space before the samples
    pnm.data.assign(bytes.begin() + std::ptrdiff_t(std::min(at, bytes.size())), bytes.end());
    return true;
}

// The image scanimage gives for the device and options ("--mode Gray ...").
inline bool ScanWithScanimage(const std::string& device, const std::string& options, Pnm& pnm)
{
    std::string out;
    if (RunCommand("scanimage -d '" + device + "' --format=pnm " + options + " 2>/dev/null", &out) != 0)
        return false;
    return ReadPnm(out, pnm);
}

} // namespace pmtest
