#include "app/AppShell.h"

UINT cfPixMapData = 0, cfGlyphsStream = 0, cfRelativeOffset = 0, cfClassID = 0, cfFontItems = 0, cfEPS = 0, cfAI3 = 0,
     cfSeparatedCells = 0;

namespace {
IAppShell* gShell = nullptr;
} // namespace

IAppShell* IAppShell::Get() { return gShell; }

// The latest application object made is the running one.
IAppShell::IAppShell() { gShell = this; }

IAppShell::~IAppShell() { StopServing(); }

void IAppShell::StopServing()
{
    if (gShell == this)
        gShell = nullptr;
}
