// The substitutions of the layout as VOLT text and VOLT projects, and the
// naming of the glyphs the substitutions produce.
#include <gtest/gtest.h>

#include <sstream>

#include "LayoutTestSupport.h"
#include "outline/engine/GLYPH.h"
#include "outline/engine/GLYPHANCHORS.h"
#include "outline/opentype/OTPosSubtables.h"
#include "outline/opentype/OTSubstSubtables.h"

using namespace ottest;

namespace {

// Builds small layouts in memory, writes them as VOLT text and compares that text whole with what
// is expected. Coverages made from names alone are enough for the text tests, while the naming
// test appends glyphs of a real font, because there the stored names must follow the glyphs when
// these are renamed. A lookup has to be added before the features and context rules that use it,
// since they refer to it by the index AddLookup returns. The last test imports an installed font,
// writes it as a project and lets a Python tool read the result.
OT_COVERAGE List(std::initializer_list<const char*> names)
{
    OT_COVERAGE c;
    for (const char* n : names) {
        c.glyphs.emplace_back();
        c.glyphs.back().SetName(n);
    }
    return c;
}

// The same list on the heap, for sequences, components and context positions, which hold their
// coverages through owning pointers. Members such as input and output are held by value and take
// List directly.
std::unique_ptr<OT_COVERAGE> Owned(std::initializer_list<const char*> names)
{
    return std::make_unique<OT_COVERAGE>(List(names));
}

// Line ends shown as "|" to keep the expected texts readable.
std::string Shown(std::string s)
{
    for (char& c : s)
        if (c == '\r')
            c = '|';
    return s;
}

// Writes one subtable on its own, without the project around it. The data is still needed, because
// a context rule finds the lookup it applies through the index in its record.
std::string VoltOf(OT_LOOKUP_SUBTABLE& s, OT_DATA& data)
{
    std::ostringstream out;
    s.WriteVoltText(out, data, nullptr);
    return Shown(out.str());
}

// The returned index stays right as long as lookups are appended and none is removed or moved.
// Setting used back to 0 keeps a lookup out of a written project, which the DejaVu test makes use
// of.
int32_t AddLookup(OT_DATA& data, uint16_t kind, uint16_t type, const char* tag,
                  std::vector<std::unique_ptr<OT_LOOKUP_SUBTABLE>> subtables)
{
    auto lookup = std::make_unique<OT_LOOKUP>();
    lookup->kind = kind;
    lookup->type = type;
    lookup->tag = MakeTag(tag);
    lookup->used = 1;
    lookup->subtables = std::move(subtables);
    data.lookups.push_back(std::move(lookup));
    return static_cast<int32_t>(data.lookups.size()) - 1;
}

// Wraps one subtable for AddLookup. A braced list would not compile here, since the elements of an
// initializer list are const and a unique_ptr cannot be copied out of it.
template <class T>
std::vector<std::unique_ptr<OT_LOOKUP_SUBTABLE>> One(std::unique_ptr<T> s)
{
    std::vector<std::unique_ptr<OT_LOOKUP_SUBTABLE>> v;
    v.push_back(std::move(s));
    return v;
}

// A null name leaves the glyph unnamed and a code of 0 adds no Unicode value. The naming test
// needs the unnamed kind to see what a coverage does when it refers to such a glyph.
GLYPH* AddGlyph(FONT& font, const char* name, int32_t unicode = 0)
{
    auto* g = new GLYPH(1);
    if (name)
        g->SetName(name, 0);
    if (unicode)
        g->AddUnicode(unicode);
    font.glyphs.push_back(g);
    return g;
}

} // namespace

TEST(VoltText, SubtableRules)
{
    OT_DATA data;
    OT_LSS_SINGLE single;
    single.input = List({"a", "b"});
    single.output = List({"a.sc", "b.sc"});
    OT_LSS_MULTIPLE multiple;
    multiple.input = List({"ffi"});
    multiple.sequences.push_back(Owned({"f", "f", "i"}));
    // VOLT text has no block for a choice among glyphs, so an alternate repeats its input glyph in
    // one block per choice: three alternates of "a" give three SUB blocks.
    OT_LSS_ALTERNATE alternate;
    alternate.input = List({"a"});
    alternate.sequences.push_back(Owned({"a.1", "a.2", "a.3"}));
    // A ligature is stored under its result, with the glyphs it replaces in components at the same
    // position. The text turns this round: the components follow SUB and the ligature follows
    // WITH.
    OT_LSS_LIGATURE ligature;
    ligature.ligatures = List({"f_i"});
    ligature.components.push_back(Owned({"f", "i"}));
    OT_LSP_SINGLE positioning;
    positioning.glyphs = List({"a"});
    const struct
    {
        OT_LOOKUP_SUBTABLE* subtable;
        const char* text;
    } cases[] = {
        {&single, "SUB GLYPH \"a\"|WITH GLYPH \"a.sc\"|END_SUB|SUB GLYPH \"b\"|WITH GLYPH \"b.sc\"|END_SUB|"},
        {&multiple, "SUB GLYPH \"ffi\"|WITH GLYPH \"f\" GLYPH \"f\" GLYPH \"i\"|END_SUB|"},
        {&alternate, "SUB GLYPH \"a\"|WITH GLYPH \"a.1\"|END_SUB|SUB GLYPH \"a\"|WITH GLYPH \"a.2\"|END_SUB|"
                     "SUB GLYPH \"a\"|WITH GLYPH \"a.3\"|END_SUB|"},
        {&ligature, "SUB GLYPH \"f\" GLYPH \"i\"|WITH GLYPH \"f_i\"|END_SUB|"},
        {&positioning, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VoltOf(*c.subtable, data), c.text);
}

// A context rule becomes one block around the rules of the lookup it applies. The position of its
// first record divides the input: positions before it join the backtrack on the LEFT line,
// positions after it go ahead of the lookahead on the RIGHT line.
TEST(VoltText, ContextRulesSplitAtTheirFirstLookupRecord)
{
    OT_DATA data;
    auto single = std::make_unique<OT_LSS_SINGLE>();
    single->input = List({"a"});
    single->output = List({"a.init"});
    const int32_t s = AddLookup(data, OT_LOOKUP::kGSUB, 1, "s000", One(std::move(single)));
    auto chained = std::make_unique<OT_LSS_CHAINED_CONTEXT>();
    // Backtrack "space" and [x y], input b [a c] d with the record at 1, lookahead e.
    auto rule = std::make_unique<OT_CONTEXT>();
    rule->backtrack.push_back(Owned({"space"}));
    rule->backtrack.push_back(Owned({"x", "y"}));
    // A position with several glyphs is written as a group named from this index, so 4 gives
    // "cntx004". A position with a single glyph is written as that glyph.
    rule->backtrack.back()->secondIndex = 4;
    rule->input.push_back(Owned({"b"}));
    rule->input.push_back(Owned({"a", "c"}));
    // This index does not show in the text: the position holds the first record, so it is neither
    // left nor right context, and the SUB block takes its glyph from the applied lookup.
    rule->input.back()->secondIndex = 5;
    rule->input.push_back(Owned({"d"}));
    rule->lookahead.push_back(Owned({"e"}));
    rule->records.push_back({1, uint16_t(s)});
    // The second record leaves no trace in the expected text, which has one substitution block for
    // this rule.
    rule->records.push_back({2, uint16_t(s)});
    chained->rules.push_back(std::move(rule));
    // At position 0 without backtrack: no LEFT line; nothing after it: no RIGHT line.
    auto bare = std::make_unique<OT_CONTEXT>();
    bare->input.push_back(Owned({"a"}));
    bare->records.push_back({0, uint16_t(s)});
    chained->rules.push_back(std::move(bare));
    // An "ignore" rule has no lookup to write.
    auto ignore = std::make_unique<OT_CONTEXT>();
    ignore->input.push_back(Owned({"a"}));
    chained->rules.push_back(std::move(ignore));
    EXPECT_EQ(VoltOf(*chained, data),
              "IN_CONTEXT| LEFT GLYPH \"space\" GROUP \"cntx004\" GLYPH \"b\"| RIGHT GLYPH \"d\" GLYPH \"e\"|"
              "END_CONTEXT|AS_SUBSTITUTION|SUB GLYPH \"a\"|WITH GLYPH \"a.init\"|END_SUB|END_SUBSTITUTION|"
              "IN_CONTEXT|END_CONTEXT|AS_SUBSTITUTION|SUB GLYPH \"a\"|WITH GLYPH \"a.init\"|END_SUB|END_SUBSTITUTION|");
    // A record naming a lookup that is not there, or a contextual one, writes no block.
    chained->rules.resize(1);
    // Only lookup 0 exists, so index 7 finds nothing. The second record still names lookup 0, yet
    // the text is empty: the first record alone decides whether a block is written.
    chained->rules[0]->records[0].lookupIndex = 7;
    EXPECT_EQ(VoltOf(*chained, data), "");
}

// Checks how NameSubstituteGlyphs replaces generated names, an underscore followed by digits, with
// names built from the source glyph and the feature tag. Names of another form are kept, and a
// candidate that another glyph already bears is passed over.
TEST(VoltText, SubstituteGlyphsAreNamedAfterTheirSources)
{
    FONT font(1);
    const char* names[] = {"a", nullptr, "a.sc.alt", "_9", "b", "_5", "f", "i", "_123", "x", "_10", "a.smcp"};
    for (const char* n : names)
        AddGlyph(font, n);
    OT_DATA data;
    auto single = std::make_unique<OT_LSS_SINGLE>();
    // a -> 1 (unnamed), a.sc.alt -> 3 ("_9"), b -> 4 (named already), 5 -> 3 (generated source).
    for (auto [in, out] : {std::pair{0, 1}, {2, 3}, {0, 4}, {5, 3}}) {
        // Input and output are matched by position, so both must grow together in each round.
        // Append takes a glyph index and stores a reference with the name, which can be refreshed
        // later.
        single->input.Append(&font, in, &data);
        single->output.Append(&font, out, &data);
    }
    auto ligature = std::make_unique<OT_LSS_LIGATURE>();
    // Entry 0 of ligatures belongs to entry 0 of components, so glyph 8 stands for "f" followed by
    // "i" and can be named "f_i".
    ligature->ligatures.Append(&font, 8, &data);
    ligature->components.push_back(std::make_unique<OT_COVERAGE>());
    ligature->components.back()->Append(&font, 6, &data);
    ligature->components.back()->Append(&font, 7, &data);
    // Components with a generated name stop the rule.
    ligature->ligatures.Append(&font, 10, &data);
    ligature->components.push_back(std::make_unique<OT_COVERAGE>());
    ligature->components.back()->Append(&font, 9, &data);
    ligature->components.back()->Append(&font, 5, &data);
    const int32_t s = AddLookup(data, OT_LOOKUP::kGSUB, 1, "s000", One(std::move(single)));
    const int32_t l = AddLookup(data, OT_LOOKUP::kGSUB, 4, "l001", One(std::move(ligature)));
    // The feature tag supplies the suffix for single substitutes, here "smcp". The ligature below
    // gets its name from its components and shows no tag.
    data.AddLatinFeature(std::make_unique<OT_FEATURE>(MakeTag("smcp"))).lookupIndexes = {s};
    data.AddLatinFeature(std::make_unique<OT_FEATURE>(MakeTag("liga"))).lookupIndexes = {l};
    // A kerning pair of two renamed glyphs.
    auto pair = std::make_unique<OT_LSP_PAIR>();
    // This lookup belongs to no feature and gives no names. It shows that references in
    // positioning lookups are refreshed as well.
    pair->pairs.push_back(std::make_unique<OT_PAIR>());
    pair->pairs[0]->first.Append(&font, 3, &data);
    pair->pairs[0]->second.Append(&font, 8, &data);
    const int32_t k = AddLookup(data, OT_LOOKUP::kGPOS, 2, "p002", One(std::move(pair)));
    // The unnamed glyph 1 was named "_1" by its reference.
    EXPECT_STREQ(font.GetGlyph(1)->name, "_1");
    data.NameSubstituteGlyphs(&font);
    // a has no dot, so a.smcp is its only candidate; taken, the substitute keeps its name.
    EXPECT_STREQ(font.GetGlyph(1)->name, "_1");
    // For a.sc.alt the first candidate is a.smcp, which glyph 11 bears. The next one cuts the
    // source at its last dot and joins the tag with an underscore, which gives a.sc_smcp.
    EXPECT_STREQ(font.GetGlyph(3)->name, "a.sc_smcp");
    EXPECT_STREQ(font.GetGlyph(4)->name, "b");
    EXPECT_STREQ(font.GetGlyph(8)->name, "f_i");
    EXPECT_STREQ(font.GetGlyph(10)->name, "_10");
    // The references carry the new names.
    const auto& refreshed = dynamic_cast<const OT_LSS_SINGLE&>(*data.lookups[size_t(s)]->subtables[0]);
    // Entry 1 is the output of the second pair appended above, glyph 3.
    EXPECT_EQ(refreshed.output.glyphs[1].name, "a.sc_smcp");
    const auto& kerned = dynamic_cast<const OT_LSP_PAIR&>(*data.lookups[size_t(k)]->subtables[0]);
    EXPECT_EQ(kerned.pairs[0]->first.glyphs[0].name, "a.sc_smcp");
    EXPECT_EQ(kerned.pairs[0]->second.glyphs[0].name, "f_i");
    // With a.smcp and a.sc_smcp taken, a.sc.alt's substitute takes the last candidate.
    font.GetGlyph(3)->SetName("_9", 0);
    // Glyph 3 has its generated name again, so it can be renamed once more. Giving a.sc_smcp to
    // glyph 1 takes away the candidate that was chosen the first time.
    font.GetGlyph(1)->SetName("a.sc_smcp", 0);
    data.NameSubstituteGlyphs(&font);
    EXPECT_STREQ(font.GetGlyph(3)->name, "a.sc_alt_smcp");
    // A ligature whose joined name is taken keeps its name.
    font.GetGlyph(8)->SetName("_123", 0);
    // Both changes are needed: glyph 8 must bear a generated name to be considered at all, and
    // "f_i" must belong to another glyph for the candidate to fail.
    font.GetGlyph(9)->SetName("f_i", 0);
    data.NameSubstituteGlyphs(&font);
    EXPECT_STREQ(font.GetGlyph(8)->name, "_123");
}

// Writes a small font and its layout as a project and compares the whole text, so the order of the
// sections is checked too: glyphs, classes, scripts with their features, context groups, lookups
// and the closing settings.
TEST(VoltProject, WholeProject)
{
    FONT font(1);
    AddGlyph(font, ".notdef");
    AddGlyph(font, "A", 65)->anchors = new GLYPHANCHORS();
    // Glyph classes 1, 2 and 3 are written as TYPE BASE, LIGATURE and MARK. A glyph without
    // anchors, such as .notdef, gets no TYPE.
    font.glyphs[1]->anchors->glyphClass = 1;
    AddGlyph(font, "f_i", 0xFB01)->anchors = new GLYPHANCHORS();
    font.glyphs[2]->anchors->glyphClass = 2;
    // A caret lies between two components, so one caret gives COMPONENTS 2.
    font.glyphs[2]->anchors->carets.resize(1);
    // The empty slot writes no glyph but keeps its number: "acute" after it has ID 4.
    font.glyphs.push_back(nullptr);
    AddGlyph(font, "acute")->anchors = new GLYPHANCHORS();
    font.glyphs[4]->anchors->glyphClass = 3;
    AddGlyph(font, "a");
    // Group names are compared without regard to case, so "Caps" clashes with "caps" and becomes
    // "Caps001". The class "gone" names glyphs the font lacks, and no group is written for it.
    font.classes = {"caps: A f_i", "Caps: A", "gone: Q R", "x: a"};
    OT_DATA data;
    auto single = std::make_unique<OT_LSS_SINGLE>();
    single->input = List({"a"});
    single->output = List({"A"});
    const int32_t s = AddLookup(data, OT_LOOKUP::kGSUB, 1, "s000", One(std::move(single)));
    // Applies to s000, the last lookup at this moment. The flag turns its DIRECTION into RTL,
    // while the lookups added later stay LTR.
    data.lookups.back()->flag = 1;
    // One lookup with two contextual subtables is written as two, "t001-000" and "t001-001". Each
    // has a context group of its own, cntx000 and cntx001, although both hold the same glyphs.
    std::vector<std::unique_ptr<OT_LOOKUP_SUBTABLE>> two;
    for (const char* g : {"a", "A"}) {
        auto c = std::make_unique<OT_LSS_CHAINED_CONTEXT>();
        auto rule = std::make_unique<OT_CONTEXT>();
        rule->backtrack.push_back(Owned({"A", "f_i"}));
        rule->input.push_back(Owned({g}));
        rule->records.push_back({0, uint16_t(s)});
        c->rules.push_back(std::move(rule));
        two.push_back(std::move(c));
    }
    const int32_t c = AddLookup(data, OT_LOOKUP::kGSUB, 6, "t001", std::move(two));
    // Neither this positioning lookup nor the "kern" feature that refers to it appears in the
    // expected text.
    const int32_t p = AddLookup(data, OT_LOOKUP::kGPOS, 1, "s002", One(std::make_unique<OT_LSP_SINGLE>()));
    // The feature names the lookup "t001" without the number of a subtable, though it is written
    // in two numbered parts.
    data.AddLatinFeature(std::make_unique<OT_FEATURE>(MakeTag("calt"))).lookupIndexes = {c};
    data.AddLatinFeature(std::make_unique<OT_FEATURE>(MakeTag("kern"))).lookupIndexes = {p};
    std::ostringstream out;
    data.WriteVoltProject(out, &font);
    EXPECT_EQ(Shown(out.str()),
              "|"
              "DEF_GLYPH \".notdef\" ID 0 END_GLYPH|"
              "DEF_GLYPH \"A\" ID 1 UNICODE 65 TYPE BASE END_GLYPH|"
              "DEF_GLYPH \"f_i\" ID 2 UNICODE 64257 TYPE LIGATURE COMPONENTS 2 END_GLYPH|"
              "DEF_GLYPH \"acute\" ID 4 TYPE MARK END_GLYPH|"
              "DEF_GLYPH \"a\" ID 5 END_GLYPH|"
              "DEF_GROUP \"caps\"| ENUM GLYPH \"A\" GLYPH \"f_i\" END_ENUM|END_GROUP|"
              "DEF_GROUP \"Caps001\"| ENUM GLYPH \"A\" END_ENUM|END_GROUP|"
              "DEF_GROUP \"x\"| ENUM GLYPH \"a\" END_ENUM|END_GROUP|"
              "DEF_SCRIPT NAME \"latn\" TAG \"latn\"||"
              "DEF_LANGSYS NAME \"Default\" TAG \"dflt\"|"
              "DEF_FEATURE NAME \"calt\" TAG \"calt\"| LOOKUP \"t001\"|END_FEATURE|"
              "END_LANGSYS|END_SCRIPT|"
              "DEF_GROUP \"cntx000\"| ENUM GLYPH \"A\" GLYPH \"f_i\" END_ENUM|END_GROUP|"
              "DEF_GROUP \"cntx001\"| ENUM GLYPH \"A\" GLYPH \"f_i\" END_ENUM|END_GROUP|"
              "DEF_LOOKUP \"s000\" PROCESS_BASE PROCESS_MARKS ALL DIRECTION RTL|"
              "IN_CONTEXT|END_CONTEXT|AS_SUBSTITUTION|SUB GLYPH \"a\"|WITH GLYPH \"A\"|END_SUB|END_SUBSTITUTION|"
              "DEF_LOOKUP \"t001-000\" PROCESS_BASE PROCESS_MARKS ALL DIRECTION LTR|"
              "IN_CONTEXT| LEFT GROUP \"cntx000\"|END_CONTEXT|AS_SUBSTITUTION|"
              "SUB GLYPH \"a\"|WITH GLYPH \"A\"|END_SUB|END_SUBSTITUTION|"
              "DEF_LOOKUP \"t001-001\" PROCESS_BASE PROCESS_MARKS ALL DIRECTION LTR|"
              "IN_CONTEXT| LEFT GROUP \"cntx001\"|END_CONTEXT|AS_SUBSTITUTION|"
              "SUB GLYPH \"a\"|WITH GLYPH \"A\"|END_SUB|END_SUBSTITUTION|"
              "GRID_PPEM 20|PRESENTATION_PPEM 72|PPOSITIONING_PPEM 144|CMAP_FORMAT 1 0 0|CMAP_FORMAT 3 1 4 END|");
    // The settings close also a project without anything else.
    OT_DATA empty;
    std::ostringstream bare;
    // A null font is accepted when there is nothing to write for it; the text then holds the
    // settings alone.
    empty.WriteVoltProject(bare, nullptr);
    EXPECT_EQ(Shown(bare.str()),
              "|GRID_PPEM 20|PRESENTATION_PPEM 72|PPOSITIONING_PPEM 144|CMAP_FORMAT 1 0 0|CMAP_FORMAT 3 1 4 END|");
}

// Writes the substitutions of an installed font as a project, saves it and has a separate reader
// check it against the font the text came from.
TEST(VoltProject, DejaVuSansReadsBackWithVoltLib)
{
    const std::vector<uint8_t> bytes = ReadFile(DejaVuSans());
    ASSERT_FALSE(bytes.empty());
    LoadedLayout layout;
    LoadLayout(bytes, layout);
    ASSERT_EQ(layout.gsub, 0);
    // Lookups with several rules per context, alternates and contexts are left
    // to the rule tests above: voltLib takes one substitution block per lookup.
    for (auto& l : layout.data.lookups)
        if (l->kind == OT_LOOKUP::kGSUB && (l->type == 3 || l->type >= 5))
            l->used = 0;
    std::ostringstream out;
    layout.data.WriteVoltProject(out, &layout.font);
    const std::string text = out.str();
    const auto dir = TempDir();
    const auto vtp = dir / "dejavu.vtp";
    ASSERT_TRUE(WriteFile(vtp, std::vector<uint8_t>(text.begin(), text.end())));
    std::string log;
    // The error output is joined to the log, so a failure in the tool shows its own message in the
    // test result.
    EXPECT_EQ(RunCommand(std::string(kPython) + " " + ToolScript("outline_volt_check.py") + " " + Quote(DejaVuSans()) +
                             " " + Quote(vtp) + " 2>&1",
                         &log),
              0)
        << log;
    // The space after the number belongs to the search, so that a longer number starting with the
    // same digits does not match.
    EXPECT_NE(log.find("glyphs 6253 "), std::string::npos) << log;
    std::filesystem::remove_all(dir);
}
