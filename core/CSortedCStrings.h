#pragma once
// A string list kept in byte order of its texts.
#include "core/CStringComparator.h"
#include "core/CStrings.h"

class CSortedCStrings : public CStrings
{
public:
    CSortedCStrings() : CStrings(new CStringComparator, true) {}
};
