/*
 * Collects one record per visited glyph in a list held by a function static, so the records
 * outlast the action and can be matched later in another font.
 */
#include "fontdoc/CFontMetricsCopyAction.h"

#include "bmpfont/CBmpFont.h"
#include "bmpfont/CFontDimensions.h"
#include "bmpfont/CGlyph.h"

std::vector<SGlyphMetric>& MetricsClipboard()
{
    static std::vector<SGlyphMetric> records;
    return records;
}

CFontMetricsCopyAction::CFontMetricsCopyAction(bool detached, CBmpFont* font)
    : CFontTransformAction(detached, font, kTitle)
{
    MetricsClipboard().clear();
}

int32_t CFontMetricsCopyAction::ChangeGlyph(bool)
{
    if (!mFont)
        return 0;
    SGlyphMetric record;
    if (mCurrentGlyph->HasName())
        record.name = std::string(mCurrentGlyph->GetRawName()).substr(0, SGlyphMetric::kNameBytes);
    const SUnicodeList& values = mCurrentGlyph->GetUnicodes();
    record.unicode = values.GetCount() > 0 ? values.values[0] : 0xFFFF;
    // Stored in 1/1000 em rather than pixels, so a font of another pixel size can take it.
    record.xOffset = mFont->GetDimensions().PixelsToScalable(mCurrentGlyph->GetXOffset(), true);
    record.scalableWidth = mCurrentGlyph->GetScalableWidth();
    MetricsClipboard().push_back(record);
    return 0;
}
