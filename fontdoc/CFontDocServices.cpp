#include "fontdoc/CFontDocServices.h"

namespace
{
CFontDocServices gQuiet;
CFontDocServices* gServices = nullptr;
} // namespace

CFontDocServices& FontDocServices() { return gServices ? *gServices : gQuiet; }

void SetFontDocServices(CFontDocServices* services) { gServices = services; }
