// The structure of a Lumiglyph document: what the reader accepts and the
// error of each refusal.
#include <gtest/gtest.h>

#include "lumiglyph/LgModel.h"
#include "lumiglyph/xml/XmlError.h"
#include "lumiglyph/xml/XmlInputBuffer.h"
#include "lumiglyph/xml/XmlReader.h"
#include "lumiglyph/xml/XmlStreams.h"

namespace {

// Parses one whole document from text and reduces the outcome to a number, the code of the refusal
// or 0. Each call builds a new document, manager and reader, so the rows of the table below cannot
// influence one another. Errors of the XML layer arrive through the same exception type as those
// of the document structure, and both kinds of code are compared below.
int ReadError(const std::string& text)
{
    lgDocument doc;
    lgPhotoGlyphManager photo;
    // With "photo" registered, shapes of that type are checked in detail. The type "vector" has no
    // manager, and its shape passes with an element of any name inside.
    doc.AddGlyphManager("photo", &photo);
    MemoryInputStream in(text.data(), text.size());
    XmlInputBuffer buffer(in);
    XmlReader reader(buffer);
    try {
        doc.ReadXml(reader);
    } catch (const lg::error& e) {
        return e.code;
    }
    return 0;
}

// A complete shape with its parts in the required order; a shape that ends after ppm is
// kLgErrOrder. The name 0.png ties it to the image with that id under data: bad base64 there is
// refused, while "@@@" under other.png, which no shape names, passes.
const std::string kShape = "<shape embedded=\"0.png\"><ppm int=\"9\"/><bbox x=\"0\" y=\"0\" width=\"1\" height=\"1\"/>"
                           "<base x=\"0\" y=\"1\"/><delta x=\"2\" y=\"0\"/></shape>";

// Names are case-sensitive, so Lmg and Glyph are refused. The header may be absent, but data needs
// glyphs before it, and a second header is kLgErrTwice. Info has to stand before the images of its
// glyph, while two shapes in one image are accepted.
TEST(LgDocument, StructureErrors)
{
    const std::pair<std::string, int> cases[] = {
        {"<LmG version=\"2.7\"/>", 0},
        {"<LmG version=\"1.0\" other=\"1\"/>", kLgErrAttribute},
        {"<Lmg version=\"1.0\"/>", kLgErrWrongElement},
        {"<LmG><globals/></LmG>", kLgErrOrder},
        {"<LmG><header/><header/></LmG>", kLgErrTwice},
        {"<LmG><glyphs/><data/></LmG>", 0},
        {"<LmG><data/></LmG>", kLgErrOrder},
        {"<LmG><glyphs/><data a=\"1\"/></LmG>", kLgErrAttribute},
        {"<LmG><glyphs><Glyph id=\"a\"/></glyphs></LmG>", kLgErrExpectedEnd},
        {"<LmG><glyphs><glyph/></glyphs></LmG>", kLgErrMissingAttribute},
        {"<LmG><glyphs><glyph id=\"a\"><image id=\"v0\"/></glyph></glyphs></LmG>", kLgErrMissingAttribute},
        {"<LmG><glyphs><glyph id=\"a\"><image id=\"v0\" type=\"photo\">" + kShape +
             "</image><info/></glyph></glyphs></LmG>",
         kLgErrInfoAfterImage},
        {"<LmG><glyphs><glyph id=\"a\"><image id=\"v0\" type=\"photo\">" + kShape + kShape +
             "</image></glyph></glyphs></LmG>",
         0},
        {"<LmG><glyphs><glyph id=\"a\"><image id=\"v0\" type=\"photo\"><shape><ppm int=\"x\"/></shape></image></glyph>"
         "</glyphs></LmG>",
         kLgErrInteger},
        {"<LmG><glyphs><glyph id=\"a\"><image id=\"v0\" type=\"photo\"><shape><ppm int=\"9\"/></shape></image></glyph>"
         "</glyphs></LmG>",
         kLgErrOrder},
        {"<LmG><glyphs><glyph id=\"a\"><image id=\"v0\" type=\"vector\"><shape><any/></shape></image></glyph>"
         "</glyphs></LmG>",
         0},
        {"<LmG><glyphs><glyph id=\"a\"><image id=\"v0\" type=\"photo\">" + kShape +
             "</image></glyph></glyphs><data><photo><image id=\"0.png\">not base64 ~</image></photo></data></LmG>",
         kLgErrPictureData},
        {"<LmG><glyphs><glyph id=\"a\"><image id=\"v0\" type=\"photo\">" + kShape +
             "</image></glyph></glyphs><data><photo><image>x</image></photo></data></LmG>",
         kLgErrOrder},
        {"<LmG><glyphs><glyph id=\"a\"><image id=\"v0\" type=\"photo\">" + kShape +
             "</image></glyph></glyphs><data><photo><image id=\"other.png\">@@@</image></photo></data></LmG>",
         0},
    };
    for (const auto& [text, code] : cases)
        EXPECT_EQ(ReadError(text), code) << text;
    // Cut off inside a glyph: the XML reader finds the end first.
    EXPECT_EQ(ReadError("<LmG><glyphs><glyph id=\"a\">"), kXmlErrUnexpectedEnd);
}

} // namespace
