#pragma once
// A folder's entries in name order, read with one directory stream: the
// kinds come with the names, so a listing costs no status call per entry
// (only for a symbolic link or a file system that does not tell the kind).
#include <filesystem>
#include <string>
#include <vector>

struct SFolderEntry
{
    std::string name;
    bool directory = false; // following a symbolic link
    bool regular = false;   // following a symbolic link
};

// The entries but "." and "..", sorted by name byte by byte; empty when the
// folder cannot be read.
std::vector<SFolderEntry> ListFolder(const std::filesystem::path& dir);
