/*
 * Checks that a metric file's kind is judged by its bytes, with the extension deciding only for
 * text that has no clear AFM content. A real AFM is read and written out as a PFM, then both are
 * stored under matching and misleading names, next to binary, plain-text and empty files. The last
 * step reads a file of unknown kind and expects a failure with a message. The files all live in a
 * temporary folder named after the process id.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include "outline/files/MetricFileKind.h"
#include "outline/files/PfmFile.h"
#include "outline/font/METRICSFILE.h"
#include "tests/outline/files/Type1TestSupport.h"

using namespace t1test;

TEST(MetricFileKind, ContentDecidesBeforeTheExtension)
{
    const auto dir = std::filesystem::temp_directory_path() / ("pm_metric_kind_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const auto afm = ReadBytes(UrwFolder() / "NimbusSans-Regular.afm");
    ASSERT_FALSE(afm.empty());
    // A PFM made by our writer from that AFM.
    LoadEncodingFiles();
    {
        METRICSFILE m;
        WriteBytes(dir / "src.afm", afm);
        ASSERT_EQ(ReadMetricFile(m, dir / "src.afm", nullptr), 0);
        ASSERT_EQ(WritePFM(m, dir / "src.pfm", 0, nullptr), 0);
    }
    const std::vector<uint8_t> pfm = ReadBytes(dir / "src.pfm");
    const std::vector<uint8_t> binary = {0x89, 'P', 'N', 'G', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    // The same text is expected to be AFM under .afm but unknown under .pfm, so here the name does
    // decide.
    const std::string text = "Comment just text, no keyword\nWX 100\n";
    const struct
    {
        const char* name;
        std::vector<uint8_t> bytes;
        MetricFileKind kind;
    } cases[] = {
        {"a.afm", afm, MetricFileKind::kAfm},
        {"a.pfm", afm, MetricFileKind::kAfm}, // the content wins over the extension
        {"a.txt", afm, MetricFileKind::kAfm},
        {"p.pfm", pfm, MetricFileKind::kPfm},
        {"p.afm", pfm, MetricFileKind::kPfm},
        {"b.afm", binary, MetricFileKind::kUnknown},
        {"b.pfm", binary, MetricFileKind::kUnknown},
        {"c.afm", std::vector<uint8_t>(text.begin(), text.end()), MetricFileKind::kAfm},
        {"c.pfm", std::vector<uint8_t>(text.begin(), text.end()), MetricFileKind::kUnknown},
        {"empty.pfm", {}, MetricFileKind::kUnknown},
    };
    for (const auto& c : cases) {
        WriteBytes(dir / c.name, c.bytes);
        EXPECT_EQ(IdentifyMetricFile(dir / c.name), c.kind) << c.name;
    }
    std::string message;
    METRICSFILE m;
    // b.pfm still holds the binary bytes written by the loop, so this must run before the folder
    // is removed.
    EXPECT_EQ(ReadMetricFile(m, dir / "b.pfm", &message), -1);
    EXPECT_FALSE(message.empty());
    std::filesystem::remove_all(dir);
}
