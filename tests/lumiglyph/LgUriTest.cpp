// URI references of the Lumiglyph library: parts, normalising and resolving.
#include <gtest/gtest.h>

#include "lumiglyph/LgUri.h"

namespace {

// Parse splits a reference into parts, Resolve merges a parsed reference with a parsed base, and
// ToText joins the parts again so that results can be compared as text. One lgUri is parsed three
// times here, so each Parse has to clear what the one before it left, such as the authority and
// absolutePath.
TEST(LgUri, ParsesTheParts)
{
    lgUri u;
    u.Parse("http://host/a/b/c.png?x=1#top");
    EXPECT_EQ(u.scheme, "http");
    EXPECT_EQ(u.authority, "host");
    EXPECT_EQ(u.path, "a/b/c.png");
    EXPECT_EQ(u.directory, "a/b");
    EXPECT_EQ(u.query, "x=1");
    EXPECT_EQ(u.fragment, "top");
    EXPECT_TRUE(u.absolutePath);
    EXPECT_EQ(u.segments, (std::vector<std::string>{"a", "b", "c.png"}));
    EXPECT_EQ(u.ToText(), "http://host/a/b/c.png?x=1#top");

    u.Parse("mailto:someone@example.org");
    EXPECT_TRUE(u.isOpaque);
    EXPECT_EQ(u.opaque, "someone@example.org");
    EXPECT_EQ(u.ToText(), "mailto:someone@example.org");

    // A backslash parts segments just as a slash does.
    u.Parse("Sans-Imgs\\005-A.png");
    EXPECT_FALSE(u.absolutePath);
    EXPECT_EQ(u.segments, (std::vector<std::string>{"Sans-Imgs", "005-A.png"}));
}

TEST(LgUri, ResolvesReferencesAgainstABase)
{
    lgUri base;
    base.Parse("file:///fonts/family/Sans.lmg");
    // References replace the base's last segment: "../other/b.png" drops Sans.lmg and then family.
    // A fragment alone keeps the whole path, and "sub/." ends in a slash. The empty authority of
    // the base stays as three slashes.
    const struct
    {
        const char* reference;
        const char* resolved;
    } cases[] = {
        {"Sans-Imgs/005-A.png", "file:///fonts/family/Sans-Imgs/005-A.png"},
        {"Sans-Imgs\\005-A.png", "file:///fonts/family/Sans-Imgs/005-A.png"},
        {"./a.png", "file:///fonts/family/a.png"},
        {"../other/b.png", "file:///fonts/other/b.png"},
        {"sub/../c.png", "file:///fonts/family/c.png"},
        {"/elsewhere/d.png", "file:///elsewhere/d.png"},
        {"//server/share/e.png", "file://server/share/e.png"},
        {"http://host/f.png", "http://host/f.png"},
        {"#part", "file:///fonts/family/Sans.lmg#part"},
        {"sub/.", "file:///fonts/family/sub/"},
    };
    for (const auto& c : cases) {
        lgUri ref;
        ref.Parse(c.reference);
        EXPECT_EQ(lgUri::Resolve(base, ref).ToText(), c.resolved) << c.reference;
    }
}

} // namespace
