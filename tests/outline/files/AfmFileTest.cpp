// AFM files: every URW AFM reads to the widths and kerning pairs afmLib
// gives, and the AFM we write from it reads back the same in afmLib.
#include <gtest/gtest.h>
#include <set>
#include <unistd.h>

#include "outline/files/AfmFile.h"
#include "outline/files/MetricFileKind.h"
#include "outline/font/FontClasses.h"
#include "outline/font/GlyphReferences.h"
#include "outline/font/METRICSFILE.h"
#include "tests/outline/files/Type1TestSupport.h"

using namespace t1test;

namespace
{

// Per file, afmLib's sorted "W" and "K" lines.
std::map<std::string, std::vector<std::string>> AfmLib(const std::vector<std::filesystem::path>& files)
{
    std::string command = std::string(kPython) + " " + Tool("outline_afm_metrics.py");
    for (const auto& f : files)
        command += " " + f.string();
    std::string out;
    // A fatal ASSERT needs a function returning void, so a failed run is only recorded here and
    // the map comes back with whatever was printed.
    EXPECT_EQ(RunCommand(command, &out), 0) << command;
    std::map<std::string, std::vector<std::string>> result;
    std::istringstream in(out);
    // Points into the map entry of the file being read. Nodes of a std::map do not move when
    // others are inserted, so the pointer stays good until the next "F " line replaces it. Lines
    // before the first "F " line are dropped.
    std::vector<std::string>* current = nullptr;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("F ", 0) == 0)
            current = &result[line.substr(2)];
        else if (current != nullptr)
            current->push_back(line);
    }
    return result;
}

// Puts a record into the same text form as the tool's output, so both sides compare as plain
// string lists. Kerning stores the right glyph as an index into characters, which is turned back
// into a name here; the index must therefore be valid.
std::vector<std::string> Lines(const METRICSFILE& m)
{
    std::vector<std::string> w, k;
    for (const CHARMETRIC& c : m.characters) {
        w.push_back("W " + c.name + " " + std::to_string(c.width));
        for (const CHARKERN& p : c.kerning)
            k.push_back("K " + c.name + " " + m.characters[static_cast<size_t>(p.right)].name + " " +
                        std::to_string(p.amount));
    }
    // Widths and pairs are sorted apart and then joined, so the "W" lines come before the "K"
    // lines and the order of characters in the file does not matter.
    std::sort(w.begin(), w.end());
    std::sort(k.begin(), k.end());
    w.insert(w.end(), k.begin(), k.end());
    return w;
}

} // namespace

TEST(AfmFile, UrwMetricsAgreeWithAfmLibBothWays)
{
    LoadEncodingFiles();
    const auto files = UrwFiles(".afm");
    // Without this check a machine lacking the fonts would loop over nothing and pass.
    ASSERT_FALSE(files.empty()) << "fonts-urw-base35 is not installed";
    const auto theirs = AfmLib(files);
    // The process id keeps test runs going on at the same time out of each other's folder; the
    // other tests here add a prefix of their own as well.
    const auto dir = std::filesystem::temp_directory_path() / ("pm_afm_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::vector<std::filesystem::path> written;
    for (const auto& f : files) {
        SCOPED_TRACE(f.string());
        METRICSFILE m;
        ASSERT_EQ(ReadAFM(m, f), 0);
        // The map is keyed by the path exactly as it was passed to the tool. With at(), a file the
        // tool did not report throws and fails the test, where [] would compare against an empty
        // list.
        EXPECT_EQ(Lines(m), theirs.at(f.string()));
        const auto out = dir / f.filename();
        ASSERT_EQ(WriteAFM(m, out, 0), 0);
        written.push_back(out);
    }
    // The writer leaves ".notdef" out.
    const auto back = AfmLib(written);
    // written[i] belongs to files[i], because a failed read or write above ends the test. Dropping
    // lines keeps the rest sorted, so the filtered list can be compared directly. The search
    // covers pairs with ".notdef" on either side as well as its width.
    for (size_t i = 0; i < files.size(); ++i) {
        std::vector<std::string> expected;
        for (const std::string& l : theirs.at(files[i].string()))
            if (l.find(" .notdef") == std::string::npos)
                expected.push_back(l);
        EXPECT_EQ(back.at(written[i].string()), expected) << written[i];
    }
    std::filesystem::remove_all(dir);
}

TEST(AfmFile, ReaderEdgeCasesAndWriterShape)
{
    LoadEncodingFiles();
    const auto dir = std::filesystem::temp_directory_path() / ("pm_afm_edges_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    // Character codes follow C notation: 010 is octal 8 and 0x41 is 65. Code 300 lies beyond a
    // byte, but its character is still kept. The pair section announces 3 lines and holds 4, so
    // the announced number must not cut the reading short. The bare "Comment" line checks a
    // keyword without a value.
    const std::string text = "StartFontMetrics 2.0\r\nComment\r\nCopyright (c) Someone\r\nIsFixedPitch TRUE\r\n"
                             "EncodingScheme FontSpecific\r\nStartCharMetrics 3\r\n"
                             "C 010 ; WX 500 ; N eight ; B 1 2 3 4 ;\r\nC 0x41 ; WX 600 ; N A ;\r\n"
                             "C 300 ; WX 700 ; N far ;\r\nEndCharMetrics\r\nStartKernData\r\nStartKernPairs 3\r\n"
                             "KPX A eight -40\r\nKPX A far 20\r\nKPX A far 0\r\nKPX A missing 5\r\nEndKernPairs\r\n"
                             "EndKernData\r\nEndFontMetrics\r\n";
    {
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before ReadAFM opens it.
        std::ofstream(dir / "in.afm", std::ios::binary) << text;
    }
    METRICSFILE m;
    ASSERT_EQ(ReadAFM(m, dir / "in.afm"), 0);
    EXPECT_EQ(m.info.copyright, "(c) Someone");
    EXPECT_EQ(m.info.fixedPitch, 1);
    // IsFixedPitch TRUE also reaches the PANOSE digits: index 3 is the proportion, where 9 means
    // monospaced.
    EXPECT_EQ(m.info.panose[3], 9);
    EXPECT_EQ(m.encodingId, 0);
    ASSERT_EQ(m.characters.size(), 3u);
    EXPECT_STREQ(m.encoding.GetName(8), "eight");
    EXPECT_STREQ(m.encoding.GetName(65), "A");
    EXPECT_EQ(m.characters[0].box.yMax, 4);
    // Of the four lines for "A" one pair survives: "far" is set to 20 and then removed by 0, and
    // "missing" names no character.
    ASSERT_EQ(m.characters[1].kerning.size(), 1u) << "KPX 0 removes the pair";
    EXPECT_EQ(m.characters[1].kerning[0].amount, -40);

    // A record with little more than names and widths shows what the writer does with unset
    // values: the Panose comment is still written with zeros, while UniqueID is left out.
    METRICSFILE plain;
    plain.characters.push_back(CHARMETRIC{SRECT{}, 250, "space", {}});
    plain.characters.push_back(CHARMETRIC{SRECT{}, 300, ".notdef", {}});
    ASSERT_EQ(WriteAFM(plain, dir / "out.afm", 0), 0);
    std::ifstream in(dir / "out.afm", std::ios::binary);
    // Read in binary mode so that the "\r\n" line ends can be checked as written.
    const std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(written.find("Comment Panose 0 0 0 0 0 0 0 0 0 0\r\n"), std::string::npos);
    // With no pairs there is no kerning section at all, so the two end lines follow each other
    // directly.
    EXPECT_NE(written.find("EndCharMetrics\r\nEndFontMetrics\r\n"), std::string::npos) << written;
    EXPECT_EQ(written.find(".notdef"), std::string::npos);
    EXPECT_EQ(written.find("UniqueID"), std::string::npos);
    std::filesystem::remove_all(dir);
}

TEST(AfmFile, FontForgeMergesTheAfmWeWrite)
{
    LoadEncodingFiles();
    const auto dir = std::filesystem::temp_directory_path() / ("pm_afm_merge_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    for (const char* name : {"NimbusSans-Regular", "P052-Italic"}) {
        SCOPED_TRACE(name);
        METRICSFILE m;
        ASSERT_EQ(ReadAFM(m, UrwFolder() / (std::string(name) + ".afm")), 0);
        const auto out = dir / (std::string(name) + ".afm");
        ASSERT_EQ(WriteAFM(m, out, 0), 0);
        // A set, because the order in which FontForge lists the pairs does not matter, only that
        // none is lost or added.
        std::set<std::string> expected;
        for (const CHARMETRIC& c : m.characters)
            for (const CHARKERN& k : c.kerning)
                expected.insert("K " + c.name + " " + m.characters[static_cast<size_t>(k.right)].name + " " +
                                std::to_string(k.amount));
        const auto merged = MergedKerning(UrwFolder() / (std::string(name) + ".t1"), out);
        EXPECT_EQ(merged, expected);
    }
    std::filesystem::remove_all(dir);
}

TEST(AfmFile, DecimalMetricsAreRoundedAndRepeatedPairsKeepTheirLastValue)
{
    LoadEncodingFiles();
    const auto dir = std::filesystem::temp_directory_path() / ("pm_afm_reals_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string text = "StartFontMetrics 2.0\r\nCapHeight 718.5\r\nXHeight 523.6\r\nAscender 718.78\r\n"
                             "Descender -207.5\r\nUnderlinePosition -75.5\r\nUnderlineThickness 50.4\r\n"
                             "StartCharMetrics 3\r\n"
                             "C 65 ; WX 277.78 ; N A ; B -10.5 0 300.4 700.6 ;\r\n"
                             "C 66 ; WX 0x1F4 ; N B ; B 1e1 -2.5 +3.5 4 ;\r\n"
                             "C 67 ; WX -27.5 ; N C ;\r\nEndCharMetrics\r\nStartKernPairs 6\r\n"
                             "KPX A B 10\r\nKPX A C -27.78\r\nKPX A B 0\r\nKPX B A -27.5\r\nKPX A B 30.5\r\n"
                             "KPX B C 2.5\r\nEndKernPairs\r\nEndFontMetrics\r\n";
    {
        std::ofstream(dir / "in.afm", std::ios::binary) << text;
    }
    METRICSFILE m;
    ASSERT_EQ(ReadAFM(m, dir / "in.afm"), 0);
    // Values go to the nearest whole number and halves go down, towards minus infinity: 718.5
    // gives 718, but -207.5 gives -208. The boxes below rule out rounding halves to even, since
    // -10.5 must give -11 and 3.5 must give 3.
    EXPECT_EQ(m.values.capHeight, 718);
    EXPECT_EQ(m.values.xHeight, 524);
    EXPECT_EQ(m.values.ascender, 719);
    EXPECT_EQ(m.values.descender, -208);
    EXPECT_EQ(m.info.underlinePosition, -76);
    EXPECT_EQ(m.info.underlineThickness, 50);
    ASSERT_EQ(m.characters.size(), 3u);
    struct Expected
    {
        int32_t width;
        SRECT box;
        std::vector<std::pair<int32_t, int32_t>> pairs; // right, amount, in list order
    };
    // Numbers may be hexadecimal or have an exponent or a plus sign: 0x1F4 is 500, 1e1 is 10 and
    // +3.5 becomes 3. For "A", the pair with B is added as 10, removed by 0 and added again as
    // 30.5, so it now stands behind C: {2, -28}, {1, 30}. "C" has no B entry and keeps the empty
    // box, whose minimum lies above its maximum.
    const Expected expected[] = {
        {278, SRECT{-11, 0, 300, 701}, {{2, -28}, {1, 30}}},
        {500, SRECT{10, -3, 3, 4}, {{0, -28}, {2, 2}}},
        {-28, SRECT{0x7FFF, 0x7FFF, -32767, -32767}, {}},
    };
    for (size_t i = 0; i < 3; ++i) {
        const CHARMETRIC& c = m.characters[i];
        EXPECT_EQ(c.width, expected[i].width) << c.name;
        EXPECT_EQ(c.box.xMin, expected[i].box.xMin) << c.name;
        EXPECT_EQ(c.box.yMin, expected[i].box.yMin) << c.name;
        EXPECT_EQ(c.box.xMax, expected[i].box.xMax) << c.name;
        EXPECT_EQ(c.box.yMax, expected[i].box.yMax) << c.name;
        std::vector<std::pair<int32_t, int32_t>> pairs;
        for (const CHARKERN& k : c.kerning)
            pairs.emplace_back(k.right, k.amount);
        // Compared without sorting, so a pair that was removed and added again must have moved to
        // the end of the list.
        EXPECT_EQ(pairs, expected[i].pairs) << c.name;
    }
    std::filesystem::remove_all(dir);
}

// Kerning lines spread over several sections, between which characters are
// added, repeated, zeroed and named before their characters: the record
// holds what CHARMETRIC::SetKern gives line by line, the names looked up as
// each line comes.
TEST(AfmFile, KerningOverSeveralSectionsActsLineByLine)
{
    LoadEncodingFiles();
    const auto dir = std::filesystem::temp_directory_path() / ("pm_afm_sections_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    METRICSFILE expected;
    std::string text = "StartFontMetrics 2.0\r\n";
    uint32_t seed = 12345;
    // A small generator with a fixed seed, so the same lines are made on each run. The product
    // wraps modulo 2^32 by the rules for unsigned numbers. The shift drops the low bits, which
    // repeat after short periods and would show in the remainder. n must not be 0.
    auto next = [&](uint32_t n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % n;
    };
    for (int section = 0; section < 6; ++section) {
        // Four characters more per section; "c0" comes twice, so its
        // pairs go to the first.
        text += "StartCharMetrics 4\r\n";
        for (int k = 0; k < 4; ++k) {
            // The last character of the last section would be number 23 and becomes 0 instead. The
            // file thus has 24 records but 23 names, and "c23" stays unknown to the end.
            const int index = section == 5 && k == 3 ? 0 : section * 4 + k;
            const std::string name = "c" + std::to_string(index);
            text += "C -1 ; WX 100 ; N " + name + " ;\r\n";
            // The expected record grows along with the text. Since the lines have no B entry, the
            // box is the empty one the reader leaves in that case.
            expected.characters.push_back(CHARMETRIC{SRECT{0x7FFF, 0x7FFF, -32767, -32767}, 100, name, {}});
        }
        text += "EndCharMetrics\r\nStartKernPairs 40\r\n";
        for (int k = 0; k < 40; ++k) {
            // Names up to four beyond those known yet: such lines are dropped.
            const std::string left = "c" + std::to_string(next(static_cast<uint32_t>(section * 4 + 8)));
            const std::string right = "c" + std::to_string(next(static_cast<uint32_t>(section * 4 + 8)));
            const int amount = static_cast<int>(next(5)) - 2; // a fifth of them 0
            text += "KPX " + left + " " + right + " " + std::to_string(amount) + "\r\n";
            int32_t l = -1, r = -1;
            // The lookup has to happen here, while expected holds the characters written so far.
            // Done after the loop, a line of section 0 naming c5 would find the character that
            // section 1 adds, and a pair that the reader drops would be expected.
            if (expected.FindCharMetric(left.c_str(), l) && expected.FindCharMetric(right.c_str(), r))
                expected.characters[static_cast<size_t>(l)].SetKern(r, amount);
        }
        // An empty line does not end the section: its next line removes a pair.
        text += "\r\nKPX c0 c1 0\r\nEndKernPairs\r\n";
        // Mirrors the line after the empty one. It is the 41st pair line of a section announced
        // with 40, so neither the blank line nor the announced number may end the section early.
        expected.characters[0].SetKern(1, 0);
    }
    text += "EndFontMetrics\r\n";
    {
        std::ofstream(dir / "in.afm", std::ios::binary) << text;
    }
    METRICSFILE m;
    ASSERT_EQ(ReadAFM(m, dir / "in.afm"), 0);
    // Fatal, because the loop below indexes both lists with the same i.
    ASSERT_EQ(m.characters.size(), expected.characters.size());
    size_t pairs = 0;
    for (size_t i = 0; i < m.characters.size(); ++i) {
        std::vector<std::pair<int32_t, int32_t>> ours, theirs;
        for (const CHARKERN& k : m.characters[i].kerning)
            ours.emplace_back(k.right, k.amount);
        for (const CHARKERN& k : expected.characters[i].kerning)
            theirs.emplace_back(k.right, k.amount);
        EXPECT_EQ(ours, theirs) << m.characters[i].name;
        pairs += theirs.size();
    }
    // Guards against an empty comparison: if nearly all lines were dropped or zeroed, both sides
    // would agree without testing much.
    EXPECT_GT(pairs, 50u);
    std::filesystem::remove_all(dir);
}

// Past 2,097,152 pair lines in the whole file (counted over its sections,
// unreadable lines included) a file is refused with a message.
TEST(AfmFile, KerningPairsPastTheLimitAreRefused)
{
    LoadEncodingFiles();
    const auto dir = std::filesystem::temp_directory_path() / ("pm_afm_limit_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const auto path = dir / "many.afm";
    const size_t limit = 2097152;
    // Tests both sides of the limit: the first file must still be read, and the second, one line
    // longer, must be refused.
    for (const size_t lines : {limit, limit + 1}) {
        {
            std::ofstream out(path, std::ios::binary);
            out << "StartFontMetrics 2.0\nStartCharMetrics 2\nC 65 ; WX 500 ; N A ;\nC 66 ; WX 500 ; N B ;\n"
                   "EndCharMetrics\nStartKernPairs\nKPX A B -7\n";
            // The lines are shared between two sections, so neither section passes the limit by
            // itself and only a count over the whole file can. lines / 2 is 1048576 for both
            // sizes, so half has 1048575 lines; with the real pair and two halves the file has
            // 2097151.
            std::string half;
            for (size_t i = 1; i < lines / 2; ++i)
                half += "KPX\n";
            out << half << "EndKernPairs\nStartKernPairs\n" << half;
            // Adds what is still missing from 2097151 lines: one to reach the limit, two to pass
            // it.
            for (size_t i = 1 + 2 * (lines / 2 - 1); i < lines; ++i)
                out << "KPX\n";
            out << "EndKernPairs\nEndFontMetrics\n";
            // Catches a failed write, such as on a full disk, which would otherwise look like a
            // reader error. The block then closes the file before it is read.
            ASSERT_TRUE(out.good());
        }
        METRICSFILE m;
        std::string message;
        if (lines == limit) {
            ASSERT_EQ(ReadMetricFile(m, path, &message), 0) << message;
            ASSERT_EQ(m.characters.size(), 2u);
            ASSERT_EQ(m.characters[0].kerning.size(), 1u);
            EXPECT_EQ(m.characters[0].kerning[0].amount, -7);
        } else {
            EXPECT_NE(ReadMetricFile(m, path, &message), 0);
            EXPECT_EQ(message, "The metrics file holds more than 2097152 kerning pairs; it was not read.");
        }
    }
    std::filesystem::remove_all(dir);
}

// A Type 1 font's /Notice and /Copyright, read by our reader (from the text
// program and from a segmented one made with t1binary), are what fontTools'
// t1Lib reads, and the AFM written from the font carries them as "Notice"
// and as the "Copyright" comment, as afmLib reads them.
TEST(AfmFile, Type1NoticeAndCopyrightReachTheAfm)
{
    LoadEncodingFiles();
    const auto dir = std::filesystem::temp_directory_path() / ("pm_afm_notice_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const auto pfb = dir / "NimbusSans-Regular.pfb";
    ASSERT_EQ(RunCommand("t1binary " + (UrwFolder() / "NimbusSans-Regular.t1").string() + " " + pfb.string(), nullptr),
              0)
        << "t1utils";
    const std::vector<std::filesystem::path> fonts = {pfb, UrwFolder() / "StandardSymbolsPS.t1",
                                                      UrwFolder() / "D050000L.t1"};
    const auto script = dir / "notices.py";
    {
        std::ofstream(script) << "import sys\n"
                                 "from fontTools import t1Lib, afmLib\n"
                                 "a = sys.argv[1:]\n"
                                 "for t1, afm in zip(a[0::2], a[1::2]):\n"
                                 "    f = t1Lib.T1Font(t1)\n"
                                 "    f.parse()\n"
                                 "    i = f.font['FontInfo']\n"
                                 "    print('%s|%s' % (i.get('Notice', ''), i.get('Copyright', '')))\n"
                                 "    m = afmLib.AFM(afm)\n"
                                 "    c = [x[10:] for x in m._comments if x.startswith('Copyright ')]\n"
                                 "    print('%s|%s' % (getattr(m, 'Notice', ''), c[0] if c else ''))\n";
    }
    std::string command = std::string(kPython) + " " + script.string();
    std::vector<std::string> ours;
    for (size_t i = 0; i < fonts.size(); ++i) {
        auto font = ReadType1(fonts[i]);
        ASSERT_NE(font, nullptr) << fonts[i];
        ours.push_back(font->info.notice + "|" + font->info.copyright);
        METRICSFILE m(font.get(), nullptr, 0);
        const auto afm = dir / (std::to_string(i) + ".afm");
        ASSERT_EQ(WriteAFM(m, afm, 0), 0);
        command += " " + fonts[i].string() + " " + afm.string();
    }
    std::string out;
    ASSERT_EQ(RunCommand(command, &out), 0) << command;
    std::istringstream in(out);
    for (size_t i = 0; i < fonts.size(); ++i) {
        std::string t1, afm;
        // The && fixes the order of the two reads: the font's line first, then the AFM's, as
        // printed.
        ASSERT_TRUE(std::getline(in, t1) && std::getline(in, afm)) << out;
        // Two missing texts would give "|" on both sides and agree; the length check rules that
        // out.
        EXPECT_GT(t1.size(), 20u) << fonts[i];
        EXPECT_EQ(ours[i], t1) << fonts[i];
        EXPECT_EQ(afm, t1) << fonts[i];
    }
    std::filesystem::remove_all(dir);
}

// Small Type 1 fonts assembled with t1asm: one with a notice alone, one that
// gives its copyright before its notice. The notice becomes the font's notice
// text and the AFM's "Notice", the copyright the copyright text and the AFM's
// "Copyright" comment, as afmLib reads them; the owner comes from the
// copyright, else from the notice.
TEST(AfmFile, Type1NoticeAndCopyrightFixtures)
{
    LoadEncodingFiles();
    const auto dir = std::filesystem::temp_directory_path() / ("pm_afm_t1notice_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const auto text = dir / "base.txt";
    ASSERT_EQ(RunCommand("t1disasm " + (UrwFolder() / "NimbusSans-Regular.t1").string() + " " + text.string(), nullptr),
              0)
        << "t1utils";
    std::ifstream in(text, std::ios::binary);
    const std::string base((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The part from /Notice up to /FullName is cut out of a real font and replaced, which gives a
    // complete font with known texts. The check below makes sure both marks exist in this order
    // before substr uses them.
    const size_t notice = base.find("/Notice (");
    const size_t end = base.find("/FullName (");
    ASSERT_TRUE(notice != std::string::npos && end != std::string::npos && notice < end);
    const struct
    {
        const char* name;
        const char* info; // the lines in place of /Notice and /Copyright
        const char* notice;
        const char* copyright;
        const char* owner;
    } cases[] = {
        {"alone", "/Notice (Copyright 1999 Example Type Inc. All rights reserved.) readonly def\n",
         "Copyright 1999 Example Type Inc. All rights reserved.", "", "Example Type Inc"},
        {"both",
         "/Copyright (Copyright (c) 2003 Other Foundry Ltd.) readonly def\n"
         "/Notice (Other Sans is a trademark of Other Foundry) readonly def\n",
         "Other Sans is a trademark of Other Foundry", "Copyright (c) 2003 Other Foundry Ltd.", "Other Foundry Ltd"},
    };
    const auto script = dir / "afm.py";
    {
        std::ofstream(script) << "import sys\n"
                                 "from fontTools import afmLib\n"
                                 "m = afmLib.AFM(sys.argv[1])\n"
                                 "c = [x[10:] for x in m._comments if x.startswith('Copyright ')]\n"
                                 "print('%s|%s' % (getattr(m, 'Notice', ''), c[0] if c else ''))\n";
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto source = dir / (std::string(c.name) + ".txt");
        const auto pfb = dir / (std::string(c.name) + ".pfb");
        {
            // The inner block closes the stream, so the whole text is on disk when t1asm starts.
            std::ofstream out(source, std::ios::binary);
            out << base.substr(0, notice) << c.info << base.substr(end);
        }
        ASSERT_EQ(RunCommand("t1asm -b " + source.string() + " " + pfb.string(), nullptr), 0) << "t1utils";
        const auto font = ReadType1(pfb);
        ASSERT_NE(font, nullptr);
        EXPECT_EQ(font->info.notice, c.notice);
        EXPECT_EQ(font->info.copyright, c.copyright);
        EXPECT_EQ(font->info.manufacturer, c.owner);
        METRICSFILE m(font.get(), nullptr, 0);
        const auto afm = dir / (std::string(c.name) + ".afm");
        ASSERT_EQ(WriteAFM(m, afm, 0), 0);
        std::string out;
        ASSERT_EQ(RunCommand(std::string(kPython) + " " + script.string() + " " + afm.string(), &out), 0);
        EXPECT_EQ(out, std::string(c.notice) + "|" + c.copyright + "\n");
        // Read back, the notice line is the copyright text.
        METRICSFILE back;
        ASSERT_EQ(ReadAFM(back, afm), 0);
        EXPECT_EQ(back.info.copyright, c.notice);
    }
    std::filesystem::remove_all(dir);
}

// The AFM of a font that kerns by classes holds each pair the classes stand
// for: class against class, class against glyph and glyph against class,
// with a member's own pair taking the place of its class pair and an own
// zero removing one. afmLib and our reader read the same pairs back.
TEST(AfmFile, ClassKerningIsWrittenPairByPair)
{
    LoadEncodingFiles();
    const auto dir = std::filesystem::temp_directory_path() / ("pm_afm_classes_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    FONT font(1);
    font.info.unitsPerEm = 2048;
    const char* names[] = {"A", "Agrave", "V", "W", "T", "o", "e", "period"};
    for (const char* name : names) {
        auto* g = new GLYPH(1);
        g->SetName(name, 1);
        font.glyphs.push_back(g);
    }
    // The member marked with ' is the one whose glyph holds the pairs of its class: A for _A, V
    // for _V, o for _o.
    font.classes = {"_A: A' Agrave", "_V: V' W", "_o: o' e"};
    // One entry per class string, in the same order. _A counts on the left side, _V and _o on the
    // right, so V as a left glyph does not pass its pairs on to W.
    std::vector<KERNCLASS> kern(3);
    kern[0].left = 1;
    kern[1].right = 1;
    kern[2].right = 1;
    font.StoreKerningClasses(kern);
    // Font units; the AFM has 1000 units per em.
    SetKeyedValue(*font.glyphs[0], 2, -164, 0); // _A _V
    SetKeyedValue(*font.glyphs[1], 3, -82, 0);  // Agrave W, in place of its class pair
    SetKeyedValue(*font.glyphs[4], 5, 205, 0);  // T _o
    SetKeyedValue(*font.glyphs[4], 6, 0, 0);    // T e: none
    SetKeyedValue(*font.glyphs[0], 7, -123, 0); // _A period
    SetKeyedValue(*font.glyphs[2], 0, -102, 0); // V A: V kerns as a glyph on the left
    // In the byte order that Lines sorts by: capitals come before small letters, and "A " before
    // "Agrave". T e is absent because of its own zero, and W A because V has no class on the left.
    const std::vector<std::string> expected = {"K A V -80",      "K A W -80",           "K A period -60",
                                               "K Agrave V -80", "K Agrave W -40",      "K Agrave period -60",
                                               "K T o 100",      "K V A -50"};
    METRICSFILE metrics(&font, nullptr, 0);
    const auto path = dir / "classes.afm";
    ASSERT_EQ(WriteAFM(metrics, path, 0), 0);
    std::vector<std::string> theirs;
    const auto read = AfmLib({path});
    ASSERT_EQ(read.count(path.string()), 1u);
    for (const std::string& line : read.at(path.string()))
        if (line.rfind("K ", 0) == 0)
            theirs.push_back(line);
    EXPECT_EQ(theirs, expected);
    METRICSFILE back;
    ASSERT_EQ(ReadAFM(back, path), 0);
    std::vector<std::string> ours;
    for (const std::string& line : Lines(back))
        if (line.rfind("K ", 0) == 0)
            ours.push_back(line);
    EXPECT_EQ(ours, expected);
    std::filesystem::remove_all(dir);
}
