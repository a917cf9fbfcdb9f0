#include "formats/FormatClock.h"

#include "sfnt/headTABLE.h"

// One clock for every date written into files: the sfnt library's.
int64_t FormatClock::Now() { return SfntClock::Now(); }

void FormatClock::Set(int64_t secondsSince1970) { SfntClock::Set(secondsSince1970); }

void FormatClock::Reset() { SfntClock::Set(std::nullopt); }
