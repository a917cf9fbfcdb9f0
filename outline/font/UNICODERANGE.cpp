/*
 * Keeps one process-wide list of named code-point ranges and fills it from a text file. Each load
 * starts by emptying the list, so a failed one leaves no older entries behind. Unusable lines are
 * skipped without failing the load, and 1 can come back with an empty list.
 */
#include "outline/font/UNICODERANGE.h"

#include "outline/font/DataTextFile.h"

#include <cstring>
#include <string>

void UNICODERANGE::Set(int32_t f, int32_t l, const char* text)
{
    first = f;
    last = l;
    std::memset(name, 0, sizeof name);
    if (text)
        std::strncpy(name, text, sizeof name - 1); // always terminated
}

std::vector<UNICODERANGE>& UnicodeRangeList()
{
    static std::vector<UNICODERANGE> list;
    return list;
}

int32_t LoadUnicodeRanges(const std::filesystem::path& path)
{
    auto& list = UnicodeRangeList();
    list.clear();
    DataTextFile f;
    if (!f.Open(path))
        return 0;
    std::string line;
    if (!f.ReadLine(line, 254) || !DataLineStartsWith(line, "%%KEROVIA UNICODE RANGES"))
        return 0;
    while (f.ReadLine(line, 254))
    {
        if (!line.empty() && line[0] == '%')
            continue;
        std::vector<std::string> fields = SplitDataFields(line);
        if (fields.size() < 2)
            continue;
        int64_t first = 0, last = 0;
        const char* p = fields[0].c_str();
        ScanCInt(p, first);
        p = fields[1].c_str();
        ScanCInt(p, last);
        // The limits are tested on the 64-bit values, so the narrowing below cannot wrap. Equal
        // ends pass as a one-value range.
        if (first < 0 || last < 0 || last < first || last > 0x10FFFF)
            continue;
        // A line without a name gets an empty one (not the previous line's).
        UNICODERANGE r;
        r.Set(static_cast<int32_t>(first), static_cast<int32_t>(last),
              fields.size() > 2 ? fields[2].substr(0, 79).c_str() : "");
        list.push_back(r);
    }
    return 1;
}
