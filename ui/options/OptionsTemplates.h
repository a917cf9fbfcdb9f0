#pragma once
// The dialog templates of the Options dialog and of its pages.

// Registers them (once; later calls do nothing).
void RegisterOptionsTemplates();
