// The Type 1 key table, scanner, charstring interpreter and reader on small
// programs made here, the three file forms of a real font, and hostile input.
#include <gtest/gtest.h>

#include "outline/engine/GLYPHHINTS.h"
#include "outline/files/Type1KeyTable.h"
#include "tests/outline/files/Type1TestSupport.h"

using namespace t1test;

namespace
{

// Builds small Type 1 fonts in memory and checks how they are read, from single keys and tokens
// through charstrings to whole fonts. Charstring turns text into an encrypted glyph program, and
// Program wraps such programs in a clear header and an encrypted private part; both use the cipher
// below, each with its own start key. The charstring tests call the decrypt and build steps
// directly on a parser that has no input, while the reader tests hand over a complete font. Tests
// on real fonts need the URW files installed, and some also run t1utils, Python or Ghostscript.
std::vector<uint8_t> Encrypt(const std::vector<uint8_t>& plain, uint16_t key)
{
    std::vector<uint8_t> out;
    for (uint8_t p : plain) {
        const auto c = static_cast<uint8_t>(p ^ (key >> 8));
        // The next key depends on the encrypted byte, not the plain one, so bytes must be handled
        // in order. The sum is done in 32 unsigned bits, where its largest value still fits, and
        // then cut to 16. From key 4330 a zero byte becomes 4330 >> 8 = 16, and the next key is
        // 48945.
        key = static_cast<uint16_t>((uint32_t(c) + key) * 52845u + 22719u);
        out.push_back(c);
    }
    return out;
}

// Charstring numbers and operators from text ("10 20 rlineto"); escapes as "12.6".
std::vector<uint8_t> Charstring(const std::string& program)
{
    // Escaped operators are two bytes, 12 and then their own code. The last two names stand for
    // codes the interpreter is expected not to know, one plain and one escaped.
    static const std::map<std::string, std::vector<uint8_t>> ops = {
        {"hstem", {1}}, {"vstem", {3}}, {"vmoveto", {4}}, {"rlineto", {5}}, {"hlineto", {6}}, {"vlineto", {7}},
        {"rrcurveto", {8}}, {"closepath", {9}}, {"callsubr", {10}}, {"return", {11}}, {"hsbw", {13}},
        {"endchar", {14}}, {"rmoveto", {21}}, {"hmoveto", {22}}, {"vhcurveto", {30}}, {"hvcurveto", {31}},
        {"vstem3", {12, 1}}, {"hstem3", {12, 2}}, {"seac", {12, 6}}, {"sbw", {12, 7}}, {"div", {12, 12}},
        {"callothersubr", {12, 16}}, {"pop", {12, 17}}, {"setcurrentpoint", {12, 33}}, {"bad", {2}},
        {"unknownescape", {12, 40}}};
    std::vector<uint8_t> out = {0, 0, 0, 0}; // lenIV bytes
    std::istringstream in(program);
    for (std::string w; in >> w;) {
        const auto op = ops.find(w);
        if (op != ops.end()) {
            out.insert(out.end(), op->second.begin(), op->second.end());
            continue;
        }
        const int32_t v = std::stoi(w);
        // One byte holds the small numbers: -107 becomes 32, 0 becomes 139 and 107 becomes 246,
        // which leaves the bytes below 32 to operators.
        if (v >= -107 && v <= 107) {
            out.push_back(static_cast<uint8_t>(v + 139));
        } else if (v >= 108 && v <= 1131) {
            // Two bytes cover 108 to 1131. For 500 the rest is 392, so the bytes are 247 + 1 = 248
            // and 136; 1131 gives 250 and 255, the last pair of this form.
            out.push_back(static_cast<uint8_t>(247 + (v - 108) / 256));
            out.push_back(static_cast<uint8_t>((v - 108) % 256));
        } else if (v <= -108 && v >= -1131) {
            // The mirror image for negative numbers: -108 gives 251 and 0, -1131 gives 254 and
            // 255. The sign is turned first so that division and remainder work on positive
            // values.
            out.push_back(static_cast<uint8_t>(251 + (-v - 108) / 256));
            out.push_back(static_cast<uint8_t>((-v - 108) % 256));
        } else {
            // Anything larger takes the byte 255 and four bytes, highest first. The unsigned copy
            // keeps the two's complement bits of a negative number while it is shifted.
            const auto u = static_cast<uint32_t>(v);
            out.insert(out.end(), {255, static_cast<uint8_t>(u >> 24), static_cast<uint8_t>(u >> 16),
                                   static_cast<uint8_t>(u >> 8), static_cast<uint8_t>(u)});
        }
    }
    // The lead bytes are encrypted with the rest, since the decoder has to run its key through
    // them before the first real byte.
    return Encrypt(out, 4330);
}

void Append(std::vector<uint8_t>& out, const std::string& text) { out.insert(out.end(), text.begin(), text.end()); }

// A plain text program with a binary encrypted part holding the subroutines
// and the glyphs (name, program).
std::vector<uint8_t> Program(const std::vector<std::string>& subrs,
                             const std::vector<std::pair<std::string, std::string>>& glyphs,
                             const std::string& head = "/Encoding StandardEncoding def\n",
                             const std::string& privateExtra = "")
{
    // The family name holds a pair of inner parentheses on purpose: a scanner that stopped at the
    // first closing one would lose the end of the name.
    std::vector<uint8_t> out;
    Append(out, "%!PS-AdobeFont-1.0: Test 001.000\n11 dict begin\n/FontName /Test-Regular def\n"
                "/FontInfo 3 dict dup begin\n/FamilyName (Test (Family)) readonly def\n"
                "/Weight (Bold) readonly def\nend readonly def\n/FontMatrix [0.001 0 0 0.001 0 0] readonly def\n" +
                    head + "currentdict end\ncurrentfile eexec\n");
    // The encrypted part also begins with four bytes that the reader drops. With key 55665 the
    // first becomes 0xB8, which is not a hex digit, so the part can be told from one written in
    // hex.
    std::vector<uint8_t> priv = {'a', 'b', 'c', 'd'};
    Append(priv, "dup /Private 8 dict dup begin\n/RD{string currentfile exch readstring pop}executeonly def\n"
                 "/ND{noaccess def}executeonly def\n/NP{noaccess put}executeonly def\n" +
                     privateExtra + "/Subrs " + std::to_string(subrs.size()) + " array\n");
    for (size_t i = 0; i < subrs.size(); ++i) {
        const auto cs = Charstring(subrs[i]);
        // The length counts the encrypted bytes, lead bytes included, and exactly one space
        // follows RD. A further space would be taken as the first byte of the program and shift
        // all the others.
        Append(priv, "dup " + std::to_string(i) + " " + std::to_string(cs.size()) + " RD ");
        priv.insert(priv.end(), cs.begin(), cs.end());
        Append(priv, " NP\n");
    }
    Append(priv, "ND\n2 index /CharStrings " + std::to_string(glyphs.size()) + " dict dup begin\n");
    for (const auto& [name, program] : glyphs) {
        const auto cs = Charstring(program);
        Append(priv, "/" + name + " " + std::to_string(cs.size()) + " RD ");
        priv.insert(priv.end(), cs.begin(), cs.end());
        Append(priv, " ND\n");
    }
    Append(priv, "end\nend\nreadonly put\nnoaccess put\ndup/FontName get exch definefont pop\nmark currentfile closefile\n");
    // The charstrings inside are already encrypted with their own key, so a reader has to undo two
    // layers to reach a glyph program.
    const auto enc = Encrypt(priv, 55665);
    out.insert(out.end(), enc.begin(), enc.end());
    Append(out, "\n0000000000000000000000000000000000000000000000000000000000000000\ncleartomark\n");
    return out;
}

std::vector<std::string> Tokens(const std::string& text)
{
    TYPE1PARSER p(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    std::vector<std::string> out;
    // A false return ends the list, so a token that is wrongly refused shows up as a list that is
    // too short.
    for (std::string t; p.NextToken(t);)
        out.push_back(t);
    return out;
}

} // namespace

TEST(Type1KeyTable, FindsKeysByIdExactly)
{
    // Id 0 means that the key is not known. The list has a known key in the wrong case, tokens
    // that differ only by a bar or a dash, a long unknown name, an empty token and a null pointer.
    const struct
    {
        const char* token;
        int32_t id;
    } cases[] = {{"/CharStrings", 3}, {"eexec", 47}, {"/FSType", 89}, {"/MorvanetSeac", 88}, {"/charstrings", 0},
                 {"/|", 33}, {"/|-", 32}, {"/-|", 31}, {"/Private", 1}, {"def", 48}, {"closefile", 87},
                 {"/BlendDesignPositions", 49}, {"", 0}, {"/ABCDEFGHIJKLMNOPQRSTUVWXY", 0}, {nullptr, 0}};
    // The second round shows that setting up the table again leaves the ids as they were.
    for (int round = 0; round < 2; ++round) {
        InitType1KeyTable();
        for (const auto& c : cases)
            EXPECT_EQ(FindType1Key(c.token), c.id) << (c.token ? c.token : "null");
    }
    EXPECT_STREQ(Type1KeyText(kT1ND), "/ND");
    EXPECT_STREQ(Type1KeyText(kT1BarDash), "/|-");
}

TEST(Type1Scanner, TokensValuesAndArrays)
{
    // Brackets, braces and a slash end the token before them without any space, but inside a
    // comment they are plain text up to the line end.
    EXPECT_EQ(Tokens("/a/b{c}[1 2]"), (std::vector<std::string>{"/a", "/b", "{", "c", "}", "[", "1", "2", "]"}));
    EXPECT_EQ(Tokens("% a {comment} [x]\n/Name{"), (std::vector<std::string>{"% a {comment} [x]", "/Name", "{"}));
    // The two bytes above 127 give no token at all, and a tab separates words as a space does.
    EXPECT_EQ(Tokens("\x80\x81 x\ty"), (std::vector<std::string>{"x", "y"}));

    // The prefixes 16# and 8# are taken as a base, while 2#101 is expected to give 101. Reading
    // stops at the first character that does not fit, so "12abc" gives 12, and text without a
    // leading number gives 0.
    const struct
    {
        const char* text;
        int32_t value;
    } ints[] = {{"16#FF", 255}, {"8#17", 15}, {"2#101", 101}, {"-42", -42}, {"12abc", 12}, {"abc", 0}, {"16#000", 0}};
    for (const auto& c : ints) {
        TYPE1PARSER p(reinterpret_cast<const uint8_t*>(c.text), std::strlen(c.text));
        EXPECT_EQ(p.ReadInt(), c.value) << c.text;
    }

    const std::string s = "x (a (nested) string\nwith a break) rest";
    TYPE1PARSER ps(reinterpret_cast<const uint8_t*>(s.data()), s.size());
    std::string out;
    // The word before the string is skipped, the inner parentheses stay in the result and the line
    // break becomes a space.
    EXPECT_EQ(ps.ReadString(out), 1);
    EXPECT_EQ(out, "a (nested) string with a break");

    // Nested lists come back flat, and the shape tells them apart: "[1 2 3]" has shape 3, 0 and
    // "[[1 2 3]]" has 1, 3. Numbers may carry C prefixes, so 0x10 is 16 and 010 is 8.
    const struct
    {
        const char* text;
        std::vector<int32_t> values;
        std::array<uint16_t, 2> shape;
    } arrays[] = {{"[1 2 3]", {1, 2, 3}, {3, 0}}, {"[[1 2] [3 4]]", {1, 2, 3, 4}, {2, 2}},
                  {"{0x10 010 -5}", {16, 8, -5}, {3, 0}}, {"[[1 2 3]]", {1, 2, 3}, {1, 3}}};
    for (const auto& c : arrays) {
        TYPE1PARSER p(reinterpret_cast<const uint8_t*>(c.text), std::strlen(c.text));
        std::vector<int32_t> values;
        std::array<uint16_t, 16> shape{};
        p.ReadIntArray(values, shape, 64);
        EXPECT_EQ(values, c.values) << c.text;
        EXPECT_EQ(shape[0], c.shape[0]) << c.text;
        EXPECT_EQ(shape[1], c.shape[1]) << c.text;
    }
    const std::string bad = "maybe";
    TYPE1PARSER pb(reinterpret_cast<const uint8_t*>(bad.data()), bad.size());
    // A refused word and a real false both return 0; the error code is what separates them.
    EXPECT_EQ(pb.ReadBool(), 0);
    EXPECT_EQ(pb.GetError(), kT1BadBoolean);
}

TEST(Type1Charstrings, OperatorsBuildTheGlyph)
{
    // Coordinates are running sums that start at the side bearing: after "10 500 hsbw", 100
    // hlineto ends at x 110. Halves round up: 7 2 div is 3.5 and gives y 4, then -3.5 from x 10000
    // gives 9997. In the flex case the first move, to (100, 0), is only a reference point; the
    // other six are summed from there, (110, 10), (120, 20), (130, 10) and so on, and become the
    // points of the two curves.
    const struct
    {
        const char* program;
        std::vector<std::string> outline;
        int32_t advance;
    } cases[] = {
        // A line drawn while the glyph is empty is a move.
        {"10 500 hsbw 20 30 rlineto endchar", {}, 500},
        {"10 500 hsbw 0 0 rmoveto 100 hlineto 50 vlineto closepath endchar", {"M 10 0", "L 110 0", "L 110 50"}, 500},
        // The number forms at their limits.
        {"0 0 hsbw 107 -107 rmoveto 108 -108 rlineto 1131 -1131 rlineto endchar",
         {"M 107 -107", "L 215 -215", "L 1346 -1346"}, 0},
        {"0 0 hsbw 0 0 rmoveto 100000 10 div 7 2 div rlineto -7 2 div 0 rlineto endchar",
         {"M 0 0", "L 10000 4", "L 9997 4"}, 0},
        {"0 0 hsbw 0 0 rmoveto 10 20 30 40 vhcurveto 5 6 7 8 hvcurveto endchar",
         {"M 0 0", "C 0 10 20 40 60 40", "C 65 40 71 47 71 55"}, 0},
        // Flex: seven points give two curves and no move.
        {"0 0 hsbw 0 0 rmoveto 0 1 callothersubr 100 0 rmoveto 0 2 callothersubr 10 10 rmoveto 0 2 callothersubr "
         "10 10 rmoveto 0 2 callothersubr 10 -10 rmoveto 0 2 callothersubr 10 -10 rmoveto 0 2 callothersubr "
         "10 10 rmoveto 0 2 callothersubr 10 10 rmoveto 0 2 callothersubr 50 160 0 3 0 callothersubr pop pop "
         "setcurrentpoint endchar",
         {"M 0 0", "C 110 10 120 20 130 10", "C 140 0 150 10 160 20"}, 0},
        // An unknown escape leaves its operands.
        {"0 0 hsbw 5 6 unknownescape rmoveto endchar", {}, 0},
    };
    for (const auto& c : cases) {
        auto bytes = Charstring(c.program);
        // No font program stands behind this parser, so these charstrings have to do without
        // subroutines.
        TYPE1PARSER p(nullptr, 0);
        // Decryption works in place and has to come before BuildGlyph, which gets the same buffer
        // and the same length.
        p.DecryptCharstring(bytes.data(), static_cast<int32_t>(bytes.size()));
        std::unique_ptr<GLYPH> g(p.BuildGlyph(bytes.data(), static_cast<int32_t>(bytes.size()), 0, 1));
        ASSERT_TRUE(g) << c.program;
        // The operands 5 and 6 stay on the stack, so the rmoveto that follows uses them.
        // OutlineLines prints nothing for a lone move, which is why the node itself is looked at
        // here.
        if (std::string(c.program).find("unknownescape") != std::string::npos) {
            EXPECT_EQ(OutlineLines(*g), std::vector<std::string>()) << c.program;
            EXPECT_EQ(g->count, 1) << "a move to (5, 6)";
            EXPECT_EQ(Node::GetPoint(g->GetNode(0), 1, 0, 0).x, 5);
            continue;
        }
        EXPECT_EQ(OutlineLines(*g), c.outline) << c.program;
        EXPECT_EQ(g->GetAdvance(0).x, c.advance) << c.program;
    }
}

TEST(Type1Charstrings, FailuresDropTheGlyph)
{
    const struct
    {
        const char* program;
        int16_t error;
    } cases[] = {
        {"0 0 hsbw bad endchar", kT1UnknownOperator},
        {"0 0 hsbw 1 0 div endchar", kT1DivideByZero},
        {"0 0 hsbw 1 2 3 4 5 rrcurveto", kT1StackUnderflow},
        {"1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24 25", kT1StackOverflow},
        {"0 0 hsbw 99 callsubr endchar", kT1UnknownSubr},
        {"0 0 hsbw 0 callsubr endchar", kT1SubrsTooDeep}, // subroutine 0 calls itself
        {"0 0 hsbw 1 callsubr endchar", kT1TooMuchWork},  // a wide tree of calls
    };
    // Subroutine 0 calls itself; 1 calls 2 three times, 2 calls 3 three times and so on.
    std::vector<std::string> subrs = {"0 callsubr return"};
    // Subroutine 1 leads to 15 by calls that triple at each level, so the last one would run 3 to
    // the power 14, or 4782969 times. The nesting stays finite, so this case is about the amount
    // of work and not about recursion.
    for (int i = 1; i < 15; ++i) {
        const std::string next = std::to_string(i + 1) + " callsubr ";
        subrs.push_back(next + next + next + "return");
    }
    subrs.push_back("return");
    for (const auto& c : cases) {
        // The second glyph is sound and must survive. It is expected at index 0, so a dropped
        // glyph leaves no gap in the numbering.
        const auto program = Program(subrs, {{"a", c.program}, {"b", "0 300 hsbw endchar"}});
        const auto font = ReadType1(program);
        ASSERT_TRUE(font) << c.program;
        ASSERT_EQ(font->GetGlyphCount(), 1) << c.program;
        EXPECT_STREQ(font->GetGlyph(0)->name, "b");
        TYPE1PARSER p(nullptr, 0);
        auto bytes = Charstring(c.program);
        p.DecryptCharstring(bytes.data(), static_cast<int32_t>(bytes.size()));
        // Without the subroutines the calls fail as unknown.
        std::unique_ptr<GLYPH> g(p.BuildGlyph(bytes.data(), static_cast<int32_t>(bytes.size()), 0, 1));
        EXPECT_FALSE(g);
        // This parser has no subroutines, so a program with callsubr fails here for another reason
        // than inside the font; the exact code is compared only for the others.
        if (std::string(c.program).find("callsubr") == std::string::npos) {
            EXPECT_EQ(p.GetStackError(), c.error) << c.program;
        }
    }
}

TEST(Type1Reader, HintsSeacAndFontValues)
{
    // Subroutine 4 is the usual hint replacement call: it passes 3 to othersubr 3, pops a number
    // back and calls that subroutine. Numbers 0 to 3 only return, so they are there to keep the
    // numbering.
    const auto program = Program(
        {"return", "return", "return", "return", "3 1 3 callothersubr pop callsubr return"},
        {{"A", "10 600 hsbw 0 20 hstem 100 50 vstem 0 0 rmoveto 100 hlineto 4 callsubr 20 30 hstem 100 vlineto "
               "endchar"},
         {"acute", "20 300 hsbw 0 500 rmoveto 50 100 rlineto endchar"},
         {"Aacute", "10 600 hsbw 5 100 50 65 194 seac"}},
        "/Encoding StandardEncoding def\n",
        "/BlueValues [-15 0 500 515] def\n/StdHW [90] def\n/StemSnapH [100 80] def\n/FSType 12 def\n");
    const auto font = ReadType1(program);
    ASSERT_TRUE(font);
    EXPECT_EQ(font->info.fontName, "Test-Regular");
    EXPECT_EQ(font->info.familyName, "Test (Family)");
    EXPECT_EQ(font->info.weightName, "Bold");
    EXPECT_EQ(font->info.unitsPerEm, 1000);
    ASSERT_EQ(font->GetGlyphCount(), 3);
    const GLYPH* a = font->GetGlyph(0);
    ASSERT_NE(a->hints, nullptr);
    // The stems met, then a new set from node 2 on with the replacement stem.
    std::vector<std::pair<int, int>> seq;
    for (const ITEM6A& r : a->hints->replacement)
        seq.push_back({r.kind, r.value});
    // Kinds 1 and 2 are a horizontal and a vertical stem with their index, and 255 is a switch
    // with its node. The move is node 0 and the line node 1, so the switch lands before node 2,
    // and the stem declared after it is horizontal number 1.
    EXPECT_EQ(seq, (std::vector<std::pair<int, int>>{{1, 0}, {2, 0}, {255, 2}, {1, 1}}));
    EXPECT_EQ(a->hints->horizontal[1].a, 20);
    EXPECT_EQ(a->hints->vertical[0].a, 110) << "the side bearing is added";
    // seac: base and accent (accent moved by sbx + adx - asb).
    const GLYPH* composite = font->GetGlyph(2);
    ASSERT_NE(composite->components, nullptr);
    ASSERT_EQ(composite->components->size(), 2u);
    // The seac operands 65 and 194 are character codes in StandardEncoding, for A and acute; the
    // components hold the glyph indices found for them.
    EXPECT_EQ((*composite->components)[0].glyph, 0);
    EXPECT_EQ((*composite->components)[1].glyph, 1);
    // The bearing taken off is the 5 given to seac, not the 20 in the accent's own hsbw, so the
    // shift is 105.
    EXPECT_EQ((*composite->components)[1].masters[0].dx, 10 + 100 - 5);
    EXPECT_EQ((*composite->components)[1].masters[0].dy, 50);
    // StdHW first, then the other snap values, and the stems built from them.
    std::vector<std::string> stems;
    for (const STEM& s : font->tt.horizontalStems)
        stems.push_back(s.name);
    // The snap values 100 and 80 come out in rising order after the standard width, whatever their
    // order in the font.
    EXPECT_EQ(stems, (std::vector<std::string>{"Y: 90", "Y: 80", "Y: 100"}));
    // The font says 12, which is 8 + 4, and only the 8 is kept.
    EXPECT_EQ(font->tt.fsType, 8);
    // The count is of single numbers, not of bottom and top pairs: two zones give 4.
    EXPECT_EQ(font->info.blueCounts[MASTERVALUES::kBlueValues], 4);
    EXPECT_EQ(font->masterValues[0].Value(MASTERVALUES::kBlueValues, 0), -15);
}

TEST(Type1Reader, EncodingKeepsTheFirstSlotOfAName)
{
    // The loop that fills the vector with .notdef also contains a put, but it must not be taken
    // for an entry; only the "dup ... put" lines name slots.
    const auto program = Program({}, {{"a", "0 500 hsbw endchar"}},
                                 "/Encoding 256 array\n0 1 255 {1 index exch /.notdef put} for\n"
                                 "dup 65 /a put\ndup 66 /a put\ndup 67 /b put\nreadonly def\n");
    const auto font = ReadType1(program);
    ASSERT_TRUE(font);
    ASSERT_TRUE(font->encoding);
    EXPECT_STREQ(font->encoding->GetName(65), "a");
    // The second slot for the same name is called after its index, so a name leads to one slot
    // only. Slot 67 keeps "b" although the font has no such glyph.
    EXPECT_STREQ(font->encoding->GetName(66), "_0066");
    EXPECT_STREQ(font->encoding->GetName(67), "b");
}

TEST(Type1Reader, TheThreeFileFormsGiveTheSameFont)
{
    const auto path = UrwFolder() / "NimbusSans-Regular.t1";
    const auto binary = ReadBytes(path);
    ASSERT_FALSE(binary.empty());
    // The process id keeps test runs that happen at the same time out of each other's files.
    const auto dir = std::filesystem::temp_directory_path() / ("pm_t1_forms_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    ASSERT_EQ(RunCommand("t1ascii " + path.string() + " " + (dir / "a.pfa").string(), nullptr), 0) << "t1utils";
    ASSERT_EQ(RunCommand("t1binary " + path.string() + " " + (dir / "a.pfb").string(), nullptr), 0) << "t1utils";
    const auto pfa = ReadBytes(dir / "a.pfa");
    const auto pfb = ReadBytes(dir / "a.pfb");
    // A PFB file is cut into segments, each opened by the byte 0x80. The check makes sure that the
    // segmented form is really what gets tested.
    ASSERT_EQ(pfb.at(0), 0x80);
    const auto reference = ReadType1(binary);
    ASSERT_TRUE(reference);
    // The path constructor reads the file itself.
    const auto fromPath = ReadType1(dir / "a.pfb");
    for (const auto* form : {&pfa, &pfb, &binary}) {
        const auto font = ReadType1(*form);
        ASSERT_TRUE(font);
        ASSERT_EQ(font->GetGlyphCount(), reference->GetGlyphCount());
        for (int32_t g = 0; g < font->GetGlyphCount(); ++g) {
            ASSERT_STREQ(font->GetGlyph(g)->name, reference->GetGlyph(g)->name);
            // Glyphs are compared by index, so their order has to agree as well as their names and
            // outlines.
            ASSERT_EQ(OutlineLines(*font->GetGlyph(g)), OutlineLines(*reference->GetGlyph(g)));
        }
    }
    ASSERT_TRUE(fromPath);
    EXPECT_EQ(fromPath->GetGlyphCount(), reference->GetGlyphCount());
    EXPECT_EQ(fromPath->sourceFile, (dir / "a.pfb").string());
    char name[64] = {};
    // The name is read by a parser of its own, without building a font.
    TYPE1PARSER head(pfa.data(), pfa.size());
    EXPECT_EQ(head.ReadFontName(name, sizeof name), 1);
    EXPECT_STREQ(name, "NimbusSans-Regular");
    std::filesystem::remove_all(dir);
}

TEST(Type1Reader, TruncatedAndHostilePrograms)
{
    const auto whole = ReadBytes(UrwFolder() / "NimbusSans-Regular.t1");
    ASSERT_FALSE(whole.empty());
    // Cut before the glyphs: fails, and the font made for it is gone.
    const size_t glyphs = std::string(whole.begin(), whole.end()).find("eexec") + 200;
    {
        // The cut is 200 bytes after the word eexec, so the header is complete and the encrypted
        // part has only just begun.
        std::vector<uint8_t> cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(glyphs));
        TYPE1PARSER p(cut.data(), cut.size());
        FONT* font = nullptr;
        EXPECT_EQ(p.ReadType1Font(font, nullptr, 2), 0);
        // On failure the caller's pointer must be null, since nobody here would free a half built
        // font.
        EXPECT_EQ(font, nullptr);
    }
    // Cut in the middle of the glyphs, or in a glyph program, or cut to a
    // third: refused as truncated, not handed on half read.
    for (const size_t size : {whole.size() * 2 / 3, whole.size() / 3, whole.size() - 2000}) {
        // These cuts lie further in, where some glyphs could already have been read, so the error
        // code is checked too and not just the missing font.
        std::vector<uint8_t> cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(size));
        TYPE1PARSER p(cut.data(), cut.size());
        FONT* font = nullptr;
        EXPECT_EQ(p.ReadType1Font(font, nullptr, 2), 0) << size;
        EXPECT_EQ(font, nullptr) << size;
        EXPECT_EQ(p.GetError(), kT1Truncated) << size;
    }
    // Huge lengths and counts.
    for (const char* text : {"/Subrs 5 array dup 0 99999999 RD xxxx", "/CharStrings 2000000000 dict dup begin /a -5 RD ",
                             "/Encoding 256 array dup 300 /a put def", "/Subrs 2000000000 array dup 0 4 RD xxxx NP"}) {
        std::string program = std::string("%!PS-AdobeFont-1.0\n") + text + "\n";
        TYPE1PARSER p(reinterpret_cast<const uint8_t*>(program.data()), program.size());
        FONT* font = nullptr;
        // The result is left open because refusing the program or reading what is there are both
        // allowed; the case is about getting through the sizes and the slot number 300 without a
        // crash.
        p.ReadType1Font(font, nullptr, 2);
        // The pointer starts as null, so this also holds when no font was made.
        delete font;
    }
}

TEST(Type1Reader, FontInfoStringsWithParenthesesAreKept)
{
    LoadEncodingFiles();
    auto font = ReadType1(std::filesystem::path("/usr/share/fonts/type1/urw-base35/NimbusSans-Regular.t1"));
    ASSERT_NE(font, nullptr) << "fonts-urw-base35 is not installed";
    // "/Notice" is the notice text, "/Copyright" the copyright text.
    EXPECT_EQ(font->info.notice, "(URW)++,Copyright 2014 by (URW)++ Design & Development");
    EXPECT_EQ(font->info.copyright, "Copyright (URW)++,Copyright 2014 by (URW)++ Design & Development");
    EXPECT_EQ(font->info.fullName, "Nimbus Sans");
    EXPECT_EQ(font->info.familyName, "Nimbus Sans");
}

// A font that names its encoding in place of a vector gets that encoding's
// 256 slots, as fontTools (StandardEncoding) and Ghostscript (all three)
// give them; a .notdef slot is named after its index.
TEST(Type1Reader, NamedEncodingsGiveTheirOwnSlots)
{
    LoadEncodingFiles();
    // Output is split at white space, so a tool must print nothing but names. Ghostscript's ==
    // writes them with a slash, which is taken off; fontTools gives them bare.
    auto namesOf = [](const std::string& command) {
        std::string text;
        EXPECT_EQ(RunCommand(command, &text), 0) << command;
        std::vector<std::string> names;
        std::istringstream in(text);
        for (std::string w; in >> w;)
            names.push_back(w[0] == '/' ? w.substr(1) : w);
        return names;
    };
    // A failed ASSERT leaves only this lambda, so the encodings that come after are still checked.
    auto expectSlots = [](const FONT& font, const std::vector<std::string>& names, const std::string& what) {
        ASSERT_EQ(names.size(), 256u) << what;
        ASSERT_TRUE(font.encoding) << what;
        for (int32_t slot = 0; slot < 256; ++slot) {
            char generated[8];
            // Four digits with leading zeros: an empty slot 5 is called "_0005". The underscore,
            // four digits and the end mark fit well within the 8 bytes.
            std::snprintf(generated, sizeof generated, "_%04d", slot);
            const std::string& name = names[static_cast<size_t>(slot)];
            EXPECT_STREQ(font.encoding->GetName(slot), name == ".notdef" ? generated : name.c_str())
                << what << " slot " << slot;
        }
    };
    const auto fontTools = namesOf(std::string(kPython) +
                                   " -c 'from fontTools.encodings.StandardEncoding import StandardEncoding as e; "
                                   "print(\"\\n\".join(e))'");
    const auto urw = ReadType1(UrwFolder() / "NimbusSans-Regular.t1");
    ASSERT_TRUE(urw) << "fonts-urw-base35 is not installed";
    expectSlots(*urw, fontTools, "NimbusSans-Regular StandardEncoding");
    // Slots 39 and 96 are where StandardEncoding differs from ASCII, which has the straight quote
    // and the grave accent there.
    EXPECT_STREQ(urw->encoding->GetName(39), "quoteright");
    EXPECT_STREQ(urw->encoding->GetName(96), "quoteleft");
    EXPECT_EQ(urw->codePageMode, 1);

    for (const char* encoding : {"StandardEncoding", "ISOLatin1Encoding", "SymbolEncoding"}) {
        // The quiet switch keeps the start-up banner out of the text, where its words would be
        // counted as names.
        const auto gs = namesOf(std::string("gs -q -dNODISPLAY -dNOSAFER -c '") + encoding + " { == } forall quit'");
        // The font has a single glyph, so the 256 names can only come from the encoding it names.
        const auto font = ReadType1(Program({}, {{"a", "0 500 hsbw endchar"}}, std::string("/Encoding ") + encoding +
                                                                                   " def\n"));
        ASSERT_TRUE(font) << encoding;
        expectSlots(*font, gs, encoding);
    }
    // Another name changes the mode alone: the slots stay as they were.
    FONT font(1);
    // The name is copied into a string, because the call below could change what the returned
    // pointer refers to.
    const std::string before = font.encoding->GetName(39);
    EXPECT_NE(font.SetEncodingByName("ExpertEncoding"), 0);
    EXPECT_EQ(font.encoding->GetName(39), before);
}
