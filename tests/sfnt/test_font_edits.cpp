// Editing a font: glyphs added and removed across tables, private tables,
// and a font read with outlines left in the file.
#include "SfntTestUtil.h"

#include "sfnt/DeviceTables.h"
#include "sfnt/cmapTABLE.h"
#include "sfnt/glyfTABLE.h"
#include "sfnt/headTABLE.h"
#include "sfnt/kernTABLE.h"

#include <gtest/gtest.h>

using namespace sfnttest;

// Edits fonts through the font object and checks that the change reaches each table that holds
// glyph ids or widths, then covers private tables and fonts loaded with outlines left in the file.
// Glyph removal is checked in cmap, kern and hdmx at once, since a missed table would point at the
// wrong glyphs. The later tests write a font to bytes and compare them with a payload, with a
// second write, or through fontTools. Comparing two writes needs a fixed clock.
TEST(SfntFontEdits, RemovingGlyphsRenumbersEveryTable)
{
    TTF font;
    auto* hdmx = new hdmxTABLE(&font, 0, 0, 0);
    font.AddTable(kTTIdhdmx, hdmx);
    hdmx->SetModified();
    // Added with no widths and before any glyph, so the six widths checked below can only come
    // from AddGlyph.
    hdmx->records.push_back({10, 8, {}});
    auto* kern = new kernTABLE(&font, 0, 0, 0);
    font.AddTable(kTTIdkern, kern);
    kern->SetModified();
    for (int i = 0; i < 6; ++i) {
        TTGlyphValues v;
        v.advanceWidth = static_cast<uint16_t>(205 * i);
        font.AddGlyph(("g" + std::to_string(i)).c_str(), v);
    }
    ASSERT_EQ(hdmx->records[0].widths.size(), 6u);
    // Glyph 5 is 1025 units wide: 10 * 1025 / 2048 is 5 in whole pixels.
    EXPECT_EQ(hdmx->records[0].widths[5], 10 * 1025 / 2048);
    TTcmapSubtable* s = font.GetCmap()->GetOrCreateSubtable(3, 1, 4);
    s->GetGlyphRef(0x41) = 1;
    s->GetGlyphRef(0x42) = 2;
    s->GetGlyphRef(0x43) = 5;
    kern->SetPair(0, 1, 5, -10);
    kern->SetPair(0, 2, 1, -20);
    // The end is exclusive: glyphs 2 and 3 go, and g4 and g5 become 2 and 3.
    font.RemoveGlyphs(2, 4);
    EXPECT_EQ(font.GetError(), 0);
    EXPECT_EQ(font.GetGlyphCount(), 4);
    EXPECT_EQ(font.GetGlyph(2)->GetName(), "g4");
    EXPECT_EQ(s->GetGlyph(0x41), 1);
    EXPECT_EQ(s->GetGlyph(0x42), 0);
    EXPECT_EQ(s->GetGlyph(0x43), 3);
    // The pair (2,1) loses its left glyph and is dropped; (1,5) survives.
    ASSERT_EQ(kern->GetSubtable(0)->pairs.size(), 1u);
    EXPECT_EQ(hdmx->records[0].widths[2], 10 * 820 / 2048);
    // Refused in turn: a range that includes glyph 0, an empty one, one that ends past the four
    // glyphs left, and one wholly outside them.
    for (auto [first, last] : {std::pair{0, 2}, {3, 3}, {2, 9}, {7, 8}}) {
        // The error is cleared each time, or the first refusal would answer for the rest.
        font.SetError(0);
        font.RemoveGlyphs(first, last);
        EXPECT_EQ(font.GetError(), kTTErrRange) << first << "," << last;
    }
    EXPECT_EQ(font.GetGlyphCount(), 4);
}

TEST(SfntFontEdits, PrivateTableExtracted)
{
    TTF font;
    auto* priv = new TTF_TABLE(TTTag("KVZN"), &font, 0, 0, 0);
    std::vector<uint8_t> payload(5000);
    for (size_t i = 0; i < payload.size(); ++i)
        payload[i] = static_cast<uint8_t>(i * 7);
    priv->SetRawData(payload.data(), static_cast<uint32_t>(payload.size()));
    font.AddChild(priv);
    TTGlyphValues v;
    font.AddGlyph(".notdef", v);
    auto bytes = WriteToBytes(font);
    ASSERT_FALSE(bytes.empty());
    auto dir = TempDir();
    auto target = dir / "private.bin";
    // The older file is longer than the payload, so any of its bytes left at the end would show in
    // the comparison.
    std::vector<uint8_t> stale(9000, 0xEE);
    ASSERT_TRUE(SaveFile(target, stale.data(), stale.size()));
    TTF_FILE_RAM in(static_cast<const void*>(bytes.data()), static_cast<int64_t>(bytes.size()));
    TTF reader;
    EXPECT_EQ(reader.ExtractPrivateTable(&in, target), 1);
    EXPECT_EQ(ReadFile(target), payload);
    TTF none;
    TTF_FILE_RAM in2(static_cast<const void*>(bytes.data()), static_cast<int64_t>(bytes.size()));
    // The folder "missing" does not exist, so the file cannot be created and the call reports 0.
    EXPECT_EQ(none.ExtractPrivateTable(&in2, dir / "missing" / "x.bin"), 0);
    std::filesystem::remove_all(dir);
}

TEST(SfntFontEdits, LazyOutlinesWriteBackCleanForFontTools)
{
    auto path = DejaVuDir() / "DejaVuSerif.ttf";
    if (!std::filesystem::exists(path))
        GTEST_FAIL() << "DejaVu missing";
    LoadedFont lazy = LoadFont(path, kTTLazyGlyphs);
    ASSERT_EQ(lazy.font->GetError(), 0);
    TTGLYPH* g = lazy.font->GetGlyph(40);
    EXPECT_FALSE(g->IsResident());
    EXPECT_FALSE(g->IsLoaded());
    // bounds come from the file; the outline only on demand
    int16_t xMax = g->xMax;
    EXPECT_EQ(g->Load(), 0);
    EXPECT_TRUE(g->IsLoaded());
    EXPECT_GT(g->GetPointCount(), 0);
    // Dropped before the write, so the writer has to fetch this outline from the source file
    // itself.
    g->FreeOutline();
    auto bytes = WriteToBytes(*lazy.font);
    ASSERT_FALSE(bytes.empty());
    EXPECT_FALSE(g->IsLoaded()); // freed again after the write
    EXPECT_EQ(g->xMax, xMax);    // not recomputed for a glyph left in the file
    if (!HavePythonFontTools())
        GTEST_FAIL() << "fontTools missing";
    auto out = TempDir() / "lazy.ttf";
    ASSERT_TRUE(SaveFile(out, bytes.data(), bytes.size()));
    std::string report;
    EXPECT_EQ(RunCommand(std::string(kPython) + " " + ToolScript("sfnt_check.py") + " '" + out.string() + "' '" +
                             path.string() + "' 2>&1",
                         &report),
              0)
        << report;
    std::filesystem::remove(out);
}

TEST(SfntFontEdits, WritingTwiceGivesTheSameBytes)
{
    auto path = DejaVuDir() / "DejaVuSansMono-Bold.ttf";
    if (!std::filesystem::exists(path))
        GTEST_FAIL() << "DejaVu missing";
    // Both writes must see the same time, or a time stamp could make the bytes differ.
    SfntClock::Set(1600000000);
    LoadedFont f = LoadFont(path);
    ASSERT_EQ(f.font->GetError(), 0);
    auto first = WriteToBytes(*f.font);
    // Also shows that the first write leaves nothing behind in the font that alters the next one.
    auto second = WriteToBytes(*f.font);
    SfntClock::Set(std::nullopt);
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(first, second);
    // and what we wrote reads back to the same bytes again
    LoadedFont g = LoadBytes(first);
    ASSERT_EQ(g.font->GetError(), 0);
    // The clock was released above, so the same time has to be set again before this third write.
    SfntClock::Set(1600000000);
    EXPECT_EQ(WriteToBytes(*g.font), first);
    SfntClock::Set(std::nullopt);
}
