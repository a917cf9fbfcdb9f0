/*
 * Reads, writes and searches three kinds of text list: glyph groups, aliases and neighbours. Each
 * Read finds the file under "data" and hands it to ReadFile, which empties the old list, checks
 * the keyword on the first line, skips lines starting with % and splits the others into names.
 * Groups and neighbours can be written back in the form their reader takes. Searches run from the
 * front and give an index, or -1 for no match. The shared alias list is filled by a put-off load
 * that its accessor sets off.
 */
#include "outline/font/GLYPHGROUPS.h"

#include "outline/font/DataTextFile.h"
#include "outline/font/FindDataFile.h"
#include "outline/font/GLYPHALIASES.h"
#include "outline/font/GLYPHNEIGHBORS.h"

#include <algorithm>
#include <cstring>
#include "core/CSafeFileWriter.h"

namespace
{
// Reading stops quietly at this many entries, and ReadFile still returns 1.
constexpr size_t kMaxEntries = 1000000;

// The keyword line is used up here, so the caller's loop starts with the second line.
bool OpenChecked(DataTextFile& f, const std::filesystem::path& path, const char* keyword)
{
    std::string line;
    return f.Open(path) && f.ReadLine(line, 2047) && DataLineStartsWith(line, keyword);
}

bool WriteLines(const std::filesystem::path& path, const std::vector<std::string>& lines)
{
    std::string out;
    for (const auto& l : lines)
        out += l + "\n";
    return CSafeFileWriter::WriteFile(path, out.data(), out.size());
}
} // namespace

// Runs of separators count as one: "/A  B/C" split at space and slash gives A, B and C. Each round
// ends on the separator after a name, and the next search skips it.
std::vector<std::string> SplitGlyphNames(const std::string& line, const char* separators)
{
    std::vector<std::string> out;
    size_t k = 0;
    while (k < line.size())
    {
        size_t b = line.find_first_not_of(separators, k);
        if (b == std::string::npos)
            break;
        size_t e = line.find_first_of(separators, b);
        if (e == std::string::npos)
            e = line.size();
        out.push_back(line.substr(b, e - b));
        k = e;
    }
    return out;
}

int32_t GLYPHGROUPS::Read(const char* fileName)
{
    std::filesystem::path p;
    // When the file isn't found, the groups already held stay as they are, because only ReadFile
    // clears them.
    if (!fileName || !FindDataFile(p, "data", fileName))
        return 0;
    return ReadFile(p);
}

int32_t GLYPHGROUPS::ReadFile(const std::filesystem::path& path)
{
    // Cleared before the file is opened, so a failed read or a wrong keyword leaves an empty list
    // rather than the old one.
    groups.clear();
    DataTextFile f;
    if (!OpenChecked(f, path, "%%KEROVIA GROUPS"))
        return 0;
    std::string line;
    while (f.ReadLine(line, 2047) && groups.size() < kMaxEntries)
    {
        if (!line.empty() && line[0] == '%')
            continue;
        auto names = SplitGlyphNames(line, " \t/");
        if (!names.empty())
            groups.push_back(std::move(names));
    }
    return 1;
}

bool GLYPHGROUPS::Write(const std::filesystem::path& path) const
{
    std::vector<std::string> lines{"%%KEROVIA GROUPS"};
    for (const auto& g : groups)
    {
        if (g.empty())
            continue;
        std::string l;
        for (const auto& n : g)
            l += (l.empty() ? "" : " ") + n;
        lines.push_back(l);
    }
    return WriteLines(path, lines);
}

int32_t GLYPHALIASES::Read(const char* fileName)
{
    std::filesystem::path p;
    if (!fileName || !FindDataFile(p, "data", fileName))
        return 0;
    return ReadFile(p);
}

int32_t GLYPHALIASES::ReadFile(const std::filesystem::path& path)
{
    pairs.clear();
    DataTextFile f;
    if (!OpenChecked(f, path, "%%KEROVIA ALIASES"))
        return 0;
    std::string line;
    while (f.ReadLine(line, 2047) && pairs.size() < kMaxEntries)
    {
        if (!line.empty() && line[0] == '%')
            continue;
        // The slash is not a separator here, unlike in groups and neighbours, so "/A B" keeps the
        // name "/A".
        auto t = SplitGlyphNames(line, " \t");
        // A line with a single word is passed over, and words after the second are ignored.
        if (t.size() >= 2)
            pairs.emplace_back(t[0], t[1]);
    }
    return 1;
}

int32_t GLYPHNEIGHBORS::Read(const char* fileName)
{
    std::filesystem::path p;
    if (!fileName || !FindDataFile(p, "data", fileName))
        return 0;
    return ReadFile(p);
}

// The three lists run in parallel: index i in each belongs to the same line, so an accepted line
// must add to all three.
int32_t GLYPHNEIGHBORS::ReadFile(const std::filesystem::path& path)
{
    left.clear();
    names.clear();
    right.clear();
    DataTextFile f;
    if (!OpenChecked(f, path, "%%KEROVIA NEIGHBORS"))
        return 0;
    std::string line;
    // A missing field and "-" both mean no neighbour: "A B" gives left A, name B and nothing on
    // the right.
    auto side = [](const std::vector<std::string>& t, size_t i) -> std::optional<std::string> {
        if (i >= t.size() || t[i] == "-")
            return std::nullopt;
        return t[i].substr(0, 254);
    };
    while (f.ReadLine(line, 4095) && names.size() < kMaxEntries)
    {
        if (!line.empty() && line[0] == '%')
            continue;
        auto t = SplitGlyphNames(line, " \t/");
        if (t.size() < 2)
            continue;
        left.push_back(side(t, 0));
        names.push_back(t[1].substr(0, 2047));
        right.push_back(side(t, 2));
    }
    return 1;
}

bool GLYPHNEIGHBORS::Write(const std::filesystem::path& path) const
{
    std::vector<std::string> lines{"%%KEROVIA NEIGHBORS"};
    for (size_t i = 0; i < names.size(); ++i)
    {
        // An entry without a name is left out, because on reading back its right neighbour would
        // be taken for the name.
        if (names[i].empty())
            continue;
        lines.push_back((left[i] ? *left[i] : "-") + " " + names[i] + " " + (right[i] ? *right[i] : "-"));
    }
    return WriteLines(path, lines);
}

int32_t IndexOfNamed(const std::vector<std::string>& list, const char* name)
{
    if (!name)
        return -1;
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i] == name)
            return static_cast<int32_t>(i);
    return -1;
}

int32_t GLYPHGROUPS::Find(const char* name, int32_t& position) const
{
    position = -1;
    for (size_t g = 0; g < groups.size(); ++g) {
        const int32_t at = IndexOfNamed(groups[g], name);
        if (at >= 0) {
            position = at;
            return static_cast<int32_t>(g);
        }
    }
    return -1;
}

int32_t GLYPHALIASES::FindAlias(const char* name, int32_t first) const
{
    if (!name)
        return -1;
    // A negative start is raised to 0 before the cast, which would otherwise turn it into a huge
    // index and find nothing.
    for (size_t i = static_cast<size_t>(std::max(first, 0)); i < pairs.size(); ++i)
        if (pairs[i].first == name)
            return static_cast<int32_t>(i);
    return -1;
}

LazyLoad& GlobalAliasesDeferred()
{
    // Outlives every catalogue that cancels it at exit.
    static LazyLoad& load = *new LazyLoad;
    return load;
}

GLYPHALIASES& GlobalAliases()
{
    static GLYPHALIASES aliases;
    // The load is asked for on each call, before the list is handed out, so callers needn't start
    // it themselves.
    GlobalAliasesDeferred().Ensure();
    return aliases;
}
