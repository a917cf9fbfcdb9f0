#pragma once
// Named colour tables per bit depth: the standard tables and the palette
// files of the "color tables" folder.
#include "core/LazyLoad.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct PixColorTable;
class LStream;

class CColorTable
{
public:
    CColorTable() { Clear(); }
    ~CColorTable() { Free(); }
    CColorTable(const CColorTable& other) : CColorTable() { Assign(other); }
    CColorTable& operator=(const CColorTable& other)
    {
        if (this != &other)
            Assign(other);
        return *this;
    }

    void Clear();
    // With copy set the entries are copied, else the given record is taken.
    void Init(const char* name, uint16_t depth, PixColorTable* table, bool copy);
    void Assign(const CColorTable& other);
    void Free();
    void ComputeIsGray();
    void SetGray(bool gray);
    void Write(LStream& stream) const;
    void Read(LStream& stream);
    // 1 for a palette that was read, else 0.
    int32_t ReadFile(const std::filesystem::path& path);
    int32_t ReadBytes(std::string_view bytes);
    // 1 when the file was written.
    int32_t WriteFile(const std::filesystem::path& path) const;

    char name[256];
    uint16_t depth;
    PixColorTable* entries;
    int32_t grayKnown;
    int32_t gray;
};

class ColorTableArray
{
public:
    ColorTableArray();
    virtual ~ColorTableArray();
    ColorTableArray(const ColorTableArray&) = delete;
    ColorTableArray& operator=(const ColorTableArray&) = delete;

    static ColorTableArray* Global();

    void FreeAll();
    void AddStandardTables();
    int32_t AddStandardTable(int32_t stringId, uint16_t depth, bool gray);
    void LoadFolder(const std::filesystem::path& folder);
    // The standard tables now; the folder's files when a table is first asked for.
    void LoadFolderOnFirstUse(const std::filesystem::path& folder);
    int32_t GetDefaultIndex(int32_t depth, bool gray) const;
    CColorTable* FindTable(int32_t depth, int32_t index) const;
    const char* GetTableName(int32_t depth, int32_t index) const;
    int32_t FindByName(int32_t depth, const char* name) const;
    int32_t IndexOf(int32_t depth, const CColorTable* table) const;
    CColorTable* FindByEntries(int32_t depth, const PixColorTable* entries) const;
    const std::vector<std::unique_ptr<CColorTable>>& GetList(int32_t depth) const;
    // The combo box's names (then the extras) and the list index of each table.
    std::vector<std::string> FillComboBox(int32_t depth, bool gray, bool extras,
                                          const std::vector<std::string>& extraTexts, std::vector<int32_t>& indexes);

    // Runs a load put off till first use, if any.
    void EnsureLoaded() const { deferred_.Ensure(); }

private:
    void ReadFolderFiles(const std::filesystem::path& folder);

    mutable LazyLoad deferred_;
    int32_t colorDefaults_[6] = {};
    int32_t grayDefaults_[6] = {};
    std::vector<std::unique_ptr<CColorTable>> lists_[6];
};

int32_t ColorTableDepthSlot(int32_t depth);
// The standard table named by a string id; null for other ids.
PixColorTable* StandardTableForId(int32_t id);
const char* ColorTableNameForId(int32_t id);
bool IsStandardColorTable(const PixColorTable* table);
int32_t DepthForColorCount(const PixColorTable* table);
