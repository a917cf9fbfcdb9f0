// Multi-font files as projects: FON sets, bitmap TrueType families, outline
// TrueType files and Palm OS databases read into project documents (handlers
// at the right locations), written back and checked by wrestool and
// fontTools; damaged files, failed saves, and fonts of multi-font files
// stored as files of their own when a native project is saved.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <set>
#include <sstream>

#include "bmpfont/CBmpFont.h"
#include "bmpfont/CFontDimensions.h"
#include "bmpfont/CGlyph.h"
#include "bmpfont/CodePageArray.h"
#include "core/CStorageManager.h"
#include "fontdoc/CFamilyDocument.h"
#include "fontdoc/CFamilyFileServices.h"
#include "fontdoc/CFontDocServices.h"
#include "fontdoc/CFontHandler.h"
#include "fontdoc/CFontHandlersTable.h"
#include "fontdoc/CProjectStorage.h"
#include "formats/CBDFConverter.h"
#include "formats/CFNTConverter.h"
#include "formats/CFONConverter.h"
#include "formats/CNFNTPalmMultiConverter.h"
#include "formats/CPQBConverter.h"
#include "formats/CProjectConverter.h"
#include "formats/CTTFConverter.h"
#include "formats/CType1Converter.h"
#include "formats/CompressedFontFile.h"
#include "formats/FormatRegistration.h"
#include "outline/bridge/COutlineFont.h"
#include "FontDocTestSupport.h"
#include "tests/common/ReferenceCounts.h"

namespace fs = std::filesystem;

namespace
{

fs::path Fixture(const std::string& name) { return fs::path(PM_TEST_DATA) / "formats" / name; }

// Bytes come back unchanged, with CR LF pairs and null bytes kept, because the tests search
// project files for whole "\r\n" lines and compare saved files byte for byte. A file that cannot
// be opened gives an empty string, not an error.
std::string ReadBytes(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The command's error output is thrown away and its exit status is not looked at, so a tool that
// is missing or fails shows up only as empty or short output. Callers that depend on a tool
// therefore test for empty text first.
std::string Capture(const std::string& cmd)
{
    std::string out;
    if (FILE* p = popen((cmd + " 2>/dev/null").c_str(), "r"))
    {
        char buffer[512];
        while (fgets(buffer, sizeof buffer, p))
            out += buffer;
        pclose(p);
    }
    return out;
}

// The shell behind std::system looks the name up with its own command -v, so nothing is run. Exit
// status 0 means the name was found on the PATH.
bool HaveTool(const std::string& name) { return std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0; }

// A glyph as its ink pixels (x right, y up from the baseline) and advance.
struct SInk
{
    // A set makes the comparison independent of the order in which the points are delivered.
    std::set<std::pair<int, int>> pixels;
    int advance = 0;
    // Memberwise comparison: two glyphs are equal only when ink and advance both match, so a
    // shifted glyph or a changed width is a difference too.
    bool operator==(const SInk&) const = default;
};

// Glyphs are looked up by Unicode value and not by index, so fonts that order their glyphs
// differently can still be compared.
SInk InkOfCode(const CBmpFont& font, uint16_t unicode)
{
    SInk ink;
    const GlyphIndexEx at = font.FindByUnicode(unicode);
    // A negative index means the font has no such character. The result is then the default SInk,
    // with no pixels and advance 0.
    if (at.glyph < 0)
        return ink;
    const CGlyph& g = *font.GetGlyph(at.glyph);
    ink.advance = g.GetAdvance();
    ink.pixels = GlyphInkPoints(g);
    return ink;
}

// Compares four sample characters, A, g, 0 and ~, by ink and advance. It does not compare glyph
// counts or names; tests that care about those check them separately.
void ExpectSameFont(const CBmpFont& a, const CBmpFont& b, const std::string& what)
{
    for (uint16_t code : {0x41, 0x67, 0x30, 0x7E})
    {
        EXPECT_EQ(InkOfCode(a, code), InkOfCode(b, code)) << what << " U+" << code;
        // Two fonts that both lack a character would compare equal as empty ink. This check makes
        // sure that something was really compared.
        EXPECT_FALSE(InkOfCode(a, code).pixels.empty()) << what << " U+" << code;
    }
}

// Every handler of a storage, family by family, style by style, item by item.
std::vector<CFontHandler*> Items(const CProjectStorage& storage)
{
    // The pointers belong to the storage's side, not to the vector. Since the vector is a
    // snapshot, handlers can be removed from the storage while a caller loops over it.
    std::vector<CFontHandler*> out;
    // Families, styles and items are numbered from 1, while the resulting vector counts from 0:
    // the handler at {1, 1, 2} of a storage with one style is element 1.
    for (int32_t f = 1; f <= storage.GetCount(); ++f)
        for (int32_t s = 1; s <= storage.GetFamily(f)->GetCount(); ++s)
            for (int32_t i = 1; i <= storage.GetStyle(f, s)->GetCount(); ++i)
                out.push_back(storage.GetStyle(f, s)->GetFontHandler(i));
    return out;
}

// "type/name" of the resources wrestool lists.
std::vector<std::string> WrestoolList(const fs::path& file)
{
    std::vector<std::string> out;
    // The regex iterators point into this string, so it has to stay a named variable for as long
    // as the loop runs.
    const std::string text = Capture("wrestool -l '" + file.string() + "'");
    // The optional quote is captured as group 2 and must come again after the name, so numbers and
    // quoted names both match: --type=8 --name=1 gives "8/1" and --type=7 --name='FONTDIR' gives
    // "7/FONTDIR".
    static const std::regex line("--type=(\\d+) --name=('?)([^' ]+)\\2");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), line); it != std::sregex_iterator(); ++it)
        out.push_back((*it)[1].str() + "/" + (*it)[3].str());
    return out;
}

// The strikes fontTools finds in a file, as "ppem/depth" in file order.
std::string FontToolsStrikes(const fs::path& file)
{
    // Python's print ends the line, so two strikes of 6 and 10 pixels at one bit arrive as "6/1
    // 10/1" followed by a newline, which expected strings must include. If the import or the
    // parsing fails, the result is empty.
    return Capture("/usr/bin/python3 -c \"import sys; from fontTools.ttLib import TTFont; f = TTFont(sys.argv[1]); "
                   "print(' '.join('%d/%d' % (s.bitmapSizeTable.ppemY, s.bitmapSizeTable.bitDepth) "
                   "for s in f['EBLC'].strikes))\" '" +
                   file.string() + "'");
}

// Answers the check console with "Save what is possible" and keeps its text.
class CSavePossible : public CFontDocServices
{
public:
    // The object installs itself for as long as it lives, so a test declares it just before the
    // save that should meet the console. Destruction sets the services to null and does not bring
    // back any that were installed earlier.
    CSavePossible() { SetFontDocServices(this); }
    ~CSavePossible() override { SetFontDocServices(nullptr); }
    bool ShowCheckConsole(const std::string& shown) override
    {
        // Texts are appended, so a search finds a message no matter which of several consoles
        // showed it.
        text += shown;
        ++shownCount;
        return true;
    }
    void ShowErrorConsole(const std::string& shown) override { errors += shown; }
    std::string text, errors;
    int shownCount = 0;
};

// Gives each test its own converter manager, handler table and scratch folder. Handlers and
// converters reach the manager and the family services through global settings, so SetUp installs
// these and TearDown takes them away again.
class FamilyFiles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterFontConverters(mManager);
        CFontHandler::SetFontManager(&mManager);
        InstallFamilyFileServices();
        // The process id keeps test processes that run at the same time out of each other's
        // folder. A folder left behind under the same id is removed before the new one is made.
        mDir = fs::temp_directory_path() / ("pm_familyfiles_" + std::to_string(::getpid()));
        fs::remove_all(mDir);
        fs::create_directories(mDir);
    }
    void TearDown() override
    {
        // The handler table goes first, while the family services and the manager are still
        // installed. Handlers that are destroyed with it can then still reach both.
        mTable.reset();
        SetFamilyServices(nullptr);
        CFontHandler::SetFontManager(nullptr);
        std::error_code ec;
        // Gives the owner full access to the folder again so that its contents can be deleted. The
        // error_code form keeps a failure here from throwing.
        fs::permissions(mDir, fs::perms::owner_all, ec);
        fs::remove_all(mDir);
    }

    // Returns the manager's own converter and not a fresh one, so state such as its error log
    // carries over from a save through the document to a later look by the test.
    CFamilyFileConverter& Converter(uint32_t type)
    {
        auto* c = dynamic_cast<CFamilyFileConverter*>(mManager.FindStorage(type, kCanRead));
        // The cast gives null both when no converter is registered for the type and when the one
        // found does not handle families. Throwing ends the test there instead of passing on a
        // null reference.
        if (!c)
            throw std::runtime_error("no family converter");
        return *c;
    }
    // Opens a family file as a project document (null when it fails).
    CFamilyDocument* Open(const fs::path& path, uint32_t type)
    {
        // Null also results when the opened document is not a project. A test that gets a document
        // deletes it itself, unless the document was closed on the way.
        return dynamic_cast<CFamilyDocument*>(Converter(type).OpenFile(mManager, path));
    }
    std::unique_ptr<CBmpFont> Bdf(const std::string& name)
    {
        CBDFConverter bdf;
        return std::unique_ptr<CBmpFont>(bdf.ImportPath(Fixture(name)));
    }
    // A fixture's name, or an absolute path.
    std::unique_ptr<CBmpFont> Fnt(const std::string& name)
    {
        // Absolute paths are let through for fonts that a test extracts into its scratch folder.
        // The result is null when the import returns nothing, so callers assert it where that
        // could happen.
        CFNTConverter fnt;
        const fs::path path = fs::path(name).is_absolute() ? fs::path(name) : Fixture(name);
        return std::unique_ptr<CBmpFont>(fnt.ImportPath(path));
    }

    // Being the first member, it is constructed before the manager and the handler table and
    // destroyed after them.
    StBuiltInCodePages mPages;
    CStorageManager mManager;
    // Held by pointer so that TearDown can destroy the table at a chosen moment, before the global
    // services are withdrawn.
    std::unique_ptr<CFontHandlersTable> mTable = std::make_unique<CFontHandlersTable>();
    fs::path mDir;
};

} // namespace

TEST_F(FamilyFiles, FontSetsOpenAsProjectsWithTheirResourcesAsItems)
{
    struct Case
    {
        const char* file;
        // The index in this list is the position of the font's resource in the set, which is how
        // the loop below picks the file to compare with.
        std::vector<const char*> sources; // the FNT files of the set's fonts, in order
        const char* project;              // the project name afterwards
    } cases[] = {
        {"fon/ff-5x7.fon", {"fnt/ff-5x7.fnt"}, nullptr},
        {"fon/windres-fonts.dll", {"fnt/ff-5x7.fnt", "fnt/ff-6x10.fnt"}, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.file);
        const fs::path path = Fixture(c.file);
        // Only the growth of the table is checked, so handlers that were there before do not
        // disturb the count.
        const int32_t before = mTable->GetCount();
        CFamilyDocument* doc = Open(path, kTypeFON);
        ASSERT_TRUE(doc);
        EXPECT_EQ(doc->GetFileType(), kTypeFON);
        EXPECT_FALSE(doc->IsModified());
        fs::path bound;
        ASSERT_TRUE(doc->GetProjectPath(bound));
        EXPECT_EQ(bound, path);
        const CProjectStorage& storage = doc->GetStorage();
        EXPECT_EQ(storage.CountFonts(false), static_cast<int32_t>(c.sources.size()));
        EXPECT_EQ(mTable->GetCount() - before, static_cast<int32_t>(c.sources.size()));
        std::vector<CFontHandler*> handlers = Items(storage);
        ASSERT_EQ(handlers.size(), c.sources.size());
        std::set<int32_t> resources, fontIds;
        for (CFontHandler* h : handlers)
        {
            // The font waits outside memory, at its resource's place in the file.
            EXPECT_FALSE(h->IsLoaded());
            EXPECT_TRUE(h->IsAvailable());
            EXPECT_EQ(h->GetLocation().path, path);
            EXPECT_EQ(h->GetLocation().kind, 0);
            EXPECT_EQ(h->GetTypeCode(), kTypeFON);
            resources.insert(h->GetLocation().secondaryId);
            SProjectPosition p;
            ASSERT_TRUE(storage.FindHandler(h, p));
            const CFamily* family = storage.GetFamily(p.family);
            // Font ID: the family id drawn for the resource's naming.
            fontIds.insert(h->GetLocation().fontId);
            EXPECT_NE(h->GetLocation().fontId, -1);
            EXPECT_FALSE(storage.GetItem(p)->IsEmbedded());
            ASSERT_TRUE(h->Load(false));
            // The source is picked by the handler's resource position and not by the loop's turn,
            // because storage order follows families and styles. A handler with secondary ID 1 is
            // compared with the second FNT file wherever it stands in the list.
            const std::unique_ptr<CBmpFont> direct = Fnt(c.sources[static_cast<size_t>(h->GetLocation().secondaryId)]);
            ASSERT_TRUE(direct);
            EXPECT_EQ(h->GetLoadedFont()->GetGlyphCount(), direct->GetGlyphCount());
            ExpectSameFont(*h->GetLoadedFont(), *direct, c.sources[0]);
            EXPECT_EQ(family->GetNaming().FAMILY_NAME, direct->GetNaming().FAMILY_NAME);
        }
        // Secondary IDs are the resources' positions 0..n-1.
        EXPECT_EQ(resources.size(), c.sources.size());
        // Together with the size check this pins the values down: a set of two resources must hold
        // two different positions with 1 as the largest, so 0 and 1.
        EXPECT_EQ(*resources.rbegin(), static_cast<int32_t>(c.sources.size()) - 1);
        EXPECT_EQ(fontIds.count(storage.GetFamily(1)->GetNaming().macFamilyId), 1u);
        delete doc;
    }
}

TEST_F(FamilyFiles, ProjectSavedAsFontSetReadsBackAndOutsideToolsAgree)
{
    CFamilyDocument* doc = Open(Fixture("fon/windres-fonts.dll"), kTypeFON);
    ASSERT_TRUE(doc);
    doc->GetStorage().project = "Sample";
    const fs::path out = mDir / "sample.fon";
    // The checks after this call show that the document moves to the new file: it is bound to it
    // and no longer counts as modified. The fixture itself is not written.
    ASSERT_TRUE(doc->StoreAs(out, kTypeFON, false));
    fs::path bound;
    ASSERT_TRUE(doc->GetProjectPath(bound));
    EXPECT_EQ(bound, out);
    EXPECT_FALSE(doc->IsModified());
    // Writing released the fonts; they still load.
    for (CFontHandler* h : Items(doc->GetStorage()))
        EXPECT_FALSE(h->IsLoaded());

    // A missing tool fails the test instead of skipping it, but the read-back part further down
    // still runs.
    EXPECT_TRUE(HaveTool("wrestool")) << "wrestool (icoutils) is needed";
    if (HaveTool("wrestool"))
    {
        const std::vector<std::string> listed = WrestoolList(out);
        // Windows resource type 8 is a font and type 7 a font directory. The two fonts are
        // numbered from 1, and one directory named FONTDIR covers both. Asking for a count of
        // exactly 1 also catches a resource that was written twice.
        EXPECT_EQ(std::count(listed.begin(), listed.end(), "8/1"), 1);
        EXPECT_EQ(std::count(listed.begin(), listed.end(), "8/2"), 1);
        EXPECT_EQ(std::count(listed.begin(), listed.end(), "7/FONTDIR"), 1);
        // Each FONT resource wrestool extracts is a font file of its own.
        const char* sources[] = {"fnt/ff-5x7.fnt", "fnt/ff-6x10.fnt"};
        for (int n = 1; n <= 2; ++n)
        {
            const fs::path fnt = mDir / ("extracted" + std::to_string(n) + ".fnt");
            // With --raw wrestool writes the resource's bytes as they are, so the result must
            // already be a complete FNT file that the FNT converter can read without the
            // executable around it.
            ASSERT_EQ(std::system(("wrestool -x --raw --type=8 --name=" + std::to_string(n) + " -o '" +
                                   fnt.string() + "' '" + out.string() + "' 2>/dev/null")
                                      .c_str()),
                      0);
            const std::unique_ptr<CBmpFont> extracted = Fnt(fnt.string());
            ASSERT_TRUE(extracted) << n;
            // Resource names start at 1 and the array at 0, so resource 2 is compared with the
            // 6x10 font.
            const std::unique_ptr<CBmpFont> source = Fnt(sources[n - 1]);
            ExpectSameFont(*extracted, *source, fnt.string());
        }
    }
    else
        ADD_FAILURE() << "wrestool (icoutils) is not installed";

    CFamilyDocument* back = Open(out, kTypeFON);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->GetStorage().project, "Sample");
    std::vector<CFontHandler*> a = Items(doc->GetStorage()), b = Items(back->GetStorage());
    ASSERT_EQ(a.size(), 2u);
    ASSERT_EQ(b.size(), 2u);
    for (size_t i = 0; i < 2; ++i)
    {
        ASSERT_TRUE(a[i]->Load(false) && b[i]->Load(false));
        ExpectSameFont(*a[i]->GetLoadedFont(), *b[i]->GetLoadedFont(), "font " + std::to_string(i));
    }
    delete back;
    delete doc;
}

TEST_F(FamilyFiles, BitmapTrueTypeStrikesFormOneStyleAndWriteBackToOneFile)
{
    std::unique_ptr<CBmpFont> small = Bdf("sfnt/misc4x6.bdf"), big = Bdf("sfnt/misc6x10.bdf");
    ASSERT_TRUE(small && big);
    SFontNamingInfo naming = big->GetNaming();
    naming.FAMILY_NAME = "Misc";
    CStyleInfo style = big->GetStyle();
    const fs::path source = mDir / "misc.ttf";
    // The larger font is passed first on purpose of order checking: the handlers below must still
    // come as 6 and then 10 pixels. No outline font is given, so the file carries only placeholder
    // outlines. A result of 0 means success.
    ASSERT_EQ(CTTFConverter::WriteFamilyFile(source, {big.get(), small.get()}, nullptr, naming, style), 0);

    CFamilyDocument* doc = Open(source, kTypeSfnt);
    ASSERT_TRUE(doc);
    const CProjectStorage& storage = doc->GetStorage();
    ASSERT_EQ(storage.GetCount(), 1);
    EXPECT_EQ(storage.GetFamily(1)->GetNaming().FAMILY_NAME, "Misc");
    ASSERT_EQ(storage.GetFamily(1)->GetCount(), 1);
    const CStyle* st = storage.GetStyle(1, 1);
    // The file itself is the outline font (its placeholder outlines): size
    // 0 sorts it first. The strikes follow at kinds 1 and 2 in strike order.
    ASSERT_EQ(st->GetCount(), 3);
    std::vector<CFontHandler*> handlers = Items(storage);
    // The outline font has this special kind where strikes have their number, so the two cannot be
    // mixed up when both come from the same file.
    EXPECT_EQ(handlers[0]->GetLocation().kind, 0x7FFFFFFE);
    EXPECT_EQ(handlers[0]->GetPixelSize(), 0);
    EXPECT_FALSE(st->GetItem(1)->IsEmbedded());
    EXPECT_EQ(handlers[1]->GetPixelSize(), 6);
    EXPECT_EQ(handlers[2]->GetPixelSize(), 10);
    // The loop starts at 1 to leave out the outline font. Vector positions count from 0 and style
    // items from 1, so handlers[1] is strike 1 and item 2 of the style.
    for (size_t i = 1; i < 3; ++i)
    {
        EXPECT_EQ(handlers[i]->GetLocation().kind, static_cast<int32_t>(i));
        EXPECT_EQ(handlers[i]->GetLocation().fontId, 128);
        EXPECT_EQ(handlers[i]->GetLocation().secondaryId, 128);
        EXPECT_EQ(handlers[i]->GetTypeCode(), kTypeSfnt);
        EXPECT_TRUE(st->GetItem(static_cast<int32_t>(i) + 1)->IsEmbedded());
    }
    ASSERT_TRUE(handlers[1]->Load(false) && handlers[2]->Load(false));
    ExpectSameFont(*handlers[1]->GetLoadedFont(), *small, "6 pixels");
    ExpectSameFont(*handlers[2]->GetLoadedFont(), *big, "10 pixels");

    const fs::path out = mDir / "again.ttf";
    ASSERT_TRUE(doc->StoreAs(out, kTypeSfnt, false));
    const std::string strikes = FontToolsStrikes(out);
    // Empty output means that Python, fontTools or the parsing failed. This is reported as a
    // failure, and the test goes on to read the file with the project's own code.
    if (strikes.empty())
        ADD_FAILURE() << "fontTools (python3-fonttools) cannot read the file";
    else
        EXPECT_EQ(strikes, "6/1 10/1\n");
    CFamilyDocument* back = Open(out, kTypeSfnt);
    ASSERT_TRUE(back);
    // The second file has the same layout as the first, with the outline item in front, so the
    // strikes are again elements 1 and 2.
    std::vector<CFontHandler*> again = Items(back->GetStorage());
    ASSERT_EQ(again.size(), 3u);
    ASSERT_TRUE(again[1]->Load(false) && again[2]->Load(false));
    ExpectSameFont(*again[1]->GetLoadedFont(), *small, "6 pixels again");
    ExpectSameFont(*again[2]->GetLoadedFont(), *big, "10 pixels again");
    delete back;
    delete doc;
}

TEST_F(FamilyFiles, TrueTypeWithOutlinesGivesOneOutlineItem)
{
    const fs::path dejavu = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";
    // The font comes from the system and not from the test data. GTEST_FAIL leaves the test at
    // once, so nothing below runs without the file.
    if (!fs::exists(dejavu))
        GTEST_FAIL() << "fonts-dejavu-core is not installed";
    CProjectStorage storage(dejavu, kTypeSfnt, nullptr);
    // The converter fills a storage that belongs to no document, so this part tests the reading
    // alone, without the steps of opening a project.
    ASSERT_EQ(Converter(kTypeSfnt).ReadFamily(dejavu, storage), 0);
    ASSERT_EQ(storage.CountFonts(false), 1);
    EXPECT_EQ(storage.CountFonts(true), 0);
    EXPECT_EQ(storage.GetFamily(1)->GetNaming().FAMILY_NAME, "DejaVu Sans Mono");
    CFontHandler* h = Items(storage)[0];
    EXPECT_EQ(h->GetLocation().kind, 0x7FFFFFFE);
    EXPECT_EQ(h->GetLocation().path, dejavu);
    EXPECT_EQ(h->GetTypeCode(), kTypeSfnt);
    EXPECT_EQ(h->GetPixelSize(), 0);
    EXPECT_EQ(h->GetDepth(), 0);
    EXPECT_EQ(h->FormatSizeText(), "Outline");
    EXPECT_FALSE(storage.GetItem({1, 1, 1})->IsEmbedded());
    // Stored away until needed.
    EXPECT_FALSE(h->GetOutlineFont());
    ASSERT_TRUE(h->Load(false));
    ASSERT_TRUE(h->GetOutlineFont());
    EXPECT_EQ(h->GetOutlineFont()->GetKind(), COutlineFont::kKindSfnt);
    // The handler holds the sfnt file as a whole: its byte count equals the size of the file on
    // disk.
    EXPECT_EQ(h->GetOutlineFont()->GetBytes().size(), fs::file_size(dejavu));

    // A native project lists the outline font by its file and reads it
    // again from there.
    auto* project = new CFamilyDocument(&mManager, fs::path(), kTypeProject);
    // The project lists the same handler as the storage above. It is still loaded here, so the
    // save below has a font in memory that it could have written out.
    project->GetStorage().AddFont(storage.GetFamily(1)->GetNaming(), storage.GetStyle(1, 1)->GetRecord(), h, false,
                                  true);
    const fs::path fnp = mDir / "outline.fnp";
    ASSERT_TRUE(project->StoreAs(fnp, kTypeProject, false));
    // The folder holds just the .fnp file. An outline font that already has a file of its own is
    // referred to by its path and not copied beside the project.
    EXPECT_EQ(std::distance(fs::directory_iterator(mDir), fs::directory_iterator()), 1);
    CFamilyDocument* back = Open(fnp, kTypeProject);
    ASSERT_TRUE(back);
    ASSERT_EQ(back->GetStorage().CountFonts(false), 1);
    CFontHandler* again = Items(back->GetStorage())[0];
    // Reading the project gives a handler of its own for the same path. Its unloaded state below
    // is therefore real, although h still has the font in memory.
    EXPECT_NE(again, h);
    EXPECT_EQ(again->GetLocation().path, dejavu);
    EXPECT_EQ(again->GetLocation().kind, 0x7FFFFFFE);
    EXPECT_FALSE(again->GetOutlineFont());
    ASSERT_TRUE(again->Load(false));
    ASSERT_TRUE(again->GetOutlineFont());
    EXPECT_EQ(again->GetOutlineFont()->GetBytes(), h->GetOutlineFont()->GetBytes());
    delete back;
    delete project;
}

TEST_F(FamilyFiles, PalmDatabaseOfTwoFontsRoundTripsThroughAProject)
{
    std::unique_ptr<CBmpFont> a = Fnt("fnt/ff-5x7.fnt"), b = Fnt("fnt/ff-6x10.fnt");
    ASSERT_TRUE(a && b);
    const fs::path source = mDir / "two.pdb";
    // The cast is to a reference, so a converter of another class would throw here and end the
    // test.
    auto& palm = dynamic_cast<CNFNTPalmMultiConverter&>(Converter(kTypePalmDB));
    ASSERT_EQ(palm.WriteFonts(source, "Palm Pair", {a.get(), b.get()}), 0);

    CFamilyDocument* doc = Open(source, kTypePalmDB);
    ASSERT_TRUE(doc);
    ASSERT_EQ(doc->GetStorage().GetCount(), 1);
    EXPECT_EQ(doc->GetStorage().GetFamily(1)->GetNaming().FAMILY_NAME, "Palm Pair");
    std::vector<CFontHandler*> handlers = Items(doc->GetStorage());
    ASSERT_EQ(handlers.size(), 2u);
    std::set<int32_t> records;
    for (int32_t i = 1; i <= 2; ++i)
    {
        CFontHandler* h = doc->GetStorage().GetFontHandler({1, 1, i});
        // Here the font ID tells the fonts apart, as the record's position 0 or 1, while the
        // secondary ID stays 0. In font sets it is the secondary ID that holds the position.
        EXPECT_EQ(h->GetLocation().secondaryId, 0);
        EXPECT_EQ(h->GetTypeCode(), kTypePalmDB);
        EXPECT_EQ(h->GetDepth(), 1);
        records.insert(h->GetLocation().fontId);
        EXPECT_TRUE(doc->GetStorage().GetItem({1, 1, i})->IsEmbedded());
    }
    // Record numbers are collected in a set because the order of the items inside the style is not
    // what is tested, only that both records are there.
    EXPECT_EQ(records, (std::set<int32_t>{0, 1}));
    EXPECT_EQ(doc->GetStorage().project, "Palm Pair");
    const fs::path out = mDir / "again.pdb";
    ASSERT_TRUE(doc->StoreAs(out, kTypePalmDB, false));
    CFamilyDocument* back = Open(out, kTypePalmDB);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->GetStorage().GetFamily(1)->GetNaming().FAMILY_NAME, "Palm Pair");
    std::vector<CFontHandler*> again = Items(back->GetStorage());
    ASSERT_EQ(again.size(), 2u);
    for (size_t i = 0; i < 2; ++i)
    {
        ASSERT_TRUE(again[i]->Load(false));
        // Font a was written first and so is record 0. Choosing by record number checks that the
        // order of the records survived both the opening and the second save.
        const CBmpFont& original = again[i]->GetLocation().fontId == 0 ? *a : *b;
        ExpectSameFont(*again[i]->GetLoadedFont(), original, "record " + std::to_string(i));
    }
    delete back;
    delete doc;
}

TEST_F(FamilyFiles, DamagedFilesGiveAnErrorAndAnEmptyProject)
{
    const std::string fon = ReadBytes(Fixture("fon/windres-fonts.dll"));
    std::unique_ptr<CBmpFont> a = Fnt("fnt/ff-5x7.fnt");
    const fs::path pdb = mDir / "good.pdb";
    // One font is enough, because the database is needed only as a source of valid bytes to cut.
    ASSERT_EQ(dynamic_cast<CNFNTPalmMultiConverter&>(Converter(kTypePalmDB)).WriteFonts(pdb, "P", {a.get()}), 0);
    const std::string palm = ReadBytes(pdb);
    const std::string ttf = ReadBytes(Fixture("sfnt/misc4x6-ms.ttf"));
    struct Case
    {
        const char* name;
        uint32_t type;
        std::string bytes;
    } cases[] = {
        {"empty.fon", kTypeFON, ""},
        {"text.fon", kTypeFON, "MZ this is not an executable"},
        {"cut.fon", kTypeFON, fon.substr(0, 0x50)},
        {"cut.pdb", kTypePalmDB, palm.substr(0, 60)},
        {"text.pdb", kTypePalmDB, std::string(100, 'x')},
        {"cut.ttf", kTypeSfnt, ttf.substr(0, 30)},
        {"text.ttf", kTypeSfnt, "true? no"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const fs::path path = mDir / c.name;
        // The stream is a temporary that closes at the end of this statement, so the bytes are on
        // disk before the converter reads them.
        std::ofstream(path, std::ios::binary) << c.bytes;
        const int32_t before = mTable->GetCount();
        CProjectStorage storage(path, c.type, nullptr);
        // Reading is tried twice, first straight through the converter and then by opening a
        // document. Both ways must leave the handler table at its old size, so handlers made
        // before the damage was noticed have to be gone again.
        EXPECT_NE(Converter(c.type).ReadFamily(path, storage), 0);
        EXPECT_EQ(storage.GetCount(), 0);
        EXPECT_EQ(mTable->GetCount(), before);
        EXPECT_EQ(Open(path, c.type), nullptr);
        EXPECT_EQ(mTable->GetCount(), before);
    }
}

TEST_F(FamilyFiles, AFailedSaveKeepsTheOldFileAndBinding)
{
    CFamilyDocument* doc = Open(Fixture("fon/windres-fonts.dll"), kTypeFON);
    ASSERT_TRUE(doc);
    const fs::path saved = mDir / "kept.fon";
    ASSERT_TRUE(doc->StoreAs(saved, kTypeFON, false));
    const std::string old = ReadBytes(saved);
    doc->GetStorage().project = "Changed";
    doc->MarkChanged(true);
    ASSERT_TRUE(doc->IsModified());

    // Folders that cannot take the file: a missing one and, unless we are
    // root, a read-only one.
    std::vector<fs::path> targets = {mDir / "missing" / "new.fon"};
    const fs::path locked = mDir / "locked";
    fs::create_directories(locked);
    if (::geteuid() != 0)
    {
        fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
        targets.push_back(locked / "new.fon");
    }
    for (const fs::path& target : targets)
    {
        SCOPED_TRACE(target.string());
        EXPECT_FALSE(doc->StoreAs(target, kTypeFON, false));
        // A failed save leaves no partial or empty file behind at the target.
        EXPECT_FALSE(fs::exists(target));
        fs::path bound;
        ASSERT_TRUE(doc->GetProjectPath(bound));
        EXPECT_EQ(bound, saved);
        EXPECT_EQ(doc->GetStorage().GetPath(), saved);
        EXPECT_EQ(doc->GetFileType(), kTypeFON);
        // The change mark must outlive the failure, as the changes are still nowhere on disk.
        EXPECT_TRUE(doc->IsModified());
    }

    // Saved in place with nothing a set can hold: the save fails and the
    // old file stays as it was.
    for (CFontHandler* h : Items(doc->GetStorage()))
        doc->GetStorage().RemoveFontHandler(h);
    ASSERT_EQ(doc->GetStorage().CountFonts(false), 0);
    // The outcome is read from the file and the change mark: the old bytes must still be there,
    // which rules out a save that empties the file before it finds that it has no fonts to write.
    doc->Save();
    EXPECT_EQ(ReadBytes(saved), old);
    EXPECT_TRUE(doc->IsModified());

    // A copy elsewhere leaves the document where it was.
    CFamilyDocument* again = Open(saved, kTypeFON);
    ASSERT_TRUE(again);
    again->MarkChanged(true);
    const fs::path copy = mDir / "copy.fon";
    // Stands in for the user: it fills in a path and accepts with true. The lambda refers to a
    // local variable, so the runner is taken out again right after the command.
    SetSaveDialogRunner([&](const SSaveDialogRequest&, fs::path& path) {
        path = copy;
        return true;
    });
    ASSERT_TRUE(again->ExecuteCommand(kCmdSaveCopyAs, 0));
    SetSaveDialogRunner(nullptr);
    EXPECT_TRUE(fs::exists(copy));
    fs::path bound;
    ASSERT_TRUE(again->GetProjectPath(bound));
    EXPECT_EQ(bound, saved);
    // Saving a copy does not count as saving the document, so the change mark stays and the
    // binding still names the first file.
    EXPECT_TRUE(again->IsModified());
    delete again;
    delete doc;
}

TEST_F(FamilyFiles, RevertReadsTheFileAgain)
{
    CFamilyDocument* doc = Open(Fixture("fon/windres-fonts.dll"), kTypeFON);
    ASSERT_TRUE(doc);
    const fs::path saved = mDir / "revert.fon";
    // The document is moved to a file in the scratch folder first, because the test overwrites
    // that file later and must not touch the fixture.
    ASSERT_TRUE(doc->StoreAs(saved, kTypeFON, false));
    CFontHandler* first = Items(doc->GetStorage())[0];
    doc->GetStorage().RemoveFontHandler(first);
    doc->MarkChanged(true);
    ASSERT_EQ(doc->GetStorage().CountFonts(false), 1);
    doc->Revert();
    // One of the two fonts was removed from memory only. Revert drops that change and lists both
    // fonts again, as they are in the file.
    EXPECT_EQ(doc->GetStorage().CountFonts(false), 2);
    EXPECT_FALSE(doc->IsModified());
    for (CFontHandler* h : Items(doc->GetStorage()))
        EXPECT_EQ(h->GetLocation().path, saved);

    // A file that no longer reads closes the project.
    std::ofstream(saved, std::ios::binary | std::ios::trunc) << "damaged";
    // Project documents are numbered from 1, so as the only open one this document has index 1.
    ASSERT_EQ(mTable->GetProjectDocuments().IndexOf(doc), 1);
    // After this call the document has left the table's list, so the test neither uses nor deletes
    // doc any more.
    doc->Revert();
    EXPECT_EQ(mTable->GetProjectDocuments().GetCount(), 0);
}

TEST_F(FamilyFiles, OneFontOfASetLoadsAndSavesAsASetOfItsOwn)
{
    // A handler of a one-font set with nothing kept in memory reads the set.
    CFontHandler* h = mTable->FindOrCreateHandler("", SFontLocation(Fixture("fon/ff-5x7.fon"), 0, 1, 0), kTypeFON, 7,
                                                  1, false, nullptr);
    ASSERT_TRUE(h->Load(false));
    const std::unique_ptr<CBmpFont> direct = Fnt("fnt/ff-5x7.fnt");
    ExpectSameFont(*h->GetLoadedFont(), *direct, "loaded");
    // Of a set of two it cannot tell which.
    CFontHandler* two = mTable->FindOrCreateHandler("", SFontLocation(Fixture("fon/windres-fonts.dll"), 0, 1, 0),
                                                    kTypeFON, 7, 1, false, nullptr);
    EXPECT_FALSE(two->Load(false));

    const fs::path out = mDir / "single.fon";
    // The font has to be in memory before this step: the new path does not exist yet, so nothing
    // could be loaded from there. The save call gets only the handler and writes to the place and
    // type set here.
    h->Relocate(out, kTypeFON);
    ASSERT_EQ(Converter(kTypeFON).SaveFontAsFamily(*h, true), 0);
    // After the save the handler is still in the table and still holds its font, so the caller can
    // go on working with it.
    EXPECT_TRUE(mTable->Contains(h));
    EXPECT_TRUE(h->IsLoaded());
    std::string project;
    std::vector<SFonFont> fonts;
    ASSERT_EQ(dynamic_cast<CFONConverter&>(Converter(kTypeFON)).ReadFonts(out, project, fonts), 0);
    ASSERT_EQ(fonts.size(), 1u);
    // A single font has no project name to hand on, so the set takes the font's family name.
    EXPECT_EQ(project, direct->GetNaming().FAMILY_NAME);
    ExpectSameFont(*fonts[0].font, *direct, "saved");
}

TEST_F(FamilyFiles, NativeProjectStoresFontsOfMultiFontFilesAsFilesOfTheirOwn)
{
    CFamilyDocument* set = Open(Fixture("fon/windres-fonts.dll"), kTypeFON);
    ASSERT_TRUE(set);
    // A project that lists the set's fonts and one font only in memory.
    const fs::path folder = mDir / "proj";
    fs::create_directories(folder);
    const fs::path projectPath = folder / "fonts.fnp";
    auto* project = new CFamilyDocument(&mManager, fs::path(), kTypeProject);
    // The project gets the same handler pointers as the set's document, not copies, so for the
    // rest of the test both list the same fonts.
    for (int32_t f = 1; f <= set->GetStorage().GetCount(); ++f)
        for (int32_t s = 1; s <= set->GetStorage().GetFamily(f)->GetCount(); ++s)
            for (int32_t i = 1; i <= set->GetStorage().GetStyle(f, s)->GetCount(); ++i)
                project->GetStorage().AddFont(set->GetStorage().GetFamily(f)->GetNaming(),
                                              set->GetStorage().GetStyle(f, s)->GetRecord(),
                                              set->GetStorage().GetFontHandler({f, s, i}), false, true);
    std::unique_ptr<CBmpFont> memory = Bdf("sfnt/misc4x6.bdf");
    memory->GetNaming().FAMILY_NAME = "Memory";
    // The handler gets its own copy of the font, since memory stays with the test for the
    // comparison at the end. The empty location means there is no file to refer to, so the save
    // has to write one.
    CFontHandler* loose = new CFontHandler(new CBmpFont(*memory), SFontLocation(), CPQBConverter().GetTypeCode());
    project->GetStorage().AddFont(memory->GetNaming(), memory->GetStyle(), loose, false, true);
    // One of the set's fonts listed a second time, in a family of its own.
    SFontNamingInfo other = set->GetStorage().GetFamily(1)->GetNaming();
    other.FAMILY_NAME = "Other";
    project->GetStorage().AddFont(other, set->GetStorage().GetStyle(1, 1)->GetRecord(),
                                  set->GetStorage().GetFontHandler({1, 1, 1}), false, true);
    // Two fonts of the set, the one in memory and the repeated one make four entries, but only
    // three different fonts.
    ASSERT_EQ(project->GetStorage().CountFonts(false), 4);
    const int32_t handlersBefore = mTable->GetCount();

    ASSERT_TRUE(project->StoreAs(projectPath, kTypeProject, false));
    // The handlers made for the write are gone; the project still lists the
    // old ones. A font listed twice was stored once.
    EXPECT_EQ(mTable->GetCount(), handlersBefore);
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(folder))
        files.push_back(e.path().filename());
    std::sort(files.begin(), files.end());
    // Three font files and the project file. A fifth file would mean that the font listed twice
    // had been written twice.
    ASSERT_EQ(files.size(), 4u) << ReadBytes(projectPath);
    const std::string text = ReadBytes(projectPath);
    for (const fs::path& f : files)
        if (f != "fonts.fnp")
        {
            EXPECT_EQ(f.extension(), ".pqb");
            // Spaces in file names are written as %20 in the project, so a file "a b.pqb" is
            // searched as "a%20b.pqb". The name directly follows LOCATION and ends at the line
            // break, which shows that it is relative to the project's folder.
            const std::string uri = std::regex_replace(f.string(), std::regex(" "), "%20");
            EXPECT_NE(text.find("LOCATION " + uri + "\r\n"), std::string::npos) << f << "\n" << text;
        }
    // The project must no longer depend on the file that the fonts came from.
    EXPECT_EQ(text.find("windres-fonts.dll"), std::string::npos);

    // Read back: every font is in a native file of its own next to the project.
    CFamilyDocument* back = Open(projectPath, kTypeProject);
    ASSERT_TRUE(back);
    std::vector<CFontHandler*> handlers = Items(back->GetStorage());
    // Both entries of the repeated font come back, although they lead to one file.
    ASSERT_EQ(handlers.size(), 4u);
    int matched = 0;
    for (CFontHandler* h : handlers)
    {
        EXPECT_EQ(h->GetLocation().path.parent_path(), folder);
        EXPECT_EQ(h->GetTypeCode(), CPQBConverter().GetTypeCode());
        ASSERT_TRUE(h->Load(false)) << h->GetLocation().path;
        // Searching with rfind from position 0 is a test for a prefix. The files are named after
        // their family, which tells the memory font from the fonts of the set.
        if (h->GetLocation().path.filename().string().rfind("Memory", 0) == 0)
        {
            ExpectSameFont(*h->GetLoadedFont(), *memory, "memory font");
            ++matched;
        }
        else
        {
            // Any size limit between the two fonts will do to tell them apart; with 8, the 6x10
            // font lies above and the 5x7 font below.
            const bool six = h->GetLoadedFont()->GetDimensions().GetPixelSize(false) > 8;
            ExpectSameFont(*h->GetLoadedFont(), *Fnt(six ? "fnt/ff-6x10.fnt" : "fnt/ff-5x7.fnt"), "set font");
            ++matched;
        }
    }
    EXPECT_EQ(matched, 4);
    delete back;
    delete project;
    delete set;
}

TEST_F(FamilyFiles, Type1ProgramsOpenAsOneOutlineItemAndCutOnesAreRefused)
{
    const fs::path pfb = "/usr/share/fonts/X11/Type1/NimbusSans-Regular.pfb";
    if (!fs::exists(pfb))
        GTEST_FAIL() << "fonts-urw-base35 is not installed";
    for (const uint32_t type : {kTypeType1Binary, kTypeType1Text})
        EXPECT_EQ(Converter(type).IdentifyFile(pfb), type == kTypeType1Binary);

    CFamilyDocument* doc = Open(pfb, kTypeType1Binary);
    ASSERT_TRUE(doc);
    CProjectStorage& storage = doc->GetStorage();
    ASSERT_EQ(storage.CountFonts(false), 1);
    EXPECT_EQ(storage.GetFamily(1)->GetNaming().FAMILY_NAME, "Nimbus Sans");
    CFontHandler* h = Items(storage)[0];
    // Type 1 outlines have a special kind of their own, one higher than the kind expected for sfnt
    // outlines.
    EXPECT_EQ(h->GetLocation().kind, 0x7FFFFFFF);
    ASSERT_TRUE(h->Load(false));
    ASSERT_TRUE(h->GetOutlineFont());
    EXPECT_EQ(h->GetOutlineFont()->GetKind(), COutlineFont::kKindType1);
    EXPECT_EQ(h->GetOutlineFont()->GetBytes().size(), fs::file_size(pfb));
    CBmpFont font;
    // The empty font gets its size of 16 pixels before the outlines are loaded into it.
    font.GetDimensions().SetPixelSize(16, 0);
    ASSERT_TRUE(h->GetOutlineFont()->LoadGlyphOutlines(&font, true, nullptr));
    // One glyph for each glyph program fontTools finds in the file.
    const std::string programs =
        Capture("/usr/bin/python3 -c \"import sys; from fontTools.t1Lib import T1Font; f = T1Font(sys.argv[1]); "
                "f.parse(); print(len(f['CharStrings']))\" '" +
                pfb.string() + "'");
    // This has to come before the conversion below, because std::stoi throws on empty text. The
    // newline that print adds does no harm, since stoi stops after the digits.
    ASSERT_FALSE(programs.empty()) << "fontTools (python3-fonttools) cannot read the Type 1 file";
    EXPECT_EQ(font.GetGlyphCount(), std::stoi(programs));
    delete doc;

    // Cut to a third: not a Type 1 program, and the project stays empty.
    const std::string bytes = ReadBytes(pfb);
    const fs::path cut = mDir / "cut.pfb";
    std::ofstream(cut, std::ios::binary) << bytes.substr(0, bytes.size() / 3);
    EXPECT_FALSE(Converter(kTypeType1Binary).IdentifyFile(cut));
    CProjectStorage empty(cut, kTypeType1Binary, nullptr);
    // The exact status is checked, not just any failure, so the file must be refused as not being
    // Type 1.
    EXPECT_EQ(Converter(kTypeType1Binary).ReadFamily(cut, empty), kStatusNotType1);
    EXPECT_EQ(empty.CountFonts(false), 0);
}

TEST_F(FamilyFiles, OutlineFontOfAStyleTakesItsStrikesAndSetsSkipIt)
{
    const fs::path dejavu = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";
    if (!fs::exists(dejavu))
        GTEST_FAIL() << "fonts-dejavu-core is not installed";
    CFamilyDocument* doc = Open(dejavu, kTypeSfnt);
    ASSERT_TRUE(doc);
    CProjectStorage& storage = doc->GetStorage();
    ASSERT_EQ(storage.CountFonts(false), 1);
    // A bitmap font of 10 pixels joins the outline font's style.
    std::unique_ptr<CBmpFont> big = Bdf("sfnt/misc6x10.bdf");
    ASSERT_TRUE(big);
    // The strike exists only in memory, without a file. The copy leaves big to the test for the
    // comparison at the end.
    CFontHandler* strike = new CFontHandler(new CBmpFont(*big), SFontLocation(), CPQBConverter().GetTypeCode());
    // Passing the naming and style record that the storage already holds makes the font join the
    // existing style. The count of 2 just below confirms that no second style or family was made.
    storage.AddFont(storage.GetFamily(1)->GetNaming(), storage.GetStyle(1, 1)->GetRecord(), strike, false, false);
    ASSERT_EQ(storage.GetStyle(1, 1)->GetCount(), 2);

    const fs::path out = mDir / "embedded.ttf";
    ASSERT_TRUE(doc->StoreAs(out, kTypeSfnt, false));
    // One line holds four facts: the glyph count is that of the source font, the outlines are
    // still there, the family name (name ID 1) is kept, and there is one strike of 10 pixels at
    // one bit.
    const std::string facts =
        Capture("/usr/bin/python3 -c \"import sys; from fontTools.ttLib import TTFont; "
                "a = TTFont(sys.argv[1]); b = TTFont(sys.argv[2]); "
                "print(a['maxp'].numGlyphs == b['maxp'].numGlyphs, 'glyf' in a, a['name'].getDebugName(1), "
                "' '.join('%d/%d' % (s.bitmapSizeTable.ppemY, s.bitmapSizeTable.bitDepth) for s in a['EBLC'].strikes))\" '" +
                out.string() + "' '" + dejavu.string() + "'");
    if (facts.empty())
        ADD_FAILURE() << "fontTools (python3-fonttools) cannot read the file";
    else
        EXPECT_EQ(facts, "True True DejaVu Sans Mono 10/1\n");

    // A font set takes the bitmap font and skips the outline font, once the
    // user chose to save what is possible.
    CFamilyFileConverter& fon = Converter(kTypeFON);
    // The converter is shared through the manager. Closing its log first means that the messages
    // checked below come from this save.
    fon.CloseErrorLog();
    const fs::path set = mDir / "bitmaps.fon";
    CSavePossible console;
    ASSERT_TRUE(doc->StoreAs(set, kTypeFON, false));
    EXPECT_NE(console.text.find("doesn't support outline fonts"), std::string::npos) << console.text;
    ASSERT_TRUE(fon.GetErrorLog());
    EXPECT_NE(fon.GetErrorLog()->GetText().find("Inappropriate font 'Outline' skipped."), std::string::npos)
        << fon.GetErrorLog()->GetText();
    std::string project;
    std::vector<SFonFont> fonts;
    ASSERT_EQ(dynamic_cast<CFONConverter&>(fon).ReadFonts(set, project, fonts), 0);
    // Of the style's two fonts only the bitmap font is in the set.
    ASSERT_EQ(fonts.size(), 1u);
    ExpectSameFont(*fonts[0].font, *big, "set");
    delete doc;
}

namespace
{
// A font-set format that opens a set of one font as that font.
class CDirectFONConverter : public CFONConverter
{
public:
    bool OpensSingleFontDirectly() const override { return true; }
};

class CRecordingFontDocs : public CFontDocServices
{
public:
    // Hands back a blank document in place of a real font document and notes which handler asked.
    // The documents are owned through pointers, so an address given out stays valid when the
    // vector grows.
    LDocument* CreateFontDocument(CFontHandler& handler) override
    {
        handlers.push_back(&handler);
        documents.push_back(std::make_unique<LDocument>());
        return documents.back().get();
    }
    std::vector<CFontHandler*> handlers;
    std::vector<std::unique_ptr<LDocument>> documents;
};
} // namespace

TEST_F(FamilyFiles, ASetOfOneFontOpensAsThatFontWhenItsFormatSaysSo)
{
    CRecordingFontDocs docs;
    SetFontDocServices(&docs);
    CDirectFONConverter direct;
    const fs::path one = Fixture("fon/ff-5x7.fon");
    LDocument* opened = direct.OpenFile(mManager, one);
    ASSERT_TRUE(opened);
    // The result is a font's document and not a project, which the empty list of project documents
    // further down confirms.
    EXPECT_EQ(dynamic_cast<CFamilyDocument*>(opened), nullptr);
    ASSERT_EQ(docs.handlers.size(), 1u);
    CFontHandler* h = docs.handlers[0];
    ASSERT_TRUE(mTable->Contains(h));
    EXPECT_EQ(h->GetDocument(), opened);
    EXPECT_TRUE(h->IsLoaded());
    EXPECT_EQ(h->CountProjects(), 0);
    EXPECT_EQ(h->GetLocation().path, one);
    // Opened directly, the font has no font ID, unlike the fonts of a set opened as a project,
    // where the ID must differ from -1.
    EXPECT_EQ(h->GetLocation().fontId, -1);
    EXPECT_EQ(h->GetTypeCode(), kTypeFON);
    EXPECT_EQ(mTable->GetProjectDocuments().GetCount(), 0);
    ExpectSameFont(*h->GetLoadedFont(), *Fnt("fnt/ff-5x7.fnt"), "direct");

    // A set of two stays a project.
    LDocument* two = direct.OpenFile(mManager, Fixture("fon/windres-fonts.dll"));
    ASSERT_TRUE(dynamic_cast<CFamilyDocument*>(two));
    // The count is still 1 from the first file, so no font document was made for either font of
    // the larger set.
    EXPECT_EQ(docs.handlers.size(), 1u);
    delete two;
    // The handler lives in the table until TearDown, but its document belongs to docs and ends
    // with this test. It has to be detached first.
    h->SetDocument(nullptr);
    SetFontDocServices(nullptr);
}

TEST_F(FamilyFiles, AFontThatCannotLoadIsReportedAndTheRestWritten)
{
    CFamilyDocument* doc = Open(Fixture("fon/windres-fonts.dll"), kTypeFON);
    ASSERT_TRUE(doc);
    // This file is never created, so the handler can be listed but not loaded. Its name is given
    // because the log message is expected to quote it.
    CFontHandler* missing = mTable->FindOrCreateHandler("Gone", SFontLocation(mDir / "gone.bdf", -1, -1, 0),
                                                        CBDFConverter().GetTypeCode(), 9, 1, false, nullptr);
    CProjectStorage& storage = doc->GetStorage();
    storage.AddFont(storage.GetFamily(1)->GetNaming(), storage.GetStyle(1, 1)->GetRecord(), missing, false, false);
    ASSERT_EQ(storage.CountFonts(false), 3);
    CFamilyFileConverter& fon = Converter(kTypeFON);
    fon.CloseErrorLog();
    const fs::path out = mDir / "rest.fon";
    CSavePossible console;
    ASSERT_TRUE(doc->StoreAs(out, kTypeFON, false));
    // The check before writing names the missing file; the writer skips the font.
    EXPECT_NE(console.text.find((mDir / "gone.bdf").string()), std::string::npos) << console.text;
    ASSERT_TRUE(fon.GetErrorLog());
    EXPECT_NE(fon.GetErrorLog()->GetText().find("Inappropriate font 'Gone' skipped."), std::string::npos)
        << fon.GetErrorLog()->GetText();
    std::string project;
    std::vector<SFonFont> fonts;
    ASSERT_EQ(dynamic_cast<CFONConverter&>(fon).ReadFonts(out, project, fonts), 0);
    // The two fonts of the original set are written although the third one failed.
    EXPECT_EQ(fonts.size(), 2u);
    delete doc;
}

TEST_F(FamilyFiles, SaveAsAsksForThePathAndTakesTheFormatOfItsExtension)
{
    CFamilyDocument* doc = Open(Fixture("fon/windres-fonts.dll"), kTypeFON);
    ASSERT_TRUE(doc);
    doc->MarkChanged(true);
    std::string asked;
    // Cancel changes nothing.
    SetSaveDialogRunner([&](const SSaveDialogRequest& request, fs::path&) {
        asked = request.title;
        return false;
    });
    // An empty path makes the document ask for one, and type 0 leaves the format open. With a
    // chosen name ending in .pdb, the second call below turns the font set into a Palm database.
    EXPECT_FALSE(doc->SaveAs(fs::path(), 0));
    EXPECT_EQ(asked, "Save File As: ");
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(doc->GetFileType(), kTypeFON);

    const fs::path chosen = mDir / "chosen.pdb";
    SetSaveDialogRunner([&](const SSaveDialogRequest&, fs::path& path) {
        path = chosen;
        return true;
    });
    EXPECT_TRUE(doc->SaveAs(fs::path(), 0));
    SetSaveDialogRunner(nullptr);
    fs::path bound;
    ASSERT_TRUE(doc->GetProjectPath(bound));
    EXPECT_EQ(bound, chosen);
    EXPECT_EQ(doc->GetFileType(), kTypePalmDB);
    EXPECT_FALSE(doc->IsModified());
    EXPECT_TRUE(Converter(kTypePalmDB).IdentifyFile(chosen));
    std::string name;
    std::vector<SPalmFont> fonts;
    ASSERT_EQ(dynamic_cast<CNFNTPalmMultiConverter&>(Converter(kTypePalmDB)).ReadFonts(chosen, name, fonts), 0);
    EXPECT_EQ(fonts.size(), 2u);
    delete doc;
}

// A font set read from a gzip-compressed file opens as the plain one; Save
// does not write over the compressed file but goes to Save As, which writes
// the format uncompressed.
TEST_F(FamilyFiles, ACompressedFontSetOpensAndSavesThroughSaveAs)
{
    const fs::path packed = mDir / "fonts.fon.gz";
    // With -c gzip writes to standard output, so the fixture stays as it is, and -n leaves the
    // name and time out of the packed file.
    ASSERT_EQ(std::system(("gzip -c -n '" + Fixture("fon/ff-5x7.fon").string() + "' > '" + packed.string() + "'").c_str()),
              0)
        << "gzip is needed";
    const std::string packedBytes = ReadBytes(packed);
    CFamilyDocument* doc = Open(packed, kTypeFON);
    ASSERT_TRUE(doc);
    CFamilyDocument* plain = Open(Fixture("fon/ff-5x7.fon"), kTypeFON);
    ASSERT_TRUE(plain);
    // The expected number of fonts comes from fontconfig and not from this project's own reader,
    // so an error shared by both openings would still be noticed.
    ASSERT_EQ(doc->GetStorage().CountFonts(false), pmtest::FontconfigFaceCount(Fixture("fon/ff-5x7.fon")));
    EXPECT_EQ(doc->GetStorage().CountFonts(false), plain->GetStorage().CountFonts(false));
    delete plain;

    const fs::path chosen = mDir / "fonts.fon";
    int asked = 0;
    SetSaveDialogRunner([&](const SSaveDialogRequest&, fs::path& path) {
        ++asked;
        path = chosen;
        return true;
    });
    doc->MarkChanged(true);
    // The document is bound to a file, so Save would normally not ask. The runner counts its
    // calls, and exactly one is expected here.
    doc->Save();
    SetSaveDialogRunner(nullptr);
    EXPECT_EQ(asked, 1);
    // Comparing inside EXPECT_TRUE keeps the binary contents of both files out of the failure
    // message.
    EXPECT_TRUE(ReadBytes(packed) == packedBytes) << "the compressed file was written over";
    ASSERT_TRUE(fs::exists(chosen));
    EXPECT_FALSE(IsGzipFile(chosen));
    fs::path bound;
    ASSERT_TRUE(doc->GetProjectPath(bound));
    EXPECT_EQ(bound, chosen);
    CFamilyDocument* back = Open(chosen, kTypeFON);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->GetStorage().CountFonts(false), doc->GetStorage().CountFonts(false));
    delete back;
    delete doc;
}

TEST_F(FamilyFiles, AProjectNamedByItsBareFileNameResolvesAgainstItsFolder)
{
    // small.fnp lists fonts/a.bdf beside it.
    fs::create_directories(mDir / "fonts");
    const fs::path font = mDir / "fonts" / "a.bdf";
    fs::copy_file(Fixture("sfnt/misc4x6.bdf"), font);
    {
        auto* project = new CFamilyDocument(&mManager, fs::path(), kTypeProject);
        CFontHandler* h = mTable->FindOrCreateHandler("", SFontLocation(font, -1, -1, 0), kTypeBDF, 6, 1, true,
                                                      nullptr);
        std::unique_ptr<CBmpFont> bdf = Bdf("sfnt/misc4x6.bdf");
        project->GetStorage().AddFont(bdf->GetNaming(), bdf->GetStyle(), h, false, true);
        ASSERT_TRUE(project->StoreAs(mDir / "small.fnp", kTypeProject, false));
        delete project;
    }
    ASSERT_NE(ReadBytes(mDir / "small.fnp").find("LOCATION fonts/a.bdf\r\n"), std::string::npos)
        << ReadBytes(mDir / "small.fnp");

    // Opened and saved again by the bare file name, from another working folder.
    const fs::path workingFolder = fs::current_path();
    // The working folder belongs to the whole process. Until it is set back, results are only
    // collected and nothing is asserted: a failing ASSERT would leave the test early, with the
    // process still inside a folder that TearDown deletes.
    fs::current_path(mDir);
    CFamilyDocument* opened = Open("small.fnp", kTypeProject);
    fs::path projectPath;
    const bool bound = opened && opened->GetProjectPath(projectPath);
    std::vector<CFontHandler*> items = opened ? Items(opened->GetStorage()) : std::vector<CFontHandler*>();
    const bool saved = opened && opened->StoreAs("copy.fnp", kTypeProject, true);
    // The font named by its relative path is the project's font.
    CBDFConverter bdf;
    // Looked up by its relative path while the working folder is the project's, the font must give
    // the handler the project already has and not a second one for the same file.
    CFontHandler* byRelativePath = mTable->FindOrOpenFileHandler("fonts/a.bdf", bdf);
    fs::current_path(workingFolder);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(byRelativePath, items[0]);
    ASSERT_TRUE(opened);
    ASSERT_TRUE(bound);
    EXPECT_EQ(projectPath, mDir / "small.fnp");
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0]->GetLocation().path, font);
    EXPECT_TRUE(items[0]->Load(false));
    ASSERT_TRUE(saved);
    EXPECT_NE(ReadBytes(mDir / "copy.fnp").find("LOCATION fonts/a.bdf\r\n"), std::string::npos)
        << ReadBytes(mDir / "copy.fnp");
    delete opened;
}

// A bitmap TrueType whose copyright name has line breaks, opened as a
// project and saved as a native project: the project file keeps every line
// whole (its copyright on one line), its property lines keep their keys, and
// the strike stored beside it keeps the copyright as the sfnt gave it.
TEST_F(FamilyFiles, ProjectOfATrueTypeWithAMultiLineCopyrightSavesAndReopens)
{
    std::unique_ptr<CBmpFont> big = Bdf("sfnt/misc6x10.bdf");
    ASSERT_TRUE(big);
    SFontNamingInfo naming = big->GetNaming();
    naming.FAMILY_NAME = "Misc";
    // The text has a single LF, a CR LF and an empty line, so different kinds of break and a run
    // of several are all covered.
    naming.COPYRIGHT = "Copyright (c) 2003 by Someone.\nAll rights reserved.\r\n\r\nChanges are in the public domain.";
    const fs::path source = mDir / "misc.ttf";
    ASSERT_EQ(CTTFConverter::WriteFamilyFile(source, {big.get()}, nullptr, naming, big->GetStyle()), 0);
    ASSERT_EQ(Capture("/usr/bin/python3 -c \"import sys; from fontTools.ttLib import TTFont; "
                      "print(repr(TTFont(sys.argv[1])['name'].getDebugName(0)))\" '" +
                      source.string() + "'"),
              "'Copyright (c) 2003 by Someone.\\nAll rights reserved.\\r\\n\\r\\nChanges are in the public domain.'\n")
        << "fontTools (python3-fonttools) cannot read the file";

    CFamilyDocument* doc = Open(source, kTypeSfnt);
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->GetStorage().copyright, naming.COPYRIGHT);
    // One key is the beginning of the other, and the longer one is set first. If keys were matched
    // by prefix alone, setting FOUNDRY would replace the FOUNDRY_URL line; both must remain, in
    // the order in which they were set.
    doc->GetStorage().SetPropertyLine("FOUNDRY_URL https://example.org");
    doc->GetStorage().SetPropertyLine("FOUNDRY Acme");
    const fs::path fnp = mDir / "misc.fnp";
    ASSERT_TRUE(doc->StoreAs(fnp, kTypeProject, false));
    const std::string text = ReadBytes(fnp);
    // Each run of line breaks becomes one space, so "reserved." and "Changes" are one space apart
    // in spite of the two CR LF pairs between them. The breaks around the searched text show that
    // it fills a line of its own.
    EXPECT_NE(text.find("\r\nCOPYRIGHT Copyright (c) 2003 by Someone. All rights reserved. Changes are in the "
                        "public domain.\r\n"),
              std::string::npos)
        << text;
    EXPECT_EQ(text.find("\nAll rights"), std::string::npos) << text;

    CFamilyDocument* back = Open(fnp, kTypeProject);
    ASSERT_TRUE(back);
    const CProjectStorage& storage = back->GetStorage();
    EXPECT_EQ(storage.copyright, "Copyright (c) 2003 by Someone. All rights reserved. Changes are in the public domain.");
    EXPECT_EQ(storage.GetPropertyLines(),
              (std::vector<std::string>{"FOUNDRY_URL https://example.org", "FOUNDRY Acme"}));
    ASSERT_EQ(storage.GetCount(), 1);
    EXPECT_EQ(storage.GetFamily(1)->GetNaming().FAMILY_NAME, "Misc");
    int strikes = 0;
    for (CFontHandler* h : Items(storage))
    {
        // The project may also list the file's placeholder outlines as an outline font. That item
        // has no bitmaps to compare, so only the strike is checked and counted.
        if (h->GetLocation().IsOutline())
            continue;
        ASSERT_TRUE(h->Load(false)) << h->GetLocation().path;
        ExpectSameFont(*h->GetLoadedFont(), *big, "strike");
        // The font's own file keeps the line breaks that the project file had to join, so saving
        // as a project does not lose the original text.
        EXPECT_EQ(h->GetLoadedFont()->GetNaming().COPYRIGHT, naming.COPYRIGHT);
        ++strikes;
    }
    EXPECT_EQ(strikes, 1);
    delete back;
    delete doc;
}
