/*
 * Keeps a list of encoding files known by their header lines alone. A folder scan reads name,
 * identifier and group of each file and sorts the records; the slot names stay on disk until a
 * lookup by identifier or by matching names reads the file again from its stored path. Records are
 * therefore cheap to hold, while matching costs a full file read for each candidate.
 */
#include "outline/font/ENCODINGFILES.h"

#include "core/FolderListing.h"
#include "outline/font/DataTextFile.h"
#include "outline/font/FindDataFile.h"
#include "outline/font/NAMETABLE.h"

#include <algorithm>
#include <cstring>

namespace
{
// An array rather than a pointer, so sizeof counts its characters plus the final zero; hence the -
// 1 wherever its length is needed.
constexpr const char kKeyword[] = "%%KEROVIA ENCODING: ";

// Size must be at least 1, as one byte is kept for the final zero: 100 characters going into the
// 80-byte name keep 79.
void CopyCut(char* dst, size_t size, std::string_view src)
{
    size_t n = std::min(src.size(), size - 1);
    std::memcpy(dst, src.data(), n);
    dst[n] = 0;
}

// The answer is at most s.size(), which substr accepts, so a line of blanks gives an empty text
// instead of an exception.
size_t SkipUpToBlank(const std::string& s, size_t k)
{
    while (k < s.size() && static_cast<unsigned char>(s[k]) <= 32)
        ++k;
    return k;
}
} // namespace

void ENCODINGFILE::Init()
{
    std::memset(name, 0, sizeof name);
    std::memset(group, 0, sizeof group);
    path.clear();
    id = 0;
}

// The path is set last, so it stays empty after any failure. The group is written only when a
// platform or group line supplies one; a reused record needs Init first.
int32_t ENCODINGFILE::ReadHeader(const std::filesystem::path& file)
{
    path.clear();
    DataTextFile f;
    if (!f.Open(file))
        return 0;
    std::string line;
    if (!f.ReadLine(line, 1023) || !DataLineStartsWith(line, kKeyword))
        return 0;
    size_t semi = line.find(';', sizeof kKeyword - 1);
    if (semi == std::string::npos)
        return 0;
    std::string num = line.substr(sizeof kKeyword - 1, semi - (sizeof kKeyword - 1));
    const char* p = num.c_str();
    int64_t v = 0;
    id = ScanCDecimal(p, v) ? static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)) : 0;
    CopyCut(name, sizeof name, std::string_view(line).substr(SkipUpToBlank(line, semi + 1)));
    int32_t platform = FindPlatformName(name);
    static const char* const kPlatforms[] = {"Adobe", "Macintosh", "Windows"};
    if (platform >= 0)
        CopyCut(group, sizeof group, kPlatforms[platform]);
    // An explicit group line replaces the group derived from the platform name.
    if (f.ReadLine(line, 1023) && DataLineStartsWith(line, "%%GROUP:"))
        CopyCut(group, sizeof group, std::string_view(line).substr(SkipUpToBlank(line, 8)));
    path = file.string();
    return 1;
}

int32_t CompareEncodingFiles(const ENCODINGFILE& a, const ENCODINGFILE& b)
{
    bool ag = a.group[0] != 0, bg = b.group[0] != 0;
    if (ag != bg)
        return ag ? -1 : 1;
    if (ag && bg && CompareNoCaseASCII(a.group, b.group) != 0)
    {
        int c = std::strcmp(a.group, b.group);
        return c < 0 ? -1 : 1;
    }
    int c = std::strcmp(a.name, b.name);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

void ENCODINGFILES::Sort()
{
    std::stable_sort(files_.begin(), files_.end(), [](const ENCODINGFILE& a, const ENCODINGFILE& b) {
        return CompareEncodingFiles(a, b) < 0;
    });
}

int32_t ENCODINGFILES::AddFile(const std::filesystem::path& file)
{
    ENCODINGFILE rec;
    if (!rec.ReadHeader(file))
        return 0;
    // A negative identifier on either side matches any, so the newer file replaces the record in
    // its place instead of adding a second one.
    for (auto& f : files_)
        if (CompareNoCaseASCII(f.name, rec.name) == 0 && (f.id == rec.id || f.id < 0 || rec.id < 0))
        {
            f = rec;
            return 1;
        }
    files_.push_back(rec);
    return 1;
}

int32_t ENCODINGFILES::ScanFolders(const std::filesystem::path& base)
{
    std::filesystem::path dir = FindEntryNoCase(base, "encoding");
    std::error_code ec;
    if (dir.empty() || !std::filesystem::is_directory(dir, ec))
        return 0;
    std::vector<std::filesystem::path> folders{dir};
    for (const SFolderEntry& e : ListFolder(dir))
        if (e.directory)
            folders.push_back(dir / e.name);
    // The base folder comes first, so a file in a direct sub-folder replaces one there of the same
    // name and identifier. Deeper folders are not visited.
    for (const auto& folder : folders)
        for (const SFolderEntry& e : ListFolder(folder))
            if (e.regular && CompareNoCaseASCII(std::filesystem::path(e.name).extension().string(), ".enc") == 0)
                AddFile(folder / e.name);
    Sort();
    return 1;
}

int32_t ENCODINGFILES::FindByName(const char* name, int32_t id) const
{
    if (!name)
        return -1;
    for (size_t i = 0; i < files_.size(); ++i)
        if (CompareNoCaseASCII(files_[i].name, name) == 0 && (id < 0 || files_[i].id < 0 || files_[i].id == id))
            return static_cast<int32_t>(i);
    return -1;
}

int32_t ENCODINGFILES::LoadById(ENCODING* target, int32_t id, bool clearWhenMissing) const
{
    if (!target)
        return 0;
    for (const auto& f : files_)
        if (f.id == id)
        {
            target->ReadFile(f.path);
            return 1;
        }
    if (clearWhenMissing)
    {
        target->Clear();
        target->NameEmptySlots();
    }
    return 0;
}

// Files with identifier 65535 are tried only in the second pass, after every other file has
// failed. The first pass also passes over files of more than 256 slots.
int32_t ENCODINGFILES::FindMatch(const ENCODING& names) const
{
    for (int pass = 0; pass < 2; ++pass)
        for (size_t i = 0; i < files_.size(); ++i)
        {
            bool last = files_[i].id == 65535;
            if (last != (pass == 1))
                continue;
            ENCODING scratch;
            scratch.ReadFile(files_[i].path);
            if (pass == 0 && scratch.GetCount() > 256)
                continue;
            // The test runs from the given names to the file: names the file has beyond them do
            // not prevent a match.
            if (scratch.MatchesNames(&names))
                return static_cast<int32_t>(i);
        }
    return -1;
}

ENCODINGFILES& GlobalEncodingFiles()
{
    static ENCODINGFILES files;
    return files;
}
