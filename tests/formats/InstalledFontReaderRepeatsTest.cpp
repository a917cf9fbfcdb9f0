// Glyphs whose programs repeat an earlier glyph's, against fontTools' reading
// of the same fonts (CFF charstrings with their horizontal metrics, Type 1
// charstrings); and FreeType's memory pool, which the installed-font reader
// gives FreeType, against FreeType's own memory.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_BITMAP_H
#include FT_OUTLINE_H

#include "FormatsTestUtil.h"
#include "formats/FreeTypeMemoryPool.h"
#include "formats/InstalledFontReaderRepeats.h"
#include "tests/common/RunCommand.h"

namespace
{
// Falls back to "#" and the index, as "#12", when FreeType has no name to give, so a nameless
// glyph still adds a text of its own to its group's set.
std::string GlyphName(FT_Face face, int32_t g)
{
    char name[128] = {};
    if (FT_Get_Glyph_Name(face, static_cast<FT_UInt>(g), name, sizeof name) != 0)
        return "#" + std::to_string(g);
    return name;
}
} // namespace

TEST(InstalledFontReaderRepeats, GroupsEqualFontToolsCharstrings)
{
    // The TrueType file is the negative case: it must give no repeats, so the text built below
    // stays empty and the script has to print nothing for it.
    const char* const files[] = {
        "/usr/share/fonts/opentype/urw-base35/NimbusSans-Regular.otf",
        "/usr/share/fonts/opentype/urw-base35/C059-BdIta.otf",
        "/usr/share/fonts/type1/urw-base35/NimbusSans-Regular.t1",
        "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
    };
    FreeTypeMemoryPool pool;
    ASSERT_NE(pool.Library(), nullptr);
    for (const char* file : files)
    {
        SCOPED_TRACE(file);
        ASSERT_TRUE(fs::exists(file)) << "the font is not installed";
        std::string expected;
        ASSERT_EQ(pmtest::RunCommand("/usr/bin/python3 " + std::string(PM_SOURCE_DIR) +
                                         "/tests/formats/tools/repeated_programs.py " + file,
                                     &expected),
                  0);
        FT_Face face = nullptr;
        ASSERT_EQ(FT_New_Face(pool.Library(), file, 0, &face), 0);
        // Indexed by glyph: -1 for a glyph that repeats none, else the index of an earlier glyph.
        // {-1, -1, 1, -1, 1} makes one group, of glyphs 1, 2 and 4.
        const std::vector<int32_t> sameAs = RepeatedGlyphPrograms(face);
        // Each repeat names the first glyph of its group, which repeats none.
        std::map<int32_t, std::set<std::string>> groups;
        for (size_t g = 0; g < sameAs.size(); ++g)
        {
            const int32_t e = sameAs[g];
            if (e < 0)
                continue;
            // Repeats may not form chains. If glyph 5 named 3 while 3 named 1, the group would
            // fall apart into two; both have to name 1.
            ASSERT_LT(e, static_cast<int32_t>(g));
            ASSERT_EQ(sameAs[static_cast<size_t>(e)], -1);
            // The first glyph is inserted again with each of its repeats; the set keeps it once.
            groups[e].insert(GlyphName(face, e));
            groups[e].insert(GlyphName(face, static_cast<int32_t>(g)));
        }
        std::vector<std::string> lines;
        for (const auto& [first, names] : groups)
        {
            std::string line;
            for (const std::string& n : names)
                line += (line.empty() ? "" : " ") + n;
            lines.push_back(line);
        }
        // Names are in order within a line through the set, and the lines are sorted here, so the
        // exact text comparison does not depend on glyph indices.
        std::sort(lines.begin(), lines.end());
        std::string got;
        for (const std::string& line : lines)
            got += line + "\n";
        EXPECT_EQ(got, expected);
        // The lower bound keeps the comparison above from passing with both sides empty.
        if (std::strstr(file, ".ttf"))
            EXPECT_TRUE(sameAs.empty());
        else
            EXPECT_GT(groups.size(), 10u);
        FT_Done_Face(face);
    }
}

// A CID-keyed CFF font (its glyphs' programs reach their font dicts'
// subroutines) is told from its table's start, and gives no repeats.
TEST(InstalledFontReaderRepeats, CidKeyedFontsHaveNone)
{
    const char* const file = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";
    ASSERT_TRUE(fs::exists(file)) << "the font is not installed";
    FreeTypeMemoryPool pool;
    FT_Face face = nullptr;
    ASSERT_EQ(FT_New_Face(pool.Library(), file, 0, &face), 0);
    // Shows that a face full of glyphs was opened, so the empty result below does not come from a
    // face with nothing to compare.
    ASSERT_GT(face->num_glyphs, 60000);
    EXPECT_TRUE(RepeatedGlyphPrograms(face).empty());
    FT_Done_Face(face);
}

// Blocks of every size keep their bytes through reallocation, small and
// large, freed and reused in any order.
TEST(FreeTypeMemoryPool, BlocksKeepTheirBytes)
{
    FreeTypeMemoryPool pool;
    // A fixed seed repeats the same operations in each run of a build, so a failure can be
    // reproduced.
    std::mt19937 random(7);
    struct Block
    {
        unsigned char* bytes;
        size_t size;
        // Every byte of the block holds this value, so a write from a neighbouring block shows,
        // unless the two blocks happen to have the same fill.
        unsigned char fill;
    };
    std::vector<Block> live;
    const auto check = [](const Block& b) {
        for (size_t i = 0; i < b.size; ++i)
            if (b.bytes[i] != b.fill)
                return false;
        return true;
    };
    for (int step = 0; step < 4000; ++step)
    {
        const unsigned op = random() % 3;
        // With no live block there is nothing to free or reallocate, and the choice of a block
        // below would divide by zero; such a step allocates whatever op says.
        if (op == 0 || live.empty())
        {
            // One time in eight the size is from 1 to 6000, else from 1 to 300. It is never 0, for
            // which the pool returns null, as checked at the end.
            const size_t size = 1 + random() % (random() % 8 == 0 ? 6000 : 300);
            auto* bytes = static_cast<unsigned char*>(pool.Allocate(size));
            ASSERT_NE(bytes, nullptr);
            ASSERT_EQ(reinterpret_cast<uintptr_t>(bytes) % 16, 0u);
            // The low byte of the step: step 300 fills with 44.
            const auto fill = static_cast<unsigned char>(step);
            std::memset(bytes, fill, size);
            live.push_back({bytes, size, fill});
        }
        else
        {
            const size_t at = random() % live.size();
            Block& b = live[at];
            // Checked before the block is touched, so damage done by operations on other blocks
            // since its last fill is found here.
            ASSERT_TRUE(check(b));
            if (op == 1)
            {
                pool.Free(b.bytes);
                // Ends the life of the reference b, so the pool has to be given b.bytes first.
                live.erase(live.begin() + static_cast<ptrdiff_t>(at));
            }
            else
            {
                const size_t size = 1 + random() % (random() % 8 == 0 ? 6000 : 300);
                auto* moved = static_cast<unsigned char*>(pool.Reallocate(b.bytes, b.size, size));
                ASSERT_NE(moved, nullptr);
                b.bytes = moved;
                // Just the bytes that both sizes share must survive: growing from 100 to 250 or
                // shrinking from 250 to 100 checks 100. The whole block is then filled again, and
                // its full size recorded for later checks.
                b.size = std::min(b.size, size);
                ASSERT_TRUE(check(b));
                std::memset(moved, b.fill, size);
                b.size = size;
            }
        }
    }
    for (const Block& b : live)
    {
        EXPECT_TRUE(check(b));
        pool.Free(b.bytes);
    }
    EXPECT_EQ(pool.Allocate(0), nullptr);
    pool.Free(nullptr);
}

// FreeType grows a glyph's arrays of points eight points at a time: a block
// grown so to 1 MB moves a few times, not once per step, and keeps its bytes;
// shrunk to less than half, it is given back.
TEST(FreeTypeMemoryPool, ABlockGrownInSmallStepsMovesSeldom)
{
    FreeTypeMemoryPool pool;
    size_t size = 4096;
    auto* bytes = static_cast<unsigned char*>(pool.Allocate(size));
    ASSERT_NE(bytes, nullptr);
    // The pattern i * 7 modulo 256 runs through all 256 byte values before it repeats, so bytes
    // copied to a slightly wrong place do not match.
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<unsigned char>(i * 7);
    int moves = 0;
    // From 4096 bytes to 1 MB in steps of 128 takes 8160 reallocations, against fewer than 40
    // moves allowed below.
    while (size < (size_t(1) << 20))
    {
        auto* grown = static_cast<unsigned char*>(pool.Reallocate(bytes, size, size + 128));
        ASSERT_NE(grown, nullptr);
        // Has to come before bytes is replaced, as a move is told by the changed address.
        moves += grown != bytes;
        bytes = grown;
        // Writes the new tail alone; the earlier bytes are right at the end only if each
        // reallocation carried them over.
        for (size_t i = size; i < size + 128; ++i)
            bytes[i] = static_cast<unsigned char>(i * 7);
        size += 128;
    }
    EXPECT_LT(moves, 40);
    // 61 shares no factor with 128, so the samples fall on every offset within a growth step.
    for (size_t i = 0; i < size; i += 61)
        ASSERT_EQ(bytes[i], static_cast<unsigned char>(i * 7)) << i;
    auto* shrunk = static_cast<unsigned char*>(pool.Reallocate(bytes, size, 5000));
    ASSERT_NE(shrunk, nullptr);
    EXPECT_NE(shrunk, bytes);
    for (size_t i = 0; i < 5000; ++i)
        ASSERT_EQ(shrunk[i], static_cast<unsigned char>(i * 7)) << i;
    pool.Free(shrunk);
}

// A library on the pool renders as one on FreeType's own memory.
TEST(FreeTypeMemoryPool, LibraryRendersAsFreeTypesOwn)
{
    const char* const file = "/usr/share/fonts/opentype/urw-base35/NimbusSans-Regular.otf";
    ASSERT_TRUE(fs::exists(file)) << "the font is not installed";
    FreeTypeMemoryPool pool;
    FT_Library own = nullptr;
    ASSERT_EQ(FT_Init_FreeType(&own), 0);
    FT_Face a = nullptr, b = nullptr;
    ASSERT_EQ(FT_New_Face(pool.Library(), file, 0, &a), 0);
    ASSERT_EQ(FT_New_Face(own, file, 0, &b), 0);
    ASSERT_EQ(a->num_glyphs, b->num_glyphs);
    FT_Set_Pixel_Sizes(a, 0, 16);
    FT_Set_Pixel_Sizes(b, 0, 16);
    int differing = 0;
    for (FT_Long g = 0; g < a->num_glyphs; g += 7)
    {
        ASSERT_EQ(FT_Load_Glyph(a, FT_UInt(g), FT_LOAD_RENDER | FT_LOAD_TARGET_MONO), 0);
        ASSERT_EQ(FT_Load_Glyph(b, FT_UInt(g), FT_LOAD_RENDER | FT_LOAD_TARGET_MONO), 0);
        // These refer to the glyph slots of two separate faces, so both stay valid until the next
        // load on either face.
        const FT_Bitmap& x = a->glyph->bitmap;
        const FT_Bitmap& y = b->glyph->bitmap;
        // An empty glyph may have no buffer, so its rows are not compared. The pitch can be
        // negative, hence its absolute value for the byte count, which takes in the padding of the
        // rows.
        const bool same = x.width == y.width && x.rows == y.rows && x.pitch == y.pitch &&
                          a->glyph->advance.x == b->glyph->advance.x &&
                          (x.rows == 0 || std::memcmp(x.buffer, y.buffer, size_t(x.rows) * size_t(std::abs(x.pitch))) == 0);
        differing += same ? 0 : 1;
    }
    EXPECT_EQ(differing, 0);
    // Faces are closed before their library. The pool's library is not closed here, just the one
    // this test initialised itself.
    FT_Done_Face(a);
    FT_Done_Face(b);
    FT_Done_FreeType(own);
}

// The pool's direct call of the monochrome rasteriser gives the bitmaps
// FT_Outline_Get_Bitmap gives, hinted and not, at small and large sizes,
// for quadratic and cubic outlines (a rendering into a bitmap smaller than
// the outline, clipped, included).
TEST(FreeTypeMemoryPool, RendersMonoAsOutlineGetBitmap)
{
    const char* const files[] = {
        "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
        "/usr/share/fonts/opentype/urw-base35/NimbusSans-Regular.otf",
        "/usr/share/fonts/type1/urw-base35/NimbusSans-Regular.t1",
    };
    FreeTypeMemoryPool pool;
    ASSERT_NE(pool.Library(), nullptr);
    EXPECT_TRUE(pool.HasMonoRaster());
    for (const char* file : files)
    {
        SCOPED_TRACE(file);
        ASSERT_TRUE(fs::exists(file)) << "the font is not installed";
        FT_Face face = nullptr;
        ASSERT_EQ(FT_New_Face(pool.Library(), file, 0, &face), 0);
        int compared = 0, differing = 0;
        for (const FT_UInt pixels : {7u, 16u, 61u})
        {
            ASSERT_EQ(FT_Set_Pixel_Sizes(face, 0, pixels), 0);
            // Every glyph at 16 pixels, every fifth at the other sizes. Five shares no factor with
            // 2 or 3, so hinted and unhinted, cut and uncut glyphs still come up in each
            // combination.
            for (FT_Long g = 0; g < face->num_glyphs; g += pixels == 16 ? 1 : 5)
            {
                // Odd glyphs are loaded unhinted, even ones hinted for monochrome. Embedded
                // bitmaps are turned off, since a glyph loaded as a bitmap has no outline to
                // render.
                const FT_Int32 flags = (g % 2 ? FT_LOAD_NO_HINTING : FT_LOAD_TARGET_MONO) | FT_LOAD_NO_BITMAP;
                if (FT_Load_Glyph(face, FT_UInt(g), flags) != 0 || face->glyph->format != FT_GLYPH_FORMAT_OUTLINE)
                    continue;
                FT_Outline& outline = face->glyph->outline;
                FT_BBox box;
                FT_Outline_Get_CBox(&outline, &box);
                // The outline's box in whole pixels; every third bitmap a
                // pixel short of it on the right and the top.
                const FT_Pos cut = g % 3 == 0 ? 1 : 0;
                // The box is in 64ths of a pixel and rounded up: 130 units make 3 pixels, or 2
                // when cut. An empty outline, such as a space's, still gets a bitmap of one pixel.
                const auto width = static_cast<unsigned>(std::max<FT_Pos>(1, (box.xMax - box.xMin + 63) / 64 - cut));
                const auto rows = static_cast<unsigned>(std::max<FT_Pos>(1, (box.yMax - box.yMin + 63) / 64 - cut));
                // Rows are padded to whole 32-bit words: a width of 33 takes 8 bytes.
                const int pitch = static_cast<int>((width + 31) / 32 * 4);
                // Moves by whole pixels, so the outline keeps its place within the pixel grid: an
                // xMin of 70 becomes 6, and one of -10 becomes 54. Moving by xMin itself would
                // change which pixels are covered.
                FT_Outline_Translate(&outline, -(box.xMin & ~63), -(box.yMin & ~63));
                // Both buffers start at zero, so pixels that neither call writes compare equal.
                std::vector<unsigned char> ours(size_t(pitch) * rows, 0), theirs(ours.size(), 0);
                // The bitmap points into the vector and owns nothing; the vector has to stay alive
                // and keep its size until the rendering is done.
                const auto target = [&](std::vector<unsigned char>& bytes) {
                    FT_Bitmap bitmap;
                    FT_Bitmap_Init(&bitmap);
                    bitmap.width = width;
                    bitmap.rows = rows;
                    bitmap.pitch = pitch;
                    bitmap.buffer = bytes.data();
                    bitmap.pixel_mode = FT_PIXEL_MODE_MONO;
                    bitmap.num_grays = 2;
                    return bitmap;
                };
                const FT_Bitmap a = target(ours), b = target(theirs);
                // Both calls get the same outline one after the other, so this one must leave it
                // unchanged for the second to draw the same shape.
                const int errorA = pool.RenderMono(&outline, &a);
                const int errorB = FT_Outline_Get_Bitmap(pool.Library(), &outline, &b);
                ++compared;
                // A glyph that both refuse counts as equal if the error codes and the buffers
                // agree.
                differing += errorA == errorB && ours == theirs ? 0 : 1;
            }
        }
        // Glyphs that fail to load or have no outline are skipped uncounted; this makes sure that
        // enough were left to compare.
        EXPECT_GT(compared, 500);
        EXPECT_EQ(differing, 0);
        FT_Done_Face(face);
    }
}
