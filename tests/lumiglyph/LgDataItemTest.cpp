// Data items, kerning pairs and objects of unknown kinds in their XML form.
#include <gtest/gtest.h>

#include "lumiglyph/LgModel.h"
#include "lumiglyph/xml/XmlError.h"
#include "lumiglyph/xml/XmlInputBuffer.h"
#include "lumiglyph/xml/XmlReader.h"
#include "lumiglyph/xml/XmlStreams.h"
#include "lumiglyph/xml/XmlWriter.h"

namespace {

// Drives data items through both directions of their XML form. A test fills the document's header
// with Read or with the item setters, checks the items in memory, writes them with WriteHeader and
// often reads that text into a second Doc. Read turns exceptions into codes, so tables of inputs
// can name the refusal they expect. WriteHeader leaves out the XML declaration, so its result can
// go straight back into Read, which adds the root and header tags itself.
struct Doc
{
    lgDocument document;
    lgKerningPairManager kerning;
    lgUnicodeMapManager unicode;
    Doc()
    {
        // The same names stand as types and subtypes in the items. A subtype without a manager,
        // such as "swatch" below, is still read and written back.
        document.AddDataManager("kerning_pair", &kerning);
        document.AddDataManager("map_unicode", &unicode);
    }
    // Reads the header items of "<LmG><header>items</header></LmG>"; the error code or 0.
    int Read(const std::string& items)
    {
        // The text is a named local so that its bytes outlive the stream and the reader, which
        // work from its address and length.
        const std::string text = "<LmG version=\"1.0\"><header>" + items + "</header></LmG>";
        MemoryInputStream in(text.data(), text.size());
        XmlInputBuffer buffer(in);
        XmlReader reader(buffer);
        try {
            document.ReadXml(reader);
        } catch (const lg::error& e) {
            // After a code other than 0 the tests look no further at the document, as a header may
            // be half read.
            return e.code;
        }
        return 0;
    }
    std::string WriteHeader() const
    {
        MemoryOutputStream out;
        XmlWriter w(out);
        w.WriteDeclaration();
        WriteItems(w, document, document.header);
        // The declaration is cut off by its length, 24 characters, not by a search, so a change in
        // how it is written would shift the cut into the items.
        return out.Text().substr(std::string("<?xml version=\"1.0\" ?>\r\n").size());
    }
};

// Integers take the C prefixes, so 0x10 is 16 and 010 is octal 8, and the whole text must be used
// up: a trailing x or even a trailing blank is kLgErrValue. In arrays a comma or semicolon parts
// the numbers, a blank alone does not, and a separator needs a number on both sides.
TEST(LgDataItem, SingleValuesAndTheirFailures)
{
    const struct
    {
        const char* items;
        int error;
        // Compared for single whole numbers that read without error; the 0 in other rows is a
        // filler. The dword 4294967295 has all 32 bits set, which GetInt shows as -1.
        int32_t value;
    } cases[] = {
        {"<a type=\"int\">12</a>", 0, 12},
        {"<a type=\"int\">0x10</a>", 0, 16},
        {"<a type=\"int\">010</a>", 0, 8},
        {"<a type=\"int\">12x</a>", kLgErrValue, 0},
        {"<a type=\"int\">12 </a>", kLgErrValue, 0},
        {"<a type=\"int\"></a>", kLgErrValue, 0},
        {"<a type=\"void\"></a>", kLgErrValue, 0},
        {"<a type=\"dword\">4294967295</a>", 0, -1},
        {"<a type=\"short\">-5</a>", 0, -5},
        {"<a type=\"double\">0.500000</a>", 0, 0},
        {"<a>1</a>", kLgErrMissingAttribute, 0},
        {"<a type=\"array\">1</a>", kLgErrMissingAttribute, 0},
        {"<a type=\"array\" subtype=\"byte\">1, 2;3</a>", 0, 0},
        {"<a type=\"array\" subtype=\"byte\">1 2</a>", kLgErrArrayContent, 0},
        {"<a type=\"array\" subtype=\"byte\">1,,2</a>", kLgErrArrayContent, 0},
        {"<a type=\"array\" subtype=\"byte\">,1</a>", kLgErrArrayContent, 0},
        {"<a type=\"array\" subtype=\"byte\">1,</a>", kLgErrArrayContent, 0},
        {"<a type=\"array\" subtype=\"string\"><x/></a>", kLgErrArrayContent, 0},
    };
    for (const auto& c : cases) {
        Doc d;
        EXPECT_EQ(d.Read(c.items), c.error) << c.items;
        // The error is tested first because a refused row may have no header[0]. Arrays keep their
        // numbers in integers and doubles in real, so GetInt is not asked for those.
        if (c.error == 0 && !d.document.header[0].isArray && d.document.header[0].type != kLgDouble) {
            EXPECT_EQ(d.document.header[0].GetInt(), c.value) << c.items;
        }
    }
    Doc d;
    ASSERT_EQ(d.Read("<a type=\"array\" subtype=\"byte\">1, 2;3</a><s type=\"string\"/><f type=\"float\">0.500000</f>"), 0);
    EXPECT_EQ(d.document.header[0].integers, (std::vector<int64_t>{1, 2, 3}));
    // A string element without content leaves the optional without a value.
    EXPECT_FALSE(d.document.header[1].text.has_value());
    // 0.5 is exact in binary, so a plain comparison holds.
    EXPECT_EQ(d.document.header[2].real, 0.5);
}

// Twenty numbers cross one line break: 0 to 16 fill the first line, the break follows the comma,
// and 17 to 19 come next with the closing tag directly behind them.
TEST(LgDataItem, ArraysOfNumbersAreWrittenSeventeenToALine)
{
    Doc d;
    lgDataItem item;
    item.name = "n";
    item.type = kLgInt;
    item.isArray = true;
    for (int i = 0; i < 20; ++i)
        item.integers.push_back(i);
    d.document.header.push_back(std::move(item));
    const std::string text = d.WriteHeader();
    EXPECT_EQ(text, "<n type=\"array\" subtype=\"int\">\r\n0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16,\r\n"
                    "17, 18, 19</n>\r\n");
    Doc back;
    // Reading the text back shows that a line break after a comma counts as blank space, not as a
    // missing number.
    ASSERT_EQ(back.Read(text), 0);
    EXPECT_EQ(back.document.header[0].integers.size(), 20u);
}

// Every setter: its type, its value at the type's width, the vital flag, and
// the text written; numbers come back whole (64-bit values, doubles and
// floats at their full precision).
TEST(LgDataItem, EverySetterWritesItsTypeAndValueAndReadsBack)
{
    Doc d;
    // The item is put into the list first and set in place; the reference is used at once, since a
    // later emplace_back may move the items.
    auto add = [&](auto set) {
        d.document.header.emplace_back();
        set(d.document.header.back());
    };
    add([](lgDataItem& i) { i.SetVoid("v", true); });
    // 0x1FF keeps its low eight bits, 0xFF, and the type is signed, so -1 is written.
    add([](lgDataItem& i) { i.SetChar("c", 0x1FF); });
    // The unsigned types turn -1 into their largest value, 255 here and 65535 for the word below.
    add([](lgDataItem& i) { i.SetByte("b", -1); });
    // 0x18000 keeps 0x8000 in sixteen bits, which is -32768 when signed.
    add([](lgDataItem& i) { i.SetShort("s", 0x18000); });
    add([](lgDataItem& i) { i.SetWord("w", -1); });
    add([](lgDataItem& i) { i.SetInt("i", -7, true); });
    add([](lgDataItem& i) { i.SetDword("dw", 4000000000u); });
    add([](lgDataItem& i) { i.SetHuge("h", INT64_MIN); });
    // This value has 64 significant bits and a double holds 53, so a detour through a double would
    // change it.
    add([](lgDataItem& i) { i.SetQword("q", UINT64_MAX); });
    // Widened to a double, 0.1f is no longer 0.1; the text still has to be the short form that
    // gives the same float back.
    add([](lgDataItem& i) { i.SetFloat("f", 0.1f); });
    add([](lgDataItem& i) { i.SetDouble("d", 0.1); });
    // Six fixed decimals would turn this into zero.
    add([](lgDataItem& i) { i.SetDouble("tiny", 1e-300); });
    add([](lgDataItem& i) { i.SetString("str", "abc"); });
    add([](lgDataItem& i) { i.SetWString("ws", u"\u2122"); });
    // The ustring goes out as an empty element, so the text set here is not there after reading
    // back.
    add([](lgDataItem& i) { i.SetUString("us", U"\U0001F600"); });
    // The leading zero byte shows that the length counts and not a terminator; the bytes come out
    // as lowercase hex pairs.
    const uint8_t raw[] = {0x00, 0xAB};
    add([&](lgDataItem& i) { i.SetRawData("raw", raw, sizeof raw); });
    add([](lgDataItem& i) {
        auto pair = std::make_unique<lgKerningPair>();
        pair->left = "A";
        pair->right = "V";
        pair->x = -3;
        i.SetObject("pair", std::move(pair));
    });
    const std::string text = d.WriteHeader();
    // Each piece is searched for by itself, so neither the order of the items nor the layout
    // around them is tested here.
    for (const char* line : {"<v type=\"void\" vital=\"true\"></v>", "<c type=\"char\">-1</c>", "<b type=\"byte\">255</b>",
                             "<s type=\"short\">-32768</s>", "<w type=\"word\">65535</w>",
                             "<i type=\"int\" vital=\"true\">-7</i>", "<dw type=\"dword\">4000000000</dw>",
                             "<h type=\"huge\">-9223372036854775808</h>", "<q type=\"qword\">18446744073709551615</q>",
                             "<f type=\"float\">0.1</f>", "<d type=\"double\">0.1</d>", "<str type=\"string\">abc</str>",
                             "<ws type=\"wstring\">\xE2\x84\xA2</ws>", "<us type=\"ustring\"></us>", "00 ab",
                             "<pair type=\"kerning_pair\">"})
        EXPECT_NE(text.find(line), std::string::npos) << line << " in\n" << text;
    // Without the void item, which the reader refuses by design.
    Doc back;
    // The void item was added first and fills the first line, so the text is cut behind the first
    // line end. Another item placed before it would break this.
    ASSERT_EQ(back.Read(text.substr(text.find("\r\n") + 2)), 0) << text;
    const lgDataItemList& h = back.document.header;
    ASSERT_GE(h.size(), 15u);
    EXPECT_EQ(FindItem(h, "h")->integer, INT64_MIN);
    // A qword is kept by its bits in the signed field, so it is cast back before the comparison.
    EXPECT_EQ(static_cast<uint64_t>(FindItem(h, "q")->integer), UINT64_MAX);
    EXPECT_EQ(FindItem(h, "dw")->integer, 4000000000);
    // The field is a double, and 0.1 read as a double differs from 0.1f; the two agree at float
    // width.
    EXPECT_EQ(static_cast<float>(FindItem(h, "f")->real), 0.1f);
    EXPECT_EQ(FindItem(h, "d")->real, 0.1);
    EXPECT_EQ(FindItem(h, "tiny")->real, 1e-300);
    EXPECT_TRUE(FindItem(h, "i")->vital);
    EXPECT_EQ(FindItem(h, "ws")->GetText(), "\x99"); // the trademark sign in Windows-1252
    EXPECT_FALSE(FindItem(h, "us")->text.has_value());
    // The cast gives null if the object was not read as a kerning pair, which the next line
    // catches before the pair is used.
    const auto* pair = dynamic_cast<const lgKerningPair*>(FindItem(h, "pair")->object.get());
    ASSERT_NE(pair, nullptr);
    EXPECT_EQ(pair->x, -3);
}

// SetText takes Windows-1252 bytes and picks the type by content. Byte 0xE9 is U+00E9 and goes out
// as C3 A9; 0x80 is the euro sign, U+20AC, and goes out as E2 82 AC. GetText leads back to the
// original bytes.
TEST(LgDataItem, TextsAboveAsciiBecomeWideStrings)
{
    Doc d;
    d.document.header.emplace_back();
    d.document.header.back().SetText("plain", "Sans");
    d.document.header.emplace_back();
    d.document.header.back().SetText("wide", "Caf\xE9 \x80");
    EXPECT_EQ(d.document.header[0].type, kLgString);
    EXPECT_EQ(d.document.header[1].type, kLgWString);
    const std::string text = d.WriteHeader();
    EXPECT_EQ(text, "<plain type=\"string\">Sans</plain>\r\n<wide type=\"wstring\">Caf\xC3\xA9 \xE2\x82\xAC</wide>\r\n");
    Doc back;
    ASSERT_EQ(back.Read(text), 0);
    EXPECT_EQ(back.document.header[1].GetText(), "Caf\xE9 \x80");
}

TEST(LgDataItem, KerningPairsAndUnknownObjectsRoundTrip)
{
    const std::string items =
        "<kerning type=\"array\" subtype=\"kerning_pair\">\r\n"
        "<pair height=\"12, 14 - 16, 5 - , - 3\" left=\"A\" right_image=\"v1\" right=\"V\" x=\"-2\" />\r\n"
        "</kerning>\r\n"
        "<other type=\"array\" subtype=\"swatch\">\r\n"
        "<swatch a=\"1\"><c>red &amp; blue</c><c/></swatch>\r\n"
        "</other>\r\n"
        "<empty type=\"array\" subtype=\"kerning_pair\">\r\n</empty>\r\n";
    Doc d;
    ASSERT_EQ(d.Read(items), 0);
    const auto* pair = dynamic_cast<const lgKerningPair*>(d.document.header[0].objects.at(0).get());
    ASSERT_TRUE(pair);
    // The four entries are 12 alone, 14 to 16, from 5 on, and up to 3; -1 marks the side that is
    // left open.
    ASSERT_EQ(pair->heights.size(), 4u);
    EXPECT_EQ(pair->heights[1].first, 14);
    EXPECT_EQ(pair->heights[1].last, 16);
    EXPECT_EQ(pair->heights[2].last, -1);
    EXPECT_EQ(pair->heights[3].first, -1);
    EXPECT_EQ(pair->x, -2);
    // The result is a normal form, not the input again: right comes before right_image, the open
    // range loses a blank, each object is indented by one space, and the empty array is written
    // with the subtype unknown. The swatch keeps its content, with the ampersand escaped again.
    EXPECT_EQ(d.WriteHeader(),
              "<kerning type=\"array\" subtype=\"kerning_pair\">\r\n"
              " <pair height=\"12, 14 - 16, 5 -, - 3\" left=\"A\" right=\"V\" right_image=\"v1\" x=\"-2\" />\r\n"
              "</kerning>\r\n"
              "<other type=\"array\" subtype=\"swatch\">\r\n"
              " <swatch a=\"1\"><c>red &amp; blue</c><c /></swatch>\r\n"
              "</other>\r\n"
              "<empty type=\"array\" subtype=\"unknown\">\r\n</empty>\r\n");
    // Any code will do here. The rows hold an empty height, two heights without a comma, a
    // fraction for x, text inside a pair, and an empty unc.
    for (const char* bad : {"<k type=\"array\" subtype=\"kerning_pair\"><pair height=\"1,,2\"/></k>",
                            "<k type=\"array\" subtype=\"kerning_pair\"><pair height=\"1 2\"/></k>",
                            "<k type=\"array\" subtype=\"kerning_pair\"><pair x=\"1.5\"/></k>",
                            "<k type=\"array\" subtype=\"kerning_pair\"><pair>text</pair></k>",
                            "<k type=\"array\" subtype=\"map_unicode\"><map unc=\"\"/></k>"}) {
        Doc e;
        EXPECT_NE(e.Read(bad), 0) << bad;
    }
}

} // namespace
