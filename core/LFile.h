#pragma once
// A file named by a path, opened and closed explicitly, that can also be read
// or written whole. Open failures throw the cause as an int32_t (see
// LFile::Cause); whole-file and seek operations throw kErrRead as int16_t.
#include <cstdint>
#include <filesystem>

#include "core/LStream.h"

struct MemoryHandle;

class LFile
{
public:
    // Causes thrown by Open and OpenNew (the platform's file-exception causes).
    enum Cause : int32_t {
        kCauseNone = 0,
        kCauseGeneric = 1,
        kCauseFileNotFound = 2,
        kCauseBadPath = 3,
        kCauseTooManyOpenFiles = 4,
        kCauseAccessDenied = 5,
        kCauseInvalidFile = 6,
        kCauseDirectoryFull = 8,
        kCauseBadSeek = 9,
        kCauseHardIO = 10,
        kCauseSharingViolation = 11,
        kCauseLockViolation = 12,
        kCauseDiskFull = 13,
        kCauseEndOfFile = 14,
    };
    // Permissions of Open: bit 0 read, bit 1 write.
    static constexpr int16_t kReadExclusive = 0;  // read; no other opener
    static constexpr int16_t kReadPermission = 1; // read; other readers allowed
    static constexpr int16_t kWritePermission = 2; // create or truncate, write; exclusive
    static constexpr int16_t kReadWritePermission = 3; // existing file; exclusive

    LFile();
    explicit LFile(const std::filesystem::path& path);
    LFile(const LFile&) = delete;
    LFile& operator=(const LFile&) = delete;
    virtual ~LFile();

    virtual void SetPath(const std::filesystem::path& path);
    // Creates the file or truncates it to length 0, and closes it again. The
    // three codes are accepted and ignored.
    virtual void OpenNew(int32_t creator = 0, int32_t fileType = 0, int16_t script = 0);
    virtual void Open(int16_t permission);
    virtual void Close();
    // The whole open file in a new handle (the caller owns it).
    virtual MemoryHandle* ReadAll();
    // With an open file: writes count bytes from offset 0 and cuts the file to
    // count bytes. Without one: replaces the file at the path whole through
    // CSafeFileWriter (the old file stays as it was when that fails). Answers
    // count; any failure throws kErrRead as int16_t.
    virtual int32_t WriteAll(const void* data, int32_t count);

    const std::filesystem::path& GetPath() const { return mPath; }
    // ASCII case-insensitive comparison of the path texts.
    bool PathEquals(const std::filesystem::path& path) const;
    bool IsOpen() const { return mFd >= 0; }
    int GetDescriptor() const { return mFd; }
    // Cause and errno of the last failed open.
    int32_t GetLastCause() const { return mLastCause; }
    int GetLastErrno() const { return mLastErrno; }

    static int32_t CauseFromErrno(int err);

protected:
    std::filesystem::path mPath;
    int mFd = -1;
    int32_t mLastCause = 0;
    int mLastErrno = -1;
};

// An LFile that is also an LStream over that file.
class LFileStream : public LFile, public LStream
{
public:
    LFileStream() = default;
    explicit LFileStream(const std::filesystem::path& path) : LFile(path) {}

    void SetPosition(int32_t offset, int16_t origin = kFromStart) override;
    int32_t GetPosition() const override;
    void SetLength(int32_t length) override;
    int32_t GetLength() const override;
    // Writes to the file: kErrNoFileOpen without one, kErrWrite on failure.
    int16_t PutBytes(const void* buffer, int32_t& count) override;
    // Reads what is there (0 also for a short read); kErrRead on failure.
    int16_t GetBytes(void* buffer, int32_t& count) override;
};

// ASCII case-insensitive comparison of two path texts.
bool ComparePaths(const std::filesystem::path& a, const std::filesystem::path& b);
