// Progress of the native font file: the ranges, captions and steps of long
// writes and reads, and a cancel that leaves no font and no damaged file.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/AppServices.h"
#include "core/StatusViewer.h"
#include "formats/CPQBConverter.h"
#include "FormatsTestUtil.h"

namespace
{
// The progress message and message boxes as the main window would see them;
// answers a cancel at the chosen step report.
class ProgressRecorder : public IAppServices
{
public:
    // Each box is answered with OK at once, so a failing load or save runs on unattended and its
    // text can be checked afterwards.
    int ShowMessageBox(int, const std::string& text, int, int) override
    {
        messages.push_back(text);
        return kIdOk;
    }
    // The meaning of value depends on code: for an open or a range it is the address of a struct,
    // for a step it is the position itself.
    intptr_t SendProgressMessage(int code, intptr_t value) override
    {
        switch (code)
        {
        case kProgressOpen:
        {
            const auto* open = reinterpret_cast<const SProgressOpen*>(value);
            captions.push_back(open->text ? open->text : "");
            ++openLevels;
            return 0;
        }
        case kProgressRangeOrText:
        {
            const auto* range = reinterpret_cast<const SProgressRange*>(value);
            ranges.emplace_back(range->start, range->end);
            return 0;
        }
        case kProgressClose:
            --openLevels;
            return 0;
        case kProgressStep:
            positions.push_back(static_cast<int32_t>(value));
            // The position is stored before the test, so cancelAt counts reports from 1: with 9,
            // the ninth report gets the answer 1 and the others 0. Zero leaves the cancel off. A
            // report sent after the cancel would still be stored, which lets the tests prove that
            // the work stopped there.
            return cancelAt != 0 && static_cast<int>(positions.size()) == cancelAt ? 1 : 0;
        default:
            return 0;
        }
    }
    int RunSaveCloseDialog(int, const std::string&) override { return kIdCancel; }

    std::vector<std::string> messages, captions;
    std::vector<std::pair<int32_t, int32_t>> ranges;
    std::vector<int32_t> positions;
    // Opens minus closes; it has to be back at 0 after a run, a cancelled one included.
    int openLevels = 0;
    int cancelAt = 0;
};

// A clock that moves a second per look, so that every position is reported.
uint32_t gNow = 0;
uint32_t FastClock() { return gNow += 1000; }

// Builds glyphs of 2 by 2 pixels at depth 1, whose first row has its left pixel set for odd i and
// its right pixel for even i, so neighbours differ.
std::unique_ptr<CBmpFont> FontOfGlyphs(int count)
{
    auto font = std::make_unique<CBmpFont>();
    font->SetDepth(1);
    font->GetNaming().FAMILY_NAME = "Many";
    for (int i = 0; i < count; ++i)
    {
        auto* g = new CGlyph();
        g->SetBBox(2, 2, 2, 0);
        g->SetDepth(1);
        g->GetBitmap()[0] = static_cast<uint8_t>(i & 1 ? 0x80 : 0x40);
        g->SetWidths(500, 3);
        font->AppendGlyph(g);
    }
    return font;
}

// Appends the low byte first: 101 in two bytes becomes 0x65 0x00.
void PutLE(std::string& out, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// A small font file with an unknown record of padding in front of its end,
// so that it is long enough for the read to show progress.
std::string LongFile(const std::string& small, uint32_t padding)
{
    // The small file ends with the empty record 101 (four bytes).
    std::string file = small.substr(0, small.size() - 4);
    // The high bit goes with a length of four bytes instead of the two used for record 101 below;
    // a two-byte length could not hold the millions of padding bytes. 9999 is 0x270F, so the id is
    // stored as 0x0F 0xA7.
    PutLE(file, 9999 | 0x8000, 2);
    PutLE(file, padding, 4);
    file.append(padding, '\0');
    PutLE(file, 101, 2);
    PutLE(file, 0, 2);
    return file;
}

class PQBProgressTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mPrevious = SetAppServices(&mRecorder);
        StatusViewer::SetTickSource(&FastClock);
        mDir = ScratchDir("pqb_progress");
    }
    void TearDown() override
    {
        // Both global hooks are undone before the fixture goes, because mRecorder dies with it and
        // a later test would call into a dead object.
        StatusViewer::SetTickSource(nullptr);
        SetAppServices(mPrevious);
        fs::remove_all(mDir);
    }
    ProgressRecorder mRecorder;
    IAppServices* mPrevious = nullptr;
    CPQBConverter mConverter;
    fs::path mDir;
};
} // namespace

TEST_F(PQBProgressTest, WritesOfUpToAThousandGlyphsShowNoProgress)
{
    std::unique_ptr<CBmpFont> font = FontOfGlyphs(1000);
    ASSERT_EQ(mConverter.ExportFont(mDir / "a.pqb", *font), 0);
    EXPECT_TRUE(mRecorder.ranges.empty());
    EXPECT_TRUE(mRecorder.positions.empty());
}

TEST_F(PQBProgressTest, WriteStepsTenTimesAndOncePerGlyph)
{
    std::unique_ptr<CBmpFont> font = FontOfGlyphs(1001);
    ASSERT_EQ(mConverter.ExportFont(mDir / "a.pqb", *font), 0);
    ASSERT_EQ(mRecorder.ranges.size(), 1u);
    // 1001 glyph steps and 10 more make 1011; one glyph fewer shows no progress at all.
    EXPECT_EQ(mRecorder.ranges[0], std::make_pair(0, 1011));
    ASSERT_EQ(mRecorder.positions.size(), 1011u);
    for (size_t i = 0; i < mRecorder.positions.size(); ++i)
        ASSERT_EQ(mRecorder.positions[i], static_cast<int32_t>(i + 1));
    EXPECT_EQ(mRecorder.openLevels, 0);
    std::unique_ptr<CBmpFont> back(mConverter.ImportPath(mDir / "a.pqb"));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->GetGlyphCount(), 1001);
}

TEST_F(PQBProgressTest, CancelledWriteLeavesTheOldFile)
{
    const fs::path path = mDir / "kept.pqb";
    std::unique_ptr<CBmpFont> old = FontOfGlyphs(3);
    ASSERT_EQ(mConverter.ExportFont(path, *old), 0);
    const std::string before = ReadFileBytes(path);
    std::unique_ptr<CBmpFont> font = FontOfGlyphs(1500);
    // A full write would make 1510 steps, so the three cancels fall on the first step, on an early
    // one and well inside the run.
    for (int cancelAt : {1, 9, 600})
    {
        // cancelAt is compared with the size of this list, so the list has to start empty for each
        // round.
        mRecorder.positions.clear();
        mRecorder.cancelAt = cancelAt;
        EXPECT_NE(mConverter.ExportFont(path, *font), 0) << "cancel at " << cancelAt;
        EXPECT_EQ(static_cast<int>(mRecorder.positions.size()), cancelAt);
        EXPECT_EQ(ReadFileBytes(path), before) << "cancel at " << cancelAt;
        EXPECT_EQ(mRecorder.openLevels, 0);
    }
    // Listing the folder also catches a temporary file left behind by a cancelled write.
    std::vector<fs::path> left;
    for (const auto& entry : fs::directory_iterator(mDir))
        left.push_back(entry.path().filename());
    EXPECT_EQ(left, std::vector<fs::path>{"kept.pqb"});
}

TEST_F(PQBProgressTest, LongReadReportsRecordEndsAndCancelGivesNoFont)
{
    std::unique_ptr<CBmpFont> font = FontOfGlyphs(5);
    ASSERT_EQ(mConverter.ExportFont(mDir / "small.pqb", *font), 0);
    const std::string small = ReadFileBytes(mDir / "small.pqb");

    // At the limit no progress shows.
    const uint32_t atLimit = 10000000 - static_cast<uint32_t>(small.size()) - 6;
    WriteFileBytes(mDir / "limit.pqb", LongFile(small, atLimit));
    ASSERT_EQ(fs::file_size(mDir / "limit.pqb"), 10000000u);
    std::unique_ptr<CBmpFont> limit(mConverter.ImportPath(mDir / "limit.pqb"));
    ASSERT_TRUE(limit);
    EXPECT_TRUE(mRecorder.ranges.empty());

    const std::string file = LongFile(small, atLimit + 1);
    WriteFileBytes(mDir / "long.pqb", file);
    std::unique_ptr<CBmpFont> read(mConverter.ImportPath(mDir / "long.pqb"));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->GetGlyphCount(), 5);
    ASSERT_EQ(mRecorder.ranges.size(), 1u);
    EXPECT_EQ(mRecorder.ranges[0], std::make_pair(0, static_cast<int32_t>(file.size())));
    ASSERT_FALSE(mRecorder.positions.empty());
    // Positions are record ends, rising to the end of the file.
    for (size_t i = 1; i < mRecorder.positions.size(); ++i)
        EXPECT_LT(mRecorder.positions[i - 1], mRecorder.positions[i]);
    EXPECT_EQ(mRecorder.positions.back(), static_cast<int32_t>(file.size()));
    // The last record is the empty 101 of four bytes, so the report before it is the end of the
    // padding.
    EXPECT_EQ(mRecorder.positions[mRecorder.positions.size() - 2], static_cast<int32_t>(file.size()) - 4);
    EXPECT_EQ(mRecorder.openLevels, 0);
    EXPECT_TRUE(mRecorder.messages.empty());
    const size_t reports = mRecorder.positions.size();

    // Cancelled inside the glyphs: no font, the error message.
    mRecorder.positions.clear();
    mRecorder.cancelAt = static_cast<int>(reports / 2);
    EXPECT_EQ(mConverter.ImportPath(mDir / "long.pqb"), nullptr);
    EXPECT_EQ(static_cast<int>(mRecorder.positions.size()), mRecorder.cancelAt);
    EXPECT_EQ(mRecorder.messages, std::vector<std::string>{"An error occured while loading .pqb-font"});
    EXPECT_EQ(mRecorder.openLevels, 0);
}
