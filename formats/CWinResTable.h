#pragma once
// The resource table of a Windows executable: read from an NE (or LE) or a
// PE file into lists of resource locations, and written as a complete NE
// font file from a sorted list of resources and two name tables.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "formats/CWinResource.h"

constexpr int16_t kWinResNotValid = 3519;
constexpr uint16_t kWinResFontDir = 7;
constexpr uint16_t kWinResFont = 8;

// Where one resource of a file lies.
struct SWinResourceEntry
{
    uint32_t offset = 0;
    uint32_t size = 0;
    int16_t id = -1;
    uint8_t named = 0;
    std::string name;
};

// One resource type of a file read (type id without bit 15).
struct SWinResource
{
    uint16_t type = 0;
    std::vector<SWinResourceEntry> entries;
};

// One resource to write: type and id with bit 15 for numbers, or id 0 and a name.
struct SWinResourceData
{
    uint16_t type = 0;
    uint16_t flags = 0;
    uint16_t id = 0;
    std::string name;
    std::unique_ptr<CWinResource> resource;
};

// Orders write entries by type, then id (taken unsigned).
struct CWinResComparator
{
    static int32_t Compare(const SWinResourceData& a, const SWinResourceData& b);
};

class CWinResTable
{
public:
    CWinResTable() = default;
    // Reads the resource table of a file held in memory (kept as a copy).
    CWinResTable(const uint8_t* data, size_t size);
    CWinResTable(const CWinResTable&) = delete;
    CWinResTable& operator=(const CWinResTable&) = delete;

    bool IsValid() const { return mValid; }
    // 0, or kWinResNotValid; short reads are caught.
    int16_t ReadExecutable();

    const std::vector<SWinResource>& GetTypes() const { return mTypes; }
    int32_t CountResources(uint16_t type) const;
    // A new resource object for entry index of the type, or null.
    std::unique_ptr<CWinResource> LoadResource(uint16_t type, int32_t index);
    std::unique_ptr<CWinResource> CreateResource(const SWinResource& type, int32_t index);

    void AddNumberedResource(uint16_t type, uint16_t id, uint16_t flags, std::unique_ptr<CWinResource> resource);
    void AddNamedResource(uint16_t type, const std::string& name, uint16_t flags,
                          std::unique_ptr<CWinResource> resource);
    const std::vector<SWinResourceData>& GetWriteEntries() const { return mWrite; }

    void AddResidentName(const std::string& text);
    void AddNonResidentName(const std::string& text);
    // The n-th non-resident name (1-based), or false.
    bool GetNonResidentName(int32_t n, std::string& out) const;
    const std::vector<std::string>& GetResidentNames() const { return mResident; }

    // The size of the resource table and the offset of its first name.
    uint32_t ComputeResourceTableSize(uint32_t& namesOffset) const;
    // The whole NE file; throws kErrAssert when it cannot hold the resources.
    std::vector<uint8_t> WriteNeFile() const;

private:
    void ReadNe(uint32_t neOffset);
    void ReadNeResourceTable(uint32_t at);
    void ReadPe(uint32_t peOffset);
    void WalkPeDirectory(uint64_t base, uint64_t at, int32_t level, int64_t delta, uint16_t typeId,
                         SWinResource* current, const SWinResourceEntry& nameEntry, int32_t& budget);
    void WriteResourceTable(std::vector<uint8_t>& out, uint32_t dataStart, uint32_t namesOffset) const;

    std::vector<uint8_t> mData;
    SWinResReader mIn;
    std::vector<std::string> mNonResident;
    std::vector<std::string> mResident;
    std::vector<SWinResource> mTypes;
    std::vector<SWinResourceData> mWrite;
    uint16_t mShift = 0;
    bool mValid = false;
};
