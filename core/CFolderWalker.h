#pragma once
// Walks every file below a folder, descending into each subfolder as it is
// met. Entries of each folder are visited in name order.
#include "core/CStringStack.h"

#include <filesystem>
#include <string>
#include <vector>

class CFolderWalker
{
public:
    // pattern: a folder followed by a file pattern (for example "<folder>/*");
    // only the folder part is used, every file below it is visited.
    explicit CFolderWalker(const std::filesystem::path& pattern);
    virtual ~CFolderWalker() = default;

    // The next file's full path; false when every folder is done.
    bool Next(std::filesystem::path& path);

private:
    struct Listing
    {
        std::vector<std::filesystem::directory_entry> entries;
        size_t next = 0;
    };
    bool Open(const std::filesystem::path& folder);

    std::vector<Listing> mSearches;
    CStringStack mPatterns;
};
