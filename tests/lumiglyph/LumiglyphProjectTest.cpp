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

} // namespace
