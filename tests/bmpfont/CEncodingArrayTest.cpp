/*
 * Exercises the loading of glyph encodings from .enc files and the pool of glyph names that the
 * arrays share. An ENCODINGFILES scan of a folder is handed to a CEncodingArray, LoadAll is called
 * before the encodings are examined, and these are then looked up by name or by an index that
 * starts at 1. The pool is static state: it stays filled while an array lives and is expected
 * empty once the last is gone. The first test uses small files written to a scratch folder, the
 * second the files of the repository's data folder.
 */
#include "bmpfont/CEncodingArray.h"
#include "outline/font/ENCODINGFILES.h"
#include "tests/common/CataloguesTestUtil.h"
#include "tests/common/ReferenceCounts.h"

#include <gtest/gtest.h>

using namespace cattest;

TEST(CEncodingArray, LoadsFilesIntoSharedPool)
{
    auto dir = ScratchDir("cenc");
    // The last line has the shape of a name and a code, so slot 12 must stay empty later for the
    // comment to count as skipped.
    WriteFile(dir / "encoding" / "latin.enc", "%%KEROVIA ENCODING: 5;  Latin\nA 65\nB 66\n%%comment 12\n");
    WriteFile(dir / "encoding" / "g" / "other.enc", "%%KEROVIA ENCODING: 6; Another\nA 3\n");
    // Code 0 alone yields no encoding, and neither does the header without a semicolon in the next
    // file: both are absent from the final list of three.
    WriteFile(dir / "encoding" / "g" / "zero.enc", "%%KEROVIA ENCODING: 7; Zero\nA 0\n");
    WriteFile(dir / "encoding" / "g" / "bad.enc", "%%KEROVIA ENCODING: 7 nosemicolon\nA 5\n");
    ENCODINGFILES files;
    ASSERT_EQ(files.ScanFolders(dir), 1);
    {
        CEncodingArray a;
        EXPECT_EQ(CEncodingArray::Global(), &a);
        EXPECT_EQ(a.LoadFiles(files), 3);
        a.LoadAll();
        ASSERT_EQ(a.GetCount(), 3); // Imported, Another, Latin
        EXPECT_STREQ(a.GetName(1), "Imported");
        EXPECT_STREQ(a.GetName(2), "Another");
        EXPECT_STREQ(a.GetName(3), "Latin");
        EXPECT_STREQ(a.GetName(4), "");
        // Indexes start at 1, so 0 gives a null pointer, while a name asked for past the end is an
        // empty string.
        EXPECT_EQ(a.GetItem(0), nullptr);
        CEncoding* latin = a.GetItem(a.FindByName("Latin"));
        ASSERT_NE(latin, nullptr);
        // The count is the highest code plus one, 66 + 1 = 67, with unnamed codes as empty slots.
        // Codes -1 and 67 therefore lie just outside the range.
        EXPECT_EQ(latin->GetCount(), 67);
        EXPECT_STREQ(latin->GetGlyphName(65), "A");
        EXPECT_STREQ(latin->GetGlyphName(66), "B");
        EXPECT_STREQ(latin->GetGlyphName(12), "");
        EXPECT_STREQ(latin->GetGlyphName(-1), "");
        EXPECT_STREQ(latin->GetGlyphName(67), "");
        EXPECT_EQ(latin->FindName("B"), 66);
        EXPECT_EQ(latin->FindName("C"), -1);
        // A failed search gives 1, the index of "Imported", and not 0 or -1, so callers can't tell
        // a miss from the index alone.
        EXPECT_EQ(a.FindByName("none"), 1);
        EXPECT_EQ(a.FindByName(nullptr), 1);
        // Both encodings hold the one pool entry of "A".
        EXPECT_EQ(a.GetItem(2)->GetGlyphName(3), std::string("A"));
        EXPECT_EQ(CEncodingArray::FindPoolName("A"), 1);
        EXPECT_TRUE(CEncodingArray::PoolLocked());
    }
    EXPECT_FALSE(CEncodingArray::PoolLocked());
    // With the last array gone the pool is empty: a new array reads the same
    // files to the same pool, whatever was read before.
    EXPECT_EQ(CEncodingArray::PoolCount(), 0);
    {
        CEncodingArray outer;
        outer.LoadFiles(files);
        outer.LoadAll();
        const int32_t names = CEncodingArray::PoolCount();
        // "A" occurs in both files but takes one entry.
        EXPECT_EQ(names, 2); // A, B
        {
            CEncodingArray inner;
            inner.LoadEncodingFile(dir / "encoding" / "latin.enc");
        }
        // An array that goes while another lives leaves the other's names.
        EXPECT_EQ(CEncodingArray::PoolCount(), names);
        EXPECT_STREQ(outer.GetItem(outer.FindByName("Latin"))->GetGlyphName(66), "B");
    }
    EXPECT_EQ(CEncodingArray::PoolCount(), 0);
    std::filesystem::remove_all(dir);
}

TEST(CEncodingArray, ShippedEncodings)
{
    ENCODINGFILES files;
    ASSERT_EQ(files.ScanFolders(RepoData()), 1);
    CEncodingArray a;
    a.LoadFiles(files);
    a.LoadAll();
    // "Imported", then every shipped encoding file.
    ASSERT_EQ(a.GetCount(), 1 + pmtest::CountFromOutput("find " + pmtest::QuotedPath(RepoData() / "encoding") +
                                                        " -type f -iname '*.enc' | grep -c ."));
    // Since an unknown name falls back to index 1, the null check alone would not show a missing
    // encoding; the glyph names below do.
    CEncoding* std = a.GetItem(a.FindByName("Adobe Standard Encoding"));
    ASSERT_NE(std, nullptr);
    EXPECT_STREQ(std->GetGlyphName(0xA4), "fraction");
    CEncoding* win = a.GetItem(a.FindByName("Windows Latin 1 (1252)"));
    ASSERT_NE(win, nullptr);
    EXPECT_STREQ(win->GetGlyphName(0x80), "Euro");
}
