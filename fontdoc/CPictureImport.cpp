#include "fontdoc/CPictureImport.h"

#include <memory>

#include "bmpfont/CGlyph.h"
#include "bmpfont/CNameTable.h"
#include "fontdoc/CFontDocument.h"
#include "fontdoc/CFontIndex.h"

CPictureImport::CPictureImport(bool detached, CBmpFont* font, int32_t recordCount, PlacedGlyphMaker maker)
    : CImportAction(detached, font, kImportTitle), mRecordCount(recordCount), mMaker(std::move(maker))
{
}

bool CPictureImport::Prepare()
{
    if (!CImportAction::Prepare())
        return false;
    mItemCount = mRecordCount;
    return true;
}

bool CPictureImport::ConfirmWholeFont()
{
    CImportAction::ConfirmWholeFont();
    mKeepReplaced = mReplace ? 0 : 1;
    return true;
}

CGlyph* CPictureImport::NextGlyph()
{
    if (mProcessedCount < 0 || mProcessedCount >= mRecordCount)
        return nullptr;
    int32_t code = -1;
    std::unique_ptr<CGlyph> glyph(mMaker(mProcessedCount, mWork, code));
    if (!glyph)
        return nullptr;
    // A record placed at a cell takes that cell's name and code points.
    if (code >= 0 && mDocument && code < mDocument->GetIndex().GetCount()) {
        mDocument->GetIndex().AssignCellLabel(code, *glyph, true);
        const CNameTable* names = CNameTable::Global();
        if ((!glyph->HasName() || !*glyph->GetRawName()) && glyph->HasUnicode() && names) {
            const std::string name = names->GetGlyphName(glyph->GetFirstUnicode());
            if (!name.empty())
                glyph->SetName(name.c_str());
        }
    }
    return glyph.release();
}

namespace
{
void NoteFirst(int32_t& first, int32_t number)
{
    if (number >= 0 && (first < 0 || number < first))
        first = number;
}
} // namespace

bool CPictureImport::ReplaceMatchingGlyphs()
{
    for (const CGlyph* glyph : mNewGlyphs)
        if (glyph)
            NoteFirst(mFirstPlaced, FindExisting(*glyph));
    return CImportAction::ReplaceMatchingGlyphs();
}

void CPictureImport::AddGlyph(CGlyph* glyph)
{
    // Copies of replaced glyphs come last, behind a replaced glyph's lower
    // number: noting them never lowers the first placed one.
    const int32_t count = mFont->GetGlyphCount();
    CImportAction::AddGlyph(glyph);
    if (mFont->GetGlyphCount() > count)
        NoteFirst(mFirstPlaced, count);
}
