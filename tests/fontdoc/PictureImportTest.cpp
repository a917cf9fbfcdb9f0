// The picture import action: the glyphs made from placement records replace
// the font's glyphs they match (keeping the old ones under a new name unless
// "Replace" is on), records placed at a cell take that cell's identity, a
// record without a glyph is skipped, the whole import is one undo step, and
// each glyph takes the part of the picture's outline that lies in its cell.
#include "tests/fontdoc/FontDocumentTestFixture.h"

#include <memory>
#include <string>
#include <vector>

#include "fontdoc/CPictureImport.h"
#include "outline/bridge/COutlineContour.h"
#include "pixmap/CPixMap.h"

using namespace fontdoctest;

namespace
{
// What one record makes: a 2 x 2 glyph with a Unicode value (0: none) at a
// cell (-1: none); skip: no glyph. The frame is where its cell lies in the
// picture.
struct SRecord
{
    uint16_t unicode = 0;
    int32_t code = -1;
    bool skip = false;
    SPlacedGlyphFrame frame{};
};

class PictureImport : public DocumentFixture
{
protected:
    void Open(int32_t glyphs)
    {
        doc = OpenNew(MakeFont(glyphs));
        ASSERT_NE(nullptr, doc);
        doc->SetArrangementMode(kArrangeGlyphIndex);
        doc->SetModified(false);
    }
    // Runs the import over the records; answers the first placed glyph.
    int32_t Place(const std::vector<SRecord>& records, bool replace, const COutlineContour* outline = nullptr,
                  int32_t outlinePixelsPerEm = 0)
    {
        CBmpFont* font = doc->GetFont();
        const auto make = [&](int32_t i, CPixMap&, SPlacedGlyphFrame& frame, const PlacedOutlineFitter& fit) {
            const SRecord& r = records[size_t(i)];
            frame = r.frame;
            frame.code = r.code;
            if (r.skip)
                return static_cast<CGlyph*>(nullptr);
            auto* g = new CGlyph();
            g->SetDepth(1);
            g->SetBBox(2, 2, 2, 0);
            g->GetBitmap()[0] = 0xC0;
            g->SetAdvance(*font, 3);
            if (r.unicode)
                g->AddUnicode(r.unicode);
            fit(*g);
            return g;
        };
        CPictureImport action(false, font, int32_t(records.size()), make);
        action.SetKeepReplacedOption(!replace);
        action.SetPictureOutline(outline, outlinePixelsPerEm);
        action.Run();
        return action.GetFirstPlaced();
    }
    static bool IsNew(const CGlyph* g) { return g && g->GetWidth() == 2 && g->GetAdvance() == 3; }
    std::string NameOf(int32_t glyph) { return doc->GetFont()->GetGlyph(glyph)->GetRawName(); }

    CFontDocument* doc = nullptr;
};

TEST_F(PictureImport, AMatchedGlyphIsReplacedAndKeptUnderANewNameUnlessReplaceIsOn)
{
    Open(4);
    // U+0042 is g1's; U+0061 matches nothing; the middle record gives no glyph.
    EXPECT_EQ(1, Place({{0x42}, {0, -1, true}, {0x61}}, false));
    CBmpFont& font = *doc->GetFont();
    ASSERT_EQ(6, font.GetGlyphCount());
    EXPECT_TRUE(IsNew(font.GetGlyph(1)));
    EXPECT_EQ("g1", NameOf(1));
    EXPECT_EQ(0x42, font.GetGlyph(1)->GetFirstUnicode());
    // Appended: the unmatched glyph, then the copy of the old g1 without its code.
    EXPECT_TRUE(IsNew(font.GetGlyph(4)));
    EXPECT_EQ(0x61, font.GetGlyph(4)->GetFirstUnicode());
    EXPECT_EQ("g1.001", NameOf(5));
    EXPECT_FALSE(font.GetGlyph(5)->HasUnicode());
    EXPECT_FALSE(IsNew(font.GetGlyph(5)));
    EXPECT_TRUE(doc->IsModified());
    // One undo step takes it all back.
    ASSERT_TRUE(doc->GetUndoList().Undo());
    ASSERT_EQ(4, doc->GetFont()->GetGlyphCount());
    EXPECT_FALSE(IsNew(doc->GetFont()->GetGlyph(1)));
    EXPECT_FALSE(doc->GetUndoList().CanUndo());

    // With Replace on the old glyph goes.
    EXPECT_EQ(1, Place({{0x42}}, true));
    EXPECT_EQ(4, doc->GetFont()->GetGlyphCount());
    EXPECT_TRUE(IsNew(doc->GetFont()->GetGlyph(1)));
}

TEST_F(PictureImport, ARecordPlacedAtACellTakesThatCellsIdentity)
{
    Open(4);
    // Cell 2 shows g2 (U+0043): the record's own U+0061 gives way to it.
    EXPECT_EQ(2, Place({{0x61, 2}}, true));
    CBmpFont& font = *doc->GetFont();
    ASSERT_EQ(4, font.GetGlyphCount());
    EXPECT_TRUE(IsNew(font.GetGlyph(2)));
    EXPECT_EQ("g2", NameOf(2));
    ASSERT_EQ(1, font.GetGlyph(2)->GetUnicodeCount());
    EXPECT_EQ(0x43, font.GetGlyph(2)->GetFirstUnicode());
}

TEST_F(PictureImport, NothingToPlaceChangesNothing)
{
    Open(2);
    EXPECT_EQ(-1, Place({{0, -1, true}, {0, -1, true}}, false));
    EXPECT_EQ(-1, Place({}, false));
    EXPECT_EQ(2, doc->GetFont()->GetGlyphCount());
    EXPECT_FALSE(doc->IsModified());
    EXPECT_FALSE(doc->GetUndoList().CanUndo());
}

// The picture's outline at 10 pixels per em, 1000 units per em, y down: a
// square in the cell at x 0..10 and one in the cell at x 20..30 (pixels).
TEST_F(PictureImport, EachGlyphTakesThePartOfThePictureOutlineInItsCell)
{
    Open(2);
    COutlineContour picture(1000);
    for (int32_t left : {100, 2100}) {
        const SIntPoint corners[] = {{left, 100}, {left + 700, 100}, {left + 700, 600}, {left, 600}};
        for (size_t n = 0; n < 4; ++n)
            picture.AddSegment(n == 0 ? kOutlineMove : kOutlineLine, &corners[n]);
    }
    // Baseline at 8 pixels; the second cell is drawn at 20 pixels per em and
    // shrinks by half; the third has no scale and holds no outline.
    std::vector<SRecord> records(3);
    records[0] = {0x61, -1, false, {-1, PixRect{0, 0, 10, 10}, 10, 0, 8}};
    records[1] = {0x62, -1, false, {-1, PixRect{20, 0, 30, 10}, 20, 20, 8}};
    records[2] = {0x63, -1, false, {-1, PixRect{40, 0, 50, 10}, 0, 40, 8}};
    EXPECT_EQ(2, Place(records, false, &picture, 10));
    CBmpFont& font = *doc->GetFont();
    ASSERT_EQ(5, font.GetGlyphCount());
    const auto points = [&](int32_t glyph) {
        std::vector<std::pair<int32_t, int32_t>> out;
        if (const COutlineContour* o = font.GetGlyph(glyph)->GetOutline()) {
            EXPECT_EQ(1000.0, o->GetUnitsPerEm());
            for (const SOutlinePoint& p : o->Points())
                out.emplace_back(p.x, p.y);
        }
        return out;
    };
    // Moved to the origin, y up.
    using Points = std::vector<std::pair<int32_t, int32_t>>;
    EXPECT_EQ(points(2), (Points{{100, 700}, {800, 700}, {800, 200}, {100, 200}}));
    EXPECT_EQ(points(3), (Points{{50, 350}, {400, 350}, {400, 100}, {50, 100}}));
    EXPECT_TRUE(points(4).empty());
    // The outlines go with the import's undo step.
    ASSERT_TRUE(doc->GetUndoList().Undo());
    EXPECT_EQ(2, doc->GetFont()->GetGlyphCount());

    // Without a picture outline no glyph gets one.
    EXPECT_EQ(2, Place(records, false));
    EXPECT_TRUE(points(2).empty());
}
} // namespace
