#pragma once
// The global list of font vendor identifiers with their names.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

class CVendorsList
{
public:
    CVendorsList() = default;
    virtual ~CVendorsList() = default;

    // 1 when at least one vendor was read.
    int32_t Load(const std::filesystem::path& path);
    // 1-based index of an identifier (case ignored); 0 when absent or null.
    int32_t Find(const char* id) const;
    int32_t GetCount() const { return static_cast<int32_t>(ids_.size()); }
    const char* GetId(int32_t index) const;
    const char* GetName(int32_t index) const;

private:
    std::vector<std::string> ids_;
    std::vector<std::string> names_;
    std::vector<int32_t> order_; // 0-based indexes sorted by identifier, case ignored
};
