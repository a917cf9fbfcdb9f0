#pragma once
// The registry of encoding files found in the "encoding" data folders.
#include "outline/font/ENCODING.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

struct ENCODINGFILE
{
    char name[80] = {};
    char group[64] = {};
    std::string path;
    int32_t id = 0;

    void Init();
    void FreePath() { path.clear(); }
    // Reads the header lines of an encoding file; 1 on success.
    int32_t ReadHeader(const std::filesystem::path& file);
};

int32_t CompareEncodingFiles(const ENCODINGFILE& a, const ENCODINGFILE& b);

class ENCODINGFILES
{
public:
    // Registers the encoding files of base/encoding and its sub-folders; 0
    // when that folder cannot be listed (the list is left alone).
    int32_t ScanFolders(const std::filesystem::path& base);
    int32_t AddFile(const std::filesystem::path& file);
    // First entry of that name (ignoring case) and id (a negative id matches any).
    int32_t FindByName(const char* name, int32_t id) const;
    // Reads the first file with the identifier into target; 0 when none
    // (target then 256 generated names when clearWhenMissing).
    int32_t LoadById(ENCODING* target, int32_t id, bool clearWhenMissing) const;
    // Index of the registered file whose names match the slot names; -1 when none.
    int32_t FindMatch(const ENCODING& names) const;
    void Clear() { files_.clear(); }
    void Sort();

    int32_t GetCount() const { return static_cast<int32_t>(files_.size()); }
    const ENCODINGFILE& Get(int32_t i) const { return files_.at(static_cast<size_t>(i)); }

private:
    std::vector<ENCODINGFILE> files_;
};

// The program-wide registry.
ENCODINGFILES& GlobalEncodingFiles();
