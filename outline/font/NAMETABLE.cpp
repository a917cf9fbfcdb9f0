/*
 * Translates between glyph names and code points, from a table read from a text file or filled by
 * calls. The entries are the data; the three indexes hold positions in that list and serve lookup
 * by name, by code up to 0xFFFF and by higher code. Whatever changes the entries must end in
 * Rebuild, or the lookups work on stale positions. Names absent from the table fall back on the
 * "uni" and "u" hexadecimal forms. At start-up the file also installs the global table's lookup
 * for outline glyphs.
 */
#include "outline/font/NAMETABLE.h"

#include "outline/font/DataTextFile.h"
#include "outline/font/FindDataFile.h"
#include "outline/engine/GLYPH.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include "core/CSafeFileWriter.h"
#include "core/TextUtilities.h"

#include <string>
#include <unordered_map>

// Holds a plain pointer and does not own the table; the destructor of NAMETABLE resets it.
NameTablePointer GlobalNameTable;

namespace
{
// Testing the global pointer runs its put-off load, so the first name lookup may be the one that
// loads the table. Without a table the answer is 0 and an empty list.
int32_t GlobalUnicodesForName(const char* name, std::vector<int32_t>& out)
{
    out.clear();
    return GlobalNameTable ? GlobalNameTable->UnicodesForName(name, out) : 0;
}

// Outline glyphs judge their names through the global table.
const bool kNameLookupInstalled = [] {
    // Runs during static initialization; the constant exists only to give this assignment a place
    // to run.
    GlyphNameUnicodes = &GlobalUnicodesForName;
    return true;
}();
} // namespace

namespace
{
constexpr size_t kMaxGlyphName = 63; // glyph names are at most 63 characters
constexpr const char kKeyword[] = "%%KEROVIA NAMETABLE";

// The order must be the one Rebuild sorts nameIndex_ by, or the binary searches miss names.
int CompareBytes(const std::string& a, const char* b)
{
    return std::strcmp(a.c_str(), b); // strcmp compares as unsigned char
}
} // namespace

NAMETABLE::NAMETABLE() { entries_.reserve(4096); }

NAMETABLE::~NAMETABLE()
{
    // This comparison does not load the table, so destroying one does not set off the deferred
    // load.
    if (GlobalNameTable == this)
        GlobalNameTable = nullptr;
}

// Entries and indexes are emptied together, because the indexes would otherwise point at entries
// that are gone.
void NAMETABLE::Clear()
{
    entries_.clear();
    bigCodes_.clear();
    nameIndex_.clear();
    bmpIndex_.clear(); // made again by the next index
}

int32_t NAMETABLE::GlyphNameFor(char* buf, uint32_t code) const
{
    if (code == 0xFFFF)
        return 0;
    // bmpIndex_ is either empty or has 65536 cells, so it has to be tested before it is indexed by
    // the code.
    int32_t e = code >= 0x10000 ? FindUnicode(static_cast<int32_t>(code)) : bmpIndex_.empty() ? -1 : bmpIndex_[code];
    if (e < 0)
    {
        // The number is padded to four digits: 0x41 without an entry gives "uni0041", and 0x1F600
        // gives "u1F600".
        if (code < 0x10000)
            std::snprintf(buf, 64, "uni%.4X", code);
        else
            std::snprintf(buf, 64, "u%X", code);
        return 1;
    }
    // The buffer takes 63 characters and the terminator. AddEntry and EnterNames set no limit on
    // length, so a longer name is cut here.
    std::snprintf(buf, 64, "%s", entries_[static_cast<size_t>(e)].name.c_str());
    return 1;
}

// Binary search through nameIndex_. With several entries of one name it answers whichever the
// halving meets first, not necessarily the lowest code.
int32_t NAMETABLE::FindName(const char* name) const
{
    if (!name)
        return -1;
    // An empty index makes hi -1, and the loop is skipped.
    int32_t lo = 0, hi = static_cast<int32_t>(nameIndex_.size()) - 1;
    while (lo <= hi)
    {
        int32_t mid = (lo + hi) / 2;
        int32_t e = nameIndex_[static_cast<size_t>(mid)];
        int c = CompareBytes(entries_[static_cast<size_t>(e)].name, name);
        if (c == 0)
            return e;
        if (c < 0)
            lo = mid + 1;
        else
            hi = mid - 1;
    }
    return -1;
}

// Collects the entries that share a name, which is how one name can stand for several codes. Equal
// names are neighbours in nameIndex_, so it walks outward from the first hit. The result is not in
// index order: a run at positions 4 to 6 hit at 5 comes out as 5, 4, 6.
int32_t NAMETABLE::FindAllEntries(const char* name, std::vector<int32_t>& out) const
{
    out.clear();
    if (!name)
        return 0;
    int32_t lo = 0, hi = static_cast<int32_t>(nameIndex_.size()) - 1;
    while (lo <= hi)
    {
        int32_t mid = (lo + hi) / 2;
        int32_t e = nameIndex_[static_cast<size_t>(mid)];
        int c = CompareBytes(entries_[static_cast<size_t>(e)].name, name);
        if (c == 0)
        {
            out.push_back(e);
            for (int32_t k = mid - 1; k >= 0; --k)
            {
                int32_t f = nameIndex_[static_cast<size_t>(k)];
                if (CompareBytes(entries_[static_cast<size_t>(f)].name, name) != 0)
                    break;
                out.push_back(f);
            }
            for (int32_t k = mid + 1; k < static_cast<int32_t>(nameIndex_.size()); ++k)
            {
                int32_t f = nameIndex_[static_cast<size_t>(k)];
                if (CompareBytes(entries_[static_cast<size_t>(f)].name, name) != 0)
                    break;
                out.push_back(f);
            }
            break;
        }
        if (c < 0)
            lo = mid + 1;
        else
            hi = mid - 1;
    }
    return static_cast<int32_t>(out.size());
}

// The table takes precedence; the hexadecimal forms are tried only for a name with no entry.
// Answers the number of codes placed in out.
int32_t NAMETABLE::UnicodesForName(const char* name, std::vector<int32_t>& out) const
{
    out.clear();
    if (!name)
        return 0;
    std::vector<int32_t> found;
    found.reserve(16);
    if (FindAllEntries(name, found) > 0)
    {
        for (int32_t e : found)
            out.push_back(entries_[static_cast<size_t>(e)].code);
        return static_cast<int32_t>(out.size());
    }
    int32_t c = ParseUnicodeName(name);
    // "uniFFFF" parses to 0xFFFF, which is the value UnicodeForName uses for a null name, so it is
    // not reported as a code.
    if (c != -1 && c != 0xFFFF)
    {
        out.push_back(c);
        return 1;
    }
    return 0;
}

// Gives one code even where the name has several; UnicodesForName gives them all. Callers have two
// failure values to tell apart, 0xFFFF and -1.
int32_t NAMETABLE::UnicodeForName(const char* name) const
{
    if (!name)
        return 0xFFFF;
    int32_t e = FindName(name);
    if (e >= 0)
        return entries_[static_cast<size_t>(e)].code;
    return ParseUnicodeName(name);
}

// Relies on bigCodes_ being in ascending key order, which Rebuild ensures by filling it from the
// sorted entries.
int32_t NAMETABLE::FindUnicode(int32_t code) const
{
    auto it = std::lower_bound(bigCodes_.begin(), bigCodes_.end(), code,
                               [](const CODEPAIR& p, int32_t c) { return p.key < c; });
    if (it != bigCodes_.end() && it->key == code)
        return it->value;
    return -1;
}

// Sorts the entries and makes the three indexes again from nothing. Entry indexes obtained before
// the call may refer to other entries afterwards.
void NAMETABLE::Rebuild()
{
    // Orders by code, with preferred names before alternates. The sort is stable, so among
    // preferred names of one code the one entered first stays first and becomes the name given for
    // that code.
    std::stable_sort(entries_.begin(), entries_.end(),
                     [](const NAMEENTRY& a, const NAMEENTRY& b) { return CompareNameEntries(a, b) < 0; });
    nameIndex_.resize(entries_.size());
    for (size_t i = 0; i < entries_.size(); ++i)
        nameIndex_[i] = static_cast<int32_t>(i);
    // Sorting positions leaves the entries in code order. Stability keeps equal names in the order
    // of their codes.
    std::stable_sort(nameIndex_.begin(), nameIndex_.end(), [this](int32_t a, int32_t b) {
        return std::strcmp(entries_[static_cast<size_t>(a)].name.c_str(),
                           entries_[static_cast<size_t>(b)].name.c_str()) < 0;
    });
    bmpIndex_.assign(65536, -1);
    bigCodes_.clear();
    for (size_t i = 0; i < entries_.size(); ++i)
    {
        const NAMEENTRY& e = entries_[i];
        // An alternate is found by its name but is not offered as the name of its code.
        if (e.alternate)
            continue;
        if (e.code >= 0 && e.code < 0x10000)
        {
            // The first entry of a code keeps the cell; later ones are reachable by name only.
            if (bmpIndex_[static_cast<size_t>(e.code)] < 0)
                bmpIndex_[static_cast<size_t>(e.code)] = static_cast<int32_t>(i);
        }
        else if (e.code >= 0x10000 && (bigCodes_.empty() || bigCodes_.back().key != e.code))
            bigCodes_.push_back({static_cast<int32_t>(i), e.code}); // entries are sorted by code
    }
}

// Ignores a null or empty name and a negative code. It does not look for an existing entry, so a
// repeated name is stored twice. The whole table is sorted again on each call, which makes
// EnterNames the better choice for many names.
void NAMETABLE::AddEntry(const char* name, int32_t code, bool alternate)
{
    if (!name || !*name || code < 0)
        return;
    entries_.push_back({name, code, static_cast<int16_t>(alternate ? 1 : 0)});
    Rebuild();
}

void NAMETABLE::EnterNames(const std::vector<std::pair<std::string, int32_t>>& names)
{
    // Entries are only appended until the rebuild: the name index still
    // finds the old ones, the map the new ones.
    std::unordered_map<std::string, size_t> added;
    for (const auto& [name, code] : names) {
        if (name.empty() || code < 0)
            continue;
        // Valid during the loop because neither names nor positions of the old entries change,
        // only codes. The alternate flag of the entry is kept.
        if (const int32_t e = FindName(name.c_str()); e >= 0) {
            entries_[static_cast<size_t>(e)].code = code;
        } else if (const auto it = added.find(name); it != added.end()) {
            // A later pair overrides an earlier one: ("a", 1) followed by ("a", 2) leaves one
            // entry with code 2.
            entries_[it->second].code = code;
        } else {
            // The map holds a position, not a pointer, since appending may move the entries.
            added.emplace(name, entries_.size());
            entries_.push_back({name, code, 0});
        }
    }
    // Needed even when no entry was added, because a changed code alters the sort order.
    if (!names.empty())
        Rebuild();
}

// The old contents are dropped before the file is opened, so a failed read leaves the table empty.
bool NAMETABLE::ReadFile(const std::filesystem::path& path)
{
    Clear();
    DataTextFile f;
    if (!f.Open(path))
        return false;
    std::string line;
    if (!f.ReadLine(line, 1023) || !DataLineStartsWith(line, kKeyword))
        return false;
    std::string name;
    while (f.ReadLine(line, 2047))
    {
        if (!line.empty() && line[0] == '%')
            continue;
        const char* p = line.c_str();
        int64_t code = 0;
        // A line without both a number and a name is skipped; it does not fail the file.
        if (!ScanCInt(p, code) || !ScanCWord(p, name))
            continue;
        // A leading "!" marks an alternate and is not part of the name: "!Aalt" is stored as
        // "Aalt" with the flag set.
        bool alt = name[0] == '!';
        if (alt)
            name.erase(0, 1);
        // Tested after the "!" is removed, so a lone "!" is dropped as an empty name. A name that
        // is too long is left out whole, not shortened.
        if (name.empty() || code < 0 || code > 0x10FFFF || name.size() > kMaxGlyphName)
            continue;
        entries_.push_back({name, static_cast<int32_t>(code), static_cast<int16_t>(alt ? 1 : 0)});
    }
    Rebuild();
    return true;
}

// When the file is not found the table keeps its contents, unlike a failure inside ReadFile.
bool NAMETABLE::Load(const char* fileName)
{
    std::filesystem::path p;
    if (!fileName || !FindDataFile(p, "mapping", fileName))
        return false;
    return ReadFile(p);
}

bool NAMETABLE::WriteFile(const std::filesystem::path& path) const
{
    // Sorts positions, as the method is const and the entries have another order: theirs goes by
    // the alternate flag within a code, the file's by name.
    std::vector<int32_t> order(entries_.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = static_cast<int32_t>(i);
    std::stable_sort(order.begin(), order.end(), [this](int32_t a, int32_t b) {
        const NAMEENTRY& x = entries_[static_cast<size_t>(a)];
        const NAMEENTRY& y = entries_[static_cast<size_t>(b)];
        if (x.code != y.code)
            return x.code < y.code;
        return std::strcmp(x.name.c_str(), y.name.c_str()) < 0;
    });
    std::string out = std::string(kKeyword) + "\n";
    char buf[32];
    for (int32_t i : order)
    {
        const NAMEENTRY& e = entries_[static_cast<size_t>(i)];
        if (e.name.empty())
            continue;
        // At least four digits are written, so 65 becomes "0x0041" and 0x1F600 stays "0x1F600".
        std::snprintf(buf, sizeof buf, "0x%.4X ", static_cast<unsigned>(e.code));
        out += buf + std::string(e.alternate ? "!" : "") + e.name + "\n";
    }
    return CSafeFileWriter::WriteFile(path, out.data(), out.size());
}

int32_t ParseUnicodeName(const char* name)
{
    if (!name)
        return -1;
    size_t len = std::strlen(name);
    const char* digits;
    // The "uni" form needs exactly four digits, so "uni00410042" is refused. An ordinary word such
    // as "union" passes the length test of the "u" form and fails at its first non-hexadecimal
    // letter.
    if (len == 7 && std::strncmp(name, "uni", 3) == 0)
        digits = name + 3;
    else if (name[0] == 'u' && len >= 5 && len <= 9)
        digits = name + 1;
    else
        return -1;
    uint64_t v = 0;
    for (const char* p = digits; *p; ++p)
    {
        const int d = HexDigit(*p);
        if (d < 0)
            return -1;
        v = v * 16 + static_cast<uint64_t>(d);
    }
    // At most eight digits reach this point, so v cannot have overflowed.
    if (v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF))
        return -1;
    return static_cast<int32_t>(v);
}

// Compares instead of subtracting, which could overflow for keys far apart.
int32_t CompareCodePairs(const CODEPAIR& a, const CODEPAIR& b)
{
    return a.key < b.key ? -1 : (a.key > b.key ? 1 : 0);
}

// Scans from the front, so the list need not be sorted. The answer is the position in the list,
// not the value stored there.
int32_t FindCodePairPosition(const std::vector<CODEPAIR>& list, int32_t code)
{
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].key == code)
            return static_cast<int32_t>(i);
    return -1;
}

// Names take no part: two preferred names of one code compare equal, and the stable sort in
// Rebuild keeps their order.
int32_t CompareNameEntries(const NAMEENTRY& a, const NAMEENTRY& b)
{
    if (a.code != b.code)
        return a.code < b.code ? -1 : 1;
    if (a.alternate != b.alternate)
        return a.alternate == 0 ? -1 : 1;
    return 0;
}

// A case-sensitive prefix test: "Windows ANSI" gives 2, while "Mac" gives -1 because the whole
// word is needed.
int32_t FindPlatformName(const char* text)
{
    static const char* const kNames[] = {"Adobe", "Macintosh", "Windows"};
    if (!text)
        return -1;
    for (int32_t i = 0; i < 3; ++i)
        if (std::strncmp(text, kNames[i], std::strlen(kNames[i])) == 0)
            return i;
    return -1;
}
