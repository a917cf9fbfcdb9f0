/*
 * Maps glyph names to 16-bit Unicode values and back, and keeps a separate registry of GCGID
 * names. A name's number is its 1-based place in load order, with 0 for none; a second list holds
 * the numbers in name order for binary search, and a 65536-entry index gives the primary name of a
 * value. Loading either adopts a ready-made form of the file, whose names and index are used in
 * place, or parses the lines. The index is copied into the table's own memory before it is first
 * changed.
 */
#include "bmpfont/CNameTable.h"

#include "bmpfont/CatalogueMessages.h"
#include "bmpfont/ReadyCatalogues.h"
#include "core/TextUtilities.h"
#include "outline/font/DataTextFile.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string_view>

namespace
{
// The table constructed last; an older table's destructor leaves it alone.
CNameTable* gGlobal = nullptr;
constexpr size_t kMaxNames = 0xFFFE; // numbers are kept in 16 bits in the value table
} // namespace

CNameTable::CNameTable() { gGlobal = this; }

CNameTable::~CNameTable()
{
    if (gGlobal == this)
        gGlobal = nullptr;
}

CNameTable* CNameTable::Global()
{
    // The put-off load runs only on this path; look-ups on a table reached in another way do not
    // start it.
    if (gGlobal)
        gGlobal->deferred.Ensure();
    return gGlobal;
}

void CNameTable::Clear()
{
    // names_ can point into owned_, so the two are emptied together, and pointers from GetName()
    // to names read at run time end here.
    names_.clear();
    owned_.clear();
    unicodes_.clear();
    sorted_.clear();
    gcgid_.clear();
    valueIndex_ = nullptr; // ownIndex_ keeps its memory for the next table
}

const char* CNameTable::GetName(int32_t number) const
{
    if (number < 1 || number > GetCount())
        return "";
    return names_[static_cast<size_t>(number - 1)];
}

int32_t CNameTable::GetSortedNumber(int32_t position) const
{
    if (position < 0 || position >= static_cast<int32_t>(sorted_.size()))
        return 0;
    return sorted_[static_cast<size_t>(position)];
}

uint16_t CNameTable::GetUnicode(int32_t number) const
{
    if (number < 1 || number > GetCount())
        return 0xFFFF;
    return unicodes_[static_cast<size_t>(number - 1)];
}

int32_t CNameTable::FindName(const char* name) const
{
    if (!name)
        return 0;
    // sorted_ holds numbers, so each probe goes through names_. The order is strcmp's byte order,
    // and whatever fills sorted_ must keep to it.
    auto it = std::lower_bound(sorted_.begin(), sorted_.end(), name, [this](int32_t n, const char* key) {
        return std::strcmp(names_[static_cast<size_t>(n - 1)], key) < 0;
    });
    if (it != sorted_.end() && std::strcmp(names_[static_cast<size_t>(*it - 1)], name) == 0)
        return *it;
    return 0;
}

// A known name wins over its digits. With parseHex, the last four characters of a longer name are
// tried, whatever stands before them: an unlisted "uni0041" gives 0x41, while "0041" alone is too
// short. 0xFFFF means no value.
uint16_t CNameTable::FindUnicode(const char* name, bool parseHex) const
{
    if (int32_t n = FindName(name))
        return unicodes_[static_cast<size_t>(n - 1)];
    if (parseHex && name)
    {
        size_t len = std::strlen(name);
        if (len > 4)
        {
            const char* p = name + len - 4;
            int64_t v;
            if (ScanCHex(p, v) && *SkipScanBlanks(p) == 0 && v >= 0 && v <= 0xFFFF)
                return static_cast<uint16_t>(v);
        }
    }
    return 0xFFFF;
}

std::string CNameTable::GetGlyphName(uint32_t value) const
{
    if (value < 0x10000)
    {
        uint16_t n = valueIndex_ ? valueIndex_[value] : 0;
        if (n != 0)
            return names_[static_cast<size_t>(n - 1)];
    }
    char buffer[16];
    // Beyond the 16-bit range the glyph-list convention is u + 5 or 6 digits.
    std::snprintf(buffer, sizeof buffer, value < 0x10000 ? "uni%.4X" : "u%.5X", value);
    return buffer;
}

// Registry names are cut to 8 characters when stored, so a longer name cannot match. The result is
// a 1-based place in name order, which changes when entries are inserted before it.
int32_t CNameTable::FindGcgid(const char* name) const
{
    if (!name || std::strlen(name) > 8)
        return 0;
    auto it = std::lower_bound(gcgid_.begin(), gcgid_.end(), name, [](const SGCGIDRegistryEntry& e, const char* key) {
        return std::strcmp(e.name, key) < 0;
    });
    if (it != gcgid_.end() && std::strcmp(it->name, name) == 0)
        return static_cast<int32_t>(it - gcgid_.begin()) + 1;
    return 0;
}

uint16_t CNameTable::GcgidToUnicode(const char* name) const
{
    int32_t i = FindGcgid(name);
    return i ? gcgid_[static_cast<size_t>(i - 1)].unicode : 0xFFFF;
}

// Scans the whole registry, since it is sorted by name; of several entries with the value, the
// first in name order is returned. The pointer goes into a vector and lasts only until the
// registry changes.
const SGCGIDRegistryEntry* CNameTable::FindGcgidByUnicode(uint32_t value) const
{
    uint16_t v = static_cast<uint16_t>(value & 0xFFFF);
    for (const auto& e : gcgid_)
        if (e.unicode == v)
            return &e;
    return nullptr;
}

// push_back on a deque leaves the earlier strings where they are, so the pointers kept in names_
// stay valid. In a vector, short strings would move with their text.
const char* CNameTable::Keep(const std::string& name)
{
    owned_.push_back(name);
    return owned_.back().c_str();
}

// Does not look for a duplicate or touch the value index: callers search with FindName first and
// enter the value themselves. Returns 0 when the table is full.
int32_t CNameTable::Add(const std::string& name, uint16_t value)
{
    if (names_.size() >= kMaxNames)
        return 0;
    names_.push_back(Keep(name));
    unicodes_.push_back(value);
    int32_t number = static_cast<int32_t>(names_.size());
    auto it = std::lower_bound(sorted_.begin(), sorted_.end(), name, [this](int32_t n, const std::string& key) {
        return std::strcmp(names_[static_cast<size_t>(n - 1)], key.c_str()) < 0;
    });
    sorted_.insert(it, number);
    return number;
}

namespace
{
// The usual name line, "0xUUUU name": its value and name; false for any
// other line, which the general reading takes.
bool ReadPlainNameLine(std::string_view l, int64_t& value, std::string& name)
{
    if (l.size() < 3 || l[0] != '0' || (l[1] != 'x' && l[1] != 'X'))
        return false;
    size_t k = 2;
    value = 0;
    for (int d; k < l.size() && (d = HexDigit(l[k])) >= 0; ++k)
    {
        // k is 6 after four digits, so a fifth one leaves the line to the general reading: "0x0041
        // A" is taken here, "0x00041 A" is not.
        if (k == 6)
            return false;
        value = value * 16 + d;
    }
    if (k == 2 || k == l.size() || (l[k] != ' ' && l[k] != '\t'))
        return false;
    while (k < l.size() && (l[k] == ' ' || l[k] == '\t'))
        ++k;
    const size_t start = k;
    while (k < l.size() && l[k] != 0 && l[k] != ' ' && l[k] != '\t' && l[k] != '\n' && l[k] != '\r' &&
           l[k] != '\v' && l[k] != '\f')
        ++k;
    // value may already have been written when the answer is false, so the caller has to scan the
    // line again.
    if (k == start)
        return false;
    name.assign(l.substr(start, k - start));
    return true;
}
} // namespace

bool CNameTable::LoadNameTable(const std::filesystem::path& path)
{
    DataTextFile f;
    if (!f.Open(path))
    {
        ShowCatalogueMessage(FileNeededMessage(path.string()));
        return false;
    }
    std::string line;
    if (!f.ReadLine(line, 255) || !DataLineStartsWith(line, "%%KEROVIA NAMETABLE"))
        return false;
    // The ready form replaces the table's contents rather than adding to them, so it is considered
    // only while there are no names.
    const SReadyNameTable* ready = names_.empty() ? FindReadyNameTable(f.Bytes()) : nullptr;
    if (ready)
        TakeReady(*ready);
    else
        ReadNameLines(f);
    char buf[16];
    // Gives each value below 32 that has no primary name the name "uni0000" to "uni001F". A name
    // already listed is reused, and in a full table the value stays without one.
    for (uint32_t v = 0; v < 32; ++v)
    {
        if (valueIndex_ && valueIndex_[v] != 0)
            continue;
        std::snprintf(buf, sizeof buf, "uni%.4X", v);
        int32_t number = FindName(buf);
        if (!number)
            number = Add(buf, static_cast<uint16_t>(v));
        if (number)
            WritableIndex()[v] = static_cast<uint16_t>(number);
    }
    return true;
}

uint16_t* CNameTable::WritableIndex()
{
    // After Clear() the pointer is null while ownIndex_ still holds old numbers, so it is zeroed
    // again; a ready index is copied instead, as it is read-only.
    if (valueIndex_ != ownIndex_.data() || ownIndex_.empty())
    {
        if (valueIndex_)
            ownIndex_.assign(valueIndex_, valueIndex_ + 65536);
        else
            ownIndex_.assign(65536, 0);
        valueIndex_ = ownIndex_.data();
    }
    return ownIndex_.data();
}

void CNameTable::TakeReady(const SReadyNameTable& ready)
{
    names_.resize(ready.count);
    // Names and value index point into the ready data, which must therefore outlive their use
    // here. Values and sorted numbers are copied because Add() extends them.
    for (size_t i = 0; i < ready.count; ++i)
        names_[i] = ready.nameText + ready.nameOffsets[i];
    unicodes_.assign(ready.values, ready.values + ready.count);
    sorted_.assign(ready.sortedNumbers, ready.sortedNumbers + ready.sortedCount);
    valueIndex_ = ready.valueIndex;
}

void CNameTable::ReadNameLines(DataTextFile& f)
{
    std::string line;
    struct SEntry
    {
        std::string name;
        uint16_t value;
        bool alternative;
    };
    std::vector<SEntry> entries;
    std::string name;
    std::string_view view;
    while (f.ReadLine(view, 2047))
    {
        if (!view.empty() && view[0] == '%')
            continue;
        int64_t value;
        if (!ReadPlainNameLine(view, value, name))
        {
            line.assign(view);
            const char* p = line.c_str();
            if (!ScanCInt(p, value) || !ScanCWord(p, name))
                continue;
        }
        if (value < 0 || value > 0xFFFF)
            continue;
        // A leading '!' marks an alternative: the name can be found and has its value, but it
        // never becomes that value's primary name.
        bool alternative = name[0] == '!';
        if (alternative)
            name.erase(0, 1);
        if (name.empty())
            continue;
        entries.push_back({name, static_cast<uint16_t>(value), alternative});
    }
    // An entry's number: a name met before keeps the number it was given.
    uint16_t* const index = WritableIndex();
    // The first plain name of a value becomes its primary name. With "0x0041 A" followed by
    // "0x0391 A", A keeps number 1 and value 0x41, yet is also entered as the name of 0x391 if
    // that has none.
    const auto enter = [index](size_t number, const SEntry& e) {
        if (number && !e.alternative && index[e.value] == 0)
            index[e.value] = static_cast<uint16_t>(number);
    };
    if (!names_.empty())
    {
        for (const SEntry& e : entries)
        {
            int32_t number = FindName(e.name.c_str());
            enter(static_cast<size_t>(number ? number : Add(e.name, e.value)), e);
        }
    }
    else
    {
        // Into an empty table the names go at once: each line's first line
        // of the same name is found by sorting, the sorted index is the
        // first lines in that order.
        std::vector<uint32_t> order(entries.size());
        for (size_t i = 0; i < order.size(); ++i)
            order[i] = static_cast<uint32_t>(i);
        // Being stable, the sort keeps equal names in file order, so each group begins with its
        // earliest line. std::string compares bytes as strcmp does, which FindName relies on.
        std::stable_sort(order.begin(), order.end(),
                         [&entries](uint32_t x, uint32_t y) { return entries[x].name < entries[y].name; });
        std::vector<uint32_t> first(entries.size());
        // For lines B, A, B the order is 1, 0, 2 and first becomes 0, 1, 0. B then gets number 1
        // and A number 2, and sorted_ ends as 2, 1.
        for (size_t k = 0, j; k < order.size(); k = j)
        {
            for (j = k; j < order.size() && entries[order[j]].name == entries[order[k]].name; ++j)
                first[order[j]] = order[k];
        }
        std::vector<int32_t> numbers(entries.size(), 0);
        for (size_t i = 0; i < entries.size(); ++i)
        {
            if (first[i] == i && names_.size() < kMaxNames)
            {
                unicodes_.push_back(entries[i].value);
                names_.push_back(Keep(entries[i].name));
                numbers[i] = static_cast<int32_t>(names_.size());
            }
            // first[i] is never above i, so its number is already settled; it is 0 if the table
            // was full, and enter() then skips the line.
            enter(static_cast<size_t>(numbers[first[i]]), entries[i]);
        }
        for (uint32_t i : order)
            if (first[i] == i && numbers[i])
                sorted_.push_back(numbers[i]);
    }
}

// Adds to the entries already there. A file that cannot be opened or has another first line
// changes none of them, and no message is shown.
void CNameTable::LoadGcgidRegistry(const std::filesystem::path& path)
{
    DataTextFile f;
    if (!f.Open(path))
        return;
    // Only a guess at the number of entries to save reallocations; a wrong one does no harm to the
    // result.
    uintmax_t estimate = f.Size() / 16;
    if (estimate > 0 && estimate < 128000)
        gcgid_.reserve(gcgid_.size() + static_cast<size_t>(estimate));
    std::string line;
    if (!f.ReadLine(line, 1023) || !DataLineStartsWith(line, "%%KEROVIA GCGID REGISTRY"))
        return;
    std::string name;
    while (f.ReadLine(line, 1023))
    {
        if (!line.empty() && line[0] == '%')
            continue;
        const char* p = line.c_str();
        if (!ScanCWord(p, name))
            continue;
        p = SkipScanBlanks(p);
        // The value must carry its 0x prefix; a line with any other second word is skipped.
        if (p[0] != '0' || (p[1] != 'x' && p[1] != 'X'))
            continue;
        int64_t value;
        if (!ScanCHex(p, value))
            continue;
        SGCGIDRegistryEntry e;
        // name has 9 zeroed bytes and at most 8 are copied, so it stays terminated even when a
        // longer name is cut.
        std::strncpy(e.name, name.c_str(), 8);
        e.unicode = static_cast<uint16_t>(static_cast<uint64_t>(value) & 0xFFFF);
        // upper_bound puts an equal name after the earlier ones, so FindGcgid, which takes the
        // first match, keeps answering with the entry loaded first.
        auto it = std::upper_bound(gcgid_.begin(), gcgid_.end(), e, [](const SGCGIDRegistryEntry& a, const SGCGIDRegistryEntry& b) {
            return std::strcmp(a.name, b.name) < 0;
        });
        gcgid_.insert(it, e);
    }
}
