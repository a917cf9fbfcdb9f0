#pragma once
// SANE's "test" backend for the scanner tests: a configuration folder of the
// test's own that enables only that backend (SANE_CONFIG_DIR), the PNM image
// that scanimage gives for a set of options, a small PNM reader, and the
// symbols an ELF file defines as readelf shows them.
#include <dlfcn.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/common/RunCommand.h"
#include "tests/common/TestPaths.h"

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

// One option as scanimage's list of them (-A) shows it: a group's title
// (group true) or an option's name, whether it is inactive, and the current
// value in brackets (empty when none is shown).
struct ScanimageOption
{
    bool group = false;
    std::string name;
    bool inactive = false;
    std::string value;
};

// The shell command that runs scanimage with the given arguments. SANE's
// backends stop their reader thread with asynchronous cancellation, which
// now and then catches it inside free and hangs scanimage for ever; the
// program makes that cancellation deferred (platform/SaneCancelHook.cpp), and
// so does scanimage here, with the same hook preloaded. The images are the
// same either way.
inline std::string ScanimageCommand(const std::string& arguments)
{
    return std::string("LD_PRELOAD='") + ::pm_test::SaneCancelPreload() + "' scanimage " + arguments;
}

// The options of the device in scanimage's list, after the options given
// ("--enable-test-options=yes ..."). The short names stand for the scan
// area's corners.
inline bool ListWithScanimage(const std::string& device, const std::string& options,
                              std::vector<ScanimageOption>& list)
{
    std::string out;
    if (RunCommand(ScanimageCommand("-d '" + device + "' -A " + options + " 2>/dev/null"), &out) != 0)
        return false;
    list.clear();
    size_t at = 0;
    bool inDevice = false;
    while (at < out.size()) {
        size_t end = out.find('\n', at);
        if (end == std::string::npos)
            end = out.size();
        const std::string line = out.substr(at, end - at);
        at = end + 1;
        if (line.rfind("All options specific to device", 0) == 0) {
            inDevice = true;
            continue;
        }
        if (!inDevice || line.empty())
            continue;
        if (line.size() > 2 && line.compare(0, 2, "  ") == 0 && line[2] != ' ' && line.back() == ':') {
            list.push_back({true, line.substr(2, line.size() - 3), false, ""});
            continue;
        }
        if (line.compare(0, 5, "    -") != 0)
            continue;
        ScanimageOption option;
        size_t nameEnd = line.find_first_of(" [=", 5);
        std::string name = line.substr(5, nameEnd == std::string::npos ? std::string::npos : nameEnd - 5);
        if (!name.empty() && name[0] == '-')
            name.erase(0, 1);
        static const std::pair<const char*, const char*> kShort[] = {
            {"l", "tl-x"}, {"t", "tl-y"}, {"x", "br-x"}, {"y", "br-y"}};
        for (const auto& [letter, full] : kShort)
            if (name == letter)
                name = full;
        option.name = name;
        // The capabilities that follow the value: "[advanced]", "[hardware]", ...
        std::string rest = line;
        for (const char* flag : {" [advanced]", " [hardware]", " [read-only]", " [software]"}) {
            const std::string f(flag);
            if (rest.size() > f.size() && rest.compare(rest.size() - f.size(), f.size(), f) == 0)
                rest.erase(rest.size() - f.size());
        }
        const size_t open = rest.rfind(" [");
        if (open != std::string::npos && rest.back() == ']') {
            option.value = rest.substr(open + 2, rest.size() - open - 3);
            if (option.value == "inactive") {
                option.inactive = true;
                option.value.clear();
            }
        }
        list.push_back(option);
    }
    return !list.empty();
}

// The image scanimage gives for the device and options ("--mode Gray ...").
inline bool ScanWithScanimage(const std::string& device, const std::string& options, Pnm& pnm)
{
    std::string out;
    if (RunCommand(ScanimageCommand("-d '" + device + "' --format=pnm " + options + " 2>/dev/null"), &out) != 0)
        return false;
    return ReadPnm(out, pnm);
}

// readelf's line for the symbol when the ELF file defines it as a global
// symbol of default visibility (so that other objects can bind to it): in its
// dynamic symbol table (a program), or in its symbol table (an object file).
// Empty when it does not, or when readelf cannot read the file.
inline std::string DefinedSymbolLine(const std::string& file, const std::string& symbol, bool dynamic)
{
    std::string out;
    if (RunCommand(std::string("readelf -W ") + (dynamic ? "--dyn-syms" : "--syms") + " '" + file + "'", &out) != 0)
        return std::string();
    std::istringstream lines(out);
    std::string line;
    while (std::getline(lines, line)) {
        // Num: Value Size Type Bind Vis Ndx Name
        std::istringstream fields(line);
        std::vector<std::string> f;
        for (std::string field; fields >> field;)
            f.push_back(field);
        if (f.size() == 8 && f[7] == symbol && f[4] == "GLOBAL" && f[5] == "DEFAULT" && f[6] != "UND")
            return line;
    }
    return std::string();
}

// The objects that the dynamic linker bound an object's references to a
// symbol to, from its record (LD_DEBUG=bindings): lines "binding file
// <path>/<object> [0] to <target> [0]: normal symbol `<symbol>' [<version>]".
inline std::vector<std::string> BindingTargets(const std::string& record, const std::string& object,
                                               const std::string& symbol)
{
    const std::string fromText = "/" + object + " [0] to ";
    const std::string toText = " [0]: normal symbol `" + symbol + "'";
    std::vector<std::string> targets;
    std::istringstream lines(record);
    for (std::string line; std::getline(lines, line);) {
        const size_t from = line.find(fromText);
        const size_t to = line.find(toText);
        if (from != std::string::npos && to != std::string::npos && to > from)
            targets.push_back(line.substr(from + fromText.size(), to - from - fromText.size()));
    }
    return targets;
}

} // namespace pmtest
