// Fonts of the outline editor made into bitmap fonts: a fake editor serves
// DejaVu Sans (read by our OpenType reader) and a small font of its own; the
// imported glyphs equal our rasteriser's rendering of the served outlines,
// the metrics and kerning are scaled and rounded as the link gives them, and
// every failure of the link is shown.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <set>

#include "FormatsTestUtil.h"
#include "bmpfont/CBmpFont.h"
#include "bmpfont/CFontDimensions.h"
#include "bmpfont/CGlyph.h"
#include "core/StatusViewer.h"
#include "formats/CKeroviaFontImporter.h"
#include "outline/bridge/CRasterizer.h"
#include "outline/bridge/KVLinkCommands.h"
#include "outline/bridge/KVLinkGlyph.h"
#include "outline/engine/COMPONENT.h"
#include "outline/engine/GLYPHSET.h"
#include "outline/font/FONT.h"
#include "outline/opentype/OpenTypeImport.h"
#include "pixmap/CPixMap.h"
#include "sfnt/TTF_FILE.h"
#include "tests/common/FakeKeroviaEditor.h"
#include "tests/common/FakeKeroviaFonts.h"

namespace
{
using Bytes = std::vector<uint8_t>;

// The outline starts at (50, 0) and runs counter-clockwise through three more corners, so a size
// of 600 spans x 50 to 650 and y 0 to 600. The 50 units on the left keep the picture off the
// origin, which the width and coverage checks below count on.
std::unique_ptr<GLYPH> Square(const char* name, int32_t unicode, int16_t size, int16_t advance)
{
    // The glyph has a single master, which is why the advance goes into advances[0] alone.
    auto g = std::make_unique<GLYPH>(1);
    KVLinkGlyph handle;
    handle.glyph = g.get();
    KVLinkAddMoveNode(&handle, KVPackPoint(50, 0));
    KVLinkAddLineNode(&handle, KVPackPoint(50 + size, 0));
    KVLinkAddLineNode(&handle, KVPackPoint(50 + size, size));
    KVLinkAddLineNode(&handle, KVPackPoint(50, size));
    // The handle only borrows the glyph for the node calls; with its pointer cleared, g stays the
    // one owner when the handle goes out of scope.
    handle.glyph = nullptr;
    g->SetName(name, 1);
    // A unicode of 0 stands for a glyph without a code.
    if (unicode)
        g->AddUnicode(unicode);
    g->advances[0].x = advance;
    return g;
}

// A pair lives in two parallel lists: keys holds the index of the right-hand glyph, keyedValues
// the units at the same position. Both must grow together, or later pairs would take each other's
// values.
void Kern(GLYPH& g, int32_t right, int16_t value)
{
    // The value list is a plain pointer that starts out null, so the first pair of a glyph creates
    // it.
    if (!g.keyedValues)
        g.keyedValues = new std::vector<int16_t>();
    g.keys.push_back(right);
    g.keyedValues->push_back(value);
}

// Three glyphs at 1000 units per em without ascender or descender: A kerns
// -50 with B and 42 with C.
FakeKeroviaFonts SmallFonts()
{
    FakeKeroviaFonts served;
    FakeKeroviaFont font;
    font.strings[kKVStrFamilyName] = "Quire";
    font.strings[kKVStrCopyright] = "(c) Quire";
    font.strings[12] = "Ada";
    font.numbers[kKVNumUnitsPerEm] = 1000;
    font.glyphs.push_back(Square("A", 'A', 600, 700));
    font.glyphs.push_back(Square("B", 'B', 500, 600));
    font.glyphs.push_back(Square("C", 'C', 400, 500));
    Kern(*font.glyphs[0], 1, -50);
    Kern(*font.glyphs[0], 2, 42);
    // The font has glyphs 0 to 2, so this pair names no glyph; the import has to get past it and
    // still deliver the other two pairs.
    Kern(*font.glyphs[0], 9, 300); // outside the font
    served.fonts.push_back(std::move(font));
    return served;
}

// Builds the settings a user would choose for the first font served. At the default 72 dpi a point
// is a pixel, so size 12 gives 12 pixels. The font name stays "Quire" whatever font is served, so
// a test that finds another family name knows it came over the link.
SFontImportChoice Choice(int32_t depth, bool outlines = true, int32_t dpi = 72)
{
    SFontImportChoice c;
    c.fontName = "Quire";
    c.sourceIndex = 0;
    c.keepOutlines = outlines;
    c.resolutionX = c.resolutionY = dpi;
    c.depth = depth;
    c.palette = 1;
    return c;
}

// Runs the three stages in the order the importer needs: Open fetches from the editor, Prepare
// follows, BuildFont makes the bitmap font. A failed stage skips the later ones and gives null, so
// null alone doesn't tell which stage failed.
std::unique_ptr<CBmpFont> ImportOne(CKeroviaFontImporter& importer, int32_t size)
{
    if (!importer.Open() || !importer.Prepare(1000))
        return nullptr;
    return importer.BuildFont(size);
}

// The glyph our rasteriser makes of an outline at a pixel size in a font.
std::vector<uint8_t> Expected(const COutlineContour& outline, const CBmpFont& font, CRasterizer& rasterizer,
                              SGlyphRect* box)
{
    // The pixel size is taken from the imported font and not worked out again here, so the caller
    // has to check PIXEL_SIZE by itself.
    const double pixels = font.GetDimensions().PIXEL_SIZE;
    // Render may give null, for instance for a glyph without ink; the glyph below then stays empty
    // and its bytes come out as an empty vector.
    std::unique_ptr<CPixMap> rendered(outline.Render(pixels, pixels, 0, &rasterizer, true, 0));
    CGlyph glyph(font.GetDepth());
    CPixMap work;
    font.SetupPixMap(work);
    if (rendered)
        glyph.CopyBitmapFrom(work, *rendered, 0, 0, nullptr, nullptr, false);
    *box = glyph.GetBoundsRect();
    uint32_t n = 0;
    // The buffer comes from the C allocator and belongs to the caller, hence the copy and
    // std::free. When it is null, n is ignored and the range is empty.
    uint8_t* bytes = glyph.CopyBitmapBytes(n, 0);
    std::vector<uint8_t> out(bytes, bytes + (bytes ? n : 0));
    std::free(bytes);
    return out;
}

// Takes the bytes out with the same call and argument as Expected, so that the two vectors can be
// compared directly.
std::vector<uint8_t> BytesOf(const CGlyph& glyph)
{
    uint32_t n = 0;
    uint8_t* bytes = glyph.CopyBitmapBytes(n, 0);
    std::vector<uint8_t> out(bytes, bytes + (bytes ? n : 0));
    std::free(bytes);
    return out;
}

// Stands in for a user who presses cancel at one chosen progress step; other messages and steps
// are answered with 0, which lets the work go on.
class CancellingServices : public CRecordingServices
{
public:
    int cancelAt = -1; // the progress step answered with a cancel
    intptr_t SendProgressMessage(int code, intptr_t value) override
    {
        // The base class still gets the message, so recording works as in the other tests; its
        // answer is dropped in favour of the one below.
        CRecordingServices::SendProgressMessage(code, value);
        return code == kProgressStep && value == cancelAt ? 1 : 0;
    }
};
} // namespace

// The font takes two routes to the same pixels: through the fake editor and the importer, and
// straight from the source outlines through Expected. Any loss in the link's encoding, batching or
// scaling shows up as a difference between them.
TEST(KeroviaFontImporter, DejaVuSansServedByTheEditorEqualsOurRendering)
{
    const std::filesystem::path path = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    std::ifstream in(path, std::ios::binary);
    const Bytes file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(file.empty()) << path << " missing (fonts-dejavu-core)";
    TTF_FILE_RAM stream(static_cast<const void*>(file.data()), int64_t(file.size()));
    OTF_READER reader;
    FONT source(1);
    ASSERT_EQ(ImportOpenTypeFont(reader, &stream, &source, 0), 0);

    FakeKeroviaFonts served;
    FakeKeroviaFont font;
    font.strings[kKVStrFamilyName] = "DejaVu Sans";
    font.numbers[kKVNumUnitsPerEm] = source.info.unitsPerEm;
    font.numbers[kKVNumAscender] = 1901;
    font.numbers[kKVNumDescender] = -483;
    // The served font gets copies, so that the source glyphs remain here for the comparison.
    for (int32_t i = 0; i < source.GetGlyphCount(); ++i)
        font.glyphs.emplace_back(CopyGlyph(*source.GetGlyph(i)));
    served.fonts.push_back(std::move(font));
    // The editor answers out of served by reference, so served is declared first and is destroyed
    // after it.
    FakeKeroviaEditor editor([&](const Bytes& r) { return served.Answer(r); });

    // The recorder isn't passed to the importer; it receives the messages by merely existing, so
    // it has to be made before the import starts.
    CRecordingServices app;
    for (int32_t depth : {1, 8})
    {
        CKeroviaFontImporter importer(Choice(depth, true, 96));
        std::unique_ptr<CBmpFont> bitmap = ImportOne(importer, 12);
        ASSERT_TRUE(bitmap) << depth;
        // The streamed part is evaluated only when the check fails, so front() isn't called on an
        // empty list.
        EXPECT_TRUE(app.messages.empty()) << app.messages.front();
        // 12 points at 96 dpi are 12 * 96 / 72 = 16 pixels.
        EXPECT_EQ(16, bitmap->GetDimensions().PIXEL_SIZE);
        EXPECT_EQ(depth, bitmap->GetDepth());
        EXPECT_EQ("DejaVu Sans", bitmap->GetNaming().FAMILY_NAME);
        // 1901 and 483 units at 2048 / 16 units a pixel.
        EXPECT_EQ(15, bitmap->GetDimensions().FONT_ASCENT);
        // At 128 units a pixel the ascender is 14.85 and the descender 3.77 pixels; both are
        // rounded to the nearest pixel, and the descent is kept as a positive number though the
        // link gives -483.
        EXPECT_EQ(4, bitmap->GetDimensions().FONT_DESCENT);
        ASSERT_EQ(source.GetGlyphCount(), bitmap->GetGlyphCount());

        // Flattening gets the list of all glyphs in index order beside the glyph itself, since a
        // TrueType glyph can be composed of others named by index.
        std::vector<GLYPH*> glyphs;
        for (int32_t i = 0; i < source.GetGlyphCount(); ++i)
            glyphs.push_back(source.GetGlyph(i));
        std::unique_ptr<CRasterizer> rasterizer;
        // The rasteriser has to be of the kind the importer picks for this depth, or the bytes
        // could not match.
        if (depth == 1)
            rasterizer = std::make_unique<CBlackWhiteRasterizer>();
        else
            rasterizer = std::make_unique<CGraysRasterizer>(100);
        // Mismatches are counted and checked once after the loop, so a broken renderer gives one
        // total and not thousands of failures.
        int32_t inked = 0, differing = 0;
        for (int32_t i = 0; i < source.GetGlyphCount(); ++i)
        {
            const GLYPH* g = source.GetGlyph(i);
            const CGlyph* got = bitmap->GetGlyph(i);
            ASSERT_TRUE(got);
            // The name may be null, and a std::string can't be made from a null pointer.
            if (g->name)
            {
                EXPECT_EQ(std::string(g->name), got->GetName()) << i;
            }
            COutlineContour outline(source.info.unitsPerEm);
            FlattenLinkGlyph(g, glyphs, source.info.unitsPerEm, outline);
            SGlyphRect box;
            const std::vector<uint8_t> expected = Expected(outline, *bitmap, *rasterizer, &box);
            const std::vector<uint8_t> ours = BytesOf(*got);
            const SGlyphRect r = got->GetBoundsRect();
            // The box is compared as well as the bytes, because a glyph shifted by a whole pixel
            // can have the same bytes.
            if (expected != ours || box.left != r.left || box.top != r.top || box.right != r.right ||
                box.bottom != r.bottom)
                ++differing;
            if (!expected.empty())
                ++inked;
            EXPECT_EQ(got->HasOutline(), !outline.IsEmpty()) << i;
        }
        // Guards the check below against passing for nothing: if both routes drew blanks, no glyph
        // would differ.
        EXPECT_GT(inked, 3000);
        EXPECT_EQ(0, differing);
        // 'A' keeps its Unicode value.
        EXPECT_GE(bitmap->FindByUnicode('A').glyph, 0);
    }
    // The whole font came in batches of 64 glyphs.
    int32_t fetches = 0;
    for (const Bytes& r : editor.Requests())
        fetches += FakeKeroviaEditor::CodeOf(r) == 2;
    // The editor outlives both depths, so its request list holds two complete retrievals. Each
    // takes the glyph count divided by 64 and rounded up: 130 glyphs would need (130 + 63) / 64 =
    // 3 batches.
    EXPECT_EQ(2 * ((source.GetGlyphCount() + 63) / 64), fetches);
}

TEST(KeroviaFontImporter, MetricsKerningRasterisersAndOutlines)
{
    const FakeKeroviaFonts served = SmallFonts();
    FakeKeroviaEditor editor([&](const Bytes& r) { return served.Answer(r); });
    CRecordingServices app;
    {
        CKeroviaFontImporter importer(Choice(1));
        // The rasteriser depends on the depth alone and is there from construction on, before
        // anything is fetched.
        EXPECT_TRUE(dynamic_cast<const CBlackWhiteRasterizer*>(importer.Rasterizer()));
        std::unique_ptr<CBmpFont> font = ImportOne(importer, 12);
        ASSERT_TRUE(font);
        // No ascender: 700 / (1000 / 12) = 8.4; no descender: 2.4.
        EXPECT_EQ(8, font->GetDimensions().FONT_ASCENT);
        // The default descent of 2.4 pixels is 200 units * 12 / 1000, rounded down to 2.
        EXPECT_EQ(2, font->GetDimensions().FONT_DESCENT);
        EXPECT_EQ(12, font->GetDimensions().PIXEL_SIZE);
        EXPECT_EQ("Quire", font->GetNaming().FAMILY_NAME);
        EXPECT_EQ("(c) Quire", font->GetNaming().COPYRIGHT);
        ASSERT_EQ(3, font->GetGlyphCount());
        // The map gives the bitmap font's index for each source glyph; with all three read, it is
        // the identity.
        EXPECT_EQ((std::vector<int32_t>{0, 1, 2}), importer.GlyphMap());
        // -50 units are -0.6 pixels, 42 units 0.504.
        EXPECT_EQ(-1, font->GetKerning(0, 1));
        // 42 is the smallest whole number of units that rounds up to a pixel at this size: 41
        // units would be 0.492 and round to 0.
        EXPECT_EQ(1, font->GetKerning(0, 2));
        // Kerning has a direction: A followed by B is set, B followed by A isn't.
        EXPECT_EQ(0, font->GetKerning(1, 0));
        // 600 units are 7.2 pixels: a 7 x 7 square at 1 pixel from the origin.
        const CGlyph* a = font->GetGlyph(0);
        EXPECT_TRUE(a->HasOutline());
        // The square runs from 0.6 to 7.8 pixels across, which takes in the pixel centres 1.5 to
        // 7.5, and from 0 to 7.2 upwards, which takes in 0.5 to 6.5: seven each way.
        EXPECT_EQ(7, a->GetWidth());
        EXPECT_EQ(7, a->GetHeight());
        EXPECT_EQ('A', a->GetUnicodeAt(0));
    }
    {
        CKeroviaFontImporter importer(Choice(8, false));
        EXPECT_TRUE(dynamic_cast<const CGraysRasterizer*>(importer.Rasterizer()));
        std::unique_ptr<CBmpFont> font = ImportOne(importer, 12);
        ASSERT_TRUE(font);
        EXPECT_EQ(8, font->GetDepth());
        // With outlines turned off the glyphs keep just their pictures; the width check after the
        // loop shows that these were still drawn.
        for (int32_t i = 0; i < font->GetGlyphCount(); ++i)
            EXPECT_FALSE(font->GetGlyph(i)->HasOutline()) << i;
        EXPECT_GT(font->GetGlyph(0)->GetWidth(), 0);
    }
    EXPECT_TRUE(app.messages.empty());
}

TEST(KeroviaFontImporter, ThirtyTwoBitGlyphsKeepTheirGreyLevels)
{
    const FakeKeroviaFonts served = SmallFonts();
    FakeKeroviaEditor editor([&](const Bytes& r) { return served.Answer(r); });
    CRecordingServices app;
    CKeroviaFontImporter importer(Choice(32, false));
    std::unique_ptr<CBmpFont> font = ImportOne(importer, 12);
    ASSERT_TRUE(font);
    ASSERT_EQ(32, font->GetDepth());
    // A's square covers 7.2 x 7.2 pixels from 0.6 pixels right of the
    // origin: its edges are partly covered, and its opacity sums the coverage.
    CGlyph* a = font->GetGlyph(0);
    ASSERT_TRUE(a && a->HasBitmap());
    CPixMap work;
    font->SetupPixMap(work);
    a->GetPixMap(work, false);
    std::set<uint32_t> levels;
    double opacity = 0;
    const PixRect b = work.Bounds();
    for (int32_t y = b.top; y < b.bottom; ++y)
        for (int32_t x = b.left; x < b.right; ++x)
        {
            // The top byte of a 32-bit pixel holds its opacity, from 0 for paper to 255 for full
            // ink.
            const uint32_t alpha = work.GetPixel(x, y) >> 24;
            levels.insert(alpha);
            opacity += alpha;
        }
    // Takes the pixel data away from work, so reading through it has to be finished by now.
    work.SetData(nullptr, 0, 0, 0, 0, 0, false);
    // Black and white drawing would give two levels at most. Here the left column is covered by
    // 0.4, the right by 0.8 and the top row by 0.2, which with the corners, the inside and any
    // paper makes more than three.
    EXPECT_GT(levels.size(), 3u);
    // The area is 7.2 * 7.2 = 51.84 pixels, about 13219 when summed in steps of 255; 3 percent,
    // about 397, is left for rounding.
    EXPECT_NEAR(opacity, 7.2 * 7.2 * 255, 7.2 * 7.2 * 255 * 0.03);
    EXPECT_TRUE(app.messages.empty());
}

// The family name wins over the menu name, and the face name over the font name. Fonts without any
// name are numbered among themselves, so the fourth font is "Untitled 2" and not "Untitled 4".
TEST(KeroviaFontImporter, TheEditorsFontsAreListedByTheirNames)
{
    FakeKeroviaFonts served;
    served.fonts.resize(4);
    served.fonts[1].strings[kKVStrFamilyName] = "Family";
    served.fonts[1].strings[kKVStrMenuName] = "Menu";
    served.fonts[2].strings[kKVStrFontName] = "Font";
    served.fonts[2].strings[kKVStrFaceName] = "Face";
    FakeKeroviaEditor editor([&](const Bytes& r) { return served.Answer(r); });
    CKeroviaFontListSource list;
    ASSERT_TRUE(list.Update());
    EXPECT_EQ(0, list.GetLastError());
    ASSERT_EQ(4, list.GetCount());
    EXPECT_STREQ("Untitled 1", list.GetName(0));
    EXPECT_STREQ("Family", list.GetName(1));
    EXPECT_STREQ("Face", list.GetName(2));
    EXPECT_STREQ("Untitled 2", list.GetName(3));
    // An index past the end is answered with null for the name and -1 for the font index.
    EXPECT_EQ(nullptr, list.GetName(4));
    EXPECT_EQ(3, list.GetFontIndex(3));
    EXPECT_EQ(-1, list.GetFontIndex(4));
}

TEST(KeroviaFontImporter, FailuresOfTheLinkAreShown)
{
    CRecordingServices app;
    {
        // No editor listens.
        KVSetServerPath("/nonexistent/pm-kerovia");
        CKeroviaFontListSource list;
        list.Refill();
        EXPECT_EQ(0, list.GetCount());
        EXPECT_EQ(kKVNoServer, list.GetLastError());
        CKeroviaFontImporter importer(Choice(1));
        EXPECT_FALSE(importer.Open());
        EXPECT_TRUE(importer.HasReported());
        // The recorder was already there for the failed Refill above, so one message in all means
        // that the list keeps its error in GetLastError while the importer shows its own.
        ASSERT_EQ(1u, app.messages.size());
        EXPECT_EQ("Unable to find the outline font editor that is capable to accept data from Pixmarque.",
                  app.messages[0]);
        // The path belongs to no object here and would carry over into later blocks and tests, so
        // it is reset by hand.
        KVSetServerPath({});
    }
    // The blocks share one recorder and each expects exactly one message, so the list is emptied
    // between them.
    app.messages.clear();
    {
        // The editor stops answering.
        const FakeKeroviaFonts served = SmallFonts();
        FakeKeroviaEditor editor([&](const Bytes& r) { return served.Answer(r); });
        editor.silent = true;
        const int saved = KVGetLinkTimeout();
        // The shortened timeout keeps the wait for the silent editor brief.
        KVSetLinkTimeout(200);
        CKeroviaFontImporter importer(Choice(1));
        EXPECT_FALSE(importer.Open());
        // The old timeout returns before the ASSERT below, since a failing ASSERT leaves the test
        // at once and would skip it.
        KVSetLinkTimeout(saved);
        ASSERT_EQ(1u, app.messages.size());
        EXPECT_EQ(ImportErrorText(kKVNotResponding), app.messages[0]);
        EXPECT_NE(std::string::npos, app.messages[0].find("not responding in time"));
    }
    app.messages.clear();
    {
        // A batch with an empty slot.
        FakeKeroviaFonts served = SmallFonts();
        // The glyph count stays at three while the middle slot is null. The whole retrieval fails
        // in Open, with the same text as an editor that doesn't answer.
        served.fonts[0].glyphs[1].reset();
        FakeKeroviaEditor editor([&](const Bytes& r) { return served.Answer(r); });
        CKeroviaFontImporter importer(Choice(1));
        EXPECT_FALSE(importer.Open());
        ASSERT_EQ(1u, app.messages.size());
        EXPECT_EQ(ImportErrorText(kKVNotResponding), app.messages[0]);
    }
    app.messages.clear();
    {
        // An editor font without glyphs.
        FakeKeroviaFonts served = SmallFonts();
        served.fonts[0].glyphs.clear();
        FakeKeroviaEditor editor([&](const Bytes& r) { return served.Answer(r); });
        CKeroviaFontImporter importer(Choice(1));
        EXPECT_EQ(nullptr, ImportOne(importer, 12));
        EXPECT_EQ(std::vector<std::string>{"No glyphs to import"}, app.messages);
    }
}

TEST(KeroviaFontImporter, CancellingTheRetrievalSaysSo)
{
    FakeKeroviaFonts served;
    FakeKeroviaFont font;
    // 130 glyphs need three batches of 64, 64 and 2, so a cancel at step 0 comes while there is
    // still something to fetch.
    for (int i = 0; i < 130; ++i)
        font.glyphs.push_back(Square("g", 0x100 + i, 100, 200));
    served.fonts.push_back(std::move(font));
    FakeKeroviaEditor editor([&](const Bytes& r) { return served.Answer(r); });
    CancellingServices app;
    app.cancelAt = 0;
    CKeroviaFontImporter importer(Choice(1));
    EXPECT_FALSE(importer.Open());
    ASSERT_EQ(1u, app.messages.size());
    EXPECT_EQ("Data transfer canceled", app.messages[0]);
}

namespace
{
// Glyph 1 of three cannot be read; the count stays.
class GappedImporter : public CFontImporter
{
public:
    // The leading :: picks the helper above even if the base class has a member of that name. Its
    // depth of 1 matches the glyphs that ReadGlyph makes.
    explicit GappedImporter(int32_t count) : CFontImporter(::Choice(1)), mTotal(count) {}
    int32_t GetGlyphCount() override { return mTotal; }
    CGlyph* ReadGlyph(int32_t index) override
    {
        ++reads;
        // Only a source of exactly three glyphs has the gap; with other counts each read succeeds.
        return mTotal == 3 && index == 1 ? nullptr : new CGlyph(uint16_t(1));
    }
    int32_t reads = 0;

private:
    int32_t mTotal;
};
} // namespace

TEST(FontImporter, UnreadableGlyphsCancelAndEmptySources)
{
    {
        CRecordingServices app;
        GappedImporter importer(3);
        std::unique_ptr<CBmpFont> font = importer.BuildFont(12);
        ASSERT_TRUE(font);
        EXPECT_EQ(2, font->GetGlyphCount());
        // Source glyph 1 maps to -1 and glyph 2 moves up to index 1, so the font has no hole. An
        // unreadable glyph is neither a cancel nor worth a message.
        EXPECT_EQ((std::vector<int32_t>{0, -1, 1}), importer.GlyphMap());
        EXPECT_FALSE(importer.IsCancelled());
        EXPECT_TRUE(app.messages.empty());
    }
    {
        CancellingServices app;
        app.cancelAt = 1;
        GappedImporter importer(100);
        std::unique_ptr<CBmpFont> font = importer.BuildFont(12);
        ASSERT_TRUE(font);
        EXPECT_EQ(1, font->GetGlyphCount());
        // The cancel at step 1 ends the loop after a single read. The partly built font is still
        // returned, so a caller has to ask IsCancelled to know that it is incomplete.
        EXPECT_EQ(1, importer.reads);
        EXPECT_TRUE(importer.IsCancelled());
    }
    {
        CRecordingServices app;
        GappedImporter importer(0);
        EXPECT_EQ(nullptr, importer.BuildFont(12));
        EXPECT_EQ(std::vector<std::string>{"No glyphs to import"}, app.messages);
    }
}

// Glyphs whose pictures would cost FreeType far more than outlines of their
// size may (each a tenth of a second or more) are drawn within that budget:
// the glyphs past it are left empty, and named at each size in one message.
TEST(KeroviaFontImporter, DrawsWithinWhatTheOutlinesMayCost)
{
    FakeKeroviaFonts served;
    FakeKeroviaFont font;
    font.strings[kKVStrFamilyName] = "Bars";
    font.numbers[kKVNumUnitsPerEm] = 1000;
    constexpr int32_t kGlyphs = 30;
    // The names bars0 to bars29 share a prefix, so the message can be checked without knowing
    // which glyph is the first past the budget.
    for (int32_t i = 0; i < kGlyphs; ++i)
        font.glyphs.push_back(CrossingBarsGlyph("bars" + std::to_string(i)));
    served.fonts.push_back(std::move(font));
    FakeKeroviaEditor editor([&](const Bytes& r) { return served.Answer(r); });
    for (const int32_t depth : {1, 8})
    {
        SCOPED_TRACE(depth);
        CRecordingServices app;
        CKeroviaFontImporter importer(Choice(depth, false));
        std::unique_ptr<CBmpFont> built = ImportOne(importer, 12);
        ASSERT_TRUE(built);
        // Glyphs past the budget keep their place in the font and lack just the bitmap, so the
        // indices stay those of the source.
        ASSERT_EQ(kGlyphs, built->GetGlyphCount());
        int32_t drawn = 0;
        for (int32_t i = 0; i < kGlyphs; ++i)
            drawn += built->GetGlyph(i)->HasBitmap() ? 1 : 0;
        EXPECT_LT(drawn, 4);
        // The text is asked of the importer itself and isn't looked for among the recorder's
        // messages.
        const std::string told = importer.DescribeOverworked();
        EXPECT_NE(told.find("These glyphs would cost more to draw than outlines of the font's size may"),
                  std::string::npos)
            << told;
        EXPECT_NE(told.find("and were left empty: bars"), std::string::npos) << told;
        EXPECT_NE(told.find(" at 12 pixels"), std::string::npos) << told;
    }
}
