#pragma once
// The byte streams of the XML library: two small interfaces and their
// implementations over memory and over a file. Every failure is thrown as
// lg::error.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class InputStream
{
public:
    virtual ~InputStream() = default;
    // Reads exactly count bytes; throws 258 when fewer arrive.
    virtual void Read(void* buffer, int32_t count) = 0;
    virtual bool AtEnd() const = 0;
    virtual int64_t Remaining() const = 0;
};

class OutputStream
{
public:
    virtual ~OutputStream() = default;
    // Writes exactly count bytes; throws 258 when fewer are written.
    virtual void Write(const void* buffer, int32_t count) = 0;
};

// Reads bytes held by the caller (not copied).
class MemoryInputStream : public InputStream
{
public:
    MemoryInputStream(const void* data, size_t size)
        : mData(static_cast<const uint8_t*>(data)), mSize(size) {}
    void Read(void* buffer, int32_t count) override;
    bool AtEnd() const override { return mPosition >= mSize; }
    int64_t Remaining() const override { return static_cast<int64_t>(mSize - mPosition); }

private:
    const uint8_t* mData;
    size_t mSize;
    size_t mPosition = 0;
};

// Collects the written bytes.
class MemoryOutputStream : public OutputStream
{
public:
    void Write(const void* buffer, int32_t count) override;
    const std::vector<uint8_t>& Bytes() const { return mBytes; }
    std::string Text() const { return std::string(mBytes.begin(), mBytes.end()); }

private:
    std::vector<uint8_t> mBytes;
};

// A file read or written through its descriptor: opened for reading (its
// size taken at the start) or for writing (created or truncated, mode 0666
// less the umask). 261 when it cannot be opened, 258 for a short transfer.
class FileStream : public InputStream, public OutputStream
{
public:
    FileStream() = default;
    ~FileStream() override;
    FileStream(const FileStream&) = delete;
    FileStream& operator=(const FileStream&) = delete;

    void OpenForReading(const std::string& path);
    void OpenForWriting(const std::string& path);
    void Close();
    bool IsOpen() const { return mDescriptor >= 0; }

    void Read(void* buffer, int32_t count) override;
    bool AtEnd() const override { return mPosition >= mSize; }
    int64_t Remaining() const override { return mSize - mPosition; }
    void Write(const void* buffer, int32_t count) override;
    int64_t Position() const { return mPosition; }

private:
    int mDescriptor = -1;
    bool mBorrowed = false; // the descriptor is not closed here
    int64_t mPosition = 0;
    int64_t mSize = 0;
};
