#include "outline/opentype/TTGlyphConvert.h"

#include <algorithm>
#include <vector>

#include "core/Rounding.h"
#include "outline/engine/GLYPH.h"
#include "sfnt/glyfTABLE.h"

namespace
{
// Largest point count of a glyph outline that is converted.
constexpr size_t kMaxOutlinePoints = 32767;

} // namespace

std::unique_ptr<GLYPH> ConvertTrueTypeGlyph(TTGLYPH* tg, double scale)
{
    if (!tg)
        return nullptr;
    const bool wasResident = tg->IsResident();
    if (!wasResident && !tg->IsLoaded() && tg->Load() != 0)
        return nullptr;
    auto glyph = std::make_unique<GLYPH>(1);
    glyph->advances[0].x = static_cast<int16_t>(std::clamp(RoundHalfDownToInt(tg->advanceWidth * scale), -32768, 32767));
    if (tg->advanceHeight != 0)
    {
        // The vertical advance's end below the glyph's top.
        const double top = static_cast<double>(tg->yMax) + tg->topSideBearing;
        glyph->advances[0].y = static_cast<int16_t>(
            std::clamp(RoundHalfDownToInt((top - tg->advanceHeight) * scale), -32768, 32767));
    }
    bool ok = true;
    if (tg->GetKind() != kGlyphEmpty)
    {
        // A composite is flattened into arrays of our own: the sfnt glyph
        // keeps its components, whose offsets the glyph deltas address.
        std::vector<TTPoint> raw;
        std::vector<uint16_t> ends;
        if (!tg->FlattenOutline(raw, ends) || raw.size() > kMaxOutlinePoints)
            ok = false; // an unresolved composite, or too many points
        else if (!raw.empty())
        {
            std::vector<TTPoint> pts(raw.size());
            for (size_t i = 0; i < raw.size(); ++i)
                pts[i] = tg->ScalePoint(raw[i]);
            size_t first = 0;
            // Room for every point and one inserted start per contour, at once.
            glyph->ReserveBytes(static_cast<int32_t>(std::min<size_t>((pts.size() + ends.size()) * 6, kContourMaxBytes)));
            std::vector<TTPoint> contour;
            contour.reserve(pts.size() + 1);
            for (size_t c = 0; c < ends.size() && ok; ++c)
            {
                const size_t last = ends[c];
                if (last < first || last >= pts.size())
                {
                    ok = false;
                    break;
                }
                contour.assign(pts.begin() + static_cast<std::ptrdiff_t>(first),
                               pts.begin() + static_cast<std::ptrdiff_t>(last) + 1);
                first = last + 1;
                auto on = [](const TTPoint& p) { return (p.flags & kOnCurve) != 0; };
                auto firstOn = std::find_if(contour.begin(), contour.end(), on);
                if (firstOn == contour.end())
                {
                    // No on-curve point: one goes between the last and the first.
                    TTPoint mid;
                    mid.flags = kOnCurve;
                    // Halves go down, as every rounding here does.
                    mid.x = static_cast<int16_t>(RoundHalfDownToInt((contour.back().x + contour.front().x) / 2.0));
                    mid.y = static_cast<int16_t>(RoundHalfDownToInt((contour.back().y + contour.front().y) / 2.0));
                    contour.insert(contour.begin(), mid);
                }
                else
                    std::rotate(contour.begin(), firstOn, contour.end());
                for (size_t k = 0; k < contour.size(); ++k)
                {
                    const TTPoint& p = contour[k];
                    const uint8_t kind = k == 0 ? NODE_MOVE : on(p) ? NODE_LINE : NODE_QCURVE;
                    NODEBUF node;
                    SPOINT sp = SPOINT::Make(p.x, p.y);
                    node.Set(1, kind, &sp);
                    if (!glyph->AppendNode(node.bytes))
                    {
                        ok = false;
                        break;
                    }
                }
            }
            if (glyph->error != 0)
                ok = false;
            glyph->Trim(0);
        }
    }
    if (!wasResident && !tg->IsResident())
        tg->FreeOutline();
    if (!ok)
        return nullptr;
    return glyph;
}
