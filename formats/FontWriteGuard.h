#pragma once
// Failure injection for the saves of the font converters: every write of a
// save counts one call; after FailAfter(n) the write after the first n fails.
#include <cstdint>

namespace FontWriteGuard
{
// n < 0 switches the injection off.
void FailAfter(int64_t calls);
// Writes counted since the last FailAfter.
int64_t CallCount();
bool ShouldFail();
} // namespace FontWriteGuard
