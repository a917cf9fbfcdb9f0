// The application installs the engine preferences as the outline library's
// font-creation defaults: parameters copy both ways, a code page chosen by
// name is found among the loaded pages and its name stored back.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/SEnginePreferences.h"
#include "outline/font/CODEPAGE.h"
#include "outline/font/FONTPARAMS.h"
#include "outline/hinting/HintStreamUpkeep.h"
#include "tests/app/AppTestSupport.h"

TEST(FontCreationDefaults, TheStartedApplicationLendsItsPreferences)
{
    {
        TestPixmarque t;
        ASSERT_TRUE(t.Start());
        ASSERT_EQ(GetFontCreationDefaults(), &EngineFontCreationDefaults());
        // Point edits of outline glyphs keep their stored hint commands.
        EXPECT_EQ(GetHintingEditor(), &EditHintStreamPoints);
        SEnginePreferences* prefs = EnginePreferences();
        ASSERT_NE(prefs, nullptr);
        FreeCodePages();
        ASSERT_EQ(LoadCodePages(std::filesystem::path(PM_SOURCE_DIR) / "data"), 1);
        ASSERT_GE(GetCodePageCount(), 2);

        prefs->fontDefaults.Set(3, 44);
        prefs->fontDefaults.SetFloat(12, 1.25);
        prefs->fontDefaults.Set(49, 7);
        FONTPARAMS p;
        ASSERT_EQ(p.CopyFromPreferences(), 1);
        EXPECT_EQ(p.Get(3), 44);
        EXPECT_DOUBLE_EQ(p.GetFloat(12), 1.25);
        EXPECT_EQ(p.Get(49), -1) << "flags 6 choose no page by name";

        // By name: the first loaded page of that name, exactly.
        const std::string name = GetCodePageName(1);
        int32_t expected = -1;
        for (int32_t i = 0; i < GetCodePageCount() && expected < 0; ++i)
            if (name == GetCodePageName(i))
                expected = i;
        prefs->fontDefaults.Set(48, 1);
        prefs->codePageName = name;
        ASSERT_EQ(p.CopyFromPreferences(), 1);
        EXPECT_EQ(p.Get(49), expected);
        prefs->fontDefaults.Set(48, 1 | 4);
        ASSERT_EQ(p.CopyFromPreferences(), 1);
        EXPECT_EQ(p.Get(49), -1);
        prefs->fontDefaults.Set(48, 1);
        prefs->codePageName = name + "x";
        ASSERT_EQ(p.CopyFromPreferences(), 1);
        EXPECT_EQ(p.Get(49), -1);

        // Back into the preferences, with the chosen page's name.
        FONTPARAMS q;
        q.Set(5, 77);
        q.Set(48, 1);
        q.Set(49, expected);
        ASSERT_EQ(q.CopyToPreferences(), 1);
        EXPECT_EQ(prefs->fontDefaults.Get(5), 77);
        EXPECT_EQ(prefs->codePageName, name);
        q.Set(48, 6);
        ASSERT_EQ(q.CopyToPreferences(), 1);
        EXPECT_EQ(prefs->codePageName, "");
        q.Set(48, 1);
        q.Set(49, GetCodePageCount());
        ASSERT_EQ(q.CopyToPreferences(), 1);
        EXPECT_EQ(prefs->codePageName, "") << "an index past the loaded pages names none";
    }
    // The application gone, nothing is installed.
    EXPECT_EQ(GetFontCreationDefaults(), nullptr);
    EXPECT_EQ(GetHintingEditor(), nullptr);
    FONTPARAMS p;
    EXPECT_EQ(p.CopyFromPreferences(), 0);
    EXPECT_EQ(p.CopyToPreferences(), 0);
    FreeCodePages();
}
