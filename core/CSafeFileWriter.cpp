#include "core/CSafeFileWriter.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The file a save really replaces: the end of a chain of symbolic links.
fs::path ResolveTarget(const fs::path& target)
{
    std::error_code ec;
    fs::path p = target;
    for (int i = 0; i < 32 && fs::is_symlink(fs::symlink_status(p, ec)); ++i) {
        fs::path link = fs::read_symlink(p, ec);
        if (ec)
            break;
        p = link.is_absolute() ? link : p.parent_path() / link;
    }
    return p;
}

} // namespace

CSafeFileWriter::CSafeFileWriter(const fs::path& target) : mTarget(ResolveTarget(target))
{
    fs::path folder = mTarget.parent_path();
    if (folder.empty())
        folder = ".";
    std::random_device rd;
    for (int attempt = 0; attempt < 100; ++attempt) {
        char suffix[16];
        std::snprintf(suffix, sizeof suffix, "%08x", static_cast<unsigned>(rd()));
        fs::path candidate = folder / ("." + mTarget.filename().string() + ".pqsave-" + suffix);
        int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            Fail("cannot create a temporary file beside the target", errno);
            return;
        }
        ::close(fd);
        mTempPath = candidate;
        break;
    }
    if (mTempPath.empty()) {
        Fail("cannot create a temporary file beside the target", EEXIST);
        return;
    }
    mStream.SetPath(mTempPath);
    if (mStream.Open(CBufferedFileStream::kModeReadWrite) < 0) {
        Fail("cannot open the temporary file", errno);
        ::unlink(mTempPath.c_str());
        mTempPath.clear();
    }
}

CSafeFileWriter::~CSafeFileWriter()
{
    if (!mCommitted)
        Abandon();
}

void CSafeFileWriter::Fail(const std::string& what, int err)
{
    mError = what;
    if (err)
        mError += std::string(": ") + std::strerror(err);
}

void CSafeFileWriter::Abandon()
{
    mStream.Close();
    if (!mTempPath.empty()) {
        ::unlink(mTempPath.c_str());
        mTempPath.clear();
    }
}

bool CSafeFileWriter::Commit()
{
    if (mCommitted)
        return true;
    if (!mStream.IsOpen() || mTempPath.empty()) {
        if (mError.empty())
            mError = "no file to save";
        Abandon();
        return false;
    }
    if (mStream.GetWriteError() != 0) {
        Fail("writing the file failed", ENOSPC);
        Abandon();
        return false;
    }
    if (mStream.Flush(true) != 0 || mStream.GetWriteError() != 0) {
        Fail("writing the file to the disk failed", errno);
        Abandon();
        return false;
    }
    if (mStream.Close() != 0) {
        Fail("closing the file failed", errno);
        Abandon();
        return false;
    }
    // Keep the permissions of the file being replaced.
    struct stat st;
    if (::stat(mTarget.c_str(), &st) == 0)
        ::chmod(mTempPath.c_str(), st.st_mode & 07777);
    if (::rename(mTempPath.c_str(), mTarget.c_str()) != 0) {
        Fail("replacing the file failed", errno);
        Abandon();
        return false;
    }
    mTempPath.clear();
    mCommitted = true;
    // Make the rename itself durable.
    fs::path folder = mTarget.parent_path();
    int dfd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        fsync(dfd);
        ::close(dfd);
    }
    return true;
}

bool CSafeFileWriter::WriteFile(const fs::path& target, const void* data, size_t size)
{
    if (size > 0x7FFFFFFF)
        return false;
    CSafeFileWriter writer(target);
    if (!writer.IsOpen())
        return false;
    writer.Stream().WriteBlock(data, static_cast<int32_t>(size));
    return writer.Commit();
}
