#include "tests/imageimport/ImageConverterTestSupport.h"

#include <array>
#include <atomic>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <system_error>
#include <unistd.h>

#include "imageimport/CImageFileConverter.h"

namespace picture_test {

TempDir::TempDir()
{
    // The process id separates test runs going on at once, the counter separates folders within
    // one run. Leftovers under a reused id are removed first.
    static std::atomic<int> counter{0};
    mPath = std::filesystem::temp_directory_path() /
            ("pm_pictures_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
    std::filesystem::remove_all(mPath);
    std::filesystem::create_directories(mPath);
}

TempDir::~TempDir()
{
    // With an error_code a failed removal cannot throw out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(mPath, ec);
}

FakeDocumentHooks::FakeDocumentHooks()
{
    SImageDocumentHooks hooks;
    // Takes ownership of the image. The document stays in made, so the returned pointer is valid
    // only while this object lives.
    hooks.make = [this](CPixMap* image, const std::filesystem::path& path, uint32_t type) -> LDocument* {
        auto doc = std::make_unique<FakeImageDocument>();
        doc->image.reset(image);
        calls.emplace_back(path, type);
        made.push_back(std::move(doc));
        return made.back().get();
    };
    hooks.imageOf = [](LDocument* document) -> const CPixMap* {
        auto* fake = dynamic_cast<FakeImageDocument*>(document);
        return fake ? fake->image.get() : nullptr;
    };
    hooks.hasCells = [](LDocument* document) {
        auto* fake = dynamic_cast<FakeImageDocument*>(document);
        return fake && fake->cells;
    };
    SetImageDocumentHooks(hooks);
}

FakeDocumentHooks::~FakeDocumentHooks()
{
    SetImageDocumentHooks(SImageDocumentHooks{});
}

bool ToolExists(const char* path)
{
    return ::access(path, X_OK) == 0;
}

int RunCommand(const std::string& command, std::string& output)
{
    output.clear();
    std::FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return -1;
    std::array<char, 4096> buffer;
    size_t n = 0;
    while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
        output.append(buffer.data(), n);
    const int status = ::pclose(pipe);
    // A command ended by a signal has no exit status and gives -1, like one that could not start.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool ReadWithImageMagick(const std::filesystem::path& path, int32_t& width, int32_t& height,
                         std::vector<uint8_t>& rgba)
{
    std::string size;
    // [0] picks the first frame, so an animated file prints one size.
    if (RunCommand("/usr/bin/identify -format '%w %h' '" + path.string() + "[0]' 2>/dev/null", size) != 0)
        return false;
    std::istringstream in(size);
    if (!(in >> width >> height))
        return false;
    std::string bytes;
    if (RunCommand("/usr/bin/convert '" + path.string() + "[0]' -depth 8 rgba:- 2>/dev/null", bytes) != 0)
        return false;
    rgba.assign(bytes.begin(), bytes.end());
    return rgba.size() == static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
}

std::vector<uint8_t> ReadBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

} // namespace picture_test
