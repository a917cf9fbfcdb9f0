// The XML reader: events of small documents, its limits on hostile input, and
// agreement with libxml2 (through python3-lxml) on a table of well-formed and
// malformed documents in UTF-8, UTF-16 and Latin-1.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "lumiglyph/xml/XmlError.h"
#include "lumiglyph/xml/XmlInputBuffer.h"
#include "lumiglyph/xml/XmlReader.h"
#include "lumiglyph/xml/XmlStreams.h"
#include "lumiglyph/xml/XmlWriter.h"
#include "tests/common/RunCommand.h"

namespace {

// Two lowercase digits for each UTF-8 byte, so U"r" gives "72" and U+00E9 gives "c3a9". The Python
// script's hx() writes the same form, and no space or '=' inside a value can be mistaken for a
// separator.
std::string Hex(const std::u32string& s)
{
    static const char d[] = "0123456789abcdef";
    std::string out;
    // The byte must be unsigned: where char is signed, 0xC3 would be negative and c >> 4 would
    // index before the table.
    for (unsigned char c : XmlCodePointsToUtf8(s)) {
        out.push_back(d[c >> 4]);
        out.push_back(d[c & 15]);
    }
    return out;
}

// "OK" and the events (texts merged, empty texts dropped), or "ERR <code>".
std::string Events(const std::string& bytes)
{
    MemoryInputStream in(bytes.data(), bytes.size());
    XmlInputBuffer buffer(in);
    XmlReader reader(buffer);
    std::string out = "OK";
    std::u32string text;
    // Writes the gathered text as one T entry and starts afresh. It runs before every event that
    // is neither text nor the end of the document; text still pending at the end is dropped.
    auto flush = [&] {
        if (!text.empty())
            out += " T " + Hex(text);
        text.clear();
    };
    try {
        for (;;) {
            const int e = reader.Next();
            if (e == kXmlEventEndOfDocument)
                break;
            if (e == kXmlEventText) {
                // Text can arrive in several pieces, for instance around a comment or a CDATA
                // section. Joining them makes the result independent of where the reader splits.
                text += reader.CurrentValue();
                continue;
            }
            // The text goes out first, so that it stands before the markup that ended it. Events
            // of other kinds, such as external entity declarations, also flush but add no entry of
            // their own.
            flush();
            if (e == kXmlEventStartElement)
                out += " S " + Hex(reader.CurrentName());
            else if (e == kXmlEventEndElement)
                out += " E " + Hex(reader.CurrentName());
            else if (e == kXmlEventAttribute)
                out += " A " + Hex(reader.CurrentName()) + "=" + Hex(reader.CurrentValue());
        }
    } catch (const lg::error& e) {
        // A refusal replaces the events gathered so far, so a result starts with either "OK" or
        // "ERR". A bare int that was thrown gets the same form below, which lets ErrorOf treat
        // both kinds alike.
        return "ERR " + std::to_string(e.code);
    } catch (int e) {
        return "ERR " + std::to_string(e);
    }
    return out;
}

// The code after "ERR ", or 0 when the document was accepted, so "ERR 12" gives 12 and "OK S 72 E
// 72" gives 0.
int ErrorOf(const std::string& bytes)
{
    const std::string r = Events(bytes);
    return r.rfind("ERR ", 0) == 0 ? std::stoi(r.substr(4)) : 0;
}

// Widens each ASCII character with a zero byte: '<' becomes 3C 00 in little-endian order and 00 3C
// in big-endian. With bom false the result can be appended to an earlier piece, as the surrogate
// cases do, since only the start of a document carries the mark.
std::string Utf16(const std::string& ascii, bool bigEndian, bool bom)
{
    std::string out;
    if (bom)
        out += bigEndian ? std::string("\xFE\xFF") : std::string("\xFF\xFE");
    for (char c : ascii) {
        // The zero byte is built with a count because the literal "\0" would convert to an empty
        // string and add nothing.
        if (bigEndian)
            out += std::string(1, '\0') + c;
        else
            out += std::string(1, c) + std::string(1, '\0');
    }
    return out;
}

// Depth 2 gives "<a><a></a></a>": the innermost element has exactly the given depth, which lets a
// test stand right on the limit.
std::string Nested(int depth)
{
    std::string s;
    for (int i = 0; i < depth; ++i)
        s += "<a>";
    for (int i = 0; i < depth; ++i)
        s += "</a>";
    return s;
}

// Each entity from l1 to l9 refers ten times to the one before it, so &l9; stands for 10^9 copies
// of "lol", three billion characters, from less than a kilobyte of input. The reader has to stop
// by its limit, not by running out of memory.
std::string Laughs()
{
    std::string s = "<!DOCTYPE r [<!ENTITY l0 \"lol\">";
    for (int i = 1; i < 10; ++i) {
        s += "<!ENTITY l" + std::to_string(i) + " \"";
        for (int k = 0; k < 10; ++k)
            s += "&l" + std::to_string(i - 1) + ";";
        s += "\">";
    }
    return s + "]><r>&l9;</r>";
}

// The name is both the file name handed to Python and the key of its answer, so it must be unique
// and free of spaces. The bytes are a std::string because UTF-16 documents contain zero bytes.
struct Case
{
    const char* name;
    std::string bytes;
};

const std::vector<Case>& AgreementCases()
{
    // Some expected readings are easy to miss. A raw tab or line end in an attribute becomes a
    // space, "\r\n" just one, while &#9;, &#10; and &#13; keep their characters. In text, "\r\n"
    // and a lone "\r" both become "\n". The bytes 34 D8 1E DD are the pair D834 DD1E, which is
    // U+1D11E, the character that utf8_names_and_text spells F0 9D 84 9E. In
    // char_reference_markup, &#60; is resolved when the entity is declared, so &e; yields a real
    // <i/> element.
    static const std::vector<Case> cases = {
        // Well-formed.
        {"empty_element", "<ab/>"},
        {"declaration_attributes", "<?xml version=\"1.0\"?><r a=\"1\" b='two'>text</r>"},
        {"references", "<r>x&amp;y&#65;&#x42;&lt;&gt;&quot;&apos;</r>"},
        {"entity_with_markup", "<!DOCTYPE r [<!ENTITY e \"<b>in</b>tail\">]><r>a&e;b</r>"},
        {"nested_entities", "<!DOCTYPE r [<!ENTITY a \"A\"><!ENTITY b \"&a;&a;\">]><r x=\"&b;\">&b;</r>"},
        {"cdata_comment_pi", "<r>a<!-- c -->b<![CDATA[<&>]]>c<?pi data?>d</r>"},
        {"attribute_normalisation", "<r a=\"x\ty\nz\r\nw\" b=\"&#9;&#10;&#13;\" c=\"&#60;\"/>"},
        {"line_ends", "<r>a\r\nb\rc\n\rd</r>"},
        {"utf8_names_and_text", "<r \xC3\xA9=\"\xC3\xBC\">\xE2\x82\xAC\xF0\x9D\x84\x9E</r>"},
        {"utf8_bom", "\xEF\xBB\xBF<r>x</r>"},
        {"utf16le_bom", Utf16("<?xml version=\"1.0\" encoding=\"UTF-16\"?><r a=\"b\">t</r>", false, true)},
        {"utf16be_bom", Utf16("<?xml version=\"1.0\" encoding=\"utf-16\"?><r>t</r>", true, true)},
        {"utf16le_surrogates", Utf16("<r>", false, true) + std::string("\x34\xD8\x1E\xDD", 4) + Utf16("</r>", false, false)},
        {"latin1_prolog", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><r a=\"\xE9\">\xFC\xDF</r>"},
        {"latin1_short_name", "<?xml version='1.0' encoding='latin1'?><r>\xE9</r>"},
        {"ascii_prolog", "<?xml version=\"1.0\" encoding=\"US-ASCII\"?><r>plain</r>"},
        {"standalone", "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><r/>"},
        {"doctype_declarations", "<!DOCTYPE r [<!ELEMENT r (#PCDATA)><!ATTLIST r a CDATA \"d>x\"><!-- c -->]><r/>"},
        {"parameter_entity", "<!DOCTYPE r [<!ENTITY % p \"<!ENTITY g 'G'>\">%p;]><r>&g;</r>"},
        {"char_reference_markup", "<!DOCTYPE r [<!ENTITY e \"&#60;i/>\">]><r>&e;</r>"},
        {"misc_after_root", "<r/>\n<!-- end -->\n<?pi?>\n"},
        {"whitespace_between", "<r>\n <a>1</a>\n <b/>\n</r>"},
        {"depth_200", Nested(200)},
        // Malformed.
        {"unclosed", "<r><a></a>"},
        {"mismatched_end", "<r></s>"},
        {"duplicate_attribute", "<r a=\"1\" a=\"2\"/>"},
        {"less_than_in_attribute", "<r a=\"<\"/>"},
        {"undeclared_entity", "<r>&undefined;</r>"},
        {"cdata_end_in_text", "<r>]]></r>"},
        {"two_roots", "<r/><s/>"},
        {"text_after_root", "<r/>text"},
        {"text_before_root", "text<r/>"},
        {"unquoted_attribute", "<r a=1/>"},
        {"double_hyphen_in_comment", "<r><!-- a -- b --></r>"},
        {"reference_to_nul", "<r>&#0;</r>"},
        {"reference_to_surrogate", "<r>&#xD800;</r>"},
        {"control_character", "<r>\x01</r>"},
        {"bad_utf8", "<r>\xC3\x28</r>"},
        {"overlong_utf8", "<r>\xC0\xAF</r>"},
        {"latin1_without_declaration", "<r>\xE9\xE9</r>"},
        {"ascii_declared_high_byte", "<?xml version=\"1.0\" encoding=\"US-ASCII\"?><r>\xE9</r>"},
        {"utf16_lone_surrogate", Utf16("<r>", false, true) + std::string("\x34\xD8", 2) + Utf16("x</r>", false, false)},
        {"recursive_entities", "<!DOCTYPE r [<!ENTITY a \"&b;\"><!ENTITY b \"&a;\">]><r>&a;</r>"},
        {"billion_laughs", Laughs()},
        {"depth_300", Nested(300)},
        {"unbalanced_entity", "<!DOCTYPE r [<!ENTITY e \"<b>\">]><r>&e;</b></r>"},
        {"reserved_pi_target", "<r><?xml version=\"1.0\"?></r>"},
        {"bad_name_start", "<1r/>"},
        {"missing_end_of_reference", "<r>&amp</r>"},
        {"unterminated_attribute", "<r a=\"x/>"},
        {"unterminated_comment", "<r><!-- x </r>"},
    };
    return cases;
}

// Prints one line per file: its name, then "ERR", or "OK" and the entries in the format of Events.
// Adjacent T entries are merged by appending their hex digits, as the reader's text pieces are.
// Only XMLSyntaxError counts as a refusal; another exception ends the script with a failing exit
// status, which stops the test.
const char* kLxmlScript = R"(
import os, sys
from lxml import etree
def hx(s): return s.encode('utf-8').hex()
def walk(el, out):
    out.append('S ' + hx(el.tag))
    for k, v in el.attrib.items(): out.append('A ' + hx(k) + '=' + hx(v))
    if el.text: out.append('T ' + hx(el.text))
    for c in el:
        walk(c, out)
        if c.tail: out.append('T ' + hx(c.tail))
    out.append('E ' + hx(el.tag))
d = sys.argv[1]
for f in sorted(os.listdir(d)):
    p = etree.XMLParser(resolve_entities=True, load_dtd=False, no_network=True,
                        remove_comments=True, remove_pis=True, strip_cdata=True)
    try:
        root = etree.parse(os.path.join(d, f), p).getroot()
        out = []
        walk(root, out)
        merged = []
        for t in out:
            if t.startswith('T ') and merged and merged[-1].startswith('T '):
                merged[-1] += t[2:]
            else:
                merged.append(t)
        print(f + ' OK' + ''.join(' ' + t for t in merged))
    except etree.XMLSyntaxError:
        print(f + ' ERR')
)";

TEST(XmlReaderAgreement, AcceptsAndRefusesLikeLibxml2)
{
    // The process id keeps test processes that run at the same time out of each other's folder.
    const auto dir = std::filesystem::temp_directory_path() / ("pm_xml_agree_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    // Binary mode keeps line ends and zero bytes as they are. Each temporary stream closes at the
    // end of its statement, so the files are complete before Python opens them.
    for (const auto& c : AgreementCases())
        std::ofstream(dir / c.name, std::ios::binary) << c.bytes;
    // The script lies beside the folder, not in it, because it parses every file it finds there.
    std::ofstream(dir.string() + ".py") << kLxmlScript;
    std::string output;
    ASSERT_EQ(pmtest::RunCommand("/usr/bin/python3 " + dir.string() + ".py " + dir.string(), &output), 0)
        << "python3-lxml is needed";
    std::map<std::string, std::string> theirs;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        // Only the first space separates the name from the result; the later ones belong to the
        // event list.
        const size_t sp = line.find(' ');
        theirs[line.substr(0, sp)] = line.substr(sp + 1);
    }
    int refused = 0;
    for (const auto& c : AgreementCases()) {
        std::string ours = Events(c.bytes);
        // The script reports no error codes, so ours is cut down to the bare "ERR" before the
        // comparison.
        if (ours.rfind("ERR", 0) == 0) {
            ours = "ERR";
            ++refused;
        }
        // A case that Python printed no line for reads as an empty string here, which equals
        // neither form of ours and so fails.
        EXPECT_EQ(ours, theirs[c.name]) << c.name;
    }
    // A floor on the malformed part of the table, which lists 28 cases: the test cannot pass on
    // well-formed documents alone.
    EXPECT_GT(refused, 20);
    std::filesystem::remove_all(dir);
    std::filesystem::remove(dir.string() + ".py");
}

// Where this reader knowingly differs from libxml2.
TEST(XmlReader, RefusesExternalEntitiesInsteadOfLoadingThem)
{
    // Three kinds of reference end in the same code: a system entity in content, a public one in
    // an attribute value, and an unparsed NDATA entity in content.
    EXPECT_EQ(ErrorOf("<!DOCTYPE r [<!ENTITY x SYSTEM \"/etc/hostname\">]><r>&x;</r>"), kXmlErrExternalEntity);
    EXPECT_EQ(ErrorOf("<!DOCTYPE r [<!ENTITY x PUBLIC \"-//x\" \"x.ent\">]><r a=\"&x;\"/>"), kXmlErrExternalEntity);
    EXPECT_EQ(ErrorOf("<!DOCTYPE r [<!ENTITY x SYSTEM \"x.png\" NDATA png>]><r>&x;</r>"), kXmlErrExternalEntity);
    // Declared but unused, they do no harm.
    EXPECT_EQ(Events("<!DOCTYPE r [<!ENTITY x SYSTEM \"x\">]><r/>"), "OK S 72 E 72");
}

// External entities are announced, never loaded: each declaration is an
// event 16 (system literal) or 17 (with a public identifier) before the
// root; a reference to one in content is event 18 with its name, and the
// parse ends there with a refusal that says why.
TEST(XmlReader, AnnouncesExternalEntitiesAndEndsAtAReferenceToOne)
{
    // Of the four entities only a and b bring an event. The inner c is not external, and d,
    // declared with NDATA, is passed over: the start of r follows directly after b.
    const std::string doc = "<!DOCTYPE r [<!ENTITY a SYSTEM \"pics/a.ent\"><!ENTITY b PUBLIC \"-//Quire//B\" "
                            "\"b.ent\"><!ENTITY c \"inner\"><!ENTITY d SYSTEM \"d.png\" NDATA png>]>"
                            "<r>x&c;&a;y</r>";
    MemoryInputStream in(doc.data(), doc.size());
    XmlInputBuffer buffer(in);
    XmlReader reader(buffer);
    // Has to come before the error is thrown, or the message checked below could be null.
    RegisterXmlMessages();
    ASSERT_EQ(reader.Next(), kXmlEventExternalSystem);
    EXPECT_EQ(reader.SystemLiteral(), "pics/a.ent");
    EXPECT_TRUE(reader.PublicId().empty());
    ASSERT_EQ(reader.Next(), kXmlEventExternalPublic);
    EXPECT_EQ(reader.SystemLiteral(), "b.ent");
    EXPECT_EQ(reader.PublicId(), u"-//Quire//B");
    reader.PushBack();
    EXPECT_EQ(reader.Next(), kXmlEventExternalPublic);
    ASSERT_EQ(reader.Next(), kXmlEventStartElement);
    // The reference is expected straight after the start of r, with no text event for the "x" and
    // the expanded "inner" that precede it.
    ASSERT_EQ(reader.Next(), kXmlEventExternalReference);
    EXPECT_EQ(reader.CurrentName(), U"a");
    try {
        reader.Next();
        // FAIL records the failure and returns from the test; it does not throw, so the handler
        // below is not entered.
        FAIL() << "the parse goes on after an external reference";
    } catch (const lg::error& e) {
        EXPECT_EQ(e.code, kXmlErrExternalEntity);
        ASSERT_NE(e.message, nullptr);
        EXPECT_NE(std::string(e.message).find("external entity"), std::string::npos);
    }
}

// Restart begins a new document where the input stands.
TEST(XmlReader, RestartBeginsANewDocument)
{
    const std::string doc = "<!DOCTYPE a [<!ENTITY e \"E\">]><a><b k=\"&e;\"/></a>";
    MemoryInputStream in(doc.data(), doc.size());
    XmlInputBuffer buffer(in);
    XmlReader reader(buffer);
    ASSERT_EQ(reader.Next(), kXmlEventStartElement);
    EXPECT_EQ(reader.CurrentName(), U"a");
    // The input is not rewound: what remains is the b element and the stray </a>.
    reader.Restart();
    // "<b .../>" is now a root, and the entity of the old prolog is gone.
    try {
        // The error comes with the first event, so attribute values are resolved while the start
        // tag is read, not when their own events are fetched.
        reader.Next();
        FAIL() << "the old document's entity is still declared";
    } catch (const lg::error& e) {
        EXPECT_EQ(e.code, kXmlErrUndeclaredEntity);
    }
    const std::string second = "<b k=\"v\"/>";
    MemoryInputStream in2(second.data(), second.size());
    XmlInputBuffer buffer2(in2);
    XmlReader again(buffer2);
    ASSERT_EQ(again.Next(), kXmlEventStartElement);
    // The pending attribute and end events of b are dropped as well. The exhausted input then
    // gives the end of the document, whereas a fresh reader on empty input throws
    // kXmlThrowTooShort.
    again.Restart();
    // Nothing is open after a restart, and nothing is left to read.
    EXPECT_EQ(again.Next(), kXmlEventEndOfDocument);
}

TEST(XmlReader, Utf16ToTextKeepsAsciiBelow127)
{
    // The conversion goes by UTF-16 code unit: U+007F, U+00E9 and U+2122 give one '?' each and the
    // surrogate pair of U+1F600 gives two, five in all.
    EXPECT_EQ(XmlUtf16ToText(u"Ab c~\u007F\u00E9\u2122\U0001F600"), "Ab c~?????");
    EXPECT_EQ(XmlUtf16ToText(u""), "");
}

// The message registry: ranges searched in order; codes outside every range,
// and codes of a range without a pair, carry no message.
TEST(XmlError, MessagesComeFromTheRegisteredRanges)
{
    static const lg::MessagePair pairs[] = {{90001, "first"}, {90003, "third"}};
    ASSERT_TRUE(lg::RegisterMessages(90000, 90009, pairs, 2));
    // A range may overlap an earlier one. Registration succeeds, but 90001 still finds "first".
    static const lg::MessagePair shadowed[] = {{90001, "shadowed"}};
    ASSERT_TRUE(lg::RegisterMessages(90001, 90001, shadowed, 1));
    // A range whose lower end lies above its upper end is refused.
    EXPECT_FALSE(lg::RegisterMessages(90011, 90010, nullptr, 0));
    EXPECT_STREQ(lg::error(90001).message, "first");
    EXPECT_STREQ(lg::error(90003, 4, 5).message, "third");
    EXPECT_EQ(lg::error(90002).message, nullptr);
    EXPECT_EQ(lg::error(90010).message, nullptr);
    EXPECT_EQ(lg::error(-90001).message, nullptr);
    RegisterXmlMessages();
    EXPECT_STREQ(lg::error(kXmlErrVersion).message, "an XML version other than 1.0");
}

// The file stream: sizes, exact reads and writes, and its errors; a document
// read through it in 16 KB blocks.
TEST(XmlFileStream, ReadsAndWritesFilesAndRefusesShortTransfers)
{
    const auto path = std::filesystem::temp_directory_path() / ("pm_xmlfile_" + std::to_string(::getpid()) + ".xml");
    std::string doc = "<?xml version=\"1.0\"?><r>";
    // The document comes to 63918 bytes, so reading it takes four blocks and tags are split across
    // block boundaries.
    for (int i = 0; i < 5000; ++i)
        doc += "<i n=\"" + std::to_string(i) + "\"/>";
    doc += "</r>";
    {
        // The inner block ends this stream's life before the same file is opened for reading.
        FileStream out;
        out.OpenForWriting(path.string());
        out.Write(doc.data(), static_cast<int32_t>(doc.size()));
        EXPECT_EQ(out.Position(), static_cast<int64_t>(doc.size()));
    }
    FileStream in;
    in.OpenForReading(path.string());
    EXPECT_EQ(in.Remaining(), static_cast<int64_t>(doc.size()));
    XmlInputBuffer buffer(in);
    XmlReader reader(buffer);
    int items = 0;
    for (int e; (e = reader.Next()) != kXmlEventEndOfDocument;)
        items += e == kXmlEventStartElement ? 1 : 0;
    // The 5000 i elements and the root.
    EXPECT_EQ(items, 5001);
    EXPECT_TRUE(in.AtEnd());
    char ten[10];
    FileStream small;
    // Replaces the document with six bytes, so that the read of ten below must throw instead of
    // returning a part.
    std::ofstream(path, std::ios::binary) << "123456";
    small.OpenForReading(path.string());
    try {
        small.Read(ten, 10);
        FAIL();
    } catch (const lg::error& e) {
        EXPECT_EQ(e.code, kXmlErrShortTransfer);
    }
    FileStream missing;
    try {
        missing.OpenForReading((path.string() + ".missing"));
        FAIL();
    } catch (const lg::error& e) {
        EXPECT_EQ(e.code, kXmlErrCannotOpen);
        // No document position belongs to a failed open, and -1 stands for that in both fields.
        EXPECT_EQ(e.line, -1);
        EXPECT_EQ(e.column, -1);
    }
    // The same object is used again after its failed open. Folders cannot be created under /proc,
    // so this path fails even for a privileged user.
    EXPECT_THROW(missing.OpenForWriting("/proc/no-such-folder/x.xml"), lg::error);
    std::filesystem::remove(path);
}

TEST(XmlReader, BoundsEntityGrowthAndNesting)
{
    EXPECT_EQ(ErrorOf(Laughs()), kXmlErrEntityExpansion);
    // A cycle has no error code of its own: a and b refer to each other until the expansion limit
    // ends it, in attribute values as in content.
    EXPECT_EQ(ErrorOf("<!DOCTYPE r [<!ENTITY a \"&b;\"><!ENTITY b \"&a;\">]><r x=\"&a;\"/>"), kXmlErrEntityExpansion);
    EXPECT_EQ(ErrorOf(Nested(XmlReader::kMaxElementDepth + 1)), kXmlErrNestingTooDeep);
    // The limit itself is still accepted; one level more is refused.
    EXPECT_EQ(ErrorOf(Nested(XmlReader::kMaxElementDepth)), 0);
}

TEST(XmlReader, ErrorCodesOfTheGrammar)
{
    // A code of 0 means accepted. The four bytes of "<r/>" are too short for the reader although
    // they are well-formed, while "<root/>" passes. Naming utf-16 in a document of single bytes
    // gives the same error as an unknown encoding. E2 82 is the start of a three-byte character
    // cut off by the end of input.
    const std::pair<std::string, int> cases[] = {
        {"<r></s>", kXmlErrEndTagMismatch},
        {"<r a=\"<\"/>", kXmlErrLessThanInAttribute},
        {"<r>&nope;</r>", kXmlErrUndeclaredEntity},
        {"<?xml version=\"1.1\"?><r/>", kXmlErrVersion},
        {"<?xml version=\"\"?><r/>", kXmlErrEmptyVersion},
        {"<?xml version=\"1.0\" encoding=\"ebcdic\"?><r/>", kXmlErrEncodingName},
        {"<?xml version=\"1.0\" encoding=\"utf-16\"?><r/>", kXmlErrEncodingName},
        {"<!DOCTYPE r [<!ENTITY a \"1\"><!ENTITY a \"2\">]><r/>", kXmlErrGeneralEntityTwice},
        {"<!DOCTYPE r [<!ENTITY % a \"1\"><!ENTITY % a \"2\">]><r/>", kXmlErrParameterEntityTwice},
        {"<r>&#65</r>", kXmlErrDecimalReferenceEnd},
        {"<r>&#x41</r>", kXmlErrHexReferenceEnd},
        {"<root>", kXmlErrUnexpectedEnd},
        {"<r a=1/>", kXmlErrQuoteExpected},
        {"<root/>", 0},
        {"<r/>", kXmlThrowTooShort},
        {"<r/", kXmlThrowTooShort},
        {"", kXmlThrowTooShort},
        {"<r>\xE2\x82", kXmlErrInputEndedInCharacter},
        {"<?xml version='1.0' encoding='ASCII'?><r>\xE9</r>", kXmlErrBadByte},
    };
    for (const auto& [doc, code] : cases)
        EXPECT_EQ(ErrorOf(doc), code) << doc;
}

TEST(XmlReader, EventsOfAnEmptyElementAndPushBack)
{
    const std::string doc = "<r a='1' b=\"2\"/>";
    MemoryInputStream in(doc.data(), doc.size());
    XmlInputBuffer buffer(in);
    XmlReader reader(buffer);
    EXPECT_EQ(reader.Next(), kXmlEventStartElement);
    EXPECT_TRUE(XmlNameEquals(reader.CurrentName(), "r"));
    EXPECT_EQ(reader.Next(), kXmlEventAttribute);
    EXPECT_TRUE(XmlNameEquals(reader.CurrentName(), "a"));
    EXPECT_EQ(XmlValueToText(reader.CurrentValue()), "1");
    EXPECT_EQ(reader.Next(), kXmlEventAttribute);
    EXPECT_EQ(XmlValueToText(reader.CurrentValue()), "2");
    // An empty element has no end tag, yet its end event comes after the attributes, as for any
    // other element.
    EXPECT_EQ(reader.Next(), kXmlEventEndElement);
    reader.PushBack();
    EXPECT_EQ(reader.Next(), kXmlEventEndElement);
    EXPECT_TRUE(XmlNameEquals(reader.CurrentName(), "r"));
    EXPECT_EQ(reader.Next(), kXmlEventEndOfDocument);
    // The end of the document can be asked for repeatedly.
    EXPECT_EQ(reader.Next(), kXmlEventEndOfDocument);
}

TEST(XmlReader, ReadsBackWhatTheWriterWrote)
{
    MemoryOutputStream out;
    XmlWriter w(out);
    w.WriteDeclaration();
    w.StartElement("LmG");
    // These characters survive only if the writer escapes them: a raw tab or line end in an
    // attribute would be read back as a space.
    w.WriteAttribute("version", "1 <&>'\"\t\n\r");
    w.WriteTextW(u"caf\u00E9 \U0001F600\r\n");
    w.StartElement("d");
    w.WriteDouble(0.25);
    w.EndElement();
    w.EndElement();
    // Events are compared instead of bytes, so the writer is free to spell a reference
    // differently. In the text, "\r" must be written as a reference, or "\r\n" would be read back
    // as "\n" alone.
    EXPECT_EQ(Events(out.Text()), Events("<LmG version=\"1 &lt;&amp;&gt;&apos;&quot;&#9;&#10;&#13;\">"
                                         "caf\xC3\xA9 \xF0\x9F\x98\x80&#13;\n<d>0.25</d></LmG>"));
    // Both sides above pass through the same reader and would also match if both were refused or
    // both lost a character. This checks the value against the original string.
    EXPECT_NE(Events(out.Text()).find(Hex(U"1 <&>'\"\t\n\r")), std::string::npos);
}

} // namespace
