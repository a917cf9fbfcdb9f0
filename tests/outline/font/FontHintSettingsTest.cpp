// A font's hint settings travel with the glyph snapshots of the undo
// history: restoring a snapshot brings back the zones, per-master values,
// guidelines and hinting value it was taken with, and reports what changed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>

#include "outline/engine/BYTESTREAM.h"
#include "outline/engine/HINTDATA.h"
#include "tests/outline/font/FontTestSupport.h"

using namespace fonttest;

namespace
{

std::unique_ptr<FONT> TwoMasterFont()
{
    auto f = std::make_unique<FONT>(0);
    // The master count is set directly, without adding an axis, because these tests need
    // per-master values but no design space.
    f->axes.masterCount = 2;
    f->info.blueCounts[MASTERVALUES::kBlueValues] = 4;
    f->info.blueCounts[MASTERVALUES::kOtherBlues] = 2;
    for (int32_t k = 0; k < 2; ++k) {
        MASTERVALUES& v = f->masterValues[static_cast<size_t>(k)];
        // The upper zone and stdHW differ by 1 between the masters, so values restored into the
        // wrong master would show.
        const int32_t blues[4] = {-15, 0, 500 + k, 515 + k};
        for (int32_t i = 0; i < 4; ++i)
            v.Value(MASTERVALUES::kBlueValues, i) = blues[i];
        v.Value(MASTERVALUES::kOtherBlues, 0) = -250;
        v.Value(MASTERVALUES::kOtherBlues, 1) = -235;
        v.stdHW = 80 + k;
    }
    return f;
}

std::string Blues(const FONT& f)
{
    // Counts and values of all masters go into one string, so a single comparison covers them. For
    // the font above, master 0 reads "4/2: -15 0 500 515 o-250 o-235", then shift, fuzz and the
    // two stem widths.
    std::string out = std::to_string(f.info.blueCounts[0]) + "/" + std::to_string(f.info.blueCounts[1]) + ":";
    for (int32_t k = 0; k < f.GetMasterCount(); ++k) {
        const MASTERVALUES& v = f.masterValues[static_cast<size_t>(k)];
        for (int32_t i = 0; i < f.info.blueCounts[0]; ++i)
            out += " " + std::to_string(v.Value(MASTERVALUES::kBlueValues, i));
        for (int32_t i = 0; i < f.info.blueCounts[1]; ++i)
            out += " o" + std::to_string(v.Value(MASTERVALUES::kOtherBlues, i));
        out += " " + std::to_string(v.blueShift) + "," + std::to_string(v.blueFuzz) + "," + std::to_string(v.stdHW) +
               "," + std::to_string(v.stdVW) + ";";
    }
    return out;
}

// The glyph of a snapshot restored into the font, with the change bits.
uint8_t Restore(FONT& font, const uint8_t* bytes, int32_t length)
{
    uint8_t change = 0;
    // The restored glyph is dropped on return. What stays is the effect on the font and the change
    // bits.
    std::unique_ptr<GLYPH> g(RestoreGlyphSnapshot(&font, bytes, length, change));
    EXPECT_NE(g, nullptr);
    return change;
}

} // namespace

TEST(FontHintSettings, BlueValuesReturnWithTheirSnapshot)
{
    auto font = TwoMasterFont();
    // The glyph is not put into the font, so the test owns it. It has two masters like the font.
    std::unique_ptr<GLYPH> glyph(MakeGlyph("H", {0x48}, 2));
    font->masterValues[1].Value(MASTERVALUES::kBlueValues, 3) = 530;
    const std::string changed = Blues(*font);
    int32_t length = 0;
    uint8_t* snap = SnapshotGlyph(font.get(), length, glyph.get());
    ASSERT_NE(snap, nullptr);
    font->masterValues[1].Value(MASTERVALUES::kBlueValues, 3) = 516;
    EXPECT_NE(Blues(*font), changed);
    // Cleared so that the modified flag checked below can come from the restore alone.
    font->SetModified(0);
    // Bit 0x80 reports that the zones or per-master values differed and were put back: 516 becomes
    // 530 again.
    EXPECT_EQ(Restore(*font, snap, length), 0x80);
    EXPECT_EQ(Blues(*font), changed);
    EXPECT_EQ(font->IsModified(), 1);
    // The same settings again change nothing.
    EXPECT_EQ(Restore(*font, snap, length), 0);

    // A count and a per-master value count as zones too.
    font->info.blueCounts[MASTERVALUES::kOtherBlues] = 0;
    EXPECT_EQ(Restore(*font, snap, length), 0x80);
    EXPECT_EQ(Blues(*font), changed);
    font->masterValues[0].stdHW = 99;
    EXPECT_EQ(Restore(*font, snap, length), 0x80);
    EXPECT_EQ(Blues(*font), changed);
    // The snapshot is a plain C allocation that belongs to the caller, so it is released with free
    // and not delete.
    std::free(snap);
}

TEST(FontHintSettings, GuidelinesAndTheHintingValue)
{
    auto font = TwoMasterFont();
    std::unique_ptr<GLYPH> glyph(MakeGlyph("H", {}, 2));
    font->guides = std::make_unique<HINTDATA>(2);
    // The list holds one entry per master for each guideline, so these two entries are a single
    // guideline, at 700 in the first master and 710 in the second.
    font->guides->horizontal = {ITEM4A{700, 0}, ITEM4A{710, 0}};
    GUIDENAME name;
    std::strcpy(name.name, "caps");
    font->guides->SetName(1, 0, name);
    font->hintingValue = 400;
    int32_t length = 0;
    uint8_t* snap = SnapshotGlyph(font.get(), length, glyph.get());
    ASSERT_NE(snap, nullptr);

    font->guides.reset();
    // Bit 8 stands for the guidelines. The hinting value still equals the stored 400, so its bit
    // 0x10 stays clear here and appears once that value has changed too.
    EXPECT_EQ(Restore(*font, snap, length), 8);
    ASSERT_NE(font->guides, nullptr);
    EXPECT_EQ(font->guides->CountHorizontal(), 1);
    ASSERT_NE(font->guides->Name(1, 0), nullptr);
    EXPECT_STREQ(font->guides->Name(1, 0)->name, "caps");

    font->guides->horizontal[1].a = 720;
    font->hintingValue = 300;
    EXPECT_EQ(Restore(*font, snap, length), 8 | 0x10);
    EXPECT_EQ(font->hintingValue, 400);
    EXPECT_EQ(font->guides->horizontal[1].a, 710);

    // Settings of another masters count leave the font alone.
    auto one = std::make_unique<FONT>(0);
    // This font has one master and the snapshot was taken with two, so neither the value 1 nor the
    // absent guidelines may change.
    one->hintingValue = 1;
    EXPECT_EQ(Restore(*one, snap, length), 0);
    EXPECT_EQ(one->hintingValue, 1);
    EXPECT_EQ(one->guides, nullptr);

    // A cut part changes nothing, whatever the cut.
    int32_t glyphOnly = 0;
    // A snapshot taken without a font holds the glyph alone. Just its length is wanted: it tells
    // where the font's settings begin in the full snapshot.
    uint8_t* bare = SnapshotGlyph(nullptr, glyphOnly, glyph.get());
    std::free(bare);
    // The cuts run from no settings at all to one byte short of complete. The hinting value is set
    // to 5 each time, so even a partial restore that brought back 400 would be noticed.
    for (int32_t n = glyphOnly; n < length; ++n) {
        font->hintingValue = 5;
        uint8_t change = 0;
        std::unique_ptr<GLYPH> g(RestoreGlyphSnapshot(font.get(), snap, n, change));
        EXPECT_EQ(change, 0) << n;
        EXPECT_EQ(font->hintingValue, 5) << n;
    }
    std::free(snap);
}

TEST(FontHintSettings, UndoOfAGlyphBringsTheFontsZonesBack)
{
    auto font = TwoMasterFont();
    // Here the font owns the glyph once it is in the list, unlike in the tests above.
    GLYPH* glyph = MakeGlyph("H", {}, 2);
    font->glyphs.push_back(glyph);
    const std::string before = Blues(*font);
    UNDOHISTORY history;
    // The history must record before the edits, since it stores the state that Undo is to return
    // to.
    history.RecordChange(font.get(), glyph, 0, kUndoContent);
    font->masterValues[0].Value(MASTERVALUES::kBlueValues, 2) = 480;
    glyph->advances[0].x = 640;
    int32_t key = 0;
    uint8_t change = 0;
    // Undo hands back the earlier glyph as a separate object that the caller owns, while the
    // font's zones are restored in place.
    std::unique_ptr<GLYPH> undone(history.Undo(font.get(), glyph, key, change));
    ASSERT_NE(undone, nullptr);
    EXPECT_EQ(change, 0x80);
    EXPECT_EQ(Blues(*font), before);
    // 0 is the advance the new glyph had when the change was recorded, before it became 640.
    EXPECT_EQ(undone->advances[0].x, 0);
}
