#pragma once
// Glyph aliases: (name, alias) pairs from a "%%KEROVIA ALIASES" file.
#include "core/LazyLoad.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

class GLYPHALIASES
{
public:
    int32_t Read(const char* fileName);
    int32_t ReadFile(const std::filesystem::path& path);
    // From index first on, the first alias of the name; -1 for a null name or
    // none. Calling again with the result + 1 walks all aliases of a name.
    int32_t FindAlias(const char* name, int32_t first) const;
    void Free() { pairs.clear(); }

    std::vector<std::pair<std::string, std::string>> pairs;
};

// The process-wide alias list the composite builder reads (empty until read).
GLYPHALIASES& GlobalAliases();
// The put-off load of the program-wide aliases, run by their first use.
LazyLoad& GlobalAliasesDeferred();
