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

// The test program's SANE configuration folder, set as SANE_CONFIG_DIR the
// first time it is asked for (before anything starts SANE, since SANE reads
// the name once per process); removed at exit. Without a dll.conf in it SANE
// has no backends.
inline const std::filesystem::path& SaneTestFolder()
{
    struct Folder
    {
        Folder()
        {
            std::string pattern = (std::filesystem::temp_directory_path() / "pm-sane-XXXXXX").string();
            if (::mkdtemp(pattern.data()))
                path = pattern;
            ::setenv("SANE_CONFIG_DIR", path.c_str(), 1);
        }
        ~Folder()
        {
            std::error_code ec;
            if (!path.empty())
                std::filesystem::remove_all(path, ec);
        }
        std::filesystem::path path;
    };
    static const Folder folder;
    return folder.path;
}

// SANE's configuration folder for the test program (SANE reads the folder's
// name once per process, so every test uses the same one): its dll.conf names
// only "test" (or no backend at all: no devices); testConf, when given, is
// the test backend's own configuration (its defaults, "test-picture ...")
// for the object's life.
class SaneTestConfig
{
public:
    explicit SaneTestConfig(const std::string& testConf = std::string(), bool testBackend = true)
    {
        // The test backend drops a read buffer when a scan ends early; kept
        // loaded, its frames stay readable for the leak suppressions.
        static void* const kept = [] {
            for (const char* dir : {"/usr/lib/x86_64-linux-gnu/sane/", "/usr/lib/aarch64-linux-gnu/sane/",
                                    "/usr/lib64/sane/", "/usr/lib/sane/"})
                if (void* h = ::dlopen((std::string(dir) + "libsane-test.so.1").c_str(), RTLD_NOW | RTLD_NODELETE))
                    return h;
            return static_cast<void*>(nullptr);
        }();
        (void)kept;
        mFolder = SaneTestFolder();
        std::filesystem::remove(mFolder / "test.conf");
        std::ofstream(mFolder / "dll.conf") << (testBackend ? "test\n" : "");
        if (!testConf.empty())
            std::ofstream(mFolder / "test.conf") << testConf;
    }
    ~SaneTestConfig()
    {
        std::error_code ec;
        std::filesystem::remove(mFolder / "test.conf", ec);
    }
    SaneTestConfig(const SaneTestConfig&) = delete;
    SaneTestConfig& operator=(const SaneTestConfig&) = delete;
    const std::filesystem::path& Path() const { return mFolder; }

private:
    std::filesystem::path mFolder;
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
