/*
 * Loads named encodings from text files and keeps each as a row of indexes into one shared pool of
 * glyph names. Loading takes two passes. LoadFiles checks each file, adds its names to the pool
 * and sizes an encoding by its largest position; LoadAll then locks the pool and reads the files
 * again to fill the positions. The order matters, because the second pass only looks names up and
 * adds none. The pool is shared by all arrays alive.
 */
#include "bmpfont/CEncodingArray.h"

#include "outline/font/DataTextFile.h"
#include "outline/font/ENCODINGFILES.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

namespace
{
// The array constructed last; destroying an older one leaves it in place.
CEncodingArray* gGlobal = nullptr;
int32_t gArraysAlive = 0; // the arrays whose encodings use the name pool
constexpr size_t kMaxPool = 0xFFFF; // pool indexes are kept in 16 bits
constexpr int64_t kMaxPositions = 0xFFFF;

struct NamePool
{
    std::vector<std::string> names;
    std::unordered_map<std::string, int32_t> index;
    bool locked = false;

    // 0 can mean "not found" because pool indexes start at 1.
    int32_t Find(const char* n) const
    {
        auto it = index.find(n);
        return it == index.end() ? 0 : it->second;
    }
    int32_t Add(const std::string& n)
    {
        // A known name answers its index even when the pool is locked or full; only new names are
        // refused, with 0.
        if (int32_t i = Find(n.c_str()))
            return i;
        if (locked || names.size() >= kMaxPool)
            return 0;
        names.push_back(n);
        index[n] = static_cast<int32_t>(names.size());
        return static_cast<int32_t>(names.size());
    }
};

// Never destroyed: arrays held by other statics still reach it at exit.
NamePool& Pool()
{
    static NamePool* pool = new NamePool;
    return *pool;
}

// "%s %d": a name and a position; false when the line does not read so.
bool ReadNameAndPosition(const std::string& line, std::string& name, int64_t& position)
{
    const char* p = line.c_str();
    return ScanCWord(p, name) && ScanCDecimal(p, position);
}
} // namespace

CEncoding::CEncoding(const char* name, uint16_t count, const std::string& path) : count_(count), path_(path)
{
    // Copies at most 79 characters, and the zero-filled array supplies the terminator.
    std::strncpy(name_, name ? name : "", sizeof name_ - 1);
    slots_.assign(count, 0);
}

// An encoding without slots: its lookups find nothing and Load leaves it alone.
CEncoding::CEncoding(const char* name) { std::strncpy(name_, name ? name : "", sizeof name_ - 1); }

const char* CEncoding::GetGlyphName(int32_t i) const
{
    if (i < 0 || i >= count_ || slots_.empty())
        return "";
    return CEncodingArray::GetPoolName(slots_[static_cast<size_t>(i)]);
}

int32_t CEncoding::FindName(const char* name) const
{
    if (!name || slots_.empty())
        return -1;
    // The name becomes a pool index once, so the loop compares numbers. A name the pool lacks
    // cannot be in an encoding.
    int32_t n = CEncodingArray::FindPoolName(name);
    if (!n)
        return -1;
    for (int32_t i = 0; i < count_; ++i)
        if (slots_[static_cast<size_t>(i)] == n)
            return i;
    return -1;
}

void CEncoding::Load()
{
    if (slots_.empty() || path_.empty())
        return;
    DataTextFile f;
    if (!f.Open(path_))
        return;
    std::string line, name;
    // Skips the heading line, which LoadEncodingFile has already checked.
    f.ReadLine(line, 255);
    while (f.ReadLine(line, 255))
    {
        int64_t pos;
        if (!ReadNameAndPosition(line, name, pos) || pos < 0 || pos >= count_)
            continue;
        // When two lines give the same position the later one wins. A name the pool refused is
        // stored as 0, an empty position.
        slots_[static_cast<size_t>(pos)] = static_cast<uint16_t>(CEncodingArray::FindPoolName(name.c_str()));
    }
}

CEncodingArray::CEncodingArray()
{
    gGlobal = this;
    ++gArraysAlive;
}

CEncodingArray::~CEncodingArray()
{
    DeleteAll();
    Pool().locked = false;
    // The pool serves the arrays alive: with the last one its names go, so
    // that a new array starts from an empty pool, as the first one did.
    if (--gArraysAlive == 0)
    {
        Pool().names.clear();
        Pool().index.clear();
    }
    if (gGlobal == this)
        gGlobal = nullptr;
}

CEncodingArray* CEncodingArray::Global()
{
    if (gGlobal)
        gGlobal->deferred.Ensure();
    return gGlobal;
}

void CEncodingArray::DeleteAll()
{
    while (!items_.empty())
        items_.pop_back();
}

CEncoding* CEncodingArray::GetItem(int32_t index) const
{
    // Item indexes start at 1, so 0 and anything past the count answer null.
    if (index < 1 || index > GetCount())
        return nullptr;
    return items_[static_cast<size_t>(index - 1)].get();
}

const char* CEncodingArray::GetName(int32_t index) const
{
    CEncoding* e = GetItem(index);
    return e ? e->GetName() : "";
}

int32_t CEncodingArray::FindByName(const char* name) const
{
    if (name)
        for (size_t i = 0; i < items_.size(); ++i)
            if (std::strcmp(items_[i]->GetName(), name) == 0)
                return static_cast<int32_t>(i) + 1;
    // No match answers 1, the first item, not a failure value. After LoadFiles that is the
    // "Imported" entry, as encodings without slots sort first.
    return 1;
}

void CEncodingArray::InsertSorted(std::unique_ptr<CEncoding> e)
{
    // Encodings without slots come first, then names in byte order; an equal name goes behind
    // those already there. The binary search relies on items_ being kept in this order.
    auto less = [](const std::unique_ptr<CEncoding>& a, const std::unique_ptr<CEncoding>& b) {
        if (a->HasSlots() != b->HasSlots())
            return !a->HasSlots();
        return std::strcmp(a->GetName(), b->GetName()) < 0;
    };
    items_.insert(std::upper_bound(items_.begin(), items_.end(), e, less), std::move(e));
}

// The result is the number of files listed, including those that gave no encoding.
int32_t CEncodingArray::LoadFiles(const ENCODINGFILES& files)
{
    InsertSorted(std::make_unique<CEncoding>("Imported"));
    for (int32_t i = 0; i < files.GetCount(); ++i)
        LoadEncodingFile(files.Get(i).path);
    return files.GetCount();
}

void CEncodingArray::LoadEncodingFile(const std::filesystem::path& path)
{
    DataTextFile f;
    if (!f.Open(path))
        return;
    std::string line;
    if (!f.ReadLine(line, 255) || !DataLineStartsWith(line, "%%KEROVIA ENCODING:"))
        return;
    // The heading is 19 characters long. The name starts at the first visible character after the
    // next semicolon, and is cut to the 79 characters that name_ can hold.
    size_t semi = line.find(';', 19);
    if (semi == std::string::npos)
        return;
    size_t k = semi + 1;
    while (k < line.size() && static_cast<unsigned char>(line[k]) < '!')
        ++k;
    std::string encName = line.substr(k, 79);
    int64_t largest = 0;
    std::string name;
    while (f.ReadLine(line, 255))
    {
        if (DataLineStartsWith(line, "%%"))
            continue;
        int64_t pos;
        if (!ReadNameAndPosition(line, name, pos))
            continue;
        if (!Pool().Add(name))
            continue;
        // The limit keeps largest + 1 within 16 bits: position 0xFFFE still gives a count of
        // 0xFFFF.
        if (pos > largest && pos < kMaxPositions)
            largest = pos;
    }
    // A largest position of 255 gives 256 slots. A file with no usable position above 0 adds no
    // encoding.
    if (largest > 0)
        InsertSorted(std::make_unique<CEncoding>(encName.c_str(), static_cast<uint16_t>(largest + 1), path.string()));
}

void CEncodingArray::LoadAll()
{
    // From here on new names are refused, so files must be scanned by LoadFiles before this call.
    Pool().locked = true;
    for (auto& e : items_)
        e->Load();
}

std::vector<std::string> CEncodingArray::Names() const
{
    std::vector<std::string> v;
    for (const auto& e : items_)
        v.push_back(e->GetName());
    return v;
}

std::vector<CatalogueMenuItem> CEncodingArray::MenuItems() const
{
    std::vector<CatalogueMenuItem> v;
    int32_t command = kFirstCatalogueCommand;
    for (const auto& e : items_)
        v.push_back({e->GetName(), command++, {}});
    return v;
}

int32_t CEncodingArray::FindPoolName(const char* name) { return name ? Pool().Find(name) : 0; }

// The pointer leads into the pool and holds only until a name is added or the pool is cleared.
const char* CEncodingArray::GetPoolName(int32_t index)
{
    auto& p = Pool();
    if (index < 1 || index > static_cast<int32_t>(p.names.size()))
        return "";
    return p.names[static_cast<size_t>(index - 1)].c_str();
}

int32_t CEncodingArray::PoolCount() { return static_cast<int32_t>(Pool().names.size()); }
bool CEncodingArray::PoolLocked() { return Pool().locked; }
