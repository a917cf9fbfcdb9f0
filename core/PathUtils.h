#pragma once
// Helpers for file paths: the program's own folder and its subfolders, file
// existence, checked deletion and renaming, and unique file names.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

// The program file's path as the application knows it; by default the running
// executable. The application (or a test) may set it.
void SetAppFilePath(const std::filesystem::path& path);
std::filesystem::path GetAppFilePath();

// The program file's folder with a trailing separator; with a non-empty name,
// followed by the name and another separator ("Palettes" gives <folder>/Palettes/).
std::filesystem::path GetAppSubfolderPath(const std::string& name);
// Copies GetAppSubfolderPath's result into buffer only when it fits with its
// terminator; answers whether it did.
bool CopyAppSubfolderPath(const std::string& name, size_t size, char* buffer);

// True when the path names anything that exists (folders count).
bool FileExists(const std::filesystem::path& path);

// Copies at most 259 characters and a terminator into a 260-byte buffer.
void CopyPathToBuffer(const char* path, char (&buffer)[260]);

// Deletes the file; answers kErrWrite (-20) when it is still there, else 0.
int16_t DeleteFileChecked(const std::filesystem::path& path);
// Renames from into to. Answers -20 without moving when the destination
// already exists, or when it does not exist after the move; else 0.
int16_t MoveFileChecked(const std::filesystem::path& from, const std::filesystem::path& to);

// Creates a new, unique, empty file named "TempFile..." in the folder of the
// given path and answers its path; empty when it cannot be created.
std::filesystem::path MakeTempFilePath(const std::filesystem::path& path);

// Makes path unique within its folder: <folder>/<base><ext>, then
// <base> 1<ext>, <base> 2<ext>, ... up to the first that does not exist.
// A path without a folder gives a bare file name. Answers false (path
// unchanged) when no free name is found.
bool MakeNumberedFileName(const std::string& baseName, const std::string& extension, std::filesystem::path& path);

// Paths in which ":" separates the parts (the form of older project files).
constexpr size_t kMaxColonPathLength = 2048;
// Every "\\" and "/" becomes ":".
std::string SlashesToColons(std::string text);
// The relative colon path from the folder of the file basePath to targetPath:
// ":" once, one more ":" per level to climb, then the rest of the target
// (":a.bdf", "::Fonts:a.bdf"). The target unchanged when the parts before the
// first ":" differ; none when either path or the result is longer than
// kMaxColonPathLength.
std::optional<std::string> MakeRelativeColonPath(const std::string& basePath, const std::string& targetPath);
// Resolves a relative colon path (one starting with ":") against the folder
// of the file basePath, each further leading ":" climbing one level; any
// other path is answered unchanged.
std::string ResolveColonPath(const std::string& basePath, const std::string& relativePath);
