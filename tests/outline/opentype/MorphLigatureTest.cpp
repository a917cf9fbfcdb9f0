// Ligature state machines of 'morx' tables made byte by byte: what the
// exploration reports, where it stops, and the rules the layout makes of it.
#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <sstream>

#include "outline/engine/GLYPH.h"
#include "outline/font/FONT.h"
#include "outline/opentype/CMORPH.h"
#include "outline/opentype/OTLayout.h"
#include "outline/opentype/OTSubstSubtables.h"

namespace {

struct Transition
{
    uint16_t newState = 0, flags = 0, action = 0;
};

// A ligature subtable: classes by glyph from glyph 0, rows of entries by class.
struct Machine
{
    std::vector<uint16_t> classes;
    uint32_t nClasses = 0;
    std::vector<std::vector<uint16_t>> rows;
    std::vector<Transition> entries;
    std::vector<uint32_t> actions;
    std::vector<uint16_t> components;
    std::vector<uint16_t> ligatures;
};

void Put16(std::vector<uint8_t>& b, uint32_t v)
{
    b.push_back(uint8_t(v >> 8));
    b.push_back(uint8_t(v));
}

void Put32(std::vector<uint8_t>& b, uint32_t v)
{
    Put16(b, v >> 16);
    Put16(b, v & 0xFFFF);
}

std::vector<uint8_t> MorxOf(const Machine& m)
{
    std::vector<uint8_t> classTable, body;
    Put16(classTable, 8);
    Put16(classTable, 0);
    Put16(classTable, uint32_t(m.classes.size()));
    for (uint16_t c : m.classes)
        Put16(classTable, c);
    const uint32_t classAt = 28, stateAt = classAt + uint32_t(classTable.size());
    const uint32_t entryAt = stateAt + uint32_t(m.rows.size() * m.nClasses * 2);
    const uint32_t actionAt = entryAt + uint32_t(m.entries.size() * 6);
    const uint32_t componentAt = actionAt + uint32_t(m.actions.size() * 4);
    const uint32_t ligatureAt = componentAt + uint32_t(m.components.size() * 2);
    for (uint32_t v : {m.nClasses, classAt, stateAt, entryAt, actionAt, componentAt, ligatureAt})
        Put32(body, v);
    body.insert(body.end(), classTable.begin(), classTable.end());
    for (const auto& row : m.rows)
        for (uint16_t e : row)
            Put16(body, e);
    for (const Transition& t : m.entries) {
        Put16(body, t.newState);
        Put16(body, t.flags);
        Put16(body, t.action);
    }
    for (uint32_t a : m.actions)
        Put32(body, a);
    for (uint16_t c : m.components)
        Put16(body, c);
    for (uint16_t l : m.ligatures)
        Put16(body, l);
    std::vector<uint8_t> table;
    Put32(table, 0x00020000);
    Put32(table, 1);
    Put32(table, 1);                                   // default flags
    Put32(table, uint32_t(16 + 12 + 12 + body.size())); // chain length
    Put32(table, 1);
    Put32(table, 1);
    for (uint32_t v : {0x00010002u, 1u, 0xFFFFFFFEu})   // liga: type 1, setting 2
        Put32(table, v);
    Put32(table, uint32_t(12 + body.size()));
    Put32(table, 2);                                   // a ligature subtable
    Put32(table, 1);
    table.insert(table.end(), body.begin(), body.end());
    return table;
}

constexpr uint16_t kSetComponent = 0x8000, kPerform = 0x2000;
constexpr uint32_t kLast = 0x80000000u, kStore = 0x40000000u;

uint32_t Action(int32_t delta, uint32_t flags) { return (uint32_t(delta) & 0x3FFFFFFF) | flags; }

// Glyph 1 (class 4) then glyph 2 (class 5): the action on glyph 2 takes
// both (or only glyph 2 when lastOnly) and gives ligature glyph 3.
Machine FThenI(bool lastOnly)
{
    Machine m;
    m.classes = {1, 4, 5, 1, 1};
    m.nClasses = 6;
    // Entries: 0 stay in 0, 1 component into state 2, 2 component and action.
    m.entries = {{0, 0, 0}, {2, kSetComponent, 0}, {0, kSetComponent | kPerform, 0}};
    const std::vector<uint16_t> start = {0, 0, 0, 0, 1, 0};
    m.rows = {start, start, {0, 0, 0, 0, 0, 2}};
    if (lastOnly)
        m.actions = {Action(-2, kLast | kStore)};
    else
        m.actions = {Action(-2, 0), Action(0, kLast | kStore)};
    // Components: index 0 for glyph 2, index 1 for glyph 1; sums give ligature 0.
    m.components = {0, 0};
    m.ligatures = {3};
    return m;
}

struct Reports
{
    std::vector<std::vector<uint16_t>> ligatures, partial;
    std::vector<std::vector<uint8_t>> marks;
    std::vector<uint16_t> glyphs;
};

Reports Explore(const std::vector<uint8_t>& table, uint32_t options = 0)
{
    CMORPH reader(nullptr, 1);
    reader.options = options;
    EXPECT_EQ(reader.Read(table.data(), uint32_t(table.size())), 0);
    Reports r;
    CMORPH_HANDLERS h;
    h.ligature = [&](const std::vector<uint16_t>& c, uint16_t l) {
        r.ligatures.push_back(c);
        r.glyphs.push_back(l);
    };
    h.partialLigature = [&](const std::vector<uint16_t>& c, const std::vector<uint8_t>& m, uint16_t l) {
        r.partial.push_back(c);
        r.marks.push_back(m);
        r.glyphs.push_back(l);
    };
    reader.ProcessChains(h);
    return r;
}

FONT* NamedFont(std::initializer_list<const char*> names)
{
    auto* font = new FONT(1);
    for (const char* n : names) {
        font->glyphs.push_back(new GLYPH(1));
        font->glyphs.back()->SetName(n, 0);
    }
    return font;
}

} // namespace

TEST(MorphLigature, SequencesAndPartialLigatures)
{
    Reports whole = Explore(MorxOf(FThenI(false)));
    ASSERT_EQ(whole.ligatures.size(), 1u);
    EXPECT_EQ(whole.ligatures[0], (std::vector<uint16_t>{1, 2}));
    EXPECT_EQ(whole.glyphs[0], 3);
    EXPECT_TRUE(whole.partial.empty());
    // An action that takes only the last glyph: a partial ligature marked 0, 1.
    Reports partial = Explore(MorxOf(FThenI(true)));
    EXPECT_TRUE(partial.ligatures.empty());
    ASSERT_EQ(partial.partial.size(), 1u);
    EXPECT_EQ(partial.partial[0], (std::vector<uint16_t>{1, 2}));
    EXPECT_EQ(partial.marks[0], (std::vector<uint8_t>{0, 1}));
    // Option 0x20000 keeps partial ligatures back.
    EXPECT_TRUE(Explore(MorxOf(FThenI(true)), 0x20000).partial.empty());
}

TEST(MorphLigature, CyclingStatesStopAtTheFirstRepeatedBlock)
{
    // Glyph 1 takes the machine from 2 to 3 and back, as a component each
    // time, and never acts: the exploration ends without a report.
    Machine m;
    m.classes = {1, 4};
    m.nClasses = 5;
    m.entries = {{0, 0, 0}, {2, kSetComponent, 0}, {3, kSetComponent, 0}};
    m.rows = {{0, 0, 0, 0, 1}, {0, 0, 0, 0, 1}, {0, 0, 0, 0, 2}, {0, 0, 0, 0, 1}};
    const Reports r = Explore(MorxOf(m));
    EXPECT_TRUE(r.ligatures.empty());
    EXPECT_TRUE(r.partial.empty());
}

namespace {
// The processor time this thread has used.
std::chrono::nanoseconds ThreadTime()
{
    timespec t{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec);
}
} // namespace

TEST(MorphLigature, HostileMachinesEndAndStayInside)
{
    // Two thousand glyphs of one class through sixteen states in a row: the
    // walk is cut at its budget instead of running for ages.
    Machine m;
    m.classes.assign(2000, 4);
    m.classes[0] = 1;
    m.nClasses = 5;
    for (uint16_t s = 0; s < 17; ++s) {
        m.entries.push_back({uint16_t(s + 1), kSetComponent, 0});
        m.rows.push_back({0, 0, 0, 0, s});
    }
    // Measured in this thread's processor time, which other work on a busy
    // machine does not lengthen.
    const auto start = ThreadTime();
    Explore(MorxOf(m));
    EXPECT_LT(ThreadTime() - start, std::chrono::seconds(60));
    // Actions, components and ligatures that point past the table report nothing.
    Machine bad = FThenI(false);
    bad.actions = {Action(-2, 0), Action(5000, kLast)};
    EXPECT_TRUE(Explore(MorxOf(bad)).ligatures.empty());
    bad = FThenI(false);
    bad.ligatures.clear();
    EXPECT_TRUE(Explore(MorxOf(bad)).ligatures.empty());
    // Every cut of a good table is refused or explored inside its bytes.
    const std::vector<uint8_t> good = MorxOf(FThenI(false));
    for (size_t n = 0; n < good.size(); ++n) {
        std::vector<uint8_t> cut(good.begin(), good.begin() + long(n));
        CMORPH reader(nullptr, 1);
        if (reader.Read(cut.data(), uint32_t(cut.size())) == 0)
            reader.ProcessChains(CMORPH_HANDLERS());
    }
}

TEST(MorphLigature, LayoutRulesOfLigatures)
{
    std::unique_ptr<FONT> font(NamedFont({".notdef", "f", "i", "f_i", ".hidden", "x"}));
    OT_DATA data;
    const std::vector<uint8_t> table = MorxOf(FThenI(false));
    data.ConvertMorphTable(font.get(), table.data(), int32_t(table.size()), 1, 0x30008);
    ASSERT_EQ(data.lookups.size(), 1u);
    EXPECT_EQ(data.lookups[0]->type, 4);
    EXPECT_EQ(TagToString(data.features[0]->tag), "liga");
    // A ligature glyph whose name begins with "." leaves nothing behind.
    Machine hidden = FThenI(false);
    hidden.ligatures = {4};
    const std::vector<uint8_t> dotted = MorxOf(hidden);
    OT_DATA none;
    none.ConvertMorphTable(font.get(), dotted.data(), int32_t(dotted.size()), 1, 0x30008);
    EXPECT_TRUE(none.lookups.empty());
    EXPECT_TRUE(none.features.empty());
    // Partial ligatures, reported when the option allows: a chaining lookup
    // under the same feature that calls a ligature lookup tagged "----".
    const std::vector<uint8_t> partial = MorxOf(FThenI(true));
    OT_DATA chained;
    chained.ConvertMorphTable(font.get(), partial.data(), int32_t(partial.size()), 1, 0x10008);
    ASSERT_EQ(chained.lookups.size(), 3u);
    EXPECT_EQ(chained.lookups[1]->type, 6);
    EXPECT_EQ(TagToString(chained.lookups[2]->tag), "----");
    ASSERT_EQ(chained.features.size(), 2u);
    EXPECT_EQ(chained.features[1]->lookupIndexes, std::vector<int32_t>{1});
    const auto& context = dynamic_cast<const OT_LSS_CHAINED_CONTEXT&>(*chained.lookups[1]->subtables[0]);
    ASSERT_EQ(context.rules.size(), 1u);
    const OT_CONTEXT& rule = *context.rules[0];
    ASSERT_EQ(rule.backtrack.size(), 1u);
    EXPECT_EQ(rule.backtrack[0]->glyphs[0].name, "f");
    ASSERT_EQ(rule.input.size(), 1u);
    EXPECT_EQ(rule.input[0]->glyphs[0].name, "i");
    ASSERT_EQ(rule.lookahead.size(), 1u);
    EXPECT_EQ(rule.lookahead[0]->Count(), 0);
    ASSERT_EQ(rule.records.size(), 1u);
    EXPECT_EQ(rule.records[0].lookupIndex, 2);
    const auto& called = dynamic_cast<const OT_LSS_LIGATURE&>(*chained.lookups[2]->subtables[0]);
    ASSERT_EQ(called.components.size(), 1u);
    EXPECT_EQ(called.components[0]->Count(), 1);
    EXPECT_EQ(called.ligatures.glyphs[0].name, "f_i");
}

TEST(MorphVertical, MortTableRoundTrip)
{
    std::unique_ptr<FONT> font(NamedFont({".notdef", "a", "b", "a.vert", "b.vert"}));
    OT_DATA data;
    auto single = std::make_unique<OT_LSS_SINGLE>();
    for (auto [in, out] : {std::pair{2, 4}, {1, 3}}) {
        single->input.Append(font.get(), in, &data);
        single->output.Append(font.get(), out, &data);
    }
    auto lookup = std::make_unique<OT_LOOKUP>();
    lookup->kind = OT_LOOKUP::kGSUB;
    lookup->type = 1;
    lookup->subtables.push_back(std::move(single));
    data.AttachConvertedLookup(std::move(lookup), MakeTag("MORT"));
    const std::vector<uint8_t> table = data.BuildVerticalMortTable();
    ASSERT_EQ(table.size(), 76u + 4 * 3);
    // Units in glyph order, the search header for three 4-byte units, the end unit.
    EXPECT_EQ(std::vector<uint8_t>(table.begin() + 66, table.end()),
              (std::vector<uint8_t>{0, 4, 0, 3, 0, 8, 0, 1, 0, 4, 0, 1, 0, 3, 0, 2, 0, 4, 0xFF, 0xFF, 0xFF, 0xFF}));
    OT_DATA back;
    back.ConvertMorphTable(font.get(), table.data(), int32_t(table.size()), 0, 1);
    ASSERT_EQ(back.lookups.size(), 1u);
    EXPECT_EQ(TagToString(back.lookups[0]->tag), "MORT");
    const auto& pairs = dynamic_cast<const OT_LSS_SINGLE&>(*back.lookups[0]->subtables[0]);
    ASSERT_EQ(pairs.input.Count(), 2);
    EXPECT_EQ(pairs.input.glyphs[0].name, "a");
    EXPECT_EQ(pairs.output.glyphs[0].name, "a.vert");
    EXPECT_EQ(pairs.output.glyphs[1].name, "b.vert");
    ASSERT_EQ(back.features.size(), 1u);
    EXPECT_EQ(TagToString(back.features[0]->tag), "MORT");
    // The same bytes as 'morx', cut, of one unit, or of 64 bytes change nothing.
    std::vector<uint8_t> one = table;
    one[69] = 1;
    const std::vector<std::vector<uint8_t>> refused = {std::vector<uint8_t>(table.begin(), table.end() - 5), one,
                                                       std::vector<uint8_t>(table.begin(), table.begin() + 64)};
    for (const auto& bytes : refused) {
        OT_DATA none;
        none.ConvertMorphTable(font.get(), bytes.data(), int32_t(bytes.size()), 0, 1);
        EXPECT_TRUE(none.lookups.empty());
        EXPECT_TRUE(none.features.empty());
    }
    OT_DATA morx;
    morx.ConvertMorphTable(font.get(), table.data(), int32_t(table.size()), 1, 1);
    EXPECT_TRUE(morx.lookups.empty());
    EXPECT_TRUE(OT_DATA().BuildVerticalMortTable().empty());
}

TEST(MorphLigature, DumpNamesTheGlyphsAndMarksPartialComponents)
{
    // Glyph 3, the ligature, is past the font's glyphs.
    std::unique_ptr<FONT> font(NamedFont({".notdef", "f", "i"}));
    const std::string head = " 0 type: 00000001, select: 00000002, enable: 00000001, disable: FFFFFFFE\n"
                             "\n"
                             "00000001 (LTR) as 'liga'\n"
                             "Coverage: 00000002, flags: 00000001\n";
    for (const bool lastOnly : {false, true}) {
        const std::vector<uint8_t> table = MorxOf(FThenI(lastOnly));
        CMORPH reader(font.get(), 1);
        ASSERT_EQ(reader.Read(table.data(), uint32_t(table.size())), 0);
        std::ostringstream out;
        reader.Dump(out);
        EXPECT_EQ(out.str(), head + (lastOnly ? "1(f) 2(i') => " : "1(f) 2(i) => ") + "3(\?\?\?ORPHAN\?\?\?)\n\n");
    }
}
