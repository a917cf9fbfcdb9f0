// Nothing a writer leaves out of a font goes unsaid: every writer saves a
// font with each kind of glyph a format may not hold (ink left of the
// origin, ink beyond the advance, a mark of no width, a blank of no width,
// a character outside the file's character set), the file is read back,
// and each glyph lost or changed is counted, by its kind, in the save's one
// message, which claims nothing more.
#include <gtest/gtest.h>

#include <functional>
#include <regex>

#include "FormatsTestUtil.h"
#include "WinFontsTestSupport.h"
#include "formats/CAFPConverter.h"
#include "formats/CBDFConverter.h"
#include "formats/CFNTConverter.h"
#include "formats/CFontHandlerLink.h"
#include "formats/CFONConverter.h"
#include "formats/CKVTmplConverter.h"
#include "formats/CKVTmplNewConverter.h"
#include "formats/CNFNTPalmMultiConverter.h"
#include "formats/CPQBConverter.h"
#include "formats/CSFPConverter.h"
#include "formats/CTTFConverter.h"
#include "formats/SaveLosses.h"

using namespace winfonts;

namespace
{
enum EKind
{
    kKept,      // the format holds it
    kNotInSet,  // a character outside the file's character set
    kZeroWidth, // no advance
    kInkOutside // ink left of the origin or beyond the advance
};

struct SSample
{
    uint32_t unicode;
    int advance;
    std::vector<std::string> rows;
    int16_t x;
};

const SSample kSamples[] = {
    {0x41, 6, {".##..", "#..#.", "####.", "#..#."}, 0},  // kept everywhere
    {0x42, 5, {"###..", "#..#.", "###.."}, -2},          // ink left of the origin
    {0x43, 3, {".####.", "#.....", ".####."}, 0},        // ink beyond the advance
    {0x44, 0, {"##", "##"}, -3},                         // a mark of no width
    {0x45, 0, {}, 0},                                    // a blank of no width
    {0x416, 5, {"#.#.#", ".###.", "#.#.#"}, 0},          // not in Windows-1252
};

std::unique_ptr<CBmpFont> SampleLossFont()
{
    auto font = NewFont("Losses");
    for (const SSample& s : kSamples)
        AddGlyph(*font, s.unicode, s.advance, s.rows, s.x, 0);
    return font;
}

struct SCounts
{
    int notInSet = 0, zeroWidth = 0, clipped = 0;
    bool operator==(const SCounts&) const = default;
};

std::string Describe(const SCounts& c)
{
    return "not in set " + std::to_string(c.notInSet) + ", no width " + std::to_string(c.zeroWidth) +
           ", ink outside " + std::to_string(c.clipped);
}

// The counts the save's message gives.
SCounts Said(const std::string& log)
{
    SCounts c;
    auto sum = [&log](const char* pattern) {
        int total = 0;
        const std::regex re(pattern);
        for (auto it = std::sregex_iterator(log.begin(), log.end(), re); it != std::sregex_iterator(); ++it)
            total += std::stoi((*it)[1]);
        return total;
    };
    c.notInSet = sum(R"((\d+) glyphs? (?:is|are) not in )");
    c.zeroWidth = sum(R"((\d+) glyphs? (?:has|have) no width)");
    c.clipped = sum(R"((\d+) glyphs? (?:has|have) ink outside)");
    return c;
}

// What reading the file back shows lost: a glyph missing is counted by the
// kind it was made as, a glyph whose ink or advance changed as ink cut off.
SCounts Lost(const CBmpFont& saved, const CBmpFont& read, std::string& unexplained)
{
    SCounts c;
    for (const SSample& s : kSamples)
    {
        const GlyphIndexEx was = saved.FindByUnicode(static_cast<uint16_t>(s.unicode));
        const GlyphIndexEx now = read.FindByUnicode(static_cast<uint16_t>(s.unicode));
        const EKind kind = s.unicode == 0x416 ? kNotInSet : s.advance == 0 ? kZeroWidth : kKept;
        if (now.glyph < 0)
        {
            if (kind == kNotInSet)
                ++c.notInSet;
            else if (kind == kZeroWidth)
                ++c.zeroWidth;
            else
                unexplained += " U+" + std::to_string(s.unicode) + " missing";
        }
        else if (!(InkOf(*saved.GetGlyph(was.glyph)) == InkOf(*read.GetGlyph(now.glyph))))
            ++c.clipped;
    }
    return c;
}

struct SWriter
{
    const char* name;
    const char* extension;
    SCounts expected; // what the format cannot hold of the sample font
    // Saves, answering the converter's messages; false when the save failed.
    std::function<bool(const fs::path&, CBmpFont&, std::string&)> save;
    std::function<std::unique_ptr<CBmpFont>(const fs::path&)> read;
};

struct SLink : CFontHandlerLink
{
    SFontLocation location;
    CBmpFont* font = nullptr;
    SFontLocation& GetLocation() override { return location; }
    CBmpFont* GetLoadedFont() const override { return font; }
};

// A single-font format, saved as the font's window saves it.
template <class Converter>
SWriter SingleFontWriter(const char* name, const char* extension, SCounts expected)
{
    return {name, extension, expected,
            [](const fs::path& path, CBmpFont& font, std::string& log) {
                Converter converter;
                SLink link;
                link.location.Set(path, -1, -1, 0);
                link.font = &font;
                const bool ok = converter.ExportFile(link) == 0;
                log = converter.GetErrorLog() ? converter.GetErrorLog()->GetText() : std::string();
                return ok;
            },
            [](const fs::path& path) { return std::unique_ptr<CBmpFont>(Converter().ImportPath(path)); }};
}
} // namespace

TEST(SaveLosses, EveryWriterCountsWhatItLeavesOutInItsMessage)
{
    const fs::path dir = ScratchDir("save_losses");
    SetImportWarningsOption(true);
    const SWriter writers[] = {
        // A cell as wide as the advance: no glyph of no width, no ink outside.
        SingleFontWriter<CFNTConverter>("FNT", ".fnt", {1, 2, 2}),
        {"FON", ".fon", {1, 2, 2},
         [](const fs::path& path, CBmpFont& font, std::string& log) {
             CFONConverter converter;
             SFonMember member{"Losses", &font, &font.GetNaming(), &font.GetStyle(), false};
             const bool ok = converter.WriteFonts(path, "Losses", {member}) == 0;
             log = converter.GetErrorLog() ? converter.GetErrorLog()->GetText() : std::string();
             return ok;
         },
         [](const fs::path& path) {
             std::string name;
             std::vector<SFonFont> fonts;
             CFONConverter converter;
             if (converter.ReadFonts(path, name, fonts) != 0 || fonts.empty())
                 return std::unique_ptr<CBmpFont>();
             return std::move(fonts[0].font);
         }},
        // A glyph of no width stays, without its ink.
        {"Palm", ".pdb", {1, 0, 3},
         [](const fs::path& path, CBmpFont& font, std::string& log) {
             CNFNTPalmMultiConverter converter;
             const bool ok = converter.WriteFonts(path, "Losses", {&font}) == 0;
             log = converter.GetErrorLog() ? converter.GetErrorLog()->GetText() : std::string();
             return ok;
         },
         [](const fs::path& path) {
             std::string name;
             std::vector<SPalmFont> fonts;
             CNFNTPalmMultiConverter converter;
             if (converter.ReadFonts(path, name, fonts) != 0 || fonts.empty())
                 return std::unique_ptr<CBmpFont>();
             return std::move(fonts[0].font);
         }},
        SingleFontWriter<CSFPConverter>("HP soft font", ".sfp", {1, 0, 0}),
        SingleFontWriter<CBDFConverter>("BDF", ".bdf", {0, 0, 0}),
        SingleFontWriter<CPQBConverter>("native", ".pqb", {0, 0, 0}),
        SingleFontWriter<CAFPConverter>("AFP character set", ".afp", {0, 0, 0}),
        SingleFontWriter<CKVTmplNewConverter>("glyph template", ".dat", {0, 0, 0}),
        {"bitmap TrueType", ".ttf", {0, 0, 0},
         [](const fs::path& path, CBmpFont& font, std::string& log) {
             log.clear();
             return CTTFConverter::WriteFamilyFile(path, {&font}, nullptr, font.GetNaming(), font.GetStyle()) == 0;
         },
         [](const fs::path& path) {
             STTFamily family;
             if (CTTFConverter::ReadFamilyFile(path, family) != 0 || family.fonts.empty())
                 return std::unique_ptr<CBmpFont>();
             return std::move(family.fonts[0]);
         }},
    };
    for (const SWriter& w : writers)
    {
        SCOPED_TRACE(w.name);
        std::unique_ptr<CBmpFont> font = SampleLossFont();
        const fs::path path = dir / (std::string("losses") + w.extension);
        std::string log;
        ASSERT_TRUE(w.save(path, *font, log));
        std::unique_ptr<CBmpFont> back = w.read(path);
        ASSERT_TRUE(back);
        std::string unexplained;
        const SCounts lost = Lost(*font, *back, unexplained);
        EXPECT_EQ(unexplained, "");
        EXPECT_EQ(lost, w.expected) << Describe(lost);
        EXPECT_EQ(Said(log), lost) << "said: " << Describe(Said(log)) << "\nlost: " << Describe(lost) << "\n" << log;
        // One message for the whole save.
        EXPECT_LE(std::count(log.begin(), log.end(), '\n'), 1) << log;
    }
    fs::remove_all(dir);
}

TEST(SaveLosses, TheMessageCountsEachKindInWords)
{
    SSaveLosses one;
    one.notInSet = one.zeroWidth = one.clipped = 1;
    EXPECT_EQ(DescribeSaveLosses(one, "the Windows character set 0 (Western)"),
              "1 glyph is not in the Windows character set 0 (Western) and was left out. 1 glyph has no width, "
              "which the format cannot hold, and was left out. 1 glyph has ink outside its cell, which was cut off.");
    SSaveLosses many;
    many.zeroWidth = 16;
    many.clipped = 40;
    EXPECT_EQ(DescribeSaveLosses(many, "x"), "16 glyphs have no width, which the format cannot hold, and were left "
                                             "out. 40 glyphs have ink outside their cells, which was cut off.");
    EXPECT_EQ(DescribeSaveLosses(SSaveLosses(), "x"), "");
}

// The glyph templates draw each glyph into a cell of 24 by 24 pixels with
// the baseline on its bottom edge: a descender is cut off, a glyph without
// a Unicode value has no record; both are counted.
TEST(SaveLosses, GlyphTemplatesCountWhatTheirCellsCannotHold)
{
    const fs::path dir = ScratchDir("template_losses");
    auto font = NewFont("Templates");
    AddGlyph(*font, 0x41, 6, {".##..", "#..#.", "####."}, 0, 0);
    AddGlyph(*font, 0x67, 5, {".###", "#..#", ".###", "...#", "###."}, 0, -2);
    CGlyph* plain = AddGlyph(*font, 0x42, 5, {"###."}, 0, 0);
    plain->ClearUnicodes();
    CKVTmplConverter converter;
    ASSERT_EQ(converter.ExportFont(dir / "cells.dat", *font), 0) << converter.GetLastExportError();
    ASSERT_NE(converter.GetErrorLog(), nullptr);
    EXPECT_EQ(Said(converter.GetErrorLog()->GetText()), (SCounts{1, 0, 1})) << converter.GetErrorLog()->GetText();
    std::unique_ptr<CBmpFont> back(CKVTmplConverter().ImportPath(dir / "cells.dat"));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->GetGlyphCount(), 2);
    fs::remove_all(dir);
}
