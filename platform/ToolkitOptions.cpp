#include "platform/ToolkitOptions.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace
{
// The options the toolkit takes with a value in the next argument (or
// after '=', which some of them accept).
constexpr std::array<std::string_view, 16> kWithValue = {
    "platform", "platformpluginpath", "platformtheme", "plugin", "qwindowgeometry", "geometry",
    "qwindowtitle", "title", "qwindowicon", "icon", "display", "name", "style", "stylesheet",
    "session", "qmljsdebugger"};
// The options it takes alone.
constexpr std::array<std::string_view, 6> kAlone = {"reverse", "widgetcount", "nograb", "dograb", "sync",
                                                    "testability"};

bool Among(std::string_view name, const auto& names)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}
} // namespace

SToolkitSplit SplitToolkitOptions(const std::vector<std::string>& args)
{
    SToolkitSplit split;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // "-name" and "--name" alike.
        std::string_view option = arg;
        if (option.starts_with("--"))
            option.remove_prefix(2);
        else if (option.starts_with("-"))
            option.remove_prefix(1);
        else {
            split.program.push_back(arg);
            continue;
        }
        const size_t equals = option.find('=');
        const std::string_view name = option.substr(0, equals);
        if (Among(name, kWithValue)) {
            // The platform is read from the separate form only, as the toolkit does.
            if (equals == std::string_view::npos && name != "qmljsdebugger" && i + 1 < args.size()) {
                ++i;
                if (name == "platform")
                    split.platform = args[i];
            }
            continue;
        }
        if (equals == std::string_view::npos && Among(name, kAlone))
            continue;
        split.program.push_back(arg);
    }
    return split;
}
