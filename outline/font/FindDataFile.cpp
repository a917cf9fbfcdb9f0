/*
 * Resolves a folder and file name against an ordered list of base folders kept in one shared
 * static list. SetDataFolders replaces that list, and until it has been called a lookup finds
 * nothing. The lookup finishes one base, exact spelling first and then ignoring ASCII case, before
 * it goes on to the next, so a differently cased file in an early folder wins over an exact one in
 * a later folder.
 */
#include "outline/font/FindDataFile.h"

#include <algorithm>
#include <system_error>

namespace fs = std::filesystem;

namespace
{
// Built on the first call, so it can be used during static initialisation whatever the order of
// the source files.
std::vector<fs::path>& Folders()
{
    static std::vector<fs::path> folders;
    return folders;
}

bool EqualNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
    {
        // Only A to Z are folded; bytes of 128 and up compare as they are, so accented letters in
        // UTF-8 must match exactly.
        unsigned char x = static_cast<unsigned char>(a[i]);
        unsigned char y = static_cast<unsigned char>(b[i]);
        if (x >= 'A' && x <= 'Z')
            x = static_cast<unsigned char>(x + 32);
        if (y >= 'A' && y <= 'Z')
            y = static_cast<unsigned char>(y + 32);
        if (x != y)
            return false;
    }
    return true;
}

// One path component under dir: the exact name when it exists, else the
// first entry (in name order) equal ignoring case; empty when none.
fs::path Component(const fs::path& dir, std::string_view name)
{
    std::error_code ec;
    fs::path exact = dir / fs::path(std::string(name));
    if (fs::exists(exact, ec))
        return exact;
    // The sorted order makes the choice repeatable when several entries differ only in case: asked
    // for "Map.dat", a folder with "map.dat" and "MAP.DAT" gives "MAP.DAT", because capitals sort
    // first.
    for (const auto& e : SortedFolderEntries(dir))
        if (EqualNoCase(e.path().filename().string(), name))
            return e.path();
    return {};
}
} // namespace

std::filesystem::path FindEntryNoCase(const fs::path& dir, std::string_view name) { return Component(dir, name); }

void SetDataFolders(std::vector<fs::path> folders) { Folders() = std::move(folders); }

const std::vector<fs::path>& GetDataFolders() { return Folders(); }

std::vector<fs::path> DataFolderOrder(const fs::path& sharedUser, const fs::path& appUser,
                                      const fs::path& sharedMachine, const fs::path& appMachine)
{
    return {sharedUser, appUser, sharedMachine, appMachine};
}

bool IsExistingDataFile(const fs::path& p)
{
    std::error_code ec;
    return fs::is_regular_file(p, ec);
}

std::vector<fs::directory_entry> SortedFolderEntries(const fs::path& dir)
{
    std::vector<fs::directory_entry> out;
    std::error_code ec;
    fs::directory_iterator it(dir, ec);
    // A missing or unreadable folder ends as an empty list, which the callers treat as no match.
    if (ec)
        return out;
    for (const auto& e : it)
        out.push_back(e);
    std::sort(out.begin(), out.end(),
              [](const fs::directory_entry& a, const fs::directory_entry& b) {
                  return a.path().filename().string() < b.path().filename().string();
              });
    return out;
}

fs::path FindFileNoCase(const fs::path& base, std::string_view folder, std::string_view file)
{
    fs::path dir = base;
    if (!folder.empty())
    {
        dir = Component(base, folder);
        if (dir.empty())
            return {};
    }
    fs::path f = Component(dir, file);
    // A folder bearing the file's name is turned down here, and no second candidate is tried.
    if (f.empty() || !IsExistingDataFile(f))
        return {};
    return f;
}

int32_t FindDataFile(fs::path& out, std::string_view folder, std::string_view file)
{
    out.clear();
    for (const auto& base : Folders())
    {
        // Written before the test, which is what leaves the last path in out on failure; with no
        // data folders out stays empty.
        out = base / fs::path(std::string(folder)) / fs::path(std::string(file));
        if (IsExistingDataFile(out))
            return 1;
        fs::path found = FindFileNoCase(base, folder, file);
        if (!found.empty())
        {
            out = found;
            return 1;
        }
    }
    return 0;
}
