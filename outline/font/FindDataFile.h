#pragma once
// The data folders that the program's data files are looked up in.
#include <cstdint>
#include <filesystem>
#include <string_view>
#include <vector>

// The base folders in search order (the application settles them at start-up).
void SetDataFolders(std::vector<std::filesystem::path> folders);
const std::vector<std::filesystem::path>& GetDataFolders();

// The data folders in the order the outline library searches them: the shared
// folder of the user, the application folder of the user, the shared folder
// of the machine, the application folder of the machine.
std::vector<std::filesystem::path> DataFolderOrder(const std::filesystem::path& sharedUser,
                                                   const std::filesystem::path& appUser,
                                                   const std::filesystem::path& sharedMachine,
                                                   const std::filesystem::path& appMachine);

// out = base / folder / file for each data folder in order; 1 at the first
// that names an existing file (names matched ignoring ASCII case when the
// exact spelling is absent). When none exists out holds the last path tried
// and the result is 0.
int32_t FindDataFile(std::filesystem::path& out, std::string_view folder, std::string_view file);

// base / folder / file, with each component matched ignoring ASCII case when
// the exact spelling does not exist; empty when nothing matches.
std::filesystem::path FindFileNoCase(const std::filesystem::path& base, std::string_view folder,
                                     std::string_view file);

// An entry (file or folder) of dir named name, matched ignoring ASCII case
// when the exact spelling is absent; empty when none.
std::filesystem::path FindEntryNoCase(const std::filesystem::path& dir, std::string_view name);

// The entries of a folder sorted by name (empty when it cannot be listed).
std::vector<std::filesystem::directory_entry> SortedFolderEntries(const std::filesystem::path& dir);

// True when the path names an existing file that is not a folder.
bool IsExistingDataFile(const std::filesystem::path& p);
