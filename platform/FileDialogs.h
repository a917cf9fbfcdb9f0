#pragma once
// Plays the role of the common file dialogs: filters in the Windows form
// ("Name|*.a;*.b|...||") are turned into Qt's.
#include <filesystem>
#include <string>
#include <vector>

class CWnd;

// "Fonts (*.pqb)|*.pqb|All files (*.*)|*.*||" -> "Fonts (*.pqb);;All files (*)"
std::string ConvertFileFilter(const std::string& filter);
std::vector<std::filesystem::path> RunOpenFileDialog(CWnd* parent, const std::string& title,
                                                     const std::string& filter, bool multiple);
std::filesystem::path RunSaveFileDialog(CWnd* parent, const std::string& title, const std::string& filter,
                                        const std::string& proposedName);
std::filesystem::path RunFolderDialog(CWnd* parent, const std::string& title);
