#pragma once
// The kerning pair lists of Auto Kerning: text files "kerning/*.txt" in the
// data folders, whose first line names the list and whose further lines are
// glyph texts whose neighbouring glyphs make the pairs.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

struct SKerningPairList
{
    std::string name;
    std::filesystem::path path;
};

// The lists of the base folders, scanned in the order given (each folder's
// files in name order): a list whose name a list found earlier has takes
// that list's place. Pass the folders as the program ranks them, the
// machine's application and shared folders first and the user's last, so
// that the user's list of a name wins.
std::vector<SKerningPairList> FindKerningPairLists(const std::vector<std::filesystem::path>& folders);

// A list file's pair lines, as the generation reads them: the lines after the
// name, each at most 126 characters without its line end; a longer line
// gives its first 126 characters and ends the list. The callback gets each
// line and the file position after it, and stops the reading by answering
// false. False when the file cannot be read.
bool ReadKerningPairLines(const std::filesystem::path& path,
                          const std::function<bool(const std::string& line, int64_t position)>& take);

// The size of the file for a progress report, 0 when unknown.
int64_t KerningPairListSize(const std::filesystem::path& path);
