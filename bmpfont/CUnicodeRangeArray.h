#pragma once
// The global list of named Unicode ranges ("Basic Latin" and the like, with
// sub-ranges whose names begin with a space), read from "uranges.dat".
#include "bmpfont/CatalogueMessages.h"
#include "core/LazyLoad.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

struct CUnicodeRange
{
    CUnicodeRange(const char* name, uint16_t first, uint16_t last);
    // value - first when first <= value <= last, else -1.
    int32_t OffsetOf(int32_t value) const;
    bool IsTopLevel() const { return name[0] != ' '; }

    char name[80] = {};
    uint16_t first = 0;
    uint16_t last = 0;
};

class CUnicodeRangeArray
{
public:
    CUnicodeRangeArray();
    virtual ~CUnicodeRangeArray();
    CUnicodeRangeArray(const CUnicodeRangeArray&) = delete;
    CUnicodeRangeArray& operator=(const CUnicodeRangeArray&) = delete;

    static CUnicodeRangeArray* Global();
    // The catalogue's load when put off: run when Global() first answers it.
    LazyLoad deferred;

    void DeleteAll() { items_.clear(); }
    void Load(const std::filesystem::path& path);
    int32_t GetCount() const { return static_cast<int32_t>(items_.size()); }
    const CUnicodeRange* Find(int32_t index, bool topLevel) const;
    const char* GetItem(int32_t index) const;
    int32_t IndexOf(const CUnicodeRange* range) const;
    int32_t FindByName(const char* name) const;
    int32_t FindContaining(int32_t value, bool topLevel) const;
    std::vector<std::string> TopLevelNames() const;
    std::vector<std::string> Names() const;
    std::vector<CatalogueMenuItem> MenuItems(bool flat) const;

private:
    std::vector<std::unique_ptr<CUnicodeRange>> items_;
};
