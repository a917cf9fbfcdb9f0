/*
 * Builds a sorted list of named 16-bit ranges from a text file and answers lookups by position,
 * name or value. The list constructed last is the global one, and asking for it runs a deferred
 * load first. Indexes given out are 1-based. A leading space in a name marks a sub-range; sorting
 * puts an enclosing range ahead of those inside it, which the backward search and the nested menu
 * rely on.
 */
#include "bmpfont/CUnicodeRangeArray.h"

#include "outline/font/DataTextFile.h"

#include <algorithm>
#include <cstring>

namespace
{
CUnicodeRangeArray* gGlobal = nullptr;
constexpr size_t kMaxRanges = 100000;

// Enclosing ranges first: first ascending, then last descending.
int Compare(const CUnicodeRange& a, const CUnicodeRange& b)
{
    if (a.first != b.first)
        return a.first < b.first ? -1 : 1;
    if (a.last != b.last)
        return a.last > b.last ? -1 : 1;
    return 0;
}
} // namespace

CUnicodeRange::CUnicodeRange(const char* text, uint16_t f, uint16_t l) : first(f), last(l)
{
    // The array starts zeroed and its last byte is never written, so a name cut at 79 characters
    // still ends in a null.
    std::strncpy(name, text ? text : "", sizeof name - 1);
}

int32_t CUnicodeRange::OffsetOf(int32_t value) const
{
    return value >= first && value <= last ? value - first : -1;
}

CUnicodeRangeArray::CUnicodeRangeArray() { gGlobal = this; }

CUnicodeRangeArray::~CUnicodeRangeArray()
{
    // A list constructed later may have taken the global place, so only the current holder clears
    // it.
    if (gGlobal == this)
        gGlobal = nullptr;
}

CUnicodeRangeArray* CUnicodeRangeArray::Global()
{
    if (gGlobal)
        gGlobal->deferred.Ensure();
    return gGlobal;
}

void CUnicodeRangeArray::Load(const std::filesystem::path& path)
{
    DeleteAll();
    DataTextFile f;
    if (!f.Open(path))
    {
        ShowCatalogueMessage(FileNeededMessage(path.string()));
        return;
    }
    std::string line;
    // Without this heading the list stays empty, and no message is shown.
    if (!f.ReadLine(line, 254) || !DataLineStartsWith(line, "%%KEROVIA UNICODE RANGES"))
        return;
    while (f.ReadLine(line, 254) && items_.size() < kMaxRanges)
    {
        if (!line.empty() && line[0] == '%')
            continue;
        std::vector<std::string> pieces = SplitDataFields(line);
        if (pieces.size() < 2)
            continue;
        int64_t first = 0, last = 0;
        const char* p = pieces[0].c_str();
        if (!ScanCInt(p, first))
            first = 0;
        p = pieces[1].c_str();
        if (!ScanCInt(p, last))
            last = 0;
        if (first < 0 || first > 0xFFFF || last < 0 || last > 0xFFFF || last < first)
            continue;
        // A line without a name gets an empty one.
        std::string name = pieces.size() > 2 ? pieces[2].substr(0, 79) : std::string();
        auto r = std::make_unique<CUnicodeRange>(name.c_str(), static_cast<uint16_t>(first), static_cast<uint16_t>(last));
        auto it = std::lower_bound(items_.begin(), items_.end(), r,
                                   [](const auto& a, const auto& b) { return Compare(*a, *b) < 0; });
        // Equal bounds keep the name read first; nested and overlapping ranges all stay.
        if (it != items_.end() && Compare(**it, *r) == 0)
            continue;
        items_.insert(it, std::move(r));
    }
}

const CUnicodeRange* CUnicodeRangeArray::Find(int32_t index, bool topLevel) const
{
    if (index < 1 || index > GetCount())
        return nullptr;
    if (!topLevel)
        return items_[static_cast<size_t>(index - 1)].get();
    // Here index counts top-level ranges alone, so it can differ from the position in items_.
    int32_t n = 0;
    for (const auto& r : items_)
        if (r->IsTopLevel() && ++n == index)
            return r.get();
    return nullptr;
}

const char* CUnicodeRangeArray::GetItem(int32_t index) const
{
    if (index == 0)
        return nullptr;
    if (index < 0 || index > GetCount())
        return "";
    return items_[static_cast<size_t>(index - 1)]->name;
}

int32_t CUnicodeRangeArray::IndexOf(const CUnicodeRange* range) const
{
    if (range)
        for (size_t i = 0; i < items_.size(); ++i)
            if (items_[i].get() == range)
                return static_cast<int32_t>(i) + 1;
    return -1;
}

int32_t CUnicodeRangeArray::FindByName(const char* name) const
{
    if (name)
        for (size_t i = 0; i < items_.size(); ++i)
            if (std::strcmp(items_[i]->name, name) == 0)
                return static_cast<int32_t>(i) + 1;
    // An unknown or null name answers the first range, so 1 does not prove a match.
    return 1;
}

int32_t CUnicodeRangeArray::FindContaining(int32_t value, bool topLevel) const
{
    // Later entries start higher or are narrower, so the backward scan meets the inner range
    // first: with 0x00-0xFF and 0x41-0x5A, value 0x42 finds the second.
    for (size_t i = items_.size(); i-- > 0;)
    {
        const CUnicodeRange& r = *items_[i];
        if ((topLevel && !r.IsTopLevel()) || value < r.first || value > r.last)
            continue;
        if (!topLevel)
            return static_cast<int32_t>(i) + 1;
        // Turns the list position into a count among top-level ranges, the index that Find takes
        // with topLevel set.
        int32_t position = 1;
        for (size_t k = 0; k < i; ++k)
            if (items_[k]->IsTopLevel())
                ++position;
        return position;
    }
    return 1;
}

std::vector<std::string> CUnicodeRangeArray::TopLevelNames() const
{
    std::vector<std::string> v;
    for (const auto& r : items_)
        if (r->IsTopLevel())
            v.push_back(r->name);
    return v;
}

std::vector<std::string> CUnicodeRangeArray::Names() const
{
    std::vector<std::string> v;
    for (const auto& r : items_)
        v.push_back(r->name);
    return v;
}

std::vector<CatalogueMenuItem> CUnicodeRangeArray::MenuItems(bool flat) const
{
    std::vector<CatalogueMenuItem> v;
    int32_t command = kFirstCatalogueCommand;
    for (const auto& r : items_)
    {
        if (flat)
        {
            // The flat menu numbers top-level ranges alone. In the nested one each range takes a
            // number, so command 52003 is list index 3.
            if (r->IsTopLevel())
                v.push_back({r->name, command++, {}});
            continue;
        }
        // A sub-range at the head of the list gets an untitled submenu. A top-level range titles
        // its submenu and is also its first command, as the title carries none.
        if (r->IsTopLevel() || v.empty())
            v.push_back({r->IsTopLevel() ? r->name : "", 0, {}});
        v.back().submenu.push_back({r->name, command++, {}});
    }
    return v;
}
