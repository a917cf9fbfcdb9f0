// AFM files written from sfnt fonts whose names hold characters outside
// ASCII, or line breaks, are read by fontTools' afmLib: each text keeps its
// key and its line, in an ASCII form.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>

#include "OpenTypeTestSupport.h"
#include "outline/files/AfmFile.h"
#include "outline/font/FONT.h"
#include "outline/font/METRICSFILE.h"
#include "outline/opentype/OpenTypeImport.h"
#include "sfnt/TTF_FILE.h"

using namespace ottest;

namespace {

// The AFM of the font's outline model, as our writer makes it.
void WriteAfmOf(const std::filesystem::path& font, const std::filesystem::path& afm)
{
    const std::vector<uint8_t> bytes = ReadFile(font);
    ASSERT_FALSE(bytes.empty()) << font;
    TTF_FILE_RAM stream(static_cast<const void*>(bytes.data()), int64_t(bytes.size()));
    OTF_READER reader;
    FONT outline(1);
    ASSERT_EQ(ImportOpenTypeFont(reader, &stream, &outline, 0x2FF), 0) << font;
    METRICSFILE m(&outline, nullptr, 0);
    ASSERT_EQ(WriteAFM(m, afm, 0), 0) << afm;
}

// Per AFM, what afmLib reads of it: "key|value" lines of the Notice, the
// Copyright comment, FullName and FamilyName; "error|..." when it fails.
std::map<std::string, std::map<std::string, std::string>> AfmLibTexts(const std::vector<std::filesystem::path>& afms)
{
    const auto script = TempDir() / "afm_texts.py";
    {
        std::ofstream(script) << "import sys\n"
                                 "from fontTools import afmLib\n"
                                 "for path in sys.argv[1:]:\n"
                                 "    print('F|' + path)\n"
                                 "    try:\n"
                                 "        m = afmLib.AFM(path)\n"
                                 "    except Exception as e:\n"
                                 "        print('error|%r' % e)\n"
                                 "        continue\n"
                                 "    c = [x[10:] for x in m._comments if x.startswith('Copyright ')]\n"
                                 "    print('Copyright|' + (c[0] if c else ''))\n"
                                 "    for key in ('Notice', 'FullName', 'FamilyName'):\n"
                                 "        print(key + '|' + getattr(m, key, ''))\n";
    }
    std::string command = std::string(kPython) + " " + Quote(script);
    for (const auto& a : afms)
        command += " " + Quote(a);
    std::string out;
    EXPECT_EQ(RunCommand(command, &out), 0) << command;
    std::map<std::string, std::map<std::string, std::string>> result;
    std::map<std::string, std::string>* current = nullptr;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) {
        const size_t bar = line.find('|');
        if (bar == std::string::npos)
            continue;
        if (line.compare(0, bar, "F") == 0)
            current = &result[line.substr(bar + 1)];
        else if (current != nullptr)
            (*current)[line.substr(0, bar)] = line.substr(bar + 1);
    }
    return result;
}

} // namespace

// Liberation's description holds the trademark sign, its copyright a line
// break: afmLib reads every AFM, with "(TM)" for the sign and one blank for
// the break, as fontTools' own reading of the names gives them.
TEST(AfmFromSfnt, LiberationFontsGiveAfmsThatAfmLibReads)
{
    const std::filesystem::path folder = "/usr/share/fonts/truetype/liberation2";
    std::vector<std::filesystem::path> fonts;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(folder, ec))
        if (e.path().extension() == ".ttf")
            fonts.push_back(e.path());
    std::sort(fonts.begin(), fonts.end());
    ASSERT_EQ(fonts.size(), 12u) << "fonts-liberation2 is not installed";
    const auto dir = TempDir() / "liberation_afm";
    std::filesystem::create_directories(dir);
    std::vector<std::filesystem::path> afms;
    for (const auto& f : fonts) {
        afms.push_back(dir / f.filename().replace_extension(".afm"));
        WriteAfmOf(f, afms.back());
    }
    // The names as fontTools reads them, with the trademark sign spelt and
    // each line break (and a blank before it) one blank.
    const auto script = dir / "names.py";
    {
        std::ofstream(script) << "import re, sys\n"
                                 "from fontTools.ttLib import TTFont\n"
                                 "def ascii(s):\n"
                                 "    s = re.sub(r' ?[\\x00-\\x1f\\x7f]+', ' ', s.replace('\\u2122', '(TM)'))\n"
                                 "    assert all(ord(c) < 128 for c in s), s\n"
                                 "    return s.rstrip(' ')\n"
                                 "for path in sys.argv[1:]:\n"
                                 "    n = TTFont(path)['name']\n"
                                 "    print('%s|%s' % (ascii(n.getName(10, 3, 1, 0x409).toUnicode()),\n"
                                 "                     ascii(n.getName(0, 3, 1, 0x409).toUnicode())))\n";
    }
    std::string command = std::string(kPython) + " " + Quote(script);
    for (const auto& f : fonts)
        command += " " + Quote(f);
    std::string names;
    ASSERT_EQ(RunCommand(command, &names), 0) << command;
    std::istringstream expected(names);
    const auto theirs = AfmLibTexts(afms);
    for (size_t i = 0; i < fonts.size(); ++i) {
        SCOPED_TRACE(fonts[i].filename().string());
        std::string line;
        ASSERT_TRUE(std::getline(expected, line));
        const auto& t = theirs.at(afms[i].string());
        ASSERT_EQ(t.count("error"), 0u) << t.at("error");
        EXPECT_EQ(t.at("Notice") + "|" + t.at("Copyright"), line);
        EXPECT_NE(t.at("Notice").find("(TM)"), std::string::npos) << t.at("Notice");
    }
    std::filesystem::remove_all(dir);
}

// A font whose names hold accented letters, the copyright sign, a character
// no Windows code page 1252 holds and a line break: each AFM text is one
// ASCII line of its key.
TEST(AfmFromSfnt, NamesOutsideAsciiAreSpeltInAscii)
{
    const auto dir = TempDir() / "named_afm";
    std::filesystem::create_directories(dir);
    const auto font = dir / "named.ttf";
    const auto script = dir / "name.py";
    {
        std::ofstream(script, std::ios::binary)
            << "# -*- coding: utf-8 -*-\n"
               "import sys\n"
               "from fontTools.ttLib import TTFont\n"
               "f = TTFont(sys.argv[1])\n"
               "n = f['name']\n"
               "n.names = [r for r in n.names if r.platformID == 3]\n"
               "for i, s in ((0, '\\u00a9 2026 Caf\\u00e9 \\u00dcber\\u2122\\r\\nSecond line'), (1, 'Caf\\u00e9 Sans'),\n"
               "             (4, 'Caf\\u00e9 Sans Book'), (10, '\\u03a9mega \\u2014 na\\u00efve')):\n"
               "    n.setName(s, i, 3, 1, 0x409)\n"
               "f.save(sys.argv[2])\n";
    }
    ASSERT_EQ(RunCommand(std::string(kPython) + " " + Quote(script) + " " + Quote(DejaVuSans()) + " " + Quote(font),
                         nullptr),
              0);
    const auto afm = dir / "named.afm";
    WriteAfmOf(font, afm);
    const auto theirs = AfmLibTexts({afm});
    const auto& t = theirs.at(afm.string());
    ASSERT_EQ(t.count("error"), 0u) << t.at("error");
    EXPECT_EQ(t.at("Copyright"), "(C) 2026 Cafe Uber(TM) Second line");
    EXPECT_EQ(t.at("FamilyName"), "Cafe Sans");
    EXPECT_EQ(t.at("FullName"), "Cafe Sans Book");
    // The omega has no place in the code page the names are read into.
    EXPECT_EQ(t.at("Notice"), "?mega -- naive");
    std::filesystem::remove_all(dir);
}
