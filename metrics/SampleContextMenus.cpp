#include "metrics/SampleContextMenus.h"

#include "platform/CContextMenuManager.h"

namespace
{
// Level 0 names the popup; separators have no text; -1 ends a menu.
constexpr MENUITEMDEF kPreviewPane[] = {
    {0, 0, "Preview"},
    {1, 33013, "&Underline"},
    {1, 33015, "&Ruler"},
    {1, 32973, "&Auto Line Feed"},
    {1, 32972, "Background &Color..."},
    {1, 0, nullptr},
    {1, 32869, "&Zoom In"},
    {1, 32870, "Zoo&m Out"},
    {1, 0, nullptr},
    {1, 33001, "Export &Preview as Image..."},
    {1, 0, nullptr},
    {1, 33712, "&Text"},
    {1, 33713, "M&etrics"},
    {1, 33714, "&Kerning"},
    {-1, 0, nullptr},
};

constexpr MENUITEMDEF kPreviewWindow[] = {
    {0, 0, "Preview"},
    {1, 33013, "&Underline"},
    {1, 33015, "&Ruler"},
    {1, 32973, "&Auto Line Feed"},
    {1, 32972, "Background &Color..."},
    {1, 33016, "Ta&ble"},
    {1, 0, nullptr},
    {1, 32869, "&Zoom In"},
    {1, 32870, "Zoo&m Out"},
    {1, 0, nullptr},
    {1, 33001, "Export &Preview as Image..."},
    {1, 0, nullptr},
    {1, 33712, "&Text"},
    {1, 33713, "M&etrics"},
    {1, 33714, "&Kerning"},
    {-1, 0, nullptr},
};

constexpr MENUITEMDEF kTextPane[] = {
    {0, 0, "Text"},
    {1, 57635, "Cu&t"},
    {1, 57634, "&Copy"},
    {1, 57637, "&Paste"},
    {1, 57632, "&Delete"},
    {1, 0, nullptr},
    {1, 57642, "Select &All"},
    {1, 0, nullptr},
    {1, 3410, "Glyph P&roperties..."},
    {1, 1232, "&Load Text..."},
    {1, 0, nullptr},
    {1, 33711, "Pre&view"},
    {1, 33713, "M&etrics"},
    {1, 33714, "&Kerning"},
    {-1, 0, nullptr},
};

constexpr MENUITEMDEF kTextWindow[] = {
    {0, 0, "Text"},
    {1, 57635, "Cu&t"},
    {1, 57634, "&Copy"},
    {1, 57637, "&Paste"},
    {1, 57632, "&Delete"},
    {1, 0, nullptr},
    {1, 57642, "Select &All"},
    {1, 33016, "Ta&ble"},
    {1, 0, nullptr},
    {1, 3410, "Glyph P&roperties..."},
    {1, 33026, "Open &Font Window"},
    {1, 1232, "&Load Text..."},
    {1, 0, nullptr},
    {1, 33711, "Pre&view"},
    {1, 33713, "M&etrics"},
    {1, 33714, "&Kerning"},
    {-1, 0, nullptr},
};

constexpr MENUITEMDEF kMetricsPane[] = {
    {0, 0, "Metrics"},
    {1, 32961, "&Glyph Metrics"},
    {1, 32962, "&Font Metrics"},
    {1, 32963, "&Baseline"},
    {1, 0, nullptr},
    {1, 40551, "Ne&xt Glyph"},
    {1, 40552, "Pre&vious Glyph"},
    {1, 0, nullptr},
    {1, 40546, "Ge&nerate Metrics..."},
    {1, 40547, "Adjust &Sidebearings..."},
    {1, 40548, "Adjust &Width..."},
    {1, 0, nullptr},
    {1, 3410, "Glyph P&roperties..."},
    {1, 0, nullptr},
    {1, 33711, "&Preview"},
    {1, 33712, "&Text"},
    {1, 33714, "&Kerning"},
    {-1, 0, nullptr},
};

constexpr MENUITEMDEF kMetricsWindow[] = {
    {0, 0, "Metrics"},
    {1, 32961, "&Glyph Metrics"},
    {1, 32962, "&Font Metrics"},
    {1, 32963, "&Baseline"},
    {1, 33016, "Ta&ble"},
    {1, 0, nullptr},
    {1, 40551, "Ne&xt Glyph"},
    {1, 40552, "Pre&vious Glyph"},
    {1, 0, nullptr},
    {1, 40546, "Ge&nerate Metrics..."},
    {1, 40547, "Adjust &Sidebearings..."},
    {1, 40548, "Adjust &Width..."},
    {1, 0, nullptr},
    {1, 3410, "Glyph P&roperties..."},
    {1, 33026, "Open F&ont Window"},
    {1, 0, nullptr},
    {1, 33711, "&Preview"},
    {1, 33712, "&Text"},
    {1, 33714, "&Kerning"},
    {-1, 0, nullptr},
};

constexpr MENUITEMDEF kKerningPane[] = {
    {0, 0, "Kerning"},
    {1, 32961, "&Glyph Metrics"},
    {1, 32962, "&Font Metrics"},
    {1, 32963, "&Baseline"},
    {1, 0, nullptr},
    {1, 40551, "Ne&xt Glyph"},
    {1, 40552, "Pre&vious Glyph"},
    {1, 0, nullptr},
    {1, 33023, "Auto &Kerning..."},
    {1, 33024, "&Remove Kerning..."},
    {1, 0, nullptr},
    {1, 3410, "Glyph P&roperties..."},
    {1, 0, nullptr},
    {1, 33711, "&Preview"},
    {1, 33712, "&Text"},
    {1, 33713, "M&etrics"},
    {-1, 0, nullptr},
};

constexpr MENUITEMDEF kKerningWindow[] = {
    {0, 0, "Kerning"},
    {1, 32961, "&Glyph Metrics"},
    {1, 32962, "&Font Metrics"},
    {1, 32963, "&Baseline"},
    {1, 33016, "Ta&ble"},
    {1, 0, nullptr},
    {1, 40551, "Ne&xt Glyph"},
    {1, 40552, "Pre&vious Glyph"},
    {1, 0, nullptr},
    {1, 33023, "Auto &Kerning..."},
    {1, 33024, "&Remove Kerning..."},
    {1, 0, nullptr},
    {1, 3410, "Glyph P&roperties..."},
    {1, 33026, "Open F&ont Window"},
    {1, 0, nullptr},
    {1, 33711, "&Preview"},
    {1, 33712, "&Text"},
    {1, 33713, "M&etrics"},
    {-1, 0, nullptr},
};

struct SSampleMenu
{
    UINT id;
    const MENUITEMDEF* items;
};

// By mode: the font window's pane, then the Metrics window.
constexpr SSampleMenu kMenus[4][2] = {
    {{316, kPreviewPane}, {676, kPreviewWindow}},
    {{672, kTextPane}, {677, kTextWindow}},
    {{673, kMetricsPane}, {678, kMetricsWindow}},
    {{674, kKerningPane}, {679, kKerningWindow}},
};
} // namespace

UINT SampleContextMenuId(int mode, bool metricsWindow)
{
    return mode >= 0 && mode < 4 ? kMenus[mode][metricsWindow ? 1 : 0].id : 0;
}

const MENUITEMDEF* SampleContextMenu(UINT resourceId)
{
    for (const auto& mode : kMenus)
        for (const SSampleMenu& menu : mode)
            if (menu.id == resourceId)
                return menu.items;
    return nullptr;
}

void RegisterSampleContextMenus()
{
    for (const auto& mode : kMenus)
        for (const SSampleMenu& menu : mode)
            if (!CContextMenuManager::FindMenuResource(menu.id))
                CContextMenuManager::RegisterMenuResource(menu.id, menu.items);
}
