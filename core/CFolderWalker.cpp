/*
 * Walks folders depth first with a stack of sorted listings: Open pushes one, and Next consumes
 * the top one, so a subfolder's files come before the rest of its parent's entries.
 */
#include "core/CFolderWalker.h"

#include <algorithm>
#include <system_error>

namespace fs = std::filesystem;

CFolderWalker::CFolderWalker(const fs::path& pattern)
{
    const fs::path folder = pattern.parent_path();
    if (!folder.empty())
        Open(folder);
}

bool CFolderWalker::Open(const fs::path& folder)
{
    std::error_code ec;
    Listing listing;
    fs::directory_iterator it(folder, ec), end;
    // An unreadable folder pushes nothing, and Next carries on with the parent.
    if (ec)
        return false;
    for (; it != end; it.increment(ec)) {
        if (ec)
            break;
        listing.entries.push_back(*it);
    }
    std::sort(listing.entries.begin(), listing.entries.end(),
              [](const fs::directory_entry& a, const fs::directory_entry& b) { return a.path().filename() < b.path().filename(); });
    mSearches.push_back(std::move(listing));
    mPatterns.Push((folder / "*").string());
    return true;
}

bool CFolderWalker::Next(fs::path& path)
{
    while (!mSearches.empty()) {
        Listing& top = mSearches.back();
        if (top.next >= top.entries.size()) {
            mSearches.pop_back();
            mPatterns.Drop();
            continue;
        }
        // Copied before Open, whose push can reallocate mSearches and invalidate top.
        const fs::directory_entry entry = top.entries[top.next++];
        std::error_code ec;
        // Links to folders are returned as paths, not entered, so link cycles cannot trap the
        // walk.
        if (entry.is_directory(ec) && !entry.is_symlink(ec)) {
            Open(entry.path());
            continue;
        }
        path = entry.path();
        return true;
    }
    return false;
}
