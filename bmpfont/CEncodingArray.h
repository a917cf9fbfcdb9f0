#pragma once
// Named encodings of the font model: glyph names for the positions of an
// 8-bit code, loaded from the encoding files found at start-up. All
// encodings share one pool of glyph names.
#include "bmpfont/CatalogueMessages.h"
#include "core/LazyLoad.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

class ENCODINGFILES;

class CEncoding
{
public:
    CEncoding(const char* name, uint16_t count, const std::string& path);
    explicit CEncoding(const char* name);
    virtual ~CEncoding() = default;

    // The pool name of position i; "" outside, for empty positions or stale indexes.
    const char* GetGlyphName(int32_t i) const;
    // The first position holding the name; -1 when none.
    int32_t FindName(const char* name) const;
    int32_t GetCount() const { return count_; }
    const char* GetName() const { return name_; }
    const std::string& GetPath() const { return path_; }
    bool HasSlots() const { return !slots_.empty(); }
    void Load();

private:
    char name_[80] = {};
    std::vector<uint16_t> slots_; // pool index per position, 0 empty
    uint16_t count_ = 0;
    std::string path_;
};

class CEncodingArray
{
public:
    CEncodingArray();
    virtual ~CEncodingArray();
    CEncodingArray(const CEncodingArray&) = delete;
    CEncodingArray& operator=(const CEncodingArray&) = delete;

    static CEncodingArray* Global();
    // The catalogue's load when put off: run when Global() first answers it.
    LazyLoad deferred;

    void DeleteAll();
    int32_t GetCount() const { return static_cast<int32_t>(items_.size()); }
    CEncoding* GetItem(int32_t index) const;
    const char* GetName(int32_t index) const;
    int32_t FindByName(const char* name) const;
    int32_t LoadFiles(const ENCODINGFILES& files);
    void LoadEncodingFile(const std::filesystem::path& path);
    void LoadAll();
    std::vector<std::string> Names() const;
    std::vector<CatalogueMenuItem> MenuItems() const;

    // The shared glyph-name pool (1-based; 0 = no name).
    static int32_t FindPoolName(const char* name);
    static const char* GetPoolName(int32_t index);
    static int32_t PoolCount();
    static bool PoolLocked();

private:
    void InsertSorted(std::unique_ptr<CEncoding> e);
    std::vector<std::unique_ptr<CEncoding>> items_;
};
