// The user tools: checks of a tool, the stored form (also damaged), the limit
// on the number of tools, the menu entries, and starting real programs with
// their arguments taken literally.
#include <chrono>
#include <filesystem>
#include <thread>
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QMenu>

#include <gtest/gtest.h>

#include "platform/CSettingsStore.h"
#include "platform/CUserTools.h"

namespace fs = std::filesystem;

namespace {
// Returns the one QApplication a process may have. It reuses the one another test has made and
// makes its own only when there is none, so the tests can run in any order. The application it
// makes is never deleted and lasts until the process ends.
QApplication& ToolsApp()
{
    // QApplication keeps a reference to argc and the argv pointer for its whole life, so these
    // must be static and not locals that end with the call.
    static int argc = 1;
    static char arg0[] = "test_platform";
    static char* argv[] = {arg0, nullptr};
    // qobject_cast passes a null pointer through as null, so without an application the code falls
    // through to making one.
    if (auto* existing = qobject_cast<QApplication*>(QCoreApplication::instance()))
        return *existing;
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

// A folder in the temporary directory that exists as long as the object does. Name it as a local:
// when it goes out of scope the folder and everything in it are removed.
class ScratchFolder
{
public:
    ScratchFolder()
    {
        // The process id keeps test programs that run at the same time apart, and the counter
        // keeps folders within one process apart: the names end in _0, _1 and so on.
        static int counter = 0;
        mPath = fs::temp_directory_path() /
                ("pm_tools_test_" + std::to_string(getpid()) + "_" + std::to_string(counter++));
        fs::create_directories(mPath);
    }
    ~ScratchFolder()
    {
        // A destructor must not throw. With the error code remove_all reports a failure here, and
        // the failure is ignored.
        std::error_code ec;
        fs::remove_all(mPath, ec);
    }
    const fs::path& Path() const { return mPath; }

private:
    fs::path mPath;
};

// A detached program finishes on its own time: wait for what it makes.
bool WaitForFile(const fs::path& p)
{
    // Generous: a busy machine starts programs late.
    for (int i = 0; i < 1800; ++i) {
        // With an error code exists answers false instead of throwing, so the loop just tries
        // again.
        std::error_code ec;
        if (fs::exists(p, ec))
            return true;
        // 1800 rounds of 25 ms give a limit of 45 seconds; a file that is there at once costs no
        // wait.
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    return false;
}

// A manager set up as these tests need it: 32995 is the menu's placeholder command and 5001 to
// 5008 are the tool commands, which makes room for 5008 - 5001 + 1 = 8 tools.
CUserToolsManager EnabledManager()
{
    CUserToolsManager m;
    m.Enable(32995, 5001, 5008);
    return m;
}
} // namespace

TEST(UserTools, ChecksCleanTheToolOrRefuseIt)
{
    using R = CUserToolsManager::Result;
    struct Case
    {
        // The braces in the table fill name, program, arguments and folder in this order.
        CUserTool tool;
        R result;
        // The name and arguments expected after cleaning. They are compared only for rows that
        // expect Ok, so refused rows leave them empty.
        std::string name;
        std::vector<std::string> args;
    };
    // Blanks around a name or program go, but blanks inside an argument stay, and empty arguments
    // are dropped. A line break in a name becomes a blank, while in a program, argument or folder
    // it is refused. The argument with a zero byte needs its length given, since a plain literal
    // would end at the zero.
    const Case cases[] = {
        {{"  Viewer\t", " /usr/bin/display ", {"-a", "", "two words"}, ""}, R::Ok, "Viewer", {"-a", "two words"}},
        {{"A\nB", "p", {}, ""}, R::Ok, "A B", {}},
        {{" \t", "p", {}, ""}, R::NoName, "", {}},
        {{"x", "  ", {}, ""}, R::NoProgram, "", {}},
        {{"x", "p\nq", {}, ""}, R::BadText, "", {}},
        {{"x", "p", {"a\nb"}, ""}, R::BadText, "", {}},
        {{"x", "p", {std::string("a\0b", 3)}, ""}, R::BadText, "", {}},
        {{"x", "p", {}, "/tmp\r"}, R::BadText, "", {}},
        {{"x", "p", std::vector<std::string>(65, "a"), ""}, R::BadText, "", {}},
        {{"x", std::string(4097, 'p'), {}, ""}, R::BadText, "", {}},
    };
    for (const Case& c : cases) {
        // Check changes the tool in place, so each row is tried on a copy.
        CUserTool t = c.tool;
        SCOPED_TRACE(c.tool.name + "|" + c.tool.program);
        EXPECT_EQ(CUserToolsManager::Check(t), c.result);
        if (c.result == R::Ok) {
            EXPECT_EQ(t.name, c.name);
            EXPECT_EQ(t.arguments, c.args);
            EXPECT_EQ(t.program.find(' '), std::string::npos);
        }
    }
    // A long name is cut, never inside a UTF-8 sequence.
    CUserTool t{std::string(63, 'a') + "\xC3\xA9" + "b", "p", {}, ""};
    // The two-byte character takes bytes 64 and 65. The expected name stops after byte 63, so the
    // character goes as a whole and no lone first byte is left behind.
    EXPECT_EQ(CUserToolsManager::Check(t), R::Ok);
    EXPECT_EQ(t.name, std::string(63, 'a'));
}

TEST(UserTools, AtMostEightToolsAndOnlyWhenEnabled)
{
    // Without Enable there is no room at all, and Add answers Disabled, not Full.
    CUserToolsManager off;
    EXPECT_EQ(off.Add({"a", "p", {}, ""}), CUserToolsManager::Result::Disabled);
    EXPECT_EQ(off.MaxTools(), 0u);

    CUserToolsManager m = EnabledManager();
    EXPECT_EQ(m.MaxTools(), 8u);
    for (int i = 0; i < 8; ++i)
        ASSERT_EQ(m.Add({"t" + std::to_string(i), "p", {}, ""}), CUserToolsManager::Result::Ok);
    EXPECT_EQ(m.Add({"ninth", "p", {}, ""}), CUserToolsManager::Result::Full);
    EXPECT_EQ(m.Tools().size(), 8u);
    // The command is the first one plus the index: 5001 + 7 = 5008.
    EXPECT_EQ(m.CommandOf(7), 5008u);
    EXPECT_EQ(m.FindTool(5008)->name, "t7");
    EXPECT_EQ(m.FindTool(5009), nullptr);
    EXPECT_EQ(m.FindTool(5000), nullptr);

    std::vector<CUserTool> nine(9, CUserTool{"n", "p", {}, ""});
    // SetTools takes all or nothing: after a refusal the eight tools from before are still there.
    EXPECT_EQ(m.SetTools(nine), CUserToolsManager::Result::Full);
    EXPECT_EQ(m.Tools().size(), 8u);
    // One bad tool refuses the whole list.
    EXPECT_EQ(m.SetTools({{"ok", "p", {}, ""}, {"bad", "", {}, ""}}), CUserToolsManager::Result::NoProgram);
    EXPECT_EQ(m.Tools().size(), 8u);

    // Removing a tool moves the later ones down a command.
    ASSERT_TRUE(m.Remove(0));
    EXPECT_EQ(m.FindTool(5001)->name, "t1");
    EXPECT_EQ(m.FindTool(5008), nullptr);
    // Seven tools are left, at indexes 0 to 6, so 7 is out of range.
    EXPECT_FALSE(m.Remove(7));
}

TEST(UserTools, SavedToolsComeBackAndDamagedOnesAreSkipped)
{
    CUserToolsManager m = EnabledManager();
    // The arguments hold an equals sign, brackets and a backslash to show that the stored text
    // gives them back unchanged.
    ASSERT_EQ(m.Add({"Show it", "/usr/bin/display", {"-title", "a = b [c]", "back\\slash"}, "/tmp"}),
              CUserToolsManager::Result::Ok);
    ASSERT_EQ(m.Add({"Plain", "touch", {}, ""}), CUserToolsManager::Result::Ok);
    CSettingsStore store;
    // Only two tools are saved, so slot 7 is unused. SaveState has to clear such slots, or a
    // removed tool would come back at the next load.
    store.WriteString("Settings", "UserTool-7", "stale");
    m.SaveState(store, "Settings");
    EXPECT_FALSE(store.GetString("Settings", "UserTool-7"));

    // Through the file text, as the next run reads it.
    CSettingsStore reread;
    reread.Parse(store.Serialize());
    CUserToolsManager back = EnabledManager();
    ASSERT_EQ(back.LoadState(reread, "Settings"), 2);
    EXPECT_EQ(back.Tools()[0].name, "Show it");
    EXPECT_EQ(back.Tools()[0].program, "/usr/bin/display");
    EXPECT_EQ(back.Tools()[0].arguments, (std::vector<std::string>{"-title", "a = b [c]", "back\\slash"}));
    EXPECT_EQ(back.Tools()[0].folder, "/tmp");
    EXPECT_EQ(back.Tools()[1].name, "Plain");
    EXPECT_TRUE(back.Tools()[1].arguments.empty());

    // A stored tool is lines of text: name, program, folder, then one argument per line. The
    // folder may be empty but its line must be there, so "name\nprogram" is too short while
    // "name\nprogram\n" would do.
    const char* damaged[] = {
        "",                       // nothing
        "only a name",            // too few lines
        "name\nprogram",          // no folder line
        "\nprogram\n",            // no name
        "name\n\n",               // no program
        "name\x01\nprogram\n",    // a name that is not clean
        "name\nprog\x07ram\n",    // control character
        "name\nprogram\n/tmp\x1b", // control character in the folder
    };
    CSettingsStore bad;
    int slot = 1;
    for (const char* text : damaged)
        bad.WriteString("Settings", "UserTool-" + std::to_string(slot++), text);
    bad.WriteString("Settings", "UserTool-9", "beyond\nthe\n\nlast"); // only 1 to 8 are read
    bad.WriteInt("Settings", "UserTool-1", 5);                        // not a text
    CUserToolsManager none = EnabledManager();
    EXPECT_EQ(none.LoadState(bad, "Settings"), 0);

    // Damaged values among good ones: the good ones still load, in order.
    bad.WriteString("Settings", "UserTool-3", "Good\n/bin/true\n\n-x");
    // This value ends after an empty folder line, so the tool has no arguments.
    bad.WriteString("Settings", "UserTool-6", "Also good\n/bin/false\n");
    CUserToolsManager some = EnabledManager();
    ASSERT_EQ(some.LoadState(bad, "Settings"), 2);
    EXPECT_EQ(some.Tools()[0].name, "Good");
    EXPECT_EQ(some.Tools()[0].arguments, std::vector<std::string>{"-x"});
    EXPECT_EQ(some.Tools()[1].name, "Also good");
    // Loaded tools close up: those from slots 3 and 6 get indexes 0 and 1, so the second answers
    // to 5002, not 5006.
    EXPECT_EQ(some.CommandOf(1), 5002u);
}

TEST(UserTools, MenuShowsTheToolsInPlaceOfThePlaceholder)
{
    ToolsApp();
    QMenu menu;
    // The command number goes into the action's data, which is how a menu entry is tied to its
    // command.
    auto add = [&](UINT id) {
        QAction* a = menu.addAction(QStringLiteral("x"));
        a->setData(id);
        return a;
    };
    // A command outside the tools' range, to show that FillMenu leaves other entries alone.
    QAction* other = add(32996);
    std::vector<QAction*> tools;
    for (UINT id = 5001; id <= 5008; ++id)
        tools.push_back(add(id));
    QAction* placeholder = add(32995);
    CUserToolsManager m = EnabledManager();
    m.FillMenu(&menu);
    EXPECT_TRUE(placeholder->isVisible());
    for (QAction* a : tools)
        EXPECT_FALSE(a->isVisible());
    ASSERT_EQ(m.Add({"Fish & Chips", "p", {}, ""}), CUserToolsManager::Result::Ok);
    ASSERT_EQ(m.Add({"Second", "p", {}, ""}), CUserToolsManager::Result::Ok);
    m.FillMenu(&menu);
    EXPECT_FALSE(placeholder->isVisible());
    EXPECT_TRUE(tools[0]->isVisible());
    // In a Qt menu text a single ampersand marks the shortcut letter; a doubled one shows as one.
    EXPECT_EQ(tools[0]->text(), "Fish && Chips");
    EXPECT_TRUE(tools[1]->isVisible());
    EXPECT_EQ(tools[1]->text(), "Second");
    EXPECT_FALSE(tools[2]->isVisible());
    EXPECT_TRUE(other->isVisible());
    EXPECT_EQ(other->text(), "x");
}

TEST(UserTools, RunsTheProgramWithItsArgumentsInItsFolder)
{
    ToolsApp();
    if (!fs::exists("/usr/bin/touch"))
        GTEST_FAIL() << "no /usr/bin/touch";
    ScratchFolder folder;
    // Arguments are passed as they are: a blank, a quote, a semicolon and a
    // dollar sign make no shell syntax.
    const std::string odd = "a b;'$(x)'.txt";
    // "made.txt" is a relative name, so it turns up in the scratch folder only if the program was
    // started there.
    CUserTool tool{"Touch", "/usr/bin/touch", {"made.txt", odd}, folder.Path().string()};
    std::string error;
    ASSERT_TRUE(CUserToolsManager::Start(tool, &error)) << error;
    EXPECT_TRUE(WaitForFile(folder.Path() / "made.txt"));
    EXPECT_TRUE(WaitForFile(folder.Path() / odd));
    // Had the odd name been split at its blank, touch would have made a file named "a".
    EXPECT_FALSE(fs::exists(folder.Path() / "a"));

    // Through the command: the program name is looked up on the path.
    CUserToolsManager m = EnabledManager();
    // This tool has no folder, so the file is given by its full path.
    ASSERT_EQ(m.Add({"By name", "touch", {(folder.Path() / "second.txt").string()}, ""}),
              CUserToolsManager::Result::Ok);
    ASSERT_TRUE(m.Run(5001, &error)) << error;
    EXPECT_TRUE(WaitForFile(folder.Path() / "second.txt"));
}

TEST(UserTools, AProgramThatCannotStartGivesAMessage)
{
    ToolsApp();
    ScratchFolder folder;
    struct Case
    {
        CUserTool tool;
        std::string mention;
    };
    // Three ways to fail: a program that does not exist, a folder in place of a program, and a
    // good program whose working folder is missing. The second string is what the message has to
    // mention.
    const Case cases[] = {
        {{"Missing", (folder.Path() / "no-such-program").string(), {"x"}, ""}, "no-such-program"},
        {{"Not a program", folder.Path().string(), {}, ""}, "Not a program"},
        {{"Bad folder", "/usr/bin/touch", {"x"}, (folder.Path() / "gone").string()}, "gone"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tool.name);
        std::string error;
        EXPECT_FALSE(CUserToolsManager::Start(c.tool, &error));
        EXPECT_NE(error.find("'" + c.tool.name + "' could not be started"), std::string::npos) << error;
        EXPECT_NE(error.find(c.mention), std::string::npos) << error;
    }
    CUserToolsManager m = EnabledManager();
    std::string error;
    // With no tools 5001 stands for nothing; Run must fail and still give a message.
    EXPECT_FALSE(m.Run(5001, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(fs::exists(folder.Path() / "x"));
}
