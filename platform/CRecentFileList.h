#pragma once
// Plays the role of the framework's recent-file list: the last opened
// paths, most recent first, kept in the profile ("File1" ... under a
// section) and shown in a menu in place of its first command.
#include <string>
#include <vector>

#include "platform/CWnd.h"

class CWinApp;
class QMenu;

class CRecentFileList
{
public:
    static constexpr size_t kMaxPathLength = 4096;

    CRecentFileList(UINT firstCommand, std::string section, std::string entryFormat, size_t size);

    size_t GetSize() const { return mSize; }
    const std::vector<std::string>& Paths() const { return mPaths; }
    UINT FirstCommand() const { return mFirst; }
    // The path of a command (empty when the command has none).
    std::string PathOf(UINT command) const;

    // Puts the path first (once), dropping the oldest beyond the size; a
    // path that cannot be kept (empty, control characters, too long) is ignored.
    void Add(const std::string& path);
    void Remove(size_t index);
    bool Remove(const std::string& path);

    // The profile values: "File1" ... ("File%d" is the entry format).
    void ReadList(CWinApp& app);
    void WriteList(CWinApp& app) const;

    // Shows one entry per path in the menu entries of the commands
    // first .. first + size - 1 ("&1 path"); with no path only the first
    // entry shows, with the given text.
    void UpdateMenu(QMenu* menu, const std::string& emptyText) const;
    // The text an entry shows for a path: long folders are cut from the left.
    static std::string DisplayName(const std::string& path, size_t maxLength = 60);

private:
    std::string EntryName(size_t index) const;
    static bool Acceptable(const std::string& path);

    UINT mFirst;
    std::string mSection;
    std::string mFormat;
    size_t mSize;
    std::vector<std::string> mPaths;
};
