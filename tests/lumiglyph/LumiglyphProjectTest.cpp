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
#include "fontdoc/CFontDocServices.h"
#include "fontdoc/CFontHandler.h"
#include "fontdoc/CFontHandlersTable.h"
#include "fontdoc/CProjectStorage.h"
#include "fontdoc/SProjectPosition.h"
#include "formats/FormatRegistration.h"
#include "lumiglyph/CLMGConverter.h"
#include "lumiglyph/LumiglyphFile.h"
#include "pixmap/CPixMap.h"

namespace fs = std::filesystem;

namespace {

// Three squares named a, b and c with sides ppm / 2 + i, standing on the baseline: at 20 pixels
// they are 10, 11 and 12 wide, and their rows run from -w to -1.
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
        // The opacity falls by 9 for each column and stays above 0 up to column 28, so at the
        // sizes used here no edge is transparent and trimming cannot change the box. The other
        // channels vary with the glyph and the row, which makes swapped glyphs or rows visible.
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
    // One pair, a before b, so that a test can see kerning pass through the file.
    font->GetGlyphs().SetKerning(0, 1, -1);
    return font;
}

// Gives each test its own storage manager with the Lumiglyph converter registered, and an empty
// folder for its files. The font manager and the family services are program-wide settings, so
// SetUp installs them and TearDown takes them out again.
class LumiglyphProject : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterFontConverters(mManager, new CLMGConverter);
        CFontHandler::SetFontManager(&mManager);
        InstallFamilyFileServices();
        // The process id keeps test processes running at the same time out of each other's folder.
        // A folder left behind by an earlier process with the same id is removed first.
        mDir = fs::temp_directory_path() / ("pm_lmgproject_" + std::to_string(::getpid()));
        fs::remove_all(mDir);
        fs::create_directories(mDir);
    }
    void TearDown() override
    {
        // The handler table is destroyed while the family services and the font manager are still
        // set. The pointer to mManager has to be cleared here, because the manager dies with the
        // fixture.
        mTable.reset();
        SetFamilyServices(nullptr);
        CFontHandler::SetFontManager(nullptr);
        std::error_code ec;
        // Restores the owner's rights so that the folder can be removed; the error code form keeps
        // a failure here from throwing.
        fs::permissions(mDir, fs::perms::owner_all, ec);
        fs::remove_all(mDir);
    }
    // Writes the fonts as one file under the family Squares, style Squares Regular, the names that
    // the check text of the last test repeats. The name may contain a folder, which must exist by
    // then.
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
    // Goes through the registered converter as the program would. The result is null when no
    // converter reads the type, when the file cannot be opened as a project, or when the document
    // is of another class. The tests delete the document themselves.
    CFamilyDocument* Open(const fs::path& path)
    {
        CDocumentStorage* c = mManager.FindStorage(kTypeLMG, kCanRead);
        return c ? dynamic_cast<CFamilyDocument*>(c->OpenFile(mManager, path)) : nullptr;
    }
    // Flattens the project into one list, by family, then style, then item. All three levels count
    // from 1, while the returned vector counts from 0.
    static std::vector<CFontHandler*> Items(const CProjectStorage& storage)
    {
        std::vector<CFontHandler*> out;
        for (int32_t f = 1; f <= storage.GetCount(); ++f)
            for (int32_t s = 1; s <= storage.GetFamily(f)->GetCount(); ++s)
                for (int32_t i = 1; i <= storage.GetStyle(f, s)->GetCount(); ++i)
                    out.push_back(storage.GetStyle(f, s)->GetFontHandler(i));
        return out;
    }
    // Read in binary mode, so that a comparison of two files also covers their line ends. A file
    // that cannot be opened gives an empty string.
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
    // The larger font is passed first on purpose, so the ascending order checked below must come
    // from sorting and not from the order of the input.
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
    // Saves from the project that was opened, not from the fonts in memory, so reading and writing
    // are both part of the comparison that follows.
    ASSERT_TRUE(doc->StoreAs(out, kTypeLMG, false));
    CFamilyDocument* back = Open(out);
    ASSERT_TRUE(back);
    std::vector<CFontHandler*> again = Items(back->GetStorage());
    ASSERT_EQ(again.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        ASSERT_TRUE(again[i]->Load(false));
        const CBmpFont& a = *again[i]->GetLoadedFont();
        // The second reading is compared with the fonts made at the start, not with the first
        // reading, so a loss that happens the same way each time is still found.
        const CBmpFont& b = i == 0 ? *small : *large;
        ASSERT_EQ(a.GetGlyphCount(), b.GetGlyphCount());
        for (int32_t g = 0; g < a.GetGlyphCount(); ++g) {
            // Must stop the test on a difference, since memcmp below would read past the end of
            // the shorter bitmap.
            ASSERT_EQ(a.GetGlyph(g)->GetBitmapSize(), b.GetGlyph(g)->GetBitmapSize());
            EXPECT_EQ(0, std::memcmp(a.GetGlyph(g)->GetBitmap(), b.GetGlyph(g)->GetBitmap(), a.GetGlyph(g)->GetBitmapSize()));
            EXPECT_EQ(a.GetGlyph(g)->GetName(), b.GetGlyph(g)->GetName());
        }
    }
    // Saved once more, the file does not change.
    const fs::path third = mDir / "third.lmg";
    ASSERT_TRUE(back->StoreAs(third, kTypeLMG, false));
    // The first saved file and the one made from it have to match byte for byte, so nothing in the
    // output may depend on the time or on the path it is saved to.
    EXPECT_EQ(Bytes(third), Bytes(out));
    // Needs the xmllint tool on the path. It returns 0 for well-formed XML, and the quotes keep a
    // folder name with spaces in one piece.
    EXPECT_EQ(::system(("xmllint --noout '" + third.string() + "'").c_str()), 0);
    delete back;
    delete doc;
}

TEST_F(LumiglyphProject, ADamagedFileGivesNoProject)
{
    const fs::path bad = mDir / "bad.lmg";
    // The units per em are declared as an integer but hold "1x", and the root element is not
    // closed.
    std::ofstream(bad) << "<?xml version=\"1.0\" ?>\r\n<LmG version=\"1.0\"><header><upm type=\"int\">1x</upm></header>";
    EXPECT_EQ(Open(bad), nullptr);
}

TEST_F(LumiglyphProject, TheProjectVersionAndTextsTravelWithTheFile)
{
    auto font = SquaresFont(12);
    CFamilyDocument* doc = Open(WriteFile("version.lmg", {font.get()}));
    ASSERT_TRUE(doc);
    CProjectStorage& storage = doc->GetStorage();
    // The long text, the short text and the numbers are set to values that do not follow from each
    // other: the texts say 3.1 while the last number is 4. A reader that worked out one from
    // another would be caught.
    storage.longVersion = "Version 3.1 beta";
    storage.version = "3.1b";
    storage.versMajor = 3, storage.versMinor = 1, storage.versFix = 4;
    storage.versStage = 3, storage.versBuild = 9;
    const fs::path out = mDir / "version-again.lmg";
    ASSERT_TRUE(doc->StoreAs(out, kTypeLMG, false));
    const std::string text = Bytes(out);
    // The stage is kept as a number in the project but as a letter in the file: 3 is written as b
    // and has to come back as 3.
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
    // The long version text also reaches the style record of the font, not just the project.
    EXPECT_EQ(items[0]->GetLoadedFont()->GetStyle().VERSION, "Version 3.1 beta");
    delete back;
    delete doc;
}

// Pictures beside the file: their names, their boxes grown by the extra
// space, pngcheck on each, and the same pixels after reading them back.
TEST_F(LumiglyphProject, PicturesBesideTheFileAreNamedCroppedAndReadBack)
{
    // The options are program-wide, so they are taken when this object is made, before the first
    // change, and put back by its destructor, also when an ASSERT leaves the test early.
    struct Restore
    {
        SLumiglyphOptions old = GetLumiglyphOptions();
        ~Restore() { SetLumiglyphOptions(old); }
    } restore;
    // The margin follows from the extra space as a percentage of the 20-pixel size. 50 gives 10
    // pixels, 5 on each side; 25 gives 5, split into 2 on the left and top and 3 on the right and
    // bottom, which is the odd case. With bbx 1 and 3 the table expects no margin.
    const struct
    {
        int32_t bbx, extra;
        int32_t grow;  // margin at 20 pixels on the left and top; one more right and bottom when odd
        bool odd;
    } cases[] = {{2, 50, 5, false}, {2, 25, 2, true}, {2, 0, 0, false}, {1, 0, 0, false}, {1, 3, 0, false}};
    for (const auto& c : cases) {
        SLumiglyphOptions o;
        // With the value 2 the saved file names its pictures by path and the PNG files are put in
        // a folder beside it.
        o.embedded = 2;
        o.bbx = c.bbx;
        o.extraSpace = c.extra;
        SetLumiglyphOptions(o);
        auto font = SquaresFont(20);
        const fs::path folder = mDir / ("beside" + std::to_string(c.bbx) + "_" + std::to_string(c.extra));
        fs::create_directories(folder);
        // The source is Sq.lmg and the saved file Squares.lmg, so the expected folder Squares-Imgs
        // shows that the pictures are named after the file being saved.
        const fs::path source = WriteFile("beside" + std::to_string(c.bbx) + "_" + std::to_string(c.extra) + "/Sq.lmg",
                                          {font.get()});
        CFamilyDocument* doc = Open(source);
        ASSERT_TRUE(doc);
        const fs::path out = folder / "Squares.lmg";
        ASSERT_TRUE(doc->StoreAs(out, kTypeLMG, false))
            << static_cast<CLMGConverter*>(mManager.FindStorage(kTypeLMG, kCanWrite))->GetLastError();
        const std::string text = Bytes(out);
        // Content-Type belongs to the MIME text of an embedded picture, so finding it would mean
        // that pictures were still stored inside the file.
        EXPECT_EQ(text.find("Content-Type"), std::string::npos);
        EXPECT_EQ(::system(("xmllint --noout '" + out.string() + "'").c_str()), 0);
        // Three glyphs: one digit; the glyph's file name after the index.
        for (int i = 0; i < 3; ++i) {
            // For the three glyphs this gives 0-a.png, 1-b.png and 2-c.png. The same relative path
            // must stand in the file and exist on disk.
            const std::string name = "Squares-Imgs/" + std::to_string(i) + "-" + std::string(1, char('a' + i)) + ".png";
            EXPECT_NE(text.find("system=\"" + name + "\""), std::string::npos) << name;
            const fs::path png = folder / name;
            ASSERT_TRUE(fs::exists(png)) << png;
            EXPECT_EQ(::system(("pngcheck -q '" + png.string() + "'").c_str()), 0) << png;
        }
        // The font's box is 0..12 wide and 12 high above the baseline.
        const SGlyphRect box = c.bbx == 2 ? font->GetBoundsRect() : font->GetGlyph(0)->GetBoundsRect();
        const int32_t g = c.grow, o1 = c.odd ? 1 : 0;
        // The bbox counts y upwards from the baseline, so it is the negated lower edge, including
        // the margin. For an extra space of 25 the font box 12 x 12 becomes x -2, y -3, width 12 +
        // 4 + 1 = 17 and height 17.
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
            // The margin and the shared font box must be gone after reading: size, offsets and
            // bytes are those of the original glyph, whatever box the picture was saved with.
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
    // This form of WriteLumiglyph hands the pictures back in a list instead of storing them, which
    // lets the test decide which of them exist on disk.
    std::vector<SLumiglyphPictureFile> files;
    const auto bytes = WriteLumiglyph({font.get()}, SLumiglyphHeader(), o, "Sq", &files);
    ASSERT_EQ(files.size(), 3u);
    // The folder name comes from the "Sq" passed in, and the path is relative to the folder of the
    // document.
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
    // The folder passed in is where the relative picture paths are looked up. A picture that is
    // not there adds a warning, while the reading as a whole still succeeds.
    ASSERT_TRUE(ReadLumiglyph(bytes.data(), bytes.size(), h, fonts, error, &mDir, &warnings)) << error;
    // Exactly one warning, so the two pictures that do exist must not cause any.
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("Cannot find or load Lumiglyph image file '"), std::string::npos);
    EXPECT_NE(warnings[0].find("2-c.png"), std::string::npos);
    ASSERT_EQ(fonts.size(), 1u);
    EXPECT_TRUE(fonts[0]->GetGlyph(0)->HasBitmap());
    EXPECT_FALSE(fonts[0]->GetGlyph(2)->HasBitmap());
}

// Picture references that leave the document's folder are refused by
// reason; the others name a file inside it.
TEST_F(LumiglyphProject, PictureReferencesStayInsideTheDocumentsFolder)
{
    const fs::path folder = mDir / "doc";
    fs::create_directories(folder / "sub");
    std::ofstream(mDir / "outside.png") << "outside";
    std::ofstream(folder / "inside.png") << "inside";
    std::ofstream(folder / "sub" / "deep.png") << "deep";
    // Three links: one to a file outside the folder, one to a file inside it, and a folder link to
    // the parent. The target of the inner link is relative to the place of the link itself.
    fs::create_symlink(mDir / "outside.png", folder / "link.png");
    fs::create_symlink("sub/deep.png", folder / "inner-link.png");
    fs::create_symlink(mDir, folder / "up");
    // Percent codes are decoded before the check, so "sub%2Fdeep.png" finds its file and
    // "%2e%2e/outside.png" is refused like its plain form. "./sub/../inside.png" is refused
    // although it would end inside the folder, and so is "sub\deep.png" for its backslash.
    // Absolute paths, file URLs, drive letters, a query and an empty reference are refused as
    // well.
    const struct
    {
        const char* reference;
        const char* inside; // the file it names, or null when refused
    } cases[] = {
        {"inside.png", "inside.png"},
        {"./sub/../inside.png", nullptr},
        {"sub/deep.png", "sub/deep.png"},
        {"sub%2Fdeep.png", "sub/deep.png"},
        {"inner-link.png", "sub/deep.png"},
        {"../outside.png", nullptr},
        {"sub/../../outside.png", nullptr},
        {"%2e%2e/outside.png", nullptr},
        {"%2E%2E%2Foutside.png", nullptr},
        {"..\\outside.png", nullptr},
        {"sub\\deep.png", nullptr},
        {"/etc/hostname", nullptr},
        {"%2Fetc/hostname", nullptr},
        {"\\etc\\hostname", nullptr},
        {"file:///etc/hostname", nullptr},
        {"file:../outside.png", nullptr},
        {"FILE://localhost/etc/hostname", nullptr},
        {"//server/share/x.png", nullptr},
        {"C:\\x.png", nullptr},
        {"link.png", nullptr},
        {"up/outside.png", nullptr},
        {"inside.png?x", nullptr},
        {"", nullptr},
    };
    for (const auto& c : cases) {
        const SLgPictureReference r = ResolvePictureReference(folder, c.reference);
        if (c.inside) {
            EXPECT_TRUE(r.refusal.empty()) << c.reference << ": " << r.refusal;
            // The path returned has its links resolved, which is why inner-link.png is expected as
            // sub/deep.png and not under its own name.
            EXPECT_EQ(r.path, fs::canonical(folder / c.inside)) << c.reference;
        } else {
            // A refusal is told by its text, so each refused reference must carry a reason.
            EXPECT_FALSE(r.refusal.empty()) << c.reference << " gave " << r.path;
        }
    }
}

// A file naming "../outside.png", "/etc/hostname" and a link out of its
// folder opens, by its bare file name, with those pictures refused (each
// with a message) and the rest of the font intact; the picture inside the
// folder is found beside the file, not beside the current folder's parent.
TEST_F(LumiglyphProject, PicturesOutsideTheFolderAreRefusedAndTheRestOpens)
{
    // The working folder is saved along with the options. It has to be put back before TearDown,
    // which removes the folder the test moves into; locals are destroyed before TearDown runs.
    struct Restore
    {
        SLumiglyphOptions old = GetLumiglyphOptions();
        fs::path cwd = fs::current_path();
        ~Restore()
        {
            SetLumiglyphOptions(old);
            fs::current_path(cwd);
        }
    } restore;
    auto font = SquaresFont(12);
    SLumiglyphOptions o;
    o.embedded = 2;
    std::vector<SLumiglyphPictureFile> files;
    const auto bytes = WriteLumiglyph({font.get()}, SLumiglyphHeader(), o, "Sq", &files);
    ASSERT_EQ(files.size(), 3u);
    const fs::path folder = mDir / "doc";
    fs::create_directories(folder / "Sq-Imgs");
    // The first picture alone is stored where the document expects it, so the first glyph is the
    // one that should keep its bitmap.
    std::ofstream(folder / files[0].path, std::ios::binary)
        .write(reinterpret_cast<const char*>(files[0].png.data()), std::streamsize(files[0].png.size()));
    // Real pictures outside: read, they would give the glyphs bitmaps.
    for (const auto* name : {"outside.png", "secret.png"})
        std::ofstream(mDir / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(files[1].png.data()), std::streamsize(files[1].png.size()));
    fs::create_symlink(mDir / "secret.png", folder / "link.png");
    std::string text(bytes.begin(), bytes.end());
    // Changes the first reference that matches. The 9 added to the length covers system=" with its
    // 8 characters and the closing quote. An ASSERT inside leaves the lambda, not the test.
    auto replace = [&](const std::string& from, const std::string& to) {
        const size_t at = text.find("system=\"" + from + "\"");
        ASSERT_NE(at, std::string::npos) << from;
        text.replace(at, from.size() + 9, "system=\"" + to + "\"");
    };
    // A fourth glyph record, a copy of the third, whose picture is the link.
    const size_t glyphsEnd = text.find("</glyphs>");
    ASSERT_NE(glyphsEnd, std::string::npos);
    // Searches backwards from the end of the glyph list, so it finds the start of the last record.
    // The copy therefore runs from there up to the closing tag.
    const size_t lastGlyph = text.rfind("<glyph ", glyphsEnd);
    std::string fourth = text.substr(lastGlyph, glyphsEnd - lastGlyph);
    const size_t id = fourth.find("id=\"c\"");
    ASSERT_NE(id, std::string::npos);
    // Both texts are 6 characters long. The new id keeps the copy from being a second record for
    // c.
    fourth.replace(id, 6, "id=\"d\"");
    text.insert(glyphsEnd, fourth);
    replace(files[1].path, "../outside.png");
    // The third and fourth records name the same picture at this point. This call changes the
    // earlier one and the next call finds the one that is left, so their order decides which glyph
    // gets which reference.
    replace(files[2].path, "/etc/hostname");
    replace(files[2].path, "link.png");
    std::ofstream(folder / "doc.lmg", std::ios::binary) << text;

    // Opening by the bare name leaves no folder in the path, so the document's folder has to be
    // worked out from the working folder.
    fs::current_path(folder);
    CFamilyDocument* doc = Open("doc.lmg");
    ASSERT_TRUE(doc);
    std::vector<CFontHandler*> items = Items(doc->GetStorage());
    ASSERT_EQ(items.size(), 1u);
    ASSERT_TRUE(items[0]->Load(false));
    const CBmpFont& read = *items[0]->GetLoadedFont();
    ASSERT_EQ(read.GetGlyphCount(), 4);
    EXPECT_TRUE(read.GetGlyph(0)->HasBitmap());
    // The refused glyphs stay in the font under their names, just without a bitmap. The fourth is
    // expected to have no Unicode, although its record is a copy of the third.
    for (int32_t i = 1; i < 4; ++i) {
        EXPECT_FALSE(read.GetGlyph(i)->HasBitmap()) << i;
        EXPECT_EQ(read.GetGlyph(i)->GetName(), std::string(1, char('a' + i)));
        EXPECT_EQ(read.GetGlyph(i)->GetUnicodeCount() > 0, i < 3) << i;
    }
    // The messages are read from the converter that opened the file, since the document itself was
    // opened without an error.
    const CDocumentStorage* converter = mManager.FindStorage(kTypeLMG, kCanRead);
    ASSERT_TRUE(converter && converter->GetErrorLog());
    const std::string log = converter->GetErrorLog()->GetText();
    // Each refused reference is reported as it is written in the file, in quotes, so that a user
    // can find it there.
    for (const char* name : {"'../outside.png'", "'/etc/hostname'", "'link.png'"})
        EXPECT_NE(log.find(name), std::string::npos) << name << " in\n" << log;
    EXPECT_NE(log.find("leads out of the document's folder"), std::string::npos) << log;
    delete doc;
}

// A project of two families saved as Lumiglyph: the check before the write
// names the fonts the file cannot hold; cancelled there, nothing is written;
// let go on, the first family's style alone is saved.
TEST_F(LumiglyphProject, SavingSeveralStylesSaysWhichFontsTheFileCannotHold)
{
    // Stands in for the console that shows the check. It stores each text and answers with goOn,
    // which starts as false and so cancels. The previous services are taken when the member is
    // initialised, before the constructor body replaces them, and come back with the destructor.
    struct Console : CFontDocServices
    {
        CFontDocServices* previous = &FontDocServices();
        Console() { SetFontDocServices(this); }
        ~Console() override { SetFontDocServices(previous); }
        bool ShowCheckConsole(const std::string& text) override
        {
            texts.push_back(text);
            return goOn;
        }
        std::vector<std::string> texts;
        bool goOn = false;
    } console;
    auto large = SquaresFont(20), small = SquaresFont(10), third = SquaresFont(14);
    CFamilyDocument* doc = Open(WriteFile("two.lmg", {large.get(), small.get()}));
    CFamilyDocument* other = Open(WriteFile("other.lmg", {third.get()}));
    ASSERT_TRUE(doc && other);
    CProjectStorage& storage = doc->GetStorage();
    SFontNamingInfo naming;
    // Builds a second family with one style in the first project and puts the 14-pixel font there,
    // so the project has two families with two fonts and one font.
    naming.FAMILY_NAME = "Other";
    SProjectPosition position;
    position.family = storage.AddFamily(naming);
    CStyleInfo style;
    style.FACE_NAME = "Other Bold";
    position.style = storage.AddStyle(position.family, style);
    storage.AddItemByReference(position, Items(other->GetStorage())[0], false);
    ASSERT_EQ(Items(storage).size(), 3u);

    const fs::path out = mDir / "styles.lmg";
    // The console answers false, so the save has to fail, and the check must come early enough
    // that not even an empty file is left.
    EXPECT_FALSE(doc->StoreAs(out, kTypeLMG, true));
    EXPECT_FALSE(fs::exists(out));
    ASSERT_EQ(console.texts.size(), 1u);
    // Families are kept in name order: "Other" comes first and is written.
    EXPECT_NE(console.texts[0].find("Not saved: Squares, Squares Regular (2 fonts)"), std::string::npos)
        << console.texts[0];
    // The same save again, now allowed to go on: it succeeds without the fonts named in the text.
    console.goOn = true;
    EXPECT_TRUE(doc->StoreAs(out, kTypeLMG, true));
    CFamilyDocument* back = Open(out);
    ASSERT_TRUE(back);
    // One item is left: the font of the family Other. The 10 and 20 pixel fonts of Squares are not
    // in the file.
    EXPECT_EQ(Items(back->GetStorage()).size(), 1u);
    delete back;
    delete other;
    delete doc;
}

} // namespace
