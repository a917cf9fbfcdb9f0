// Scanners through SANE, with SANE's test backend enabled in a folder of the
// test's own: the devices, the options, and scans that give the bytes
// scanimage gives; failures and cancels hand on no image.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/SaneScanner.h"
#include "tests/common/SaneTestDevice.h"

namespace
{

class SaneScanner : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(scanner.Init());
        ASSERT_EQ(scanner.Open("test:0"), ScanStatus::kOk);
    }

    // Sets the options given as scanimage takes them.
    void Set(const std::vector<std::pair<std::string, std::string>>& options)
    {
        for (const auto& [name, value] : options)
            ASSERT_EQ(scanner.SetOption(name, value), ScanStatus::kOk) << name << "=" << value;
    }

    pmtest::SaneTestConfig config;
    CSaneScanner scanner;
};

TEST_F(SaneScanner, ListsTheTestDevicesAndItsOptions)
{
    const std::vector<SScannerDevice> devices = scanner.ListDevices();
    ASSERT_EQ(devices.size(), 2u);
    EXPECT_EQ(devices[0].name, "test:0");
    EXPECT_EQ(devices[1].name, "test:1");
    const std::vector<SScanOption> options = scanner.GetOptions();
    ASSERT_EQ(options.size(), 3u);
    EXPECT_EQ(options[0].name, "mode");
    EXPECT_EQ(options[0].choices, (std::vector<std::string>{"Gray", "Color"}));
    EXPECT_EQ(options[1].name, "depth");
    EXPECT_EQ(options[2].name, "resolution");
    EXPECT_GT(options[2].maximum, options[2].minimum);
    EXPECT_EQ(scanner.SetOption("mode", "Sepia"), ScanStatus::kUnsupported);
    EXPECT_EQ(scanner.SetOption("no-such-option", "1"), ScanStatus::kUnsupported);
    EXPECT_EQ(scanner.SetOption("resolution", "1,5"), ScanStatus::kUnsupported);
}

TEST_F(SaneScanner, LineArtGreyAndColourGiveScanimagesBytes)
{
    struct Case
    {
        const char* mode;
        const char* depth;
        char pnmKind;
    };
    const Case cases[] = {{"Gray", "1", '4'}, {"Gray", "8", '5'}, {"Color", "8", '6'}, {"Gray", "16", '5'}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + " " + c.depth);
        Set({{"mode", c.mode}, {"depth", c.depth}, {"resolution", "25"}, {"test-picture", "Color pattern"}});
        SScanImage image;
        ASSERT_EQ(scanner.Scan(image), ScanStatus::kOk);
        pmtest::Pnm pnm;
        ASSERT_TRUE(pmtest::ScanWithScanimage("test:0",
                                              std::string("--mode ") + c.mode + " --depth " + c.depth +
                                                  " --resolution 25 --test-picture 'Color pattern'",
                                              pnm));
        ASSERT_EQ(pnm.kind, c.pnmKind);
        EXPECT_EQ(image.width, pnm.width);
        EXPECT_EQ(image.height, pnm.height);
        EXPECT_EQ(image.kind, c.pnmKind == '6' ? SScanImage::kColor : SScanImage::kGray);
        EXPECT_EQ(image.depth, std::stoi(c.depth));
        if (image.depth == 16) {
            // PNM keeps 16-bit samples big-endian, the scan in the machine's order.
            ASSERT_EQ(image.data.size(), pnm.data.size());
            for (size_t i = 0; i + 1 < image.data.size(); i += 2) {
                uint16_t v;
                std::memcpy(&v, &image.data[i], 2);
                ASSERT_EQ(v, uint16_t(pnm.data[i] << 8 | pnm.data[i + 1])) << i;
            }
        } else {
            EXPECT_EQ(image.data, pnm.data);
        }
        EXPECT_GT(std::count(image.data.begin(), image.data.end(), image.data[0]), 0);
    }
}

TEST_F(SaneScanner, FailuresAndCancelsHandOnNoImage)
{
    struct Case
    {
        const char* value;
        ScanStatus status;
    };
    const Case cases[] = {{"SANE_STATUS_IO_ERROR", ScanStatus::kFailed},
                          {"SANE_STATUS_JAMMED", ScanStatus::kFailed},
                          {"SANE_STATUS_CANCELLED", ScanStatus::kCancelled},
                          {"SANE_STATUS_NO_MEM", ScanStatus::kNoMemory}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        Set({{"resolution", "25"}, {"read-return-value", c.value}});
        SScanImage image;
        image.width = 5;
        image.data.assign(10, 1);
        EXPECT_EQ(scanner.Scan(image), c.status);
        EXPECT_EQ(image.width, 0);
        EXPECT_TRUE(image.data.empty());
        EXPECT_FALSE(scanner.LastFailureText().empty());
    }
    // The device scans again afterwards.
    Set({{"read-return-value", "Default"}});
    SScanImage image;
    EXPECT_EQ(scanner.Scan(image), ScanStatus::kOk);
    EXPECT_FALSE(image.data.empty());
}

TEST_F(SaneScanner, RefusedFormatsAndCancelledProgressTransferNothing)
{
    Set({{"resolution", "25"}});
    SScanImage image;
    SScanFormat seen;
    EXPECT_EQ(scanner.Scan(image, [&](const SScanFormat& f) { seen = f; return false; }), ScanStatus::kRefused);
    EXPECT_EQ(seen.width, 78);
    EXPECT_EQ(seen.height, 98);
    EXPECT_TRUE(image.data.empty());
    // Small reads, so that the progress is asked between them.
    Set({{"read-limit", "yes"}, {"read-limit-size", "200"}});
    int calls = 0;
    EXPECT_EQ(scanner.Scan(image, {}, [&](int32_t) { return ++calls < 2; }), ScanStatus::kCancelled);
    EXPECT_EQ(calls, 2);
    EXPECT_TRUE(image.data.empty());
    // A hand scanner does not know the height; the rows read make it.
    Set({{"hand-scanner", "yes"}});
    EXPECT_EQ(scanner.Scan(image), ScanStatus::kOk);
    EXPECT_GT(image.height, 0);
    EXPECT_EQ(int64_t(image.data.size()), int64_t(image.bytesPerLine) * image.height);
}

TEST(SaneScannerDevices, AMissingDeviceIsNoSource)
{
    pmtest::SaneTestConfig config;
    CSaneScanner scanner;
    ASSERT_TRUE(scanner.Init());
    EXPECT_NE(scanner.Open("nosuchbackend:0"), ScanStatus::kOk);
    EXPECT_FALSE(scanner.IsOpen());
    SScanImage image;
    EXPECT_EQ(scanner.Scan(image), ScanStatus::kNoDevice);
}

} // namespace
