// Smooth tracing of letters of the X core fonts 6x13, 9x15 and 10x20, read
// by the PCF reader, at the default tracer settings: the digitally convex
// rings of "O" and "o" trace into contours that turn one way only, and every
// traced letter rasterised again at its size gives its bitmap back.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>

#include "bmpfont/CBmpFont.h"
#include "bmpfont/CGlyph.h"
#include "formats/CPCFConverter.h"
#include "tests/common/BuiltInCodePages.h"
#include "tests/outline/bridge/TraceTestSupport.h"

using namespace tracetest;

namespace {

std::unique_ptr<CBmpFont> ReadXFont(const char* file)
{
    const std::filesystem::path path = std::filesystem::path("/usr/share/fonts/X11/misc") / file;
    EXPECT_TRUE(std::filesystem::exists(path)) << path << " (package xfonts-base)";
    CPCFConverter reader;
    std::unique_ptr<CBmpFont> font(reader.ImportPath(path));
    EXPECT_NE(font, nullptr) << path << ": " << reader.GetLastReadError();
    return font;
}

struct FontCase
{
    const char* file;
    int32_t ppm;
};
const FontCase kFonts[] = {{"6x13.pcf.gz", 13}, {"9x15.pcf.gz", 15}, {"10x20.pcf.gz", 20}};

} // namespace

// "O" and "o" of the X fonts are rings of one or two pixels whose outer
// boundary and hole are both digitally convex: every traced contour turns
// one way only, and the outline gives the bitmap back.
TEST(TraceConvex, RoundLettersOfThreeXFontsTurnOneWay)
{
    StBuiltInCodePages pages;
    for (const FontCase& f : kFonts) {
        std::unique_ptr<CBmpFont> font = ReadXFont(f.file);
        ASSERT_NE(font, nullptr);
        for (const char* name : {"O", "o"}) {
            SCOPED_TRACE(std::string(f.file) + " " + name);
            CGlyph* glyph = font->GetGlyphByName(name, true);
            ASSERT_NE(glyph, nullptr);
            CPixMap work;
            font->SetupPixMap(work);
            glyph->GetPixMap(work, false);
            Traced t;
            TraceAndRasterise(work, f.ppm, t);
            EXPECT_EQ(t.differing, 0) << t.picture;
            ASSERT_EQ(t.rings.size(), 2u) << Describe(t.outline);
            for (const Ring& r : t.rings) {
                const Turning turn = ReverseTurning(r);
                EXPECT_LE(turn.total, kMostReverseTurning)
                    << "turns back by up to " << turn.worst << " degrees\n"
                    << Describe(t.outline);
            }
            // The outer contour holds the hole: both are closed and the
            // outer one is the larger.
            EXPECT_GT(std::fabs(SignedArea(t.rings[0])), std::fabs(SignedArea(t.rings[1])));
        }
    }
}

// "a" is not convex, but its bowl is drawn like "O": traced at the
// default settings it gives its bitmap back in every font.
TEST(TraceConvex, LetterAGivesItsBitmapBack)
{
    StBuiltInCodePages pages;
    for (const FontCase& f : kFonts) {
        SCOPED_TRACE(f.file);
        std::unique_ptr<CBmpFont> font = ReadXFont(f.file);
        ASSERT_NE(font, nullptr);
        CGlyph* glyph = font->GetGlyphByName("a", true);
        ASSERT_NE(glyph, nullptr);
        CPixMap work;
        font->SetupPixMap(work);
        glyph->GetPixMap(work, false);
        Traced t;
        TraceAndRasterise(work, f.ppm, t);
        EXPECT_EQ(t.differing, 0) << t.picture;
        // The outer contour and the bowl's counter.
        EXPECT_EQ(t.rings.size(), 2u) << Describe(t.outline);
    }
}
