/*
 * Compares a folder listing with the standard directory iterator over names and file kinds that
 * are easy to get wrong. Names and kinds are joined into one string per entry, so a single
 * comparison covers order, names and kinds.
 */
#include "core/FolderListing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include <sys/stat.h>

namespace fs = std::filesystem;

// The listing gives what the standard directory iterator gives, sorted by
// name, with the kinds the iterator's entries answer (links followed).
TEST(FolderListing, SameEntriesAndKindsAsTheDirectoryIterator)
{
    // The process id keeps parallel runs apart, and the removal clears what a broken run with the
    // same id left.
    const fs::path dir = fs::temp_directory_path() / ("pm_listing_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "Sub");
    fs::create_directories(dir / "b.cpg"); // a folder named as a file
    // By bytes "10" comes before "9" and "A.CPG" before "a.cpg".
    for (const char* name : {"z.cpg", "A.CPG", "a.cpg", ".hidden", "\xC3\xA9t\xC3\xA9.cpg", "10", "9"})
        std::ofstream(dir / name) << "x";
    fs::create_symlink("z.cpg", dir / "link-to-file");
    fs::create_symlink("Sub", dir / "link-to-folder");
    // A link without a target is neither folder nor regular file, like the pipe below, yet both
    // must be listed.
    fs::create_symlink("missing", dir / "dangling");
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);

    std::vector<fs::directory_entry> entries(fs::directory_iterator(dir), fs::directory_iterator{});
    // The iterator's order is unspecified, so it is sorted first.
    std::sort(entries.begin(), entries.end(), [](const fs::directory_entry& a, const fs::directory_entry& b) {
        return a.path().filename().string() < b.path().filename().string();
    });
    std::vector<std::string> expected;
    for (const auto& e : entries)
        expected.push_back(e.path().filename().string() + (e.is_directory() ? " dir" : "") +
                           (e.is_regular_file() ? " file" : ""));

    std::vector<std::string> got;
    std::vector<std::string> names;
    for (const SFolderEntry& e : ListFolder(dir))
    {
        got.push_back(e.name + (e.directory ? " dir" : "") + (e.regular ? " file" : ""));
        names.push_back(e.name);
    }
    EXPECT_EQ(got, expected);
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
    // 2 folders, 7 files, 3 links and 1 pipe.
    EXPECT_EQ(got.size(), 13u);

    // A missing folder and a path to a file both give an empty list, not an exception.
    EXPECT_TRUE(ListFolder(dir / "missing").empty());
    EXPECT_TRUE(ListFolder(dir / "z.cpg").empty());
    fs::remove_all(dir);
}
