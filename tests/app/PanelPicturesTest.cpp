// The pictures of the panels' and dialogs' buttons and icons and the cursors
// drawn with them: drawing them again gives the committed files, pngcheck
// accepts each, and the program loads each by its number, the pictures with
// their size and pixels.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <QImage>

#include "tests/app/AppTestSupport.h"
#include "ui/canvas/CDrawResources.h"
#include "ui/controls/ControlPictures.h"

namespace fs = std::filesystem;

namespace {
std::string ReadAll(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}
} // namespace

TEST(PanelPictures, GeneratorDrawsTheCommittedPicturesAndTheProgramLoadsThem)
{
    TestApp();
    ASSERT_EQ(std::system("command -v pngcheck >/dev/null"), 0) << "pngcheck is not installed";
    TempFolder folder;
    const fs::path src(PM_SOURCE_DIR);
    const std::string draw =
        "/usr/bin/python3 '" + (src / "tools" / "panel_pictures.py").string() + "' '" + folder.Path().string() + "'";
    ASSERT_EQ(std::system(draw.c_str()), 0) << draw;
    int pictures = 0;
    for (const auto& e : fs::directory_iterator(folder.Path())) {
        const std::string name = e.path().filename().string();
        const fs::path committed = src / "resources" / "icons" / "png" / name;
        ++pictures;
        ASSERT_TRUE(fs::exists(committed)) << name << " is not committed";
        EXPECT_TRUE(ReadAll(e.path()) == ReadAll(committed)) << name << " differs from what the generator draws";
        const std::string check = "pngcheck -q '" + committed.string() + "' >/dev/null";
        EXPECT_EQ(std::system(check.c_str()), 0) << "pngcheck refuses " << name;
        // "cursor-<number>.png": the program's cursor of that number.
        if (name.rfind("cursor-", 0) == 0) {
            const int32_t id = int32_t(std::stoul(name.substr(7)));
            HCURSOR cursor = LoadProgramCursor(id);
            EXPECT_NE(cursor, nullptr) << name;
            EXPECT_NE(cursor, LoadCursor(nullptr, IDC_CROSS)) << name;
            continue;
        }
        // "bitmap-<number>.png": the program's picture of that number.
        ASSERT_EQ(name.rfind("bitmap-", 0), 0u) << name;
        const unsigned id = unsigned(std::stoul(name.substr(7)));
        QImage file(QString::fromStdString(committed.string()));
        file = file.convertToFormat(QImage::Format_ARGB32);
        const QImage loaded = ProgramPicture(id).convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(loaded.size(), file.size()) << name;
        for (int y = 0; y < file.height(); ++y)
            for (int x = 0; x < file.width(); ++x)
                if (qAlpha(file.pixel(x, y)) >= 0x80)
                    ASSERT_EQ(loaded.pixel(x, y) & 0xFFFFFF, file.pixel(x, y) & 0xFFFFFF) << name << " " << x << "," << y;
                else
                    ASSERT_LT(qAlpha(loaded.pixel(x, y)), 0x80) << name << " " << x << "," << y;
    }
    EXPECT_EQ(pictures, 65);
}
