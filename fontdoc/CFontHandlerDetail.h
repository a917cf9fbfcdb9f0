#pragma once
// Helpers shared by the font handler's source files.
#include "fontdoc/SProjectPosition.h"

class CFamilyDocument;
class CFontDocumentHooks;
class CStyleInfo;
class LDocument;
struct SFontNamingInfo;

// The family naming and style record a project keeps at a position; false
// when the position is not (or no longer) in the project.
bool ProjectNamingAt(CFamilyDocument* project, const SProjectPosition& p, SFontNamingInfo& naming,
                     CStyleInfo& style);
// The font document's side of the handler link, or null.
CFontDocumentHooks* HooksOf(LDocument* document);
