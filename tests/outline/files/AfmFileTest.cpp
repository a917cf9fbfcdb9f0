// AFM files: every URW AFM reads to the widths and kerning pairs afmLib
// gives, and the AFM we write from it reads back the same in afmLib.
#include <gtest/gtest.h>
#include <unistd.h>

#include "outline/files/AfmFile.h"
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
    EXPECT_EQ(RunCommand(command, &out), 0) << command;
    std::map<std::string, std::vector<std::string>> result;
    std::istringstream in(out);
    std::vector<std::string>* current = nullptr;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("F ", 0) == 0)
            current = &result[line.substr(2)];
        else if (current != nullptr)
            current->push_back(line);
    }
    return result;
}

std::vector<std::string> Lines(const METRICSFILE& m)
{
    std::vector<std::string> w, k;
    for (const CHARMETRIC& c : m.characters) {
        w.push_back("W " + c.name + " " + std::to_string(c.width));
        for (const CHARKERN& p : c.kerning)
            k.push_back("K " + c.name + " " + m.characters[static_cast<size_t>(p.right)].name + " " +
                        std::to_string(p.amount));
    }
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
    ASSERT_FALSE(files.empty()) << "fonts-urw-base35 is not installed";
    const auto theirs = AfmLib(files);
    const auto dir = std::filesystem::temp_directory_path() / ("pm_afm_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::vector<std::filesystem::path> written;
    for (const auto& f : files) {
        SCOPED_TRACE(f.string());
        METRICSFILE m;
        ASSERT_EQ(ReadAFM(m, f), 0);
        EXPECT_EQ(Lines(m), theirs.at(f.string()));
        const auto out = dir / f.filename();
        ASSERT_EQ(WriteAFM(m, out, 0), 0);
        written.push_back(out);
    }
    // The writer leaves ".notdef" out.
    const auto back = AfmLib(written);
    for (size_t i = 0; i < files.size(); ++i) {
        std::vector<std::string> expected;
        for (const std::string& l : theirs.at(files[i].string()))
            if (l.find(" .notdef") == std::string::npos)
                expected.push_back(l);
        EXPECT_EQ(back.at(written[i].string()), expected) << written[i];
    }
    std::filesystem::remove_all(dir);
}
