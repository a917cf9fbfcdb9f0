/*
 * Keeps a list of file paths, newest first and without duplicates, at most mSize long, and maps it
 * to consecutive command ids from mFirst. ReadList and WriteList exchange it with the
 * application's profile, one entry per slot. UpdateMenu writes it into the menu actions that carry
 * those ids, so it has to run again after the list changes.
 */
#include "platform/CRecentFileList.h"

#include <filesystem>

#include <QAction>
#include <QMenu>

#include "platform/CWinApp.h"

CRecentFileList::CRecentFileList(UINT firstCommand, std::string section, std::string entryFormat, size_t size)
    : mFirst(firstCommand), mSection(std::move(section)), mFormat(std::move(entryFormat)), mSize(size)
{
}

std::string CRecentFileList::EntryName(size_t index) const
{
    // A format of "File%d" names index 0 "File1"; without a %d the slots would share one name.
    std::string name = mFormat;
    size_t at = name.find("%d");
    if (at != std::string::npos)
        name.replace(at, 2, std::to_string(index + 1));
    return name;
}

bool CRecentFileList::Acceptable(const std::string& path)
{
    if (path.empty() || path.size() > kMaxPathLength)
        return false;
    // As unsigned char, UTF-8 bytes above 0x7F cannot compare as negative and be refused.
    for (unsigned char c : path)
        if (c < 0x20 || c == 0x7F)
            return false;
    return true;
}

std::string CRecentFileList::PathOf(UINT command) const
{
    if (command < mFirst || command - mFirst >= mPaths.size())
        return {};
    return mPaths[command - mFirst];
}

void CRecentFileList::Add(const std::string& path)
{
    if (!Acceptable(path) || mSize == 0)
        return;
    std::error_code ec;
    std::filesystem::path full = std::filesystem::absolute(path, ec);
    std::string kept = ec ? path : full.lexically_normal().string();
    // Making the path absolute can push it past the length limit, so it is tested again.
    if (!Acceptable(kept))
        return;
    // Taking out an equal path first moves it to the front instead of listing it twice.
    Remove(kept);
    mPaths.insert(mPaths.begin(), kept);
    if (mPaths.size() > mSize)
        mPaths.resize(mSize);
}

void CRecentFileList::Remove(size_t index)
{
    if (index < mPaths.size())
        mPaths.erase(mPaths.begin() + std::ptrdiff_t(index));
}

bool CRecentFileList::Remove(const std::string& path)
{
    for (size_t i = 0; i < mPaths.size(); ++i)
        if (mPaths[i] == path) {
            Remove(i);
            return true;
        }
    return false;
}

void CRecentFileList::ReadList(CWinApp& app)
{
    mPaths.clear();
    for (size_t i = 0; i < mSize; ++i) {
        std::string path = app.GetProfileString(mSection, EntryName(i), "");
        if (!Acceptable(path))
            continue;
        bool seen = false;
        for (const std::string& p : mPaths)
            seen = seen || p == path;
        if (!seen)
            mPaths.push_back(path);
    }
}

void CRecentFileList::WriteList(CWinApp& app) const
{
    for (size_t i = 0; i < mSize; ++i) {
        if (i < mPaths.size())
            app.WriteProfileString(mSection, EntryName(i), mPaths[i]);
        else if (CSettingsStore* store = app.GetSettingsStore())
            store->DeleteValue(mSection, EntryName(i));
    }
}

std::string CRecentFileList::DisplayName(const std::string& path, size_t maxLength)
{
    if (path.size() <= maxLength)
        return path;
    // Keep the file name whole, and as much of its folder as fits.
    size_t slash = path.find_last_of('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash);
    if (name.size() + 3 >= maxLength)
        return "..." + name;
    std::string head = path.substr(0, slash);
    size_t room = maxLength - name.size() - 3;
    // The path exceeds maxLength here, so head is longer than room. With maxLength 20,
    // "/home/user/docs/report.txt" leaves room 6, the tail "r/docs" is cut to "/docs", and the
    // result is ".../docs/report.txt".
    std::string tail = head.substr(head.size() - room);
    // Whole folder names only.
    size_t cut = tail.find('/');
    tail = cut == std::string::npos ? std::string() : tail.substr(cut);
    return "..." + tail + name;
}

void CRecentFileList::UpdateMenu(QMenu* menu, const std::string& emptyText) const
{
    if (!menu)
        return;
    for (QAction* a : menu->actions()) {
        if (a->isSeparator() || a->menu())
            continue;
        UINT cmd = a->data().toUInt();
        // The limit is mSize, not the current count, so actions of unused slots get through to be
        // hidden.
        if (cmd < mFirst || cmd - mFirst >= mSize)
            continue;
        size_t index = cmd - mFirst;
        if (index < mPaths.size()) {
            // Qt reads a single & in menu text as a shortcut mark, so those in the path are
            // doubled.
            QString text = QString::fromStdString(DisplayName(mPaths[index])).replace('&', QStringLiteral("&&"));
            QString key = index < 9 ? QStringLiteral("&%1 ").arg(index + 1) : QStringLiteral("1&0 ");
            a->setText(key + text);
            a->setVisible(true);
        } else if (index == 0) {
            a->setText(QString::fromStdString(emptyText));
            a->setVisible(true);
        } else {
            a->setVisible(false);
        }
    }
}
