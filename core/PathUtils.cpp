/*
 * Finds the program's folder, tests, deletes, moves and names files, and converts between full and
 * relative colon paths. The program path is shared state behind a mutex, and the subfolder
 * functions build on GetAppFilePath. Deleting and moving ignore the system's error codes and judge
 * success by calling FileExists afterwards. MakeRelativeColonPath and ResolveColonPath are
 * counterparts that work purely on text and never touch the disk.
 */
#include "core/PathUtils.h"

#include "core/Errors.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <system_error>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::mutex gAppPathMutex;
fs::path gAppFilePath;

} // namespace

void SetAppFilePath(const fs::path& path)
{
    std::lock_guard<std::mutex> lock(gAppPathMutex);
    gAppFilePath = path;
}

fs::path GetAppFilePath()
{
    std::lock_guard<std::mutex> lock(gAppPathMutex);
    // The link is read only while no path is stored. A failed read stores nothing, so the next
    // call tries again, and setting an empty path brings back this default.
    if (gAppFilePath.empty()) {
        std::error_code ec;
        fs::path exe = fs::read_symlink("/proc/self/exe", ec);
        if (!ec)
            gAppFilePath = exe;
    }
    return gAppFilePath;
}

fs::path GetAppSubfolderPath(const std::string& name)
{
    const std::string app = GetAppFilePath().string();
    const size_t slash = app.rfind('/');
    std::string folder = slash == std::string::npos ? app : app.substr(0, slash + 1);
    if (!name.empty())
        folder += name + "/";
    return fs::path(folder);
}

bool CopyAppSubfolderPath(const std::string& name, size_t size, char* buffer)
{
    const std::string path = GetAppSubfolderPath(name).string();
    // The extra byte is for the terminator. On failure the buffer is left as it was.
    if (!buffer || path.size() + 1 > size)
        return false;
    std::memcpy(buffer, path.c_str(), path.size() + 1);
    return true;
}

bool FileExists(const fs::path& path)
{
    std::error_code ec;
    // The link itself is examined, not its target, so a dangling symbolic link still counts as
    // existing and its name as taken.
    return !path.empty() && fs::exists(fs::symlink_status(path, ec)) && !ec;
}

void CopyPathToBuffer(const char* path, char (&buffer)[260])
{
    size_t n = path ? std::strlen(path) : 0;
    if (n > 259)
        n = 259;
    if (n)
        std::memcpy(buffer, path, n);
    buffer[n] = '\0';
}

int16_t DeleteFileChecked(const fs::path& path)
{
    std::error_code ec;
    // Deleting a file that was never there gives 0, because only its presence afterwards matters.
    fs::remove(path, ec);
    return FileExists(path) ? kErrWrite : 0;
}

int16_t MoveFileChecked(const fs::path& from, const fs::path& to)
{
    // A POSIX rename silently replaces an existing file, so the destination has to be tested
    // first.
    if (FileExists(to))
        return kErrWrite;
    std::error_code ec;
    fs::rename(from, to, ec);
    return FileExists(to) ? 0 : kErrWrite;
}

fs::path MakeTempFilePath(const fs::path& path)
{
    fs::path folder = path.parent_path();
    if (folder.empty())
        folder = ".";
    std::string pattern = (folder / "TempFileXXXXXX").string();
    // mkstemp overwrites the six X characters in place, so the pattern must be a writable string.
    // It also creates the file, which remains after close for the caller to use and remove.
    const int fd = mkstemp(pattern.data());
    if (fd < 0)
        return {};
    close(fd);
    return fs::path(pattern);
}

bool MakeNumberedFileName(const std::string& baseName, const std::string& extension, fs::path& path)
{
    // Only the folder of the incoming path is used; its file name is ignored. Nothing is created,
    // so the name is not reserved.
    const fs::path folder = path.parent_path();
    constexpr int kMaxTries = 100000;
    for (int n = 0; n < kMaxTries; ++n) {
        std::string name = baseName;
        if (n > 0)
            name += " " + std::to_string(n);
        name += extension;
        fs::path candidate = folder.empty() ? fs::path(name) : folder / name;
        if (!FileExists(candidate)) {
            path = candidate;
            return true;
        }
    }
    return false;
}

std::string SlashesToColons(std::string text)
{
    for (char& c : text)
        if (c == '\\' || c == '/')
            c = ':';
    return text;
}

std::optional<std::string> MakeRelativeColonPath(const std::string& basePath, const std::string& targetPath)
{
    if (basePath.size() > kMaxColonPathLength || targetPath.size() > kMaxColonPathLength)
        return std::nullopt;
    const size_t baseVolume = basePath.find(':');
    const size_t targetVolume = targetPath.find(':');
    if (baseVolume == std::string::npos || targetVolume == std::string::npos ||
        basePath.compare(0, baseVolume, targetPath, 0, targetVolume) != 0 || baseVolume != targetVolume)
        return targetPath;
    const std::string folder = basePath.substr(0, basePath.rfind(':') + 1);
    // The longest common run of whole parts.
    size_t common = 0;
    // The common length moves only at a colon, so "Disk:Font:" and "Disk:Fonts:" share just
    // "Disk:" although more letters agree.
    for (size_t i = 0; i < folder.size() && i < targetPath.size() && folder[i] == targetPath[i]; ++i)
        if (folder[i] == ':')
            common = i + 1;
    std::string result = ":";
    // Each colon left in the base folder is one level to leave. From "Disk:Proj:Main:a.prj" to
    // "Disk:Proj:Fonts:b.bdf" the common part is "Disk:Proj:", "Main:" adds one colon, and the
    // result is "::Fonts:b.bdf".
    for (size_t i = common; i < folder.size(); ++i)
        if (folder[i] == ':')
            result += ':';
    result += targetPath.substr(common);
    if (result.size() > kMaxColonPathLength)
        return std::nullopt;
    return result;
}

std::string ResolveColonPath(const std::string& basePath, const std::string& relativePath)
{
    if (relativePath.empty() || relativePath.front() != ':')
        return relativePath;
    std::string folder = basePath.substr(0, basePath.rfind(':') == std::string::npos ? 0 : basePath.rfind(':') + 1);
    size_t i = 1;
    for (; i < relativePath.size() && relativePath[i] == ':'; ++i) {
        // Climb one level, never above the volume.
        if (folder.size() > 1) {
            // The search starts before the trailing colon, otherwise it would find that one again.
            // "Disk:Proj:Main:" becomes "Disk:Proj:", while "Disk:" has no earlier colon and
            // stays, with surplus colons simply consumed. The size test above keeps the
            // subtraction from wrapping.
            const size_t previous = folder.rfind(':', folder.size() - 2);
            if (previous != std::string::npos)
                folder.resize(previous + 1);
        }
    }
    return folder + relativePath.substr(i);
}
