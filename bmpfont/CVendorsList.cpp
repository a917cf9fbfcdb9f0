/*
 * Reads vendor identifiers and names from a text file and finds them by identifier. Both stay in
 * reading order, so a vendor's 1-based index holds as more are loaded, while a separate array of
 * positions, sorted by identifier, serves the binary search. Insertion and search must compare in
 * the same way.
 */
#include "bmpfont/CVendorsList.h"

#include "bmpfont/CatalogueMessages.h"
#include "outline/font/DataTextFile.h"

#include <algorithm>

namespace
{
constexpr size_t kMaxVendors = 1000000;
}

int32_t CVendorsList::Load(const std::filesystem::path& path)
{
    DataTextFile f;
    if (!f.Open(path))
    {
        ShowCatalogueMessage(FileNeededMessage(path.string()));
        return 0;
    }
    int32_t read = 0;
    std::string line;
    while (f.ReadLine(line, 1023) && ids_.size() < kMaxVendors)
    {
        std::vector<std::string> pieces;
        size_t k = 0;
        while (pieces.size() < 2)
        {
            // Takes at most two blank-separated words, so a name ends at its first blank and the
            // rest of the line is ignored.
            size_t b = line.find_first_not_of(" \n\t\r", k);
            if (b == std::string::npos)
                break;
            size_t e = line.find_first_of(" \n\t\r", b);
            if (e == std::string::npos)
                e = line.size();
            pieces.push_back(line.substr(b, e - b));
            k = e;
        }
        if (pieces.empty())
            continue;
        ids_.push_back(pieces[0]);
        names_.push_back(pieces.size() > 1 ? pieces[1] : ""); // an absent name is empty
        int32_t index = static_cast<int32_t>(ids_.size()) - 1;
        // Equal identifiers go behind those already there, so Find, taking the lower bound,
        // answers the one read first.
        auto it = std::upper_bound(order_.begin(), order_.end(), index, [this](int32_t a, int32_t b) {
            return CompareNoCaseASCII(ids_[static_cast<size_t>(a)], ids_[static_cast<size_t>(b)]) < 0;
        });
        order_.insert(it, index);
        ++read;
    }
    // Repeated loads add to the list; the answer concerns this call alone.
    return read > 0 ? 1 : 0;
}

int32_t CVendorsList::Find(const char* id) const
{
    if (!id)
        return 0;
    auto it = std::lower_bound(order_.begin(), order_.end(), id, [this](int32_t a, const char* key) {
        return CompareNoCaseASCII(ids_[static_cast<size_t>(a)], key) < 0;
    });
    if (it != order_.end() && CompareNoCaseASCII(ids_[static_cast<size_t>(*it)], id) == 0)
        return *it + 1;
    return 0;
}

const char* CVendorsList::GetId(int32_t index) const
{
    return index >= 1 && index <= GetCount() ? ids_[static_cast<size_t>(index - 1)].c_str() : "";
}

const char* CVendorsList::GetName(int32_t index) const
{
    return index >= 1 && index <= GetCount() ? names_[static_cast<size_t>(index - 1)].c_str() : "";
}
