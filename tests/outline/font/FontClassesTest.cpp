// Classes of a font: resolution, stored settings, copying, class kerning,
// the classes text (written and read back byte for byte), feature classes
// parsed by fontTools.feaLib, and flattened kerning against a Python expansion.
#include <gtest/gtest.h>

#include <random>
#include <sstream>

#include "outline/font/GlyphReferences.h"
#include "tests/outline/font/FontTestSupport.h"

using namespace fonttest;

namespace
{

// A glyph's index is its position in the list of names; the tests below refer to glyphs by these
// numbers.
std::unique_ptr<FONT> FontWith(std::initializer_list<const char*> names)
{
    auto f = std::make_unique<FONT>(0);
    for (const char* n : names)
        f->glyphs.push_back(MakeGlyph(n));
    return f;
}

std::string Written(const FONT& f)
{
    std::ostringstream out;
    f.WriteClasses(out);
    return out.str();
}

// Runs the script with the path of the input file as its first argument and returns what it
// printed. Error output goes into the same file, so after a failed run the returned text holds the
// Python traceback behind "FAILED: " and the comparison in the test prints it.
std::string RunPython(const std::string& script, const std::string& input)
{
    const auto dir = cattest::ScratchDir("classes_py");
    cattest::WriteFile(dir / "s.py", script);
    cattest::WriteFile(dir / "in.txt", input);
    const std::string cmd = "/usr/bin/python3 " + (dir / "s.py").string() + " " + (dir / "in.txt").string() + " > " +
                            (dir / "out.txt").string() + " 2>&1";
    const int rc = std::system(cmd.c_str());
    std::ifstream in(dir / "out.txt");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The output has already been read into text, so the directory can go before the result is
    // returned.
    std::filesystem::remove_all(dir);
    return rc == 0 ? text : "FAILED: " + text;
}

} // namespace

TEST(FontClasses, Resolution)
{
    auto f = FontWith({"A", "Aacute", "Agrave", "B", "C"});
    std::vector<int32_t> out;
    // The result is the position in out of the member marked with an apostrophe, the key; here A
    // comes first, so it is 0. In the next call the key comes second, so it is 1.
    EXPECT_EQ(f->ResolveClass(out, "_A: A' Aacute Agrave"), 0);
    EXPECT_EQ(out, (std::vector<int32_t>{0, 1, 2}));
    EXPECT_EQ(f->ResolveClass(out, "_A: Aacute A' Agrave"), 1);
    // The key X is not in the font. It is left out of the members, and the position falls back to
    // 0, the first glyph found.
    EXPECT_EQ(f->ResolveClass(out, "_A: Aacute X' Agrave"), 0);
    EXPECT_EQ(out, (std::vector<int32_t>{1, 2}));
    // A name without a leading underscore has no key, so the result is -1, yet the three members
    // are still resolved. A negative result therefore does not mean an empty list.
    EXPECT_EQ(f->ResolveClass(out, "caps: A B' C"), -1);
    EXPECT_EQ(out.size(), 3u);
    // Without a colon the text is no class at all: the result is -1 and the members of the
    // previous call are cleared.
    EXPECT_EQ(f->ResolveClass(out, "no colon"), -1);
    EXPECT_TRUE(out.empty());
    // A class without members also returns 0, so callers must check the list before using the
    // position as an index.
    EXPECT_EQ(f->ResolveClass(out, "_e:"), 0);
    std::string key;
    // With no apostrophe the first member serves as the key. Below, commas and semicolons count as
    // separators, and the apostrophe is not part of the returned name.
    EXPECT_TRUE(ClassKeyMember("_A: Agrave Aacute", key));
    EXPECT_EQ(key, "Agrave");
    EXPECT_TRUE(ClassKeyMember("_A: a, b'; c", key));
    EXPECT_EQ(key, "b");
}

// Settings are stored by class name and loaded by position in the current class list, so
// reordering the classes must move each record along with its class.
TEST(FontClasses, StoredSettings)
{
    auto f = FontWith({"A"});
    f->classes = {"_A: A", "_B: A"};
    std::vector<KERNCLASS> kern(2);
    f->StoreKerningClasses(kern);
    // Kerning records are stored even when they all hold defaults, whereas metrics records in that
    // state leave their data empty, as checked further down.
    EXPECT_FALSE(f->kerningClassData.empty());
    f->LoadKerningClasses(kern);
    EXPECT_EQ(kern[0].left + kern[1].right, 0);
    kern[1].right = 1;
    kern[1].value = -30;
    f->StoreKerningClasses(kern);
    std::vector<METRICSCLASS> metrics(2);
    f->StoreMetricsClasses(metrics);
    EXPECT_TRUE(f->metricsClassData.empty());
    metrics[0].width = 1;
    metrics[0].percentMode = 1;
    metrics[0].value = 12;
    f->StoreMetricsClasses(metrics);
    // The classes swap places: _B, which had the kerning at index 1, is now at 0, and _A takes its
    // metrics to index 1.
    f->classes = {"_B: A", "_A: A"};
    f->LoadKerningClasses(kern);
    f->LoadMetricsClasses(metrics);
    EXPECT_EQ(kern[0].right, 1);
    EXPECT_EQ(kern[0].value, -30);
    EXPECT_EQ(metrics[1].width, 1);
    EXPECT_EQ(metrics[1].percentMode, 1);
    EXPECT_EQ(metrics[1].applied, 1);
    // No record is stored for _C. Loading must reset the entry, since kern still holds the right
    // flag from the load before.
    f->classes = {"_C: A"};
    f->LoadKerningClasses(kern);
    EXPECT_EQ(kern[0].right, 0);
}

TEST(FontClasses, CopyKeepsFoundMembers)
{
    auto source = FontWith({"O", "Q", "Ograve", "a", "b", "c"});
    source->classes = {"_O: O' Q Ograve", "_x: a b' c", "plain: a b"};
    auto target = FontWith({"O", "b", "c"});
    std::vector<std::string> asked;
    // The callback gets the names the target lacks, each listed once even if several classes use
    // it, and its answer decides what happens to them; 6 removes them from the copied classes.
    target->CopyClassesFrom(*source, 2, [&](std::vector<std::string>& names) {
        asked = names;
        return 6;
    });
    EXPECT_EQ(asked, (std::vector<std::string>{"Q", "Ograve", "a"}));
    // With flag 2 the class without an underscore is not copied. The key mark stays on c although
    // a is removed in front of it.
    EXPECT_EQ(target->classes, (std::vector<std::string>{"_O: O'", "_x: b c'"}));
    auto keep = FontWith({"O"});
    // Without a callback nobody can answer, and the missing names stay in the copied classes.
    keep->CopyClassesFrom(*source, 2, nullptr);
    EXPECT_EQ(keep->classes, (std::vector<std::string>{"_O: O' Q Ograve", "_x: a b' c"}));
    auto exact = FontWith({});
    // The flag 0x1000 copies the list as it is, including the plain class, even though this font
    // has no glyphs.
    exact->CopyClassesFrom(*source, 0x1000, nullptr);
    EXPECT_EQ(exact->classes, source->classes);
}

TEST(FontClasses, FlagsLookupAndCompaction)
{
    auto f = FontWith({"A", "Agrave", "V", "W"});
    f->classes = {"_A: A' Agrave", "_V: V' W"};
    std::vector<KERNCLASS> kern(2);
    kern[0].left = 1;
    kern[1].right = 1;
    f->StoreKerningClasses(kern);
    const std::vector<uint8_t> flags = f->GetKerningClassFlags(nullptr);
    // A key on the left gets 4 and its other members 1; on the right these are 8 and 2. So A,
    // Agrave, V and W give 4, 1, 8, 2.
    EXPECT_EQ(flags, (std::vector<uint8_t>{4, 1, 8, 2}));
    std::vector<int32_t> keys, members;
    // Glyph 1 is Agrave, a member of class 0 but not its key, so that class is listed among the
    // members and not among the keys.
    f->FindGlyphClasses(keys, 1, &members, '_');
    EXPECT_TRUE(keys.empty());
    EXPECT_EQ(members, (std::vector<int32_t>{0}));
    f->IndexClassKeyGlyphs();
    EXPECT_EQ(f->glyphs[2]->classKeys, (std::vector<int32_t>{1}));

    // Agrave's pair with V equals the key's pair in master 0 (-80) but not in master 1 (-60
    // against -70). Flag 0 removes it all the same, while flag 1 keeps it because of the
    // difference.
    for (int32_t flag : {0, 1}) {
        f->axes.masterCount = 2;
        for (GLYPH*& g : f->glyphs) {
            // The new glyph is built before the old one is deleted because it takes its name from
            // it. Fresh glyphs in each round also keep the removal made with flag 0 from affecting
            // the round with flag 1.
            GLYPH* two = MakeGlyph(g->name, {}, 2);
            delete g;
            g = two;
        }
        // The glyph objects have just been replaced, so an index of names built over the old ones
        // must not be used any more.
        f->DropNameIndex();
        SetKeyedValue(*f->glyphs[0], 2, -80, 0);
        SetKeyedValue(*f->glyphs[0], 2, -70, 1);
        SetKeyedValue(*f->glyphs[1], 2, -80, 0);
        SetKeyedValue(*f->glyphs[1], 2, -60, 1); // differs in master 1
        f->CompactClassKerning(flag);
        EXPECT_EQ(f->glyphs[1]->FindKeyedValue(2) >= 0, flag == 1) << flag;
    }
}

TEST(FontClasses, FeatureClassesParseWithFeaLib)
{
    auto f = FontWith({"A", "B", "C", "Agrave", "a.sc"});
    f->classes = {"ABC: A B' C", ".hidden: A", "_A: A' Agrave", "smallcaps: a.sc", "empty:"};
    std::ostringstream out;
    // Three of the five classes are written: the one starting with a dot and the one without
    // members are skipped.
    EXPECT_EQ(f->WriteFeatureClasses(out), 3);
    // The key mark turns into a space, which explains the double space after B and after A; the
    // parser below reads the members correctly regardless.
    EXPECT_EQ(out.str(), "@ABC=[A B  C];\n@_A=[A  Agrave];\n@smallcaps=[a.sc];\n");
    const std::string result = RunPython(R"py(
import sys
from io import StringIO
from fontTools.feaLib.parser import Parser
from fontTools.feaLib import ast
text = open(sys.argv[1]).read()
doc = Parser(StringIO(text), glyphNames=('A', 'B', 'C', 'Agrave', 'a.sc')).parse()
for st in doc.statements:
    if isinstance(st, ast.GlyphClassDefinition):
        print(st.name, ' '.join(st.glyphs.glyphSet()))
)py",
                                         out.str());
    EXPECT_EQ(result, "ABC A B C\n_A A Agrave\nsmallcaps a.sc\n");
}

// Writes classes with their settings, reads the text into a second font and writes it again; the
// two texts must agree byte for byte. After that come variations of the input format.
TEST(FontClasses, ClassesTextRoundTrip)
{
    auto f = FontWith({"A", "Agrave", "V", "W", "x"});
    f->classes = {"_A: A' Agrave", "_V: V' W", "plain: x A", "nocolon"};
    std::vector<KERNCLASS> kern(4);
    kern[0].left = 1;
    kern[0].value = -20;
    kern[1].left = kern[1].right = 1;
    kern[1].value = 300;
    f->StoreKerningClasses(kern);
    std::vector<METRICSCLASS> metrics(4);
    metrics[1].left = metrics[1].width = 1;
    metrics[1].percentMode = 2;
    metrics[1].value = -15;
    metrics[1].secondValue = 3;
    f->StoreMetricsClasses(metrics);
    const std::string first = Written(*f);
    // The kerning value is written as an unsigned 16-bit number, so -20 becomes 65536 - 20 =
    // 65516, while the metrics value keeps its sign. The entry without a colon is left out, and a
    // class without settings gets no line for them.
    EXPECT_EQ(first, "%%KEROVIA CLASSES\n"
                     "\n%%CLASS _A\n%%GLYPHS  A' Agrave\n%%KERNING L 65516\n%%END\n"
                     "\n%%CLASS _V\n%%GLYPHS  V' W\n%%KERNING LR 300\n%%METRICS LW% -15 \n3\n%%END\n"
                     "\n%%CLASS plain\n%%GLYPHS  x A\n%%END\n");
    auto g = FontWith({"A", "Agrave", "V", "W", "x"});
    ASSERT_EQ(g->ReadClasses(first, nullptr), 0);
    EXPECT_EQ(Written(*g), first);
    std::vector<KERNCLASS> back;
    g->LoadKerningClasses(back);
    // Reading turns 65516 back into the signed value -20.
    EXPECT_EQ(back[0].value, -20);
    std::vector<METRICSCLASS> m;
    g->LoadMetricsClasses(m);
    // The mode was stored as 2 but comes back as 1, because the text has just a percent sign to
    // show that it is on.
    EXPECT_EQ(m[1].percentMode, 1);
    EXPECT_EQ(m[1].secondValue, 3);

    // Keywords in any case; a last class without %%END is lost.
    auto h = FontWith({"A"});
    // Text after the header words, here v2, is accepted.
    EXPECT_EQ(h->ReadClasses("%%KEROVIA CLASSES v2\n%%class _a\n%%Glyphs A'\n%%end\n%%CLASS _b\n%%GLYPHS A\n", nullptr), 0);
    EXPECT_EQ(h->classes, (std::vector<std::string>{"_a: A'"}));
    EXPECT_EQ(h->ReadClasses("nothing known\n", nullptr), -1);
    // Bare class lines are read without a header too. They are appended to the class already
    // there, and reading stops at %%CLASSES_END, so zz is not added.
    EXPECT_EQ(h->ReadClasses("_L: A B\nlower: a b\n%%CLASSES_END\nzz: q\n", nullptr), 0);
    EXPECT_EQ(h->classes, (std::vector<std::string>{"_a: A'", "_L: A B", "lower: a b"}));

    // Answer 6: a class listing only missing glyphs goes, with its records.
    auto k = FontWith({"A"});
    k->classes = {"keep: A"};
    EXPECT_EQ(k->ReadClasses("%%KEROVIA CLASSES\n%%CLASS _gone\n%%GLYPHS Q R\n%%KERNING L 5\n%%END\n"
                             "%%CLASS _some\n%%GLYPHS Q' A\n%%END\n",
                             [](std::vector<std::string>& names) {
                                 // Q is missing in both classes but is asked about once.
                                 EXPECT_EQ(names, (std::vector<std::string>{"Q", "R"}));
                                 return 6;
                             }),
              0);
    // _gone has lost all its members and disappears. _some loses its marked member Q and keeps A
    // without a mark.
    EXPECT_EQ(k->classes, (std::vector<std::string>{"keep: A", "_some: A"}));
    std::vector<KERNCLASS> kk;
    k->LoadKerningClasses(kk);
    // Index 1 is now _some, which has no kerning of its own; the left flag of the dropped class
    // must not slip onto it.
    EXPECT_EQ(kk[1].left, 0);
}

// Class _A stands on the left and _V on the right, so one pair of their keys covers every
// combination of their members, while T belongs to no class.
TEST(FontClasses, FlattenedKerningEdgeCases)
{
    auto f = FontWith({"A", "Agrave", "V", "W", "T"});
    f->glyphs[0]->AddUnicode(0x41);
    f->glyphs[2]->AddUnicode(0x56);
    f->classes = {"_A: A' Agrave", "_V: V' W"};
    std::vector<KERNCLASS> kern(2);
    kern[0].left = 1;
    kern[1].right = 1;
    f->StoreKerningClasses(kern);
    SetKeyedValue(*f->glyphs[0], 2, -80, 0);
    SetKeyedValue(*f->glyphs[1], 2, -60, 0);
    SetKeyedValue(*f->glyphs[4], 0, 90, 0);
    SetKeyedValue(*f->glyphs[4], 3, -120, 0);
    std::vector<FONT::FLATPAIR> pairs;
    f->FlattenKerning(pairs, 0, 0, nullptr, 0, nullptr, 0);
    std::vector<std::tuple<int, int, int>> got;
    for (const auto& p : pairs)
        got.emplace_back(p.left, p.right, p.values[0]);
    // The key pair A V at -80 expands to four pairs, of which Agrave V keeps its explicit -60. T A
    // does not spread to Agrave because _A applies on the left, and T W stays single because W is
    // not a key.
    const std::vector<std::tuple<int, int, int>> expected = {{0, 2, -80}, {0, 3, -80}, {1, 2, -60}, {1, 3, -80},
                                                             {4, 0, 90},  {4, 3, -120}};
    EXPECT_EQ(got, expected);
    const int32_t codes[] = {0x56, 0x41};
    // Flag 2 with a list of codes keeps the pairs whose two glyphs are both listed, so of the six
    // pairs just A V remains. The assignment empties pairs before the call receives it.
    f->FlattenKerning(pairs = {}, 2, 0, codes, 2, nullptr, 0);
    ASSERT_EQ(pairs.size(), 1u);
    EXPECT_EQ(pairs[0].left, 0);
    EXPECT_EQ(pairs[0].right, 2);
    // Flag 0x10 with a limit of 2 returns the strongest pairs by absolute value: -120 and then 90,
    // ahead of the pairs at -80.
    f->FlattenKerning(pairs = {}, 0x10, 2, nullptr, 0, nullptr, 0);
    ASSERT_EQ(pairs.size(), 2u);
    EXPECT_EQ(pairs[0].values[0], -120);
    EXPECT_EQ(pairs[1].values[0], 90);
    // An explicit zero removes the pair; a zero key pair expands to nothing.
    SetKeyedValue(*f->glyphs[1], 2, 0, 0);
    SetKeyedValue(*f->glyphs[0], 2, 0, 0);
    f->FlattenKerning(pairs = {}, 0, 0, nullptr, 0, nullptr, 0);
    // What remains are the two pairs of T, which do not depend on the classes.
    EXPECT_EQ(pairs.size(), 2u);
}

// Random classes and pairs are flattened by the font and by a short Python script, and both
// results must be equal line by line for twenty seeds.
TEST(FontClasses, FlattenedKerningEqualsPythonExpansion)
{
  for (uint32_t seed = 1; seed <= 20; ++seed) {
    std::mt19937 rng(seed);
    auto pick = [&](int n) { return static_cast<int32_t>(rng() % static_cast<uint32_t>(n)); };
    const int32_t glyphCount = 24;
    FONT font(0);
    for (int32_t i = 0; i < glyphCount; ++i)
        font.glyphs.push_back(MakeGlyph(("g" + std::to_string(i)).c_str()));
    // Disjoint classes of 2 to 4 members with random keys and sides.
    std::vector<int32_t> order(glyphCount);
    for (int32_t i = 0; i < glyphCount; ++i)
        order[static_cast<size_t>(i)] = i;
    // Members are taken from a shuffled list one after another, which keeps the classes disjoint.
    // Five classes of at most 4 members use up to 20 of the 24 glyphs, so the position cannot run
    // past the end.
    std::shuffle(order.begin(), order.end(), rng);
    std::vector<KERNCLASS> kern;
    std::ostringstream input;
    size_t at = 0;
    for (int c = 0; c < 5; ++c) {
        const int32_t n = 2 + pick(3);
        const int32_t key = pick(n);
        std::string def = "_c" + std::to_string(c) + ":";
        input << "class " << c;
        KERNCLASS k;
        k.left = pick(2);
        k.right = pick(2);
        // A class with neither side would not take part in the expansion, so it gets at least the
        // left one.
        if (!k.left && !k.right)
            k.left = 1;
        for (int32_t m = 0; m < n; ++m) {
            const int32_t g = order[at++];
            // The same member is written twice, as "g5'" for the font and as "5*" for the script
            // when glyph 5 is the key.
            def += " g" + std::to_string(g) + (m == key ? "'" : "");
            input << " " << g << (m == key ? "*" : "");
        }
        input << " " << (k.left ? "L" : "-") << (k.right ? "R" : "-") << "\n";
        font.classes.push_back(def);
        kern.push_back(k);
    }
    // The records are matched to the classes by name, so all the classes must be in place before
    // they are stored.
    font.StoreKerningClasses(kern);
    for (int i = 0; i < 60; ++i) {
        const int32_t l = pick(glyphCount), r = pick(glyphCount);
        // About one pair in five is an explicit zero, which must cancel what a class pair would
        // give; the others lie between -200 and 199.
        const int16_t v = static_cast<int16_t>(pick(5) == 0 ? 0 : pick(400) - 200);
        SetKeyedValue(*font.glyphs[static_cast<size_t>(l)], r, v, 0);
    }
    // The pairs are read back from the font, so a pair drawn twice reaches the script once, with
    // the value the font really holds.
    for (int32_t g = 0; g < glyphCount; ++g)
        for (int32_t p = 0; p < KeyedValueCount(*font.glyphs[static_cast<size_t>(g)]); ++p)
            input << "pair " << g << " " << font.glyphs[static_cast<size_t>(g)]->keys[static_cast<size_t>(p)] << " "
                  << GetKeyedValue(*font.glyphs[static_cast<size_t>(g)], p, 0) << "\n";
    std::vector<FONT::FLATPAIR> pairs;
    font.FlattenKerning(pairs, 0, 0, nullptr, 0, nullptr, 0);
    std::ostringstream ours;
    for (const auto& p : pairs)
        ours << p.left << " " << p.right << " " << p.values[0] << "\n";

    // The same expansion written plainly: explicit pairs win, then class
    // pairs of the keys stand for their members on the classes' sides.
    const std::string expected = RunPython(R"py(
import sys
classes, explicit = [], {}
for line in open(sys.argv[1]):
    f = line.split()
    if f[0] == 'class':
        members = [int(m.rstrip('*')) for m in f[2:-1]]
        key = [int(m[:-1]) for m in f[2:-1] if m.endswith('*')][0]
        classes.append((members, key, 'L' in f[-1], 'R' in f[-1]))
    else:
        explicit[(int(f[1]), int(f[2]))] = int(f[3])
left_of = {}   # glyph -> members it stands for on the left
right_of = {}
for members, key, l, r in classes:
    if l: left_of[key] = members
    if r: right_of[key] = members
result = {}
for (a, b), v in explicit.items():
    if v == 0:
        continue
    lefts = left_of.get(a, [a])
    rights = right_of.get(b, [b])
    for x in lefts:
        for y in rights:
            # Of several expansions of one pair the smallest value stands.
            result[(x, y)] = min(result.get((x, y), v), v)
for k, v in explicit.items():
    result[k] = v
for (a, b) in sorted(result):
    if result[(a, b)] != 0:
        print(a, b, result[(a, b)])
)py",
                                           input.str());
    EXPECT_EQ(ours.str(), expected) << "seed " << seed;
  }
}

TEST(FontClasses, AssistanceTexts)
{
    auto f = FontWith({"A", "Agrave", "o", "B"});
    f->classes = {"_A: A' Agrave"};
    // Here the flags come before the value, and 1024 stands for the left side. Below, 2048 is the
    // right side and 3072 = 1024 + 2048 is both.
    EXPECT_EQ(f->ReadClasses("%%KEROVIA KERNING ASSISTANCE\n_A 1024 -30\n", nullptr), 0);
    std::vector<KERNCLASS> kern;
    f->LoadKerningClasses(kern);
    EXPECT_EQ(kern[0].left, 1);
    EXPECT_EQ(kern[0].right, 0);
    EXPECT_EQ(kern[0].value, -30);
    // The list of classes in front adds only what is new and well formed: _A exists and keeps its
    // members, and "_B x" is rejected for the space in its name. The broken line at the end is
    // skipped without failing the call.
    EXPECT_EQ(f->ReadClasses("%%KEROVIA KERNING ASSISTANCE\n%%CLASSES\n_A: B\n_B x: y\n_C: B' A\n%%CLASSES_END\n"
                             "_A 3072 0\n_C 2048 15\nbroken line\n",
                             nullptr),
              0);
    EXPECT_EQ(f->classes, (std::vector<std::string>{"_A: A' Agrave", "_C: B' A"}));
    f->LoadKerningClasses(kern);
    // The second text replaces the earlier settings of _A: both sides are now on and -30 has
    // become 0.
    EXPECT_EQ(kern[0].left + kern[0].right, 2);
    EXPECT_EQ(kern[0].value, 0);
    EXPECT_EQ(kern[1].right, 1);
    EXPECT_EQ(kern[1].value, 15);

    f->classes.push_back(".o: o");
    // A metrics line has another order: name, value, flags and second value. The flags 5122 = 4096
    // + 1024 + 2 must switch on left, width and percent but not right.
    EXPECT_EQ(f->ReadClasses("%%KEROVIA METRICS ASSISTANCE\n.o 12 5122 4\n", nullptr), 0);
    std::vector<METRICSCLASS> metrics;
    f->LoadMetricsClasses(metrics);
    EXPECT_EQ(metrics[2].left, 1);
    EXPECT_EQ(metrics[2].width, 1);
    EXPECT_EQ(metrics[2].right, 0);
    EXPECT_EQ(metrics[2].value, 12);
    EXPECT_EQ(metrics[2].secondValue, 4);
    EXPECT_EQ(metrics[2].percentMode, 1);
    // ReadClasses chooses the reader by the header, whereas the kerning reader called directly
    // refuses a metrics text.
    EXPECT_EQ(f->ReadKerningAssistance("%%KEROVIA METRICS ASSISTANCE\n"), -1);
    EXPECT_EQ(f->ReadKerningAssistance(""), -1);
}
