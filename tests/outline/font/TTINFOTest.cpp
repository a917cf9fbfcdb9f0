// TrueType information, its records and streams, font information, sfnt
// dates against fontTools' timeTools and 16.16 values against fixedTools.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <sstream>

#include "outline/engine/BYTESTREAM.h"
#include "outline/font/FONTINFO.h"
#include "outline/font/TTINFO.h"
#include "sfnt/headTABLE.h"
#include "tests/common/CataloguesTestUtil.h"

namespace
{

// Runs a script and returns what it printed. env goes in front of the command as a shell
// assignment, such as TZ=UTC. A failing script gives an empty string, which is why callers assert
// that the output is not empty before they parse it.
std::string RunPython(const std::string& env, const std::string& script)
{
    const auto dir = cattest::ScratchDir("ttinfo_py");
    cattest::WriteFile(dir / "s.py", script);
    const std::string cmd = env + " /usr/bin/python3 " + (dir / "s.py").string() + " > " + (dir / "out.txt").string();
    const int rc = std::system(cmd.c_str());
    std::ifstream in(dir / "out.txt");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::filesystem::remove_all(dir);
    return rc == 0 ? text : std::string();
}

// Restores the process time zone.
struct TimeZone
{
    std::string old;
    // Tells an unset TZ from one set to an empty string, since old is empty in both cases and the
    // destructor must restore the right one.
    bool had;
    explicit TimeZone(const char* tz)
    {
        const char* o = std::getenv("TZ");
        had = o != nullptr;
        old = o ? o : "";
        setenv("TZ", tz, 1);
        // The C library keeps its own copy of the zone, so a changed variable has to be announced
        // here and again after restoring.
        tzset();
    }
    ~TimeZone()
    {
        if (had)
            setenv("TZ", old.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
};

} // namespace

TEST(SfntDates, EqualTimeToolsInEveryZone)
{
    // The instants include both ends of the signed 32-bit range's positive half, a leap day and a
    // date beyond that range. The last is one second after the sfnt epoch of 1904, so its sfnt
    // time is 1; time 0 converts to 0 instead and is checked separately at the end.
    const int64_t instants[] = {0, 1, 86399, 951782400 /* 2000-02-29 */, 1700000000, 2147483647,
                                4102444800 /* 2100-01-01 */, -2082844800 + 1};
    for (const char* tz : {"UTC", "America/New_York", "Asia/Tokyo"}) {
        TimeZone zone(tz);
        std::ostringstream script;
        script << "from fontTools.misc import timeTools\n";
        for (int64_t t : instants)
            script << "print(timeTools.timestampSinceEpoch(" << t << "))\n";
        const std::string out = RunPython(std::string("TZ=") + tz, script.str());
        ASSERT_FALSE(out.empty()) << "python3-fonttools is needed";
        std::istringstream lines(out);
        for (int64_t t : instants) {
            int64_t expected = 0;
            lines >> expected;
            // Pins the clock that both MacTimeFromClock and a new TTINFO read, so info has to be
            // constructed after this call. The reset after the loop releases the clock for other
            // tests.
            SfntClock::Set(t);
            EXPECT_EQ(MacTimeFromClock(), expected) << tz << " " << t;
            EXPECT_EQ(ClockFromMacTime(expected), t) << tz;
            TTINFO info;
            EXPECT_EQ(info.created, expected) << tz;
        }
        SfntClock::Set(std::nullopt);
    }
    EXPECT_EQ(ClockFromMacTime(0), 0);
}

TEST(FixedFromDouble, EqualsFixedToolsOverASweep)
{
    // The sweep reaches about 32764 on both sides, just inside the 16.16 range. repr prints enough
    // digits for the same double to be read back, so both sides round the same value.
    const std::string out = RunPython("", R"py(
from fontTools.misc.fixedTools import floatToFixed
for i in range(-40000, 40001):
    x = i * 0.8191
    print(repr(x), floatToFixed(x, 16))
)py");
    ASSERT_FALSE(out.empty()) << "python3-fonttools is needed";
    std::istringstream lines(out);
    double x;
    int64_t expected;
    int32_t n = 0;
    while (lines >> x >> expected) {
        ASSERT_EQ(FixedFromDouble(x), expected) << x;
        ++n;
    }
    // Reading stops at the first line that does not parse, so the count proves that the whole
    // sweep was compared: 2 * 40000 + 1 values.
    EXPECT_EQ(n, 80001);
    EXPECT_EQ(FixedFromDouble(1.5), 0x18000);
    EXPECT_EQ(FixedFromDouble(2.0), 0x20000);
    EXPECT_EQ(FixedFromDouble(-1.5), -0x18000);
    // Values beyond the 16.16 range are clamped to its ends and do not wrap.
    EXPECT_EQ(FixedFromDouble(1e9), INT32_MAX);
    EXPECT_EQ(FixedFromDouble(-1e9), INT32_MIN);
}

TEST(TTINFO, NearestDistanceAndAbsShort)
{
    EXPECT_EQ(NearestDistance(nullptr, 0, 5), 65536);
    const int32_t values[] = {-100, 40, 90, INT32_MIN};
    // The distances from 60 are 160, 20 and 30, so 20 is the least.
    EXPECT_EQ(NearestDistance(values, 3, 60), 20);
    EXPECT_EQ(NearestDistance(values, 3, -200), 100);
    EXPECT_EQ(NearestDistance(values + 3, 1, INT32_MAX), INT32_MAX); // no overflow
    EXPECT_EQ(AbsShort(-5), 5);
    // The result needs a type wider than 16 bits, as 32768 does not fit in an int16_t.
    EXPECT_EQ(AbsShort(INT16_MIN), 32768);
}

TEST(TTINFO, StemsZonesAndDefaults)
{
    const STEM stem(100, 2048);
    // Each threshold is the first whole pixel size at which the stem reaches 1.5, 2.5 and so on up
    // to 5.5 pixels: 1.5 * 2048 / 100 = 30.72 gives 31, and 51.2 gives 52. A width of zero gives
    // all zeros.
    EXPECT_EQ(stem.thresholds, (std::array<int16_t, 5>{31, 52, 72, 93, 113}));
    EXPECT_EQ(STEM(0, 2048).thresholds, (std::array<int16_t, 5>{}));
    STEM kept(100, 2048);
    // SetWidth fills only thresholds that are zero. The first keeps 31 from width 100, while the
    // cleared one is computed anew: 2.5 * 2048 / 200 = 25.6 gives 26.
    kept.thresholds[1] = 0;
    kept.SetWidth(200, 2048);
    EXPECT_EQ(kept.thresholds[0], 31);
    EXPECT_EQ(kept.thresholds[1], 26);
    // Both zones cover 100 to 120, one given from the bottom with a positive width and the other
    // from the top with a negative one.
    ZONE a, b;
    a.position = 100;
    a.width = 20;
    b.position = 120;
    b.width = -20;
    EXPECT_TRUE(a.SameSpan(b));

    TTINFO info;
    info.SetDefaults(1000);
    EXPECT_EQ(info.os2[0], 700);
    EXPECT_EQ(info.os2[1], 650);
    EXPECT_EQ(info.os2[3], 140);
    EXPECT_EQ(info.os2[7], 477);
    EXPECT_EQ(info.os2[8], 50);
    EXPECT_EQ(info.os2[9], 250);
    EXPECT_EQ(info.typoAscender, 750);
    EXPECT_EQ(info.typoDescender, -250);
    EXPECT_EQ(info.ascender, 750);
    EXPECT_EQ(info.descender, -250);
    EXPECT_EQ(info.smallVertical, 9);
    EXPECT_EQ(info.pixelSizes.size(), 23u);
    info.SetDefaults(2048);
    EXPECT_EQ(info.os2[0], 1433);
    EXPECT_EQ(info.smallVertical, 18);
    info.SetDefaults(1000);
    // Changing the units here rescales the typo values, -250 to -512, but leaves ascender at 750.
    // RescaleAndResetHinting does scale ascender: 750 * 1000 / 2048 = 366.2 gives 366.
    info.SetUnitsPerEm(2048);
    EXPECT_EQ(info.typoDescender, -512);
    EXPECT_EQ(info.ascender, 750);
    info.RescaleAndResetHinting(1000);
    EXPECT_EQ(info.ascender, 366);
}

TEST(NAMERECORD, EscapedText)
{
    NAMERECORD r;
    r.SetTextFromBytes("a\\\\b\\00E9");
    EXPECT_EQ(r.text, (std::vector<uint16_t>{'a', '\\', 'b', 0xE9}));
    char buf[64];
    // The backslash is written as \005C, so the length is 1 + 5 + 1 + 5 = 12. A buffer too small
    // for the whole text receives an empty string and not a part of it.
    EXPECT_EQ(r.GetEscapedText(buf, sizeof buf), 12);
    EXPECT_STREQ(buf, "a\\005Cb\\00E9");
    EXPECT_EQ(r.GetEscapedText(buf, 5), 0);
    EXPECT_STREQ(buf, "");
    // A new record expects four digits after a backslash and drops this two-digit escape; with
    // platform 1 two digits are the right form, and writing keeps only the low byte, so 0x1E9
    // becomes \E9.
    r.SetTextFromBytes("x\\4A");
    EXPECT_EQ(r.text, (std::vector<uint16_t>{'x'}));
    NAMERECORD mac;
    mac.platformId = 1;
    mac.SetTextFromBytes("x\\4A");
    EXPECT_EQ(mac.text, (std::vector<uint16_t>{'x', 0x4A}));
    mac.text = {0x1E9};
    EXPECT_EQ(mac.GetEscapedText(buf, sizeof buf), 3);
    EXPECT_STREQ(buf, "\\E9");
}

TEST(TTINFO, ValueStreamRoundTripAndUnknownTag)
{
    TTINFO a;
    a.SetDefaults(1000);
    a.created = MacTimeFromClockSeconds(4102444800); // past 2040: needs the high word
    a.hintingLimits = {1, 2, 3, 4, 5, 6};
    a.os2[10] = 0x0305;
    a.panose = {2, 11, 6, 4, 2, 2, 2, 2, 2, 4};
    a.codePageRanges = {1, static_cast<int32_t>(0x80000000u)};
    a.winAscent = 900;
    a.fsType = 0x0104;
    BYTESTREAM out;
    // The small start size makes the writer outgrow its buffer, which needs growable to be set.
    out.InitAlloc(8);
    out.growable = 1;
    ASSERT_EQ(a.WriteValues(out), 1);
    BYTESTREAM in;
    // in reads directly from out's buffer, so out must stay alive until Detach.
    in.Attach(out.start, out.Tell());
    TTINFO b;
    b.SetDefaults(1000); // what the stream does not carry
    // Emptied so that the final comparison shows the sizes really came from the stream.
    b.pixelSizes.clear();
    ASSERT_EQ(b.ReadValues(in), 1);
    in.Detach();
    // Name records are not part of the value stream, so they are copied to keep them out of the
    // comparison.
    b.nameRecords = a.nameRecords;
    EXPECT_TRUE(a.Equals(b));
    EXPECT_GT(b.created, int64_t{0xFFFFFFFF});

    // A foreign tag in the middle ends reading; later values stay as they were.
    BYTESTREAM odd;
    odd.InitAlloc(16);
    odd.growable = 1;
    // Tag 62 carries the weight class, which is taken. The width class after the foreign tag 99 is
    // not reached and keeps its initial 5, yet reading still reports 1.
    odd.PutByte(62);
    odd.PutInt(700);
    odd.PutByte(99);
    odd.PutByte(63);
    odd.PutInt(9);
    BYTESTREAM oddIn;
    oddIn.Attach(odd.start, odd.Tell());
    TTINFO c;
    EXPECT_EQ(c.ReadValues(oddIn), 1);
    oddIn.Detach();
    EXPECT_EQ(c.weightClass, 700);
    EXPECT_EQ(c.widthClass, 5);
}

TEST(TTINFO, TripleCountBoundedByTheStream)
{
    BYTESTREAM s;
    s.InitAlloc(16);
    s.growable = 1;
    // The count claims a thousand million triples, but the stream holds one. Reading must fail
    // without making room for the claimed number.
    s.PutInt(1000000000);
    s.PutInt(1);
    s.PutInt(2);
    s.PutInt(3);
    BYTESTREAM in;
    in.Attach(s.start, s.Tell());
    TTINFO info;
    EXPECT_EQ(info.ReadTriples(in), 0);
    in.Detach();
    EXPECT_LE(info.triples.size(), 1u);
}

TEST(VALUESET, RoundsHalvesDown)
{
    VALUESET v;
    // Values are kept to four decimals, so 0.00005 lies half a step above zero and goes down to 0,
    // while 12.3456 survives. The name is cut from 40 to 31 characters.
    v.values = {0.25, 0.00005, -1.5, 12.3456};
    v.name = std::string(40, 'n');
    BYTESTREAM out;
    out.InitAlloc(8);
    out.growable = 1;
    v.Write(out);
    BYTESTREAM in;
    in.Attach(out.start, out.Tell());
    VALUESET r;
    EXPECT_EQ(r.Read(in), 1);
    in.Detach();
    EXPECT_DOUBLE_EQ(r.values[0], 0.25);
    EXPECT_DOUBLE_EQ(r.values[1], 0.0);
    EXPECT_DOUBLE_EQ(r.values[2], -1.5);
    EXPECT_DOUBLE_EQ(r.values[3], 12.3456);
    EXPECT_EQ(r.name, std::string(31, 'n'));
}

TEST(FONTINFO, CopyrightYearAndManufacturer)
{
    struct Case
    {
        const char* text;
        int16_t year;
        const char* maker;
    } cases[] = {
        {"Copyright (c) 1998, 2003 Acme Type Inc. All rights reserved.", 2003, "Acme Type Inc"},
        {"Copyright Nobody Ltd. reserved", 0, "Nobody Ltd"},
        {"Copyright (C) 2001 Big Corp. more", 2001, "C) Big Corp"},
        {"\xA9 1990  Foo   Bar", 1990, "Foo Bar"},
    };
    // The last of several years wins and a text without one gives 0. Runs of blanks inside the
    // maker's name become a single blank.
    for (const Case& c : cases) {
        FONTINFO info;
        info.copyright = c.text;
        info.ParseCopyright();
        EXPECT_EQ(info.copyrightYear, c.year) << c.text;
        EXPECT_EQ(info.manufacturer, c.maker) << c.text;
    }
}

TEST(FONTINFO, VocabulariesAndRecord)
{
    // Both give 0, the class WeightName calls All: case is ignored and further letters do not
    // prevent the match. An unknown weight gives -1, whereas an unknown width gives the normal
    // class 5.
    EXPECT_EQ(WeightClassFromName("Allegro"), 0);
    EXPECT_EQ(WeightClassFromName("ALL"), 0);
    EXPECT_EQ(WeightClassFromName("bold"), 700);
    EXPECT_EQ(WeightClassFromName("Wide"), -1);
    EXPECT_EQ(WeightClassAt(23), 400);
    EXPECT_STREQ(WeightName(-1), "Normal");
    EXPECT_STREQ(WeightName(0), "All");
    EXPECT_STREQ(WeightName(149), "Thin");
    EXPECT_STREQ(WeightName(850), "Heavy");
    EXPECT_EQ(WidthClassFromName("Semi-condensed"), 4);
    EXPECT_EQ(WidthClassFromName("Semi-Expanded"), 6);
    EXPECT_EQ(WidthClassFromName("Wide"), 5);
    EXPECT_EQ(KeywordIndex("kpx"), 27);
    EXPECT_EQ(KeywordIndex("nothing"), -1);

    FONTINFO a, b;
    // Underline values follow the em: -10% of 2048 is -204.8, stored as -205, and 5% is 102.4,
    // stored as 102.
    a.SetUnitsPerEm(2048);
    EXPECT_EQ(a.underlinePosition, -205);
    EXPECT_EQ(a.underlineThickness, 102);
    a.styleName = "Bold";
    b.styleName = "Regular";
    // The style name is neither copied nor compared, so the two stay equal although their names
    // differ.
    b.CopyFrom(a);
    EXPECT_EQ(b.styleName, "Regular");
    EXPECT_TRUE(a.Equals(b));
    b.panose[9] = 1;
    EXPECT_FALSE(a.Equals(b));
    a.weightClass = 700;
    a.italicAngle = -12;
    a.UpdateStyleFlags();
    // 33 is 32 for the bold weight plus 1 for the slant; back at weight 400 only the 1 remains, so
    // stale flags are cleared.
    EXPECT_EQ(a.styleFlags, 33);
    a.weightClass = 400;
    a.UpdateStyleFlags();
    EXPECT_EQ(a.styleFlags, 1);
}

TEST(FONTINFO, InfoFile)
{
    const auto dir = cattest::ScratchDir("fontinfo");
    cattest::WriteFile(dir / "f.inf", "MSMenuName (Acme Sans)\r\nWindowsCharSet 2\nisFixedPitch true\n"
                                      "VPStyle xT\nAppleFONDID 1234\nAppleName (Acme (Mac))\nNoSpace\n");
    FONTINFO info;
    info.weightClass = 700;
    info.weightName = "Bold";
    // Here 0 means success and 1 a file that cannot be read. Only the outer parentheses delimit a
    // text, so the inner pair in AppleName stays.
    EXPECT_EQ(info.ReadInfoFile(dir / "f.inf"), 0);
    EXPECT_EQ(info.menuName, "Acme Sans");
    EXPECT_EQ(info.windowsCharset, 2);
    EXPECT_EQ(info.fixedPitch, 1);
    EXPECT_EQ(info.styleFlags, 33);
    EXPECT_EQ(info.styleName, "ItalicBold");
    EXPECT_EQ(info.macFondId, 1234);
    EXPECT_EQ(info.macName, "Acme (Mac)");
    EXPECT_EQ(info.panose[0], 2);
    EXPECT_EQ(info.panose[2], 13);
    EXPECT_EQ(info.ReadInfoFile(dir / "missing.inf"), 1);
    std::filesystem::remove_all(dir);
}
