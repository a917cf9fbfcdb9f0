/*
 * Exercises the helpers for file paths, folder walking and URIs, with most of the weight on
 * turning a path into a relative reference and back. MakeRelativeURI builds a reference from a
 * base file and a target, and StURI::ResolveAgainstPath has to lead it back to the same target;
 * colon-separated paths have a matching pair of functions and the same round trip. The tests that
 * need real files make them in a TempFolder of their own.
 */
#include "core/CFolderWalker.h"
#include "core/Errors.h"
#include "core/PathUtils.h"
#include "core/StURI.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A fresh, empty folder for one test, removed afterwards.
class TempFolder
{
public:
    // Clearing first removes what an interrupted run may have left behind. The folder depends only
    // on the name, so tests that may run at the same time need different names.
    explicit TempFolder(const std::string& name) : mPath(fs::temp_directory_path() / ("pm_paths_" + name))
    {
        fs::remove_all(mPath);
        fs::create_directories(mPath);
    }
    ~TempFolder() { fs::remove_all(mPath); }
    const fs::path& Path() const { return mPath; }
    void Touch(const std::string& relative) const
    {
        // The stream creates the file but not its folders. As a temporary it closes at the end of
        // its statement, so the file is complete on return.
        fs::create_directories((mPath / relative).parent_path());
        std::ofstream(mPath / relative) << "x";
    }

private:
    fs::path mPath;
};

// Reads the reference as URI text (the false) and resolves it against the folder of baseFile,
// whose last part is dropped.
std::string Resolve(const std::string& reference, const std::string& baseFile)
{
    StURI uri(reference, false);
    uri.ResolveAgainstPath(baseFile);
    std::string out;
    uri.ToString(out);
    return out;
}

} // namespace

TEST(Paths, AppSubfolders)
{
    // The application path is shared by the whole process, so it is put back at the end for the
    // tests that follow.
    const fs::path saved = GetAppFilePath();
    SetAppFilePath("/opt/pixmarque/bin/pixmarque");
    EXPECT_EQ(GetAppSubfolderPath("").string(), "/opt/pixmarque/bin/");
    EXPECT_EQ(GetAppSubfolderPath("Data").string(), "/opt/pixmarque/bin/Data/");
    char small[8] = "keep";
    // The path needs 24 characters and a zero byte. When it doesn't fit, the call fails and leaves
    // the buffer as it was instead of cutting the path.
    EXPECT_FALSE(CopyAppSubfolderPath("Data", sizeof small, small));
    EXPECT_STREQ(small, "keep");
    char big[64];
    EXPECT_TRUE(CopyAppSubfolderPath("", sizeof big, big));
    EXPECT_STREQ(big, "/opt/pixmarque/bin/");
    SetAppFilePath(saved);
}

TEST(Paths, NumberedFileNames)
{
    TempFolder dir("numbered");
    dir.Touch("Untitled.bdf");
    dir.Touch("Untitled 1.bdf");
    fs::path p = dir.Path() / "whatever.txt";
    // Only the folder of p is used; its file name is replaced. The plain name and number 1 are
    // taken, so the first free number is 2.
    EXPECT_TRUE(MakeNumberedFileName("Untitled", ".bdf", p));
    EXPECT_EQ(p, dir.Path() / "Untitled 2.bdf");
    fs::path bare = "loose.txt";
    EXPECT_TRUE(MakeNumberedFileName("pm_surely_absent_name", ".x", bare));
    EXPECT_EQ(bare, fs::path("pm_surely_absent_name.x")); // no folder: no root
}

TEST(Paths, CheckedDeleteAndMove)
{
    TempFolder dir("delete");
    dir.Touch("a.txt");
    dir.Touch("full/inside.txt");
    EXPECT_EQ(DeleteFileChecked(dir.Path() / "a.txt"), 0);
    EXPECT_FALSE(FileExists(dir.Path() / "a.txt"));
    EXPECT_EQ(DeleteFileChecked(dir.Path() / "full"), kErrWrite); // still there
    EXPECT_TRUE(FileExists(dir.Path() / "full"));

    dir.Touch("b.txt");
    dir.Touch("c.txt");
    // A move never replaces an existing target, unlike a plain rename on POSIX systems, and the
    // source stays in place.
    EXPECT_EQ(MoveFileChecked(dir.Path() / "b.txt", dir.Path() / "c.txt"), kErrWrite);
    EXPECT_TRUE(FileExists(dir.Path() / "b.txt"));
    EXPECT_EQ(MoveFileChecked(dir.Path() / "b.txt", dir.Path() / "d.txt"), 0);
    EXPECT_FALSE(FileExists(dir.Path() / "b.txt"));
    EXPECT_EQ(MoveFileChecked(dir.Path() / "missing", dir.Path() / "e.txt"), kErrWrite);

    // The file is really created, not just named, and in the folder of the given path, which keeps
    // a later rename on one file system.
    const fs::path temp = MakeTempFilePath(dir.Path() / "x.bdf");
    ASSERT_FALSE(temp.empty());
    EXPECT_EQ(temp.parent_path(), dir.Path());
    EXPECT_EQ(temp.filename().string().rfind("TempFile", 0), 0u);
    EXPECT_TRUE(fs::is_regular_file(temp));

    char buffer[260];
    const std::string longPath(300, 'p');
    // The text is cut to 259 characters so that the zero byte still fits in the 260.
    CopyPathToBuffer(longPath.c_str(), buffer);
    EXPECT_EQ(std::string(buffer).size(), 259u);
}

TEST(Paths, FolderWalkerVisitsEveryFileInNameOrder)
{
    TempFolder dir("walker");
    for (const char* f : {"b.txt", "a.txt", "sub/z.txt", "sub/deeper/y.txt", "c/x.txt"})
        dir.Touch(f);
    CFolderWalker walker(dir.Path() / "*");
    std::vector<std::string> seen;
    fs::path p;
    while (walker.Next(p))
        seen.push_back(fs::relative(p, dir.Path()).string());
    // Files and folders are sorted together on each level, and a folder is walked where its name
    // falls: sub/deeper/y.txt comes before sub/z.txt.
    EXPECT_EQ(seen, (std::vector<std::string>{"a.txt", "b.txt", "c/x.txt", "sub/deeper/y.txt", "sub/z.txt"}));
    CFolderWalker none(dir.Path() / "missing" / "*");
    EXPECT_FALSE(none.Next(p));
}

TEST(URI, ParseParts)
{
    struct Case { const char* text; const char* scheme; const char* host; const char* abs; const char* rel; const char* fragment; };
    // An absolute path is kept without its leading slash. A "URL:" prefix is dropped in either
    // case, a space ends the text ("a b/c" leaves "a"), and a tab is skipped, so "ab\tc" reads as
    // "abc".
    const Case cases[] = {
        {"abc://Host/a/b#top", "abc", "Host", "a/b", nullptr, "top"},
        {"URL:abc://h/x", "abc", "h", "x", nullptr, nullptr},
        {"url:abc://h/x", "abc", "h", "x", nullptr, nullptr},
        {"/a/b", nullptr, nullptr, "a/b", nullptr, nullptr},
        {"../b.bdf", nullptr, nullptr, nullptr, "../b.bdf", nullptr},
        {"a b/c", nullptr, nullptr, nullptr, "a", nullptr},
        {"ab\tc:rest", "abc", nullptr, nullptr, "rest", nullptr},
        {"", nullptr, nullptr, nullptr, nullptr, nullptr},
        {"#only", nullptr, nullptr, nullptr, nullptr, "only"},
        {"file:///home/u/f.bdf", "file", "", "home/u/f.bdf", nullptr, nullptr},
    };
    auto eq = [](const std::optional<std::string>& got, const char* want) {
        return want ? (got && *got == want) : !got;
    };
    for (const auto& c : cases) {
        StURI u(c.text, false);
        EXPECT_TRUE(eq(u.Scheme(), c.scheme)) << c.text;
        EXPECT_TRUE(eq(u.Host(), c.host)) << c.text;
        EXPECT_TRUE(eq(u.AbsolutePath(), c.abs)) << c.text;
        EXPECT_TRUE(eq(u.RelativePath(), c.rel)) << c.text;
        EXPECT_TRUE(eq(u.Fragment(), c.fragment)) << c.text;
    }
}

TEST(URI, FilePathsRoundTrip)
{
    // With true the text is taken as a file path, so the colon, percent and hash signs are
    // ordinary characters and must come back unchanged.
    for (const char* path : {"/home/u/My Font.bdf", "/tmp/a:b%c#d.bdf", "/x/\xC3\xA9t\xC3\xA9.pqb"}) {
        StURI u(path, true);
        std::string back;
        EXPECT_TRUE(u.ToString(back)) << path;
        EXPECT_EQ(back, path);
        char buffer[512];
        EXPECT_TRUE(u.Format(buffer, sizeof buffer));
        EXPECT_STREQ(buffer, path);
        // The shortest of these paths takes 12 bytes, so none fits.
        char tiny[8];
        EXPECT_FALSE(u.Format(tiny, sizeof tiny));
    }
    // A web address has no file path: ToString reports failure, while ToURIString still gives the
    // text.
    StURI web("http://h/x", false);
    std::string out;
    EXPECT_FALSE(web.ToString(out));
    EXPECT_EQ(web.ToURIString(), "http://h/x");
}

TEST(URI, Resolve)
{
    struct Case { const char* reference; const char* base; const char* expected; };
    // The base loses its file name first: "/Proj/Sub/p.fnp" becomes "/Proj/Sub/", and "../b.bdf"
    // then removes "Sub". Steps above the root are dropped, double slashes count as one, and %20
    // turns back into a space.
    const Case cases[] = {
        {"../b.bdf", "/Proj/Sub/p.fnp", "/Proj/b.bdf"},
        {"a.bdf", "/Proj/p.fnp", "/Proj/a.bdf"},
        {"../Fonts/a.bdf", "/Proj/p.fnp", "/Fonts/a.bdf"},
        {"./x/./y/../a.bdf", "/Proj/p.fnp", "/Proj/x/a.bdf"},
        {"../../../../a.bdf", "/Proj/p.fnp", "/a.bdf"},
        {"sub//a.bdf", "/Proj/p.fnp", "/Proj/sub/a.bdf"},
        {"file:///Other/a.bdf", "/Proj/p.fnp", "/Other/a.bdf"},
        {"My%20Font.bdf", "/Proj/p.fnp", "/Proj/My Font.bdf"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Resolve(c.reference, c.base), c.expected) << c.reference;

    // Another host keeps its own path and ignores the base's.
    StURI other("file://elsewhere/", false);
    other.ResolveAgainstPath("/Proj/p.fnp");
    ASSERT_TRUE(other.Host());
    EXPECT_EQ(*other.Host(), "elsewhere");
    EXPECT_EQ(other.AbsolutePath().value_or(""), "");
    // A reference of another scheme takes nothing of the base.
    StURI web("http:x", false);
    web.ResolveAgainstPath("/Proj/p.fnp");
    EXPECT_EQ(web.ToURIString(), "http://x/");
}

TEST(URI, EscapeAndUnescape)
{
    EXPECT_EQ(EscapeURIText("a b:c", 259), "a%20b%3Ac");
    EXPECT_EQ(EscapeURIText("a\\b/c", 259), "a/b/c");
    // The class argument chooses which characters stay as they are: the colon is escaped under
    // kURIClassPlus and kept under kURIClassPathColon.
    EXPECT_EQ(EscapeURIText("a+b/c:d", 259, kURIClassPlus), "a+b/c%3Ad");
    EXPECT_EQ(EscapeURIText("a+b/c:d", 259, kURIClassPathColon), "a+b/c:d");
    EXPECT_EQ(EscapeURIText("\x01\xFF", 259), "%01%FF");
    // The space needs three characters, and 2 + 3 passes the limit of 4, so the text ends before
    // it.
    EXPECT_EQ(EscapeURIText("ab cd", 4), "ab"); // never cut inside an escape
    EXPECT_EQ(UnescapeURIText("a%20b%3Ac"), "a b:c");
    EXPECT_EQ(UnescapeURIText("%4g"), std::string("\x40")); // a non-hex digit counts as 0
    struct Case { const char* in; const char* out; };
    // An escape without two characters after the percent sign stays as written. So does %00,
    // because a zero byte would end the text early wherever it is used as a C string.
    const Case hostile[] = {{"50%", "50%"}, {"%4", "%4"}, {"%", "%"}, {"a%00b", "a%00b"}};
    for (const auto& c : hostile)
        EXPECT_EQ(UnescapeURIText(c.in), c.out) << c.in;
}

TEST(URI, Simplify)
{
    struct Case { const char* in; const char* out; };
    // Dot steps are removed from the path only, so the query "x/../y" is left alone. A ".." too
    // many is dropped below a host but kept in a relative path: in "a/../../b" the first cancels
    // "a" and the second remains. Scheme and host become lower case, the rest keeps its case.
    const Case cases[] = {
        {"HTTP://h/a/./b/../c", "http://h/a/c"},
        {"http://h/a/b/..", "http://h/a/"},
        {"http://h/a/.", "http://h/a/"},
        {"http://h/../../x", "http://h/x"},
        {"http://h/a//b///c", "http://h/a/b/c"},
        {"http://h/a/../b?x/../y", "http://h/b?x/../y"},
        {"a/../../b", "../b"},
        {"x:/a/../b", "x:/b"},
        {"news:Some@HOST.Example", "news:Some@host.example"},
        {"http://h", "http://h"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SimplifyURI(c.in), c.out) << c.in;
}

TEST(URI, ColonPaths)
{
    // The leading colon marks a relative path and each further one goes up a folder, so "::" gives
    // a single "../".
    EXPECT_EQ(ColonPathToURIPath(":Fonts:a.bdf", 100), "Fonts/a.bdf");
    EXPECT_EQ(ColonPathToURIPath("::Fonts:a.bdf", 100), "../Fonts/a.bdf");
    EXPECT_EQ(ColonPathToURIPath(":", 100), "");
    EXPECT_EQ(ColonPathToURIPath(":My Fonts:a", 100), "My%20Fonts/a");
}

TEST(URI, RelativeReferences)
{
    struct Case { const char* base; const char* target; const char* expected; };
    // The common part has to end at a slash: "/Projects/" and "/Proj/" share five characters but
    // only the root folder, which gives "../Proj/a.bdf".
    const Case cases[] = {
        {"/Proj/p.fnp", "/Proj/a.bdf", "a.bdf"},
        {"/Proj/p.fnp", "/Fonts/a.bdf", "../Fonts/a.bdf"},
        {"/Proj/Sub/p.fnp", "/Proj/My Font.bdf", "../My%20Font.bdf"},
        {"/Projects/p.fnp", "/Proj/a.bdf", "../Proj/a.bdf"},
        {"rel/p.fnp", "other/a.bdf", "file://other/a.bdf"},
        {"ab/p.fnp", "a/x.bdf", "file://a/x.bdf"}, // no common "/": absolute form, never empty
    };
    for (const auto& c : cases) {
        const std::string rel = MakeRelativeURI(c.base, c.target);
        EXPECT_EQ(rel, c.expected) << c.base << " -> " << c.target;
    }
    // Every stored reference resolves back to its target.
    for (const auto& c : cases) {
        if (c.base[0] != '/')
            continue;
        EXPECT_EQ(Resolve(MakeRelativeURI(c.base, c.target), c.base), c.target) << c.target;
    }
}

TEST(Paths, ColonPaths)
{
    EXPECT_EQ(SlashesToColons("a\\b/c"), "a:b:c");
    struct Case { const char* base; const char* target; const char* relative; };
    // Paths on different volumes share nothing, so the target is returned in full, without a
    // leading colon.
    const Case cases[] = {
        {"Disk:Proj:p.fnp", "Disk:Proj:a.bdf", ":a.bdf"},
        {"Disk:Proj:p.fnp", "Disk:Fonts:a.bdf", "::Fonts:a.bdf"},
        {"Disk:Proj:Sub:p.fnp", "Disk:Proj:Other:a.bdf", "::Other:a.bdf"},
        {"Disk:Proj:p.fnp", "Other:Fonts:a.bdf", "Other:Fonts:a.bdf"},
    };
    for (const auto& c : cases) {
        const auto rel = MakeRelativeColonPath(c.base, c.target);
        ASSERT_TRUE(rel.has_value()) << c.target;
        EXPECT_EQ(*rel, c.relative) << c.target;
        EXPECT_EQ(ResolveColonPath(c.base, *rel), c.target) << c.target;
        if ((*rel)[0] == ':') {
            // Both sides are truth values: the URI form starts with ".." exactly when a second
            // colon follows the first.
            EXPECT_EQ(ColonPathToURIPath(*rel, 300).find("..") == 0, (*rel)[1] == ':');
        }
    }
    // A base that is too long gives no value at all rather than a shortened path.
    EXPECT_FALSE(MakeRelativeColonPath(std::string(2049, 'x'), "a:b").has_value());
    // Five colons ask for four folders up, but the climb stops at the volume name.
    EXPECT_EQ(ResolveColonPath("Disk:p.fnp", ":::::a"), "Disk:a");
}
