/*
 * Lists the entries of one folder, sorted by name, without descending into subfolders. A folder
 * that cannot be opened gives an empty list.
 */
#include "core/FolderListing.h"

#include <algorithm>

#include <dirent.h>
#include <sys/stat.h>

std::vector<SFolderEntry> ListFolder(const std::filesystem::path& dir)
{
    std::vector<SFolderEntry> out;
    DIR* stream = ::opendir(dir.c_str());
    if (!stream)
        return out;
    while (const dirent* e = ::readdir(stream))
    {
        const char* name = e->d_name;
        if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)))
            continue;
        SFolderEntry entry;
        entry.name = name;
        // d_type spares a stat for plain entries. For links stat follows the target, so a link to
        // a folder counts as a directory.
        if (e->d_type == DT_DIR)
            entry.directory = true;
        else if (e->d_type == DT_REG)
            entry.regular = true;
        else if (e->d_type == DT_LNK || e->d_type == DT_UNKNOWN)
        {
            struct stat st{};
            if (::stat((dir / entry.name).c_str(), &st) == 0)
            {
                entry.directory = S_ISDIR(st.st_mode);
                entry.regular = S_ISREG(st.st_mode);
            }
        }
        out.push_back(std::move(entry));
    }
    ::closedir(stream);
    // readdir promises no order, so sorting makes the result repeatable.
    std::sort(out.begin(), out.end(), [](const SFolderEntry& a, const SFolderEntry& b) { return a.name < b.name; });
    return out;
}
