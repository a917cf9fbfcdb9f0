/*
 * Parses code-page text files into 257-entry tables and keeps the loaded pages in one sorted,
 * process-wide list. LoadCodePages walks the folders, has a CODEPAGE parse each file through
 * ReadFile and ReadBytes, replaces pages of equal name, sorts with CompareCodePages and then
 * records two cached positions. The lookups return positions in that list, so an index holds only
 * until the next load or free, and page and table pointers end with their page. Nothing here
 * locks, so loading must not overlap with lookups from other threads.
 */
#include "outline/font/CODEPAGE.h"

#include "outline/font/DataTextFile.h"
#include "outline/font/FindDataFile.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace
{
constexpr const char kKeyword[] = "%%KEROVIA CODEPAGE: ";
constexpr size_t kMaxLeadBlocks = 65536;

// Built on first use, so it also works for callers that run during static initialisation. Pages
// sit behind unique_ptr, so sorting or growing the list leaves a CODEPAGE's address unchanged
// until that page is replaced or freed.
std::vector<std::unique_ptr<CODEPAGE>>& Pages()
{
    static std::vector<std::unique_ptr<CODEPAGE>> pages;
    return pages;
}
int32_t gSymbolIndex = -1;
int32_t gMacRomanIndex = -1;

bool Blankish(unsigned char c) { return c <= 0x20 || c >= 0x80; }

// Needs a size of at least 1, since size - 1 would wrap at 0. A 100-character text copied into
// name[80] keeps 79 characters and the terminator.
void CopyCut(char* dst, size_t size, const std::string& src)
{
    size_t n = std::min(src.size(), size - 1);
    std::memcpy(dst, src.data(), n);
    dst[n] = 0;
}

const char* const kKinds[] = {"Custom", "MS Windows", "MS DOS", "IBM", "ISO", "MacOS", "OS/2"};

bool StartsNoCase(const char* text, const char* prefix)
{
    size_t n = std::strlen(prefix);
    return std::strlen(text) >= n && CompareNoCaseASCII(std::string_view(text, n), prefix) == 0;
}

// Steps 2 to 4 of the order, on two texts.
int CompareTexts(const char* a, const char* b)
{
    bool aw = StartsNoCase(a, "ms windows"), bw = StartsNoCase(b, "ms windows");
    if (aw != bw)
        return aw ? -1 : 1;
    // The number matters only between two Windows texts: "MS Windows 1252 Latin 1" sorts ahead of
    // "MS Windows 1250 Eastern European", although strcmp alone would put 1250 first.
    if (aw && bw)
    {
        bool a1252 = std::strstr(a, "1252") != nullptr;
        bool b1252 = std::strstr(b, "1252") != nullptr;
        if (a1252 != b1252)
            return a1252 ? -1 : 1;
    }
    bool am = StartsNoCase(a, "ms"), bm = StartsNoCase(b, "ms");
    if (am != bm)
        return am ? -1 : 1;
    int c = std::strcmp(a, b);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}
} // namespace

CODEPAGE::CODEPAGE()
{
    // -1 marks a code without a value; 65535 is the id ReadBytes also stores when the header has
    // no number.
    table_.fill(-1);
    table_[0] = 65535;
}

int32_t CODEPAGE::FindLeadBlock(int32_t lead) const
{
    for (size_t i = 0; i < leadBlocks_.size(); ++i)
        if ((*leadBlocks_[i])[0] == lead)
            return static_cast<int32_t>(i);
    return -1;
}

// Falls back to the single-byte table when the lead has no block, so the result is never null. A
// caller that must tell the two cases apart can ask FindLeadBlock first.
const int32_t* CODEPAGE::GetTable(int32_t lead) const
{
    if (lead > 0)
    {
        int32_t i = FindLeadBlock(lead);
        if (i >= 0)
            return leadBlocks_[static_cast<size_t>(i)]->data();
    }
    return table_.data();
}

int32_t CODEPAGE::ReadFile(const std::filesystem::path& path)
{
    DataTextFile f;
    if (!f.Open(path))
        return 0;
    return ReadBytes(f.Bytes().data(), f.Bytes().size());
}

int32_t CODEPAGE::ReadBytes(const char* data, size_t size)
{
    name[0] = 0;
    aliases.clear();
    leadBlocks_.clear();
    DataTextFile f;
    f.OpenBytes(std::string_view(data, size));
    std::string line;
    // Empty lines vanish: the first non-empty line is the keyword line.
    bool got = false;
    while (f.ReadLine(line, 254))
        if (!line.empty())
        {
            got = true;
            break;
        }
    if (!got || !DataLineStartsWith(line, kKeyword))
        return 0;
    size_t semi = line.find(';', sizeof kKeyword - 1);
    if (semi == std::string::npos)
        return 0;
    table_.fill(-1);
    std::string num = line.substr(sizeof kKeyword - 1, semi - (sizeof kKeyword - 1));
    const char* p = num.c_str();
    int64_t id = 0;
    table_[0] = ScanCDecimal(p, id) ? static_cast<int32_t>(std::clamp<int64_t>(id, INT32_MIN, INT32_MAX)) : 65535;
    size_t k = semi + 1;
    // Skip the blank-like bytes up to and including the first space.
    while (k < line.size() && Blankish(static_cast<unsigned char>(line[k])))
    {
        bool wasSpace = line[k] == ' ';
        ++k;
        if (wasSpace)
            break;
    }
    // Spaces within the name stay, while control bytes and bytes from 0x80 up are dropped.
    std::string nm;
    for (; k < line.size(); ++k)
        if (!Blankish(static_cast<unsigned char>(line[k])) || line[k] == ' ')
            nm += line[k];
    CopyCut(name, sizeof name, nm);
    // The kind supplies a default group, which a later "%%GROUP:" line overwrites: "MS Windows
    // 1252 Latin 1" starts out in the group "MS Windows".
    int32_t kind = FindCodePageKind(name);
    if (kind >= 0)
        CopyCut(group, sizeof group, kKinds[kind]);

    // Maps a lead value to its block position, which spares a FindLeadBlock scan for each line.
    // The limit code < 0x1000000 keeps code >> 8 at 65535 or less, inside this vector.
    std::vector<int32_t> leadIndex(65536, -1);
    while (f.ReadLine(line, 254))
    {
        if (line.empty())
            continue;
        if (DataLineStartsWith(line, "%%GROUP:"))
        {
            size_t g = 8;
            while (g < line.size() && Blankish(static_cast<unsigned char>(line[g])))
                ++g;
            CopyCut(group, sizeof group, line.substr(g));
            continue;
        }
        if (DataLineStartsWith(line, "%!AKA:"))
        {
            size_t a = 6;
            while (a < line.size() && Blankish(static_cast<unsigned char>(line[a])))
                ++a;
            if (a < line.size())
                aliases.push_back(line.substr(a));
            continue;
        }
        // Must follow the two keyword tests, since those lines begin with '%' too.
        if (line[0] == '%' || line[0] == '#')
            continue;
        const char* q = line.c_str();
        int64_t code = 0, value = 0;
        // ScanCInt detects the base, so 65, 0x41 and 0101 all name the same code. Lines without
        // two numbers are skipped.
        if (!ScanCInt(q, code) || !ScanCInt(q, value))
            continue;
        int32_t v = static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
        if (code < 0 || code >= 0x1000000)
            continue;
        if (code <= 255)
        {
            // Entry 0 holds the id, hence the + 1. A code listed twice keeps its last value.
            table_[static_cast<size_t>(code) + 1] = v;
            continue;
        }
        // For the line "0x8140 0x3000" the lead is 0x81 (129), and the low byte 0x40 selects entry
        // 65 of that lead's block, which receives 0x3000.
        int32_t lead = static_cast<int32_t>(code >> 8);
        int32_t& bi = leadIndex[static_cast<size_t>(lead)];
        if (bi < 0)
        {
            if (leadBlocks_.size() >= kMaxLeadBlocks)
                continue;
            auto block = std::make_unique<std::array<int32_t, 257>>();
            block->fill(-1);
            (*block)[0] = lead;
            bi = static_cast<int32_t>(leadBlocks_.size());
            leadBlocks_.push_back(std::move(block));
        }
        (*leadBlocks_[static_cast<size_t>(bi)])[static_cast<size_t>(code & 0xFF) + 1] = v;
    }
    return 1;
}

// The match is case-sensitive and looks only at the beginning: "ISO 8859-1" gives 4, "ms dos"
// gives -1.
int32_t FindCodePageKind(const char* name)
{
    if (!name)
        return -1;
    for (int32_t i = 0; i < 7; ++i)
        if (std::strncmp(name, kKinds[i], std::strlen(kKinds[i])) == 0)
            return i;
    return -1;
}

// Pages with a group come before pages without one. Groups that differ by more than letter case
// decide the order; otherwise the names do.
int32_t CompareCodePages(const CODEPAGE& a, const CODEPAGE& b)
{
    bool ag = a.group[0] != 0, bg = b.group[0] != 0;
    if (ag != bg)
        return ag ? -1 : 1;
    if (ag && bg && CompareNoCaseASCII(a.group, b.group) != 0)
        return CompareTexts(a.group, b.group);
    return CompareTexts(a.name, b.name);
}

int32_t LoadCodePages(const std::filesystem::path& base)
{
    std::filesystem::path dir = FindEntryNoCase(base, "codepage");
    std::error_code ec;
    if (dir.empty())
        dir = base / "codepage";
    if (!std::filesystem::is_directory(dir, ec))
        return 0;
    // The folder itself comes first, then its direct sub-folders; deeper levels are not visited. A
    // page in a sub-folder therefore replaces one of the same name from the folder above.
    std::vector<std::filesystem::path> folders{dir};
    for (const auto& e : SortedFolderEntries(dir))
        if (e.is_directory(ec))
            folders.push_back(e.path());
    auto& pages = Pages();
    for (const auto& folder : folders)
        for (const auto& e : SortedFolderEntries(folder))
        {
            std::string ext = e.path().extension().string();
            if (!e.is_regular_file(ec) || CompareNoCaseASCII(ext, ".cpg") != 0)
                continue;
            auto page = std::make_unique<CODEPAGE>();
            if (!page->ReadFile(e.path()))
                continue;
            auto same = std::find_if(pages.begin(), pages.end(), [&](const auto& p) {
                return CompareNoCaseASCII(p->name, page->name) == 0;
            });
            if (same != pages.end())
                *same = std::move(page);
            else
                pages.push_back(std::move(page));
        }
    std::stable_sort(pages.begin(), pages.end(),
                     [](const auto& a, const auto& b) { return CompareCodePages(*a, *b) < 0; });
    // These are positions in the list, so they can be looked up only after the sort. They become
    // -1 when no page has the name.
    gSymbolIndex = FindCodePageByName("MS Windows Symbol", false);
    gMacRomanIndex = FindCodePageByName("MacOS Roman", false);
    return 1;
}

void FreeCodePages()
{
    Pages().clear();
    gSymbolIndex = gMacRomanIndex = -1;
}

int32_t GetCodePageCount() { return static_cast<int32_t>(Pages().size()); }

const CODEPAGE* GetCodePage(int32_t index)
{
    if (index < 0 || index >= GetCodePageCount())
        return nullptr;
    return Pages()[static_cast<size_t>(index)].get();
}

CODEPAGE* GetCodePageForUpdate(int32_t index)
{
    if (index < 0 || index >= GetCodePageCount())
        return nullptr;
    return Pages()[static_cast<size_t>(index)].get();
}

const char* GetCodePageName(int32_t index)
{
    const CODEPAGE* p = GetCodePage(index);
    return p ? p->name : nullptr;
}

const char* GetCodePageGroup(int32_t index)
{
    const CODEPAGE* p = GetCodePage(index);
    return p ? p->group : nullptr;
}

const int32_t* GetCodePageTable(int32_t index, int32_t lead)
{
    const CODEPAGE* p = GetCodePage(index);
    return p ? p->GetTable(lead) : nullptr;
}

// With prefix15 both names are cut to 15 characters, exactly the length of "MS Windows 1252", so
// the descriptive tail may differ. Names shorter than that must still match whole. The first match
// in list order wins.
int32_t FindCodePageByName(const char* name, bool prefix15)
{
    if (!name)
        return -1;
    auto& pages = Pages();
    for (size_t i = 0; i < pages.size(); ++i)
    {
        std::string_view a = pages[i]->name, b = name;
        if (prefix15)
        {
            a = a.substr(0, 15);
            b = b.substr(0, 15);
        }
        if (CompareNoCaseASCII(a, b) == 0)
            return static_cast<int32_t>(i);
    }
    return -1;
}

// The pages' own names are all tried before any alias, so an alias cannot hide a page that carries
// the name itself.
int32_t FindCodePageByAnyName(const char* name, bool prefix15)
{
    if (const int32_t found = FindCodePageByName(name, prefix15); found >= 0 || !name)
        return found;
    auto same = [&](std::string_view a, std::string_view b) {
        if (prefix15)
        {
            a = a.substr(0, 15);
            b = b.substr(0, 15);
        }
        return CompareNoCaseASCII(a, b) == 0;
    };
    auto& pages = Pages();
    for (size_t i = 0; i < pages.size(); ++i)
        for (const std::string& alias : pages[i]->aliases)
            if (same(alias, name))
                return static_cast<int32_t>(i);
    return -1;
}

int32_t GetSymbolCodePage() { return gSymbolIndex; }
int32_t GetMacRomanCodePage() { return gMacRomanIndex; }

// Each table must hold 256 readable entries. std::less orders even pointers into unrelated
// objects, which plain < does not promise; sorting brings equal pointers together so that unique
// can drop the repeats. A null entry is kept, once.
std::vector<const void*> CollectDistinctPointers(int32_t count, const void* const* const* tables)
{
    std::vector<const void*> all;
    for (int32_t t = 0; t < count; ++t)
        for (int32_t i = 0; i < 256; ++i)
            all.push_back(tables[t][i]);
    std::sort(all.begin(), all.end(), std::less<const void*>());
    all.erase(std::unique(all.begin(), all.end()), all.end());
    return all;
}
