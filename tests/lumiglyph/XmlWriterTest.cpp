// The XML writer: layout of tags, attributes, numbers, escaping and hex dumps.
#include <gtest/gtest.h>

#include "lumiglyph/xml/XmlStreams.h"
#include "lumiglyph/xml/XmlWriter.h"

namespace {

// Feeds an XmlWriter into a memory stream and compares the exact bytes that come out. The stream
// is declared before the writer because the writer is built on it and members are constructed in
// declaration order. SetUp has already written the declaration when a test body starts, so Body()
// cuts that prefix off and leaves the test's own markup. A start tag stays open for attributes
// until content, CloseStartTag or EndElement closes it, and most cases here turn on that state.
// The last test builds its own stream and lets xmllint judge the result instead of comparing text.
struct WriterFixture : ::testing::Test
{
    MemoryOutputStream out;
    XmlWriter w{out};
    void SetUp() override { w.WriteDeclaration(); }
    // Cuts by length without comparing the prefix, so it holds only after SetUp has written
    // exactly this declaration; substr throws if the output is shorter.
    std::string Body() const { return out.Text().substr(std::string("<?xml version=\"1.0\" ?>\r\n").size()); }
};

TEST_F(WriterFixture, DeclarationThenRootOnTheSecondLine)
{
    w.StartElement("a");
    w.WriteIntAttribute("v", 1);
    w.StartElement("b");
    w.WriteText("x");
    w.EndElement();
    w.NewLine();
    w.EndElement();
    EXPECT_EQ(out.Text(), "<?xml version=\"1.0\" ?>\r\n<a v=\"1\"><b>x</b>\r\n</a>");
}

TEST_F(WriterFixture, EmptyElementsAndLateAttributes)
{
    w.StartElement("e");
    w.EndElement();
    w.StartElement("f");
    w.WriteAttribute("k", "v");
    w.EndElement();
    EXPECT_EQ(Body(), "<e /><f k=\"v\" />");
}

TEST_F(WriterFixture, AttributeAfterContentOpensAttributesElement)
{
    w.StartElement("r");
    w.CloseStartTag();
    w.NewLine();
    w.StartElement("g");
    w.WriteText("t");
    w.NewLine();
    w.WriteAttribute("late", "1");
    w.StartElement("h");
    w.EndElement();
    // The start tag of g is long closed, so this opens a second attributes element. The next
    // EndElement ends both it and g. The element cut short by StartElement("h") ends in "/>", the
    // one ended by EndElement in " />".
    w.WriteAttribute("later", "2");
    w.EndElement();
    w.EndElement();
    EXPECT_EQ(Body(), "<r>\r\n <g>t\r\n  <attributes late=\"1\"/><h /><attributes later=\"2\" /></g></r>");
}

TEST_F(WriterFixture, NumbersAreFormattedLikePrintf)
{
    w.StartElement("n");
    w.WriteInt(-5);
    w.WriteText(" ");
    w.WriteUInt(4294967295u);
    w.WriteText(" ");
    w.WriteDouble(0.5);
    w.WriteText(" ");
    // Eleven significant digits: printf's plain %g keeps six and would give -1234.
    w.WriteDouble(-1234.0000004);
    w.EndElement();
    EXPECT_EQ(Body(), "<n>-5 4294967295 0.5 -1234.0000004</n>");
}

TEST_F(WriterFixture, EscapesTextAndAttributes)
{
    w.StartElement("t");
    w.WriteAttribute("a", "<&'\"\t\n\r>");
    // In text the carriage return becomes a reference while the line feed stays raw; in the
    // attribute above both are references, because a parser turns a literal line break in an
    // attribute into a space.
    w.WriteText("1<2 & 'q' \"z\"\r\n");
    w.EndElement();
    EXPECT_EQ(Body(), "<t a=\"&lt;&amp;&apos;&quot;&#9;&#10;&#13;&gt;\">"
                      "1&lt;2 &amp; &apos;q&apos; &quot;z&quot;&#13;\n</t>");
}

TEST_F(WriterFixture, AnsiAndWideTextsBecomeUtf8)
{
    w.StartElement("u");
    w.WriteText("\x99\xE9");                   // U+2122, U+00E9 in Windows-1252
    w.WriteTextW(u"\U0001F600");                 // a surrogate pair
    w.WriteTextW(std::u16string(1, char16_t(0xD800)));  // an unpaired surrogate
    w.EndElement();
    EXPECT_EQ(Body(), "<u>\xE2\x84\xA2\xC3\xA9\xF0\x9F\x98\x80\xEF\xBF\xBD</u>");
}

TEST_F(WriterFixture, HexDumpsInLinesOfSixteen)
{
    uint8_t bytes[20];
    for (int i = 0; i < 20; ++i)
        bytes[i] = static_cast<uint8_t>(i);
    // A byte with its top bit set must still print as two digits, not sign-extended.
    bytes[19] = 0x80;
    w.StartElement("r");
    w.CloseStartTag();
    w.NewLine();
    w.WriteHexElement("d", bytes, 20);
    w.NewLine();
    w.StartElement("x");
    w.WriteHexBytes(bytes, 3);
    w.EndElement();
    w.EndElement();
    EXPECT_EQ(Body(), "<r>\r\n <d>\r\n 00 01 02 03 04 05 06 07 08 09 0a 0b 0c 0d 0e 0f\r\n 10 11 12 80\r\n</d>\r\n"
                      " <x>00 01 02\r\n </x></r>");
}

} // namespace

#include <filesystem>
#include <fstream>

#include "tests/common/RunCommand.h"

namespace {

TEST(XmlWriterWellFormed, TrickyContentPassesXmllint)
{
    MemoryOutputStream out;
    XmlWriter w(out);
    w.WriteDeclaration();
    w.StartElement("root");
    w.WriteAttribute("a", "<&>\"'\t\n\r");
    // XML forbids a bare "]]>" in character data, so this passes only if the ">" is escaped.
    w.WriteTextW(u"caf\u00E9 \U0001F600 ]]> \r\n");
    w.StartElement("empty");
    w.EndElement();
    w.WriteAttribute("late", "after content");
    w.StartElement("w");
    w.WriteAttributeW(u"name", u"\u2122");
    w.WriteDouble(-0.25);
    w.EndElement();
    const uint8_t bytes[] = {0, 1, 0x7F, 0x80, 0xFF};
    w.WriteHexElement("hex", bytes, sizeof bytes);
    w.WriteHexBytes(bytes, sizeof bytes);
    w.WriteAttribute("last", "x");
    w.EndElement();
    const auto path = std::filesystem::temp_directory_path() / ("pm_xmlwriter_" + std::to_string(::getpid()) + ".xml");
    // The temporary stream is destroyed at the end of this statement, so the file is flushed and
    // closed before xmllint opens it.
    std::ofstream(path, std::ios::binary) << out.Text();
    std::string report;
    EXPECT_EQ(pmtest::RunCommand("xmllint --noout '" + path.string() + "' 2>&1", &report), 0) << report << out.Text();
    std::filesystem::remove(path);
}

} // namespace
