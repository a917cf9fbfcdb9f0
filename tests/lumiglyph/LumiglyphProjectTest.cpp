// Lumiglyph files as projects: opened through the registered converter, one
// item per size, saved again through the safe-replace writer.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "bmpfont/CBmpFont.h"
#include "bmpfont/CFontDimensions.h"
#include "bmpfont/CGlyph.h"
#include "core/CStorageManager.h"
#include "fontdoc/CFamilyDocument.h"
#include "fontdoc/CFamilyFileServices.h"
#include "fontdoc/CFontHandler.h"
#include "fontdoc/CFontHandlersTable.h"
#include "fontdoc/CProjectStorage.h"
#include "formats/FormatRegistration.h"
#include "lumiglyph/CLMGConverter.h"
#include "lumiglyph/LumiglyphFile.h"
#include "pixmap/CPixMap.h"

namespace fs = std::filesystem;

namespace {

std::unique_ptr<CBmpFont> SquaresFont(int16_t ppm)
{
    auto font = std::make_unique<CBmpFont>();
    font->SetDepth(32);
    font->SetDefaultColorTable();
    font->GetDimensions().SetResolution(72, 72);
    font->GetDimensions().SetPixelSize(ppm, 0);
    for (int i = 0; i < 3; ++i) {
        const int w = ppm / 2 + i;
        CPixMap pix;
        pix.Init(PixRect{0, -w, w, 0}, 32, 0, nullptr, nullptr, false);
        for (int y = 0; y < w; ++y)
            for (int x = 0; x < w; ++x)
                pix.SetPixel(x, y - w, RGBAColor::Make(255 - 9 * x, 40 * i, 7 * y, 200));
        auto* g = new CGlyph(static_cast<uint16_t>(32));
        g->SetBitmap(pix);
        const char name[2] = {static_cast<char>('a' + i), 0};
        g->SetName(name);
        g->AddUnicode(static_cast<uint32_t>('a' + i));
        g->SetAdvance(*font, w + 1);
        font->AppendGlyph(g);
    }
    font->GetGlyphs().SetKerning(0, 1, -1);
    return font;
}

class LumiglyphProject : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterFontConverters(mManager, new CLMGConverter);
        CFontHandler::SetFontManager(&mManager);
        InstallFamilyFileServices();
        mDir = fs::temp_directory_path() / ("pm_lmgproject_" + std::to_string(::getpid()));
        fs::remove_all(mDir);
        fs::create_directories(mDir);
    }
    void TearDown() override
    {
        mTable.reset();
        SetFamilyServices(nullptr);
        CFontHandler::SetFontManager(nullptr);
        std::error_code ec;
        fs::permissions(mDir, fs::perms::owner_all, ec);
        fs::remove_all(mDir);
    }
    fs::path WriteFile(const std::string& name, const std::vector<const CBmpFont*>& fonts)
    {
        SLumiglyphHeader h;
        h.family = "Squares";
        h.fullName = "Squares Regular";
        const auto bytes = WriteLumiglyph(fonts, h);
        const fs::path p = mDir / name;
        std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return p;
    }
    CFamilyDocument* Open(const fs::path& path)
    {
        CDocumentStorage* c = mManager.FindStorage(kTypeLMG, kCanRead);
        return c ? dynamic_cast<CFamilyDocument*>(c->OpenFile(mManager, path)) : nullptr;
    }
    static std::vector<CFontHandler*> Items(const CProjectStorage& storage)
    {
        std::vector<CFontHandler*> out;
        for (int32_t f = 1; f <= storage.GetCount(); ++f)
            for (int32_t s = 1; s <= storage.GetFamily(f)->GetCount(); ++s)
                for (int32_t i = 1; i <= storage.GetStyle(f, s)->GetCount(); ++i)
                    out.push_back(storage.GetStyle(f, s)->GetFontHandler(i));
        return out;
    }
    static std::string Bytes(const fs::path& p)
    {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    CStorageManager mManager;
    std::unique_ptr<CFontHandlersTable> mTable = std::make_unique<CFontHandlersTable>();
    fs::path mDir;
};

TEST_F(LumiglyphProject, OpensOneItemPerSizeAndSavesTheSameFileAgain)
{
    auto large = SquaresFont(20), small = SquaresFont(10);
    const fs::path source = WriteFile("squares.lmg", {large.get(), small.get()});
    ASSERT_TRUE(mManager.FindStorage(kTypeLMG, kCanRead)->RecognizeFile(source));

    CFamilyDocument* doc = Open(source);
    ASSERT_TRUE(doc);
    std::vector<CFontHandler*> items = Items(doc->GetStorage());
    ASSERT_EQ(items.size(), 2u);
    // Ascending sizes: the 10-pixel font first.
    ASSERT_TRUE(items[0]->Load(false));
    ASSERT_TRUE(items[1]->Load(false));
    EXPECT_EQ(items[0]->GetLoadedFont()->GetDimensions().GetPixelSize(false), 10);
    EXPECT_EQ(items[1]->GetLoadedFont()->GetDimensions().GetPixelSize(false), 20);
    EXPECT_EQ(items[0]->GetTypeCode(), kTypeLMG);
    EXPECT_EQ(items[0]->GetDepth(), 32);
    EXPECT_EQ(items[1]->GetLoadedFont()->GetKerning(0, 1), -1);

    const fs::path out = mDir / "again.lmg";
    ASSERT_TRUE(doc->StoreAs(out, kTypeLMG, false));
    CFamilyDocument* back = Open(out);
    ASSERT_TRUE(back);
    std::vector<CFontHandler*> again = Items(back->GetStorage());
    ASSERT_EQ(again.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        ASSERT_TRUE(again[i]->Load(false));
        const CBmpFont& a = *again[i]->GetLoadedFont();
        const CBmpFont& b = i == 0 ? *small : *large;
        ASSERT_EQ(a.GetGlyphCount(), b.GetGlyphCount());
        for (int32_t g = 0; g < a.GetGlyphCount(); ++g) {
            ASSERT_EQ(a.GetGlyph(g)->GetBitmapSize(), b.GetGlyph(g)->GetBitmapSize());
            EXPECT_EQ(0, std::memcmp(a.GetGlyph(g)->GetBitmap(), b.GetGlyph(g)->GetBitmap(), a.GetGlyph(g)->GetBitmapSize()));
            EXPECT_EQ(a.GetGlyph(g)->GetName(), b.GetGlyph(g)->GetName());
        }
    }
    // Saved once more, the file does not change.
    const fs::path third = mDir / "third.lmg";
    ASSERT_TRUE(back->StoreAs(third, kTypeLMG, false));
    EXPECT_EQ(Bytes(third), Bytes(out));
    EXPECT_EQ(::system(("xmllint --noout '" + third.string() + "'").c_str()), 0);
    delete back;
    delete doc;
}

TEST_F(LumiglyphProject, ADamagedFileGivesNoProject)
{
    const fs::path bad = mDir / "bad.lmg";
    std::ofstream(bad) << "<?xml version=\"1.0\" ?>\r\n<LmG version=\"1.0\"><header><upm type=\"int\">1x</upm></header>";
    EXPECT_EQ(Open(bad), nullptr);
}

TEST_F(LumiglyphProject, TheProjectVersionAndTextsTravelWithTheFile)
{
    auto font = SquaresFont(12);
    CFamilyDocument* doc = Open(WriteFile("version.lmg", {font.get()}));
    ASSERT_TRUE(doc);
    CProjectStorage& storage = doc->GetStorage();
    storage.longVersion = "Version 3.1 beta";
    storage.version = "3.1b";
    storage.versMajor = 3, storage.versMinor = 1, storage.versFix = 4;
    storage.versStage = 3, storage.versBuild = 9;
    const fs::path out = mDir / "version-again.lmg";
    ASSERT_TRUE(doc->StoreAs(out, kTypeLMG, false));
    const std::string text = Bytes(out);
    EXPECT_NE(text.find("<ver_stage type=\"string\">b</ver_stage>"), std::string::npos) << text.substr(0, 800);
    CFamilyDocument* back = Open(out);
    ASSERT_TRUE(back);
    const CProjectStorage& read = back->GetStorage();
    EXPECT_EQ(read.longVersion, "Version 3.1 beta");
    EXPECT_EQ(read.version, "3.1b");
    EXPECT_EQ(read.versMajor, 3);
    EXPECT_EQ(read.versMinor, 1);
    EXPECT_EQ(read.versFix, 4);
    EXPECT_EQ(read.versStage, 3);
    EXPECT_EQ(read.versBuild, 9);
    std::vector<CFontHandler*> items = Items(read);
    ASSERT_EQ(items.size(), 1u);
    ASSERT_TRUE(items[0]->Load(false));
    EXPECT_EQ(items[0]->GetLoadedFont()->GetStyle().VERSION, "Version 3.1 beta");
    delete back;
    delete doc;
}

// Pictures beside the file: their names, their boxes grown by the extra
// space, pngcheck on each, and the same pixels after reading them back.
TEST_F(LumiglyphProject, PicturesBesideTheFileAreNamedCroppedAndReadBack)
{
    struct Restore
    {
        SLumiglyphOptions old = GetLumiglyphOptions();
        ~Restore() { SetLumiglyphOptions(old); }
    } restore;
    const struct
    {
        int32_t bbx, extra;
        int32_t grow;  // margin at 20 pixels on the left and top; one more right and bottom when odd
        bool odd;
    } cases[] = {{2, 50, 5, false}, {2, 25, 2, true}, {2, 0, 0, false}, {1, 0, 0, false}, {1, 3, 0, false}};
    for (const auto& c : cases) {
        SLumiglyphOptions o;
        o.embedded = 2;
        o.bbx = c.bbx;
        o.extraSpace = c.extra;
        SetLumiglyphOptions(o);
        auto font = SquaresFont(20);
        const fs::path folder = mDir / ("beside" + std::to_string(c.bbx) + "_" + std::to_string(c.extra));
        fs::create_directories(folder);
        const fs::path source = WriteFile("beside" + std::to_string(c.bbx) + "_" + std::to_string(c.extra) + "/Sq.lmg",
                                          {font.get()});
        CFamilyDocument* doc = Open(source);
        ASSERT_TRUE(doc);
        const fs::path out = folder / "Squares.lmg";
        ASSERT_TRUE(doc->StoreAs(out, kTypeLMG, false))
            << static_cast<CLMGConverter*>(mManager.FindStorage(kTypeLMG, kCanWrite))->GetLastError();
        const std::string text = Bytes(out);
        EXPECT_EQ(text.find("Content-Type"), std::string::npos);
        EXPECT_EQ(::system(("xmllint --noout '" + out.string() + "'").c_str()), 0);
        // Three glyphs: one digit; the glyph's file name after the index.
        for (int i = 0; i < 3; ++i) {
            const std::string name = "Squares-Imgs/" + std::to_string(i) + "-" + std::string(1, char('a' + i)) + ".png";
            EXPECT_NE(text.find("system=\"" + name + "\""), std::string::npos) << name;
            const fs::path png = folder / name;
            ASSERT_TRUE(fs::exists(png)) << png;
            EXPECT_EQ(::system(("pngcheck -q '" + png.string() + "'").c_str()), 0) << png;
        }
        // The font's box is 0..12 wide and 12 high above the baseline.
        const SGlyphRect box = c.bbx == 2 ? font->GetBoundsRect() : font->GetGlyph(0)->GetBoundsRect();
        const int32_t g = c.grow, o1 = c.odd ? 1 : 0;
        const std::string bbox = "<bbox x=\"" + std::to_string(box.left - g) + "\" y=\"" +
                                 std::to_string(-(box.bottom + g + o1)) + "\" width=\"" +
                                 std::to_string(box.right - box.left + 2 * g + o1) + "\" height=\"" +
                                 std::to_string(box.bottom - box.top + 2 * g + o1) + "\"";
        EXPECT_NE(text.find(bbox), std::string::npos) << bbox << "\n" << text.substr(text.find("<glyphs>"), 600);

        CFamilyDocument* back = Open(out);
        ASSERT_TRUE(back);
        std::vector<CFontHandler*> items = Items(back->GetStorage());
        ASSERT_EQ(items.size(), 1u);
        ASSERT_TRUE(items[0]->Load(false));
        const CBmpFont& read = *items[0]->GetLoadedFont();
        ASSERT_EQ(read.GetGlyphCount(), font->GetGlyphCount());
        for (int32_t i = 0; i < read.GetGlyphCount(); ++i) {
            const CGlyph& a = *read.GetGlyph(i);
            const CGlyph& b = *font->GetGlyph(i);
            ASSERT_EQ(a.GetBitmapSize(), b.GetBitmapSize()) << i;
            EXPECT_EQ(a.GetXOffset(), b.GetXOffset());
            EXPECT_EQ(a.GetYOffset(), b.GetYOffset());
            EXPECT_EQ(0, std::memcmp(a.GetBitmap(), b.GetBitmap(), a.GetBitmapSize())) << i;
        }
        delete back;
        delete doc;
    }
}

TEST_F(LumiglyphProject, AMissingPictureFileIsReportedAndItsGlyphHasNoBitmap)
{
    struct Restore
    {
        SLumiglyphOptions old = GetLumiglyphOptions();
        ~Restore() { SetLumiglyphOptions(old); }
    } restore;
    auto font = SquaresFont(12);
    SLumiglyphOptions o;
    o.embedded = 2;
    SetLumiglyphOptions(o);
    std::vector<SLumiglyphPictureFile> files;
    const auto bytes = WriteLumiglyph({font.get()}, SLumiglyphHeader(), o, "Sq", &files);
    ASSERT_EQ(files.size(), 3u);
    EXPECT_EQ(files[1].path, "Sq-Imgs/1-b.png");
    // Only the first two pictures are there.
    for (size_t i = 0; i < 2; ++i) {
        fs::create_directories(mDir / "Sq-Imgs");
        std::ofstream(mDir / files[i].path, std::ios::binary)
            .write(reinterpret_cast<const char*>(files[i].png.data()), std::streamsize(files[i].png.size()));
    }
    SLumiglyphHeader h;
    std::vector<std::unique_ptr<CBmpFont>> fonts;
    std::string error;
    std::vector<std::string> warnings;
    ASSERT_TRUE(ReadLumiglyph(bytes.data(), bytes.size(), h, fonts, error, &mDir, &warnings)) << error;
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("Cannot find or load Lumiglyph image file '"), std::string::npos);
    EXPECT_NE(warnings[0].find("2-c.png"), std::string::npos);
    ASSERT_EQ(fonts.size(), 1u);
    EXPECT_TRUE(fonts[0]->GetGlyph(0)->HasBitmap());
    EXPECT_FALSE(fonts[0]->GetGlyph(2)->HasBitmap());
}

} // namespace
