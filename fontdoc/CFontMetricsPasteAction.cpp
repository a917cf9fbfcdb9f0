/*
 * Searches the copied records for the current glyph and applies the first that matches, converted
 * from 1/1000 em to pixels of this font. The list is only read, so one copy can be pasted into
 * several fonts.
 */
#include "fontdoc/CFontMetricsPasteAction.h"

#include <algorithm>
#include <cstring>

#include "bmpfont/CBmpFont.h"
#include "bmpfont/CFontDimensions.h"
#include "bmpfont/CGlyph.h"
#include "fontdoc/CFontMetricsCopyAction.h"

namespace
{
int16_t ClampShort(int32_t v) { return static_cast<int16_t>(std::clamp<int32_t>(v, -32768, 32767)); }
} // namespace

int32_t CFontMetricsPasteAction::ChangeGlyph(bool)
{
    if (!mFont)
        return 0;
    const char* name = mCurrentGlyph->HasName() ? mCurrentGlyph->GetRawName() : "";
    const SUnicodeList& values = mCurrentGlyph->GetUnicodes();
    for (const SGlyphMetric& record : MetricsClipboard())
    {
        // Two unnamed glyphs are not one glyph: an empty name matches nothing.
        const bool byName = !record.name.empty() && record.name == name;
        // 0xFFFF stands for a record without a Unicode value and must not match.
        const bool byValue = record.unicode != 0xFFFF && values.Find(record.unicode) >= 0;
        if (!byName && !byValue)
            continue;
        const CFontDimensions& dimensions = mFont->GetDimensions();
        mCurrentGlyph->SetXOffset(ClampShort(dimensions.ScalableToPixels(record.xOffset, true)));
        // The scalable width is kept as copied, within 16 bits; the pixel width depends on this
        // font's size.
        mCurrentGlyph->SetWidths(ClampShort(record.scalableWidth),
                                 ClampShort(dimensions.ScalableToPixels(record.scalableWidth, true)));
        return 1;
    }
    return 0;
}
