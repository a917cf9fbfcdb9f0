// Every font needs the catalogues of the font model: they are loaded once
// from the repository's data folder for the whole test program.
#include <gtest/gtest.h>

#include <memory>

#include "bmpfont/SFontModelCatalogues.h"

namespace
{
class CataloguesEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        mCatalogues = std::make_unique<SFontModelCatalogues>();
        const std::filesystem::path data = std::filesystem::path(PM_SOURCE_DIR) / "data";
        SDataFolders folders{data, data, data, data, data};
        SCatalogueOptions options;
        mCatalogues->Load(folders, options);
    }
    void TearDown() override { mCatalogues.reset(); }

private:
    std::unique_ptr<SFontModelCatalogues> mCatalogues;
};

const auto* const gEnvironment = ::testing::AddGlobalTestEnvironment(new CataloguesEnvironment);
} // namespace
