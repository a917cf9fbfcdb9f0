/*
 * Finds the palette list by trying the installed override first and then the application's
 * catalogues, and turns a list into command items for a button or a Qt menu. Positions are passed
 * on to the list as they come, with no range check here.
 */
#include "editing/tools/PaletteMenus.h"

#include <QAction>
#include <QMenu>

#include "app/AppShell.h"
#include "app/SAppOptions.h"
#include "bmpfont/CPaletteArray.h"
#include "bmpfont/SFontModelCatalogues.h"
#include "ui/controls/CBevelButton.h"

namespace {
// Not owned: SetAppPalettes only swaps the pointer, so an installed list must stay alive until it
// is replaced or set back to null.
CPaletteArray* g_installedPalettes = nullptr;
} // namespace

CPaletteArray* GetAppPalettes()
{
    if (g_installedPalettes)
        return g_installedPalettes;
    IAppShell* app = IAppShell::Get();
    if (app && app->Catalogues())
        return &app->Catalogues()->palettes;
    return nullptr;
}

void SetAppPalettes(CPaletteArray* palettes) { g_installedPalettes = palettes; }

const CPixMapPalette* PaletteAt(int32_t index)
{
    CPaletteArray* palettes = GetAppPalettes();
    return palettes ? palettes->GetItem(index) : nullptr;
}

int32_t GetCurrentPaletteIndex()
{
    SAppOptions* options = SAppOptions::Current();
    return options ? options->Palette : 1;
}

void SetCurrentPaletteIndex(int32_t index)
{
    if (SAppOptions* options = SAppOptions::Current())
        options->Palette = index;
}

void AppendPaletteMenuItems(const CPaletteArray& palettes, CBevelButton& button)
{
    button.ClearMenu();
    for (const CatalogueMenuItem& item : palettes.MenuItems())
        button.AppendMenuA(CBevelButton::MF_STRING, UINT_PTR(item.command), item.text.c_str());
}

void RebuildPaletteMenu(const CPaletteArray& palettes, QMenu* menu)
{
    if (!menu)
        return;
    menu->clear();
    for (const CatalogueMenuItem& item : palettes.MenuItems()) {
        QAction* action = menu->addAction(QString::fromUtf8(item.text.c_str()));
        // The command travels as the action's data and no signal is connected here, so whoever
        // shows the menu must read it back from the chosen action.
        action->setData(QVariant(uint(item.command)));
    }
}
