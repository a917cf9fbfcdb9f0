#pragma once
// Shared helpers of the picture-converter tests: fixtures, temporary files,
// outside tools and a recording of the message boxes.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/AppServices.h"
#include "core/LDocument.h"
#include "pixmap/CPixMap.h"

namespace picture_test {

inline std::filesystem::path Fixture(const char* name)
{
    return std::filesystem::path(PM_TEST_DATA) / "imageimport" / name;
}

// A fresh folder under the system temporary folder, removed at the end.
class TempDir
{
public:
    TempDir();
    ~TempDir();
    std::filesystem::path operator/(const std::string& name) const { return mPath / name; }
    const std::filesystem::path& Path() const { return mPath; }

private:
    std::filesystem::path mPath;
};

// Message boxes recorded and answered OK, installed for the test's length.
class MessageRecorder : public IAppServices
{
public:
    MessageRecorder() : mOld(SetAppServices(this)) {}
    ~MessageRecorder() override { SetAppServices(mOld); }
    int ShowMessageBox(int, const std::string& text, int, int) override
    {
        texts.push_back(text);
        return kIdOk;
    }
    intptr_t SendProgressMessage(int, intptr_t) override { return 0; }
    int RunSaveCloseDialog(int, const std::string&) override { return kIdCancel; }

    std::vector<std::string> texts;

private:
    IAppServices* mOld;
};

// A document standing for the image-import document.
class FakeImageDocument : public LDocument
{
public:
    std::unique_ptr<CPixMap> image;
    bool cells = false;
};

// Installs image-document hooks over FakeImageDocument for the test's length.
class FakeDocumentHooks
{
public:
    FakeDocumentHooks();
    ~FakeDocumentHooks();
    std::vector<std::unique_ptr<FakeImageDocument>> made;
    std::vector<std::pair<std::filesystem::path, uint32_t>> calls;
};

bool ToolExists(const char* path);
// Runs a shell command; answers its exit status and standard output.
int RunCommand(const std::string& command, std::string& output);
// The pixels of a picture file as ImageMagick reads them: width, height and
// 8-bit RGBA bytes; false when the tool failed.
bool ReadWithImageMagick(const std::filesystem::path& path, int32_t& width, int32_t& height,
                         std::vector<uint8_t>& rgba);
std::vector<uint8_t> ReadBytes(const std::filesystem::path& path);
void WriteBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes);

// RGB of a pixel (alpha dropped).
inline uint32_t Rgb(const CPixMap& image, int32_t x, int32_t y)
{
    return image.GetPixelColor(x, y).value & 0x00FFFFFFu;
}

} // namespace picture_test
