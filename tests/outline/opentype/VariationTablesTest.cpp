// The variation tables of a variable font built by fontTools' varLib, read
// and checked against ttx, and the outlines of its masters and instances
// against fontTools' instancer.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <sstream>

#include "OpenTypeTestSupport.h"
#include "OutlineDump.h"
#include "outline/engine/GLYPH.h"
#include "outline/engine/MMWEIGHTS.h"
#include "outline/font/FONT.h"
#include "outline/opentype/OpenTypeImport.h"
#include "outline/opentype/TTReaderOptions.h"
#include "outline/opentype/VariationTables.h"
#include "sfnt/TTF_FILE.h"

using namespace ottest;

namespace {

// One line of a dump script's output: the first word names the kind of record and the rest are its
// fields, kept as text until a test compares them.
struct Record
{
    std::string kind;
    std::vector<std::string> words;
};

// Splits the text at line ends and each line at white space. The line "instance 258 0 400" gives
// the kind "instance" and the words "258", "0" and "400". A blank line still adds a record, with
// an empty kind that matches none of the branches in the tests.
std::vector<Record> Parse(const std::string& text)
{
    std::vector<Record> out;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        Record r;
        words >> r.kind;
        // The extraction fails at the end of the line, which ends the loop; a line of one word
        // leaves the list empty.
        for (std::string w; words >> w;)
            r.words.push_back(w);
        out.push_back(r);
    }
    return out;
}

// std::stod throws when the text does not start with a number, so a malformed field fails the test
// instead of comparing as zero.
double Number(const std::string& s) { return std::stod(s); }

} // namespace

// Walks the dump and the tables that were read side by side, record by record, then imports the
// same bytes twice to see what the engine's font takes over from them.
TEST(VariationTables, AxesInstancesAndSegmentMapsEqualTtx)
{
    const std::filesystem::path dir = TempDir();
    const std::filesystem::path font = dir / "variable.ttf";
    // The steps below read the file this script writes, so a failed run has to end the test here.
    ASSERT_EQ(RunCommand(std::string(kPython) + " " + ToolScript("make_variable_font.py") + " " + Quote(font), nullptr), 0);
    std::string text;
    ASSERT_EQ(RunCommand(std::string(kPython) + " " + ToolScript("variation_dump.py") + " " + Quote(font), &text), 0);
    const std::vector<Record> expected = Parse(text);

    const std::vector<uint8_t> bytes = ReadFile(font);
    TTF_FILE_RAM stream(static_cast<const void*>(bytes.data()), int64_t(bytes.size()));
    OTF_FONT container;
    container.source = &stream;
    ASSERT_GT(container.ReadDirectory(), 0);
    OT_VARIATIONS v;
    ReadVariationTables(container, v);
    ASSERT_TRUE(v.hasFvar && v.hasAvar);

    // One cursor for each kind of record, so the kinds may be mixed in the dump. Within a kind,
    // the order must be that of the table.
    size_t axis = 0, instance = 0, mapping = 0;
    // One step of each table's number format: fvar holds 16.16 values and avar holds 2.14 values.
    // The dump prints decimals that may be rounded, so the comparison allows one step instead of
    // asking for equality.
    const double fixed = 1.0 / 65536, f2dot14 = 1.0 / 16384;
    for (const Record& r : expected) {
        if (r.kind == "axis") {
            // Checked before the index is used: a dump with more axes than were read stops the
            // test here rather than reaching past the end of the vector.
            ASSERT_LT(axis, v.fvar.axes.size());
            const OT_VARIATION_AXIS& a = v.fvar.axes[axis++];
            EXPECT_EQ(TagToString(a.tag), r.words[0]);
            EXPECT_EQ(a.flags, std::stoi(r.words[1]));
            EXPECT_NEAR(a.minValue, Number(r.words[2]), fixed);
            EXPECT_NEAR(a.defaultValue, Number(r.words[3]), fixed);
            EXPECT_NEAR(a.maxValue, Number(r.words[4]), fixed);
            EXPECT_EQ(a.nameID, std::stoi(r.words[5]));
        } else if (r.kind == "instance") {
            ASSERT_LT(instance, v.fvar.instances.size());
            const OT_NAMED_INSTANCE& n = v.fvar.instances[instance++];
            EXPECT_EQ(n.subfamilyNameID, std::stoi(r.words[0]));
            EXPECT_EQ(n.flags, std::stoi(r.words[1]));
            // The name ID and the flags come first, then one coordinate for each axis. With one
            // axis that is 1 + 2 = 3 words. The loop below indexes the words by the number of
            // coordinates, so the sizes must agree first.
            ASSERT_EQ(n.coordinates.size() + 2, r.words.size());
            for (size_t k = 0; k < n.coordinates.size(); ++k)
                EXPECT_NEAR(n.coordinates[k], Number(r.words[2 + k]), fixed);
        } else if (r.kind == "avar") {
            // The font has one axis and so one segment map, and the mapping cursor runs through
            // that map alone. The record's first word is not compared.
            ASSERT_EQ(v.avar.segments.size(), 1u);
            ASSERT_LT(mapping, v.avar.segments[0].size());
            const auto& [from, to] = v.avar.segments[0][mapping++];
            EXPECT_NEAR(from, Number(r.words[1]), f2dot14);
            EXPECT_NEAR(to, Number(r.words[2]), f2dot14);
        }
    }
    // The loop shows that each dumped record has its match; equal totals show that the reader
    // produced no additional ones.
    EXPECT_EQ(axis, v.fvar.axes.size());
    EXPECT_EQ(instance, v.fvar.instances.size());
    EXPECT_EQ(mapping, v.avar.segments.empty() ? 0 : v.avar.segments[0].size());
    // Fixed counts, because an empty dump and empty tables would agree with each other and pass
    // the three comparisons above.
    EXPECT_EQ(axis, 1u);
    EXPECT_EQ(instance, 3u);
    // A segment map has to hold at least the mappings of -1, 0 and 1 to themselves.
    EXPECT_GE(mapping, 3u);

    // The import gives the font the axis and the named instances.
    TTF_FILE_RAM again(static_cast<const void*>(bytes.data()), int64_t(bytes.size()));
    // Each import gets its own stream, reader and font, so no state of an earlier read reaches it.
    OTF_READER reader;
    FONT imported(1);
    ASSERT_EQ(ImportOpenTypeFont(reader, &again, &imported, 0), 0);
    ASSERT_EQ(imported.axes.axisCount, 1);
    // The bare tag, without the "-" or "+" that the test of an interior default expects where
    // weight varies on both sides of its default.
    EXPECT_EQ(imported.axes.axes[0].name, "wght");
    ASSERT_EQ(imported.instances.size(), 3u);
    EXPECT_EQ(imported.instances[0].name, "Thin");
    EXPECT_EQ(imported.instances[2].name, "Black");
    // Instance values are kept in the user's units: the end of the axis is 900 here, not the
    // normalized 1.
    EXPECT_NEAR(imported.instances[2].values[0], 900.0, fixed);
    // Outlines that are to be changed keep the font without its axes.
    TTF_FILE_RAM third(static_cast<const void*>(bytes.data()), int64_t(bytes.size()));
    OTF_READER plain;
    FONT fitted(1);
    // Leaving the axes out is not an error: the import still returns 0, with no axes and no named
    // instances.
    ASSERT_EQ(ImportOpenTypeFont(plain, &third, &fitted, 0x2FF), 0);
    EXPECT_EQ(fitted.axes.axisCount, 0);
    EXPECT_TRUE(fitted.instances.empty());
    std::filesystem::remove_all(dir);
}

// Builds a font file by hand whose directory is sound but whose fvar is too short, so that the
// refusal has to come from reading the table and not from finding it.
TEST(VariationTables, RecordsBeyondTheTableAreRefused)
{
    // An fvar whose one axis record runs past the table's end.
    std::vector<uint8_t> b(12 + 16 + 16 + 10, 0);
    // The fields are big-endian and the buffer starts as zeros, so setting the low byte is enough
    // for each small value; this one makes the version 0x00010000.
    b[1] = 1;
    b[5] = 1; // one table
    std::memcpy(&b[12], "fvar", 4);
    // The table starts after the 12-byte header and the one 16-byte directory entry, 12 + 16 = 28.
    // Its length is 26, a 16-byte fvar header and 10 bytes more, so it ends exactly at the
    // buffer's 54 bytes.
    Put32(b, 12 + 8, 28);
    Put32(b, 12 + 12, 26);
    // Points into the vector, so the vector must not grow while the fields are being set.
    uint8_t* t = &b[28];
    t[1] = 1;             // version 1.0
    t[5] = 16;            // offsetToData
    t[7] = 2;             // reserved
    t[9] = 1;             // axisCount
    // One record of 20 bytes from offset 16 needs 36 bytes, and the table has 26. The instance
    // count stays zero, so the axis record alone runs over.
    t[11] = 20;           // axisSize
    TTF_FILE_RAM stream(static_cast<const void*>(b.data()), int64_t(b.size()));
    OTF_FONT container;
    container.source = &stream;
    // The directory lists the one table without complaint, since the table itself lies within the
    // file.
    ASSERT_EQ(container.ReadDirectory(), 1);
    OT_VARIATIONS v;
    try {
        ReadVariationTables(container, v);
        ADD_FAILURE() << "a cut axis record was read";
    } catch (const OT_EXCEPTION& e) {
        // The code is compared too, so a refusal for some other reason does not pass for the
        // bounds check.
        EXPECT_EQ(e.code, kOTErrPastEnd);
    }
}

// Takes the two masters apart through MakeInstance and compares each with a static font: master 0
// with the default outlines of the variable font, master 1 with the font instanced at wght=900.
TEST(VariationTables, GlyphDeltasGiveTheMastersFontToolsInstances)
{
    const std::filesystem::path dir = TempDir();
    const std::filesystem::path font = dir / "variable.ttf", black = dir / "black.ttf";
    ASSERT_EQ(RunCommand(std::string(kPython) + " " + ToolScript("make_variable_font.py") + " " + Quote(font), nullptr), 0);
    std::string log;
    // The script's error output is merged into the log, which is printed if the run fails.
    ASSERT_EQ(RunCommand(std::string(kPython) + " " + ToolScript("variable_instance.py") + " " + Quote(font) + " " +
                             Quote(black) + " wght=900 2>&1",
                         &log),
              0)
        << log;
    const std::vector<uint8_t> bytes = ReadFile(font);
    TTF_FILE_RAM stream(static_cast<const void*>(bytes.data()), int64_t(bytes.size()));
    OTF_READER reader;
    FONT imported(1);
    ASSERT_EQ(ImportOpenTypeFont(reader, &stream, &imported, 0), 0);
    ASSERT_EQ(imported.GetMasterCount(), 2);
    for (const GLYPH* g : imported.glyphs)
        ASSERT_TRUE(g && g->masters == 2);
    // Each master as a one-master instance, dumped as fontTools draws the
    // default font and its instance at the axis maximum.
    for (int32_t m = 0; m < 2; ++m) {
        // A weight of 1 for one master and 0 for the other makes the blend return that master
        // alone. For m = 1 the weights are 0 and 1, which gives the black outlines.
        MMWEIGHTS weights;
        weights.count = 2;
        weights.x[0] = m == 0 ? 1.0 : 0.0;
        weights.x[1] = m == 1 ? 1.0 : 0.0;
        // y coordinates blend with weights of their own.
        weights.y[0] = weights.x[0];
        // Both sets have to be filled alike, or the x and y coordinates would come from different
        // mixtures of the masters.
        weights.y[1] = weights.x[1];
        FONT* instance = nullptr;
        imported.MakeInstance(&instance, &weights, 1, nullptr);
        ASSERT_NE(instance, nullptr);
        // One name for each glyph slot, in glyph order. A missing glyph or name becomes "?", so
        // that the later names keep their positions.
        std::vector<std::string> names;
        for (const GLYPH* g : instance->glyphs)
            names.emplace_back(g && g->name ? g->name : "?");
        std::string expected;
        ASSERT_EQ(RunCommand(std::string(kPython) + " " + ToolScript("outline_dump.py") + " " + Quote(m ? black : font),
                             &expected),
                  0);
        EXPECT_EQ(DumpGlyphs(*instance, names), expected) << "master " << m;
        // MakeInstance hands over a new font through the pointer, and the caller has to delete it.
        delete instance;
    }
    std::filesystem::remove_all(dir);
}

TEST(VariationTables, DamagedGlyphDeltasFailTheImportOrStayInside)
{
    const std::filesystem::path dir = TempDir();
    const std::filesystem::path path = dir / "variable.ttf";
    ASSERT_EQ(RunCommand(std::string(kPython) + " " + ToolScript("make_variable_font.py") + " " + Quote(path), nullptr), 0);
    const std::vector<uint8_t> bytes = ReadFile(path);
    OTF_FONT container;
    TTF_FILE_RAM stream(static_cast<const void*>(bytes.data()), int64_t(bytes.size()));
    container.source = &stream;
    ASSERT_GT(container.ReadDirectory(), 0);
    // The directory entry gives the place and the length of the table, so the damage stays within
    // gvar and the rest of the font is intact.
    const OTF_TABLE* gvar = container.GetTable(Tag4("gvar"));
    ASSERT_NE(gvar, nullptr);
    // Every byte of gvar set to 0xFF and to 0x80 in turn: the import either
    // reads the font or fails with -1, inside its buffers (the sanitizers watch).
    int32_t failed = 0;
    for (uint32_t k = 0; k < gvar->length; ++k)
        for (uint8_t value : {uint8_t(0xFF), uint8_t(0x80)}) {
            // A fresh copy for each trial, so that at most one byte differs from the good font and
            // damage does not add up.
            std::vector<uint8_t> damaged = bytes;
            // The table's offset counts from the start of the file, so it can index the file's
            // bytes directly.
            damaged[gvar->offset + k] = value;
            TTF_FILE_RAM in(static_cast<const void*>(damaged.data()), int64_t(damaged.size()));
            OTF_READER reader;
            FONT font(1);
            const int32_t result = ImportOpenTypeFont(reader, &in, &font, 0);
            // Success has to be allowed: a byte may already hold the value, or its change may
            // still leave readable deltas. The outlines are not compared here. The number printed
            // on failure is the byte's position within gvar.
            EXPECT_TRUE(result == 0 || result == -1) << k;
            failed += result == -1;
        }
    // At least one trial must fail; an import that never looked at gvar would otherwise pass them
    // all.
    EXPECT_GT(failed, 0);
    std::filesystem::remove_all(dir);
}

// Looks at the same composites in three ways: the offsets stored for each master, the outlines of
// instances made from those masters, and the outlines after an import that has already decomposed
// them.
TEST(VariationTables, ComponentOffsetsOfEachMasterEqualFontToolsInstance)
{
    const std::filesystem::path dir = TempDir();
    const std::filesystem::path font = dir / "composite.ttf", black = dir / "composite-black.ttf";
    std::string log;
    ASSERT_EQ(RunCommand(std::string(kPython) + " " + ToolScript("make_variable_composite_font.py") + " " + Quote(font) +
                             " 2>&1",
                         &log),
              0)
        << log;
    ASSERT_EQ(RunCommand(std::string(kPython) + " " + ToolScript("variable_instance.py") + " " + Quote(font) + " " +
                             Quote(black) + " wght=900 2>&1",
                         &log),
              0)
        << log;
    const std::vector<uint8_t> bytes = ReadFile(font);
    TTF_FILE_RAM stream(static_cast<const void*>(bytes.data()), int64_t(bytes.size()));
    OTF_READER reader;
    FONT imported(1);
    ASSERT_EQ(ImportOpenTypeFont(reader, &stream, &imported, 0), 0);
    ASSERT_EQ(imported.GetMasterCount(), 2);
    // "NAME GLYPH X Y" per component, as fontTools reads the default font
    // (master 0) and its instance at the axis maximum (master 1).
    for (int32_t m = 0; m < 2; ++m) {
        std::string expected;
        ASSERT_EQ(RunCommand(std::string(kPython) + " " + ToolScript("outline_components.py") + " " +
                                 Quote(m ? black : font),
                             &expected),
                  0);
        std::string ours;
        int32_t composites = 0;
        for (const GLYPH* g : imported.glyphs) {
            if (!g || !g->components)
                continue;
            // Counted because two empty lists would compare as equal; the total has to be 2 for
            // each master.
            ++composites;
            for (const COMPONENT& c : *g->components) {
                // Each component carries one offset for each master, and the lines below index
                // them by m.
                ASSERT_EQ(c.masters.size(), 2u);
                // The line must match the script's output character for character, and the order
                // is that of the glyphs and then of the components within each.
                ours += std::string(g->name) + " " + std::to_string(c.glyph) + " " + std::to_string(c.masters[size_t(m)].dx) +
                        " " + std::to_string(c.masters[size_t(m)].dy) + "\n";
            }
        }
        EXPECT_EQ(composites, 2);
        EXPECT_EQ(ours, expected) << "master " << m;
    }
    // Decomposed, the composites of each master draw as fontTools draws them.
    for (int32_t m = 0; m < 2; ++m) {
        MMWEIGHTS weights;
        weights.count = 2;
        weights.x[0] = m == 0 ? 1.0 : 0.0;
        weights.x[1] = m == 1 ? 1.0 : 0.0;
        // y coordinates blend with weights of their own.
        weights.y[0] = weights.x[0];
        weights.y[1] = weights.x[1];
        FONT* instance = nullptr;
        imported.MakeInstance(&instance, &weights, 1, nullptr);
        ASSERT_NE(instance, nullptr);
        std::string expected;
        ASSERT_EQ(RunCommand(std::string(kPython) + " " + ToolScript("outline_dump.py") + " " + Quote(m ? black : font),
                             &expected),
                  0);
        // The names come from the expected dump, so both sides list the same glyphs in the same
        // order. An empty result means that no difference was found.
        EXPECT_EQ(FirstDifference(DumpGlyphs(*instance, NamesOf(expected)), expected), "") << "master " << m;
        delete instance;
    }
    // Decomposed at the reader's option, each master's composite is drawn
    // from the components its deltas moved.
    TTF_FILE_RAM again(static_cast<const void*>(bytes.data()), int64_t(bytes.size()));
    OTF_READER plain;
    FONT decomposed(1);
    ASSERT_EQ(ImportOpenTypeFont(plain, &again, &decomposed, kTTDecompose), 0);
    // Decomposing must keep both masters; reducing the font to its default outlines would lose
    // what the deltas moved.
    ASSERT_EQ(decomposed.GetMasterCount(), 2);
    for (int32_t m = 0; m < 2; ++m) {
        MMWEIGHTS weights;
        weights.count = 2;
        weights.x[0] = m == 0 ? 1.0 : 0.0;
        weights.x[1] = m == 1 ? 1.0 : 0.0;
        // y coordinates blend with weights of their own.
        weights.y[0] = weights.x[0];
        weights.y[1] = weights.x[1];
        FONT* instance = nullptr;
        decomposed.MakeInstance(&instance, &weights, 1, nullptr);
        ASSERT_NE(instance, nullptr);
        // No components may be left, be it as a null list or as an empty one, so the outlines
        // compared below are the glyphs' own contours.
        for (const GLYPH* g : instance->glyphs)
            EXPECT_TRUE(!g || !g->components || g->components->empty());
        std::string expected;
        ASSERT_EQ(RunCommand(std::string(kPython) + " " + ToolScript("outline_dump.py") + " " + Quote(m ? black : font),
                             &expected),
                  0);
        EXPECT_EQ(FirstDifference(DumpGlyphs(*instance, NamesOf(expected)), expected), "") << "decomposed, master " << m;
        delete instance;
    }
    std::filesystem::remove_all(dir);
}

namespace {

// The dumps of variable_instances_dump.py by location argument.
std::map<std::string, std::string> InstanceDumps(const std::string& text)
{
    // The key is the argument exactly as it was passed to the script, so a test has to look up the
    // very string it put on the command line.
    std::map<std::string, std::string> out;
    // Points at the text of the location being read. It stays valid as entries are added, because
    // std::map does not move its elements. While it is null, lines before the first header, such
    // as merged error output, are dropped.
    std::string* current = nullptr;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        // Matches at the start of the line only. The prefix has 9 characters, so "location
        // wght=100,wdth=75" gives the key "wght=100,wdth=75". The other lines get back the line
        // end that getline removed.
        if (line.rfind("location ", 0) == 0)
            current = &out[line.substr(9)];
        else if (current)
            *current += line + "\n";
    }
    return out;
}

} // namespace

// Checks a font whose default lies inside the weight axis: first the masters against the
// instancer, then each named instance both read directly and blended from the masters.
TEST(VariationTables, InteriorDefaultIsMasterZeroAndNamedInstancesEqualTheInstancer)
{
    const std::filesystem::path dir = TempDir();
    const std::filesystem::path path = dir / "interior.ttf";
    std::string log;
    ASSERT_EQ(RunCommand(std::string(kPython) + " " + ToolScript("make_variable_interior_font.py") + " " + Quote(path) +
                             " 2>&1",
                         &log),
              0)
        << log;
    // The named instances as ttx gives their user coordinates (wght, wdth).
    std::string text;
    ASSERT_EQ(RunCommand(std::string(kPython) + " " + ToolScript("variation_dump.py") + " " + Quote(path), &text), 0);
    // Kept as text because each pair serves twice, as part of a location key and as numbers for
    // the reader. Four words are the name ID, the flags and two coordinates.
    std::vector<std::pair<std::string, std::string>> named;
    for (const Record& r : Parse(text))
        if (r.kind == "instance" && r.words.size() == 4)
            named.emplace_back(r.words[2], r.words[3]);
    ASSERT_EQ(named.size(), 10u);
    // Each reachable corner of the masters, then each named instance.
    const std::vector<std::pair<int32_t, std::string>> corners = {
        {1, "wght=100,wdth=100"}, {2, "wght=900,wdth=100"}, {4, "wght=400,wdth=75"}, {5, "wght=100,wdth=75"},
        {6, "wght=900,wdth=75"}};
    std::string args = " default";
    // A master's number has one bit for each engine axis: 1 for the lower side of weight, 2 for
    // the upper side, 4 for width. So 5 = 4 + 1 is wght=100,wdth=75. Numbers 3 and 7 are left out
    // because they would need both sides of weight at once.
    for (const auto& [m, location] : corners)
        args += " " + location;
    for (const auto& [w, d] : named)
        args += " wght=" + w + ",wdth=" + d;
    ASSERT_EQ(RunCommand(std::string(kPython) + " " + ToolScript("variable_instances_dump.py") + " " + Quote(path) + args +
                             " 2>&1",
                         &text),
              0)
        << text;
    const std::map<std::string, std::string> expected = InstanceDumps(text);
    const std::vector<uint8_t> bytes = ReadFile(path);

    // The design space: master 0 is the default; weight varies on both sides
    // of it, width below it only.
    TTF_FILE_RAM stream(static_cast<const void*>(bytes.data()), int64_t(bytes.size()));
    OTF_READER reader;
    FONT font(1);
    ASSERT_EQ(ImportOpenTypeFont(reader, &stream, &font, 0), 0);
    // Two axes of the font become three of the engine, since an engine axis has its default at one
    // end and weight has to be split at 400.
    ASSERT_EQ(font.axes.axisCount, 3);
    EXPECT_EQ(font.axes.axes[0].name, "wght-");
    EXPECT_EQ(font.axes.axes[1].name, "wght+");
    EXPECT_EQ(font.axes.axes[2].name, "wdth");
    // Three axes with two ends each give 2 x 2 x 2 = 8 masters, counting the two corners that no
    // location reaches.
    ASSERT_EQ(font.GetMasterCount(), 8);
    ASSERT_EQ(font.instances.size(), 10u);
    const std::vector<std::string> names = NamesOf(expected.at("default"));
    const auto master = [&](int32_t m) { return DumpGlyphs(*Master(font, m), names); };
    EXPECT_EQ(FirstDifference(master(0), expected.at("default")), "") << "the default";
    // The font's own weights show the default.
    EXPECT_EQ(font.weights.x[0], 1.0);
    for (const auto& [m, location] : corners)
        EXPECT_EQ(FirstDifference(master(m), expected.at(location)), "") << location;

    // The index is shared by the dump's instances and the font's, so both have to keep the order
    // of the table.
    for (size_t i = 0; i < named.size(); ++i) {
        const std::string location = "wght=" + named[i].first + ",wdth=" + named[i].second;
        // Read at the instance: the instancer's outlines and advances exactly.
        TTF_FILE_RAM again(static_cast<const void*>(bytes.data()), int64_t(bytes.size()));
        OTF_READER at;
        at.atInstance = true;
        // The coordinates are given in user units under the font's own axis tags, not under the
        // split names of the engine's axes.
        at.instance = {{Tag4("wght"), std::stod(named[i].first)}, {Tag4("wdth"), std::stod(named[i].second)}};
        FONT instance(1);
        ASSERT_EQ(ImportOpenTypeFont(at, &again, &instance, 0), 0);
        // A font read at a location is static: one master and no axes left to vary.
        EXPECT_EQ(instance.GetMasterCount(), 1);
        EXPECT_EQ(instance.axes.axisCount, 0);
        EXPECT_EQ(FirstDifference(DumpGlyphs(instance, names), expected.at(location)), "") << location;
        // The masters blended at the instance's coordinates: within a unit
        // (each master is rounded on its own).
        MMWEIGHTS weights;
        // Turns the instance's axis values into one weight for each master, which MakeInstance
        // then uses for the blend.
        font.axes.GetMasterWeights(font.instances[i].values, weights);
        FONT* blended = nullptr;
        font.MakeInstance(&blended, &weights, 1, nullptr);
        // Takes ownership at once, so the font is freed at the end of each pass.
        std::unique_ptr<FONT> owned(blended);
        EXPECT_EQ(FirstDifferenceWithin(DumpGlyphs(*owned, names), expected.at(location), 1), "") << location << " blended";
    }
    std::filesystem::remove_all(dir);
}

TEST(VariationTables, IntermediateRegionsGiveTheInstancersOutlines)
{
    // A SemiBold master off the line from Regular to Black: gvar tuples of
    // intermediate regions, which the engine's corners cannot blend but an
    // instance read at its location follows exactly.
    const std::filesystem::path dir = TempDir();
    const std::filesystem::path path = dir / "intermediate.ttf";
    std::string text;
    ASSERT_EQ(RunCommand(std::string(kPython) + " " + ToolScript("make_variable_interior_font.py") + " --intermediate " +
                             Quote(path) + " 2>&1",
                         &text),
              0)
        << text;
    // Five points along weight at the default width, among them both ends, and one point with both
    // axes between their ends. The text is used as the location key and as the number, so 87.5
    // must be written the same way in both places.
    const std::vector<std::pair<std::string, std::string>> locations = {
        {"600", "100"}, {"500", "100"}, {"700", "100"}, {"650", "87.5"}, {"900", "100"}, {"100", "100"}};
    std::string args = " default";
    for (const auto& [w, d] : locations)
        args += " wght=" + w + ",wdth=" + d;
    ASSERT_EQ(RunCommand(std::string(kPython) + " " + ToolScript("variable_instances_dump.py") + " " + Quote(path) + args +
                             " 2>&1",
                         &text),
              0)
        << text;
    // The default is dumped along with the locations, and it also supplies the list of glyph names
    // for all the comparisons here.
    const std::map<std::string, std::string> expected = InstanceDumps(text);
    const std::vector<std::string> names = NamesOf(expected.at("default"));
    const std::vector<uint8_t> bytes = ReadFile(path);
    for (const auto& [w, d] : locations) {
        const std::string location = "wght=" + w + ",wdth=" + d;
        TTF_FILE_RAM stream(static_cast<const void*>(bytes.data()), int64_t(bytes.size()));
        OTF_READER at;
        // The location belongs to the reader, so each pass sets up a new one over a new stream.
        at.atInstance = true;
        at.instance = {{Tag4("wght"), std::stod(w)}, {Tag4("wdth"), std::stod(d)}};
        FONT instance(1);
        ASSERT_EQ(ImportOpenTypeFont(at, &stream, &instance, 0), 0);
        // No tolerance is given, unlike for blended masters: the deltas are applied at the
        // location itself, so the outlines have to agree exactly.
        EXPECT_EQ(FirstDifference(DumpGlyphs(instance, names), expected.at(location)), "") << location;
    }
    // The masters: the default as glyf has it, the ends of weight as the
    // instancer makes them (the intermediate region weighs nothing there).
    TTF_FILE_RAM stream(static_cast<const void*>(bytes.data()), int64_t(bytes.size()));
    OTF_READER reader;
    FONT font(1);
    ASSERT_EQ(ImportOpenTypeFont(reader, &stream, &font, 0), 0);
    // Still eight, as without the intermediate master: its region adds no corner to the design
    // space.
    ASSERT_EQ(font.GetMasterCount(), 8);
    const auto master = [&](int32_t m) { return DumpGlyphs(*Master(font, m), names); };
    EXPECT_EQ(FirstDifference(master(0), expected.at("default")), "") << "the default";
    // Masters 1 and 2 are the two ends of weight at the default width, by the same numbering as in
    // the test of the interior default.
    EXPECT_EQ(FirstDifference(master(1), expected.at("wght=100,wdth=100")), "") << "Thin";
    EXPECT_EQ(FirstDifference(master(2), expected.at("wght=900,wdth=100")), "") << "Black";
    std::filesystem::remove_all(dir);
}
