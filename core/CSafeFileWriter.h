#pragma once
// The one way the program saves a file: the new content goes to a temporary
// file in the target's folder, every write is checked, the file is flushed to
// the disk and only then renamed over the target. Until Commit succeeds the
// target is untouched; a writer destroyed without a successful Commit removes
// its temporary file.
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
    // Gives up: closes and removes the temporary file.
    void Abandon();

    const std::filesystem::path& GetTarget() const { return mTarget; }
    const std::filesystem::path& GetTempPath() const { return mTempPath; }
    // A short text for the last failure (empty when none).
    const std::string& GetError() const { return mError; }

    // Writes a whole file from memory through a writer; true on success.
    static bool WriteFile(const std::filesystem::path& target, const void* data, size_t size);

private:
    void Fail(const std::string& what, int err);

    std::filesystem::path mTarget;
    std::filesystem::path mTempPath;
    CBufferedFileStream mStream;
    bool mCommitted = false;
    std::string mError;
};
