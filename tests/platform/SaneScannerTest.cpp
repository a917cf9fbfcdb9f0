// Scanners through SANE, with SANE's test backend enabled in a folder of the
// test's own: the devices, the options, and scans that give the bytes
// scanimage gives; failures and cancels hand on no image.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/SaneScanner.h"
#include "tests/common/SaneTestDevice.h"

namespace
{

// Drives CSaneScanner against SANE's test backend and uses the scanimage program, run on the same
// device with the same settings, as the reference for option lists and image bytes. The fixture
// opens test:0 anew for each of its tests; a test then sets options, scans or lists, and checks
// what comes back. Options stay set on the open device, so within one test later steps build on
// earlier ones. The tests outside the fixture look at the pthread_setcanceltype hook in a compiled
// object and in scanimage's symbol bindings, and at opening a device that does not exist.
class SaneScanner : public ::testing::Test
{
protected:
    // A fatal failure here makes GoogleTest skip the test body, so the tests can count on an open
    // device.
    void SetUp() override
    {
        ASSERT_TRUE(scanner.Init());
        ASSERT_EQ(scanner.Open("test:0"), ScanStatus::kOk);
    }

    // Sets the options given as scanimage takes them.
    void Set(const std::vector<std::pair<std::string, std::string>>& options)
    {
        // Applied in the order given, which matters where one option makes another active, as
        // read-limit does for read-limit-size. The assertion leaves only this helper: the test is
        // marked as failed, but its body goes on after the call.
        for (const auto& [name, value] : options)
            ASSERT_EQ(scanner.SetOption(name, value), ScanStatus::kOk) << name << "=" << value;
    }

    // Declared before the scanner so that it is built first and destroyed last; the scanner must
    // not outlive the configuration it runs under.
    pmtest::SaneTestConfig config;
    CSaneScanner scanner;
};

TEST_F(SaneScanner, ListsTheTestDevicesAndEveryOptionAsScanimageDoes)
{
    const std::vector<SScannerDevice> devices = scanner.ListDevices();
    ASSERT_EQ(devices.size(), 2u);
    EXPECT_EQ(devices[0].name, "test:0");
    EXPECT_EQ(devices[1].name, "test:1");
    // Both states are compared because the switch changes which options are active. scanimage
    // opens the device in a process of its own and does not see what Set did here, so the same
    // setting goes on its command line.
    for (const bool testOptions : {false, true}) {
        SCOPED_TRACE(testOptions ? "with the test options" : "without the test options");
        Set({{"enable-test-options", testOptions ? "yes" : "no"}});
        std::vector<pmtest::ScanimageOption> want;
        ASSERT_TRUE(pmtest::ListWithScanimage(
            "test:0", std::string("--enable-test-options=") + (testOptions ? "yes" : "no"), want));
        const std::vector<SScanOption> options = scanner.GetOptions();
        // Fatal, since the loop indexes options by the size of scanimage's list.
        ASSERT_EQ(options.size(), want.size());
        for (size_t i = 0; i < want.size(); ++i) {
            const SScanOption& o = options[i];
            SCOPED_TRACE(want[i].name);
            EXPECT_EQ(o.type == ScanOptionType::kGroup, want[i].group);
            // For a group heading the reference entry holds the title, so it is compared with the
            // title instead of the option's name.
            EXPECT_EQ(want[i].group ? o.title : o.name, want[i].name);
            if (!want[i].group) {
                EXPECT_EQ(o.active, !want[i].inactive);
                // scanimage shows the value of an active option that can be read.
                if (o.active && o.readable && o.count == 1 && !want[i].value.empty())
                {
                    // Arrays, and options for which scanimage gave no value, are left out of this
                    // comparison.
                    EXPECT_EQ(o.value, want[i].value);
                }
            }
        }
    }
}

TEST_F(SaneScanner, DescribesEachKindOfOption)
{
    // Each option in the table is expected to be active further down, so the test options are
    // switched on first.
    Set({{"enable-test-options", "yes"}});
    using T = ScanOptionType;
    using C = ScanConstraint;
    struct Case
    {
        const char* name;
        ScanOptionType type;
        ScanUnit unit;
        ScanConstraint constraint;
        std::vector<std::string> choices;
        // All three are 0 for an option that has no range.
        double minimum, maximum, step;
        bool array, settable, readable, automatic;
    };
    const Case cases[] = {
        {"mode", T::kString, ScanUnit::kNone, C::kStringList, {"Gray", "Color"}, 0, 0, 0, false, true, true, false},
        {"depth", T::kInt, ScanUnit::kNone, C::kWordList, {"1", "8", "16"}, 0, 0, 0, false, true, true, false},
        {"resolution", T::kFixed, ScanUnit::kDpi, C::kRange, {}, 1, 1200, 1, false, true, true, false},
        {"hand-scanner", T::kBool, ScanUnit::kNone, C::kNone, {}, 0, 0, 0, false, true, true, false},
        {"int-constraint-range", T::kInt, ScanUnit::kPixel, C::kRange, {}, 4, 192, 2, false, true, true, false},
        {"int-constraint-word-list", T::kInt, ScanUnit::kBit, C::kWordList,
         {"-42", "-8", "0", "17", "42", "256", "65536", "16777216", "1073741824"}, 0, 0, 0, false, true, true, false},
        {"int-constraint-array", T::kInt, ScanUnit::kMm, C::kNone, {}, 0, 0, 0, true, true, true, false},
        {"fixed-constraint-range", T::kFixed, ScanUnit::kMicrosecond, C::kRange, {}, -42.17, 32768, 2, false, true,
         true, false},
        {"fixed-constraint-word-list", T::kFixed, ScanUnit::kNone, C::kWordList, {"-32.7", "12.1", "42", "129.5"}, 0,
         0, 0, false, true, true, false},
        {"string", T::kString, ScanUnit::kNone, C::kNone, {}, 0, 0, 0, false, true, true, false},
        {"button", T::kButton, ScanUnit::kNone, C::kNone, {}, 0, 0, 0, false, true, true, false},
        {"bool-hard-select-soft-detect", T::kBool, ScanUnit::kNone, C::kNone, {}, 0, 0, 0, false, false, true, false},
        {"bool-hard-select", T::kBool, ScanUnit::kNone, C::kNone, {}, 0, 0, 0, false, false, false, false},
        {"bool-soft-detect", T::kBool, ScanUnit::kNone, C::kNone, {}, 0, 0, 0, false, false, true, false},
        {"bool-soft-select-soft-detect-auto", T::kBool, ScanUnit::kNone, C::kNone, {}, 0, 0, 0, false, true, true,
         true},
    };
    const std::vector<SScanOption> options = scanner.GetOptions();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Looked up by name, so the table need not follow the backend's order.
        auto it = std::find_if(options.begin(), options.end(), [&](const SScanOption& o) { return o.name == c.name; });
        ASSERT_NE(it, options.end());
        EXPECT_EQ(it->type, c.type);
        EXPECT_EQ(it->unit, c.unit);
        EXPECT_EQ(it->constraint, c.constraint);
        EXPECT_EQ(it->choices, c.choices);
        // SANE's fixed-point numbers have 16 fractional bits, so most decimal fractions are not
        // exact: -42.17 is 2763653.12 steps of 1/65536 below zero and is stored as a whole number
        // of steps. The tolerance takes up that difference.
        EXPECT_NEAR(it->minimum, c.minimum, 0.001);
        EXPECT_NEAR(it->maximum, c.maximum, 0.001);
        EXPECT_NEAR(it->step, c.step, 0.001);
        EXPECT_EQ(it->count > 1, c.array);
        EXPECT_EQ(it->settable, c.settable);
        EXPECT_EQ(it->readable, c.readable);
        EXPECT_EQ(it->automatic, c.automatic);
        EXPECT_TRUE(it->active);
        EXPECT_FALSE(it->title.empty());
    }
}

TEST_F(SaneScanner, SettingAnOptionSaysWhatElseChanged)
{
    struct Case
    {
        const char* name;
        const char* value;
        ScanStatus status;
        unsigned info;   // flags that must be set
        const char* now; // the value read back afterwards (nullptr: not checked)
    };
    // The rows run in order on one open device and depend on each other. The refused "Sepia" must
    // leave the "Color" of the second row, and the refused resolutions must leave the 50 of the
    // third. The parameter check at the end of the test relies on both values too.
    const Case cases[] = {
        {"enable-test-options", "yes", ScanStatus::kOk, kScanInfoReloadOptions, "yes"},
        {"mode", "Color", ScanStatus::kOk, kScanInfoReloadOptions | kScanInfoReloadParams, "Color"},
        {"resolution", "50", ScanStatus::kOk, kScanInfoReloadParams, "50"},
        {"int-inexact", "10", ScanStatus::kOk, kScanInfoInexact, nullptr},
        {"fixed-constraint-word-list", "12.1", ScanStatus::kOk, 0, "12.1"},
        {"int-constraint-word-list", "256", ScanStatus::kOk, 0, "256"},
        {"fixed-constraint-range", "-40.5", ScanStatus::kOk, 0, nullptr},
        {"string-constraint-string-list", "Second entry", ScanStatus::kOk, 0, "Second entry"},
        {"string", "some words", ScanStatus::kOk, 0, "some words"},
        {"mode", "Sepia", ScanStatus::kUnsupported, 0, "Color"},
        {"no-such-option", "1", ScanStatus::kUnsupported, 0, nullptr},
        {"resolution", "1,5", ScanStatus::kUnsupported, 0, "50"},
        {"resolution", "fifty", ScanStatus::kUnsupported, 0, "50"},
        {"bool-soft-detect", "yes", ScanStatus::kUnsupported, 0, nullptr},
        // Inactive until read-limit is on.
        {"read-limit-size", "100", ScanStatus::kUnsupported, 0, nullptr},
        {"button", "yes", ScanStatus::kUnsupported, 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + "=" + c.value);
        // Reset for each row, so that flags from an earlier option cannot satisfy this one.
        unsigned info = 0;
        EXPECT_EQ(scanner.SetOption(c.name, c.value, &info), c.status);
        // Checks only that the listed flags are present; further flags are allowed, and a row with
        // 0 demands nothing.
        EXPECT_EQ(info & c.info, c.info);
        if (c.now) {
            // The list is fetched again after the call, so the value comes from the scanner's
            // state after the setting and not from an older copy.
            const std::vector<SScanOption> options = scanner.GetOptions();
            auto it = std::find_if(options.begin(), options.end(), [&](const SScanOption& o) { return o.name == c.name; });
            ASSERT_NE(it, options.end());
            EXPECT_EQ(it->value, c.now);
        }
    }
    // An array takes one value for all its elements, or one for each.
    const auto valueOf = [&](const std::string& name) {
        // Returns a copy, because the list it searches is a temporary that ends with the loop. An
        // unknown name gives a default-constructed option.
        for (const SScanOption& o : scanner.GetOptions())
            if (o.name == name)
                return o;
        return SScanOption{};
    };
    const SScanOption array = valueOf("int-constraint-array");
    // With a single element, one value for all and one value for each would be the same case.
    ASSERT_GT(array.count, 1);
    ASSERT_EQ(scanner.SetOption(array.name, "7"), ScanStatus::kOk);
    std::string sevens = "7";
    for (int32_t i = 1; i < array.count; ++i)
        sevens += ",7";
    EXPECT_EQ(valueOf(array.name).value, sevens);
    std::string counted;
    // Different numbers for each element, "0,1,2" for a count of 3, show elements that were
    // swapped or repeated, which the equal sevens would hide.
    for (int32_t i = 0; i < array.count; ++i)
        counted += (i ? "," : "") + std::to_string(i);
    ASSERT_EQ(scanner.SetOption(array.name, counted), ScanStatus::kOk);
    EXPECT_EQ(valueOf(array.name).value, counted);
    // Two values are neither one for all nor one for each, provided the array does not have
    // exactly two elements.
    EXPECT_EQ(scanner.SetOption(array.name, "1,2"), ScanStatus::kUnsupported);
    // Automatic values and buttons.
    EXPECT_EQ(scanner.SetOptionAuto("bool-soft-select-soft-detect-auto"), ScanStatus::kOk);
    // The option exists but is not one that can be set automatically, so the refusal is about its
    // kind and not its name.
    EXPECT_EQ(scanner.SetOptionAuto("mode"), ScanStatus::kUnsupported);
    EXPECT_EQ(scanner.PressButton("button"), ScanStatus::kOk);
    EXPECT_EQ(scanner.PressButton("mode"), ScanStatus::kUnsupported);
    // The parameters follow the options.
    SScanFormat format;
    ASSERT_TRUE(scanner.GetParameters(format));
    EXPECT_EQ(format.kind, SScanImage::kColor);
    // The width in pixels at the resolution of 50 left by the table; at 25 the same device gives
    // 78, as another test here expects.
    EXPECT_EQ(format.width, 157);
}

// The backend reads the device on a thread that sane_cancel stops; a scan
// ended at any point (refused at once, cancelled while it reads, read to the
// end) must leave the program able to go on. Run many times, since a thread
// stopped inside the heap's lock left every later allocation waiting.
TEST_F(SaneScanner, ScansEndedAtAnyPointNeverHang)
{
    // A low resolution keeps each scan small, as the loop makes 450 of them.
    Set({{"resolution", "25"}});
    for (int i = 0; i < 150; ++i) {
        SCOPED_TRACE(i);
        SScanImage image;
        ASSERT_EQ(scanner.Scan(image, [](const SScanFormat&) { return false; }), ScanStatus::kRefused);
        // The empty second argument means no format check, so the scan starts and ends when
        // progress is first asked.
        ASSERT_EQ(scanner.Scan(image, {}, [](int32_t) { return false; }), ScanStatus::kCancelled);
        ASSERT_EQ(scanner.Scan(image), ScanStatus::kOk);
        // A whole image straight after a refused and a cancelled scan shows that neither left the
        // device in a half-finished state.
        ASSERT_EQ(image.data.size(), size_t(image.bytesPerLine) * size_t(image.height));
    }
}

TEST_F(SaneScanner, LineArtGreyAndColourGiveScanimagesBytes)
{
    struct Case
    {
        const char* mode;
        const char* depth;
        char pnmKind;
    };
    // The last column is the digit of the PNM header: P4 is packed bits, P5 grey and P6 colour.
    // Grey with 16 bits is P5 as well, with two bytes for each sample.
    const Case cases[] = {{"Gray", "1", '4'}, {"Gray", "8", '5'}, {"Color", "8", '6'}, {"Gray", "16", '5'}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + " " + c.depth);
        // These settings must match the command line given to scanimage below, or the two images
        // differ for reasons that have nothing to do with the scanner class.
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
            // The PNM bytes 0x12 0x34 make 0x1234, which must equal the two scan bytes read as a
            // native number. The copy through memcpy avoids reading a uint16_t through a byte
            // pointer.
            for (size_t i = 0; i + 1 < image.data.size(); i += 2) {
                uint16_t v;
                std::memcpy(&v, &image.data[i], 2);
                ASSERT_EQ(v, uint16_t(pnm.data[i] << 8 | pnm.data[i + 1])) << i;
            }
        } else {
            // With 1 or 8 bits there is no byte order to allow for. Line art must also agree in
            // how eight pixels are packed into a byte and how rows are padded.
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
        // Filled beforehand, so that the checks below show the scan clearing the caller's image
        // and not just leaving an empty one alone.
        image.width = 5;
        image.data.assign(10, 1);
        EXPECT_EQ(scanner.Scan(image), c.status);
        EXPECT_EQ(image.width, 0);
        EXPECT_TRUE(image.data.empty());
        EXPECT_FALSE(scanner.LastFailureText().empty());
    }
    // The device scans again afterwards.
    Set({{"read-return-value", "Default"}});
    // The simulated error stays set on the device, so without the return to "Default" this scan
    // would fail like the last row.
    SScanImage image;
    EXPECT_EQ(scanner.Scan(image), ScanStatus::kOk);
    EXPECT_FALSE(image.data.empty());
}

TEST_F(SaneScanner, RefusedFormatsAndCancelledProgressTransferNothing)
{
    Set({{"resolution", "25"}});
    SScanImage image;
    SScanFormat seen;
    // The callback gets the format before any image data is handed on, and its false ends the
    // scan.
    EXPECT_EQ(scanner.Scan(image, [&](const SScanFormat& f) { seen = f; return false; }), ScanStatus::kRefused);
    EXPECT_EQ(seen.width, 78);
    EXPECT_EQ(seen.height, 98);
    EXPECT_TRUE(image.data.empty());
    // Small reads, so that the progress is asked between them.
    Set({{"read-limit", "yes"}, {"read-limit-size", "200"}});
    int calls = 0;
    // The first call gives 1 < 2 and goes on, the second gives 2 < 2 and cancels. A count of
    // exactly 2 afterwards shows that progress is not asked again once it has said no.
    EXPECT_EQ(scanner.Scan(image, {}, [&](int32_t) { return ++calls < 2; }), ScanStatus::kCancelled);
    EXPECT_EQ(calls, 2);
    EXPECT_TRUE(image.data.empty());
    // A hand scanner does not know the height; the rows read make it.
    Set({{"hand-scanner", "yes"}});
    EXPECT_EQ(scanner.Scan(image), ScanStatus::kOk);
    EXPECT_GT(image.height, 0);
    // Computed in 64 bits, so the product cannot overflow an int and both sides have the same
    // signedness.
    EXPECT_EQ(int64_t(image.data.size()), int64_t(image.bytesPerLine) * image.height);
}

// The backend stops its reader thread with asynchronous cancellation, which
// this program's hook makes deferred: the program exports the hook and the
// backend's thread calls it.
TEST_F(SaneScanner, TheBackendsThreadCallsThisProgramsCancellationHook)
{
    // Looks at the running test program itself; an empty line means the symbol was not found.
    EXPECT_NE(pmtest::DefinedSymbolLine(std::filesystem::read_symlink("/proc/self/exe"), "pthread_setcanceltype", true), "");
    Set({{"resolution", "25"}});
    for (const bool cancel : {false, true}) {
        SCOPED_TRACE(cancel ? "cancelled" : "read to the end");
        // The counter belongs to the class and not to this scanner, so earlier scans may have
        // raised it already. Only its growth over this one scan counts.
        const uint64_t before = CSaneScanner::DeferredCancelRequests();
        SScanImage image;
        EXPECT_EQ(scanner.Scan(image, {}, [&](int32_t) { return !cancel; }),
                  cancel ? ScanStatus::kCancelled : ScanStatus::kOk);
        EXPECT_GT(CSaneScanner::DeferredCancelRequests(), before);
    }
}

// Compiled in a build that hides symbols by default, the hook is still a
// global symbol of default visibility, which the linker can export.
TEST(SaneCancelHook, KeepsDefaultVisibilityWhenTheBuildHidesSymbols)
{
    const std::string source = std::string(PM_SOURCE_DIR);
    // The process id keeps test programs running at the same time from writing to the same object.
    const std::string object =
        (std::filesystem::temp_directory_path() / ("pm-cancel-hook-" + std::to_string(::getpid()) + ".o")).string();
    std::string out;
    // Compiles the hook's source alone with -fvisibility=hidden, so the symbol is visible only if
    // the source itself says so. The compiler's messages are captured to be shown when the command
    // fails.
    ASSERT_EQ(pmtest::RunCommand("c++ -std=c++20 -fvisibility=hidden -I'" + source + "' -c '" + source +
                                     "/platform/SaneCancelHook.cpp' -o '" + object + "' 2>&1",
                                 &out),
              0)
        << out;
    // Not fatal, so the object is removed even when the symbol is missing.
    EXPECT_NE(pmtest::DefinedSymbolLine(object, "pthread_setcanceltype", false), "");
    std::filesystem::remove(object);
}

// The scanimage the tests compare with gets the same hook, preloaded: the
// test backend's references go to it, and its scans still end.
TEST(SaneCancelHook, TheTestsScanimageTakesTheHook)
{
    // Has to live until scanimage has run, as that process needs the test backend's configuration
    // too.
    pmtest::SaneTestConfig config;
    EXPECT_NE(pmtest::DefinedSymbolLine(::pm_test::SaneCancelPreload(), "pthread_setcanceltype", true), "");
    std::string record;
    // LD_DEBUG=bindings makes the dynamic loader report on stderr which library each symbol is
    // bound to. The order of the redirections matters: stderr goes to the captured output first,
    // then stdout with the image is dropped. The other way round, both would be lost.
    ASSERT_EQ(pmtest::RunCommand("LD_DEBUG=bindings " +
                                     pmtest::ScanimageCommand("-d test:0 --format=pnm --resolution 25 2>&1 >/dev/null"),
                                 &record),
              0)
        << record;
    const std::vector<std::string> targets =
        pmtest::BindingTargets(record, "libsane-test.so.1", "pthread_setcanceltype");
    // Without this check an empty list would pass the loop below without comparing anything.
    ASSERT_FALSE(targets.empty()) << "the test backend was not loaded";
    for (const std::string& target : targets)
        EXPECT_EQ(target, ::pm_test::SaneCancelPreload());
}

TEST(SaneScannerDevices, AMissingDeviceIsNoSource)
{
    // Not a fixture test, because the fixture would open test:0 first and the scanner would then
    // have a device.
    pmtest::SaneTestConfig config;
    CSaneScanner scanner;
    ASSERT_TRUE(scanner.Init());
    // Init has succeeded, so the failure comes from the device name. Which error status it gives
    // is left open.
    EXPECT_NE(scanner.Open("nosuchbackend:0"), ScanStatus::kOk);
    EXPECT_FALSE(scanner.IsOpen());
    SScanImage image;
    // Scanning without an open device must report that as a status of its own, so a caller can
    // tell it from a failed scan.
    EXPECT_EQ(scanner.Scan(image), ScanStatus::kNoDevice);
}

} // namespace
