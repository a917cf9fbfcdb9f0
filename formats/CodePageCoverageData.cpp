// The coverage tables are the outline library's built-in code pages: each
// holds its code-page-range bit number followed by the values of codes 0..255.
#include "formats/PropertyText.h"
#include "outline/font/CodePageTable.h"

#include <array>

namespace
{
std::array<SCodePageCoverage, kBuiltInCodePages> MakeTables()
{
    std::array<SCodePageCoverage, kBuiltInCodePages> tables{};
    for (int32_t t = 0; t < kBuiltInCodePages; ++t)
    {
        const int32_t* source = BuiltInCodePageTable(t);
        tables[t].rangeBit = static_cast<uint16_t>(source[0]);
        for (int c = 0; c < 256; ++c)
            tables[t].unicodes[c] = static_cast<uint32_t>(source[c + 1]);
    }
    return tables;
}
} // namespace

const SCodePageCoverage* GetCodePageCoverageTable(int32_t index)
{
    static const std::array<SCodePageCoverage, kBuiltInCodePages> kTables = MakeTables();
    if (index < 0 || index >= kBuiltInCodePages)
        return nullptr;
    return &kTables[index];
}
