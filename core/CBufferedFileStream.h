#pragma once
// An LStream over a disk file with a 64 KB buffer, for converters that read and
// write their files in many small pieces. Write-back failures are recorded in
// the sticky write error and answered by Flush and Close.
#include <cstdint>
#include <filesystem>
#include <memory>

#include "core/LStream.h"

class CBufferedFileStream : public LStream
{
public:
    static constexpr int32_t kBufferSize = 65536;
    static constexpr int16_t kModeRead = 1;      // read an existing file
    static constexpr int16_t kModeReadWrite = 3; // create or truncate, read and write

    CBufferedFileStream();
    explicit CBufferedFileStream(const std::filesystem::path& path);
    CBufferedFileStream(const CBufferedFileStream&) = delete;
    CBufferedFileStream& operator=(const CBufferedFileStream&) = delete;
    ~CBufferedFileStream() override; // closes, ignoring failures

    void SetPosition(int32_t offset, int16_t origin = kFromStart) override;
    int32_t GetPosition() const override;
    void SetLength(int32_t length) override; // does nothing: the length follows the writes
    int32_t GetLength() const override;
    int16_t PutBytes(const void* buffer, int32_t& count) override;
    int16_t GetBytes(void* buffer, int32_t& count) override;

    virtual void CreateNewFile(int32_t creator = 0, int32_t fileType = 0, int16_t script = 0);
    // Mode 1 opens the path for reading; any other mode creates or truncates it
    // for reading and writing. Answers 1, or -1 when it cannot be opened.
    virtual int16_t Open(int16_t mode);
    // Writes back the buffer and closes: 0, or kErrWrite when anything written
    // since the open failed to reach the file.
    virtual int16_t Close();

    void SetPath(const std::filesystem::path& path);
    const std::filesystem::path& GetPath() const { return mPath; }
    bool IsOpen() const { return mFile != nullptr; }
    int16_t GetMode() const { return mMode; }
    // Writes back the buffer; with sync, also asks the system to put the file
    // on the disk. 0 or kErrWrite.
    int16_t Flush(bool sync = false);
    // The system's error number of the first failed write since the open (0
    // when none): ENOSPC, EROFS, EIO, ...
    int GetSystemError() const { return mSystemError; }
    // Test hook: every later write fails with this error number (0: none).
    void FailWritesWith(int error);
    // The first failed write is noted as the failure of a save of this file
    // (see SaveFailure.h).
    void NoteFailuresAs(const std::filesystem::path& shown) { mShownPath = shown; }

private:
    class BufferedFile;
    std::filesystem::path mPath;
    std::unique_ptr<BufferedFile> mFile;
    int16_t mMode = -1;
    void NoteSystemError(int error);

    int mSystemError = 0;
    int mWriteFault = 0;
    std::filesystem::path mShownPath;
};
