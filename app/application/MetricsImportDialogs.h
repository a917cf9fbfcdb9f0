#pragma once
// The windows of Import Metrics: the open-file dialog that asks for the
// metric file and the "Import Metrics File" dialog, installed for the font
// documents' metrics import.

// Installs (or removes) both; without them the command stays grey.
void InstallMetricsImportDialogs(bool install);
