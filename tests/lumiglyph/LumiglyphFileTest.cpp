// Lumiglyph files of 32-bit fonts: write, read and write again byte for
// byte; xmllint and pngcheck on what is written; hostile documents refused.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "bmpfont/CBmpFont.h"
#include "bmpfont/CFontDimensions.h"
#include "bmpfont/CGlyph.h"
#include "lumiglyph/LgMime.h"
#include "lumiglyph/LgPng.h"
#include "lumiglyph/LumiglyphFile.h"
#include "pixmap/CPixMap.h"
#include "tests/common/RunCommand.h"

namespace {

// A glyph of w x h 32-bit pixels whose colour and opacity vary by position.
CGlyph* ColourGlyph(CBmpFont& font, const char* name, uint32_t code, int16_t x, int16_t y, int w, int h, int advance,
                    uint32_t seed)
{
    CPixMap pix;
    // Rows count downwards, so y is the height of the bottom edge above row 0. With y = -2 and h =
    // 7 the rectangle runs from -5 to 2, and two rows hang below.
    pix.Init(PixRect{x, -(y + h), x + w, -y}, 32, 0, nullptr, nullptr, false);
    for (int r = 0; r < h; ++r)
        for (int c = 0; c < w; ++c) {
            // The border is opaque, so trimming clear edges would not change the size. Inside,
            // alpha lies between 40 and 239, so no pixel is fully transparent and its colour
            // matters in the comparison.
            const uint32_t a = (r == 0 || c == 0 || r == h - 1 || c == w - 1) ? 255u : 40u + (seed * 7 + r * 13 + c * 29) % 200u;
            pix.SetPixel(x + c, -(y + h) + r,
                         RGBAColor::Make(a, (seed * 31 + r * 17) & 255, (c * 41 + seed) & 255, (r * c * 3) & 255));
        }
    // Nothing here deletes the glyph; the caller passes it on to the font.
    auto* g = new CGlyph(static_cast<uint16_t>(32));
    g->SetBitmap(pix);
    g->SetName(name);
    // A code of 0 means that no Unicode value is added.
    if (code)
        g->AddUnicode(code);
    g->SetAdvance(font, advance);
    return g;
}

std::unique_ptr<CBmpFont> LayeredFont(int16_t ppm)
{
    auto font = std::make_unique<CBmpFont>();
    font->SetDepth(32);
    font->SetDefaultColorTable();
    font->GetDimensions().SetResolution(72, 72);
    font->GetDimensions().SetPixelSize(ppm, 0);
    // The two parts add up to the size: 9 and 3 at 12 pixels, 18 and 6 at 24.
    font->GetDimensions().FONT_ASCENT = ppm * 3 / 4;
    font->GetDimensions().FONT_DESCENT = ppm / 4;
    // Glyphs are designed for 12 pixels and scaled by a whole factor: A is 7 x 9 at 12 and 14 x 18
    // at 24. A size below 12 would make the factor 0 and the glyphs empty.
    const int s = ppm / 12;
    font->AppendGlyph(ColourGlyph(*font, "A", 'A', 0, 0, 7 * s, 9 * s, 8 * s, 1));
    font->AppendGlyph(ColourGlyph(*font, "V", 'V', 1, -1, 6 * s, 10 * s, 8 * s, 2));
    font->AppendGlyph(ColourGlyph(*font, "uni00E9", 0xE9, 0, -2, 5 * s, 7 * s, 6 * s, 3));
    font->AppendGlyph(ColourGlyph(*font, "Omega", 0x3A9, 0, 0, 8 * s, 9 * s, 9 * s, 4));
    // The space has an advance and no bitmap, which covers the glyph that gets no picture.
    auto* space = new CGlyph(static_cast<uint16_t>(32));
    space->SetName("space");
    space->AddUnicode(' ');
    space->SetAdvance(*font, 4 * s);
    font->AppendGlyph(space);
    // The indices follow the order of the AppendGlyph calls: 0 is A, 1 is V, 2 is uni00E9 and 3 is
    // Omega. A pair and its reverse have different values, so a mix-up of left and right would
    // show.
    font->GetGlyphs().SetKerning(0, 1, -2 * s);
    font->GetGlyphs().SetKerning(1, 0, -s);
    font->GetGlyphs().SetKerning(3, 2, s);
    return font;
}

SLumiglyphHeader Header()
{
    SLumiglyphHeader h;
    h.family = "Layered Sans";
    h.fullName = "Layered Sans Caf\xE9";  // a character above 127 in the ANSI code page
    h.version = "Version 2.5";
    h.verHi = 2, h.verLo = 5, h.stage = 3, h.stageNumber = 7;
    // The angle brackets and the ampersand have to be escaped in the XML and come back as they
    // were.
    h.copyright = "(c) 2026 <Layers & Co>";
    h.codePage = "MS Windows 1250 Eastern European";
    h.style = "Regular";
    return h;
}

std::filesystem::path TempFile(const std::string& name, const std::vector<uint8_t>& bytes)
{
    const auto p = std::filesystem::temp_directory_path() / ("pm_lmg_" + std::to_string(::getpid()) + "_" + name);
    // The temporary stream is closed at the end of the statement, so a program started afterwards
    // sees the complete file.
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return p;
}

TEST(LumiglyphFile, LayeredFontWithKerningSurvivesWriteReadWriteByteForByte)
{
    auto small = LayeredFont(12);
    auto large = LayeredFont(24);
    const std::vector<uint8_t> first = WriteLumiglyph({small.get(), large.get()}, Header());
    ASSERT_TRUE(LooksLikeLumiglyph(first.data(), first.size()));

    SLumiglyphHeader h;
    std::vector<std::unique_ptr<CBmpFont>> fonts;
    std::string error;
    ASSERT_TRUE(ReadLumiglyph(first.data(), first.size(), h, fonts, error)) << error;
    ASSERT_EQ(fonts.size(), 2u);
    EXPECT_EQ(h.fullName, Header().fullName);
    EXPECT_EQ(h.copyright, Header().copyright);
    EXPECT_EQ(h.stage, 3);
    EXPECT_EQ(h.stageNumber, 7);
    EXPECT_EQ(fonts[0]->GetNaming().GetCodePageName(), Header().codePage);
    // Sizes come back in ascending order, which is also the order they were written in, so font k
    // belongs to original k.
    for (size_t k = 0; k < 2; ++k) {
        const CBmpFont& original = k == 0 ? *small : *large;
        const CBmpFont& read = *fonts[k];
        EXPECT_EQ(read.GetDepth(), 32);
        EXPECT_EQ(read.GetDimensions().GetPixelSize(false), original.GetDimensions().GetPixelSize(false));
        ASSERT_EQ(read.GetGlyphCount(), original.GetGlyphCount());
        for (int32_t i = 0; i < read.GetGlyphCount(); ++i) {
            const CGlyph* a = original.GetGlyph(i);
            const CGlyph* b = read.GetGlyph(i);
            EXPECT_EQ(b->GetName(), a->GetName());
            EXPECT_EQ(b->GetFirstUnicode(), a->GetFirstUnicode());
            EXPECT_EQ(b->GetAdvance(), a->GetAdvance());
            // Fatal on a difference, because the comparison below reads this many bytes from both
            // bitmaps.
            ASSERT_EQ(b->GetBitmapSize(), a->GetBitmapSize()) << a->GetName();
            EXPECT_EQ(b->GetXOffset(), a->GetXOffset());
            EXPECT_EQ(b->GetYOffset(), a->GetYOffset());
            if (a->HasBitmap()) {
                EXPECT_EQ(0, std::memcmp(a->GetBitmap(), b->GetBitmap(), a->GetBitmapSize())) << a->GetName();
            }
        }
        EXPECT_EQ(read.GetKerning(0, 1), original.GetKerning(0, 1));
        EXPECT_EQ(read.GetKerning(1, 0), original.GetKerning(1, 0));
        EXPECT_EQ(read.GetKerning(3, 2), original.GetKerning(3, 2));
    }
    // The second write uses the header and fonts that were read, not the originals, so a value
    // lost in reading shows as a difference in the bytes.
    const std::vector<uint8_t> second = WriteLumiglyph({fonts[0].get(), fonts[1].get()}, h);
    EXPECT_EQ(std::string(first.begin(), first.end()), std::string(second.begin(), second.end()));
}

TEST(LumiglyphFile, WrittenFilesAreWellFormedAndTheirPicturesPassPngcheck)
{
    auto font = LayeredFont(24);
    const std::vector<uint8_t> bytes = WriteLumiglyph({font.get()}, Header());
    const auto path = TempFile("check.lmg", bytes);
    std::string out;
    // The exit status is 0 for a well-formed document. The error stream is joined to the output so
    // that a failure can print the reason.
    EXPECT_EQ(pmtest::RunCommand("xmllint --noout '" + path.string() + "' 2>&1", &out), 0) << out;
    // Every embedded picture, decoded from its MIME part.
    const std::string text(bytes.begin(), bytes.end());
    int pictures = 0;
    for (size_t at = text.find("Content-Type: image/png"); at != std::string::npos;
         at = text.find("Content-Type: image/png", at + 1)) {
        // The part runs from its first header line to the closing tag; DecodeMimeText takes the
        // headers together with the base64 text.
        const std::string part = text.substr(at, text.find("</image>", at) - at);
        const std::vector<uint8_t> png = DecodeMimeText(part);
        const auto file = TempFile("picture" + std::to_string(pictures++) + ".png", png);
        out.clear();
        EXPECT_EQ(pmtest::RunCommand("pngcheck '" + file.string() + "' 2>&1", &out), 0) << out;
        // pngcheck names the colour type, which shows that the picture kept an alpha value for
        // each pixel.
        EXPECT_NE(out.find("RGB+alpha"), std::string::npos) << out;
        std::filesystem::remove(file);
    }
    // The font has five glyphs, and the space has no picture.
    EXPECT_EQ(pictures, 4);
    std::filesystem::remove(path);
}

TEST(LumiglyphFile, MimePartsRoundTripAndPadding)
{
    // One and two bytes leave an incomplete group that needs padding, three fill one. 54 bytes
    // make 72 characters, exactly one full line, and 55 spill over into a second.
    for (size_t n : {0u, 1u, 2u, 3u, 54u, 55u, 1000u}) {
        std::vector<uint8_t> bytes(n);
        for (size_t i = 0; i < n; ++i)
            bytes[i] = static_cast<uint8_t>(i * 37 + 11);
        const auto lines = MakeMimeLines(bytes, "x.png");
        ASSERT_GE(lines.size(), 3u);
        EXPECT_EQ(lines[1], "Content-transfer-encoding: base64");
        std::string text;
        for (const auto& l : lines)
            text += l + "\r\n";
        EXPECT_EQ(DecodeMimeText(text), bytes) << n;
        // The base64 text begins at index 3; the lines before it are not held to the length.
        for (size_t i = 3; i < lines.size(); ++i)
            EXPECT_LE(lines[i].size(), 72u);
    }
    // The byte 1 splits into the six-bit values 0 and 16, A and Q, and two padding signs complete
    // the group. With a 2 behind it the values are 0, 16 and 8, which gives AQI and one sign.
    EXPECT_EQ(MakeMimeLines({1}, "a").back(), "AQ==");
    EXPECT_EQ(MakeMimeLines({1, 2}, "a").back(), "AQI=");
}

// The refusals come from different stages: an attribute the root does not take, a reference to an
// external entity, an element out of place, an embedded picture whose base64 gives three zero
// bytes, and an integer with text behind it.
TEST(LumiglyphFile, HostileDocumentsAreRefused)
{
    const std::string bad[] = {
        "<?xml version=\"1.0\" ?>\r\n<LmG version=\"1.0\" x=\"1\"/>",
        "<!DOCTYPE LmG [<!ENTITY x SYSTEM \"/etc/hostname\">]><LmG version=\"1.0\"><header>&x;</header></LmG>",
        "<LmG version=\"1.0\"><globals/></LmG>",
        "<LmG version=\"1.0\"><glyphs><glyph id=\"A\"><image id=\"v0\" type=\"photo\"><shape embedded=\"0.png\">"
        "<ppm int=\"12\"/><bbox x=\"0\" y=\"0\" width=\"1\" height=\"1\"/><base x=\"0\" y=\"0\"/><delta x=\"1\" y=\"0\"/>"
        "</shape></image></glyph></glyphs><data><photo><image id=\"0.png\">Content-Type: image/png\n\nAAAA</image>"
        "</photo></data></LmG>",
        "<LmG version=\"1.0\"><header><upm type=\"int\">12x</upm></header></LmG>",
    };
    for (const std::string& doc : bad) {
        SLumiglyphHeader h;
        std::vector<std::unique_ptr<CBmpFont>> fonts;
        std::string error;
        EXPECT_FALSE(ReadLumiglyph(reinterpret_cast<const uint8_t*>(doc.data()), doc.size(), h, fonts, error)) << doc;
        // A refusal hands back no fonts at all, not even some that were complete.
        EXPECT_TRUE(fonts.empty());
    }
}

TEST(LumiglyphFile, RecognisesTheRootBeforeAnyZeroByte)
{
    const std::string good = "<?xml version=\"1.0\" ?>\r\n<LmG version=\"1.0\">";
    EXPECT_TRUE(LooksLikeLumiglyph(reinterpret_cast<const uint8_t*>(good.data()), good.size()));
    // The length of 6 takes the zero byte into the text, which a plain literal would end at. The
    // root behind it then no longer counts.
    const std::string zero = std::string("<?xml\0", 6) + "<LmG version=\"1.0\">";
    EXPECT_FALSE(LooksLikeLumiglyph(reinterpret_cast<const uint8_t*>(zero.data()), zero.size()));
}

// A document whose prolog names "LmG" is one even when its declarations push
// the root past the bytes looked at; other documents are not.
TEST(LumiglyphFile, RecognisesADocumentWhosePrologNamesTheRoot)
{
    const std::string entity = "<!ENTITY a \"" + std::string(12000, 'a') + "\">";
    // The DOCTYPE has to name LmG as a whole word, so LmGx does not pass, and a DOCTYPE for
    // another root is not outweighed by an LmG element far behind it. A byte order mark, comments
    // and processing instructions may come first. A long comment without a DOCTYPE hides the root,
    // and plain text before the root rules the document out.
    const struct
    {
        std::string text;
        bool lumiglyph;
    } cases[] = {
        {"<?xml version=\"1.0\"?>\n<!DOCTYPE LmG [" + entity + "]>\n<LmG version=\"1.0\"/>", true},
        {"\xEF\xBB\xBF <!-- made by hand --> <?pi data?>\n<!DOCTYPE\tLmG[" + entity + "]><LmG version=\"1.0\"/>",
         true},
        {"<LmG\n version=\"1.0\"/>", true},
        {"<!DOCTYPE LmGx [" + entity + "]><LmGx/>", false},
        {"<!DOCTYPE other [" + entity + "]><LmG version=\"1.0\"/>", false},
        {"<!-- " + std::string(12000, '-') + " -->\n<LmG version=\"1.0\"/>", false},
        {"text <LmG/>", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LooksLikeLumiglyph(reinterpret_cast<const uint8_t*>(c.text.data()), c.text.size()), c.lumiglyph)
            << c.text.substr(0, 60);
}

// What a refused document is refused for is said in words: an external
// entity wherever it stands, entities that expand too far however late the
// root comes, and the reader's own codes.
TEST(LumiglyphFile, RefusalsSayWhatWasRefused)
{
    // The refusal comes at the reference, and the rows place it directly in the root, in a string
    // item and in an attribute value.
    const std::string ext = "<!DOCTYPE LmG [<!ENTITY ext SYSTEM \"/etc/passwd\">]>";
    std::string references;
    // Each reference stands for 12000 letters, so 4000 of them would expand to 48 million
    // characters from a document of a few tens of thousands.
    for (int i = 0; i < 4000; ++i)
        references += "&a;";
    const struct
    {
        std::string text;
        const char* reason;
    } cases[] = {
        {ext + "<LmG version=\"1.0\">&ext;</LmG>",
         "(error 20507: a reference to an external entity, which is not loaded)"},
        {ext + "<LmG version=\"1.0\"><header><f type=\"string\">&ext;</f></header></LmG>",
         "(error 20507: a reference to an external entity, which is not loaded)"},
        {ext + "<LmG version=\"1.0\"><header/><glyphs><glyph id=\"&ext;\"/></glyphs></LmG>",
         "(error 20507: a reference to an external entity, which is not loaded)"},
        {"<!DOCTYPE LmG [<!ENTITY a \"" + std::string(12000, 'a') + "\">]><LmG version=\"1.0\"><header>" +
             "<f type=\"string\">" + references + "</f></header></LmG>",
         "(error 20504: entities that expand too far or refer to themselves)"},
        {"<LmG version=\"1.0\"><header><f type=\"int\">12x</f></header></LmG>",
         "(error 4121: a value that does not read)"},
        {"<LmG version=\"1.0\" other=\"1\"/>", "(error 4118: an attribute that is not allowed there)"},
    };
    for (const auto& c : cases)
    {
        // Names the row in a failure by its first 80 characters, as a whole text can be very long.
        SCOPED_TRACE(c.text.substr(0, 80));
        SLumiglyphHeader h;
        std::vector<std::unique_ptr<CBmpFont>> fonts;
        std::string error;
        EXPECT_FALSE(ReadLumiglyph(reinterpret_cast<const uint8_t*>(c.text.data()), c.text.size(), h, fonts, error));
        // The reason is searched for inside the message, so the words around it are free to
        // change.
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
}

} // namespace

namespace {

TEST(LumiglyphFile, SizesAndMetricsFollowTheUnitsPerEm)
{
    const std::string doc =
        "<LmG version=\"1.0\"><header><upm type=\"int\">1000</upm><ascender type=\"int\">800</ascender>"
        "<internal_leading type=\"int\">100</internal_leading><descender type=\"int\">200</descender>"
        "<ver_hi type=\"int\">2</ver_hi><ver_lo type=\"int\">5</ver_lo><ver_stage type=\"string\">x</ver_stage>"
        "<ver_stagenum type=\"int\">3</ver_stagenum></header><glyphs>"
        "<glyph id=\"a\"><image id=\"v0\" type=\"photo\"><shape><ppm int=\"24\"/>"
        "<bbox x=\"0\" y=\"0\" width=\"3\" height=\"4\"/><base x=\"0\" y=\"4\"/><delta x=\"5\" y=\"0\"/></shape></image>"
        "<image id=\"v1\" type=\"photo\"><shape><ppm int=\"12\"/>"
        "<bbox x=\"0\" y=\"0\" width=\"3\" height=\"4\"/><base x=\"0\" y=\"4\"/><delta x=\"3\" y=\"0\"/></shape></image>"
        "</glyph></glyphs><data/></LmG>";
    SLumiglyphHeader h;
    std::vector<std::unique_ptr<CBmpFont>> fonts;
    std::string error;
    ASSERT_TRUE(ReadLumiglyph(reinterpret_cast<const uint8_t*>(doc.data()), doc.size(), h, fonts, error)) << error;
    ASSERT_EQ(fonts.size(), 2u);
    // Ascending sizes; a shape without a picture gives a glyph without a bitmap.
    EXPECT_EQ(fonts[0]->GetDimensions().GetPixelSize(false), 12);
    const CFontDimensions& d = fonts[1]->GetDimensions();
    // 1000 units at 24 pixels are design units, not a point size (which
    // would give 2 dpi): the size opens at 72 dpi.
    EXPECT_EQ(d.RESOLUTION_Y, 72u);
    // POINT_SIZE counts tenths of a point and pointSize whole points. 24 pixels at 72 dpi are 24
    // points, so they hold 240 and 24.
    EXPECT_EQ(d.POINT_SIZE, 240u);
    EXPECT_EQ(d.PIXEL_SIZE, 24);
    EXPECT_EQ(d.pointSize, 24);
    EXPECT_EQ(d.FONT_ASCENT, 19 - 2);  // 800 and 100 at 24 of 1000, truncated
    // 200 units at 24 of 1000 are 4.8, which is cut to 4; rounding would give 5.
    EXPECT_EQ(d.FONT_DESCENT, 4);
    // The text is put together from ver_hi and ver_lo.
    EXPECT_EQ(fonts[1]->GetStyle().VERSION, "Version 2.5");
    // The stage is a text in the file and a number in the header; "x" reads as 4.
    EXPECT_EQ(h.stage, 4);
    EXPECT_EQ(h.stageNumber, 3);
    EXPECT_FALSE(fonts[1]->GetGlyph(0)->HasBitmap());
    // The advance is the delta of the shape at 24 pixels; the shape at 12 has 3.
    EXPECT_EQ(fonts[1]->GetGlyph(0)->GetAdvance(), 5);
}

// Units that are the point size of the sizes (as written here) give each size
// its resolution; without units the metrics are pixels at 72 dpi.
TEST(LumiglyphFile, UnitsThatArePointSizesGiveTheResolution)
{
    const std::string glyphs =
        "<glyphs><glyph id=\"a\"><image id=\"v0\" type=\"photo\"><shape><ppm int=\"24\"/>"
        "<bbox x=\"0\" y=\"0\" width=\"3\" height=\"4\"/><base x=\"0\" y=\"4\"/><delta x=\"5\" y=\"0\"/></shape>"
        "</image><image id=\"v1\" type=\"photo\"><shape><ppm int=\"12\"/>"
        "<bbox x=\"0\" y=\"0\" width=\"3\" height=\"4\"/><base x=\"0\" y=\"4\"/><delta x=\"3\" y=\"0\"/></shape>"
        "</image></glyph></glyphs><data/></LmG>";
    const struct
    {
        std::string upm;
        // Taken as a point size, 12 units at 12 pixels give 72 dpi, and at 24 pixels 24 x 72 / 12
        // = 144.
        uint32_t resolution12, resolution24;
        // With units the ascender grows with the size: 9 x 24 / 12 = 18. Without them 9 is already
        // in pixels and stays 9.
        int32_t ascent24;
    } cases[] = {
        {"<upm type=\"int\">12</upm>", 72, 144, 18},
        {"", 72, 72, 9},
    };
    for (const auto& c : cases) {
        const std::string doc = "<LmG version=\"1.0\"><header>" + c.upm + "<ascender type=\"int\">9</ascender></header>" +
                                glyphs;
        SLumiglyphHeader h;
        std::vector<std::unique_ptr<CBmpFont>> fonts;
        std::string error;
        ASSERT_TRUE(ReadLumiglyph(reinterpret_cast<const uint8_t*>(doc.data()), doc.size(), h, fonts, error)) << error;
        ASSERT_EQ(fonts.size(), 2u);
        EXPECT_EQ(fonts[0]->GetDimensions().RESOLUTION_Y, c.resolution12) << c.upm;
        EXPECT_EQ(fonts[1]->GetDimensions().RESOLUTION_Y, c.resolution24) << c.upm;
        EXPECT_EQ(fonts[1]->GetDimensions().PIXEL_SIZE, 24) << c.upm;
        EXPECT_EQ(fonts[1]->GetDimensions().FONT_ASCENT, c.ascent24) << c.upm;
    }
}

// One picture per font, in both layouts, inside the file and beside it: the
// pictures' names, and every glyph's pixels after reading back.
TEST(LumiglyphFile, OnePicturePerFontKeepsEveryPixel)
{
    auto small = LayeredFont(12);
    auto large = LayeredFont(24);
    const auto folder = std::filesystem::temp_directory_path() / ("pm_lmg_combined_" + std::to_string(::getpid()));
    // The values 2 and 3 select the two layouts. For embedded, 1 puts the pictures into the file
    // and 2 hands them back in the list of picture files.
    for (int32_t separated : {2, 3})
        for (int32_t embedded : {1, 2}) {
            SLumiglyphOptions o;
            o.separated = separated;
            o.embedded = embedded;
            std::vector<SLumiglyphPictureFile> files;
            // "Layers" is the base name of the pictures beside the file; those inside are named
            // after "img". The first font's picture has no number and the second gets a 1.
            const std::vector<uint8_t> bytes = WriteLumiglyph({small.get(), large.get()}, Header(), o, "Layers", &files);
            const std::string text(bytes.begin(), bytes.end());
            const std::string label = "separated " + std::to_string(separated) + ", embedded " + std::to_string(embedded);
            if (embedded == 1) {
                EXPECT_TRUE(files.empty());
                EXPECT_NE(text.find("embedded=\"img.png\""), std::string::npos) << label;
                EXPECT_NE(text.find("embedded=\"img1.png\""), std::string::npos) << label;
            } else {
                ASSERT_EQ(files.size(), 2u) << label;
                EXPECT_EQ(files[0].path, "Layers.png");
                EXPECT_EQ(files[1].path, "Layers1.png");
                // This succeeds if the folder is already there, so the second layout writes over
                // the files of the first.
                std::filesystem::create_directories(folder);
                for (const auto& f : files) {
                    const auto file = folder / f.path;
                    std::ofstream(file, std::ios::binary)
                        .write(reinterpret_cast<const char*>(f.png.data()), std::streamsize(f.png.size()));
                    std::string out;
                    EXPECT_EQ(pmtest::RunCommand("pngcheck '" + file.string() + "' 2>&1", &out), 0) << out;
                }
            }
            SLumiglyphHeader h;
            std::vector<std::unique_ptr<CBmpFont>> fonts;
            std::string error;
            std::vector<std::string> warnings;
            // The folder is passed for embedded pictures too, and on the first round it does not
            // exist yet. That must cause neither an error nor a warning, since nothing has to be
            // loaded from it.
            ASSERT_TRUE(ReadLumiglyph(bytes.data(), bytes.size(), h, fonts, error, &folder, &warnings)) << error;
            // The message is evaluated on failure alone, so front() is not called on an empty
            // list.
            EXPECT_TRUE(warnings.empty()) << warnings.front();
            ASSERT_EQ(fonts.size(), 2u);
            for (size_t k = 0; k < 2; ++k) {
                const CBmpFont& original = k == 0 ? *small : *large;
                ASSERT_EQ(fonts[k]->GetGlyphCount(), original.GetGlyphCount());
                for (int32_t i = 0; i < original.GetGlyphCount(); ++i) {
                    const CGlyph* a = original.GetGlyph(i);
                    const CGlyph* b = fonts[k]->GetGlyph(i);
                    // In a combined picture each glyph has a place of its own, which must not leak
                    // into the result: size, offsets and advance have to be those of the single
                    // glyph. The size check is fatal because the comparison below relies on it.
                    ASSERT_EQ(b->GetBitmapSize(), a->GetBitmapSize()) << label << " " << a->GetName();
                    EXPECT_EQ(b->GetXOffset(), a->GetXOffset()) << label;
                    EXPECT_EQ(b->GetYOffset(), a->GetYOffset()) << label;
                    EXPECT_EQ(b->GetAdvance(), a->GetAdvance()) << label;
                    if (a->HasBitmap()) {
                        EXPECT_EQ(0, std::memcmp(a->GetBitmap(), b->GetBitmap(), a->GetBitmapSize())) << label;
                    }
                }
            }
        }
    std::filesystem::remove_all(folder);
}

} // namespace
