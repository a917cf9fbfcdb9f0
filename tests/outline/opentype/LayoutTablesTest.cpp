// Hand-made GSUB and GPOS tables: formats the model refuses, counts that do
// not fit, the feature order and remap across two tables, extension lookups
// and the bound on glyph references.
#include <gtest/gtest.h>

#include <functional>

#include "outline/opentype/OTLayout.h"
#include "outline/opentype/OTPosSubtables.h"
#include "outline/opentype/OTSubstSubtables.h"

namespace {

struct Bytes
{
    std::vector<uint8_t> b;
    Bytes& u16(uint32_t v)
    {
        b.push_back(uint8_t(v >> 8));
        b.push_back(uint8_t(v));
        return *this;
    }
    Bytes& u32(uint32_t v) { return u16(v >> 16).u16(v & 0xFFFF); }
    Bytes& tag(const char* t)
    {
        for (int i = 0; i < 4; ++i)
            b.push_back(uint8_t(t[i]));
        return *this;
    }
    Bytes& add(const Bytes& other)
    {
        b.insert(b.end(), other.b.begin(), other.b.end());
        return *this;
    }
    uint32_t size() const { return uint32_t(b.size()); }
};

struct Lookup
{
    uint16_t type;
    std::vector<Bytes> subtables;
};

struct Feature
{
    const char* tag;
    std::vector<uint16_t> lookups;
};

// A whole GSUB or GPOS table: one script "latn" whose default language
// system lists every feature.
std::vector<uint8_t> Table(const std::vector<Lookup>& lookups, const std::vector<Feature>& features)
{
    Bytes scripts, featureList, lookupList;
    const uint16_t n = uint16_t(features.size());
    scripts.u16(1).tag("latn").u16(8);                 // ScriptList, Script at 8
    scripts.u16(4).u16(0);                             // Script: default langsys at 4, no languages
    scripts.u16(0).u16(0xFFFF).u16(n);                 // LangSys
    for (uint16_t i = 0; i < n; ++i)
        scripts.u16(i);
    featureList.u16(n);
    uint32_t at = 2 + 6u * n;
    std::vector<Bytes> tables;
    for (const Feature& f : features) {
        Bytes t;
        t.u16(0).u16(uint16_t(f.lookups.size()));
        for (uint16_t l : f.lookups)
            t.u16(l);
        featureList.tag(f.tag).u16(uint16_t(at));
        at += t.size();
        tables.push_back(t);
    }
    for (const Bytes& t : tables)
        featureList.add(t);
    lookupList.u16(uint16_t(lookups.size()));
    at = 2 + 2u * uint32_t(lookups.size());
    std::vector<Bytes> bodies;
    for (const Lookup& l : lookups) {
        Bytes body;
        body.u16(l.type).u16(0).u16(uint16_t(l.subtables.size()));
        uint32_t sub = 6 + 2u * uint32_t(l.subtables.size());
        for (const Bytes& s : l.subtables) {
            body.u16(uint16_t(sub));
            sub += s.size();
        }
        for (const Bytes& s : l.subtables)
            body.add(s);
        lookupList.u16(uint16_t(at));
        at += body.size();
        bodies.push_back(body);
    }
    for (const Bytes& body : bodies)
        lookupList.add(body);
    Bytes table;
    table.u32(0x00010000).u16(10).u16(uint16_t(10 + scripts.size())).u16(uint16_t(10 + scripts.size() + featureList.size()));
    table.add(scripts).add(featureList).add(lookupList);
    return table.b;
}

// Single substitution format 1 over a format 1 coverage of the glyphs.
Bytes SingleSubst(std::vector<uint16_t> glyphs, int16_t delta, uint16_t format = 1)
{
    Bytes s;
    s.u16(format).u16(6).u16(uint16_t(delta));
    s.u16(1).u16(uint16_t(glyphs.size()));
    for (uint16_t g : glyphs)
        s.u16(g);
    return s;
}

// A coverage of format 2 with one range start..end.
Bytes RangeCoverage(uint16_t start, uint16_t end) { return Bytes().u16(2).u16(1).u16(start).u16(end).u16(0); }

int32_t Read(OT_DATA& data, const std::vector<uint8_t>& table, uint16_t kind)
{
    return data.ReadLayoutTable(table.data(), uint32_t(table.size()), kind, nullptr);
}

std::string Tags(const OT_DATA& data)
{
    std::string s;
    for (const auto& f : data.features)
        s += TagToString(f->tag) + ";";
    return s;
}

} // namespace

TEST(LayoutTables, RefusedSubtablesEndTheReadAndKeepEarlierLookups)
{
    struct Case
    {
        const char* what;
        uint16_t type;
        Bytes second;
        int32_t result;
    };
    Bytes multiple; // two sequences for a coverage of one glyph
    multiple.u16(1).u16(10).u16(2).u16(16).u16(20).u16(1).u16(1).u16(5).u16(1).u16(6).u16(1).u16(7);
    const std::vector<Case> cases = {
        {"single substitution format 3", 1, SingleSubst({4}, 1, 3), kOTErrFormat},
        {"coverage format 3", 1, Bytes().u16(1).u16(6).u16(1).u16(3).u16(0), kOTErrFormat},
        {"more sequences than coverage glyphs", 2, multiple, kOTErrCounts},
        {"coverage offset beyond the table", 1, Bytes().u16(1).u16(0xFFF0).u16(1), kOTErrPastEnd},
        {"coverage count beyond the table", 1, Bytes().u16(1).u16(6).u16(1).u16(1).u16(200).u16(3), kOTErrPastEnd},
    };
    for (const Case& c : cases) {
        OT_DATA data;
        const auto table = Table({{1, {SingleSubst({1, 2}, 3)}}, {c.type, {c.second}}}, {{"liga", {0, 1}}});
        EXPECT_EQ(Read(data, table, OT_LOOKUP::kGSUB), c.result) << c.what;
        ASSERT_EQ(data.lookups.size(), 1u) << c.what;
        EXPECT_EQ(TagToString(data.lookups[0]->tag), "s001");
        const auto& single = dynamic_cast<const OT_LSS_SINGLE&>(*data.lookups[0]->subtables[0]);
        EXPECT_EQ(single.output.glyphs[1].glyphIndex, 5);
        // The class records left point only into lookups that were kept.
        for (const OT_GLYPHCLASS& r : data.classRecords)
            EXPECT_TRUE(r.glyphs == &single.input || r.glyphs == &single.output) << c.what;
    }
}

TEST(LayoutTables, EveryTruncationOfATableReadsWithoutHarm)
{
    Bytes lig; // ligature f i -> fi over a coverage of f
    lig.u16(1).u16(8).u16(1).u16(14).u16(1).u16(1).u16(10).u16(1).u16(4).u16(8).u16(2).u16(9);
    const auto table = Table({{1, {SingleSubst({1, 2}, 3)}}, {4, {lig}}, {6, {Bytes().u16(3).u16(0).u16(1).u16(16).u16(0).u16(1).u16(0).u16(1).u16(1).u16(1).u16(1)}}},
                             {{"liga", {1}}, {"calt", {0, 2}}});
    OT_DATA whole;
    ASSERT_EQ(Read(whole, table, OT_LOOKUP::kGSUB), 0);
    ASSERT_EQ(whole.lookups.size(), 3u);
    EXPECT_EQ(Tags(whole), "calt;liga;");
    for (size_t n = 0; n < table.size(); ++n) {
        std::vector<uint8_t> cut(table.begin(), table.begin() + long(n));
        OT_DATA data;
        const int32_t r = Read(data, cut, OT_LOOKUP::kGSUB);
        EXPECT_TRUE(r == 0 || r == kOTErrPastEnd) << n << ": " << r;
        EXPECT_LE(data.lookups.size(), 3u);
    }
}

TEST(LayoutTables, FeaturesFollowTheirSmallestLookupAcrossBothTables)
{
    OT_DATA data;
    std::vector<Lookup> five(5, Lookup{1, {Bytes().u16(1).u16(8).u16(0).u16(1).u16(1).u16(1).u16(4)}});
    // GPOS: five single adjustments (value format 0), features A (lookups 4, 1) and B (2).
    ASSERT_EQ(Read(data, Table(five, {{"AAAA", {4, 1}}, {"BBBB", {2}}}), OT_LOOKUP::kGPOS), 0);
    EXPECT_EQ(Tags(data), "AAAA;BBBB;");
    ASSERT_EQ(data.lookups.size(), 5u);
    EXPECT_EQ(TagToString(data.lookups[4]->tag), "s005");
    // GSUB: a feature on lookup 3, one whose only lookup is out of range and
    // one tagged with four blanks.
    const std::vector<Lookup> four(4, Lookup{1, {SingleSubst({1}, 1)}});
    ASSERT_EQ(Read(data, Table(four, {{"liga", {3}}, {"gone", {9}}, {"    ", {0}}}), OT_LOOKUP::kGSUB), 0);
    ASSERT_EQ(data.lookups.size(), 9u);
    EXPECT_EQ(Tags(data), "AAAA;BBBB;REQD;liga;");
    EXPECT_EQ(data.features[3]->lookupIndexes, std::vector<int32_t>({8}));
    EXPECT_EQ(data.features[2]->lookupIndexes, std::vector<int32_t>({5}));
    EXPECT_EQ(data.FindFeature(MakeTag("gone")), -1);
    // One script for both tables; its default language names the kept features.
    ASSERT_EQ(data.scripts.size(), 1u);
    ASSERT_TRUE(data.scripts[0]->defaultLanguage);
    EXPECT_EQ(data.scripts[0]->defaultLanguage->featureIndexes, std::vector<int32_t>({0, 1, 2, 3}));
    EXPECT_EQ(data.features[3]->languages.size(), 1u);
}

TEST(LayoutTables, ExtensionLookupsReadAsTheirType)
{
    Bytes ext;
    const Bytes single = SingleSubst({7}, 2);
    ext.u16(1).u16(1).u32(8).add(single);
    OT_DATA data;
    ASSERT_EQ(Read(data, Table({{7, {ext}}}, {{"ss01", {0}}}), OT_LOOKUP::kGSUB), 0);
    ASSERT_EQ(data.lookups.size(), 1u);
    EXPECT_EQ(data.lookups[0]->type, 1);
    EXPECT_EQ(TagToString(data.lookups[0]->tag), "s001");
    const auto& s = dynamic_cast<const OT_LSS_SINGLE&>(*data.lookups[0]->subtables[0]);
    EXPECT_EQ(s.output.glyphs[0].glyphIndex, 9);
    // An extension naming an extension, or two subtables of two types, is refused.
    Bytes loop;
    loop.u16(1).u16(7).u32(8).u16(1).u16(1).u32(8);
    Bytes other;
    other.u16(1).u16(4).u32(8).add(single);
    for (const auto& subs : {std::vector<Bytes>{loop}, std::vector<Bytes>{ext, other}}) {
        OT_DATA refused;
        EXPECT_EQ(Read(refused, Table({{7, subs}}, {{"ss01", {0}}}), OT_LOOKUP::kGSUB), kOTErrFormat);
        EXPECT_TRUE(refused.lookups.empty());
    }
}

TEST(LayoutTables, GlyphReferencesAreBounded)
{
    // With a bound of 2^18, a hundred lookups over the same whole-range
    // coverage (6.5 million references) stop the read with -200.
    Bytes s;
    s.u16(1).u16(6).u16(1).add(RangeCoverage(0, 0xFFFF));
    std::vector<Lookup> many(100, Lookup{1, {s}});
    OT_DATA data;
    EXPECT_EQ(data.maxGlyphRefs, OT_DATA::kMaxGlyphRefs);
    data.maxGlyphRefs = int64_t{1} << 18;
    EXPECT_EQ(Read(data, Table(many, {{"liga", {0}}}), OT_LOOKUP::kGSUB), kOTErrCounts);
    EXPECT_LT(data.lookups.size(), 100u);
    EXPECT_FALSE(data.lookups.empty());
    // A range whose end is below its start adds nothing and does not fail.
    Bytes backwards;
    backwards.u16(1).u16(6).u16(1).add(RangeCoverage(9, 3));
    OT_DATA small;
    ASSERT_EQ(Read(small, Table({{1, {backwards}}}, {{"liga", {0}}}), OT_LOOKUP::kGSUB), 0);
    EXPECT_EQ(dynamic_cast<const OT_LSS_SINGLE&>(*small.lookups[0]->subtables[0]).input.Count(), 0);
}

TEST(LayoutTables, PairRecordsKeepOnlyNonZeroValues)
{
    // Format 1: first glyph 1 with pairs (2: XAdvance -50) and (3: only a device offset).
    Bytes f1;
    f1.u16(1).u16(14).u16(0x0004 | 0x0040).u16(0).u16(1).u16(20);
    f1.u16(1).u16(1).u16(1).u16(1) /* coverage at 14: glyph 1 */;
    f1.b.resize(20);
    f1.u16(2).u16(2).u16(uint16_t(-50)).u16(0).u16(3).u16(0).u16(30);
    // Format 2: coverage 1 4 5, classDef1 5 -> 1, classDef2 6 7 -> 1, 8 -> 2.
    Bytes f2;
    f2.u16(2).u16(40).u16(0x0005).u16(0).u16(50).u16(58).u16(2).u16(3);
    // Class1Records at 16: 2 x 3 values of XPlacement, XAdvance.
    f2.u16(9).u16(9).u16(0).u16(-20 & 0xFFFF).u16(0).u16(0);      // class1 0: class2 0 ignored, 1 -> -20
    f2.u16(0).u16(0).u16(0).u16(0).u16(3).u16(0);                 // class1 1: class2 2 -> 3
    f2.b.resize(40);
    f2.u16(1).u16(3).u16(1).u16(4).u16(5);                        // coverage
    f2.b.resize(50);
    f2.u16(2).u16(1).u16(5).u16(5).u16(1);                        // classDef1
    f2.b.resize(58);
    f2.u16(1).u16(6).u16(3).u16(1).u16(1).u16(2);                 // classDef2 format 1
    OT_DATA data;
    ASSERT_EQ(Read(data, Table({{2, {f1, f2}}}, {{"kern", {0}}}), OT_LOOKUP::kGPOS), 0);
    const auto& p1 = dynamic_cast<const OT_LSP_PAIR&>(*data.lookups[0]->subtables[0]);
    ASSERT_EQ(p1.pairs.size(), 1u);
    EXPECT_EQ(p1.pairs[0]->second.glyphs[0].glyphIndex, 2);
    EXPECT_EQ(p1.pairs[0]->firstValue.v[OT_VALUE::XAdvance], -50);
    const auto& p2 = dynamic_cast<const OT_LSP_PAIR&>(*data.lookups[0]->subtables[1]);
    ASSERT_EQ(p2.pairs.size(), 2u);
    // Single-glyph pairs come first.
    EXPECT_EQ(p2.pairs[0]->first.glyphs[0].glyphIndex, 5);
    EXPECT_EQ(p2.pairs[0]->second.glyphs[0].glyphIndex, 8);
    EXPECT_EQ(p2.pairs[0]->firstValue.v[OT_VALUE::XPlacement], 3);
    // Class 0 of the first position is the coverage less classDef1's glyphs.
    EXPECT_EQ(p2.pairs[1]->first.Count(), 2);
    EXPECT_EQ(p2.pairs[1]->first.glyphs[1].glyphIndex, 4);
    EXPECT_EQ(p2.pairs[1]->second.Count(), 2);
    EXPECT_EQ(p2.pairs[1]->firstValue.v[OT_VALUE::XAdvance], -20);
    EXPECT_EQ(p2.pairs[1]->firstValue.v[OT_VALUE::XPlacement], 0);
    EXPECT_EQ(p2.FindPair(4, 7), 1);
    EXPECT_EQ(p2.FindPair(5, 6), -1);
}
