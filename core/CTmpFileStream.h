#pragma once
// A scratch stream: its bytes stay in memory up to 64 KB and move into a
// temporary file beyond that (once, never back). Undo records keep their saved
// states in it.
#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <memory>

#include "core/LFile.h"
#include "core/LStream.h"

// Creates a unique empty file "~pq<pid>-<6 characters>.tmp" in the process's
// temporary folder (chosen once: the system's temporary folder) and answers
// its path, or an empty path when no file could be created.
std::filesystem::path MakeTempFileName();
// The process that made a file of MakeTempFileName, from its name; 0 when the
// name does not tell (another form, an older program's file).
pid_t TempFileOwner(const std::filesystem::path& path);

class CTmpFileStream : public LStream
{
public:
    static constexpr int32_t kMemoryLimit = 65536;

    // Records temporary files so that a later start can delete leftovers (the
    // application installs these; by default nothing is recorded).
    using TempFileHook = void (*)(const std::filesystem::path& path);
    static void SetTempFileHooks(TempFileHook record, TempFileHook forget);

    CTmpFileStream();
    CTmpFileStream(const CTmpFileStream&) = delete;
    CTmpFileStream& operator=(const CTmpFileStream&) = delete;
    ~CTmpFileStream() override; // deletes the file and forgets it

    void SetPosition(int32_t offset, int16_t origin = kFromStart) override;
    void SetLength(int32_t length) override;
    int16_t PutBytes(const void* buffer, int32_t& count) override;
    int16_t GetBytes(void* buffer, int32_t& count) override;

    // With truncate, cuts the stream at the position first; then closes the
    // file (file mode). Length and position are kept.
    void CloseFile(bool truncate);
    // Reopens a closed file and goes to the start.
    void Rewind();
    // Reopens a closed file and empties the stream.
    void Reset();

    bool IsInFile() const { return mInFile; }
    const std::filesystem::path& GetFilePath() const { return mFile.GetPath(); }

private:
    // Moves the bytes to a new temporary file; false when that fails.
    bool SwitchToFile();
    bool ReopenFile();
    // Makes the memory block, with its bytes up to `to` zero where never written.
    void ZeroBlockUpTo(int32_t to);

    LFileStream mFile;
    std::unique_ptr<uint8_t[]> mBlock;
    int32_t mBlockFilled = 0; // the bytes of the block written or zeroed so far
    bool mInFile = false;
    bool mFileClosed = false;
};
