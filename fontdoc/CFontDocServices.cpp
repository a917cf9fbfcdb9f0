/*
 * Holds the installed dialog and export services as plain pointers, not owned; while a pointer is
 * null, callers get a quiet default object instead, so the reference can always be used.
 */
#include "fontdoc/CFontDocServices.h"

namespace
{
CFontDocServices gQuiet;
CFontDocServices* gServices = nullptr;
} // namespace

CFontDocServices& FontDocServices() { return gServices ? *gServices : gQuiet; }

void SetFontDocServices(CFontDocServices* services) { gServices = services; }

namespace
{
CFontExportServices gQuietExport;
CFontExportServices* gExportServices = nullptr;
} // namespace

CFontExportServices& FontExportServices() { return gExportServices ? *gExportServices : gQuietExport; }

void SetFontExportServices(CFontExportServices* services) { gExportServices = services; }
