/*
 * Finds the kerning pair lists in a set of folders and reads the lines of one of them. The search
 * reads just the first line of each list file and keeps it with the path; the pair lines are read
 * later from that path by ReadKerningPairLines. Both go through ReadLine but with different
 * limits, so a name can be listed in full and still be too long for the second read.
 */
#include "fontdoc/KerningPairLists.h"

#include <algorithm>
#include <fstream>
#include <system_error>

namespace fs = std::filesystem;

namespace
{
constexpr size_t kNameLimit = 2047;
constexpr size_t kPairLineLimit = 126;

bool IsPairListFile(const fs::directory_entry& entry)
{
    std::error_code error;
    if (!entry.is_regular_file(error))
        return false;
    std::string extension = entry.path().extension().string();
    // Lowers ASCII letters without the locale: 'T' (84) becomes 't' (116), so ".TXT" is accepted
    // too.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); });
    return extension == ".txt";
}

// Reads one line of at most limit characters; complete is false when the
// line was longer (the rest is left unread).
bool ReadLine(std::istream& in, size_t limit, std::string& line, bool& complete)
{
    line.clear();
    complete = true;
    char c = 0;
    bool any = false;
    while (in.get(c))
    {
        // Set before the character is examined, so an empty line still counts as a line and only
        // the end of the file answers false.
        any = true;
        if (c == '\n')
            break;
        if (line.size() == limit)
        {
            in.unget();
            complete = false;
            break;
        }
        line += c;
    }
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return any;
}
} // namespace

std::vector<SKerningPairList> FindKerningPairLists(const std::vector<fs::path>& folders)
{
    std::vector<SKerningPairList> lists;
    for (const fs::path& base : folders)
    {
        if (base.empty())
            continue;
        const fs::path folder = base / "kerning";
        std::error_code error;
        std::vector<fs::path> files;
        // With the error_code forms a missing folder ends the loop instead of throwing.
        for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
            if (IsPairListFile(*it))
                files.push_back(it->path());
        // Directory order is unspecified; sorting settles which of two files with the same name
        // line comes later and so wins.
        std::sort(files.begin(), files.end());
        for (const fs::path& file : files)
        {
            std::ifstream in(file, std::ios::binary);
            if (!in)
                continue;
            std::string name;
            bool complete = true;
            ReadLine(in, kNameLimit, name, complete);
            auto same = std::find_if(lists.begin(), lists.end(),
                                     [&](const SKerningPairList& list) { return list.name == name; });
            if (same != lists.end())
                same->path = file;
            else
                lists.push_back({name, file});
        }
    }
    return lists;
}

bool ReadKerningPairLines(const fs::path& path, const std::function<bool(const std::string&, int64_t)>& take)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    const int64_t size = KerningPairListSize(path);
    std::string line;
    bool complete = true;
    // The name line, read as the generation reads every line.
    if (!ReadLine(in, kPairLineLimit, line, complete) || !complete)
        return true;
    // Reached only when the name line fits the limit; otherwise the file counts as read but gives
    // no lines. A cut line is still handed to take before the loop stops.
    while (ReadLine(in, kPairLineLimit, line, complete))
    {
        const std::streamoff position = in.tellg();
        // At the end of the file the stream no longer tells its position.
        if (!take(line, position >= 0 ? static_cast<int64_t>(position) : size) || !complete)
            break;
    }
    return true;
}

int64_t KerningPairListSize(const fs::path& path)
{
    std::error_code error;
    const uintmax_t size = fs::file_size(path, error);
    return error ? 0 : static_cast<int64_t>(size);
}
