/*
 * Passes catalogue messages to one replaceable handler shared by the whole program; with none
 * installed, a message is dropped.
 */
#include "bmpfont/CatalogueMessages.h"

namespace
{
std::function<void(const std::string&)>& Handler()
{
    // Built on first use, so static initialization order does not matter.
    static std::function<void(const std::string&)> handler;
    return handler;
}
} // namespace

void SetCatalogueMessageHandler(std::function<void(const std::string&)> handler) { Handler() = std::move(handler); }

void ShowCatalogueMessage(const std::string& text)
{
    if (Handler())
        Handler()(text);
}

std::string FileNeededMessage(const std::string& path) { return "File '" + path + "' needed by Pixmarque not found."; }
