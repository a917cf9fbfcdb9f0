// Slot -> glyph name -> Unicode value and back, across the shipped
// encodings, the glyph-name table and the code pages of the same characters.
#include "bmpfont/SFontModelCatalogues.h"
#include "tests/common/CataloguesTestUtil.h"

#include <gtest/gtest.h>
#include <set>

using namespace cattest;

TEST(EncodingLookups, SlotsNamesAndUnicodeAgreeWithCodePages)
{
    SDataFolders folders{"/nonexistent/a", "/nonexistent/b", "/nonexistent/c", RepoData(), {}};
    SCatalogueOptions options;
    SFontModelCatalogues c;
    c.Load(folders, options);
    c.LoadDeferred();
    struct Case
    {
        const char* encoding;
        const char* codePage;
        std::set<int> differ; // slots whose name does not stand for the page's character
    } cases[] = {
        {"Windows Latin 1 (1252)", "MS Windows 1252 Latin 1", {}},
        {"Windows Eastern European (1250)", "MS Windows 1250 Eastern European", {}},
        {"Windows Cyrillic (1251)", "MS Windows 1251 Cyrillic", {}},
        {"Windows Greek (1253)", "MS Windows 1253 Greek", {}},
        {"Adobe ISO Latin 1 Encoding", "ISO 8859-1 Latin 1 (Western European)", {}},
        // The Macintosh glyph names keep the older characters of 0xBD (Omega is
        // the ohm sign) and 0xDB (currency).
        {"Macintosh Roman", "MacOS Roman", {0xBD, 0xDB}},
    };
    for (const auto& k : cases)
    {
        CEncoding* e = c.encodings.GetItem(c.encodings.FindByName(k.encoding));
        ASSERT_NE(e, nullptr) << k.encoding;
        ASSERT_STREQ(e->GetName(), k.encoding);
        int32_t pi = c.codePages.FindIndexByName(k.codePage, true);
        ASSERT_GT(pi, 0) << k.codePage;
        const CCodePage* page = c.codePages.GetCodePage(pi);
        std::set<int> differ;
        for (int slot = 32; slot < 256; ++slot)
        {
            uint16_t want = page->CodeToUnicode(slot);
            if (want == 0xFFFF || (want == slot && (slot == 0x7F || (slot >= 0x80 && slot <= 0x9F))))
                continue; // no character (or a control kept as its own number)
            const char* name = e->GetGlyphName(slot);
            uint16_t got = c.names.FindUnicode(name, true);
            if (got != want)
            {
                differ.insert(slot);
                continue;
            }
            // And back: value -> primary name -> slot.
            // A value outside the AGL for new fonts is named uniXXXX, which
            // encodings with names of their own (Mac Roman's "apple") lack.
            const std::string primary = c.names.GetGlyphName(want);
            if (c.names.FindName(primary.c_str()) != 0 || e->FindName(primary.c_str()) >= 0)
                EXPECT_EQ(e->FindName(primary.c_str()), slot) << k.encoding << " " << primary;
            else
                EXPECT_EQ(c.names.FindUnicode(primary.c_str(), true), want) << k.encoding << " " << primary;
            EXPECT_EQ(page->UnicodeToCode(want), slot) << k.codePage;
        }
        EXPECT_EQ(differ, k.differ) << k.encoding;
    }
}
