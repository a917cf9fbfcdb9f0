#pragma once
// Gives the application the makers of the document windows.
class CPixmarque;

void InstallWindowFactories(CPixmarque& app);
