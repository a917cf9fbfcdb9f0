/*
 * Reads glyph-name lists from text files and keeps them in a program-wide list that can be
 * searched by range name. LoadFolder collects and sorts the paths, then has ReadFile parse each
 * one line by line through ReadLine. A range joins the list only after its whole file has been
 * accepted, and a rejected one is deleted at once. Names are malloc'd copies owned by their range,
 * and ranges are owned by the list, so the elements must be released before the array that points
 * to them.
 */
#include "core/NameRange.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// Bytes that are skipped before a name: value at most 32 as a signed byte
// (control characters, the space and every byte from 0x80 up).
bool IsSkipped(char c)
{
    return static_cast<signed char>(c) <= 32;
}

// The result points into the line's own buffer, so it must be used or copied before the line is
// read into again. When nothing but skipped bytes remain it points to the terminator and reads as
// an empty string.
const char* SkipLeading(const std::string& line, size_t from)
{
    size_t i = from;
    while (i < line.size() && IsSkipped(line[i]))
        ++i;
    return line.c_str() + i;
}

enum class LineResult { Line, LastLine, End, TooLong };

// Reads one line ending at LF (a CR before the LF is dropped). LastLine: the
// line ended at the end of the file without a line feed.
LineResult ReadLine(std::istream& in, std::string& line)
{
    line.clear();
    char c;
    while (in.get(c)) {
        if (c == '\n') {
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            return line.size() > NameRange::kMaxLineLength ? LineResult::TooLong : LineResult::Line;
        }
        line.push_back(c);
        // The margin of one leaves room for a CR. A line of 2046 characters plus CR reaches 2047
        // bytes, passes here, and is back to 2046 once the LF drops the CR. Byte 2048 ends the
        // read, so input without line feeds cannot grow the string without bound.
        if (line.size() > NameRange::kMaxLineLength + 1)
            return LineResult::TooLong;
    }
    if (line.size() > NameRange::kMaxLineLength)
        return LineResult::TooLong;
    // An empty last line counts as End, so a file that finishes with a line feed yields no extra
    // line.
    return line.empty() ? LineResult::End : LineResult::LastLine;
}

char* DuplicateText(const char* text)
{
    const size_t n = std::strlen(text);
    char* copy = static_cast<char*>(std::malloc(n + 1));
    if (!copy)
        ThrowArrayGrow();
    std::memcpy(copy, text, n + 1);
    return copy;
}

} // namespace

void NameRange::Init()
{
    std::memset(mName, 0, sizeof mName);
    mNames.dimension = 1;
    mNames.Init(true);
}

void NameRange::FreeNames()
{
    // Names come from malloc in DuplicateText, so they go back through free, not delete. Resetting
    // the count makes a second call harmless.
    for (int32_t i = 0; i < mNames.count; ++i) {
        std::free(mNames.data[i]);
        mNames.data[i] = nullptr;
    }
    mNames.count = 0;
}

NameRange::~NameRange()
{
    FreeNames();
    mNames.Free();
}

bool NameRange::ReadFile(const fs::path& path, std::string* error)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::string line;
    const LineResult first = ReadLine(in, line);
    if (first == LineResult::TooLong) {
        if (error)
            *error = "line 1 is longer than " + std::to_string(kMaxLineLength) + " characters";
        return false;
    }
    // A keyword line that ends without a line feed comes back as LastLine and is refused too. Here
    // error stays empty, which LoadFolder takes as a file to skip silently.
    if (first != LineResult::Line || line.compare(0, kKeywordLength, kKeyword) != 0)
        return false;
    // The copy stops at 255 characters, and strncpy writes no terminator when it fills that space,
    // so the last byte is set separately.
    std::strncpy(mName, SkipLeading(line, kKeywordLength), kNameSize - 1);
    mName[kNameSize - 1] = '\0';

    for (int lineNumber = 2;; ++lineNumber) {
        const LineResult r = ReadLine(in, line);
        if (r == LineResult::End)
            break;
        if (r == LineResult::TooLong) {
            if (error)
                *error = "line " + std::to_string(lineNumber) + " is longer than " + std::to_string(kMaxLineLength) +
                         " characters";
            return false;
        }
        // The test looks at the line's first byte before anything is skipped. "%a" is passed over,
        // while " %a" is kept as the name "%a".
        if (!line.empty() && line.front() != '%') {
            const char* name = SkipLeading(line, 0);
            if (*name) {
                char* copy = DuplicateText(name);
                try {
                    mNames.AppendItems(&copy, 1);
                } catch (...) {
                    // Until the append succeeds nothing else owns the copy. Afterwards FreeNames
                    // is responsible for it.
                    std::free(copy);
                    throw;
                }
            }
        }
        if (r == LineResult::LastLine)
            break;
    }
    return true;
}

NameRangeList::NameRangeList()
{
    mRanges.dimension = 1;
    mRanges.Init(true);
}

NameRangeList::~NameRangeList()
{
    DeleteAll();
    mRanges.Free();
}

void NameRangeList::DeleteAll()
{
    for (int32_t i = 0; i < mRanges.count; ++i)
        delete mRanges.data[i];
    mRanges.count = 0;
    mProblems.clear();
}

void NameRangeList::LoadFolder(const fs::path& folder)
{
    DeleteAll();
    const fs::path dir = folder / "name ranges";
    std::vector<fs::path> files;
    std::error_code ec;
    fs::directory_iterator it(dir, ec), end;
    // A missing folder sets ec, so the loop never runs and the list stays empty without an error.
    for (; !ec && it != end; it.increment(ec)) {
        std::string ext = it->path().extension().string();
        std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        std::error_code fileEc;
        if (ext == ".dat" && it->is_regular_file(fileEc))
            files.push_back(it->path());
    }
    // Directory order is unspecified. Sorting makes indexes repeatable, and decides which range
    // FindByName answers when two files carry the same name.
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) {
        auto* range = new NameRange;
        std::string error;
        bool ok = false;
        try {
            ok = range->ReadFile(file, &error);
        } catch (...) {
            delete range;
            throw;
        }
        if (ok) {
            try {
                mRanges.AppendItems(&range, 1);
            } catch (...) {
                delete range;
                throw;
            }
        } else {
            delete range;
            if (!error.empty())
                mProblems.push_back(file.filename().string() + " : " + error);
        }
    }
}

int32_t NameRangeList::FindByName(const char* name) const
{
    if (!name || !*name)
        return -1;
    // Stored names hold at most 255 characters, so comparing that many lets a longer name still
    // find the range that was cut from it.
    for (int32_t i = 0; i < mRanges.count; ++i)
        if (std::strncmp(mRanges.data[i]->GetName(), name, NameRange::kNameSize - 1) == 0)
            return i;
    return -1;
}

LazyLoad& NameRangeListDeferred()
{
    // Outlives every catalogue that cancels it at exit.
    static LazyLoad& load = *new LazyLoad;
    return load;
}

NameRangeList& TheNameRangeList()
{
    static NameRangeList list;
    // The list is fully constructed before Ensure is called, so whatever Ensure runs can ask for
    // this list without re-entering its initialization.
    NameRangeListDeferred().Ensure();
    return list;
}
