#pragma once
// How the font model's catalogues report to the user (the application's
// message box), and the menu items they offer to the interface.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Installs the function that shows an information message; none by default.
void SetCatalogueMessageHandler(std::function<void(const std::string&)> handler);
void ShowCatalogueMessage(const std::string& text);
// "File '%s' needed by Pixmarque not found." with the path.
std::string FileNeededMessage(const std::string& path);

// One item of a drop-down menu: a command, or a titled submenu.
struct CatalogueMenuItem
{
    std::string text;
    int32_t command = 0; // 0 for a submenu
    std::vector<CatalogueMenuItem> submenu;
};

constexpr int32_t kFirstCatalogueCommand = 52001;
