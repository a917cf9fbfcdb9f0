// Glyph > Name and Unicode commands: names from Unicode values against the
// Adobe Glyph List of fontTools over a real ISO 10646 X11 font, Unicode
// values back from the names, names that never collide, and one undo record
// per run that gives the font back byte for byte.
#include "tests/fontdoc/GlyphInfoTestSupport.h"

#include "fontdoc/GlyphInfoCommands.h"
#include "tests/common/ReferenceCounts.h"

using namespace glyphinfotest;

namespace
{
// These tests run the naming and Unicode commands through the document's command path and compare
// glyph names, value lists and serialized font bytes with what is expected. The real-font test
// takes its reference names from a Python script, while the small-font test walks a table of
// before-and-after glyphs. Where undo and redo are checked, a byte snapshot is taken around the
// command, so any stray change elsewhere in the font also fails the test. Font data is prepared
// first, then the document is opened, then cells are selected, because selecting needs the
// document's index.
class GlyphNameFixture : public GlyphInfoFixture
{
};

// The names fontTools.agl gives these values (uniXXXX where it has none).
std::vector<std::string> AglNames(const fs::path& dir, const std::vector<uint16_t>& values)
{
    const fs::path in = dir / "values.txt", out = dir / "names.txt";
    {
        // The inner block closes the stream, so the values are flushed to disk before Python opens
        // the file.
        std::ofstream file(in);
        for (uint16_t v : values)
            file << v << '\n';
    }
    // Reads one decimal value per line and prints one name per line in the same order, so results
    // line up with the input by position. A value missing from the table, such as 57344 (0xE000),
    // prints as uniE000.
    const std::string script = "import sys, fontTools.agl as a\n"
                               "for line in open(sys.argv[1]):\n"
                               "    v = int(line)\n"
                               "    print(a.UV2AGL.get(v, 'uni%04X' % v))\n";
    const fs::path py = dir / "agl.py";
    // The temporary stream is destroyed at the end of this statement, which writes the script out
    // before the shell runs it.
    std::ofstream(py) << script;
    std::vector<std::string> names;
    // A failed run returns an empty list, which the caller detects by comparing sizes.
    if (!Shell("/usr/bin/python3 '" + py.string() + "' '" + in.string() + "' > '" + out.string() + "'"))
        return names;
    std::ifstream file(out);
    for (std::string line; std::getline(file, line);)
        names.push_back(line);
    return names;
}

TEST_F(GlyphNameFixture, NamesOfARealFontFollowTheAdobeGlyphListAndBack)
{
    CBmpFont* f = LoadXFont("5x7.pcf.gz");
    ASSERT_NE(nullptr, f) << "xfonts-base is not installed";
    OpenDoc(f);
    ASSERT_EQ(font->GetGlyphCount(), pmtest::PcfGlyphCount("/usr/share/fonts/X11/misc/5x7.pcf.gz"));
    std::vector<uint16_t> firsts;
    std::vector<SUnicodeList> original;
    for (int32_t i = 0; i < font->GetGlyphCount(); ++i)
    {
        // Exactly one value per glyph is required: firsts is matched to the expected names by
        // glyph index, and a name can only restore the single value it stands for.
        ASSERT_EQ(1, Glyph(i).GetUnicodes().GetCount()) << "glyph " << i;
        firsts.push_back(Values(i)[0]);
        original.push_back(Glyph(i).GetUnicodes());
    }
    const std::vector<std::string> expected = AglNames(mDir, firsts);
    ASSERT_EQ(firsts.size(), expected.size()) << "/usr/bin/python3 with fontTools (python3-fonttools) is needed";

    // With no cells selected, the commands ask about the whole font and the prepared answer is
    // yes.
    Select({});
    ASSERT_TRUE(Command(kCmdClearNames));
    for (int32_t i = 0; i < font->GetGlyphCount(); ++i)
        ASSERT_FALSE(Glyph(i).HasName());
    const std::string cleared = FontBytes(*font);
    ASSERT_TRUE(Command(kCmdGenerateNames));
    for (int32_t i = 0; i < font->GetGlyphCount(); ++i)
        EXPECT_EQ(expected[size_t(i)], Name(i)) << "U+" << std::hex << firsts[size_t(i)];
    const std::string named = FontBytes(*font);

    ASSERT_TRUE(Command(kCmdClearUnicode));
    for (int32_t i = 0; i < font->GetGlyphCount(); ++i)
        ASSERT_EQ(0, Glyph(i).GetUnicodes().GetCount());
    ASSERT_TRUE(Command(kCmdGenerateUnicode));
    for (int32_t i = 0; i < font->GetGlyphCount(); ++i)
        EXPECT_TRUE(original[size_t(i)].Equals(Glyph(i).GetUnicodes())) << Name(i);
    // Clearing the values and rebuilding them from the names must reproduce the whole font, not
    // just the value lists.
    EXPECT_EQ(named, FontBytes(*font));

    // Back through the four records, and forward again.
    ASSERT_TRUE(Command(kCmdEditUndo));
    // The first undo takes back the generated values and this one the clearing of them, which
    // returns to the named state. The next undo removes the generated names.
    ASSERT_TRUE(Command(kCmdEditUndo));
    EXPECT_EQ(named, FontBytes(*font));
    ASSERT_TRUE(Command(kCmdEditUndo));
    EXPECT_EQ(cleared, FontBytes(*font));
    ASSERT_TRUE(Command(kCmdEditRedo));
    EXPECT_EQ(named, FontBytes(*font));
}

struct NameCase
{
    const char* what;
    // Glyphs g0.. of the font: name ("" none) and Unicode values.
    std::vector<std::pair<std::string, std::vector<uint16_t>>> glyphs;
    // The list refers to a backing array that lives as long as the case it was brace-initialized
    // in, so a copied NameCase must not outlive the table.
    std::initializer_list<int32_t> selected;
    uint32_t command;
    // A plain function pointer, so the lambdas cannot capture and set the global command
    // parameters instead.
    void (*set)();
    // Expected state by glyph index, including unselected glyphs, which must come through
    // unchanged.
    std::vector<std::pair<std::string, std::vector<uint16_t>>> after;
};

TEST_F(GlyphNameFixture, CommandsOnSmallFonts)
{
    const NameCase cases[] = {
        {"generate names: two glyphs of one value get distinct names",
         {{"x", {0x41}}, {"y", {0x41}}, {"z", {0x42}}}, {0, 1, 2}, kCmdGenerateNames, [] {},
         {{"A", {0x41}}, {"A.1", {0x41}}, {"B", {0x42}}}},
        {"generate names: a name held outside the selection is not given again",
         {{"B", {0x20AC}}, {"y", {0x42}}}, {1}, kCmdGenerateNames, [] {},
         {{"B", {0x20AC}}, {"B.1", {0x42}}}},
        {"generate names: glyphs without a value keep their names",
         {{"keep", {}}, {"", {}}, {"y", {0x43}}}, {0, 1, 2}, kCmdGenerateNames, [] {},
         {{"keep", {}}, {"", {}}, {"C", {0x43}}}},
        {"generate names: hexadecimal with a prefix",
         {{"x", {0x41}}, {"y", {0x20AC}}}, {0, 1}, kCmdGenerateNames,
         [] {
             // Source 1 builds the name from the prefix and four hexadecimal digits: 0x41 becomes
             // uni0041.
             gNamesSource = 1;
             gNamesPrefix = "uni";
         },
         {{"uni0041", {0x41}}, {"uni20AC", {0x20AC}}}},
        {"generate names: a value the table lacks",
         {{"x", {0xE000}}}, {0}, kCmdGenerateNames, [] {}, {{"uniE000", {0xE000}}}},
        {"generate unicode: standard and uniXXXX names; unknown names stay",
         {{"A", {}}, {"uni20AC", {0x41, 0x42}}, {"nonsense", {0x30}}, {"Euro", {0x20AC}}}, {0, 1, 2, 3},
         kCmdGenerateUnicode, [] {},
         {{"A", {0x41}}, {"uni20AC", {0x20AC}}, {"nonsense", {0x30}}, {"Euro", {0x20AC}}}},
        {"assign unicode: from 0x41 with names",
         {{"x", {0x30}}, {"y", {}}}, {0, 1}, kCmdAssignUnicode, [] { gAssignUnicodeStart = 0x41; },
         {{"A", {0x41}}, {"B", {0x42}}}},
        {"assign unicode: names cleared",
         {{"x", {0x30}}, {"y", {}}}, {0, 1}, kCmdAssignUnicode,
         [] {
             // Values count up from the start in selection order, giving 0x100 and 0x101; names
             // mode 2 leaves both glyphs unnamed.
             gAssignUnicodeStart = 0x100;
             gAssignUnicodeNames = 2;
         },
         {{"", {0x100}}, {"", {0x101}}}},
        {"assign unicode: names kept",
         {{"x", {0x30}}}, {0}, kCmdAssignUnicode,
         [] {
             gAssignUnicodeStart = 0x100;
             gAssignUnicodeNames = 3;
         },
         {{"x", {0x100}}}},
        {"clear names", {{"x", {0x30}}, {"y", {0x31}}}, {1}, kCmdClearNames, [] {}, {{"x", {0x30}}, {"", {0x31}}}},
        {"clear unicode", {{"x", {0x30, 0x31}}, {"y", {0x31}}}, {0}, kCmdClearUnicode, [] {},
         {{"x", {}}, {"y", {0x31}}}},
    };
    for (const NameCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Parameters are globals, so without this reset one case's prefix or start value would
        // leak into the next.
        ResetGlyphInfoParameters();
        CBmpFont* f = MakeFont(int32_t(c.glyphs.size()));
        for (size_t i = 0; i < c.glyphs.size(); ++i)
        {
            CGlyph* g = f->GetGlyph(int32_t(i));
            // MakeFont's glyphs come with names and values of their own, which would otherwise mix
            // with those of the case.
            g->ClearNameAndUnicodes();
            // An empty string leaves the glyph unnamed, and Name() reports an unnamed glyph as an
            // empty string too.
            if (!c.glyphs[i].first.empty())
                g->SetName(c.glyphs[i].first.c_str());
            for (uint16_t v : c.glyphs[i].second)
                g->AddUnicode(v);
        }
        OpenDoc(f);
        Select(c.selected);
        c.set();
        const std::string before = FontBytes(*font);
        ASSERT_TRUE(Command(c.command));
        for (size_t i = 0; i < c.after.size(); ++i)
        {
            EXPECT_EQ(c.after[i].first, Name(int32_t(i))) << "glyph " << i;
            EXPECT_EQ(c.after[i].second, Values(int32_t(i))) << "glyph " << i;
        }
        const std::string after = FontBytes(*font);
        ASSERT_TRUE(doc->GetUndoList().CanUndo());
        ASSERT_TRUE(Command(kCmdEditUndo));
        EXPECT_EQ(before, FontBytes(*font));
        ASSERT_TRUE(Command(kCmdEditRedo));
        EXPECT_EQ(after, FontBytes(*font));
        CloseDoc();
    }
}

// A glyph shown in three cells collects one value per cell.
TEST_F(GlyphNameFixture, AssignUnicodeGivesOneValuePerCell)
{
    CBmpFont* f = MakeFont(2);
    OpenDoc(f);
    doc->SetArrangementMode(kArrangeCodePage);
    f->GetGlyph(0)->ClearUnicodes();
    f->GetGlyph(0)->AddUnicode('A');
    f->GetGlyph(1)->ClearUnicodes();
    f->GetGlyph(1)->AddUnicode('B');
    f->GetGlyph(1)->AddUnicode('C');
    // The values changed after the document was opened, so the index must be rebuilt before cells
    // are selected by character code.
    doc->RefreshGlyphIndex(false, true);
    Select({'A', 'B', 'C'});
    // Cells 'A', 'B' and 'C' receive 0x41, 0x42 and 0x43. The last two show the same glyph, which
    // keeps both values and is named from the first, 0x42.
    gAssignUnicodeStart = 0x41;
    ASSERT_TRUE(Command(kCmdAssignUnicode));
    EXPECT_EQ((std::vector<uint16_t>{0x41}), Values(0));
    EXPECT_EQ((std::vector<uint16_t>{0x42, 0x43}), Values(1));
    EXPECT_EQ("A", Name(0));
    EXPECT_EQ("B", Name(1));
}

// Nothing to clear: nothing changes and no change is heard, but the run
// still leaves its undo record.
TEST_F(GlyphNameFixture, ClearNamesOnUnnamedGlyphs)
{
    CBmpFont* f = MakeFont(2);
    f->GetGlyph(0)->ClearName();
    f->GetGlyph(1)->ClearName();
    OpenDoc(f);
    // Clears the flag after opening, so that the later check reflects the command alone.
    doc->SetModified(false);
    Select({0, 1});
    ASSERT_TRUE(Command(kCmdClearNames));
    EXPECT_FALSE(doc->IsModified());
    EXPECT_TRUE(doc->GetUndoList().CanUndo());
}

TEST_F(GlyphNameFixture, NamesBeyondTheBasicPlane)
{
    // Values above 0xFFFF take the prefix u, while 0xE000 still gets uni. The table is asked
    // directly because the values exceed the 16 bits used for glyph values in these tests.
    EXPECT_EQ("u1F600", CNameTable::Global()->GetGlyphName(0x1F600));
    EXPECT_EQ("u10FFFF", CNameTable::Global()->GetGlyphName(0x10FFFF));
    EXPECT_EQ("uniE000", CNameTable::Global()->GetGlyphName(0xE000));
}
} // namespace
