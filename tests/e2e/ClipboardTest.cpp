// Text on the clipboard between the real program and another program
// (xclip) on the same X server: the Metrics window's sample text and its
// kerning table copy exactly their text, without a terminating zero byte,
// and text that xclip offers (ending with a zero byte, as some programs
// write it) is pasted into the sample intact. Kerning pairs copied from one
// font's table paste into another font's, as do pairs that xclip offers in
// the pairs' own format; text alone is no pairs. The table and the saved
// file hold exactly the pasted pairs.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "E2EHarness.h"
#include "tests/common/PlainBdf.h"

namespace fs = std::filesystem;
using namespace e2e;

namespace
{
// A font of Latin, Cyrillic and punctuation glyphs (the euro sign among them).
const fs::path kFixture = fs::path(PM_TEST_DATA) / "formats/xfonts/unifont-subset.bdf";
constexpr auto kPatience = 45s;
constexpr int kZoom = 6;
constexpr uint32_t kInk = 0x000000;
constexpr uint32_t kSelectedRow = 0x000080;
// The MIME type of the kerning pairs' own clipboard format.
const std::string kPairsType = "application/x-pixmarque-pixmarque-class-id";

// The bytes with the control characters and those above 0x7E shown as \xNN.
std::string Shown(const std::string& bytes)
{
    std::string s;
    for (const unsigned char c : bytes)
    {
        if (c >= 0x20 && c < 0x7F)
        {
            s += char(c);
            continue;
        }
        static const char* const kHex = "0123456789ABCDEF";
        s += "\\x";
        s += kHex[c >> 4];
        s += kHex[c & 15];
    }
    return s;
}

// The fixture with one kerning pair, A V of -2 pixels, among its properties.
void WriteFontWithPair(const fs::path& to)
{
    std::ifstream in(kFixture);
    std::ostringstream out;
    std::string line;
    while (std::getline(in, line))
    {
        if (line.rfind("STARTPROPERTIES ", 0) == 0)
        {
            out << "STARTPROPERTIES " << std::stoi(line.substr(16)) + 1 << "\n";
            out << "KERNING_PAIR \"U0041 U0056 -2\"\n";
            continue;
        }
        out << line << "\n";
    }
    fs::create_directories(to.parent_path());
    std::ofstream(to, std::ios::binary) << out.str();
}

// The kerning pairs of a BDF by the codes of their glyph identifiers, in
// pixels, as a plain reading of the file gives them.
std::map<std::pair<int, int>, int> SavedPairs(const fs::path& file)
{
    auto code = [](const std::string& key) {
        return key.size() == 5 && key[0] == 'U' ? int(std::stoul(key.substr(1), nullptr, 16)) : -1;
    };
    std::map<std::pair<int, int>, int> pairs;
    for (const plainbdf::SPair& p : plainbdf::Read(file).kerning)
        pairs[{code(p.left), code(p.right)}] = p.value;
    return pairs;
}

class ClipboardProgram : public ::testing::Test
{
protected:
    void TearDown() override
    {
        if (HasFailure())
        {
            mDesktop.Record("failure");
            std::cerr << "work folder " << mDesktop.Work() << " (kept with PM_E2E_KEEP=1)\nprogram log:\n"
                      << mDesktop.ProgramLog() << "\n";
        }
        mDesktop.Stop();
    }

    // The clipboard's content of the type as xclip reads it (its default
    // type, the text, when none is given); nullopt when xclip fails.
    std::optional<std::string> ReadClipboard(const std::string& type = "") const
    {
        return mDesktop.Run("xclip -o -selection clipboard" + (type.empty() ? "" : " -t " + type));
    }
    // Waits until xclip reads the expected bytes; the last bytes read.
    std::string WaitForClipboard(const std::string& expected, const std::string& type = "") const
    {
        std::string last = "(xclip read nothing)";
        WaitUntil(
            [&] {
                const std::optional<std::string> got = ReadClipboard(type);
                if (got)
                    last = *got;
                return got && *got == expected;
            },
            kPatience, 200ms);
        return last;
    }
    // xclip offers the bytes on the clipboard as the type (xclip's default
    // text type when none is given) and keeps them there until the program
    // takes the clipboard.
    bool OfferOnClipboard(const std::string& bytes, const std::string& type = "") const
    {
        const fs::path file = mDesktop.Work() / ("offer" + std::to_string(++mOffers));
        std::ofstream(file, std::ios::binary) << bytes;
        return mDesktop
            .Run("xclip -i -selection clipboard" + (type.empty() ? "" : " -t " + type) + " '" + file.string() +
                 "' >/dev/null")
            .has_value();
    }

    bool WaitForShot(const std::function<bool(const Image&)>& condition)
    {
        return WaitUntil([&] { return condition(mDesktop.SettledScreenshot()); }, kPatience, 100ms);
    }

    // The program on the font, its Metrics window shown with "AV" typed
    // into the sample at 6x; mInk is the typed text on the screen.
    void OpenMetricsWindowWithTypedText()
    {
        mFont = mDesktop.Work() / "files" / "clipboard.bdf";
        WriteFontWithPair(mFont);
        ASSERT_TRUE(mDesktop.Start({"--no-splash", mFont.string()})) << "Xvfb or the program did not start";
        const std::string main = mDesktop.WaitForWindow("^Pixmarque").value_or("");
        ASSERT_FALSE(main.empty()) << "no main window";
        mMain = mDesktop.Geometry(main).value_or(Rect{});
        ASSERT_GT(mMain.width, 0);
        ShowMetricsWindowWithTypedText(true);
    }

    // The active font's Metrics window shown with "AV" typed into the sample
    // at 6x, A chosen in the font window first when asked.
    void ShowMetricsWindowWithTypedText(bool chooseA)
    {
        std::optional<std::pair<int, int>> corner;
        ASSERT_TRUE(WaitUntil(
            [&] {
                const Image shot = mDesktop.SettledScreenshot();
                corner.reset();
                int count = 0;
                for (int y = mMain.y; y < mMain.Bottom(); ++y)
                    for (int x = mMain.x; x < mMain.Right(); ++x)
                        if (shot.Inside(x, y) && IsChartHeading(shot.At(x, y)))
                        {
                            ++count;
                            if (!corner)
                                corner = std::make_pair(x + 10, y + 3);
                        }
                return count > 1000;
            },
            kPatience))
            << "no font window";

        // A chosen in the font window, then View > Metrics Window.
        if (chooseA)
        {
            mDesktop.Click(corner->first, corner->second);
            mDesktop.Key("A");
        }
        mDesktop.SettledScreenshot();
        mDesktop.Key("alt+v");
        ASSERT_TRUE(mDesktop.WaitForPopup(kPatience)) << "the View menu did not open";
        mDesktop.Key("m");
        mDesktop.SettledScreenshot();
        mDesktop.Key("m");
        mDesktop.SettledScreenshot();
        mDesktop.Key("Return");
        ASSERT_TRUE(mDesktop.WaitForNoPopup(kPatience)) << "the View menu stays after Return";
        mDesktop.SettledScreenshot();

        mDesktop.Key("ctrl+a");
        mDesktop.Key("Delete");
        for (int i = 0; i < 6; ++i)
            mDesktop.Key("ctrl+plus");
        const Image empty = mDesktop.SettledScreenshot();
        mDesktop.Type("AV");
        const auto zoomedInk = [](const Image& s, int x, int y) {
            for (int i = 0; i < kZoom; ++i)
                if (!s.Inside(x + i, y + i) || s.At(x + i, y) != kInk || s.At(x, y + i) != kInk)
                    return false;
            return true;
        };
        ASSERT_TRUE(WaitForShot([&](const Image& s) {
            int left = s.width, top = s.height, right = -1, bottom = -1;
            for (int y = mMain.y; y < std::min(s.height, mMain.Bottom()); ++y)
                for (int x = mMain.x; x < std::min(s.width, mMain.Right()); ++x)
                    if (zoomedInk(s, x, y) && empty.At(x, y) != kInk)
                        left = std::min(left, x), right = std::max(right, x + kZoom - 1), top = std::min(top, y),
                        bottom = std::max(bottom, y + kZoom - 1);
            mInk = Rect{left, top, right - left + 1, bottom - top + 1};
            return right > left && mInk.height > 5 * kZoom;
        })) << "the typed AV did not show at 6x";
    }

    // A right click on the sample's blank part below the text, then the key
    // that chooses an item of its menu.
    bool ContextMenuChoose(const std::string& key)
    {
        mDesktop.SettledScreenshot();
        mDesktop.Click(mInk.x + 30, mInk.Bottom() + 50, 3);
        if (!mDesktop.WaitForPopup(kPatience))
            return false;
        mDesktop.Key(key);
        return mDesktop.WaitForNoPopup(kPatience);
    }

    // A click into the table and Home: its first row selected; false when
    // no row is.
    bool TableFirstRow()
    {
        mDesktop.SettledScreenshot();
        mDesktop.Click((mInk.Right() + 150 + mMain.Right()) / 2, mInk.Bottom() + 50);
        mDesktop.SettledScreenshot();
        mDesktop.Key("Home");
        return WaitForShot([&](const Image& s) { return TableRowSelected(s); });
    }

    // The selected row of the table on the screen (the only one).
    std::optional<Rect> SelectedRow(const Image& s) const
    {
        int top = -1, bottom = -1, left = s.width, right = -1;
        for (int y = mMain.y; y < std::min(s.height, mMain.Bottom()); ++y)
        {
            int count = 0;
            for (int x = mInk.Right() + 150; x < std::min(s.width, mMain.Right()); ++x)
                if (s.At(x, y) == kSelectedRow)
                    ++count, left = std::min(left, x), right = std::max(right, x);
            if (count > 60)
                top = top < 0 ? y : top, bottom = y;
        }
        if (top < 0)
            return std::nullopt;
        return Rect{left, top, right - left + 1, bottom - top + 1};
    }

    // The middles of the rows the table shows, from the first row
    // (mFirstRow) down: a row is a band of selected colour or of dark text.
    std::vector<int> TableRows(const Image& s) const
    {
        std::vector<int> middles;
        int top = -1, gap = 0;
        for (int y = mFirstRow.y; y < std::min(s.height, mMain.Bottom()) && gap <= 2 * mFirstRow.height; ++y)
        {
            const bool selected = s.Count(mFirstRow.x, y, mFirstRow.Right(), y + 1,
                                          [](uint32_t c) { return c == kSelectedRow; }) > 60;
            const bool text = s.Count(mFirstRow.x, y, mFirstRow.Right(), y + 1, [](uint32_t c) {
                return ((c >> 16) & 0xFF) < 0x40 && ((c >> 8) & 0xFF) < 0x40 && (c & 0xFF) < 0x40;
            }) > 0;
            if (selected || text)
            {
                top = top < 0 ? y : top;
                gap = 0;
                continue;
            }
            if (top >= 0)
                middles.push_back((top + y) / 2);
            top = -1;
            ++gap;
        }
        return middles;
    }

    // Every row of the table selected (a click on the first row's first
    // column, a shift-click on the last's) and copied: the table's pairs
    // as the program writes them.
    std::string CopiedTable()
    {
        const std::vector<int> rows = TableRows(mDesktop.SettledScreenshot());
        if (rows.empty())
            return "(the table shows no rows)";
        const int x = mFirstRow.x + 8;
        mDesktop.Click(x, rows.front());
        mDesktop.SettledScreenshot();
        mDesktop.ClickWith("shift", x, rows.back());
        mDesktop.SettledScreenshot();
        const std::string marker = "(the table copied nothing)";
        OfferOnClipboard(marker);
        WaitForClipboard(marker);
        mDesktop.Key("ctrl+c");
        WaitUntil([&] { return ReadClipboard().value_or(marker) != marker; }, kPatience, 100ms);
        return ReadClipboard().value_or("(xclip read nothing)");
    }

    // Whether the table right of the sample shows a selected row.
    bool TableRowSelected(const Image& s) const
    {
        for (int y = mMain.y; y < std::min(s.height, mMain.Bottom()); ++y)
        {
            int count = 0;
            for (int x = mInk.Right() + 150; x < std::min(s.width, mMain.Right()); ++x)
                count += s.At(x, y) == kSelectedRow ? 1 : 0;
            if (count > 60)
                return true;
        }
        return false;
    }

    Desktop mDesktop;
    fs::path mFont;
    Rect mMain;
    Rect mInk;
    Rect mFirstRow; // the table's first row on the screen
    mutable int mOffers = 0;
};
} // namespace

TEST_F(ClipboardProgram, CopiedTextHasNoTrailingZeroAndOfferedTextPastesIntact)
{
    OpenMetricsWindowWithTypedText();
    if (HasFatalFailure())
        return;

    // The sample's text copied: exactly its two bytes.
    mDesktop.Key("ctrl+a");
    mDesktop.SettledScreenshot();
    mDesktop.Key("ctrl+c");
    EXPECT_EQ(Shown(WaitForClipboard("AV")), "AV") << "the sample's copied text";

    // Text offered by xclip with a zero byte at its end, in UTF-8 (A, Cyrillic
    // Zhe, the euro sign), replaces the sample's text; copied again, it comes
    // back as it was offered, without the zero byte.
    const std::string offered = "A\xD0\x96\xE2\x82\xAC";
    ASSERT_TRUE(OfferOnClipboard(offered + std::string(1, '\0'))) << "xclip could not offer the text";
    ASSERT_EQ(Shown(WaitForClipboard(offered + std::string(1, '\0'))), Shown(offered + std::string(1, '\0')));
    mDesktop.Key("ctrl+a");
    mDesktop.SettledScreenshot();
    mDesktop.Key("ctrl+v");
    mDesktop.SettledScreenshot();
    mDesktop.Key("ctrl+a");
    mDesktop.SettledScreenshot();
    mDesktop.Key("ctrl+c");
    EXPECT_EQ(Shown(WaitForClipboard(offered)), Shown(offered)) << "the pasted text copied back";

    // Kerning mode: the table lists the font's pair A V. Selected and
    // copied, it reaches other programs as one line of text, the same in
    // the pairs' own format; -2 pixels at 16 points and 75 dots per inch
    // are -120/1000 em.
    ASSERT_TRUE(ContextMenuChoose("k")) << "no context menu in Text mode";
    mDesktop.SettledScreenshot();
    mDesktop.Click((mInk.Right() + 150 + mMain.Right()) / 2, mInk.Bottom() + 50);
    mDesktop.SettledScreenshot();
    mDesktop.Key("Home");
    ASSERT_TRUE(WaitForShot([&](const Image& s) { return TableRowSelected(s); })) << "no pair selected in the table";
    mDesktop.Key("ctrl+c");
    const std::string pair = "U0041 U0056 -120\n";
    EXPECT_EQ(Shown(WaitForClipboard(pair)), Shown(pair)) << "the copied pair as text";
    EXPECT_EQ(Shown(ReadClipboard(kPairsType).value_or("(none)")), Shown(pair)) << "the copied pair in its format";

    EXPECT_TRUE(mDesktop.ProgramRunning());
}

TEST_F(ClipboardProgram, KerningPairsPasteIntoAnotherFontFromTheProgramAndInTheirFormat)
{
    OpenMetricsWindowWithTypedText();
    if (HasFatalFailure())
        return;
    // The pair A V of the first font copied from its table.
    ASSERT_TRUE(ContextMenuChoose("k")) << "no context menu in Text mode";
    ASSERT_TRUE(TableFirstRow()) << "no pair selected in the first font's table";
    mDesktop.Key("ctrl+c");
    const std::string pairAV = "U0041 U0056 -120\n";
    ASSERT_EQ(Shown(WaitForClipboard(pairAV, kPairsType)), Shown(pairAV)) << "the copied pair in its format";

    // A second font without pairs, handed to the running program; its own
    // Metrics window opens in the kerning mode chosen last, its table empty.
    const fs::path target = mDesktop.CopyIn(kFixture, "target.bdf");
    ASSERT_EQ(mDesktop.RunAnother({"--no-splash", target.string()}, kPatience, "hand-off.log"), 0);
    mDesktop.SettledScreenshot();
    ShowMetricsWindowWithTypedText(false);
    if (HasFatalFailure())
        return;
    EXPECT_FALSE(TableFirstRow()) << "the second font's table is not empty";

    // Pasted from the program's own copy: the pair, selected in the table.
    mDesktop.Key("ctrl+v");
    std::optional<Rect> pasted;
    ASSERT_TRUE(WaitForShot([&](const Image& s) { return (pasted = SelectedRow(s)).has_value(); }))
        << "the pasted pair shows no row";
    mFirstRow = *pasted;
    EXPECT_EQ(Shown(CopiedTable()), Shown(pairAV)) << "the table after pasting the program's own pair";

    // Text alone is no pairs: pasting it adds nothing (the table is read
    // below), and the paste command is left off.
    ASSERT_TRUE(OfferOnClipboard("U0041 U0054 -60\n"));
    ASSERT_EQ(Shown(WaitForClipboard("U0041 U0054 -60\n")), Shown("U0041 U0054 -60\n"));
    mDesktop.Key("ctrl+v");
    mDesktop.SettledScreenshot();

    // Pairs that xclip offers in the pairs' format: -60/1000 em is one pixel.
    // Ctrl is held down before xclip takes the clipboard, so that the program
    // hears of the new clipboard only from the clipboard itself: the V that
    // follows finds the paste command as that news left it.
    mDesktop.Xdo("keydown ctrl");
    mDesktop.SettledScreenshot();
    ASSERT_TRUE(OfferOnClipboard("U0054 U006F -60\nU0056 U0041 -120\n", kPairsType));
    ASSERT_EQ(Shown(WaitForClipboard("U0054 U006F -60\nU0056 U0041 -120\n", kPairsType)),
              Shown("U0054 U006F -60\nU0056 U0041 -120\n"));
    mDesktop.SettledScreenshot();
    mDesktop.Key("v");
    mDesktop.Xdo("keyup ctrl");
    mDesktop.SettledScreenshot();
    const std::string three = "U0041 U0056 -120\nU0054 U006F -60\nU0056 U0041 -120\n";
    EXPECT_EQ(Shown(CopiedTable()), Shown(three)) << "the table after pasting text and then the offered pairs";

    // Saved (the font's own format, BDF): exactly the pasted pairs, in pixels;
    // the first font is as it was.
    const auto before = fs::last_write_time(target);
    mDesktop.Key("ctrl+s");
    ASSERT_TRUE(WaitUntil([&] { return fs::last_write_time(target) != before; }, kPatience)) << "Save wrote nothing";
    std::map<std::pair<int, int>, int> saved;
    const std::map<std::pair<int, int>, int> expected{{{'A', 'V'}, -2}, {{'T', 'o'}, -1}, {{'V', 'A'}, -2}};
    WaitUntil([&] { return (saved = SavedPairs(target)) == expected; }, kPatience);
    EXPECT_EQ(saved, expected);
    EXPECT_EQ(SavedPairs(mFont), (std::map<std::pair<int, int>, int>{{{'A', 'V'}, -2}}));
    EXPECT_TRUE(mDesktop.ProgramRunning());
}
