/*
 * Keeps the context menus of the sample view as constant tables and expands them into menu
 * resources. kMenus ties a mode to its table and its two resource ids; Resources builds both
 * variants of a table on first use, leaving the windowOnly rows out of the pane's.
 * RegisterSampleContextMenus hands the results to CContextMenuManager, and SampleContextMenuId
 * tells which id to open. A row added to a table therefore reaches both menus of that mode unless
 * it is flagged.
 */
#include "metrics/SampleContextMenus.h"

#include <cstddef>
#include <iterator>
#include <map>
#include <vector>

#include "platform/CContextMenuManager.h"

namespace
{
// One row of a mode's menu. A separator has null text as well as id 0, and is copied to the
// resource like any other row.
struct SSampleMenuItem
{
    UINT id;          // 0: a separator
    const char* text;
    bool windowOnly;  // only in the Metrics window (its table, the font window)
};

// The last rows switch the mode. Each table leaves out its own: here 33711, which the other three
// list as Preview.
constexpr SSampleMenuItem kPreviewItems[] = {
    {33013, "&Underline", false},
    {33015, "&Ruler", false},
    {32973, "&Auto Line Feed", false},
    {32972, "Background &Color...", false},
    {33016, "Ta&ble", true},
    {0, nullptr, false},
    {32869, "&Zoom In", false},
    {32870, "Zoo&m Out", false},
    {0, nullptr, false},
    {33001, "Export &Preview as Image...", false},
    {0, nullptr, false},
    {33712, "&Text", false},
    {33713, "M&etrics", false},
    {33714, "&Kerning", false},
};

constexpr SSampleMenuItem kTextItems[] = {
    {57635, "Cu&t", false},
    {57634, "&Copy", false},
    {57637, "&Paste", false},
    {57632, "&Delete", false},
    {0, nullptr, false},
    {57642, "Select &All", false},
    {33016, "Ta&ble", true},
    {0, nullptr, false},
    {3410, "Glyph P&roperties...", false},
    {33026, "Open &Font Window", true},
    {1232, "&Load Text...", false},
    {0, nullptr, false},
    {33711, "Pre&view", false},
    {33713, "M&etrics", false},
    {33714, "&Kerning", false},
};

// F already belongs to Font Metrics here, so Open Font Window answers to O, unlike in the Text
// table.
constexpr SSampleMenuItem kMetricsItems[] = {
    {32961, "&Glyph Metrics", false},
    {32962, "&Font Metrics", false},
    {32963, "&Baseline", false},
    {33016, "Ta&ble", true},
    {0, nullptr, false},
    {40551, "Ne&xt Glyph", false},
    {40552, "Pre&vious Glyph", false},
    {0, nullptr, false},
    {40546, "Ge&nerate Metrics...", false},
    {40547, "Adjust &Sidebearings...", false},
    {40548, "Adjust &Width...", false},
    {0, nullptr, false},
    {3410, "Glyph P&roperties...", false},
    {33026, "Open F&ont Window", true},
    {0, nullptr, false},
    {33711, "&Preview", false},
    {33712, "&Text", false},
    {33714, "&Kerning", false},
};

// Shares its glyph rows with the Metrics table; the two kerning commands stand where that one has
// its generate and adjust commands.
constexpr SSampleMenuItem kKerningItems[] = {
    {32961, "&Glyph Metrics", false},
    {32962, "&Font Metrics", false},
    {32963, "&Baseline", false},
    {33016, "Ta&ble", true},
    {0, nullptr, false},
    {40551, "Ne&xt Glyph", false},
    {40552, "Pre&vious Glyph", false},
    {0, nullptr, false},
    {33023, "Auto &Kerning...", false},
    {33024, "&Remove Kerning...", false},
    {0, nullptr, false},
    {3410, "Glyph P&roperties...", false},
    {33026, "Open F&ont Window", true},
    {0, nullptr, false},
    {33711, "&Preview", false},
    {33712, "&Text", false},
    {33713, "M&etrics", false},
};

// A mode's title, rows and ids. The count is stored because a pointer to the rows no longer knows
// the array's size.
struct SSampleMenu
{
    const char* title;
    const SSampleMenuItem* items;
    size_t count;
    // Listed one by one because the pane ids are not consecutive: 316 is followed by 672.
    UINT paneId, windowId; // the font window's pane, the Metrics window
};

// By mode: Preview, Text, Metrics, Kerning.
constexpr SSampleMenu kMenus[] = {
    {"Preview", kPreviewItems, std::size(kPreviewItems), 316, 676},
    {"Text", kTextItems, std::size(kTextItems), 672, 677},
    {"Metrics", kMetricsItems, std::size(kMetricsItems), 673, 678},
    {"Kerning", kKerningItems, std::size(kKerningItems), 674, 679},
};

// The menu resources, made once and kept for the program.
const std::map<UINT, std::vector<MENUITEMDEF>>& Resources()
{
    // The manager is given raw pointers into these vectors, so they must not be changed or rebuilt
    // after registration; a function-local static keeps them in place.
    static const std::map<UINT, std::vector<MENUITEMDEF>> resources = [] {
        std::map<UINT, std::vector<MENUITEMDEF>> made;
        for (const SSampleMenu& menu : kMenus)
            for (const bool window : {false, true})
            {
                // The eight ids differ, so no vector receives the rows of two menus.
                std::vector<MENUITEMDEF>& items = made[window ? menu.windowId : menu.paneId];
                // The first number is 0 for the title row, 1 for an entry and -1 for the end.
                // Preview has 14 rows, so its window menu takes 16 entries with title and end, and
                // its pane menu 15, without "Table".
                items.push_back({0, 0, menu.title});
                for (size_t i = 0; i < menu.count; ++i)
                    if (window || !menu.items[i].windowOnly)
                        items.push_back({1, menu.items[i].id, menu.items[i].text});
                // Registration passes no count, so this row has to mark the end.
                items.push_back({-1, 0, nullptr});
            }
        return made;
    }();
    return resources;
}
} // namespace

UINT SampleContextMenuId(int mode, bool metricsWindow)
{
    // Checked before the table is indexed. Mode 2, for example, gives 678 for the window and 673
    // for the pane.
    if (mode < 0 || mode >= int(std::size(kMenus)))
        return 0;
    return metricsWindow ? kMenus[mode].windowId : kMenus[mode].paneId;
}

void RegisterSampleContextMenus()
{
    // An id that is already known is left alone, so a second call registers nothing twice.
    for (const auto& [id, items] : Resources())
        if (!CContextMenuManager::FindMenuResource(id))
            CContextMenuManager::RegisterMenuResource(id, items.data());
}
