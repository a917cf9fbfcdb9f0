// The catalogues every test of this program may need: the built-in code pages
// and the glyph-name table of the repository's data folder, loaded once.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "bmpfont/CNameTable.h"
#include "bmpfont/CodePageArray.h"

namespace
{
class FontCatalogues : public ::testing::Environment
{
public:
    void SetUp() override
    {
        if (CodePageArray::Global() && CodePageArray::Global()->GetCount() > 0)
            return;
        mPages = std::make_unique<CodePageArray>();
        mPages->AddBuiltInCodePages();
        mPages->ResolveDefaults();
        mPages->RecomputeScripts();
        mNames = std::make_unique<CNameTable>();
        mNames->LoadNameTable(std::string(PM_SOURCE_DIR) + "/data/mapping/STANDARD.NAM");
    }
    void TearDown() override
    {
        mNames.reset();
        mPages.reset();
    }

private:
    std::unique_ptr<CodePageArray> mPages;
    std::unique_ptr<CNameTable> mNames;
};
const auto* const gCatalogues = ::testing::AddGlobalTestEnvironment(new FontCatalogues);
} // namespace
