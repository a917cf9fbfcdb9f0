#pragma once
// The process-wide table of descriptions of script, language and feature
// tags that the feature-file and VOLT writers quote.
#include <cstddef>
#include <cstdint>
#include <iosfwd>

#include "outline/opentype/OTBuffer.h"

enum : int32_t { kTagScript = 1, kTagLanguage = 2, kTagFeature = 3 };

// Reads records of three comma-separated fields, each value between double
// quotes: the kind ("SCRIPT", "LANGUAGE" or "FEATURE", any case), the
// description (63 characters kept) and the tag; line ends between fields do
// not matter. A record of another kind skips its first field only. Stops at
// an empty kind or "END". 1, or 0 when the stream failed part way (the
// records read before stay).
int32_t LoadTagDescriptions(std::istream& in);
// 1 and at most length characters of the description (terminated when
// length allows) when the table has the tag of the kind, else 0.
int32_t FindTagDescription(OTTAG tag, int32_t kind, char* buffer, size_t length);
// Empties the table.
void ClearTagDescriptions();
