// Lumiglyph reading of hostile and unusual files: units per em, extreme
// boxes, pictures shared by many glyphs, open height ranges, pictures that
// cannot be encoded, and a cancel while the glyphs are made.
#include <gtest/gtest.h>

#include <climits>

#include "bmpfont/CBmpFont.h"
#include "bmpfont/CFontDimensions.h"
#include "bmpfont/CGlyph.h"
#include "core/AppServices.h"
#include "lumiglyph/LgMime.h"
#include "lumiglyph/LgModel.h"
#include "lumiglyph/LgPng.h"
#include "lumiglyph/LumiglyphFile.h"
#include "lumiglyph/xml/XmlError.h"
#include "lumiglyph/xml/XmlInputBuffer.h"
#include "lumiglyph/xml/XmlReader.h"
#include "lumiglyph/xml/XmlStreams.h"
#include "lumiglyph/xml/XmlWriter.h"

namespace {

// A glyph record with one photo image of the size, whose shape refers to the
// embedded picture 0.png when box is given.
std::string Glyph(const std::string& id, int ppm, const std::string& box = "", const std::string& base = "0, 0")
{
    // Without a box the shape names no picture and gets a 1 x 1 bbox, which is enough for a glyph
    // image of that size to count in the tests on sizes, kerning and cancelling.
    const std::string picture = box.empty() ? "" : " embedded=\"0.png\"";
    const std::string bbox = box.empty() ? "x=\"0\" y=\"0\" width=\"1\" height=\"1\"" : box;
    // The base must be written as two numbers with a comma and exactly one space, since the second
    // starts at comma + 2: "0, 4096" gives x 0 and y 4096.
    const size_t comma = base.find(',');
    return "<glyph id=\"" + id + "\"><image id=\"v0\" type=\"photo\"><shape" + picture + "><ppm int=\"" +
           std::to_string(ppm) + "\"/><bbox " + bbox + "/><base x=\"" + base.substr(0, comma) + "\" y=\"" +
           base.substr(comma + 2) + "\"/><delta x=\"3\" y=\"0\"/></shape></image></glyph>";
}

// A glyph record with images at 12 and 24 pixels, without pictures.
std::string TwoSizes(const std::string& id)
{
    // The image element of a second record is cut out and put in before the closing tag of the
    // first, giving one glyph record with two images that differ in their ppm.
    std::string g = Glyph(id, 12);
    const std::string second = Glyph(id, 24);
    const size_t image = second.find("<image");
    g.insert(g.rfind("</glyph>"), second.substr(image, second.rfind("</glyph>") - image));
    return g;
}

// The data part holding 0.png, a w x h picture.
std::string Picture(int w, int h)
{
    lgPicture p;
    p.width = w;
    p.height = h;
    // The factors are widened to size_t before they are multiplied. All four channels are 0x80, so
    // no pixel is fully transparent, and a glyph without a bitmap cannot be explained by an empty
    // picture.
    p.pixels.assign(size_t(w) * size_t(h) * 4, 0x80);
    std::vector<uint8_t> png;
    // EXPECT is used because ASSERT returns without a value and so does not compile in a function
    // that returns a string.
    EXPECT_TRUE(WritePngToMemory(p, png));
    std::string text;
    for (const std::string& line : MakeMimeLines(png, "0.png"))
        text += line + "\r\n";
    return "<data><photo><image id=\"0.png\">" + text + "</image></photo></data>";
}

// Glyphs stand before the data part, so a reference to 0.png comes earlier in the text than the
// picture it names. The defaults give a document with no pictures and no globals.
std::string Document(const std::string& header, const std::string& glyphs, const std::string& data = "<data/>",
                     const std::string& globals = "")
{
    return "<LmG version=\"1.0\"><header>" + header + "</header><globals>" + globals + "</globals><glyphs>" + glyphs +
           "</glyphs>" + data + "</LmG>";
}

std::string Upm(int value)
{
    return "<upm type=\"int\">" + std::to_string(value) + "</upm>";
}

struct Result
{
    bool ok = false;
    std::string error;
    std::vector<std::unique_ptr<CBmpFont>> fonts;
};

// Runs the reader on text held in memory. The header that was read is dropped, so the tests judge
// by the result, the error text and the fonts.
Result Read(const std::string& doc)
{
    Result r;
    SLumiglyphHeader h;
    r.ok = ReadLumiglyph(reinterpret_cast<const uint8_t*>(doc.data()), doc.size(), h, r.fonts, r.error);
    return r;
}

TEST(LumiglyphLimits, UnitsPerEmOutsideWhatASizeCanTakeAreRefused)
{
    // The two resolutions noted in the table are 72 * ppm / upm: 72 * 1000 / 1 = 72000 is refused
    // and 72 * 12 / 1 = 864 is taken. 32767 is the largest signed 16-bit value, and at 32767
    // pixels the same sum gives a plain 72.
    const struct
    {
        std::string header;
        int ppm;
        bool ok;
    } cases[] = {
        {"", 12, true},                   // no units per em: metrics in pixels
        {Upm(0), 12, true},
        {Upm(-1000), 12, false},
        {Upm(40000), 12, false},          // no point size holds it
        {Upm(1), 1000, false},            // a resolution of 72000
        {Upm(1), 12, true},               // 864 dpi is odd but fits
        {Upm(1000), 24, true},
        {Upm(32767), 32767, true},
    };
    for (const auto& c : cases) {
        const Result r = Read(Document(c.header, Glyph("a", c.ppm)));
        EXPECT_EQ(r.ok, c.ok) << c.header << " at " << c.ppm << ": " << r.error;
        // A refused file must leave the font list empty as well as give a reason, so a caller does
        // not receive half of a font.
        if (!c.ok) {
            EXPECT_TRUE(r.fonts.empty());
            EXPECT_FALSE(r.error.empty());
        }
    }
    // Without any glyph image there is nothing to scale: no font, no error.
    EXPECT_TRUE(Read(Document("", "")).ok);
}

TEST(LumiglyphLimits, ExtremeBoxesAndMetricsGiveNoBitmapAndNoOverflow)
{
    // Each box lies at the edge of the 32-bit range, far outside the 4 x 4 picture. Adding the
    // size to the position overflows an int in the last one, and -2147483648 has no positive
    // counterpart to negate to.
    const std::string extremes[] = {
        "x=\"-2147483648\" y=\"0\" width=\"2\" height=\"2\"",
        "x=\"0\" y=\"-2147483648\" width=\"2\" height=\"2\"",
        "x=\"0\" y=\"0\" width=\"2147483647\" height=\"2\"",
        "x=\"2147483647\" y=\"2147483647\" width=\"2147483647\" height=\"2147483647\"",
    };
    // One unit per em at 12 pixels makes the scale as large as 12, so metrics at the ends of the
    // range would overflow if they were multiplied as plain ints.
    const std::string header = Upm(1) + "<ascender type=\"int\">2147483647</ascender>"
                                        "<internal_leading type=\"int\">-2147483648</internal_leading>";
    for (const std::string& box : extremes) {
        const Result r = Read(Document(header, Glyph("a", 12, box), Picture(4, 4)));
        ASSERT_TRUE(r.ok) << box << ": " << r.error;
        ASSERT_EQ(r.fonts.size(), 1u);
        // The bad box costs the glyph its bitmap but not the file: the font and the glyph are
        // still made. The ascent must arrive as the largest 32-bit value and not wrap to a
        // negative one.
        EXPECT_FALSE(r.fonts[0]->GetGlyph(0)->HasBitmap()) << box;
        EXPECT_EQ(r.fonts[0]->GetDimensions().FONT_ASCENT, INT32_MAX);
    }
    // Here the box is a valid 2 x 2 part of the picture, so the base point alone has to cause the
    // missing bitmap.
    for (const std::string base : {"-2147483648, 0", "0, -2147483648"}) {
        const Result r = Read(Document(Upm(12), Glyph("a", 12, "x=\"0\" y=\"0\" width=\"2\" height=\"2\"", base),
                                       Picture(4, 4)));
        ASSERT_TRUE(r.ok) << base;
        EXPECT_FALSE(r.fonts[0]->GetGlyph(0)->HasBitmap()) << base;
    }
}

TEST(LumiglyphLimits, GlyphsSharingOnePictureAreBoundedTogether)
{
    // One 4096 x 4096 picture, within the bound of one picture; five glyphs
    // each taking all of it pass the bound of the whole file.
    const std::string box = "x=\"0\" y=\"0\" width=\"4096\" height=\"4096\"";
    // One glyph takes 4096 * 4096 = 16777216 pixels. Five take 83886080 and must be refused, three
    // take 50331648 and must be read, so the bound for the file has to lie between these sums. The
    // picture is stored once, which is why checking its own size is not enough.
    std::string glyphs;
    for (int i = 0; i < 5; ++i)
        glyphs += Glyph("g" + std::to_string(i), 12, box, "0, 4096");
    const Result refused = Read(Document(Upm(12), glyphs, Picture(4096, 4096)));
    EXPECT_FALSE(refused.ok);
    EXPECT_TRUE(refused.fonts.empty());
    // Three of them stay within it.
    glyphs.clear();
    for (int i = 0; i < 3; ++i)
        glyphs += Glyph("g" + std::to_string(i), 12, box, "0, 4096");
    const Result read = Read(Document(Upm(12), glyphs, Picture(4096, 4096)));
    ASSERT_TRUE(read.ok) << read.error;
    EXPECT_EQ(read.fonts[0]->GetGlyphCount(), 3);
}

TEST(LumiglyphLimits, OpenHeightRangesApplyToEverySizeOnTheirSide)
{
    // The file has 12 units per em, so a kerning of -12 units is one em: -12 at 12 pixels and -24
    // at 24. Where no range holds the size the kerning must be 0. In "1 - 11, 20 - 30" the size 12
    // falls in the gap and 24 in the second range; "0x0c" is 12 in hexadecimal.
    const struct
    {
        const char* heights;
        bool at12, at24;
    } cases[] = {
        {"", true, true},         // no ranges: every size
        {"12", true, false},
        {"24", false, true},
        {"13 -", false, true},    // from 13 up
        {"- 12", true, false},    // up to 12
        {"-", true, true},        // open at both ends
        {"1 - 11, 20 - 30", false, true},
        {"0x0c", true, false},
    };
    for (const auto& c : cases) {
        // An empty string leaves the height attribute out altogether; it does not write an empty
        // one.
        const std::string pair = std::string("<kerning type=\"array\" subtype=\"kerning_pair\"><pair") +
                                 (*c.heights ? std::string(" height=\"") + c.heights + "\"" : "") +
                                 " left=\"a\" right=\"b\" x=\"-12\"/></kerning>";
        const std::string glyphs = TwoSizes("a") + TwoSizes("b");
        const Result r = Read(Document(Upm(12), glyphs, "<data/>", pair));
        ASSERT_TRUE(r.ok) << c.heights << ": " << r.error;
        ASSERT_EQ(r.fonts.size(), 2u);
        EXPECT_EQ(r.fonts[0]->GetKerning(0, 1), c.at12 ? -12 : 0) << c.heights;
        EXPECT_EQ(r.fonts[1]->GetKerning(0, 1), c.at24 ? -24 : 0) << c.heights;
    }
}

// A pair with the given ranges written and read back: the written text, and
// the ranges read from it.
std::string WriteRanges(const std::vector<lgHeightRange>& ranges, std::vector<lgHeightRange>& back)
{
    lgDocument document;
    // The same manager serves the writing and the reading document, since it is registered with
    // both under the name kerning_pair.
    lgKerningPairManager kerning;
    document.AddDataManager("kerning_pair", &kerning);
    auto pair = std::make_unique<lgKerningPair>();
    pair->left = "a";
    pair->right = "b";
    pair->heights = ranges;
    std::vector<std::unique_ptr<lgDataObject>> list;
    list.push_back(std::move(pair));
    document.header.emplace_back();
    document.header.back().SetObjects("kerning", std::move(list));
    MemoryOutputStream out;
    XmlWriter w(out);
    document.WriteXml(w);
    const std::string text = out.Text();

    lgDocument read;
    read.AddDataManager("kerning_pair", &kerning);
    MemoryInputStream in(text.data(), text.size());
    XmlInputBuffer buffer(in);
    XmlReader reader(buffer);
    read.ReadXml(reader);
    // Both at() calls and the cast to a reference throw when the entry is missing or of another
    // type, so a document read back in the wrong shape fails the test instead of giving empty
    // ranges.
    back = dynamic_cast<const lgKerningPair&>(*read.header.at(0).objects.at(0)).heights;
    // The 8 skips height=" and the text runs to the next quote, so what is returned is the
    // attribute value alone.
    const size_t at = text.find("height=\"");
    return text.substr(at + 8, text.find('"', at + 8) - at - 8);
}

TEST(LumiglyphLimits, HeightRangesAreWrittenInAFormTheyReadBackFrom)
{
    // A value of -1 marks an open end. Equal ends shrink to one number, as in "12", but {-5, -5}
    // does not: its start becomes open and its end is kept, giving "- -5". A negative end other
    // than -1 survives the round trip, as {2, -4} shows.
    const struct
    {
        lgHeightRange range;
        const char* text;
        lgHeightRange back;
    } cases[] = {
        {{12, 12}, "12", {12, 12}},
        {{14, 16}, "14 - 16", {14, 16}},
        {{5, -1}, "5 -", {5, -1}},
        {{-1, 3}, "- 3", {-1, 3}},
        {{-1, -1}, "-", {-1, -1}},
        // The grammar has no negative start: it is written open, which holds
        // the same sizes.
        {{-7, 3}, "- 3", {-1, 3}},
        {{-5, -5}, "- -5", {-1, -5}},
        {{2, -4}, "2 - -4", {2, -4}},
    };
    for (const auto& c : cases) {
        std::vector<lgHeightRange> back;
        const std::string text = WriteRanges({c.range}, back);
        EXPECT_EQ(text, c.text);
        ASSERT_EQ(back.size(), 1u) << text;
        EXPECT_EQ(back[0].first, c.back.first) << text;
        EXPECT_EQ(back[0].last, c.back.last) << text;
    }
}

TEST(LumiglyphLimits, APictureThatCannotBeEncodedStopsTheWrite)
{
    lgDocument document;
    lgPhotoGlyphManager photo;
    // The returned number ties a glyph image to this manager; it is stored as the image's type
    // below.
    const int type = document.AddGlyphManager("photo", &photo);
    lgPhotoImage empty;
    empty.id = "0.png";
    photo.images.push_back(empty);  // embedded, without pixels
    document.glyphs.emplace_back();
    document.glyphs.back().id = "a";
    lgGlyphImage image;
    image.id = "v0";
    image.type = type;
    auto shape = std::make_unique<lgPhotoGlyph>(photo);
    // The index of the picture in photo.images, here the one without pixels.
    shape->image = 0;
    image.shape = std::move(shape);
    document.glyphs.back().images.push_back(std::move(image));
    MemoryOutputStream out;
    XmlWriter w(out);
    // The write has to throw, so reaching the line after it is the failure. An exception of
    // another type is not caught here and fails the test through the framework.
    try {
        document.WriteXml(w);
        ADD_FAILURE() << "written: " << out.Text();
    } catch (const lg::error& e) {
        EXPECT_EQ(e.code, kLgErrPictureWrite);
    }
}

// Answers a progress step with 1 once cancel is set, which asks the reader to stop; the other
// progress codes get 0. The flag starts off, so one object serves both readings in the test.
class CancellingServices : public IAppServices
{
public:
    int ShowMessageBox(int, const std::string&, int, int) override { return 1; }
    intptr_t SendProgressMessage(int code, intptr_t) override { return code == kProgressStep && cancel ? 1 : 0; }
    int RunSaveCloseDialog(int, const std::string&) override { return 2; }
    bool cancel = false;
};

TEST(LumiglyphLimits, ACancelEndsTheReadingAfterTheCurrentGlyph)
{
    const std::string glyphs = TwoSizes("a") + TwoSizes("b") + TwoSizes("c");
    const std::string doc = Document(Upm(12), glyphs);
    CancellingServices services;
    // SetAppServices hands back the services it replaces. They are put back before the first
    // ASSERT, which could leave the function while the program still pointed at this local object.
    IAppServices* old = SetAppServices(&services);
    // The same document is read without a cancel first, to show that it has two sizes when nothing
    // stops the reading.
    Result all = Read(doc);
    services.cancel = true;
    Result cancelled = Read(doc);
    SetAppServices(old);
    ASSERT_TRUE(all.ok);
    ASSERT_EQ(all.fonts.size(), 2u);
    // The first glyph is made and its font kept; no further size is made.
    ASSERT_TRUE(cancelled.ok) << cancelled.error;
    ASSERT_EQ(cancelled.fonts.size(), 1u);
    EXPECT_EQ(cancelled.fonts[0]->GetGlyphCount(), 1);
    EXPECT_EQ(cancelled.fonts[0]->GetGlyph(0)->GetName(), "a");
}

} // namespace
