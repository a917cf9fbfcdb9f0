// The exports to the outline editor: the pixel primitive shapes, a pixel
// font from an X11 font rasterised again at its size, the ZNB bytes saved
// and sent, and the outline-font export's units, images and properties.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "bmpfont/CBmpFont.h"
#include "core/AppServices.h"
#include "bmpfont/CFontDimensions.h"
#include "bmpfont/CGlyph.h"
#include "bmpfont/CStyleInfo.h"
#include "fontdoc/ActionDialogs.h"
#include "fontdoc/CFontAction.h"
#include "fontdoc/CKVExportAction.h"
#include "fontdoc/CKVExportFFAction.h"
#include "fontdoc/KeroviaExport.h"
#include "fontdoc/PixelPrimitives.h"
#include "fontdoc/TraceFailure.h"
#include "formats/CBDFConverter.h"
#include "outline/bridge/COutlineContour.h"
#include "outline/bridge/CRasterizer.h"
#include "outline/bridge/KVLinkCommands.h"
#include "outline/engine/CONTOUR.h"
#include "outline/engine/GLYPH.h"
#include "outline/files/ZNBReader.h"
#include "outline/font/FONT.h"
#include "pixmap/CPixMap.h"
#include "sfnt/TTF_FILE.h"
#include "sfnt/headTABLE.h"
#include "tests/common/FakeKeroviaEditor.h"
#include "tests/fontdoc/FontDocTestSupport.h"
#include "tests/fontdoc/FontIndexTestSupport.h"
#include "tests/fontdoc/KeroviaExportFixture.h"

namespace fs = std::filesystem;
using namespace fontindex_test;
using Node::GetPoint;
using Node::Next;

namespace
{
using Points = std::vector<std::pair<int, int>>;

// The points of every node of a one-master contour, in order.
Points PointsOf(const CONTOUR& c)
{
    // A node is read as a head byte followed by its points: the low four bits of the first byte
    // are the number of points, so a node without points adds nothing to the result. The 1 given
    // to GetPoint and Next is the number of masters, and the last 0 picks the only one there is.
    // Contours with more masters must not be passed in, because the steps would then land in the
    // wrong places.
    Points out;
    const uint8_t* n = c.buffer;
    for (int32_t i = 0; i < c.count; ++i)
    {
        for (int32_t j = 0; j < (n[0] & 0x0F); ++j)
        {
            const SPOINT p = GetPoint(n, 1, j, 0);
            out.emplace_back(p.x, p.y);
        }
        // Nodes differ in length with their point count, so the next one is found by stepping and
        // can't be indexed. Next takes a pointer to mutable bytes, hence the cast.
        n = Next(const_cast<uint8_t*>(n), 1);
    }
    return out;
}

// A ZNB file's bytes read back into a font (null when damaged).
std::unique_ptr<FONT> ReadZNBFont(const std::vector<uint8_t>& bytes)
{
    TTF_FILE_RAM ram(static_cast<const void*>(bytes.data()), static_cast<int64_t>(bytes.size()));
    ZNBReader reader(&ram);
    FONT* font = nullptr;
    const int32_t ok = reader.ReadFont(font, nullptr, 0);
    // Ownership is taken before the result is looked at, so a font left half built by a failed
    // read is freed too.
    std::unique_ptr<FONT> owned(font);
    return ok == 1 ? std::move(owned) : nullptr;
}

std::vector<uint8_t> ReadFile(const fs::path& path)
{
    // A file that can't be opened gives an empty vector and no error, so callers first check that
    // a saved path was reported.
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

using OutlineExport = KeroviaExportTest;

// 6x13 of xfonts-base, through pcf2bdf and our BDF reader.
std::unique_ptr<CBmpFont> LoadFixedBdf(const fs::path& folder)
{
    const fs::path source = "/usr/share/fonts/X11/misc/6x13-ISO8859-1.pcf.gz";
    if (!fs::exists(source))
        return nullptr;
    const fs::path pcf = folder / "font.pcf", bdf = folder / "font.bdf";
    // The second command runs only when the first succeeded. Any failure ends in null, which the
    // tests turn into one message about the missing package or tools.
    if (std::system(("gzip -dc " + Quote(source) + " > " + Quote(pcf)).c_str()) != 0 ||
        std::system(("pcf2bdf -o " + Quote(bdf) + " " + Quote(pcf)).c_str()) != 0)
        return nullptr;
    CBDFConverter converter;
    return std::unique_ptr<CBmpFont>(converter.ImportPath(bdf));
}
} // namespace

// Each case draws the pixel at column 0, row 0 with a step of 100. An inset of 3 moves every side
// outwards, giving -3 to 103. The darkness case has a side of 128 * 100 / 255 = 50.2, so about
// 25.1 on either side of the centre at 50, rounded to 25 and 75. The bars are 10 units thick
// around the centre, 45 to 55. The order of the points is compared as well: the vertical bar runs
// round the opposite way to the others.
TEST(PixelPrimitives, SquaresFollowInsetAndDarkness)
{
    struct Case
    {
        int32_t kind, inset;
        double scale;
        Points expected;
    } cases[] = {
        {kPrimitiveSquares, 0, 100, {{0, 0}, {100, 0}, {100, 100}, {0, 100}}},
        {kPrimitiveSquares, 3, 100, {{-3, -3}, {103, -3}, {103, 103}, {-3, 103}}},
        // Darkness 128 of 255: half size 25.
        {kPrimitiveSquares, 0, 128 * 100 / 255.0, {{25, 25}, {75, 25}, {75, 75}, {25, 75}}},
        {kPrimitiveHorizontalLines, 0, 100, {{0, 45}, {100, 45}, {100, 55}, {0, 55}}},
        {kPrimitiveVerticalLines, 0, 100, {{45, 0}, {45, 100}, {55, 100}, {55, 0}}},
        {kPrimitiveSeparator, 0, 100, {}},
        {kPrimitiveLuminance, 0, 100, {}},
    };
    for (const Case& c : cases)
    {
        // A fresh contour for each case keeps the points of one shape out of the next comparison;
        // the last two kinds must leave it empty.
        CONTOUR contour(1);
        MakePixelPrimitive(c.kind, 0, 0, c.inset, c.scale, c.scale, 100, 0.0, 10.0, contour);
        EXPECT_EQ(c.expected, PointsOf(contour)) << c.kind << " " << c.inset << " " << c.scale;
    }
    // A circle: a move and four curves flagged as smooth.
    CONTOUR circle(1);
    // Column 1, row 2 at a step of 100 is the cell from (100, 200) to (200, 300). Its centre is
    // (150, 250), and the path starts at the leftmost point of the circle, (100, 250).
    MakePixelPrimitive(kPrimitiveCircles, 1, 2, 0, 100, 100, 100, 0.0, 0.0, circle);
    ASSERT_EQ(5, circle.count);
    EXPECT_EQ((std::pair<int, int>{100, 250}), PointsOf(circle)[0]);
    const uint8_t* second = Next(circle.buffer, 1);
    // The low nibble 3 is the point count of a cubic: two control points and the end point.
    EXPECT_EQ(0x23, second[0]);
    EXPECT_EQ(0x30, second[1]);
    // Odd steps centre the pixel on a half unit: R(R(-38.5) + 38.5) = R(-0.5) = -1.
    CONTOUR odd(1);
    // The far side follows the same rule with halves going down: 38.5 becomes 38, and 38 + 38.5 =
    // 76.5 becomes 76. Both edges move by one unit together, so the square keeps its full side of
    // 77.
    MakePixelPrimitive(kPrimitiveSquares, 0, 0, 0, 100, 100, 77, 0.0, 0.0, odd);
    EXPECT_EQ((Points{{-1, -1}, {76, -1}, {76, 76}, {-1, 76}}), PointsOf(odd));
}

TEST(PixelPrimitives, LuminanceShapesFollowCoverage)
{
    CONTOUR black(1);
    MakeLuminanceShape(0, 0, 0, 100, 3, 255, black);
    EXPECT_EQ((Points{{0, 0}, {100, 0}, {100, 100}, {0, 100}}), PointsOf(black));
    CONTOUR light(1);
    MakeLuminanceShape(0, 0, 0, 100, 1, 100, light);
    EXPECT_EQ(3, light.count) << "a light pixel on a diagonal edge is a triangle";
    const uint8_t flat[3][3] = {};
    // A neighbourhood with no differences has no edge to follow, yet a definite direction still
    // comes back.
    EXPECT_EQ(2, EdgeDirection(flat));
}

TEST_F(OutlineExport, APixelFontOfSquaresRasterisesBackToTheBitmaps)
{
    std::unique_ptr<CBmpFont> font = LoadFixedBdf(scratch.path);
    ASSERT_NE(nullptr, font) << "xfonts-base, gzip or pcf2bdf missing";
    const int32_t size = font->GetDimensions().GetPixelSize(false);
    ASSERT_EQ(13, size);
    // The target size must be in place before the action runs, since the grid step comes from it:
    // 1000 units over 13 pixels is 76.9, rounded to 77. The advances below are whole multiples of
    // that step.
    PixelFontExportSettings().targetSize = size;
    CKVExportFFAction action(true, font.get(), 1);
    action.Run();
    FONT* outline = action.GetOutlineFont();
    ASSERT_NE(nullptr, outline);
    ASSERT_EQ(font->GetGlyphCount(), outline->GetGlyphCount());
    EXPECT_EQ(77, action.GetStep());
    EXPECT_EQ("<grid_step=\"77\"/>", outline->notes[0]);
    EXPECT_EQ("", outline->info.notice);

    CBlackWhiteRasterizer mono;
    CPixMap work;
    // The pixmap is prepared once for the font's format and then pointed at one glyph after
    // another.
    font->SetupPixMap(work);
    int32_t compared = 0;
    for (int32_t i = 0; i < font->GetGlyphCount(); ++i)
    {
        CGlyph* glyph = font->GetGlyph(i);
        GLYPH* made = outline->GetGlyph(i);
        ASSERT_NE(nullptr, made);
        EXPECT_EQ(glyph->GetAdvance() * 77, made->advances[0].x) << i;
        COutlineContour contour;
        // The outline goes through the bridge contour at 1000 units per em and is drawn at the
        // original 13 pixels, so each square of 77 units should cover one pixel again.
        contour.SetFromCONTOUR(made, 1000.0);
        std::unique_ptr<CPixMap> back(contour.Render(size, size, 0, &mono, true, 0));
        glyph->GetPixMap(work, false);
        const PixRect g = work.Bounds();
        // The comparison covers the union of both rectangles. Looking only at the glyph's own box
        // would miss ink that the rasteriser put outside it. A null result, as a blank glyph may
        // give, leaves the glyph's box alone.
        PixRect all = g;
        if (back)
        {
            const PixRect b = back->Bounds();
            all = PixRect{std::min(g.left, b.left), std::min(g.top, b.top), std::max(g.right, b.right),
                          std::max(g.bottom, b.bottom)};
        }
        // Points outside a pixmap count as blank, which lets the loop walk the union without
        // reading past either bitmap.
        auto inkOf = [](const CPixMap* p, int32_t x, int32_t y) {
            if (!p || p->IsEmpty() || !p->ContainsPoint(x, y))
                return 0u;
            return p->GetPixel(x, y);
        };
        for (int32_t y = all.top; y < all.bottom; ++y)
            for (int32_t x = all.left; x < all.right; ++x)
                ASSERT_EQ(glyph->HasBitmap() ? inkOf(&work, x, y) : 0u, inkOf(back.get(), x, y))
                    << "glyph " << i << " pixel " << x << "," << y;
        // GetPixMap left the pixmap on the glyph's own bytes, so it is detached before it moves on
        // to the next glyph.
        work.SetData(nullptr, 0, 0, 0, 0, 0, false);
        ++compared;
    }
    // Guards against a loop that passes because the font held few or no glyphs.
    EXPECT_GT(compared, 190);
}

TEST_F(OutlineExport, TheZnbSavedEqualsTheBlockSent)
{
    std::unique_ptr<CBmpFont> font = LoadFixedBdf(scratch.path);
    ASSERT_NE(nullptr, font) << "xfonts-base, gzip or pcf2bdf missing";
    // The slash can't stand in a file name, and the proposed name below shows it dropped while the
    // rest of the face name stays.
    font->GetStyle().FACE_NAME = "Fixed/Semi";

    // With 1 the action writes a file; with 0, further down, the same font goes over the link. The
    // two results are then compared.
    saveZNB = 1;
    CKVExportFFAction saved(true, font.get(), 1);
    saved.Run();
    ASSERT_FALSE(saved.GetSavedPath().empty());
    ASSERT_EQ(1u, proposedNames.size());
    EXPECT_EQ("FixedSemi 8.znb", proposedNames[0]);
    const std::vector<uint8_t> file = ReadFile(saved.GetSavedPath());
    EXPECT_EQ(saved.GetBytes(), file);

    // Declared before the editor because the handler fills it by reference, so it must outlive the
    // editor.
    std::vector<uint8_t> block;
    FakeKeroviaEditor editor([&](const std::vector<uint8_t>& request) {
        if (FakeKeroviaEditor::CodeOf(request) == 29)
        {
            // The request is read strictly in order: its code, three values this test doesn't
            // need, the length of the block, then the block itself. Leaving out one of the reads
            // would take the wrong number as the length.
            KVReply r(request);
            r.Int32();
            r.Int32();
            r.Int32();
            r.Int32();
            block.resize(static_cast<size_t>(r.Int32()));
            r.Bytes(block.data(), block.size());
            return FakeKeroviaEditor::Ok([](KVRequest& out) {
                out.Int16(0);
                out.Int32(0);
            });
        }
        if (FakeKeroviaEditor::CodeOf(request) == 8)
            return FakeKeroviaEditor::Ok([](KVRequest& out) { out.Int32(0); });
        return FakeKeroviaEditor::Ok();
    });
    saveZNB = 0;
    CKVExportFFAction sent(true, font.get(), 1);
    sent.Run();
    EXPECT_EQ(0, sent.GetLinkResult());
    // The one name is left from the first export; a second would mean that the dialog had opened
    // again.
    EXPECT_EQ(1u, proposedNames.size()) << "no file dialog when the link works";
    // The sizes must agree before the loop, which indexes both vectors with one counter. Comparing
    // byte by byte then names the first position that differs.
    ASSERT_EQ(file.size(), block.size());
    for (size_t i = 0; i < file.size(); ++i)
        ASSERT_EQ(file[i], block[i]) << "first difference at byte " << i;

    // The file reads back as a font of the same glyphs.
    std::unique_ptr<FONT> back = ReadZNBFont(file);
    ASSERT_NE(nullptr, back);
    EXPECT_EQ(font->GetGlyphCount(), back->GetGlyphCount());
}

TEST_F(OutlineExport, GlyphsTooRichInPixelsAreRefused)
{
    // A 28 x 27 glyph of 756 inked pixels.
    auto font = BuildFont({SGlyphSpec("big", {0x41}, 30, 28, 27, 0, 0)});
    CPixMap work;
    font->SetupPixMap(work);
    CGlyph* glyph = font->GetGlyph(0);
    // Pixels set through the pixmap land in the glyph itself, so this fills the bitmap that the
    // export will read.
    glyph->GetPixMap(work, false);
    for (int32_t y = work.Bounds().top; y < work.Bounds().bottom; ++y)
        for (int32_t x = work.Bounds().left; x < work.Bounds().right; ++x)
            work.SetPixel(x, y, 1);
    work.SetData(nullptr, 0, 0, 0, 0, 0, false);
    CKVExportFFAction action(true, font.get(), 1);
    action.Run();
    // Refusal comes before the file dialog: no path is saved and no name was even proposed.
    EXPECT_TRUE(action.GetSavedPath().empty());
    EXPECT_TRUE(proposedNames.empty());
}

TEST_F(OutlineExport, OutlineFontUnitsImagesAndProperties)
{
    auto font = BuildFont({SGlyphSpec("A", {0x41}, 7, 5, 4, 1, 0), SGlyphSpec("space", {0x20}, 7, 0, 0, 0, 0)});
    // At 16 pixels per em one pixel is 1000 / 16 = 62.5 units, which is behind the numbers checked
    // below.
    font->GetDimensions().SetPixelSize(16, 0);
    font->GetDimensions().FONT_ASCENT = 13;
    font->GetDimensions().FONT_DESCENT = 3;
    font->GetNaming().FAMILY_NAME = "Quire";
    font->GetStyle().WEIGHT_NAME = "Bold";
    CPixMap work;
    font->SetupPixMap(work);
    font->GetGlyph(0)->GetPixMap(work, false);
    // One inked pixel in the top left corner shows which way round the image is sent: it must turn
    // up at (0, 0).
    work.SetPixel(work.Bounds().left, work.Bounds().top, 1);
    work.SetData(nullptr, 0, 0, 0, 0, 0, false);

    std::vector<std::vector<uint8_t>> properties;
    FakeKeroviaEditor editor([&](const std::vector<uint8_t>& request) {
        switch (FakeKeroviaEditor::CodeOf(request))
        {
        case 8: return FakeKeroviaEditor::Ok([](KVRequest& r) { r.Int32(0); });
        // The 4 is the number of the new font. The action has to carry it in the later property
        // requests, and the loop over the requests looks for it.
        case 12: return FakeKeroviaEditor::Ok([](KVRequest& r) { r.Int32(4); });
        case 3:
            return FakeKeroviaEditor::Ok([](KVRequest& r) { r.Int32(0); });
        default: return FakeKeroviaEditor::Ok();
        }
    });
    saveZNB = 0;
    traceMode = 2; // existing outlines only: none here
    CKVExportAction action(true, font.get(), nullptr, &traceMode);
    action.Run();
    EXPECT_EQ(0, action.GetLinkResult());
    ASSERT_EQ(2, action.GetGlyphCount());
    KVLinkGlyph* a = (*action.GetGlyphList()->items)[0];
    EXPECT_EQ(0, a->glyph->count) << "no outline was kept";
    // The glyph starts 1 pixel from the origin and is 5 wide: 62.5 goes down to 62, and 6 * 62.5
    // is 375. The advance of 7 pixels is 437.5, which goes down to 437.
    EXPECT_EQ(62, a->glyph->imageBox.xMin);
    EXPECT_EQ(375, a->glyph->imageBox.xMax);
    EXPECT_EQ(437, a->glyph->advances[0].x);
    EXPECT_EQ(5, a->glyph->image.width);
    EXPECT_EQ(1, a->glyph->image.GetPixel(0, 0));
    EXPECT_EQ(0x41, a->glyph->GetUnicode(0));
    KVLinkGlyph* space = (*action.GetGlyphList()->items)[1];
    EXPECT_TRUE(space->glyph->image.IsEmpty());
    EXPECT_EQ(0x20, space->glyph->GetUnicode(0));

    // A new font (the target dialog, which lists the editor's fonts, is not
    // wired here), its properties, the glyphs, the end.
    std::vector<int32_t> codes;
    bool ascent = false;
    for (const auto& request : editor.Requests())
    {
        codes.push_back(FakeKeroviaEditor::CodeOf(request));
        KVReply r(request);
        // Each read moves on by one value, so the order of the three tests is the order of the
        // fields: code, font, property. A request that fails one test is read no further, and the
        // next one gets a new reader.
        if (r.Int32() == 16 && r.Int32() == 4 && r.Int32() == kKVNumAscender)
        {
            r.Int32();
            EXPECT_EQ(812, r.Int32()) << "13 pixels of 62.5 units, halves down";
            ascent = true;
        }
    }
    EXPECT_TRUE(ascent);
    // Needed before the look at the second code from the end, whose index would wrap round on a
    // shorter list.
    ASSERT_GE(codes.size(), 3u);
    EXPECT_EQ(12, codes.front()) << "a new font";
    EXPECT_EQ(3, codes[codes.size() - 2]);
    EXPECT_EQ(11, codes.back());
}

TEST_F(OutlineExport, ASavedOutlineFontReadsBack)
{
    auto font = BuildFont({SGlyphSpec("A", {0x41}, 7, 5, 4, 1, 0), SGlyphSpec("B", {0x42}, 7, 5, 4, 1, 0)});
    font->GetDimensions().SetPixelSize(16, 0);
    font->GetStyle().WEIGHT_NAME = "Bold";
    // The slant is given only through the additional style name, so the italic bit below shows
    // that this field is searched too.
    font->GetStyle().ADD_STYLE_NAME = "Italic";
    CKVExportAction action(true, font.get(), nullptr, &traceMode);
    action.Run();
    ASSERT_FALSE(action.GetSavedPath().empty());
    ASSERT_EQ(1u, proposedNames.size());
    EXPECT_EQ("Untitled.znb", proposedNames[0]);
    const std::vector<uint8_t> file = ReadFile(action.GetSavedPath());
    std::unique_ptr<FONT> back = ReadZNBFont(file);
    ASSERT_NE(nullptr, back);
    ASSERT_EQ(2, back->GetGlyphCount());
    EXPECT_STREQ("A", back->GetGlyph(0)->name);
    EXPECT_EQ(437, back->GetGlyph(0)->advances[0].x);
    EXPECT_EQ(700, back->info.weightClass);
    // 0x21 is 0x20 for bold plus 0x01 for italic, the same bits as in the fsSelection field of an
    // OS/2 table.
    EXPECT_EQ(0x21, back->info.styleFlags) << "bold and italic";
}

// A glyph without an outline goes out traced into smooth curves: a round
// dot of pixels becomes one contour of cubic curves around it.
TEST_F(OutlineExport, MissingOutlinesAreTracedSmoothly)
{
    auto font = BuildFont({SGlyphSpec("o", {0x6F}, 14, 12, 12, 1, 0)});
    font->GetDimensions().SetPixelSize(16, 0);
    CPixMap work;
    font->SetupPixMap(work);
    font->GetGlyph(0)->GetPixMap(work, false);
    const PixRect b = work.Bounds();
    // The middle is at 5.5, between two pixels. Column 0 is at least 30.25 from it, squared, and
    // stays blank; column 1 gives 20.25 + 0.25 in the middle rows and is inked. The dot is thus
    // ten pixels wide and high, in columns 1 to 10 of the bitmap, and the bearing of 1 moves it to
    // columns 2 to 11.
    for (int32_t y = 0; y < 12; ++y)
        for (int32_t x = 0; x < 12; ++x)
            work.SetPixel(b.left + x, b.top + y, (x - 5.5) * (x - 5.5) + (y - 5.5) * (y - 5.5) < 30 ? 1 : 0);
    work.SetData(nullptr, 0, 0, 0, 0, 0, false);
    // Mode 0 traces the glyphs that have no outline, which is the case for this one.
    traceMode = 0;
    CKVExportAction action(true, font.get(), nullptr, &traceMode);
    action.Run();
    ASSERT_FALSE(action.GetSavedPath().empty());
    std::unique_ptr<FONT> back = ReadZNBFont(ReadFile(action.GetSavedPath()));
    ASSERT_NE(nullptr, back);
    const GLYPH* o = back->GetGlyph(0);
    EXPECT_EQ(1, o->CountContours());
    EXPECT_TRUE(o->HasCubic());
    // The dot's ink spans columns 2 to 11 and ten rows at 16 pixels per em:
    // about 125 to 750 units across, 625 high.
    const SRECT r = o->GetBounds(0);
    // The limits are loose because a fitted curve need not pass exactly through the pixel edges.
    EXPECT_NEAR(r.xMin, 125, 20);
    EXPECT_NEAR(r.xMax, 750, 20);
    EXPECT_NEAR(r.yMax - r.yMin, 625, 40);
}

namespace
{
// Message boxes answered with one answer, their texts kept.
struct AnsweringServices : IAppServices
{
    // The object installs itself for its lifetime and keeps the services it displaced, which the
    // destructor puts back. Several of them must therefore be destroyed in reverse order, as
    // locals are.
    explicit AnsweringServices(int a) : answer(a), previous(SetAppServices(this)) {}
    ~AnsweringServices() override { SetAppServices(previous); }
    int ShowMessageBox(int, const std::string& text, int, int style) override
    {
        messages.push_back(text);
        styles.push_back(style);
        return answer;
    }
    intptr_t SendProgressMessage(int, intptr_t) override { return 0; }
    // Cancel is a fixed answer here, independent of the one given to message boxes.
    int RunSaveCloseDialog(int, const std::string&) override { return kIdCancel; }
    int answer;
    IAppServices* previous;
    std::vector<std::string> messages;
    std::vector<int> styles;
};
} // namespace

// Without an editor both exports say why and offer the ZNB file instead;
// declined, nothing is written.
TEST_F(OutlineExport, ALinkThatIsDownIsReportedAndWritesNothingWhenDeclined)
{
    // Nothing listens at this path, so opening the link fails at once with kKVNoServer.
    KVSetServerPath(scratch.path / "nobody");
    saveZNB = 0;
    AnsweringServices services(kIdCancel); // "No" of the program's message box
    auto font = BuildFont({SGlyphSpec("A", {0x41})});
    CKVExportAction outline(true, font.get(), nullptr, &traceMode);
    outline.Run();
    EXPECT_EQ(kKVNoServer, outline.GetLinkResult());
    CKVExportFFAction pixels(true, font.get(), 1);
    pixels.Run();
    EXPECT_EQ(kKVNoServer, pixels.GetLinkResult());
    EXPECT_TRUE(proposedNames.empty());
    // One message for each of the two exports: the reason and the offer come together in a single
    // box.
    ASSERT_EQ(2u, services.messages.size());
    for (size_t i = 0; i < 2; ++i)
    {
        EXPECT_NE(std::string::npos, services.messages[i].find(KVLinkErrorText(kKVNoServer)));
        EXPECT_NE(std::string::npos, services.messages[i].find(kTextOfferZnb));
        // The low four bits of a message box style choose the buttons; other bits, such as the
        // icon, are masked off.
        EXPECT_EQ(kMbYesNo, services.styles[i] & 0x0F);
    }
    // The path is a setting of the whole program and not of this test, so it is taken out again.
    KVSetServerPath({});
}

// Accepted, Export > Outline Font writes the ZNB file, and the outline
// library's reader gives back the same glyphs: names, advances, Unicode
// values and outlines.
TEST_F(OutlineExport, WithoutAnEditorTheZnbFileIsWrittenWhenAccepted)
{
    KVSetServerPath(scratch.path / "nobody");
    saveZNB = 0;
    traceMode = 0;
    AnsweringServices services(kIdOk); // "Yes" of the program's message box
    auto font = BuildFont({SGlyphSpec("A", {0x41}, 7, 5, 4, 1, 0), SGlyphSpec("B", {0x42}, 8, 6, 5, 0, 0),
                           SGlyphSpec("space", {0x20}, 4, 0, 0, 0, 0)});
    font->GetDimensions().SetPixelSize(16, 0);
    CPixMap work;
    font->SetupPixMap(work);
    // The space is left out: it has no pixels to set and must come back without an outline.
    for (int32_t g = 0; g < 2; ++g)
    {
        font->GetGlyph(g)->GetPixMap(work, false);
        const PixRect b = work.Bounds();
        for (int32_t y = b.top; y < b.bottom; ++y)
            for (int32_t x = b.left; x < b.right; ++x)
                work.SetPixel(x, y, (x + y) % 3 != 0 ? 1 : 0);
        work.SetData(nullptr, 0, 0, 0, 0, 0, false);
    }
    CKVExportAction outline(true, font.get(), nullptr, &traceMode);
    outline.Run();
    EXPECT_EQ(kKVNoServer, outline.GetLinkResult());
    ASSERT_FALSE(outline.GetSavedPath().empty());
    ASSERT_EQ(1u, proposedNames.size());
    std::unique_ptr<FONT> back = ReadZNBFont(ReadFile(outline.GetSavedPath()));
    ASSERT_NE(nullptr, back);
    ASSERT_EQ(3, back->GetGlyphCount());
    // The advances 7, 8 and 4 at 62.5 units a pixel: 437.5 goes down to 437, the others are
    // exactly 500 and 250.
    const int32_t advances[3] = {437, 500, 250};
    for (int32_t i = 0; i < 3; ++i)
    {
        const GLYPH* g = back->GetGlyph(i);
        EXPECT_STREQ(font->GetGlyph(i)->GetName().c_str(), g->name) << i;
        EXPECT_EQ(advances[i], g->advances[0].x) << i;
        // Stops the test before the first Unicode value is read from a glyph that has none.
        ASSERT_GE(g->GetUnicodeCount(), 1) << i;
        EXPECT_EQ(static_cast<int32_t>(font->GetGlyph(i)->GetUnicodeAt(0)), g->GetUnicode(0)) << i;
        EXPECT_EQ(i < 2, g->count > 0) << "traced outlines for the inked glyphs: " << i;
    }
    // The pixel-font export writes its file the same way.
    CKVExportFFAction pixels(true, font.get(), 1);
    pixels.Run();
    ASSERT_FALSE(pixels.GetSavedPath().empty());
    std::unique_ptr<FONT> pixelsBack = ReadZNBFont(ReadFile(pixels.GetSavedPath()));
    ASSERT_NE(nullptr, pixelsBack);
    EXPECT_EQ(3, pixelsBack->GetGlyphCount());
    KVSetServerPath({});
}

// "Always trace" with a glyph past the tracer's limit: the user hears it
// once, and that glyph goes out with the outline it keeps; the others are
// traced.
TEST_F(OutlineExport, AGlyphPastTheTracersLimitGoesWithItsOwnOutlineAndIsReportedOnce)
{
    // One pixel more than the tracer takes. The glyph is a single row high, so its width alone
    // puts it over the limit.
    const uint16_t wide = uint16_t(kMaxSmoothTraceExtent + 1);
    auto font = BuildFont({SGlyphSpec("A", {0x41}, 7, 5, 4, 1, 0), SGlyphSpec("W", {0x57}, 8, wide, 1, 0, 0)});
    font->GetDimensions().SetPixelSize(16, 0);
    CPixMap work;
    font->SetupPixMap(work);
    for (int32_t g = 0; g < 2; ++g)
    {
        font->GetGlyph(g)->GetPixMap(work, false);
        const PixRect b = work.Bounds();
        for (int32_t y = b.top; y < b.bottom; ++y)
            for (int32_t x = b.left; x < b.right; ++x)
                work.SetPixel(x, y, (x + y) % 3 != 0 ? 1 : 0);
        work.SetData(nullptr, 0, 0, 0, 0, 0, false);
    }
    auto* kept = new COutlineContour(1000.0);
    const SIntPoint a{0, 0}, b{500, 0}, c{0, 500};
    kept->AddSegment(kOutlineMove, &a);
    kept->AddSegment(kOutlineLine, &b);
    kept->AddSegment(kOutlineLine, &c);
    // The glyph takes over the contour, which is why the test never deletes it. The pointer stays
    // usable as long as the glyph keeps this outline.
    font->GetGlyph(1)->SetOutline(kept);
    CONTOUR expected(1);
    // Converted at the contour's own 1000 units per em, so the coordinates are not scaled and can
    // be compared directly with what the file gives back.
    kept->ToCONTOUR(&expected, 1000.0, true);
    // Mode 1 traces even glyphs that have an outline; otherwise W would keep its own without the
    // tracer being tried.
    traceMode = 1;
    AnsweringServices services(kIdOk);
    CKVExportAction action(true, font.get(), nullptr, &traceMode);
    action.Run();
    EXPECT_EQ(1, action.GetTraceFailures());
    ASSERT_EQ(1u, services.messages.size());
    EXPECT_EQ(TraceFailureText(), services.messages[0]);
    ASSERT_FALSE(action.GetSavedPath().empty());
    std::unique_ptr<FONT> back = ReadZNBFont(ReadFile(action.GetSavedPath()));
    ASSERT_NE(nullptr, back);
    ASSERT_EQ(2, back->GetGlyphCount());
    EXPECT_GT(back->GetGlyph(0)->count, 0) << "A is traced";
    // A glyph read back is itself a contour, so its points can be listed by the same helper.
    EXPECT_EQ(PointsOf(expected), PointsOf(*back->GetGlyph(1))) << "W goes with the outline it keeps";
}

// A preset target: the link opens with its value, no target dialog, no new
// font and no properties; the glyphs replace the target's, and are put when
// the editor cannot replace glyphs.
TEST_F(OutlineExport, APresetTargetReplacesGlyphsOrPutsThem)
{
    auto font = BuildFont({SGlyphSpec("A", {0x41}, 7, 5, 4, 1, 0)});
    // Both kinds of editor are played in turn. The editor is created inside the loop, so its list
    // of requests starts empty on each pass.
    for (const uint8_t canReplace : {uint8_t(1), uint8_t(0)})
    {
        FakeKeroviaEditor editor([&](const std::vector<uint8_t>& request) {
            switch (FakeKeroviaEditor::CodeOf(request))
            {
            case 26: return FakeKeroviaEditor::Ok([&](KVRequest& r) { r.Byte(canReplace); });
            case 25:
                return FakeKeroviaEditor::Ok([](KVRequest& r) {
                    r.Int32(1);
                    r.Int32(9);
                });
            case 3: return FakeKeroviaEditor::Ok([](KVRequest& r) { r.Int32(0); });
            default: return FakeKeroviaEditor::Ok();
            }
        });
        saveZNB = 0;
        traceMode = 0;
        // Three different numbers, so that a mix-up of the fields would show in the checks of the
        // request.
        SKVPresetTarget preset;
        preset.fontIndex = 5;
        preset.linkValue = 3;
        preset.replaceTarget = 7;
        CKVExportAction action(true, font.get(), preset, nullptr, &traceMode);
        action.Run();
        EXPECT_EQ(0, action.GetLinkResult());
        EXPECT_EQ(7, action.GetTarget());
        std::vector<int32_t> codes;
        for (const auto& request : editor.Requests())
            codes.push_back(FakeKeroviaEditor::CodeOf(request));
        // Code 26 asks whether glyphs can be replaced. A yes leads to 25, a no to 3, the request
        // that also sends glyphs to a new font, and 11 ends both. The absence of 12 shows that no
        // font was created.
        const std::vector<int32_t> expected =
            canReplace ? std::vector<int32_t>{26, 25, 11} : std::vector<int32_t>{26, 3, 11};
        EXPECT_EQ(expected, codes) << int(canReplace);
        // Finds a request only on the pass where the editor can replace; on the other the list
        // above has already ruled one out.
        for (const auto& request : editor.Requests())
            if (FakeKeroviaEditor::CodeOf(request) == 25)
            {
                KVReply r(request);
                // Skips the code, after which the font and the target follow.
                r.Int32();
                EXPECT_EQ(5, r.Int32()) << "the preset font";
                EXPECT_EQ(7, r.Int32()) << "the preset target";
            }
        EXPECT_TRUE(proposedNames.empty());
    }
}
