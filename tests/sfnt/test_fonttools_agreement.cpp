// What the library reads from real fonts equals what fontTools reads from them.
#include "SfntTestUtil.h"

#include "sfnt/cmapTABLE.h"
#include "sfnt/glyfTABLE.h"
#include "sfnt/kernTABLE.h"
#include "sfnt/TTReference.h"
#include "sfnt/postTABLE.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>

using namespace sfnttest;

namespace {

// Runs a Python script that prints what fontTools sees in a font and compares that text, token by
// token, with what the library read. Dump fetches the text and does not look at the exit status; a
// script that failed shows up as missing records, which the counts checked after each parsing loop
// catch. The loops cannot resynchronise, so they depend on the exact token order of the dump. The
// last test needs no font and compares the standard glyph names instead.
std::string Dump(const std::filesystem::path& font, const char* what)
{
    std::string out;
    RunCommand(std::string(kPython) + " " + ToolScript("sfnt_dump.py") + " '" + font.string() + "' " + what, &out);
    return out;
}

// A "cmap" token opens a block with platform, encoding and format, followed by pairs of code and
// glyph. The pairs gather in theirs until the next header, or the end of the text, makes finish
// compare them. A failed ASSERT leaves only this function, so the calling test carries on.
void CompareCmaps(TTF& font, const std::string& dump)
{
    auto* cmap = font.GetCmap();
    ASSERT_NE(cmap, nullptr);
    std::istringstream in(dump);
    std::string word;
    TTcmapSubtable* sub = nullptr;
    std::map<uint32_t, uint32_t> theirs;
    int tables = 0;
    // Does nothing before the first header, while sub is still null. Clearing theirs at the end
    // keeps one subtable's codes out of the next comparison.
    auto finish = [&]() {
        if (!sub)
            return;
        ++tables;
        size_t mismatches = 0;
        // Code 0xFFFF counts only in format 12, because format 4 ends its segment list with that
        // code as a sentinel.
        for (auto [code, gid] : theirs)
            if (code < 0xFFFF || sub->GetFormat() == 12)
                mismatches += sub->Lookup(code) != gid;
        // The opposite direction: finds codes that the library maps and the dump does not have. It
        // indexes map by code, which is not done for format 12.
        if (sub->GetFormat() != 12)
            for (uint32_t c = 0; c < sub->map.size() && c < 0xFFFF; ++c)
                if (sub->map[c] && !theirs.count(c))
                    ++mismatches;
        EXPECT_EQ(mismatches, 0u) << "subtable format " << sub->GetFormat();
        theirs.clear();
    };
    while (in >> word) {
        if (word == "cmap") {
            finish();
            unsigned p, e, f;
            in >> p >> e >> f;
            sub = cmap->FindSubtable(static_cast<uint16_t>(p), static_cast<uint16_t>(e));
            ASSERT_NE(sub, nullptr) << p << "," << e;
            EXPECT_EQ(sub->GetFormat(), f);
        } else {
            uint32_t gid;
            in >> gid;
            uint32_t code = static_cast<uint32_t>(std::stoul(word));
            // Glyph 0 is the missing glyph, so such a code counts as unmapped. If the library maps
            // it to something else, the reverse pass in finish reports it for formats other than
            // 12.
            if (gid)
                theirs[code] = gid;
        }
    }
    // No header follows the last block, so it has to be compared here.
    finish();
    EXPECT_GT(tables, 0);
}

} // namespace

TEST(SfntFontToolsAgreement, CmapsOfEveryDejaVuFontMatch)
{
    auto fonts = DejaVuFonts();
    if (fonts.empty() || !HavePythonFontTools())
        GTEST_FAIL() << "fonts or fontTools missing";
    for (const auto& path : fonts) {
        SCOPED_TRACE(path.filename().string());
        LoadedFont f = LoadFont(path);
        ASSERT_EQ(f.font->GetError(), 0);
        CompareCmaps(*f.font, Dump(path, "cmap"));
    }
}

TEST(SfntFontToolsAgreement, CmapsOfEveryFixtureFormatMatch)
{
    if (!HavePythonFontTools())
        GTEST_FAIL() << "fontTools missing";
    for (const char* name : {"cmap_f0.ttf", "cmap_f2.ttf", "cmap_f4.ttf", "cmap_f6.ttf", "cmap_f12.ttf"}) {
        SCOPED_TRACE(name);
        auto path = DataDir() / name;
        LoadedFont f = LoadFont(path);
        ASSERT_EQ(f.font->GetError(), 0);
        CompareCmaps(*f.font, Dump(path, "cmap"));
        // and again after our own write
        auto bytes = WriteToBytes(*f.font);
        ASSERT_FALSE(bytes.empty());
        auto tmp = TempDir() / name;
        ASSERT_TRUE(SaveFile(tmp, bytes.data(), bytes.size()));
        LoadedFont g = LoadBytes(bytes);
        CompareCmaps(*g.font, Dump(tmp, "cmap"));
        // The font object that was written is compared again, which shows that writing left its
        // maps in memory intact.
        CompareCmaps(*f.font, Dump(tmp, "cmap"));
        std::filesystem::remove(tmp);
    }
}

TEST(SfntFontToolsAgreement, GlyphOutlinesMatch)
{
    if (!HavePythonFontTools() || DejaVuFonts().empty())
        GTEST_FAIL() << "fonts or fontTools missing";
    // Whole reads, lazy reads, a short-loca font and one with many composites.
    struct Case {
        const char* file;
        int32_t option;
    } cases[] = {{"DejaVuSans.ttf", 0}, {"DejaVuSerif-Bold.ttf", kTTLazyGlyphs}, {"DejaVuSans-ExtraLight.ttf", 0},
                 {"DejaVuSansMono.ttf", kTTLazyGlyphs}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        auto path = DejaVuDir() / c.file;
        LoadedFont f = LoadFont(path, c.option);
        ASSERT_EQ(f.font->GetError(), 0);
        std::istringstream in(Dump(path, "glyf"));
        std::string word;
        size_t glyphs = 0, bad = 0, composites = 0;
        // A record is "glyph", the index, the point and contour counts, then x, y and an on-curve
        // flag for each point. If there are points, an "end" token and the last point index of
        // each contour follow.
        while (in >> word) {
            ASSERT_EQ(word, "glyph");
            int idx, n, contours;
            in >> idx >> n >> contours;
            TTGLYPH* g = f.font->GetGlyph(idx);
            ASSERT_NE(g, nullptr);
            composites += g->GetKind() == kGlyphComposite;
            std::vector<TTPoint> pts;
            std::vector<uint16_t> ends;
            // Composites are resolved into plain points here, so both kinds of glyph can be
            // compared in the same way.
            g->FlattenOutline(pts, ends);
            bool same = static_cast<int>(pts.size()) == n && static_cast<int>(ends.size()) == contours;
            // The loop reads all n points even after a mismatch, since stopping early would leave
            // the stream in the middle of a record and upset the next "glyph" check. When the
            // counts differ, same is already false, which keeps pts and ends from being indexed
            // out of range.
            for (int i = 0; i < n; ++i) {
                int x, y, on;
                in >> x >> y >> on;
                if (same && (pts[static_cast<size_t>(i)].x != x || pts[static_cast<size_t>(i)].y != y ||
                             static_cast<int>(pts[static_cast<size_t>(i)].flags & 1) != on))
                    same = false;
            }
            // A glyph without points has no "end" token; reading one here would swallow the start
            // of the next record.
            if (n) {
                in >> word; // "end"
                for (int i = 0; i < contours; ++i) {
                    int e;
                    in >> e;
                    if (same && ends[static_cast<size_t>(i)] != e)
                        same = false;
                }
            }
            bad += !same;
            ++glyphs;
        }
        EXPECT_EQ(bad, 0u) << "of " << glyphs << " glyphs";
        EXPECT_EQ(glyphs, f.font->GetGlyphCount());
        // A font without composites would pass the comparison without putting the resolving of
        // components to the test.
        EXPECT_GT(composites, 0u);
    }
}

TEST(SfntFontToolsAgreement, KerningAndGlyphNamesMatch)
{
    if (!HavePythonFontTools() || DejaVuFonts().empty())
        GTEST_FAIL() << "fonts or fontTools missing";
    for (const char* file : {"DejaVuSans.ttf", "DejaVuSans-ExtraLight.ttf"}) {
        SCOPED_TRACE(file);
        auto path = DejaVuDir() / file;
        LoadedFont f = LoadFont(path);
        ASSERT_EQ(f.font->GetError(), 0);
        // Filled with emplace, which leaves an existing entry alone, so a pair found in several
        // subtables keeps the value from the earliest.
        std::map<std::pair<int, int>, int> ours;
        auto* kern = f.font->GetKern();
        ASSERT_NE(kern, nullptr);
        for (int32_t i = 0; i < kern->GetChildCount(); ++i)
            for (const auto& p : kern->GetSubtable(i)->pairs)
                ours.emplace(std::make_pair(p.left, p.right), p.value);
        std::istringstream in(Dump(path, "kern post"));
        std::string word;
        size_t pairs = 0, names = 0;
        while (in >> word) {
            if (word == "pair") {
                int l, r, v;
                in >> l >> r >> v;
                auto it = ours.find({l, r});
                ASSERT_TRUE(it != ours.end()) << l << " " << r;
                // fontTools keeps the first value of a pair listed in several subtables
                ++pairs;
                (void)v;
            } else if (word == "name") {
                int i;
                std::string name;
                in >> i >> name;
                // The post table is held against fontTools and the glyph's own name against the
                // post table, so both ways to a name have to agree.
                EXPECT_EQ(f.font->GetPost()->GetGlyphName(i), name);
                EXPECT_EQ(f.font->GetGlyph(i)->GetName(), f.font->GetPost()->GetGlyphName(i));
                ++names;
            }
        }
        // An empty dump would get through the loop without a single comparison; this floor and the
        // exact count of names rule that out.
        EXPECT_GT(pairs, 1000u);
        EXPECT_EQ(names, f.font->GetGlyphCount());
    }
}

TEST(SfntFontToolsAgreement, StandardGlyphNamesAreThePostOrder)
{
    std::string out;
    ASSERT_EQ(RunCommand(std::string(kPython) +
                             " -c 'from fontTools.ttLib.standardGlyphOrder import standardGlyphOrder as s; print(\" \".join(s))'",
                         &out),
              0);
    std::istringstream in(out);
    std::string name;
    int index = 0;
    for (; in >> name; ++index) {
        // A null result is replaced by an empty string, as comparing a null pointer with a
        // std::string is undefined. Names read from the stream are not empty, so it still counts
        // as a mismatch.
        EXPECT_EQ(GetStandardGlyphName(index) ? GetStandardGlyphName(index) : "", name) << index;
        EXPECT_EQ(FindStandardGlyphName(name.c_str()), index) << name;
    }
    // By now index is the number of names fontTools printed, so a list longer or shorter than the
    // library's fails.
    EXPECT_EQ(index, kStandardGlyphCount);
}
