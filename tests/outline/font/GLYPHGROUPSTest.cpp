/*
 * Reads group, alias and neighbour lists from a scratch data folder, writes groups and neighbours
 * back out, and tries lookups on lists filled by hand. The folder list set by SetDataFolders is
 * shared state, so the first test empties it at its end.
 */
#include "outline/font/FindDataFile.h"
#include "outline/font/GLYPHALIASES.h"
#include "outline/font/GLYPHGROUPS.h"
#include "outline/font/GLYPHNEIGHBORS.h"
#include "tests/common/CataloguesTestUtil.h"

#include <gtest/gtest.h>

using namespace cattest;

TEST(GlyphRelationFiles, GroupsAliasesNeighbours)
{
    auto dir = ScratchDir("relations");
    // Slash, space and tab all separate names; the comment and the blank line add no group, which
    // leaves two.
    WriteFile(dir / "data" / "groups.txt", "%%KEROVIA GROUPS\nA/B C\n% comment\n  \nO\tQ\n");
    WriteFile(dir / "data" / "aliases.txt", "%%KEROVIA ALIASES\nA Alpha extra\nlonely\nB\tBeta\n");
    // A line holds left neighbour, name and right neighbour, with - for none. The line with a
    // single word is dropped.
    WriteFile(dir / "data" / "neighbors.txt", "%%KEROVIA NEIGHBORS\n- O o\nH/n/-\nsingle\n");
    // The first line says GROUP instead of GROUPS, so the file is refused.
    WriteFile(dir / "data" / "wrong.txt", "%%KEROVIA GROUP\nA B\n");
    SetDataFolders({dir});
    GLYPHGROUPS g;
    ASSERT_EQ(g.Read("groups.txt"), 1);
    ASSERT_EQ(g.groups.size(), 2u);
    EXPECT_EQ(g.groups[0], (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_EQ(g.Read("absent.txt"), 0);
    EXPECT_EQ(g.Read("wrong.txt"), 0);
    GLYPHALIASES a;
    ASSERT_EQ(a.Read("aliases.txt"), 1);
    ASSERT_EQ(a.pairs.size(), 2u);
    EXPECT_EQ(a.pairs[1].second, "Beta");
    GLYPHNEIGHBORS n;
    ASSERT_EQ(n.Read("neighbors.txt"), 1);
    ASSERT_EQ(n.names.size(), 2u);
    EXPECT_FALSE(n.left[0].has_value());
    EXPECT_EQ(*n.right[0], "o");
    EXPECT_EQ(*n.left[1], "H");
    EXPECT_FALSE(n.right[1].has_value());
    ASSERT_TRUE(n.Write(dir / "n2.txt"));
    GLYPHNEIGHBORS back;
    ASSERT_EQ(back.ReadFile(dir / "n2.txt"), 1);
    EXPECT_EQ(back.names, n.names);
    ASSERT_TRUE(g.Write(dir / "g2.txt"));
    GLYPHGROUPS gb;
    ASSERT_EQ(gb.ReadFile(dir / "g2.txt"), 1);
    EXPECT_EQ(gb.groups, g.groups);
    SetDataFolders({});
    std::filesystem::remove_all(dir);
}

TEST(GLYPHGROUPS, FindAliasesAndNeighbors)
{
    GLYPHGROUPS groups;
    groups.groups = {{"a", "b"}, {"c"}, {"x", "d"}, {"e"}, {"f"}, {"y", "d"}};
    int32_t position = 9;
    // d is in groups 2 and 5, and the first one wins. The start value 9 shows that position is
    // overwritten, also with -1 on a miss.
    EXPECT_EQ(groups.Find("d", position), 2);
    EXPECT_EQ(position, 1);
    EXPECT_EQ(groups.Find("zz", position), -1);
    EXPECT_EQ(position, -1);
    EXPECT_EQ(IndexOfNamed(groups.groups[0], nullptr), -1);

    GLYPHALIASES aliases;
    aliases.pairs = {{"Aacute", "A+acute"}, {"B", "b"}, {"Aacute", "A+acutecomb"}};
    EXPECT_EQ(aliases.FindAlias("Aacute", 0), 0);
    // The second argument is the index to start from, so the search skips pair 0 and finds pair 2.
    EXPECT_EQ(aliases.FindAlias("Aacute", 1), 2);
    EXPECT_EQ(aliases.FindAlias("Aacute", 3), -1);
    EXPECT_EQ(aliases.FindAlias(nullptr, 0), -1);
}
