#pragma once
// The byte streams of the XML library: two small interfaces and their
// implementations over memory. Every failure is thrown as lg::error.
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
