#pragma once
// The one way the program saves a file: the new content goes to a temporary
// file in the target's folder, every write is checked, the file is flushed to
// the disk and only then renamed over the target. Until Commit succeeds the
// target is untouched; a writer destroyed without a successful Commit removes
// its temporary file. The temporary file (".NAME.pqsave-" and 8 hexadecimal
// digits; of a NAME too long for that, as much of its start as fits, "~"
// and a hash of NAME in its place) stays locked while its save runs; a save
// in a folder first removes the unlocked ones that killed saves left there. A
// target whose permissions say read-only is refused, as desktop editors do,
// whoever runs the program.
//
// Every failure is noted with the target and the system's reason (see
// SaveFailure.h), so that the end of the save tells the user why.
//
//   CSafeFileWriter writer(path);
//   if (!writer.IsOpen()) ... report writer.GetError()
//   LStream& s = writer.Stream();  ... write ...
//   if (!writer.Commit()) ... report writer.GetError()
#include <cstddef>
#include <filesystem>
#include <string>

#include "core/CBufferedFileStream.h"

class CSafeFileWriter
{
public:
    // The steps of a save at which a test can make the system fail.
    enum class EStep
    {
        kNone,
        kCreate, // making the temporary file
        kWrite,  // every write into it
        kFlush,  // putting it on the disk
        kRename, // moving it over the target
    };

    explicit CSafeFileWriter(const std::filesystem::path& target);
    CSafeFileWriter(const CSafeFileWriter&) = delete;
    CSafeFileWriter& operator=(const CSafeFileWriter&) = delete;
    ~CSafeFileWriter();

    // True when the temporary file is open and nothing has failed yet.
    bool IsOpen() const { return mStream.IsOpen() && !mCommitted; }
    // The stream over the temporary file (buffered; it can also be read and
    // positioned, so formats that patch earlier bytes work).
    CBufferedFileStream& Stream() { return mStream; }
    // Checks every write, flushes, syncs and renames the file over the target.
    // Answers false (and leaves the target as it was) on any failure.
    bool Commit();
    // Gives up: closes and removes the temporary file. A write that had
    // failed is noted as the save's failure.
    void Abandon();

    const std::filesystem::path& GetTarget() const { return mTarget; }
    const std::filesystem::path& GetTempPath() const { return mTempPath; }
    // The message of the last failure, naming the file and the reason (empty when none).
    const std::string& GetError() const { return mError; }
    // The system's error number of the last failure (0 when none).
    int GetErrno() const { return mErrno; }

    // Writes a whole file from memory through a writer; true on success.
    static bool WriteFile(const std::filesystem::path& target, const void* data, size_t size);

    // Removes the temporary files that killed saves left in the folder: those
    // named as this writer names them whose lock no live save holds (the
    // system drops a save's lock when its process ends). Other files, and
    // the temporary files of saves still running, stay.
    static void RemoveStaleTemporaries(const std::filesystem::path& folder);

    // True when the file exists and its permissions (or its file system) do
    // not let it be written; error is then EACCES or EROFS.
    static bool IsReadOnlyFile(const std::filesystem::path& path, int& error);

    // Test hook: every later save fails at the step with the system error
    // number (kNone or error 0 ends it). Process-wide.
    static void InjectFault(EStep step, int error);

private:
    void Fail(int error, const std::string& detail = std::string());
    void ReleaseLock();

    std::filesystem::path mShownPath; // the path the caller named
    std::filesystem::path mTarget;    // the file replaced: the end of its symbolic links
    std::filesystem::path mTempPath;
    CBufferedFileStream mStream;
    bool mCommitted = false;
    int mLockFd = -1; // holds the lock that marks the temporary file as live
    std::string mError;
    int mErrno = 0;
};
