/*
 * Installs nothing: the function accepts the application object and ignores it.
 */
#include "ui/WindowFactories.h"

#include "app/CPixmarque.h"

void InstallWindowFactories(CPixmarque& app)
{
    (void)app;
}
