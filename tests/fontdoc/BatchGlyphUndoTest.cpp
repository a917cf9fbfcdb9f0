// Undo and redo on the glyphs of a font read from a file, which the reader
// makes in bulk from one arena: records swap them as any other glyphs, and
// glyphs taken out of the font outlive it.
#include "tests/fontdoc/FontDocumentTestFixture.h"

#include "bmpfont/CGlyphBatch.h"
#include "fontdoc/CFontUndo.h"
#include "formats/CPCFConverter.h"
#include "pixmap/CPixMap.h"
#include "tests/common/ReferenceCounts.h"

using namespace fontdoctest;

namespace
{
class BatchGlyphUndo : public ::testing::Test
{
protected:
    // xfonts-base's 6x13, whose glyphs the PCF reader makes in one batch.
    std::unique_ptr<CBmpFont> ReadFont()
    {
        // The checks in here are EXPECT, since ASSERT needs a function returning void. Callers
        // therefore test the returned font before using it.
        const fs::path gz = "/usr/share/fonts/X11/misc/6x13.pcf.gz";
        // The process number keeps test processes running side by side from sharing a file. Calls
        // within one process reuse the name, which works because the file is removed after each
        // import.
        const fs::path pcf = fs::temp_directory_path() / ("pm_batch_undo_" + std::to_string(::getpid()) + ".pcf");
        EXPECT_TRUE(fs::exists(gz)) << "xfonts-base is needed";
        EXPECT_EQ(0, std::system(("gzip -dc '" + gz.string() + "' > '" + pcf.string() + "'").c_str()));
        CPCFConverter converter;
        std::unique_ptr<CBmpFont> font(converter.ImportPath(pcf));
        fs::remove(pcf);
        return font;
    }

    StBuiltInCodePages mPages;
};

// Changes the metrics as well as the bytes, so an undo has to restore both. The box and depth come
// first because they determine the bitmap size the loop runs to.
void Scribble(CBmpFont& font, int32_t glyph, uint8_t value)
{
    CGlyph* g = font.GetGlyph(glyph);
    g->SetBBox(9, 3, 3, 1);
    g->SetDepth(1);
    for (uint32_t i = 0; i < g->GetBitmapSize(); ++i)
        g->GetBitmap()[i] = static_cast<uint8_t>(value + i);
}

GlyphIndexesArray ListOf(std::initializer_list<int32_t> glyphs)
{
    GlyphIndexesArray list;
    for (int32_t g : glyphs)
        list.Add(g);
    return list;
}

// Expects the operation in its done state, with the font equal to after. The second round shows
// that a redo leaves the record able to undo again.
void ExpectUndoRedo(TOperation<CBmpFont>& op, CBmpFont& font, const std::string& before, const std::string& after)
{
    for (int round = 0; round < 2; ++round)
    {
        EXPECT_TRUE(op.Undo());
        EXPECT_TRUE(before == GlyphBytes(font)) << "undo, round " << round;
        EXPECT_TRUE(op.Redo());
        EXPECT_TRUE(after == GlyphBytes(font)) << "redo, round " << round;
    }
}
} // namespace

TEST_F(BatchGlyphUndo, ImageEditsOfBatchGlyphsSwap)
{
    std::unique_ptr<CBmpFont> font = ReadFont();
    ASSERT_TRUE(font);
    ASSERT_EQ(font->GetGlyphCount(), pmtest::PcfGlyphCount("/usr/share/fonts/X11/misc/6x13.pcf.gz"));
    // Confirms that the glyph really comes from an arena; otherwise the test would not cover batch
    // glyphs.
    ASSERT_NE(font->GetGlyph(65)->GetArena(), nullptr);
    const std::string before = GlyphBytes(*font);
    auto op = std::make_unique<CGlyphsImageOperation>(font.get());
    // The glyphs must be recorded before they are edited, as the record keeps their earlier state.
    for (int32_t g : {33, 65, 900})
        op->RecordGlyph(g);
    op->Finish();
    Scribble(*font, 33, 7);
    CPixMap work;
    font->GetGlyph(65)->FlipVertical(work, false);
    Scribble(*font, 900, 90);
    const std::string after = GlyphBytes(*font);
    // If the edits had changed nothing, the undo checks would pass without proving anything.
    ASSERT_NE(before, after);
    ExpectUndoRedo(*op, *font, before, after);
}

TEST_F(BatchGlyphUndo, RemovedBatchGlyphsComeBackAtTheirNumbers)
{
    std::unique_ptr<CBmpFont> font = ReadFont();
    ASSERT_TRUE(font);
    const std::string before = GlyphBytes(*font);
    const int32_t count = font->GetGlyphCount();
    // The record deletes the glyphs it takes out: the arena stays for the rest.
    std::unique_ptr<TOperation<CBmpFont>> op(new CRemoveGlyphsOperation(font.get(), ListOf({0, 65, 66, count - 1})));
    // The constructor has already removed the four glyphs, so the bytes and the count had to be
    // taken before it. The list covers the first, the last and two neighbouring glyphs.
    ASSERT_EQ(font->GetGlyphCount(), count - 4);
    const std::string after = GlyphBytes(*font);
    ExpectUndoRedo(*op, *font, before, after);
}

TEST_F(BatchGlyphUndo, GlyphsTakenOutOutliveTheirFont)
{
    std::unique_ptr<CBmpFont> font = ReadFont();
    ASSERT_TRUE(font);
    // A second, independent reading serves as the reference once the first font is gone.
    std::unique_ptr<CBmpFont> copy = ReadFont();
    std::vector<SDetachedGlyph> removed;
    ASSERT_EQ(font->DetachGlyphs(ListOf({65, 200}), removed), 2);
    font.reset(); // every other glyph of the arena goes
    CBmpFont other;
    other.SetDepth(1);
    // The detached list has the highest number first. Walking it backwards puts glyph 65 at index
    // 0, where it is compared below.
    for (auto it = removed.rbegin(); it != removed.rend(); ++it)
        other.AppendGlyph(it->glyph);
    LHandleStream a, b;
    other.GetGlyph(0)->Write(a);
    copy->GetGlyph(65)->Write(b);
    // Equal lengths must hold before memcmp, which reads that many bytes from both blocks.
    ASSERT_EQ(a.GetLength(), b.GetLength());
    EXPECT_EQ(0, std::memcmp(a.GetDataHandle()->Bytes(), b.GetDataHandle()->Bytes(), a.GetLength()));
}
