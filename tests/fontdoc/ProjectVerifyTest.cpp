// Checking a project before it is written as a font set: the lines the check
// writes, which fonts it fails, "Save what is possible" writing only what
// passed (checked with wrestool and by reading the set back), Cancel writing
// nothing, and family IDs that change only when the user lets the write go on.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <regex>

#include "core/AppServices.h"
#include "core/CStorageManager.h"
#include "fontdoc/CFamilyDocument.h"
#include "fontdoc/CFamilyFileServices.h"
#include "fontdoc/CFontDocServices.h"
#include "fontdoc/CFontHandler.h"
#include "fontdoc/CFontHandlersTable.h"
#include "fontdoc/CProjectStorage.h"
#include "formats/CFNTConverter.h"
#include "formats/CFamilyFileConverter.h"
#include "formats/CFONConverter.h"
#include "formats/FormatRegistration.h"
#include "FontDocTestSupport.h"

namespace fs = std::filesystem;

namespace
{

// Runs the command through the shell and returns its standard output. Standard error is dropped
// and the exit status is not looked at, so a missing tool gives an empty string, which then fails
// the caller's comparison.
std::string Capture(const std::string& cmd)
{
    std::string out;
    if (FILE* p = popen((cmd + " 2>/dev/null").c_str(), "r"))
    {
        char buffer[512];
        // A line longer than 511 characters arrives in several pieces; appending them joins it
        // again.
        while (fgets(buffer, sizeof buffer, p))
            out += buffer;
        pclose(p);
    }
    return out;
}

// "type/name" of the resources wrestool lists, sorted.
std::vector<std::string> WrestoolList(const fs::path& file)
{
    std::vector<std::string> out;
    const std::string text = Capture("wrestool -l '" + file.string() + "'");
    // Group 2 takes an opening quote or nothing, and \2 asks for the same after the name. Both
    // --type=7 --name='FONTDIR' and --type=8 --name=1 match, giving "7/FONTDIR" and "8/1".
    static const std::regex line("--type=(\\d+) --name=('?)([^' ]+)\\2");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), line); it != std::sregex_iterator(); ++it)
        out.push_back((*it)[1].str() + "/" + (*it)[3].str());
    // Sorted as text, so the expected lists don't depend on the order of the listing; a "8/10"
    // would come before "8/2".
    std::sort(out.begin(), out.end());
    return out;
}

// The consoles and messages the check shows; the check console answers with
// the choice given.
class CConsoles : public CFontDocServices, public IAppServices
{
public:
    // Installs the object as both service sets, so it has to exist before a test calls StoreAs or
    // VerifyProject. The former application services are kept for the destructor.
    explicit CConsoles(bool savePossible) : mSave(savePossible)
    {
        SetFontDocServices(this);
        mOldApp = SetAppServices(this);
    }
    ~CConsoles() override
    {
        // The font document services go back to null, not to an earlier object. Two of these
        // objects must therefore not overlap: the end of one would unhook the other, which is why
        // the tests close the first in a block of its own.
        SetFontDocServices(nullptr);
        SetAppServices(mOldApp);
    }
    // The return value decides how StoreAs goes on: false stands for Cancel, true for saving what
    // is possible. The text is kept either way, so a test can also prove that the console never
    // appeared.
    bool ShowCheckConsole(const std::string& text) override
    {
        checks.push_back(text);
        return mSave;
    }
    void ShowErrorConsole(const std::string& text) override { errors.push_back(text); }
    int ShowMessageBox(int, const std::string& text, int caption, int) override
    {
        messages.push_back(text);
        captions.push_back(caption);
        return kIdOk;
    }
    intptr_t SendProgressMessage(int, intptr_t) override { return 0; }
    int RunSaveCloseDialog(int, const std::string&) override { return kIdOk; }

    std::vector<std::string> checks, errors, messages;
    std::vector<int> captions;

private:
    bool mSave;
    IAppServices* mOldApp = nullptr;
};

// Counts matches that don't overlap, since the search resumes behind the last one: "aa" is found
// once in "aaa". The part must not be empty, or the position would never advance.
size_t Count(const std::string& text, const std::string& part)
{
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++n;
    return n;
}

// Gives each test a fresh converter manager, an unmodified document and an empty directory. The
// tests fill the document's storage directly through AddFont, then run the check by StoreAs,
// VerifyProject or Storage().Verify.
class ProjectVerify : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterFontConverters(mManager);
        CFontHandler::SetFontManager(&mManager);
        InstallFamilyFileServices();
        // The process ID keeps test programs running side by side apart; the removal that follows
        // clears what an earlier process with the same ID may have left.
        mDir = fs::temp_directory_path() / ("pm_verify_" + std::to_string(::getpid()));
        fs::remove_all(mDir);
        fs::create_directories(mDir);
        mDoc = new CFamilyDocument(&mManager, mDir / "project.fon", kTypeFON);
    }
    void TearDown() override
    {
        // The document goes first, while the handler table, the family services and the font
        // manager are still in place.
        delete mDoc;
        // Reset by hand, because as a member the table would otherwise outlive the font manager
        // pointer cleared below.
        mTable.reset();
        SetFamilyServices(nullptr);
        CFontHandler::SetFontManager(nullptr);
        fs::remove_all(mDir);
    }

    // A font of the fixture set, in memory, as an item of the family.
    CFontHandler* AddFont(const std::string& family, int16_t familyId, const std::string& fnt,
                          bool embedded = false)
    {
        CFNTConverter reader;
        std::unique_ptr<CBmpFont> font(reader.ImportPath(fs::path(PM_TEST_DATA) / "formats" / "fnt" / fnt));
        // Throws because a gtest ASSERT can't be used in a function that returns a value; gtest
        // reports the exception as a failure of the test.
        if (!font)
            throw std::runtime_error("cannot read " + fnt);
        SFontNamingInfo naming = font->GetNaming();
        naming.FAMILY_NAME = family;
        naming.macFamilyId = familyId;
        // The changed naming goes back into the font as well, so that the font and the family it
        // is filed under carry the same name and ID.
        font->GetNaming() = naming;
        // The handler gets the loaded font with an empty location, as the font belongs to no file
        // of the project. Callers use the returned pointer just to find the item again.
        auto* handler = new CFontHandler(font.release(), SFontLocation(), kTypeFNT);
        Storage().AddFont(naming, handler->GetLoadedFont()->GetStyle(), handler, embedded, false);
        return handler;
    }
    CProjectStorage& Storage() { return mDoc->GetStorage(); }
    // Gives one name per font, not per family, in the order of reading. A set that can't be read
    // gives the single entry "unreadable", so a failed comparison shows the cause.
    std::vector<std::string> FamiliesIn(const fs::path& set)
    {
        std::string project;
        std::vector<SFonFont> fonts;
        std::vector<std::string> names;
        if (dynamic_cast<CFONConverter*>(mManager.FindStorage(kTypeFON, kCanRead))->ReadFonts(set, project, fonts) != 0)
            return {"unreadable"};
        for (const SFonFont& f : fonts)
            names.push_back(f.naming.FAMILY_NAME);
        return names;
    }

    // Declared before the manager, so it is built earlier and destroyed later.
    StBuiltInCodePages mPages;
    CStorageManager mManager;
    std::unique_ptr<CFontHandlersTable> mTable = std::make_unique<CFontHandlersTable>();
    fs::path mDir;
    CFamilyDocument* mDoc = nullptr;
};

} // namespace

// The console would answer Cancel, so a check that found something to ask about could not pass
// unnoticed. The set must hold one font directory and one font resource for each of the two fonts.
TEST_F(ProjectVerify, TwoFamiliesAreWrittenAsTwoFontResources)
{
    AddFont("Alpha", 300, "ff-5x7.fnt");
    AddFont("Beta", 301, "ff-6x10.fnt");
    CConsoles consoles(false);
    const fs::path out = mDir / "two.fon";
    ASSERT_TRUE(mDoc->StoreAs(out, kTypeFON, false));
    // Nothing to say: no console.
    EXPECT_TRUE(consoles.checks.empty());
    EXPECT_TRUE(consoles.errors.empty());
    EXPECT_FALSE(mDoc->IsModified());
    EXPECT_EQ(WrestoolList(out), (std::vector<std::string>{"7/FONTDIR", "8/1", "8/2"}));
    std::vector<std::string> families = FamiliesIn(out);
    std::sort(families.begin(), families.end());
    EXPECT_EQ(families, (std::vector<std::string>{"Alpha", "Beta"}));
}

TEST_F(ProjectVerify, SaveWhatIsPossibleWritesOnlyTheFamilyThatPassed)
{
    AddFont("Alpha", 300, "ff-5x7.fnt");
    AddFont("Beta", 301, "ff-6x10.fnt");
    // Looked up before the name is cleared, since afterwards it can't be found by name. Positions
    // count from 1, so a result above 0 means found.
    const int32_t beta = Storage().FindFamily("Beta");
    ASSERT_GT(beta, 0);
    // Cleared in the storage itself, so the family keeps its place and its font but no longer
    // passes the check.
    Storage().GetFamily(beta)->GetNaming().FAMILY_NAME.clear();

    const fs::path out = mDir / "possible.fon";
    {
        // Cancel in the check console writes nothing.
        CConsoles consoles(false);
        EXPECT_FALSE(mDoc->StoreAs(out, kTypeFON, false));
        // ASSERT and not EXPECT: with an empty list the next line would read past its end.
        ASSERT_EQ(consoles.checks.size(), 1u);
        EXPECT_EQ(Count(consoles.checks[0], "Empty family name\n"), 1u) << consoles.checks[0];
        EXPECT_FALSE(fs::exists(out));
    }
    // A new object starts with empty lists, so the count of one below belongs to the second
    // StoreAs alone, which runs the check again.
    CConsoles consoles(true);
    ASSERT_TRUE(mDoc->StoreAs(out, kTypeFON, false));
    ASSERT_EQ(consoles.checks.size(), 1u);
    EXPECT_EQ(WrestoolList(out), (std::vector<std::string>{"7/FONTDIR", "8/1"}));
    EXPECT_EQ(FamiliesIn(out), (std::vector<std::string>{"Alpha"}));
    // The font left out keeps the project modified.
    EXPECT_TRUE(mDoc->IsModified());
}

TEST_F(ProjectVerify, DuplicatedFontsAndFamiliesAreReportedOnce)
{
    // Three fonts of one size go into the same style, but the first two alone form a duplicate
    // pair, hence a single "Duplicated fonts" line below.
    CFontHandler* first = AddFont("Alpha", 300, "ff-5x7.fnt");
    CFontHandler* second = AddFont("Alpha", 300, "ff-5x7.fnt");
    // Embedded and plain fonts of one size are not duplicates.
    AddFont("Alpha", 300, "ff-5x7.fnt", true);
    ASSERT_EQ(Storage().GetCount(), 1);
    ASSERT_EQ(Storage().GetStyle(1, 1)->GetCount(), 3);
    // A second family of the same name.
    SFontNamingInfo naming = Storage().GetFamily(1)->GetNaming();
    // The family is added under a name and ID of its own and renamed to "Alpha" afterwards, so the
    // storage really holds two families; the count of 2 confirms it.
    naming.macFamilyId = 301;
    naming.FAMILY_NAME = "Alpha two";
    Storage().GetFamily(Storage().AddFamily(naming))->GetNaming().FAMILY_NAME = "Alpha";
    ASSERT_EQ(Storage().GetCount(), 2);

    std::string errors;
    EXPECT_FALSE(Storage().Verify(mManager.FindStorage(kTypeFON, kCanWrite), &errors));
    EXPECT_EQ(Count(errors, "Duplicated family name (Alpha)\n"), 1u) << errors;
    EXPECT_EQ(Count(errors, "Duplicated fonts ("), 1u) << errors;
    // The IDs 300 and 301 differ, so the equal names must not bring up an ID message too.
    EXPECT_EQ(Count(errors, "Duplicated family ID"), 0u) << errors;
    SProjectPosition a, b;
    ASSERT_TRUE(Storage().FindHandler(first, a));
    ASSERT_TRUE(Storage().FindHandler(second, b));
    // The later one fails; the first still had its format check, and passed.
    EXPECT_TRUE(Storage().GetItem(a)->HasCheckResult());
    EXPECT_TRUE(Storage().GetItem(a)->GetCheckResult());
    EXPECT_TRUE(Storage().GetItem(b)->HasCheckResult());
    EXPECT_FALSE(Storage().GetItem(b)->GetCheckResult());
}

TEST_F(ProjectVerify, VerifyProjectReportsAndChangesNoFamilyID)
{
    // Equal IDs under different names still make two families, which gives the check a clash to
    // report.
    AddFont("Alpha", 300, "ff-5x7.fnt");
    AddFont("Beta", 300, "ff-6x10.fnt");
    {
        CConsoles consoles(true);
        // Adding fonts straight to the storage doesn't mark the document, so a modified flag after
        // VerifyProject could come from nothing but the check.
        EXPECT_FALSE(mDoc->IsModified());
        mDoc->VerifyProject();
        ASSERT_EQ(consoles.errors.size(), 1u);
        EXPECT_NE(consoles.errors[0].find("The family ID 300 of 'Beta' is another family's too"), std::string::npos)
            << consoles.errors[0];
        EXPECT_EQ(Storage().GetFamily(Storage().FindFamily("Beta"))->GetNaming().macFamilyId, 300);
        EXPECT_FALSE(mDoc->IsModified());
    }
    // Cancel on saving keeps the IDs as well; going on writes the new one.
    const fs::path out = mDir / "ids.fon";
    {
        CConsoles consoles(false);
        EXPECT_FALSE(mDoc->StoreAs(out, kTypeFON, false));
        ASSERT_EQ(consoles.checks.size(), 1u);
        EXPECT_EQ(Storage().GetFamily(Storage().FindFamily("Beta"))->GetNaming().macFamilyId, 300);
    }
    CConsoles consoles(true);
    ASSERT_TRUE(mDoc->StoreAs(out, kTypeFON, false));
    ASSERT_EQ(consoles.checks.size(), 1u);
    EXPECT_NE(consoles.checks[0].find("'Beta'"), std::string::npos) << consoles.checks[0];
    // The new ID is not fixed by the test; it must merely differ from 300, which stays with Alpha,
    // the family added first.
    EXPECT_NE(Storage().GetFamily(Storage().FindFamily("Beta"))->GetNaming().macFamilyId, 300);
    EXPECT_EQ(Storage().GetFamily(Storage().FindFamily("Alpha"))->GetNaming().macFamilyId, 300);
    // A clash of IDs is repaired and not failed, so both fonts are written, unlike the font of a
    // family without a name.
    EXPECT_EQ(FamiliesIn(out).size(), 2u);
}

TEST_F(ProjectVerify, VerifyProjectOfASoundProjectSaysSo)
{
    AddFont("Alpha", 300, "ff-5x7.fnt");
    CConsoles consoles(true);
    EXPECT_TRUE(mDoc->VerifyProject());
    EXPECT_TRUE(consoles.errors.empty());
    // Comparing the whole list also proves that exactly one message was shown.
    EXPECT_EQ(consoles.messages, (std::vector<std::string>{"The project does not have any known problems."}));
    EXPECT_EQ(consoles.captions, (std::vector<int>{139}));
}

TEST_F(ProjectVerify, NoFontPassingShowsTheErrorsAndWritesNothing)
{
    // The project's one font fails, so nothing is left to save. Although the console would answer
    // true, the question isn't asked and the text goes to the error console.
    AddFont("", 300, "ff-5x7.fnt");
    CConsoles consoles(true);
    const fs::path out = mDir / "none.fon";
    EXPECT_FALSE(mDoc->StoreAs(out, kTypeFON, false));
    EXPECT_TRUE(consoles.checks.empty());
    ASSERT_EQ(consoles.errors.size(), 1u);
    EXPECT_NE(consoles.errors[0].find("Empty family name"), std::string::npos);
    EXPECT_FALSE(fs::exists(out));
}

// Two outline fonts of one style are one too many, whatever their files.
TEST_F(ProjectVerify, TwoOutlineFontsOfAStyleAreDuplicates)
{
    SFontNamingInfo naming;
    naming.FAMILY_NAME = "Outlines";
    naming.macFamilyId = 500;
    const fs::path dejavu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    const fs::path mono = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";
    ASSERT_TRUE(fs::exists(dejavu) && fs::exists(mono)) << "fonts-dejavu-core is not installed";
    // Both files are filed under the same naming and a default style, so they meet in one style
    // although their paths differ. These handlers come from the table, as they refer to files on
    // disk.
    for (const fs::path& path : {dejavu, mono})
        Storage().AddFont(naming, CStyleInfo(),
                          mTable->FindOrCreateHandler("", SFontLocation(path, -1, -1, kLocationOutlineSfnt), kTypeFNT,
                                                      0, 1, false, nullptr),
                          false, false);
    ASSERT_EQ(Storage().GetStyle(1, 1)->GetCount(), 2);
    std::string errors;
    EXPECT_FALSE(Storage().Verify(mManager.FindStorage(kTypeFON, kCanWrite), &errors));
    EXPECT_EQ(Count(errors, "Duplicated fonts ("), 1u) << errors;
    // A font set holds no outline font either.
    EXPECT_EQ(Count(errors, "The desired format doesn't support outline fonts."), 2u) << errors;
    // The position is family, style and font, each counted from 1, so this is the second font
    // added.
    EXPECT_FALSE(Storage().GetItem(SProjectPosition{1, 1, 2})->GetCheckResult());
}

namespace
{
// A family format that holds one family of one style only.
class COneFamilyConverter : public CFamilyFileConverter
{
public:
    COneFamilyConverter() : CFamilyFileConverter("One family", 0x4F4E4546, ".one", 0) {}
    // Each font gets the same answer, so a difference between their results can come just from
    // their place in the project.
    uint32_t GetOwnExportConstraints(const CBmpFont*, uint32_t) override { return 0x2000; }
};
} // namespace

TEST_F(ProjectVerify, AOneFamilyFormatFailsTheFamiliesAfterTheFirst)
{
    AddFont("Alpha", 300, "ff-5x7.fnt");
    CFontHandler* second = AddFont("Beta", 301, "ff-6x10.fnt");
    COneFamilyConverter one;
    std::string errors;
    // The converter is passed directly and needs no registration with the manager.
    EXPECT_FALSE(Storage().Verify(&one, &errors));
    EXPECT_EQ(Count(errors, "The desired format doesn't support multiple families and/or styles in one file.\r\n"),
              1u)
        << errors;
    SProjectPosition at;
    ASSERT_TRUE(Storage().FindHandler(second, at));
    // Families keep the order in which they were added: Alpha is 1 and passes, Beta is 2 and
    // fails.
    EXPECT_EQ(at.family, 2);
    EXPECT_FALSE(Storage().GetItem(at)->GetCheckResult());
    EXPECT_TRUE(Storage().GetItem(SProjectPosition{1, 1, 1})->GetCheckResult());
}
