// The scanner settings that later sessions start from: their stored text
// read back as written whatever the names and values hold, hostile text read
// without harm, and the settings set again on SANE's test backend in an
// order that lets every one of them take.
#include <gtest/gtest.h>

#include <string>

#include "imageimport/CTWAINSettings.h"
#include "platform/SaneScanner.h"
#include "tests/common/SaneTestDevice.h"

namespace {

TEST(ScanSettingsText, ReadsBackWhatItWrote)
{
    const ScanSettings cases[] = {
        {},
        {{"mode", "Color"}, {"resolution", "25"}},
        {{"string", "a=b\\c [d]"}, {"x=y", "=="}, {"tab", "1\t2"}, {"lines", "one\ntwo\r\n"}},
        {{"trailing", "ends with \\"},
         {"empty", ""},
         {"brackets", "[section]"},
         {"bytes", "\x01\x7f\xc3\xa9"}},
        {{"bool-soft-select-soft-detect-auto", "", true}, {"mode", "Gray"}, {"br-x", "", true}},
    };
    for (const ScanSettings& settings : cases) {
        const std::string text = ScanSettingsText(settings);
        SCOPED_TRACE(text);
        EXPECT_EQ(ParseScanSettings(text), settings);
    }
}

TEST(ScanSettingsText, HostileTextGivesOnlyNamedSettingsEachOnce)
{
    struct Case
    {
        std::string text;
        ScanSettings want;
    };
    std::string many;
    for (int i = 0; i < 100000; ++i)
        many += "mode=Color\n";
    const Case cases[] = {
        {"", {}},
        {"\n\n\n", {}},
        {"=value\n\\\n", {{"\\", "", true}}},
        {"a=1\nb=2\na=3\n", {{"b", "2"}, {"a", "3"}}},
        {"a=1=2\\\\=3", {{"a", "1=2\\=3"}}},
        {"a\\=b=c\\", {{"a=b", "c\\"}}},
        {"a\\x4\n", {{"a4", "", true}}},
        {many, {{"mode", "Color"}}},
        {std::string("a=\0b\n", 5), {{"a", std::string("\0b", 2)}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 40));
        EXPECT_EQ(ParseScanSettings(c.text), c.want);
    }
}

// Settings whose options another setting makes active take too, whatever
// their order; names the device lacks and values it refuses are passed over.
TEST(ScanSettingsApplied, EveryOneTakesWhateverTheOrder)
{
    pmtest::SaneTestConfig config(
        "test-picture \"Color pattern\"\nresolution 25.0\nbr_x 80.0\nread-status-code "
        "\"Default\"\nnumber_of_devices 2\n");
    CSaneScanner scanner;
    ASSERT_TRUE(scanner.Init());
    ASSERT_EQ(scanner.Open("test:0"), ScanStatus::kOk);
    ApplyScanSettings(scanner, {{"int", "7"},
                                {"no-such-option", "1"},
                                {"read-limit-size", "300"},
                                {"string-constraint-string-list", "Second entry"},
                                {"mode", "Sepia"},
                                {"bool-soft-select-soft-detect-auto", "", true},
                                {"enable-test-options", "yes"},
                                {"read-limit", "yes"},
                                {"resolution", "40"}});
    std::vector<std::pair<std::string, std::string>> values;
    for (const SScanOption& option : scanner.GetOptions())
        for (const char* name : {"int", "read-limit-size", "string-constraint-string-list", "mode",
                                 "enable-test-options", "read-limit", "resolution"})
            if (option.name == name)
                values.emplace_back(option.name, option.value);
    EXPECT_EQ(values, (std::vector<std::pair<std::string, std::string>>{
                          {"mode", "Gray"},
                          {"resolution", "40"},
                          {"read-limit", "yes"},
                          {"read-limit-size", "300"},
                          {"enable-test-options", "yes"},
                          {"int", "7"},
                          {"string-constraint-string-list", "Second entry"}}));
}

} // namespace
