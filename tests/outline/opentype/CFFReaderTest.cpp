// The CFF building blocks: INDEX records, the DICT tokenizer and the Type 2
// charstring interpreter, each over small hand-made programs.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "OutlineDump.h"
#include "outline/engine/GLYPH.h"
#include "outline/opentype/CFFPrivateValues.h"
#include "outline/opentype/CFF_READER.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Charstring operands: small integers in one byte, others as 28 + int16.
void Num(Bytes& b, int32_t v)
{
    // One byte holds v + 139, so -107 becomes 32, 0 becomes 139 and 107 becomes 246.
    if (v >= -107 && v <= 107) {
        b.push_back(uint8_t(v + 139));
    } else {
        b.push_back(28);
        // High byte first, in two's complement: 500 is 0x01F4 and gives 28, 1, 0xF4, while -108
        // gives 28, 0xFF, 0x94. The shorter two-byte forms the format has for 108 to 1131 are not
        // used here.
        b.push_back(uint8_t(uint16_t(v) >> 8));
        b.push_back(uint8_t(v));
    }
}

// A program from numbers and operators: operators are written as strings.
struct Token
{
    // Both constructors are implicit so that a braced list can mix numbers and operator names. A
    // literal 0 picks this one, because an exact int match beats the conversion to a null pointer.
    Token(int32_t v) : number(v) {}
    Token(const char* o) : op(o) {}
    int32_t number = 0;
    // Null marks the token as a number. The pointer is not copied into a string, so it must refer
    // to text that lives as long as the token, as a literal does.
    const char* op = nullptr;
};

// Turns the tokens into charstring bytes in the order given: numbers go through Num, operators
// through the table below. Nothing checks that operands suit their operator, which lets the tests
// build faulty programs too.
Bytes Program(std::initializer_list<Token> tokens)
{
    // Operators with two bytes begin with the escape byte 12.
    static const std::pair<const char*, std::vector<uint8_t>> kOps[] = {
        {"hstem", {1}}, {"vstem", {3}}, {"vmoveto", {4}}, {"rlineto", {5}}, {"hlineto", {6}},
        {"vlineto", {7}}, {"rrcurveto", {8}}, {"callsubr", {10}}, {"return", {11}}, {"endchar", {14}},
        {"hstemhm", {18}}, {"hintmask", {19}}, {"rmoveto", {21}}, {"hmoveto", {22}}, {"callgsubr", {29}},
        {"vhcurveto", {30}}, {"hvcurveto", {31}}, {"flex1", {12, 37}}, {"hflex", {12, 34}},
        {"div", {12, 12}}, {"roll", {12, 30}}, {"index", {12, 29}}, {"put", {12, 20}}, {"get", {12, 21}},
    };
    Bytes b;
    for (const Token& t : tokens) {
        if (!t.op) {
            Num(b, t.number);
            continue;
        }
        bool found = false;
        for (const auto& [name, code] : kOps)
            if (std::string(name) == t.op) {
                b.insert(b.end(), code.begin(), code.end());
                found = true;
            }
        // A name that is not in the table is taken as a decimal byte value. std::stoi throws on
        // other text, so a misspelt operator stops the test instead of vanishing from the program.
        if (!found)
            b.push_back(uint8_t(std::stoi(t.op))); // a raw byte
    }
    return b;
}

// An INDEX of the items with offSize 2.
Bytes Index(const std::vector<Bytes>& items)
{
    // The header is a two-byte count and the offset size. Index({{1, 2, 3}, {4}}) gives 0 2 2,
    // then the offsets 1, 4 and 5 in two bytes each, then the data 1 2 3 4.
    Bytes b{uint8_t(items.size() >> 8), uint8_t(items.size()), 2};
    // Offsets count from the byte before the data, so the first item starts at 1.
    uint32_t offset = 1;
    auto put = [&](uint32_t v) {
        b.push_back(uint8_t(v >> 8));
        b.push_back(uint8_t(v));
    };
    put(offset);
    // Each further offset is the end of one item and the start of the next, which makes one more
    // offset than there are items. With two bytes per offset the data must stay below 65535 bytes.
    for (const Bytes& i : items)
        put(offset += uint32_t(i.size()));
    for (const Bytes& i : items)
        b.insert(b.end(), i.begin(), i.end());
    return b;
}

// The outcome of one charstring run. The caller owns it and passes it in, because RunGlyph uses
// ASSERT and so must return void.
struct GlyphRun
{
    int32_t result = 0;
    GLYPH glyph{1};
    std::string outline;
};

// Runs a glyph program with local subroutines, nominal width 100 and default width 333.
void RunGlyph(GlyphRun& run, const Bytes& program, const std::vector<Bytes>& subrs = {})
{
    CFF_READER reader;
    reader.dicts.resize(1);
    // A width operand is added to nominalWidth, and a program without one gets defaultWidth: an
    // operand of 50 gives an advance of 150, none gives 333. The two values differ so that tests
    // can tell the cases apart.
    reader.dicts[0].nominalWidth = 100;
    reader.dicts[0].defaultWidth = 333;
    static Bytes table; // the INDEX bytes outlive the run
    // The table is replaced on each call, so an INDEX read in an earlier call must not be used
    // after this line.
    table = Index(subrs);
    if (!subrs.empty()) {
        ASSERT_EQ(reader.dicts[0].subrs.Read(table.data(), uint32_t(table.size()), 0), int32_t(subrs.size()));
        reader.dicts[0].hasSubrs = true;
        // With fewer than 1240 subroutines the bias is 107, so the operand -107 calls subroutine
        // 0.
        reader.dicts[0].bias = CFFSubrBias(int32_t(subrs.size()));
    }
    // Selects the dict whose widths and subroutines the run uses; it is the one filled in above.
    reader.currentDict = 0;
    run.result = reader.RunGlyphCharstring(&run.glyph, program.data(), int32_t(program.size()));
    FONT font(0);
    // DumpGlyphs works on a font, so the glyph is copied into a font that holds nothing else. The
    // advance is set separately after CopyFrom.
    GLYPH* copy = new GLYPH(1);
    copy->CopyFrom(&run.glyph);
    copy->advances[0] = run.glyph.advances[0];
    font.glyphs.push_back(copy);
    const std::string dump = ottest::DumpGlyphs(font, {"g"});
    // Drops the dump's first line and keeps the outline lines, so a glyph that draws nothing gives
    // an empty string.
    run.outline = dump.substr(dump.find('\n') + 1);
}

} // namespace

TEST(CFF_INDEX, ChecksOffsetsAgainstTheData)
{
    struct Case
    {
        const char* what;
        Bytes bytes;
        int32_t result;
        uint32_t firstLength;
    };
    // Count 1, offset size 3, then the offsets 1 and 65536. The item is therefore 65535 bytes
    // long, which is what the resize appends, and its end offset needs the third byte.
    Bytes big{0, 1, 3, 0, 0, 1, 1, 0, 0};
    big.resize(big.size() + 65535, 7);
    // Read returns the item count, or a negative error. The faulty rows break one rule each: nine
    // items need ten offsets but only two follow, an end offset of 200 has a single data byte
    // behind it, and the offsets 1, 3, 2 go backwards.
    const std::vector<Case> cases = {
        {"count 0 is two bytes", {0, 0}, 0, 0},
        {"offSize 3, offsets 1 and 65536", big, 1, 65535},
        {"two items", Index({{1, 2, 3}, {4}}), 2, 3},
        {"offsets must start at 1", {0, 1, 1, 2, 3, 9, 9}, kCFFErrIndex, 0},
        {"offsets must ascend", {0, 2, 1, 1, 3, 2, 9, 9}, kCFFErrIndex, 0},
        {"last offset beyond the data", {0, 1, 1, 1, 200, 9}, kCFFErrIndex, 0},
        {"offSize 0", {0, 1, 0, 9}, kCFFErrIndex, 0},
        {"offSize 5", {0, 1, 5, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, kCFFErrIndex, 0},
        {"offsets cut short", {0, 9, 1, 1, 2}, kCFFErrIndex, 0},
        {"count cut short", {0}, kCFFErrIndex, 0},
    };
    for (const Case& c : cases) {
        CFF_INDEX index;
        EXPECT_EQ(index.Read(c.bytes.data(), uint32_t(c.bytes.size()), 0), c.result) << c.what;
        // These lookups also run after a failed Read, where length 0 and a null item are still
        // required.
        EXPECT_EQ(index.ItemLength(0), c.firstLength) << c.what;
        EXPECT_EQ(index.ItemLength(-1), 0u) << c.what;
        // index.count is one past the last item, the first position that must give null.
        EXPECT_EQ(index.Item(index.count), nullptr) << c.what;
    }
    // The pairs sit on both sides of each step: the bias changes at 1240 and again at 33900
    // subroutines.
    for (auto [count, bias] : {std::pair{1239, 107}, {1240, 1131}, {33899, 1131}, {33900, 32768}})
        EXPECT_EQ(CFFSubrBias(count), bias) << count;
}

TEST(CFF_READER, DictTokens)
{
    struct Case
    {
        const char* what;
        Bytes bytes;
        int32_t op;
        std::vector<double> operands;
    };
    // Byte 139 is the number 0, so this is 49 operands and then operator 0. The stack takes 48,
    // and the one beyond that must end in kCFFErrDictFull.
    Bytes full(49, 139);
    full.push_back(0);
    // An escaped operator is returned as 1000 plus its second byte, so 12 7 gives 1007. Bytes 247
    // 0 are 0 * 256 + 0 + 108 = 108, and 254 255 are -(3 * 256) - 255 - 108 = -1131. In a real
    // each half byte is a digit or sign: 1A 5C 3F reads 1, point, 5, E-, 3, end.
    const std::vector<Case> cases = {
        {"two small integers", {139, 140, 0}, 0, {0, 1}},
        {"escaped operator", {139, 12, 7}, 1007, {0}},
        {"16- and 32-bit integers", {28, 0xFF, 0xFE, 29, 0, 1, 0, 0, 5}, 5, {-2, 65536}},
        {"one-byte range ends", {247, 0, 254, 255, 1}, 1, {108, -1131}},
        {"real 1.5E-3", {30, 0x1A, 0x5C, 0x3F, 0}, 0, {0.0015}},
        {"real -2.25", {30, 0xE2, 0xA2, 0x5F, 0}, 0, {-2.25}},
        {"escape as the last byte", {139, 12}, kCFFErrEnd, {}},
        {"operand without operator", {139, 140}, kCFFErrEnd, {}},
        {"cut inside a 16-bit integer", {28, 1}, kCFFErrEnd, {}},
        {"49 operands", full, kCFFErrDictFull, {}},
        {"a real too long", Bytes{30, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11,
                                   0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11,
                                   0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x1F, 0},
         kCFFErrRealTooLong, {}},
        {"paths and calls in a DICT program only clear the stack", [] {
             // Byte 31 opens a charstring inside the DICT, which runs up to endchar. The move, the
             // call and the return each clear what was pushed before them, so only the 5 is left
             // for operator 0.
             Bytes b{31};
             Bytes p = Program({1, 2, "rmoveto", 0, "callsubr", 9, "return", 5, "endchar"});
             b.insert(b.end(), p.begin(), p.end());
             b.push_back(0);
             return b;
         }(), 0, {5}},
        {"a charstring computes 7 / 2", [] {
             Bytes b{31};
             Bytes p = Program({7, 2, "div", "endchar"});
             b.insert(b.end(), p.begin(), p.end());
             b.push_back(0);
             return b;
         }(), 0, {3.5}},
    };
    for (const Case& c : cases) {
        CFF_READER reader;
        reader.SetCursor(c.bytes.data(), 0, int32_t(c.bytes.size()));
        EXPECT_EQ(reader.ReadDict(), c.op) << c.what;
        // After an error the stack is not part of the contract, so operands are compared only when
        // an operator was returned.
        if (c.op < 0)
            continue;
        ASSERT_EQ(reader.depth, int32_t(c.operands.size())) << c.what;
        for (size_t i = 0; i < c.operands.size(); ++i)
            EXPECT_DOUBLE_EQ(reader.stack[i].r, c.operands[i]) << c.what << " " << i;
    }
    // The integer side of the division and of a real.
    Bytes b{31};
    Bytes p = Program({7, 2, "div", "endchar"});
    b.insert(b.end(), p.begin(), p.end());
    b.push_back(0);
    CFF_READER reader;
    reader.SetCursor(b.data(), 0, int32_t(b.size()));
    ASSERT_EQ(reader.ReadDict(), 0);
    // Stack entries carry a real and an integer side: 7 / 2 is 3.5 in r and cut to 3 in i.
    EXPECT_EQ(reader.stack[0].i, 3);
}

TEST(Type2Charstring, Programs)
{
    struct Case
    {
        const char* what;
        Bytes program;
        std::vector<Bytes> subrs;
        int32_t result;
        // The expected horizontal advance: 100 plus the width operand, or 333 when the program
        // stops before a width is taken.
        int16_t advance;
        std::string outline;
    };
    // Level k pushes k + 1 - 107, which the bias of 107 turns into subroutine k + 1. The last
    // level would be reached 30 to the 9th times, about 2 * 10^13, so a limit on nesting alone
    // would not stop the run in useful time and a budget on the work has to.
    std::vector<Bytes> deep; // each level calls the next 30 times
    for (int k = 0; k < 9; ++k) {
        Bytes s;
        for (int i = 0; i < 30; ++i) {
            Num(s, k + 1 - 107);
            s.push_back(10);
        }
        s.push_back(11);
        deep.push_back(s);
    }
    // The innermost subroutine only returns, which ends the chain without a call to itself.
    deep.push_back({11});
    // One operand more than the 48 that the stack holds.
    Bytes overflow;
    for (int i = 0; i < 49; ++i)
        Num(overflow, 1);
    overflow.push_back(14);
    // Stems in hstem and vstem operators of 24 each: 4 of them make 96.
    auto stems = [](int operators, int extra) {
        Bytes b;
        for (int k = 0; k < operators; ++k) {
            for (int i = 0; i < 48; ++i)
                Num(b, 1);
            b.push_back(k % 2 ? 3 : 1);
        }
        for (int i = 0; i < 2 * extra; ++i)
            Num(b, 1);
        if (extra)
            b.push_back(18);
        b.push_back(14);
        return b;
    };
    // Outlines are absolute, operands relative. In flex1 the five pairs add up to (50, 50); as x
    // is not the larger, the last operand 7 moves y to 57 and x returns to 0. Rolling 1 2 3 by one
    // gives 3 1 2, and 0 index repeats the 2, so the lines go by (3, 1) and (2, 2) to (5, 3).
    // Operand -108 would be subroutine -1 and is refused.
    const std::vector<Case> cases = {
        {"endchar alone keeps the default width", Program({"endchar"}), {}, 0, 333, ""},
        {"an odd hstem takes the width", Program({50, 10, 20, "hstem", "endchar"}), {}, 0, 150, ""},
        {"rmoveto with a width and a line", Program({-20, 10, 10, "rmoveto", 5, 0, "rlineto", "endchar"}), {}, 0, 80,
         "M 10 10\nL 15 10\nZ\n"},
        {"hlineto alternates", Program({0, 0, "rmoveto", 10, 20, 30, "hlineto", "endchar"}), {}, 0, 333,
         "M 0 0\nL 10 0\nL 10 20\nL 40 20\nZ\n"},
        {"vhcurveto with five operands", Program({0, 0, "rmoveto", 10, 20, 30, 40, 50, "vhcurveto", "endchar"}), {}, 0,
         333, "M 0 0\nC 0 10 20 40 60 90\nZ\n"},
        {"hvcurveto pair", Program({0, 0, "rmoveto", 10, 20, 30, 40, 50, 60, 70, 80, "hvcurveto", "endchar"}), {}, 0,
         333, "M 0 0\nC 10 0 30 30 30 70\nC 30 120 90 190 170 190\nZ\n"},
        {"flex1 with equal distances returns x", Program({0, 0, "rmoveto", 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 7,
                                                          "flex1", "endchar"}),
         {}, 0, 333, "M 0 0\nC 10 10 20 20 30 30\nC 40 40 50 50 0 57\nZ\n"},
        {"hflex returns to its height", Program({0, 0, "rmoveto", 10, 10, 5, 10, 10, 10, 10, "hflex", "endchar"}), {},
         0, 333, "M 0 0\nC 10 0 20 5 30 5\nC 40 5 50 0 60 0\nZ\n"},
        {"callsubr -107 calls subroutine 0", Program({0, 0, "rmoveto", -107, "callsubr", "endchar"}),
         {Program({5, 5, "rlineto", "return"})}, 0, 333, "M 0 0\nL 5 5\nZ\n"},
        {"callsubr -108 is refused", Program({-108, "callsubr", "endchar"}), {Program({"return"})}, kCFFErrSubr, 333,
         ""},
        {"callsubr without subroutines", Program({0, "callsubr", "endchar"}), {}, kCFFErrSubr, 333, ""},
        {"endchar in a subroutine ends the glyph", Program({-107, "callsubr", 1, 1, 1}),
         {Program({40, "endchar"})}, 0, 140, ""},
        {"a subroutine that calls itself", Program({-107, "callsubr", "endchar"}), {Program({-107, "callsubr"})},
         kCFFErrNesting, 333, ""},
        {"calls that multiply without end", Program({-107, "callsubr", "endchar"}), deep, kCFFErrBudget, 333, ""},
        {"no endchar", Program({0, 0, "rmoveto"}), {}, kCFFErrEnd, 333, "M 0 0\nZ\n"},
        {"49 operands", overflow, {}, kCFFErrOverflow, 333, ""},
        {"96 stems", stems(4, 0), {}, 0, 333, ""},
        {"97 stems", stems(4, 1), {}, kCFFErrHints, 333, ""},
        {"97 stems through a hintmask", [&] {
             // Replaces the endchar by one more stem pair left on the stack. The hintmask takes
             // such a pair as a stem, the 97th, and 97 stems would need 13 mask bytes, so only the
             // stem limit can fail here.
             Bytes b = stems(4, 0);
             b.pop_back();
             Num(b, 1);
             Num(b, 1);
             b.push_back(19);
             b.insert(b.end(), 13, 0xFF);
             b.push_back(14);
             return b;
         }(),
         {}, kCFFErrHints, 333, ""},
        {"rmoveto with one operand", Program({1, "rmoveto", "endchar"}), {}, kCFFErrUnderflow, 333, ""},
        {"hintmask past the end", Program({1, 2, "hstemhm", 3, 4, "hintmask"}), {}, kCFFErrEnd, 333, ""},
        {"roll and index", Program({0, 0, "rmoveto", 1, 2, 3, 3, 1, "roll", 0, "index", "rlineto", "endchar"}), {}, 0,
         333, "M 0 0\nL 3 1\nL 5 3\nZ\n"},
        {"negative roll count", Program({1, -1, 1, "roll", "endchar"}), {}, kCFFErrRoll, 333, ""},
        {"accented character", Program({500, 0, 0, 65, 194, "endchar"}), {}, 0, 600, ""},
    };
    for (const Case& c : cases) {
        // A new run for each case, so no points or width carry over from the one before.
        GlyphRun run;
        RunGlyph(run, c.program, c.subrs);
        EXPECT_EQ(run.result, c.result) << c.what;
        EXPECT_EQ(run.glyph.advances[0].x, c.advance) << c.what;
        // A failing case is compared only where it names an outline: without endchar the contour
        // begun by rmoveto is still kept, next to the error.
        if (c.result >= 0 || !c.outline.empty()) {
            EXPECT_EQ(run.outline, c.outline) << c.what;
        }
    }
    // The accented form keeps base and accent codes for the import to resolve.
    GlyphRun seac;
    // Five operands before endchar are a width, the accent's shift in x and y, and the codes of
    // base and accent.
    RunGlyph(seac, Program({500, 30, 40, 65, 194, "endchar"}));
    ASSERT_NE(seac.glyph.components, nullptr);
    ASSERT_EQ(seac.glyph.components->size(), 2u);
    EXPECT_EQ((*seac.glyph.components)[0].glyph, 65);
    EXPECT_EQ((*seac.glyph.components)[1].glyph, 194);
    // The shift belongs to the accent, the second component.
    EXPECT_EQ((*seac.glyph.components)[1].masters[0].dx, 30);
    EXPECT_EQ((*seac.glyph.components)[1].masters[0].dy, 40);
}

TEST(CFFPrivateValues, BlueDeltasJoinAndStandardStemsComeFirst)
{
    FONT font(1);
    CFF_PRIVATE_VALUES values;
    // Each call gets a reader of its own, so the stack holds just that operator's operands, while
    // values and font gather the results over the calls. Take returns 1 for an operator it used, 0
    // for one it does not know and a negative error.
    auto take = [&](int32_t op, std::initializer_list<int32_t> operands) {
        CFF_READER reader;
        for (int32_t v : operands)
            reader.PushInt(v);
        return values.Take(op, reader, font);
    };
    // BlueValues -20 20 0 5 are -20, 0, 0, 5: two touching pairs, one zone.
    EXPECT_EQ(take(6, {-20, 20, 0, 5}), 1);
    EXPECT_EQ(take(10, {50}), 1);           // StdHW
    EXPECT_EQ(take(1012, {40, 20}), 1);     // StemSnapH 40 60
    EXPECT_EQ(take(11, {}), kCFFErrUnderflow);
    EXPECT_EQ(take(19, {4}), 0);            // Subrs is not a hinting operator
    // Has to come after the last Take: the checks below read the finished arrays.
    values.Finish(font);
    const MASTERVALUES& v = font.masterValues[0];
    ASSERT_EQ(font.info.blueCounts[MASTERVALUES::kBlueValues], 2);
    EXPECT_EQ(v.Value(MASTERVALUES::kBlueValues, 0), -20);
    EXPECT_EQ(v.Value(MASTERVALUES::kBlueValues, 1), 5);
    // StdHW 50 is put in front of the snap widths 40 and 60. The result is not sorted, since the
    // standard width must stay first.
    ASSERT_EQ(font.info.blueCounts[MASTERVALUES::kStemSnapH], 3);
    EXPECT_EQ(v.Value(MASTERVALUES::kStemSnapH, 0), 50);
    EXPECT_EQ(v.Value(MASTERVALUES::kStemSnapH, 1), 40);
    EXPECT_EQ(v.Value(MASTERVALUES::kStemSnapH, 2), 60);
    // Operands beyond an array's room are dropped.
    FONT full(1);
    CFF_PRIVATE_VALUES many;
    CFF_READER reader;
    // Thirty operands of 1 are more than OtherBlues can hold; the first ten fill it and the rest
    // must not be written past its end.
    for (int32_t i = 0; i < 30; ++i)
        reader.PushInt(1);
    many.Take(7, reader, full);
    EXPECT_EQ(full.info.blueCounts[MASTERVALUES::kOtherBlues], 10);
}
