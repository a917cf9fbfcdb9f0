#pragma once
// Byte streams of the sfnt library: a POSIX file, a growable memory block and
// a buffered file. Every form reports failures through its status word.
#include <cstddef>
#include <cstdint>
#include <filesystem>

class TTF_FILE {
public:
    virtual ~TTF_FILE() = default;
    virtual int64_t Write(const void* buffer, int64_t count) = 0;
    virtual int64_t Read(void* buffer, int64_t count) = 0;
    // origin 0 from the start, 1 from the position, 2 back from the end
    virtual int64_t Seek(int64_t offset, int origin) = 0;
    virtual int64_t Tell() = 0;
    virtual int64_t Size() = 0;
    virtual void Close() = 0;
    // The bytes from the position on, in place, for a stream held in memory
    // that has them all; null otherwise. The position moves past them.
    virtual const uint8_t* ReadInPlace(int64_t) { return nullptr; }
    bool IsOk() const { return status == 0; }
    int32_t GetStatus() const { return status; }

protected:
    int32_t status = 0;
};

// Open flags shared by the file forms (bit 0: write only).
enum : uint16_t {
    kTTFileWriteOnly = 0x0001,
    kTTFileReadWrite = 0x0002,
    kTTFileCreate = 0x0100,
    kTTFileTruncate = 0x0200,
};

class TTF_FILE_PC : public TTF_FILE {
public:
    TTF_FILE_PC(const std::filesystem::path& path, uint16_t openFlags, int permission = 0644);
    ~TTF_FILE_PC() override;
    int64_t Write(const void* buffer, int64_t count) override;
    int64_t Read(void* buffer, int64_t count) override;
    int64_t Seek(int64_t offset, int origin) override;
    int64_t Tell() override;
    int64_t Size() override;
    void Close() override;

private:
    int handle = -1;
};

class TTF_FILE_RAM : public TTF_FILE {
public:
    TTF_FILE_RAM();
    explicit TTF_FILE_RAM(int64_t capacity);
    TTF_FILE_RAM(const void* buffer, int64_t size); // wraps, does not own; read only in practice
    TTF_FILE_RAM(void* buffer, int64_t size);
    ~TTF_FILE_RAM() override;
    TTF_FILE_RAM(const TTF_FILE_RAM&) = delete;
    TTF_FILE_RAM& operator=(const TTF_FILE_RAM&) = delete;
    int64_t Write(const void* buffer, int64_t count) override;
    int64_t Read(void* buffer, int64_t count) override;
    const uint8_t* ReadInPlace(int64_t count) override;
    int64_t Seek(int64_t offset, int origin) override;
    int64_t Tell() override;
    int64_t Size() override;
    void Close() override {}
    uint8_t* GetBuffer() { return block; }
    int64_t GetCapacity() const { return capacity; }
    // Gives the stream a fresh owned block of the capacity, emptied.
    bool Reset(int64_t newCapacity);

private:
    uint8_t* block = nullptr;
    int64_t capacity = 0;
    int64_t position = 0;
    int64_t length = 0;
    int64_t growth = 4096;
    bool owns = false;
    bool readOnly = false;
};

class TTF_FILE_BUFFERED : public TTF_FILE {
public:
    static constexpr int64_t kBufferSize = 65536;
    TTF_FILE_BUFFERED(const std::filesystem::path& path, uint16_t openFlags);
    ~TTF_FILE_BUFFERED() override;
    TTF_FILE_BUFFERED(const TTF_FILE_BUFFERED&) = delete;
    TTF_FILE_BUFFERED& operator=(const TTF_FILE_BUFFERED&) = delete;
    int64_t Write(const void* buffer, int64_t count) override;
    int64_t Read(void* buffer, int64_t count) override;
    int64_t Seek(int64_t offset, int origin) override;
    int64_t Tell() override;
    int64_t Size() override;
    void Close() override;
    // Writes a dirty buffer; false when the file refused bytes.
    bool Flush();

private:
    void Reload(int64_t target, bool forced);
    int64_t WindowStart() const { return position - inBuffer; }
    int handle = -1;
    uint16_t flags = 0;
    uint8_t* buffer = nullptr;
    int64_t position = 0;
    int64_t length = 0;
    int64_t inBuffer = 0;
    int64_t fill = 0;
    bool dirty = false;
};
